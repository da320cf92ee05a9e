// The hyperlink label: shadowed text, measuring, layout, the auto-size
// pass and its triggers, URLs, clicks, hover, accelerators and focus; and
// the window's help picture and contact links.

#include "label/ASLink.h"
#include "FormTestSupport.h"
#include "UrlRecorder.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// The label gets this font in init(), and advance() and lineHeight() measure with it. The expected
// sizes match the label's only while all three use the same font.
QFont largeFont()
{
    // A size in pixels does not depend on the screen's resolution, as one in points would.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    return font;
}

// The bounding box of the pixels of one colour.
QRect boxOf(const QImage& image, QRgb colour)
{
    // This starts as a null rectangle, and uniting it with the first matching pixel yields just
    // that pixel. An image without the colour therefore returns an empty box, which the callers
    // check for.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// Draws "I" with its shadow and returns where the text pass and the
// shadow pass put their pixels.
std::pair<QRect, QRect> drawnPasses(int position, int size)
{
    // One drawing cannot tell the two passes apart, so the text is drawn twice, each time with one
    // pass in white and the other in black. The white pixels then belong to the pass being looked
    // for.
    const QRgb background = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    std::pair<QRect, QRect> boxes;
    for (const bool showText : {true, false}) {
        QImage image(60, 60, QImage::Format_RGB32);
        image.fill(background);
        QPainter painter(&image);
        // Lighten keeps the brighter value of each channel, so the result does not depend on which
        // pass is drawn first.
        painter.setCompositionMode(QPainter::CompositionMode_Lighten); // the black pass hides nothing
        QFont font = largeFont();
        // Smoothed edges would come out grey, and boxOf() finds only exact matches of the colour.
        font.setStyleStrategy(QFont::NoAntialias);
        DeviceContext dc {&painter, font, showText ? RGB(255, 255, 255) : RGB(0, 0, 0)};
        // The margin of 10 pixels leaves room on every side, so a pass moved by the shadow size is
        // not cut off at the edge of the image.
        RECT rect {10, 10, 50, 50};
        const COLORREF shadow = showText ? RGB(0, 0, 0) : RGB(255, 255, 255);
        DrawShadowedText(&dc, "I", 1, rect, DT_NOPREFIX, static_cast<std::uint8_t>(size), shadow, position);
        // Painting has to end before the pixels are read, so that everything drawn is in the
        // image.
        painter.end();
        (showText ? boxes.first : boxes.second) = boxOf(image, white);
    }
    return boxes;
}

// Every character is counted as it stands, ampersands included. A caller must pass the text as it
// should appear: "Home" for the caption "&Home".
int advance(const QString& text)
{
    return QFontMetrics(largeFont()).horizontalAdvance(text);
}

// This is the height of a single line, ascent plus descent, without the gap between lines.
int lineHeight()
{
    return QFontMetrics(largeFont()).height();
}

} // namespace

// Each test, and each row of a table, gets a new host window with a new label in it. init() builds
// the pair before the test and cleanup() destroys it afterwards, so no setting carries over.
class ASLinkTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_host = std::make_unique<QWidget>();
        m_host->resize(400, 200);
        // The host owns the label as its child and deletes it along with itself.
        m_link = new TASLink(m_host.get());
        m_link->setFont(largeFont());
        // The free space around the label lets a test move the mouse off it: the point (5, 150) of
        // the host lies to its left and below.
        m_link->move(100, 50);
        m_host->show();
        // The tests send mouse moves and clicks, so they start only once the window is really on
        // the screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }
    // This deletes the label too, and m_link points nowhere until the next init().
    void cleanup() { m_host.reset(); }

    // A slot ending in _data fills the table for the test of the same name, which Qt Test then
    // runs once per row.
    void creationValues();
    void shadowGeometry_data();
    void shadowGeometry();
    void measuredSize_data();
    void measuredSize();
    void layoutMovesTheText_data();
    void layoutMovesTheText();
    void autoSizeTriggers_data();
    void autoSizeTriggers();
    void rightAlignedKeepsItsRightEdge();
    void opaqueFillsWithColor();
    void urls_data();
    void urls();
    void clickRunsOnClickThenOpens();
    void nothingOpensWithoutCaptionOrWhenDisabled();
    void hoverSavesAndRestoresTheFontColour();
    void accelerator_data();
    void accelerator();
    void focusControlClearedWhenDestroyed();
    void focusTracking();
    void helpPageUrl_data();
    void helpPageUrl();
    void windowLinksAndHelp();

