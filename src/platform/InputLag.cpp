#include "InputLag.h"

#include <QInputEvent>

namespace {

// Longer than any hitch of an idle desktop, shorter than a keystroke.
constexpr qint64 WaitedMilliseconds = 30;
// Beyond this the clocks themselves jumped (a time stamp wrapped around, a
// new window system): the delays start afresh.
constexpr qint64 ClockJumpMilliseconds = 60'000;

} // namespace

bool InputLag::waited(const QInputEvent& event)
{
    // Events a program makes up itself carry no time stamp.
    if (event.timestamp() == 0)
        return false;
    // Our clock starts with the first event that has one.
    const bool first = !m_clock.isValid();
    if (first)
        m_clock.start();
    const qint64 delay = m_clock.elapsed() - static_cast<qint64>(event.timestamp());
    if (first || delay < m_smallestDelay || delay - m_smallestDelay > ClockJumpMilliseconds) {
        m_smallestDelay = delay;
        return false;
    }
    return delay - m_smallestDelay > WaitedMilliseconds;
}
