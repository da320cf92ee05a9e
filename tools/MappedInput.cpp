/*
 * Hands out a file range as consecutive views, moving one cursor, m_position, and mapping a new
 * region only once the cursor reaches the end of the current one.
 */
#include "MappedInput.h"

#include "Tuning.h"

#include <algorithm>

MappedInput::MappedInput(int fd, off_t start, off_t end)
    : m_fd(fd)
    , m_end(end)
    , m_position(start)
{
}

bool MappedInput::mapsNext() const
{
    return m_position < m_end
        && (!m_region || m_position - m_regionStart >= static_cast<off_t>(m_region->text().size()));
}

std::string_view MappedInput::next()
{
    if (m_position >= m_end)
        return {};
    if (mapsNext()) {
        m_regionBefore = std::move(m_region);
        m_region.emplace(m_fd, m_position, std::min<off_t>(tuning::MappedRegionSize, m_end - m_position));
        m_regionStart = m_position;
        if (!m_region->mapped())
            return {};
    }
    // substr stops at the region's end, so a slice may be short but never spans two regions.
    const std::string_view slice = m_region->text().substr(m_position - m_regionStart, tuning::MappedSliceSize);
    m_position += static_cast<off_t>(slice.size());
    return slice;
}
