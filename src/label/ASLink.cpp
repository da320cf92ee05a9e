/*
 * Paints, measures and opens a link caption. Setters that find a changed value store it, then
 * repaint, refit the widget to its caption, or both. Painting and fitting both go through
 * DrawLinkCaption, which works on the context in m_canvas, so that pointer must be set before the
 * call and is null again afterwards. The pointer entering and leaving swaps the font colour, and a
 * completed click runs Click, which emits the signal and then hands the address to the desktop.
 */
#include "ASLink.h"

#include "ChangeValue.h"

#include "platform/WinShell.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include <array>

namespace {

// The largest value that fits the std::uint8_t holding the shadow size.
constexpr int ShadowLimit = 255;

// Shadow and text rectangles' moves for each position: {text x, text y,
// shadow x, shadow y}, in units of the shadow size.
constexpr std::array<std::array<int, 4>, 4> ShadowMoves {{
    {1, 1, 0, 0}, // spLeftTop
    {1, 0, 0, 1}, // spLeftBottom
    {0, 0, 1, 1}, // spRightBottom
    {0, 1, 1, 0}, // spRightTop
}};

// Folds A to Z only, so 'Q' becomes 'q' while an accented capital stays as it is and must match
// exactly.
QChar asciiLower(QChar c)
{
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + ('a' - 'A')) : c;
}

// It lies in a window, and it and every parent up to that window are
// visible and enabled.
bool canTakeFocus(const QWidget& control)
{
    // Qt's isVisible and isEnabled already take the parents into account, so no walk up to the
    // window is needed.
    return control.isVisible() && control.isEnabled() && control.focusPolicy() != Qt::NoFocus;
}

} // namespace

int DrawShadowedText(HDC dc, const char* text, int length, RECT& rect, unsigned format,
                     std::uint8_t shadowSize, COLORREF shadowRGB, int shadowPos)
{
    RECT textRect = rect;
    RECT shadowRect = rect;
    const COLORREF saved = SetTextColor(dc, shadowRGB);
    // at() throws for a position outside 0 to 3 instead of reading past the table.
    const auto& move = ShadowMoves.at(static_cast<std::size_t>(shadowPos));
    // With size 2, spRightBottom leaves the text and moves the shadow by (2, 2), while spLeftTop
    // moves the text and leaves the shadow. Neither ever moves left or up, so both stay clear of
    // the rectangle's left and top edges.
    OffsetRect(&textRect, move[0] * shadowSize, move[1] * shadowSize);
    OffsetRect(&shadowRect, move[2] * shadowSize, move[3] * shadowSize);
    // The shadow goes first so that the text covers it where they overlap. With DT_CALCRECT both
    // calls only resize their rectangles, and the union below becomes the space the pair needs.
    const int height = DrawTextA(dc, text, length, &shadowRect, format);
    SetTextColor(dc, saved);
    DrawTextA(dc, text, length, &textRect, format);
    UnionRect(&rect, &textRect, &shadowRect);
    return height > 0 ? height + shadowSize : height;
}

std::intptr_t ShellLaunch(const QString& fileName, const QString& params, const QString& directory, int showCmd)
{
    // Named arrays keep the converted bytes alive until the call below has used their pointers.
    const QByteArray file = fileName.toUtf8();
    const QByteArray parameters = params.toUtf8();
    const QByteArray folder = directory.toUtf8();
    QWidget* owner = QApplication::activeWindow();
    return ShellExecuteA(owner, nullptr, file.constData(), parameters.constData(), folder.constData(), showCmd);
}

TASLink::TASLink(QWidget* parent)
    : QWidget(parent)
{
    resize(CreationWidth, CreationHeight);
    m_savedFontColor = m_fontColor;
    setTransparent(true);
    setCursor(Qt::PointingHandCursor);
    // The signal reports every focus move in the application; passing this as context ends the
    // connection with the label.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
}

void TASLink::setAlignment(TAlignment alignment)
{
    if (!changeValue(m_alignment, alignment))
        return;
    update();
}

void TASLink::setAutoSize(bool on)
{
    if (!changeValue(m_autoSize, on))
        return;
    FitToCaption();
}

void TASLink::setFocusControl(QWidget* control)
{
    // Stored even when equal: this setter has no compare-first rule.
    disconnect(m_focusControlRemoval);
    m_focusControl = control;
    // The label does not own the control, so the destroyed signal is what keeps the plain pointer
    // from dangling.
    if (control != nullptr)
        m_focusControlRemoval = connect(control, &QObject::destroyed, this, &TASLink::Notification);
    if (m_showFocus)
        update();
}

void TASLink::setLayout(TTextLayout layout)
{
    if (!changeValue(m_layout, layout))
        return;
    update();
}

