/*
 * Watches the events of the whole application to decide when the one tooltip window comes up and
 * goes away. Entering a control with a tooltip makes it m_control and starts the show timer, whose
 * timeout shows the window and starts the hide timer. If a window has opened and the pointer has
 * not moved since, the show timer waits for the first mouse move. Leaving the control, a click, a
 * key, the wheel or deactivation stops the pending tooltip and hides a visible one.
 */
#include "TFlatHint.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QScreen>

namespace {
const QColor DefaultBackground(0xFF, 0xFF, 0xE1);
const QColor DefaultArrowBackground(0xFF, 0xD2, 0x53);
// Moving straight on from one control to the next takes no longer than this.
constexpr int MoveOnGrace = 100;
} // namespace

TFlatHint::TFlatHint(QObject* parent)
    : QObject(parent)
    , m_window(new TFlatHintWindow)
{
    m_look.background = DefaultBackground;
    m_look.border = Qt::black;
    m_look.arrowBackground = DefaultArrowBackground;
    m_look.arrow = Qt::black;
    m_look.text = Qt::black;
    m_look.font = QApplication::font();
    applyLook();

    m_showTimer.setSingleShot(true);
    m_hideTimer.setSingleShot(true);
    connect(&m_showTimer, &QTimer::timeout, this, &TFlatHint::showPendingHint);
    connect(&m_hideTimer, &QTimer::timeout, this, &TFlatHint::hideHint);
    // A filter on the application object sees the events of other objects too, not only widgets,
    // so eventFilter() checks isWidgetType() before each cast.
    qApp->installEventFilter(this);
}

TFlatHint::~TFlatHint()
{
    qApp->removeEventFilter(this);
    // The window was created without a parent, so no parent deletes it.
    delete m_window;
}

void TFlatHint::setColorBackground(const QColor& color) { m_look.background = color; applyLook(); }
void TFlatHint::setColorBorder(const QColor& color) { m_look.border = color; applyLook(); }
void TFlatHint::setColorArrowBackground(const QColor& color) { m_look.arrowBackground = color; applyLook(); }
void TFlatHint::setColorArrow(const QColor& color) { m_look.arrow = color; applyLook(); }
void TFlatHint::setMaxHintWidth(int width) { m_look.maxHintWidth = width; applyLook(); }

void TFlatHint::setFont(const QFont& font, const QColor& color)
{
    m_look.font = font;
    m_look.text = color;
    applyLook();
}

void TFlatHint::applyLook()
{
    m_window->setLook(m_look);
}

int TFlatHint::pendingPause() const
{
    // This is the full pause the timer was started with, 500 or 25, and it does not count down.
    return m_showTimer.isActive() ? m_showTimer.interval() : -1;
}

bool TFlatHint::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        return true; // ours replace Qt's own
    case QEvent::Enter:
        if (watched->isWidgetType())
            pointerEntered(static_cast<QWidget*>(watched));
        break;
    case QEvent::Leave:
        if (watched->isWidgetType())
            pointerLeft(static_cast<QWidget*>(watched));
        break;
    case QEvent::MouseMove:
        pointerMoved();
        break;
    case QEvent::Show:
        // The tooltip window is left out: its own appearance would otherwise make the next control
        // wait for a mouse move.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() && watched != m_window)
            m_pointerMoved = false;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::ApplicationDeactivate:
        // The control keeps its claim: its tooltip comes again only after
        // the pointer has left it and come back.
        m_showTimer.stop();
        hideHint();
        break;
    default:
        break;
    }
    return false;
}

// A widget without a tooltip borrows that of its nearest ancestor that has one, up to and
// including its window. Children that borrow from the same control therefore count as one control
// in pointerEntered().
QWidget* TFlatHint::controlWithHint(QWidget* widget)
{
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (!widget->toolTip().isEmpty())
            return widget;
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

void TFlatHint::pointerEntered(QWidget* widget)
{
    QWidget* control = controlWithHint(widget);
    if (control == nullptr || control == m_control)
        return;
    // Leaving the last control has usually hidden its tooltip already, so the time since then
    // counts as well: entering 60 ms later gives the 25 ms pause, 150 ms later the full 500 ms.
    const bool movingOn = m_window->isVisible()
        || (m_sinceHidden.isValid() && m_sinceHidden.elapsed() <= MoveOnGrace);
    hideHint();
    m_control = control;
    m_waitingForMotion = !m_pointerMoved;
    if (!m_waitingForMotion)
        m_showTimer.start(movingOn ? HintShortPause : HintPause);
}

void TFlatHint::pointerMoved()
{
    m_pointerMoved = true;
    if (m_waitingForMotion && m_control) {
        m_waitingForMotion = false;
        m_showTimer.start(HintPause);
    }
}

void TFlatHint::pointerLeft(QWidget* widget)
{
    // Leaving a child that only borrowed the tooltip does not end the claim of the control that
    // owns it.
    if (widget != m_control)
        return;
    m_showTimer.stop();
    hideHint();
    m_control = nullptr;
    m_waitingForMotion = false;
}

void TFlatHint::hideHint()
{
    m_hideTimer.stop();
    // The clock starts only when a tooltip was really up, so crossing a control too quickly to see
    // its tooltip does not earn the next one the short pause.
    if (m_window->isVisible()) {
        m_window->hide();
        m_sinceHidden.start();
    }
}

void TFlatHint::showPendingHint()
{
    // m_control is a QPointer, so a control destroyed during the pause reads as null here.
    if (m_control == nullptr || !m_control->isVisible())
        return;
    const QPoint pointer = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(pointer);
    // screenAt() finds no screen when the pointer lies outside all of them, so the control's own
    // screen stands in.
    if (screen == nullptr)
        screen = m_control->screen();
    m_window->showHint(m_control->toolTip(), pointer, screen->geometry());
    m_hideTimer.start(HintHidePause);
}