private:
    std::unique_ptr<QWidget> m_host;
    // Not owned here: it lives and dies with m_host.
    TASLink* m_link = nullptr;
};

// This checks a label of its own, because init() has already changed the font and position of
// m_link.
void ASLinkTest::creationValues()
{
    TASLink link;
    // Auto-size is on, yet the width is far more than the single blank an empty caption is fitted
    // to, so creating a label does not fit it.
    QCOMPARE(link.size(), QSize(65, 17));
    QVERIFY(link.autoSize());
    QVERIFY(link.transparent());
    QVERIFY(link.showAccelChar());
    QCOMPARE(link.shadowSize(), 1);
    QCOMPARE(link.shadowColor(), clBtnHighlight);
    QCOMPARE(link.shadowPos(), TASLink::spLeftTop);
    QCOMPARE(link.linkColor(), clBlue);
    QCOMPARE(link.urlType(), TASLink::utMailto);
    QVERIFY(link.urlEnabled() && link.urlTypeAdd());
    QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(link.focusControl(), nullptr);
}

// The expected offset is the text's top-left corner minus the shadow's. With the shadow at the
// left top and size 2, the text lies 2 to the right and 2 below, giving (2, 2). Size 0 puts both
// passes on the same spot for all four positions.
void ASLinkTest::shadowGeometry_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("size");
    QTest::addColumn<QPoint>("textMinusShadow");
    for (const int size : {0, 1, 2}) {
        QTest::addRow("left top %d", size) << int(TASLink::spLeftTop) << size << QPoint(size, size);
        QTest::addRow("left bottom %d", size) << int(TASLink::spLeftBottom) << size << QPoint(size, -size);
        QTest::addRow("right bottom %d", size) << int(TASLink::spRightBottom) << size << QPoint(-size, -size);
        QTest::addRow("right top %d", size) << int(TASLink::spRightTop) << size << QPoint(-size, size);
    }
}

void ASLinkTest::shadowGeometry()
{
    QFETCH(int, position);
    QFETCH(int, size);
    QFETCH(QPoint, textMinusShadow);

    // Measuring: the union keeps the top-left corner and grows by s.
    DeviceContext screen {nullptr, largeFont(), 0};
    // The rectangle starts empty at (10, 10), so whatever size it has after the call comes from
    // the measuring alone.
    RECT measured {10, 10, 10, 10};
    const int height = DrawShadowedText(&screen, "Ig", 2, measured, DT_CALCRECT, static_cast<std::uint8_t>(size),
                                        0, position);
    QCOMPARE(measured.left, 10);
    QCOMPARE(measured.top, 10);
    // The shadow adds its size once in each direction, whichever corner it points to: size 2 makes
    // the box 2 wider and 2 higher than the bare text.
    QCOMPARE(measured.right - measured.left, advance("Ig") + size);
    QCOMPARE(measured.bottom - measured.top, lineHeight() + size);
    QCOMPARE(height, lineHeight() + size);

    // Drawing: the text pass lies where the table moves it, against the shadow.
    const auto [text, shadow] = drawnPasses(position, size);
    // Two empty boxes would differ by (0, 0) and let the rows of size 0 pass with nothing drawn.
    QVERIFY(!text.isEmpty() && !shadow.isEmpty());
    QCOMPARE(text.topLeft() - shadow.topLeft(), textMinusShadow);
    // The pair of passes fills the rectangle from its top-left corner, so the text moves only to
    // make room for a shadow to its left or above it. With the shadow at the left bottom and size
    // 2, the text moves right by 2 and the shadow moves down by 2, which gives the (2, -2) of the
    // table.
    const QPoint textMove = position == TASLink::spRightBottom ? QPoint()
        : position == TASLink::spLeftTop                       ? QPoint(size, size)
        : position == TASLink::spLeftBottom                    ? QPoint(size, 0)
                                                               : QPoint(0, size);
    // The text drawn with size 0 marks the unmoved place. This catches both passes being shifted
    // together, which the difference between them cannot show.
    QCOMPARE(text.topLeft(), drawnPasses(TASLink::spRightBottom, 0).first.topLeft() + textMove);
}

