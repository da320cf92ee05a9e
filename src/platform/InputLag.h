#pragma once

#include <QElapsedTimer>

class QInputEvent;

// Tells whether an input event waited in the queue behind other work: it
// reached the program markedly later after it happened than events usually
// do. The event's time stamp comes from the window system's clock, whose
// offset from ours is unknown but fixed, so the smallest delay seen so far
// stands for "at once".
class InputLag
{
public:
    bool waited(const QInputEvent& event);

private:
    QElapsedTimer m_clock;
    qint64 m_smallestDelay = 0;
};
