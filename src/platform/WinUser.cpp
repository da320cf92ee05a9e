/*
 * Draws and measures text by handing Windows-style flags to Qt, and does the rectangle arithmetic
 * that goes with it. DrawTextA turns the flags into Qt's, measures the text with the context's
 * font, then either writes the size into the rectangle or paints through the context's painter. A
 * context from GetDC has no painter and lives until ReleaseDC deletes it, so each GetDC needs its
 * own ReleaseDC.
 */
#include "WinUser.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <climits>

namespace {

// A quarter of the int range leaves headroom when coordinates are added to it.
constexpr int UnboundedExtent = INT_MAX / 4;

int qtFlags(unsigned format)
{
    int flags = Qt::AlignTop;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic; // "&x" underlines x, "&&" is one "&"
    return flags;
}

// A line's width is the sum of its characters' advances, trailing spaces
// included, as Windows measures it (Qt's layout leaves those out).
int widestLine(const QFontMetrics& metrics, const QString& text, unsigned format)
{
    int widest = 0;
    for (const QString& line : shownText(text, format).split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

bool isEmpty(const RECT& rect)
{
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

} // namespace

QString shownText(const QString& text, unsigned format)
{
    if (format & DT_NOPREFIX)
        return text;
    QString shown;
    // A marker takes the character after it unexamined, so "&Save && exit" becomes "Save & exit";
    // a lone "&" at the very end is dropped.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        shown += text[i];
    }
    return shown;
}

int DrawTextA(HDC dc, const char* text, int length, RECT* rect, unsigned format)
{
    // Qt takes a negative length as "up to the terminating zero", so it is clamped to mean empty
    // text.
    const QString string = QString::fromUtf8(text, std::max(0, length));
    if (string.isEmpty()) {
        if (format & DT_CALCRECT) {
            rect->right = rect->left;
            rect->bottom = rect->top;
        }
        return 0;
    }
    const int flags = qtFlags(format);
    const QFontMetrics metrics(dc->font);
    const int wrapWidth = (format & DT_WORDBREAK) ? std::max(1, rect->right - rect->left) : UnboundedExtent;
    QRect needed = metrics.boundingRect(QRect(0, 0, wrapWidth, UnboundedExtent), flags & ~Qt::AlignHorizontal_Mask,
                                        string);
    // A plain advance does not expand tabs, and where wrapped lines end is known to Qt alone, so
    // both keep Qt's width.
    if (!(format & DT_WORDBREAK) && !string.contains(u'\t'))
        needed.setWidth(widestLine(metrics, string, format));
    if (format & DT_CALCRECT) {
        rect->right = rect->left + needed.width();
        rect->bottom = rect->top + needed.height();
        return needed.height();
    }
    if (dc->painter != nullptr) {
        dc->painter->setFont(dc->font);
        dc->painter->setPen(toQColor(dc->textColor));
        // Text is never clipped to the rectangle: a caption wider than its
        // box still shows whole.
        const int width = std::max(rect->right - rect->left, needed.width());
        // Alignment works within this width: a text 60 wide in a box of 40 starts at the left
        // edge.
        dc->painter->drawText(QRect(rect->left, rect->top, width, needed.height()), flags, string);
    }
    return needed.height();
}

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    const COLORREF previous = dc->textColor;
    dc->textColor = color;
    return previous;
}

bool OffsetRect(RECT* rect, int dx, int dy)
{
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return true;
}

bool InflateRect(RECT* rect, int dx, int dy)
{
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return true;
}

// An empty rectangle adds nothing: {0,0,0,0} with {10,10,20,20} gives the latter, not {0,0,20,20}.
// The inputs are read before the result is stored, so destination may be one of them.
bool UnionRect(RECT* destination, const RECT* first, const RECT* second)
{
    if (isEmpty(*first) && isEmpty(*second)) {
        *destination = {};
        return false;
    }
    if (isEmpty(*first)) {
        *destination = *second;
        return true;
    }
    if (isEmpty(*second)) {
        *destination = *first;
        return true;
    }
    *destination = {std::min(first->left, second->left), std::min(first->top, second->top),
                    std::max(first->right, second->right), std::max(first->bottom, second->bottom)};
    return true;
}

HDC GetDC(void*)
{
    return new DeviceContext;
}

int ReleaseDC(void*, HDC dc)
{
    delete dc;
    return 1;
}