// The measuredAs column holds the text whose width the label should take, after accelerator marks
// are dealt with.
void ASLinkTest::measuredSize_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("showAccelChar");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("shadow");
    QTest::addColumn<QString>("measuredAs");
    // An empty caption is measured as one blank, so the label keeps the height of a line and does
    // not shrink to nothing.
    QTest::newRow("empty") << "" << true << true << 1 << " ";
    QTest::newRow("empty, no accelerators") << "" << false << true << 1 << " ";
    // With accelerators on, a lone & marks a letter that is not there. Nothing of it shows, so it
    // counts as an empty caption.
    QTest::newRow("lone & with accelerators") << "&" << true << true << 1 << " ";
    QTest::newRow("lone & without") << "&" << false << true << 1 << "&";
    // A pair stands for one visible & while accelerators are on, and for two characters when they
    // are off.
    QTest::newRow("&& with accelerators") << "&&" << true << true << 1 << "&";
    QTest::newRow("&& without") << "&&" << false << true << 1 << "&&";
    QTest::newRow("accelerator") << "&Home" << true << true << 0 << "Home";
    QTest::newRow("normal") << "Home page" << true << true << 2 << "Home page";
    QTest::newRow("disabled, no shadow") << "Home" << true << false << 0 << "Home";
    QTest::newRow("disabled, shadow 3") << "Home" << true << false << 3 << "Home";
}

void ASLinkTest::measuredSize()
{
    QFETCH(QString, caption);
    QFETCH(bool, showAccelChar);
    QFETCH(bool, enabled);
    QFETCH(int, shadow);
    QFETCH(QString, measuredAs);
    m_link->setShowAccelChar(showAccelChar);
    m_link->setEnabled(enabled);
    m_link->setShadowSize(shadow);
    m_link->setCaption(caption);
    // Changing the accelerator display or the enabled state does not refit the label. The direct
    // call makes sure the size reflects all four settings, also where the caption stays empty.
    m_link->FitToCaption();
    // A disabled label without a shadow of its own gets a one-pixel one.
    const int extra = (!enabled && shadow == 0) ? 1 : shadow;
    // The label is 2 pixels wider than text and shadow together. "Home" disabled without a shadow
    // needs its advance plus 1 plus 2, and with a shadow of 3 its advance plus 3 plus 2.
    QCOMPARE(m_link->width(), advance(measuredAs) + extra + 2);
    QCOMPARE(m_link->height(), lineHeight() + extra);
}

// Centred text moves by half the height difference and text at the bottom by all of it. The half
// is cut towards zero: 10 gives 5, but -3 gives -1 and not -2.
void ASLinkTest::layoutMovesTheText_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("heightDifference"); // label height minus text height
    QTest::addColumn<int>("dy");
    QTest::newRow("centre, taller by 10") << int(TASLink::tlCenter) << 10 << 5;
    QTest::newRow("centre, lower by 3") << int(TASLink::tlCenter) << -3 << -1;
    QTest::newRow("bottom, taller by 7") << int(TASLink::tlBottom) << 7 << 7;
    QTest::newRow("bottom, lower by 3") << int(TASLink::tlBottom) << -3 << -3;
}

