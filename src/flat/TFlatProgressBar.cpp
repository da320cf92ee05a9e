/*
 * Draws a gauge of whole blocks from a stored position, direction and three colours. The setters
 * redraw only when a value really changes, and paintEvent() works out the lit blocks anew from the
 * current size and position, so no block count is kept that could go stale.
 */
#include "TFlatProgressBar.h"

#include "ChangeValue.h"
#include "FlatDefaults.h"

#include <QAccessible>
#include <QPainter>

#include <algorithm>

namespace {
const QColor DefaultBorder(0x33, 0x66, 0x99);
const QColor DefaultElement(0x33, 0x66, 0x99);
constexpr int FullPercent = 100;
constexpr int DefaultBlocksShown = 10;
} // namespace

TFlatProgressBar::TFlatProgressBar(QWidget* parent)
    : QWidget(parent)
    , m_color(FlatDefaultFace)
    , m_colorBorder(DefaultBorder)
    , m_colorElement(DefaultElement)
{
}

void TFlatProgressBar::setPosition(int position)
{
    if (!changeValue(m_position, position))
        return;
    // Painted at once rather than with update(), which would wait for the event loop and show
    // nothing while the caller is busy.
    repaint();
    // A screen reader announces the progress as it moves.
    QAccessibleValueChangeEvent moved(this, m_position);
    QAccessible::updateAccessibility(&moved);
}

void TFlatProgressBar::setOrientation(TOrientation orientation)
{
    if (changeValue(m_orientation, orientation))
        update();
}

void TFlatProgressBar::setColorMember(QColor& member, const QColor& color)
{
    if (changeValue(member, color))
        update();
}

void TFlatProgressBar::setColor(const QColor& color) { setColorMember(m_color, color); }
void TFlatProgressBar::setColorBorder(const QColor& color) { setColorMember(m_colorBorder, color); }
void TFlatProgressBar::setColorElement(const QColor& color) { setColorMember(m_colorElement, color); }

int TFlatProgressBar::length() const
{
    return m_orientation == pbVertical ? height() : width();
}

int TFlatProgressBar::blockCount() const
{
    const int room = length() - 2 * Inset;
    // The last block has no gap after it, so one gap is added before dividing: length 93 leaves
    // 89, and 90 / 9 is 10 blocks. Below 12 there is no room for one.
    return std::max(0, (room + BlockGap) / (BlockLength + BlockGap));
}

int TFlatProgressBar::litBlockCount() const
{
    const int percent = std::clamp(m_position, 0, FullPercent);
    // Multiplied before dividing to keep the fraction: 10 blocks at 55 percent light 5. The clamp
    // above makes 130 count as 100.
    return blockCount() * percent / FullPercent;
}

QSize TFlatProgressBar::sizeHint() const
{
    const int across = BlockLength + 2 * Inset;
    // Ten blocks with nine gaps and both insets make 93 by 12.
    const int along = DefaultBlocksShown * (BlockLength + BlockGap) - BlockGap + 2 * Inset;
    return m_orientation == pbVertical ? QSize(across, along) : QSize(along, across);
}

void TFlatProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
    painter.setPen(m_colorBorder);
    // The pen draws one pixel beyond a rectangle's width and height, so both are reduced to keep
    // the outline inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const int lit = litBlockCount();
    for (int block = 0; block < lit; ++block) {
        const int offset = Inset + block * (BlockLength + BlockGap);
        // Upright, the offset is counted up from the bottom: at height 93 the first block's top is
        // at 83, the second's at 74.
        const QRect area = m_orientation == pbVertical
            ? QRect(Inset, height() - offset - BlockLength, width() - 2 * Inset, BlockLength)
            : QRect(offset, Inset, BlockLength, height() - 2 * Inset);
        painter.fillRect(area, m_colorElement);
    }
}
