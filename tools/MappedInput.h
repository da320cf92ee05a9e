#pragma once

#include "FileMapping.h"

#include <optional>
#include <string_view>
#include <sys/types.h>

// A regular file's bytes from an offset to an end, mapped a region at a
// time and handed out a slice at a time: threads convert them straight
// from the page cache, never copied. The region before the current one
// stays mapped until releaseRegionBefore(), as a slice of it may still be
// read. The file must not shrink meanwhile (see FileMapping).
class MappedInput
{
public:
    MappedInput(int fd, off_t start, off_t end);

    // Whether next() maps a new region, and so drops the one before the
    // current: no slice of that one may be read any more.
    bool mapsNext() const;
    bool holdsRegionBefore() const { return m_regionBefore.has_value(); }

    // The next slice; empty at the end, or where a region cannot be
    // mapped: what is left from position() on is then read instead.
    std::string_view next();
    void releaseRegionBefore() { m_regionBefore.reset(); }

    // Where the slices handed out so far end.
    off_t position() const { return m_position; }

private:
    int m_fd;
    off_t m_end;
    off_t m_position;
    off_t m_regionStart = 0;
    std::optional<FileMapping> m_region;
    std::optional<FileMapping> m_regionBefore;
};