// The same label is painted with tlTop and with the row's layout, and the boxes around the white
// pixels are compared.
void ASLinkTest::layoutMovesTheText()
{
    QFETCH(int, layout);
    QFETCH(int, heightDifference);
    QFETCH(int, dy);
    // Without a shadow, the text is the only thing that can leave white pixels.
    m_link->setShadowSize(0);
    m_link->setFontColor(RGB(255, 255, 255));
    m_link->setCaption(QStringLiteral("IIII"));
    // Auto-size has to be off before the resize, or a later pass could replace the height this
    // test depends on.
    m_link->setAutoSize(false);
    m_link->resize(200, lineHeight() + heightDifference);
    auto topOfText = [this] {
        QImage image(m_link->size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        // DrawChildren alone leaves out the window background, so the black fill stays wherever
        // the label paints nothing.
        m_link->render(&image, {}, {}, QWidget::DrawChildren);
        return boxOf(image, qRgb(255, 255, 255));
    };
    m_link->setLayout(TASLink::tlTop);
    const QRect atTop = topOfText();
    m_link->setLayout(static_cast<TASLink::TTextLayout>(layout));
    const QRect moved = topOfText();
    QVERIFY(!atTop.isEmpty());
    // tlTop draws 1 pixel in from the left; the others across the full width.
    QCOMPARE(moved.left(), atTop.left() - 1);
    // The lower edges are compared because text moved up in a label that is too low may lose its
    // top.
    QCOMPARE(moved.bottom() - atTop.bottom(), dy);
}

// The fits column says whether the change by itself makes the label take the size of its caption.
void ASLinkTest::autoSizeTriggers_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("fits");
    QTest::newRow("caption") << "caption" << true;
    QTest::newRow("font") << "font" << true;
    // A colour cannot alter the size, but setting a different one still runs the pass. The hover
    // rows rest on this, since hovering swaps the font colour.
    QTest::newRow("font colour") << "font colour" << true;
    QTest::newRow("shadow size") << "shadow size" << true;
    QTest::newRow("word wrap") << "word wrap" << true;
    QTest::newRow("auto size on") << "auto size on" << true;
    QTest::newRow("hover with another link colour") << "hover" << true;
    QTest::newRow("hover with the same colour") << "hover same" << false;
    QTest::newRow("alignment") << "alignment" << false;
    QTest::newRow("layout") << "layout" << false;
    QTest::newRow("shadow position") << "shadow position" << false;
    // This and the enabled state can alter what the label would measure, yet the size stays as it
    // is until something else starts a pass.
    QTest::newRow("accelerator display") << "accelerator display" << false;
    QTest::newRow("enabled state") << "enabled" << false;
}

