#pragma once

#include <QtGlobal>

#include <fstream>

// How much of the process's memory is resident now, in bytes.
inline qint64 residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    qint64 pages = 0;
    qint64 resident = 0;
    statm >> pages >> resident;
    constexpr qint64 PageBytes = 4096;
    return resident * PageBytes;
}
