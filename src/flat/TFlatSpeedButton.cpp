#include "TFlatSpeedButton.h"

#include "ChangeValue.h"
#include "FlatDefaults.h"

#include <QEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <QTimer>

#include <chrono>

namespace {

// Creation values of its own; the face and outline are the pack's shared ones.
const QColor DefaultHighLight(Qt::white);
const QColor DefaultShadow(Qt::black);
constexpr int CaptionPadding = 8;
constexpr QPoint PressedShift(1, 1);
// How long a button shows pressed after its shortcut, as long as Qt's
// buttons show it before theirs.
constexpr std::chrono::milliseconds PressedLookAfterShortcut(100);

} // namespace

TFlatSpeedButton::TFlatSpeedButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_color(FlatDefaultFace)
    , m_colorFocused(FlatDefaultFace)
    , m_colorDown(FlatDefaultFace)
    , m_colorBorder(FlatDefaultBorder)
    , m_colorHighLight(DefaultHighLight)
    , m_colorShadow(DefaultShadow)
{
    setFocusPolicy(Qt::NoFocus);
}

void TFlatSpeedButton::setColorMember(QColor& member, const QColor& color)
{
    if (changeValue(member, color))
        update();
}

void TFlatSpeedButton::setColor(const QColor& color) { setColorMember(m_color, color); }
void TFlatSpeedButton::setColorFocused(const QColor& color) { setColorMember(m_colorFocused, color); }
void TFlatSpeedButton::setColorDown(const QColor& color) { setColorMember(m_colorDown, color); }
void TFlatSpeedButton::setColorBorder(const QColor& color) { setColorMember(m_colorBorder, color); }
void TFlatSpeedButton::setColorHighLight(const QColor& color) { setColorMember(m_colorHighLight, color); }
void TFlatSpeedButton::setColorShadow(const QColor& color) { setColorMember(m_colorShadow, color); }

TFlatSpeedButton::State TFlatSpeedButton::state() const
{
    if (!isEnabled())
        return State::Disabled;
    if (isDown())
        return State::Pressed;
    if (underMouse() && isActiveWindow())
        return State::Hot;
    return State::Idle;
}

QSize TFlatSpeedButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + CaptionPadding, metrics.height() + CaptionPadding};
}

void TFlatSpeedButton::paintEvent(QPaintEvent*)
{
    struct Look
    {
        QColor face;
        QColor topLeft;
        QColor bottomRight;
    };
    const State current = state();
    Look look {m_color, m_colorBorder, m_colorBorder};
    if (current == State::Hot)
        look = {m_colorFocused, m_colorHighLight, m_colorShadow};
    else if (current == State::Pressed)
        look = {m_colorDown, m_colorShadow, m_colorHighLight};

    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, look.face);
    painter.setPen(look.topLeft);
    painter.drawLine(area.topLeft(), area.topRight());
    painter.drawLine(area.topLeft(), area.bottomLeft());
    painter.setPen(look.bottomRight);
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    painter.drawLine(area.topRight(), area.bottomRight());

    switch (current) {
    case State::Pressed:
        drawCaption(painter, PressedShift, palette().color(QPalette::ButtonText));
        break;
    case State::Disabled:
        drawCaption(painter, PressedShift, palette().color(QPalette::Light));
        drawCaption(painter, {}, palette().color(QPalette::Dark));
        break;
    default:
        drawCaption(painter, {}, palette().color(QPalette::ButtonText));
        break;
    }
}

void TFlatSpeedButton::drawCaption(QPainter& painter, QPoint offset, const QColor& color)
{
    // Drawn at its baseline rather than aligned in a rectangle, so leading
    // and trailing spaces count when the caption is centred.
    const QFontMetrics metrics(font());
    const int x = (width() - metrics.horizontalAdvance(text())) / 2;
    const int baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    painter.setFont(font());
    painter.setPen(color);
    painter.drawText(QPoint(x, baseline) + offset, text());
}

bool TFlatSpeedButton::event(QEvent* event)
{
    // Qt shows a button pressed for a moment before its shortcut clicks it.
    // Here the command runs at once, so a keyboard user waits no longer than
    // a mouse user, and the button shows pressed for that moment after.
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        click();
        setDown(true);
        QTimer::singleShot(PressedLookAfterShortcut, this, [this] { setDown(false); });
        return true;
    }
    return QAbstractButton::event(event);
}

void TFlatSpeedButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void TFlatSpeedButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

void TFlatSpeedButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange)
        update();
}