// The label is forced to a size that does not fit, one change is made, and a different size
// afterwards shows that a pass ran.
void ASLinkTest::autoSizeTriggers()
{
    QFETCH(QString, change);
    QFETCH(bool, fits);
    m_link->setCaption(QStringLiteral("Home"));
    // Blue is also the default link colour, so in the "hover same" row the mouse brings no change
    // of colour. The "hover" row sets a red link colour first.
    m_link->setFontColor(clBlue);
    const QSize fitted = m_link->size();
    // For this row auto-size is switched off beforehand, so that switching it on is the change
    // under test.
    if (change == "auto size on")
        m_link->setAutoSize(false);
    // The resize itself must not start a pass, or every row that expects false would fail.
    m_link->resize(300, 60); // a size no pass would give
    // Each branch belongs to one word of the table. A new row needs its own branch: without one
    // nothing changes, and a row expecting false would pass without testing anything.
    if (change == "caption") m_link->setCaption(QStringLiteral("Away"));
    else if (change == "font") { QFont font = largeFont(); font.setBold(true); m_link->setFont(font); }
    else if (change == "font colour") m_link->setFontColor(clBlack);
    else if (change == "shadow size") m_link->setShadowSize(2);
    else if (change == "word wrap") m_link->setWordWrap(true);
    else if (change == "auto size on") m_link->setAutoSize(true);
    else if (change == "hover") { m_link->setLinkColor(RGB(255, 0, 0)); QTest::mouseMove(m_link, {5, 5}); }
    else if (change == "hover same") QTest::mouseMove(m_link, {5, 5});
    else if (change == "alignment") m_link->setAlignment(TASLink::taCenter);
    else if (change == "layout") m_link->setLayout(TASLink::tlBottom);
    else if (change == "shadow position") m_link->setShadowPos(TASLink::spRightTop);
    else if (change == "accelerator display") m_link->setShowAccelChar(false);
    else if (change == "enabled") m_link->setEnabled(false);
    QCOMPARE(m_link->size() != QSize(300, 60), fits);
    // A pass over an unchanged caption and font fits it as before.
    if (change == "auto size on" || change == "hover" || change == "font colour")
        QCOMPARE(m_link->size(), fitted);
}

// A right-aligned label grows and shrinks at its left edge. Both a shorter caption and repeated
// passes must leave the right edge alone.
void ASLinkTest::rightAlignedKeepsItsRightEdge()
{
    m_link->setAlignment(TASLink::taRightJustify);
    m_link->setCaption(QStringLiteral("quorbit@example.org"));
    const int right = m_link->geometry().right();
    m_link->setCaption(QStringLiteral("me@example.org"));
    QCOMPARE(m_link->geometry().right(), right);
    // The link colour has to differ from the font colour, because hovering with the same colour
    // starts no pass.
    m_link->setLinkColor(RGB(255, 0, 0));
    // A single pass could hide a small error. An edge that drifts by one pixel each time adds up
    // over the rounds and shows in the comparison at the end.
    for (int pass = 0; pass < 5; ++pass) {
        QTest::mouseMove(m_link, {3, 3});
        QTest::mouseMove(m_host.get(), {5, 150});
    }
    QCOMPARE(m_link->geometry().right(), right);
}

// The same corner is read twice over a green ground: a transparent label lets the green through,
// an opaque one covers it with its own colour.
void ASLinkTest::opaqueFillsWithColor()
{
    m_link->setCaption(QStringLiteral("x"));
    auto cornerColour = [this] {
        QImage image(m_link->size(), QImage::Format_RGB32);
        image.fill(Qt::green);
        m_link->render(&image, {}, {}, QWidget::DrawChildren);
        // The bottom-left pixel is taken because the small "x" does not reach it, so it shows the
        // background only.
        return image.pixelColor(0, m_link->height() - 1);
    };
    QCOMPARE(cornerColour(), QColor(Qt::green)); // transparent: what lies beneath
    m_link->setTransparent(false);
    m_link->setColor(RGB(255, 0, 0));
    QVERIFY(!m_link->transparent());
    QCOMPARE(cornerColour(), QColor(Qt::red));
}

void ASLinkTest::urls_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("addPrefix");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("url");
    // The list is indexed by the value of the URL type, so its order must follow the enumeration
    // from utFile to utWais. A new type needs its prefix at the matching place.
    const QStringList prefixes {"file://", "ftp://", "gopher://", "http://", "https://",
                                "mailto:", "news:", "telnet:", "wais:"};
    for (int type = TASLink::utFile; type <= TASLink::utWais; ++type) {
        QTest::addRow("%s", qPrintable(prefixes[type])) << type << true << "host/x" << prefixes[type] + "host/x";
        QTest::addRow("%s without prefix", qPrintable(prefixes[type])) << type << false << "host/x" << "host/x";
    }
    // The prefix goes in front without a look at the caption, so one already typed there appears
    // twice.
    QTest::newRow("prefix twice") << int(TASLink::utHttp) << true << "http://a.example" << "http://http://a.example";
}

