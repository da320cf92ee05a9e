#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

// A read-only view of part of a file, mapped into memory in place of being
// copied into a buffer: threads convert straight from the page cache. The
// file must not shrink while it is mapped: reading past its new end raises
// SIGBUS (see onShrinkingFile()).
class FileMapping
{
public:
    // Maps `size` bytes of `fd` from `offset`; empty when that failed
    // (a file that cannot be mapped is read instead).
    FileMapping(int fd, off_t offset, std::size_t size);
    ~FileMapping();
    FileMapping(FileMapping&& other) noexcept;
    FileMapping& operator=(FileMapping&& other) noexcept;
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    bool mapped() const { return m_mapping != nullptr; }
    std::string_view text() const { return m_text; }

    // From now on, a file that shrinks under a mapping ends the process
    // with `message` on standard error and exit status `exitStatus`, where
    // the system would kill it without a word. Not while a mapping is read.
    static void onShrinkingFile(std::string message, int exitStatus);

private:
    void unmap();

    void* m_mapping = nullptr;
    std::size_t m_mappingSize = 0;
    std::string_view m_text;
};
