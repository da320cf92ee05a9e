#pragma once

#include "platform/Colors.h"
#include "platform/MouseClick.h"
#include "platform/WinUser.h"

#include <QMetaObject>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string_view>

class TASLink;

// Draws `text` and its shadow: the shadow pass in `shadowRGB`, then the text
// pass in the context's colour, each rectangle moved by `shadowSize` as
// `shadowPos` says. `rect` becomes the union of both; returns the text's
// height plus the shadow size (or the height when that is not above 0).
int DrawShadowedText(HDC dc, const char* text, int length, RECT& rect, unsigned format,
                     std::uint8_t shadowSize, COLORREF shadowRGB, int shadowPos);

// Hands a file name or URL to the desktop; above 32 means it was taken.
std::intptr_t ShellLaunch(const QString& fileName, const QString& params, const QString& directory,
                          int showCmd);

// A hyperlink label: a caption with an optional drop shadow, painted over
// whatever lies beneath (filled with Color only when not Transparent),
// that takes LinkColor under the mouse and opens its caption, behind the
// scheme prefix of its URLType, when clicked. Its accelerator ("&x" in the
// caption) can pass the focus to FocusControl. It sizes itself to its
// caption while AutoSize is on.
class TASLink : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(TAlignment Alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(bool AutoSize READ autoSize WRITE setAutoSize)
    Q_PROPERTY(TTextLayout Layout READ layout WRITE setLayout)
    Q_PROPERTY(quint32 ShadowColor READ shadowColor WRITE setShadowColor)
    Q_PROPERTY(int ShadowSize READ shadowSize WRITE setShadowSize)
    Q_PROPERTY(TShadowPosition ShadowPos READ shadowPos WRITE setShadowPos)
    Q_PROPERTY(bool ShowAccelChar READ showAccelChar WRITE setShowAccelChar)
    Q_PROPERTY(bool ShowFocus READ showFocus WRITE setShowFocus)
    Q_PROPERTY(bool Transparent READ transparent WRITE setTransparent)
    Q_PROPERTY(bool WordWrap READ wordWrap WRITE setWordWrap)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(quint32 Color READ color WRITE setColor)
    Q_PROPERTY(quint32 FontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(quint32 LinkColor READ linkColor WRITE setLinkColor)
    Q_PROPERTY(bool URLEnabled READ urlEnabled WRITE setURLEnabled)
    Q_PROPERTY(bool URLTypeAdd READ urlTypeAdd WRITE setURLTypeAdd)
    Q_PROPERTY(TURLType URLType READ urlType WRITE setURLType)

public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)
    enum TTextLayout { tlTop, tlCenter, tlBottom };
    Q_ENUM(TTextLayout)
    enum TURLType { utFile, utFtp, utGopher, utHttp, utHttps, utMailto, utNews, utTelnet, utWais };
    Q_ENUM(TURLType)
    // The scheme prefix of each URLType, in its order.
    static constexpr std::array<std::string_view, 9> UrlPrefixes {
        "file://", "ftp://", "gopher://", "http://", "https://", "mailto:", "news:", "telnet:", "wais:"};
    // Where the shadow lies relative to the text.
    enum TShadowPosition { spLeftTop, spLeftBottom, spRightBottom, spRightTop };
    Q_ENUM(TShadowPosition)

    static constexpr int CreationWidth = 65;
    static constexpr int CreationHeight = 17;

    explicit TASLink(QWidget* parent = nullptr);

    TAlignment alignment() const { return m_alignment; }
    void setAlignment(TAlignment alignment);
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    QWidget* focusControl() const { return m_focusControl; }
    void setFocusControl(QWidget* control);
    TTextLayout layout() const { return m_layout; }
    void setLayout(TTextLayout layout);
    TColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(TColor color);
    int shadowSize() const { return m_shadowSize; }
    void setShadowSize(int size);
    TShadowPosition shadowPos() const { return m_shadowPos; }
    void setShadowPos(TShadowPosition position);
    bool showAccelChar() const { return m_showAccelChar; }
    void setShowAccelChar(bool on);
    bool showFocus() const { return m_showFocus; }
    void setShowFocus(bool on);
    // True exactly while the label is not marked opaque.
    bool transparent() const;
    void setTransparent(bool on);
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    TColor color() const { return m_color; }
    void setColor(TColor color);
    // The font's colour; a real change is a font change.
    TColor fontColor() const { return m_fontColor; }
    void setFontColor(TColor color);
    TColor linkColor() const { return m_linkColor; }
    void setLinkColor(TColor color) { m_linkColor = color; }
    bool urlEnabled() const { return m_urlEnabled; }
    void setURLEnabled(bool on) { m_urlEnabled = on; }
    bool urlTypeAdd() const { return m_urlTypeAdd; }
    void setURLTypeAdd(bool on) { m_urlTypeAdd = on; }
    TURLType urlType() const { return m_urlType; }
    void setURLType(TURLType type) { m_urlType = type; }

    void DrawLinkCaption(RECT& rect, unsigned flags);
    void FitToCaption();
    bool OpenLink();
    // The address OpenLink hands to the desktop.
    QString url() const;
    // Offers a typed character as an accelerator; true when it was taken.
    bool DialogChar(QChar character);
    // The caption's accelerator: the character after the last single "&".
    QChar accelerator() const;

    bool focusControlFocused() const { return m_focusControlFocused; }
    TColor savedFontColor() const { return m_savedFontColor; }

    // What a click runs: OnClick, then the link opens. A screen reader's
    // press action runs it too.
    void Click();

signals:
    // OnClick: runs before the link opens.
    void clicked();

protected:
    void Paint();
    void Notification(QObject* component);

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What a caption or font change brings: a repaint and an auto-size pass.
    void repaintAndFit();
    void focusChanged(QWidget* now);
    unsigned paintFlags() const;
    void drawFocusMark(QPainter& painter, const RECT& caption);

    QWidget* m_focusControl = nullptr;
    QMetaObject::Connection m_focusControlRemoval;
    TAlignment m_alignment = taLeftJustify;
    bool m_autoSize = true;
    TTextLayout m_layout = tlTop;
    TColor m_shadowColor = clBtnHighlight;
    std::uint8_t m_shadowSize = 1;
    TShadowPosition m_shadowPos = spLeftTop;
    bool m_wordWrap = false;
    bool m_showAccelChar = true;
    bool m_showFocus = false;
    bool m_focusControlFocused = false;
    bool m_urlEnabled = true;
    TURLType m_urlType = utMailto;
    bool m_urlTypeAdd = true;
    TColor m_savedFontColor = clBlack;
    TColor m_linkColor = clBlue;

    QString m_caption;
    TColor m_color = clWindow;
    TColor m_fontColor = clBlack;
    HDC m_canvas = nullptr; // lent while painting or measuring
    MouseClick m_click;
};