void ASLinkTest::urls()
{
    QFETCH(int, type);
    QFETCH(bool, addPrefix);
    QFETCH(QString, caption);
    QFETCH(QString, url);
    m_link->setURLType(static_cast<TASLink::TURLType>(type));
    m_link->setURLTypeAdd(addPrefix);
    m_link->setCaption(caption);
    QCOMPARE(m_link->url(), url);
}

// The click handler and the recorder write to the same list, which shows that the handler has
// finished before the address is opened.
void ASLinkTest::clickRunsOnClickThenOpens()
{
    UrlRecorder recorder;
    QStringList order;
    // With this list set, the recorder adds "shell" to it for an opened address, besides noting
    // the address in opened.
    recorder.order = &order;
    m_link->setURLType(TASLink::utHttp);
    m_link->setCaption(QStringLiteral("www.example.org/quorbit"));
    // The handler refers to a local list, so the label must get no click after this test returns.
    // cleanup() deletes the label before the next test starts.
    connect(m_link, &TASLink::clicked, this, [&order] { order.append(QStringLiteral("OnClick")); });
    QTest::mouseClick(m_link, Qt::LeftButton, {}, {3, 3});
    QCOMPARE(order, (QStringList {"OnClick", "shell"}));
    QCOMPARE(recorder.opened, QStringList {"http://www.example.org/quorbit"});
    // Called directly, this opens the address a second time and reports success, hence two
    // addresses at the end and not three.
    QVERIFY(m_link->OpenLink());
    QTest::mouseClick(m_link, Qt::RightButton, {}, {3, 3});
    QCOMPARE(recorder.opened.size(), 2); // the right button opens nothing
}

// An empty caption and a disabled URL each keep the address from opening. The click itself still
// reaches the handler, so the two things are counted separately.
void ASLinkTest::nothingOpensWithoutCaptionOrWhenDisabled()
{
    UrlRecorder recorder;
    int clicks = 0;
    connect(m_link, &TASLink::clicked, this, [&clicks] { ++clicks; });
    QTest::mouseClick(m_link, Qt::LeftButton, {}, {3, 3}); // empty caption
    QCOMPARE(clicks, 1);
    QVERIFY(!m_link->OpenLink());
    m_link->setCaption(QStringLiteral("me@example.org"));
    // The caption is filled by now, so only the disabled URL can be what makes OpenLink() return
    // false.
    m_link->setURLEnabled(false);
    QVERIFY(!m_link->OpenLink());
    QVERIFY(recorder.opened.isEmpty());
}

// Entering saves the font colour and puts the link colour in its place, and leaving puts the saved
// one back. A colour set in between is lost.
void ASLinkTest::hoverSavesAndRestoresTheFontColour()
{
    m_link->setCaption(QStringLiteral("Home"));
    m_link->setFontColor(clBlack);
    m_link->setLinkColor(RGB(255, 0, 0));
    QTest::mouseMove(m_link, {3, 3});
    QCOMPARE(m_link->fontColor(), RGB(255, 0, 0));
    QCOMPARE(m_link->savedFontColor(), clBlack);
    m_link->setFontColor(RGB(0, 255, 0)); // the host changes it meanwhile
    QTest::mouseMove(m_host.get(), {5, 150});
    QCOMPARE(m_link->fontColor(), clBlack); // the colour saved at entry
}

