/*
 * Measures, places and paints the tooltip. showHint() sizes the window from the wrapped text, lets
 * place() choose the side of the pointer and keep the window on the screen, and stores that
 * placement. paintEvent() reads it again to put the arrow strip on the side the pointer is on.
 * Measuring and painting share the text width and TextFlags, so that lines break at the same words
 * in both.
 */
#include "TFlatHintWindow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int ArrowHalfHeight = 4;
constexpr int ArrowLength = 5;
constexpr int ArrowDistanceFromEnd = 8;
// Gives boundingRect() room to wrap downwards, so that the width alone limits the text.
constexpr int UnboundedHeight = 100000;
constexpr int TextFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
} // namespace

TFlatHintWindow::TFlatHintWindow(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput)
{
    // Clicks pass through to the control beneath, as with every tooltip.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TFlatHintWindow::setLook(const Look& look)
{
    m_look = look;
    setFont(look.font);
    update();
}

int TFlatHintWindow::maxTextWidth() const
{
    return m_look.maxHintWidth - FrameAllowance;
}

QRect TFlatHintWindow::textBounds(const QString& text) const
{
    const QFontMetrics metrics(m_look.font);
    return metrics.boundingRect(QRect(0, 0, maxTextWidth(), UnboundedHeight), TextFlags, text);
}

QSize TFlatHintWindow::sizeFor(const QString& text) const
{
    const QRect bounds = textBounds(text);
    // Text measuring 100 by 14 makes a window of 122 by 24: 12 for the strip and 5 of padding on
    // each side.
    return {bounds.width() + FrameAllowance, bounds.height() + 2 * TextPadding};
}

TFlatHintWindow::Placement TFlatHintWindow::place(QPoint pointer, QSize size, const QRect& screen)
{
    Placement placement;
    const bool pointerOnLeft = pointer.x() < screen.center().x();
    placement.below = pointer.y() < screen.center().y();
    placement.strip = pointerOnLeft ? Side::Left : Side::Right;
    // On a 1920 by 1080 screen a 122 by 24 window for a pointer at (1900, 1000) goes left and
    // above: x = 1900 - 122 = 1778, y = 1000 - 16 - 24 = 960.
    int x = pointerOnLeft ? pointer.x() : pointer.x() - size.width();
    int y = placement.below ? pointer.y() + PointerClearance : pointer.y() - PointerClearance - size.height();
    // QRect::right() is the last pixel inside, hence the + 1. The std::max keeps the upper limit
    // from falling below the lower one, which std::clamp does not allow; a window wider than the
    // screen then starts at its left edge.
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    placement.geometry = QRect(QPoint(x, y), size);
    return placement;
}

void TFlatHintWindow::showHint(const QString& text, QPoint pointer, const QRect& screen)
{
    m_text = text;
    m_placement = place(pointer, sizeFor(text), screen);
    setGeometry(m_placement.geometry);
    show();
    raise();
    // A window already up at the same place and size would not repaint for the new text by itself.
    update();
}

void TFlatHintWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, m_look.background);

    const bool stripLeft = m_placement.strip == Side::Left;
    const QRect strip(stripLeft ? 0 : area.width() - ArrowStripWidth, 0, ArrowStripWidth, area.height());
    painter.fillRect(strip, m_look.arrowBackground);

    // The arrow points sideways at the pointer, at the end nearer to it.
    const int tipX = stripLeft ? strip.left() + 2 : strip.right() - 1;
    // In a window 122 wide a right strip covers 110 to 121, with the tip at 120 and the base at
    // 115; a left strip has them at 2 and 7.
    const int baseX = stripLeft ? tipX + ArrowLength : tipX - ArrowLength;
    const int centreY = m_placement.below ? ArrowDistanceFromEnd : area.height() - ArrowDistanceFromEnd;
    QPainterPath arrow;
    arrow.moveTo(tipX, centreY);
    arrow.lineTo(baseX, centreY - ArrowHalfHeight);
    arrow.lineTo(baseX, centreY + ArrowHalfHeight);
    arrow.closeSubpath();
    painter.fillPath(arrow, m_look.arrow);

    painter.setPen(m_look.border);
    // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle, so it is
    // shrunk to keep them visible. Drawn after the fills, the outline stays on top of the strip.
    painter.drawRect(area.adjusted(0, 0, -1, -1));

    const int textLeft = (stripLeft ? ArrowStripWidth : 0) + TextPadding;
    painter.setFont(m_look.font);
    painter.setPen(m_look.text);
    painter.drawText(QRect(textLeft, TextPadding, maxTextWidth(), area.height() - 2 * TextPadding), TextFlags,
                     m_text);
}