void TASLink::setShadowColor(TColor color)
{
    if (!changeValue(m_shadowColor, color))
        return;
    update();
}

void TASLink::setShadowSize(int size)
{
    // Clamping comes before the cast, which would otherwise wrap: 300 becomes 255, not 44, and -5
    // becomes 0.
    const auto bounded = static_cast<std::uint8_t>(std::clamp(size, 0, ShadowLimit));
    if (!changeValue(m_shadowSize, bounded))
        return;
    FitToCaption();
    update();
}

void TASLink::setShadowPos(TShadowPosition position)
{
    if (!changeValue(m_shadowPos, position))
        return;
    update();
}

void TASLink::setShowAccelChar(bool on)
{
    if (!changeValue(m_showAccelChar, on))
        return;
    update();
}

void TASLink::setShowFocus(bool on)
{
    if (!changeValue(m_showFocus, on))
        return;
    update();
}

bool TASLink::transparent() const
{
    return !testAttribute(Qt::WA_OpaquePaintEvent);
}

void TASLink::setTransparent(bool on)
{
    if (transparent() == on)
        return;
    // The attribute tells Qt that the label covers its whole area, so Paint must fill the
    // background whenever it is set.
    setAttribute(Qt::WA_OpaquePaintEvent, !on);
    update();
}

void TASLink::setWordWrap(bool on)
{
    if (!changeValue(m_wordWrap, on))
        return;
    FitToCaption(); // and no repaint of its own
}

void TASLink::setCaption(const QString& caption)
{
    if (!changeValue(m_caption, caption))
        return;
    repaintAndFit();
}

void TASLink::setColor(TColor color)
{
    if (!changeValue(m_color, color))
        return;
    update();
}

void TASLink::setFontColor(TColor color)
{
    if (!changeValue(m_fontColor, color))
        return;
    repaintAndFit(); // a real colour change is a font change
}

void TASLink::repaintAndFit()
{
    update();
    FitToCaption();
}

void TASLink::DrawLinkCaption(RECT& rect, unsigned flags)
{
    QByteArray text = m_caption.toUtf8();
    if ((flags & DT_CALCRECT) && (text.isEmpty() || (m_showAccelChar && text == "&")))
        text += ' '; // so that the measure yields one line's height
    if (!m_showAccelChar)
        flags |= DT_NOPREFIX;
    m_canvas->font = font();
    TColor textColor = m_fontColor;
    int position = m_shadowPos;
    int size = m_shadowSize;
    TColor shadowColor = m_shadowColor;
    if (!isEnabled()) {
        // A disabled label without a shadow of its own gets a one-pixel
        // light copy below and right, as the newer control look draws it.
        if (size == 0) {
            position = spRightBottom;
            size = 1;
        }
        textColor = clGrayText;
        shadowColor = clBtnHighlight;
    }
    // The text pass uses whatever colour the context holds, so it is set before the call.
    SetTextColor(m_canvas, ColorToRGB(textColor));
    DrawShadowedText(m_canvas, text.constData(), static_cast<int>(text.size()), rect, flags,
                     static_cast<std::uint8_t>(size), ColorToRGB(shadowColor), position);
}

unsigned TASLink::paintFlags() const
{
    unsigned flags = DT_EXPANDTABS;
    if (m_wordWrap)
        flags |= DT_WORDBREAK;
    if (m_alignment == taRightJustify)
        flags |= DT_RIGHT;
    else if (m_alignment == taCenter)
        flags |= DT_CENTER;
    return flags;
}

void TASLink::paintEvent(QPaintEvent*)
{
    Paint();
}

void TASLink::Paint()
{
    QPainter painter(this);
    DeviceContext canvas;
    canvas.painter = &painter;
    // The context lives on this stack frame, so the pointer is cleared before returning.
    m_canvas = &canvas;
    if (!transparent())
        painter.fillRect(rect(), toQColor(ColorToRGB(m_color)));

    // One pixel is left free on each side, the same margin FitToCaption adds to its measure.
    RECT area {1, 0, width() - 1, height()};
    const unsigned flags = paintFlags();
    if (m_layout != tlTop) {
        DrawLinkCaption(area, flags | DT_CALCRECT);
        // Measuring shrank the rectangle to the text; the full width is needed again for right or
        // centred alignment.
        area.left = 0;
        area.right = width();
        // A height of 17 and a measured bottom of 13 leave 4: tlBottom moves the text down 4,
        // tlCenter 2.
        const int difference = height() - area.bottom;
        OffsetRect(&area, 0, m_layout == tlBottom ? difference : difference / 2); // truncates toward zero
    }
    DrawLinkCaption(area, flags);
    if (m_showFocus && m_focusControl != nullptr && m_focusControl->hasFocus())
        drawFocusMark(painter, area);
    m_canvas = nullptr;
}

