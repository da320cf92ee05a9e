#include "FileMapping.h"

#include <atomic>
#include <csignal>
#include <forward_list>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {

// Read by the signal handler, which may call nothing but async-signal-safe
// functions: set before any mapping is read. Every message is kept for as
// long as the process lives, so that the handler never reads one that
// went.
std::string_view shrinkMessage;
int shrinkExitStatus = 1;

std::forward_list<std::string>& keptMessages()
{
    static std::forward_list<std::string> messages;
    return messages;
}

std::atomic<bool> shrinkReported {false};
static_assert(std::atomic<bool>::is_always_lock_free, "used in a signal handler");

// Every thread that reads the mapping comes here: the first reports and
// ends the process, the others wait for that.
void reportShrinkingFile(int)
{
    if (shrinkReported.exchange(true)) {
        for (;;)
            ::pause();
    }
    if (!shrinkMessage.empty()) {
        // Should this fail, the exit status still tells.
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, shrinkMessage.data(), shrinkMessage.size());
    }
    ::_exit(shrinkExitStatus);
}

} // namespace

FileMapping::FileMapping(int fd, off_t offset, std::size_t size)
{
    // A mapping starts at a page's start.
    const auto pageSize = static_cast<off_t>(::sysconf(_SC_PAGESIZE));
    const off_t start = offset - offset % pageSize;
    const auto lead = static_cast<std::size_t>(offset - start);
    // Not populated here: the threads that read the pages fault them in,
    // side by side.
    void* mapping = ::mmap(nullptr, lead + size, PROT_READ, MAP_PRIVATE, fd, start);
    if (mapping == MAP_FAILED)
        return;
    m_mapping = mapping;
    m_mappingSize = lead + size;
    m_text = std::string_view(static_cast<const char*>(mapping) + lead, size);
}

FileMapping::~FileMapping()
{
    unmap();
}

FileMapping::FileMapping(FileMapping&& other) noexcept
    : m_mapping(std::exchange(other.m_mapping, nullptr))
    , m_mappingSize(std::exchange(other.m_mappingSize, 0))
    , m_text(std::exchange(other.m_text, {}))
{
}

FileMapping& FileMapping::operator=(FileMapping&& other) noexcept
{
    if (this != &other) {
        unmap();
        m_mapping = std::exchange(other.m_mapping, nullptr);
        m_mappingSize = std::exchange(other.m_mappingSize, 0);
        m_text = std::exchange(other.m_text, {});
    }
    return *this;
}

void FileMapping::unmap()
{
    if (m_mapping)
        ::munmap(m_mapping, m_mappingSize);
    m_mapping = nullptr;
}

void FileMapping::onShrinkingFile(std::string message, int exitStatus)
{
    std::forward_list<std::string>& kept = keptMessages();
    if (kept.empty() || kept.front() != message)
        kept.push_front(std::move(message));
    shrinkMessage = kept.front();
    shrinkExitStatus = exitStatus;
    struct sigaction action {};
    action.sa_handler = reportShrinkingFile;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, nullptr);
}
