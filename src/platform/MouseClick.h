#pragma once

#include <QMouseEvent>
#include <QRect>

// A click as the classic controls know it: the left button pressed on the
// control and released while the pointer is still over it.
class MouseClick
{
public:
    void press(const QMouseEvent& event) { m_pressed = event.button() == Qt::LeftButton; }

    // True when this release completes a click on `area`.
    bool release(const QMouseEvent& event, const QRect& area)
    {
        const bool click = m_pressed && event.button() == Qt::LeftButton
            && area.contains(event.position().toPoint());
        m_pressed = false;
        return click;
    }

private:
    bool m_pressed = false;
};