void TASLink::drawFocusMark(QPainter& painter, const RECT& caption)
{
    RECT mark = caption;
    InflateRect(&mark, 1, 0);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // A RECT excludes its right and bottom edges but these QRect corners are included, hence the
    // minus one.
    option.rect = QRect(QPoint(mark.left, mark.top), QPoint(mark.right - 1, mark.bottom - 1));
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void TASLink::FitToCaption()
{
    if (!m_autoSize)
        return;
    RECT area {1, 0, width() - 1, height()};
    // No painter exists outside a paint event, so the measure borrows a screen context.
    HDC screen = GetDC(nullptr);
    m_canvas = screen;
    // The wrap and tab flags match those of painting, so the measured lines break as the drawn
    // ones do. When wrapping, the current width sets the breaks.
    DrawLinkCaption(area, (m_wordWrap ? DT_WORDBREAK : 0) | DT_EXPANDTABS | DT_CALCRECT);
    m_canvas = nullptr;
    ReleaseDC(nullptr, screen);
    // Widening moves left from 1 to 0, so right and bottom can be read as width and height: a text
    // from 1 to 41 gives a width of 42.
    InflateRect(&area, 1, 0);
    const int newWidth = area.right;
    const int newHeight = area.bottom;
    // Right-justified labels keep their right edge: at x 100, shrinking from 65 to 42 moves x to
    // 123, and the edge stays at 165.
    const int newLeft = m_alignment == taRightJustify ? x() + width() - newWidth : x();
    setGeometry(newLeft, y(), newWidth, newHeight);
}

QString TASLink::url() const
{
    if (!m_urlTypeAdd)
        return m_caption;
    return QString::fromLatin1(UrlPrefixes.at(static_cast<std::size_t>(m_urlType)).data()) + m_caption;
}

bool TASLink::OpenLink()
{
    if (m_caption.isEmpty() || !m_urlEnabled)
        return false;
    // Results up to 32 are the shell's error codes, so 33 is the first success.
    return static_cast<std::uintptr_t>(ShellLaunch(url(), QString(), QString(), SW_SHOWNOACTIVATE)) > 32;
}

void TASLink::Click()
{
    // The signal comes first, so a directly connected slot can still change the caption or turn
    // URLEnabled off before OpenLink reads them.
    emit clicked();
    OpenLink();
    update();
}

void TASLink::mousePressEvent(QMouseEvent* event)
{
    m_click.press(*event);
}

void TASLink::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_click.release(*event, rect()))
        Click();
}

void TASLink::enterEvent(QEnterEvent*)
{
    // Saved before the setter overwrites it; leaveEvent restores this value whatever was set in
    // between.
    m_savedFontColor = m_fontColor;
    setFontColor(m_linkColor);
    update();
}

void TASLink::leaveEvent(QEvent*)
{
    setFontColor(m_savedFontColor);
    update();
}

void TASLink::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        repaintAndFit();
}

void TASLink::focusChanged(QWidget* now)
{
    // A null now, as when the application loses the focus, counts as not focused. Moves between
    // other widgets leave the flag unchanged and cause no repaint.
    const bool focused = m_focusControl != nullptr && m_focusControl == now;
    if (focused == m_focusControlFocused)
        return;
    m_focusControlFocused = focused;
    if (m_showFocus)
        update();
}

void TASLink::Notification(QObject* component)
{
    if (component == m_focusControl)
        setFocusControl(nullptr);
}

QChar TASLink::accelerator() const
{
    QChar found;
    // The bound leaves out a closing "&", which has no character after it. For "&A&&B&C" the scan
    // finds A, skips the pair and ends with C; without a mark the result is null.
    for (qsizetype i = 0; i + 1 < m_caption.size(); ++i) {
        if (m_caption[i] != u'&')
            continue;
        if (m_caption[i + 1] == u'&') {
            ++i; // a pair draws one ampersand
            continue;
        }
        found = m_caption[i + 1];
    }
    return found;
}

bool TASLink::DialogChar(QChar character)
{
    if (m_focusControl == nullptr || !isEnabled() || !m_showAccelChar)
        return false;
    const QChar key = accelerator();
    // A caption without an accelerator matches nothing, and a control that cannot take the focus
    // leaves the character untaken.
    if (key.isNull() || asciiLower(key) != asciiLower(character) || !canTakeFocus(*m_focusControl))
        return false;
    m_focusControl->setFocus(Qt::ShortcutFocusReason);
    return true;
}