// The taken column is the expected result of DialogChar(). The letter counts in either case, and
// the label must be enabled, the accelerators on and the focus control visible.
void ASLinkTest::accelerator_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QChar>("typed");
    QTest::addColumn<bool>("showAccelChar");
    QTest::addColumn<bool>("labelEnabled");
    QTest::addColumn<bool>("controlVisible");
    QTest::addColumn<bool>("taken");
    QTest::newRow("upper-case accelerator, lower typed") << "&Apple" << QChar(u'a') << true << true << true << true;
    QTest::newRow("upper typed") << "&Apple" << QChar(u'A') << true << true << true << true;
    QTest::newRow("other letter") << "&Apple" << QChar(u'p') << true << true << true << false;
    // Of several single marks the last one decides: "&a&b" answers to b and not to a.
    QTest::newRow("last single & counts") << "&a&b" << QChar(u'b') << true << true << true << true;
    QTest::newRow("earlier one does not") << "&a&b" << QChar(u'a') << true << true << true << false;
    QTest::newRow("a pair is no accelerator") << "&&Apple" << QChar(u'a') << true << true << true << false;
    // The pair is read as a visible & and skipped, which leaves the single mark before c.
    QTest::newRow("after a pair") << "A&&B&c" << QChar(u'C') << true << true << true << true;
    QTest::newRow("none") << "Apple" << QChar(u'a') << true << true << true << false;
    QTest::newRow("accelerators off") << "&Apple" << QChar(u'a') << false << true << true << false;
    QTest::newRow("label disabled") << "&Apple" << QChar(u'a') << true << false << true << false;
    QTest::newRow("control hidden") << "&Apple" << QChar(u'a') << true << true << false << false;
}

void ASLinkTest::accelerator()
{
    QFETCH(QString, caption);
    QFETCH(QChar, typed);
    QFETCH(bool, showAccelChar);
    QFETCH(bool, labelEnabled);
    QFETCH(bool, controlVisible);
    QFETCH(bool, taken);
    // The host owns the edit field and deletes it in cleanup().
    auto* edit = new QLineEdit(m_host.get());
    edit->setVisible(controlVisible);
    m_link->setFocusControl(edit);
    m_link->setCaption(caption);
    m_link->setShowAccelChar(showAccelChar);
    m_link->setEnabled(labelEnabled);
    QCOMPARE(m_link->DialogChar(typed), taken);
}

void ASLinkTest::focusControlClearedWhenDestroyed()
{
    auto* edit = new QLineEdit(m_host.get());
    edit->show();
    m_link->setFocusControl(edit);
    m_link->setCaption(QStringLiteral("&Name"));
    // The accelerator is shown to work first, so the refusal at the end can only come from the
    // deleted control.
    QVERIFY(m_link->DialogChar(u'n'));
    // The label does not own its focus control. It has to notice the deletion and drop the
    // pointer, or the next accelerator would reach for a deleted object.
    delete edit;
    QCOMPARE(m_link->focusControl(), nullptr);
    QVERIFY(!m_link->DialogChar(u'n'));
}

void ASLinkTest::focusTracking()
{
    auto* edit = new QLineEdit(m_host.get());
    auto* other = new QLineEdit(m_host.get());
    edit->show();
    other->show();
    // A widget gets the keyboard focus only in an active window, so the test waits for that before
    // it moves the focus.
    m_host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    m_link->setFocusControl(edit);
    edit->setFocus();
    // The focus change may arrive a little later through the event loop, so the checks retry
    // instead of looking once.
    QTRY_VERIFY(m_link->focusControlFocused());
    other->setFocus();
    QTRY_VERIFY(!m_link->focusControlFocused());
}

void ASLinkTest::helpPageUrl_data()
{
    // Files made in a scratch folder, the program's path, and the page
    // expected (empty: none found).
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("page");
    QTest::newRow("beside the program") << QStringList {"app/help/help.htm"} << "app/quorbit" << "app/help/help.htm";
    // The address must carry these characters encoded. A bare # would start a fragment and cut the
    // path short.
    QTest::newRow("blanks and #") << QStringList {"my tools/#1/help/help.htm"} << "my tools/#1/quorbit"
                                  << "my tools/#1/help/help.htm";
    // From the program's bin folder the search goes one level up and into share/quorbit/help. It
    // follows the program's own path, so any prefix works, here opt/q.
    QTest::newRow("installed, any prefix") << QStringList {"opt/q/share/quorbit/help/help.htm"} << "opt/q/bin/quorbit"
                                           << "opt/q/share/quorbit/help/help.htm";
    QTest::newRow("beside wins") << QStringList {"usr/bin/help/help.htm", "usr/share/quorbit/help/help.htm"}
                                 << "usr/bin/quorbit" << "usr/bin/help/help.htm";
    // A help page does exist here, but in another program's folder, and that one must not be
    // taken.
    QTest::newRow("nowhere") << QStringList {"usr/share/other/help.htm"} << "usr/bin/quorbit" << "";
}

void ASLinkTest::helpPageUrl()
{
    QFETCH(QStringList, files);
    QFETCH(QString, program);
    QFETCH(QString, page);
    // The folder and everything made in it are removed when the test returns.
    QTemporaryDir root;
    for (const QString& file : files) {
        QVERIFY(QDir(root.path()).mkpath(QFileInfo(file).path()));
        QFile made(root.filePath(file));
        // An empty file will do, since only its existence counts. The program itself is never
        // made: the search works from its path alone.
        QVERIFY(made.open(QIODevice::WriteOnly));
    }
    if (page.isEmpty()) {
        // The error names the place beside the program, even though the shared folder is searched
        // as well.
        const QString expected = "Cannot find the help page " + QFileInfo(root.filePath(program)).path() + "/help/help.htm";
        try {
            TForm1::helpPageUrl(root.filePath(program));
            // QFAIL records the failure and returns from the test. It throws nothing, so the
            // handler below does not see it.
            QFAIL("no error for a missing help page");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), expected);
        }
        return;
    }
    QCOMPARE(TForm1::helpPageUrl(root.filePath(program)),
             QUrl::fromLocalFile(root.filePath(page)).toString(QUrl::FullyEncoded));
}

void ASLinkTest::windowLinksAndHelp()
{
    // The recorder has to be in place before the clicks below, which would otherwise open real
    // programs.
    UrlRecorder recorder;
    const auto shown = showForm();
    QVERIFY(shown);
    ShownForm& form = *shown;
    QVERIFY(form.ASLink1->transparent()); // the form does not mention it
    QCOMPARE(form.ASLink1->pos(), QPoint(16, 368));
    QCOMPARE(form.ASLink2->pos(), QPoint(16, 392));
    QCOMPARE(form.ASLink1->toolTip(), QStringLiteral("Send me a mail"));
    QCOMPARE(form.ASLink2->toolTip(), QStringLiteral("Visit my homepage"));
    // With no shadow the fitted width below is just the text's advance plus 2.
    QCOMPARE(form.ASLink1->shadowSize(), 0);
    QCOMPARE(form.ASLink1->cursor().shape(), Qt::PointingHandCursor);
    const QFontMetrics metrics(form.ASLink1->font());
    QCOMPARE(form.ASLink1->width(), metrics.horizontalAdvance(form.ASLink1->caption()) + 2); // fitted

    QTest::mouseClick(form.ASLink1, Qt::LeftButton, {}, {3, 3});
    QTest::mouseClick(form.ASLink2, Qt::LeftButton, {}, {3, 3});
    QTest::mouseClick(form.Image2, Qt::LeftButton, {}, {2, 147}); // a see-through corner
    // The expected help address comes from the running test program's own path, and helpPageUrl()
    // throws if it finds no page, so this test needs a help page where that search looks.
    QCOMPARE(recorder.opened,
             (QStringList {"mailto:quorbit@example.org", "http://www.example.org/quorbit",
                           TForm1::helpPageUrl(QCoreApplication::applicationFilePath())}));
}

// The class is declared in a source file, so the generated .moc file has to be included below.
// Without it the program does not link.
QUORBIT_TEST_MAIN(ASLinkTest)
#include "ASLinkTest.moc"
