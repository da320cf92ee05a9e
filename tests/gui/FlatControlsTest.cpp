// Our flat controls on their own: the button's states and click rules, the
// gauge's blocks, the pane's frame, and the tooltip's timing and placement.

#include "FormTestSupport.h"
#include "flat/TFlatHint.h"
#include "flat/TFlatMemo.h"
#include "flat/TFlatProgressBar.h"
#include "flat/TFlatSpeedButton.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>

namespace {

const QColor SteelBlue(0x33, 0x66, 0x99);

// Places in the long line of the long-line drawing test, beside its offsets.
constexpr int LongLineEnd = -1;
// Both markers are negative because true offsets in a line start at 0. position() in the drawing
// test turns -1 into the offset just after the line's last character and -2 into the first offset
// of the next line.
constexpr int LineAfterLongLine = -2;

// The widget is painted afresh on each call, so the colour reflects its state at that moment. The
// point counts from the widget's own top left corner, wherever it sits in its window.
QColor pixelAt(QWidget& widget, QPoint point)
{
    return widget.grab().toImage().pixelColor(point);
}

// A control in a window of its own, shown.
template <typename Control>
struct Shown
{
    // The geometry is in the window's coordinates. A failed wait is only stored here, because a
    // QVERIFY in a constructor would leave the constructor and not the test; the tests check
    // exposed themselves.
    explicit Shown(const QRect& geometry, QSize windowSize = {400, 200})
    {
        window.resize(windowSize);
        control.setGeometry(geometry);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
    }

    // The window has to stay declared before the control. It must exist when the control takes it
    // as parent, and as members are destroyed in reverse order, the control leaves its parent
    // first and the window does not try to delete it.
    QWidget window;
    Control control {&window};
    bool exposed = false;
};

} // namespace

// The tests need no form: each builds its own controls, either bare or in a window through Shown,
// so none relies on what another left behind. Colours are set so that one pixel tells which part
// was painted, and drawing is checked on grabbed images. Tests with a _data function run once for
// each of its rows.
class FlatControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void buttonClickRules_data();
    void buttonClickRules();
    void buttonEdgesShowItsState();
    void buttonHotOnlyInTheActiveWindow();
    void buttonShortcutClicksAtOnce();
    void gaugeBlocks_data();
    void gaugeBlocks();
    void gaugeStoresPositionUnclamped();
    void memoFrame();
    void memoLines_data();
    void memoLines();
    void memoChangedOnlyForEdits();
    void memoShowsTextAsSetPlainTextDoes_data();
    void memoShowsTextAsSetPlainTextDoes();
    void memoDrawsTheCaretsLongLineAsQtDoes_data();
    void memoDrawsTheCaretsLongLineAsQtDoes();
    void hintTiming();
    void hintGoesAwayAfterFiveSeconds();
    void hintWaitsForThePointerToMove();
    void hintPlacement_data();
    void hintPlacement();
    void hintWrapsAtWordsWithin178Pixels();
};

// The button is 129 by 25 pixels, so (200, 10) lies outside it while (10, 10) and (12, 12) lie
// inside. Leaving with the button held does not cancel the press: where the release happens
// decides whether it clicks.
void FlatControlsTest::buttonClickRules_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QList<QPoint>>("moves"); // while held
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("clicks");
    QTest::newRow("press and release") << Qt::LeftButton << QList<QPoint>{} << QPoint(10, 10) << 1;
    QTest::newRow("release away") << Qt::LeftButton << QList<QPoint>{{200, 10}} << QPoint(200, 10) << 0;
    QTest::newRow("away and back") << Qt::LeftButton << QList<QPoint>{{200, 10}, {12, 12}} << QPoint(12, 12) << 1;
    QTest::newRow("right button") << Qt::RightButton << QList<QPoint>{} << QPoint(10, 10) << 0;
    QTest::newRow("middle button") << Qt::MiddleButton << QList<QPoint>{} << QPoint(10, 10) << 0;
}

void FlatControlsTest::buttonClickRules()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QList<QPoint>, moves);
    QFETCH(QPoint, release);
    QFETCH(int, clicks);
    Shown<TFlatSpeedButton> shown({0, 0, 129, 25});
    QVERIFY(shown.exposed);
    TFlatSpeedButton& flat = shown.control;
    QSignalSpy clicked(&flat, &QAbstractButton::clicked);
    // The press always lands inside the button, so the rows differ only in the mouse button, the
    // path and the place of release.
    QTest::mousePress(&flat, button, {}, QPoint(10, 10));
    for (const QPoint& point : moves)
        QTest::mouseMove(&flat, point);
    QTest::mouseRelease(&flat, button, {}, release);
    QCOMPARE(clicked.size(), clicks);
}

void FlatControlsTest::buttonShortcutClicksAtOnce()
{
    Shown<TFlatSpeedButton> shown({10, 10, 129, 25});
    QVERIFY(shown.exposed);
    TFlatSpeedButton& flat = shown.control;
    flat.setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    shown.window.activateWindow();
    // Shortcuts work only in the active window, so where none can be activated the test is
    // skipped, not failed.
    if (!QTest::qWaitForWindowActive(&shown.window))
        QSKIP("this platform does not activate windows");
    QSignalSpy clicked(&flat, &QAbstractButton::clicked);
    // The key goes to the window and not to the button, so the click has to come through the
    // shortcut.
    QTest::keyClick(&shown.window, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // Clicked before the event loop runs again, then pressed for a moment.
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(flat.state(), TFlatSpeedButton::State::Pressed);
    QTRY_COMPARE(flat.state(), TFlatSpeedButton::State::Idle);
    // Counted again once the pressed look has ended, since that return to Idle must not click a
    // second time.
    QCOMPARE(clicked.size(), 1);
}

void FlatControlsTest::buttonEdgesShowItsState()
{
    Shown<TFlatSpeedButton> shown({10, 10, 129, 25});
    QVERIFY(shown.exposed);
    TFlatSpeedButton& flat = shown.control;
    // The face is black whether idle, focused or down, and border and highlight are both blue, so
    // a blue pixel means an edge. The test tells edges from the face, not the two edge colours
    // from each other.
    flat.setColor(Qt::black);
    flat.setColorFocused(Qt::black);
    flat.setColorDown(Qt::black);
    flat.setColorBorder(Qt::blue);
    flat.setColorHighLight(Qt::blue);
    const QPoint topLeft(0, 0);
    // The last pixel of a button 129 by 25 in size, counted from 0.
    const QPoint bottomRight(128, 24);
    const QPoint face(64, 2);

    QCOMPARE(flat.state(), TFlatSpeedButton::State::Idle);
    QCOMPARE(pixelAt(flat, topLeft), QColor(Qt::blue));
    QCOMPARE(pixelAt(flat, bottomRight), QColor(Qt::blue));
    QCOMPARE(pixelAt(flat, face), QColor(Qt::black));

    // This presses the button without a mouse event. The top edge then turns black while the
    // bottom right corner stays blue, which gives the sunken look.
    flat.setDown(true);
    QCOMPARE(flat.state(), TFlatSpeedButton::State::Pressed);
    QCOMPARE(pixelAt(flat, QPoint(5, 0)), QColor(Qt::black)); // top edge in ColorShadow
    QCOMPARE(pixelAt(flat, bottomRight), QColor(Qt::blue));
}

void FlatControlsTest::buttonHotOnlyInTheActiveWindow()
{
    Shown<TFlatSpeedButton> shown({10, 10, 129, 25});
    QVERIFY(shown.exposed);
    TFlatSpeedButton& flat = shown.control;
    // Qt's underMouse() reads this attribute, so setting it stands for a resting pointer without
    // moving one. It stays set to the end, which leaves the loss of activation as the reason for
    // the change to Idle.
    flat.setAttribute(Qt::WA_UnderMouse, true);
    shown.window.activateWindow();
    if (!QTest::qWaitForWindowActive(&shown.window))
        QSKIP("this platform does not activate windows");
    QCOMPARE(flat.state(), TFlatSpeedButton::State::Hot);
    QWidget other;
    other.show();
    other.activateWindow();
    // A failure here and not a skip, because the platform has already shown that it can activate a
    // window.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(flat.state(), TFlatSpeedButton::State::Idle);
}

// Half of the 36 blocks are lit at 50. Outside 0 to 100 the drawing stops at none or all of them,
// though the position itself is kept as given.
void FlatControlsTest::gaugeBlocks_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("litBlocks");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("50") << 50 << 18;
    QTest::newRow("100") << 100 << 36;
    QTest::newRow("above 100") << 150 << 36;
    QTest::newRow("below 0") << -5 << 0;
}

void FlatControlsTest::gaugeBlocks()
{
    QFETCH(int, position);
    QFETCH(int, litBlocks);
    TFlatProgressBar gauge;
    gauge.setOrientation(TFlatProgressBar::pbVertical);
    gauge.setColor(Qt::black);
    gauge.setColorBorder(SteelBlue);
    // A height of 327 fits the 36 blocks exactly: an outline row at 0 and 326, a black row at 1
    // and 325, and between them 36 blocks of 8 rows with 35 gaps of one, which is 323 rows from 2
    // to 324.
    gauge.resize(16, 327);
    gauge.setPosition(position);
    QCOMPARE(gauge.blockCount(), 36);
    QCOMPARE(gauge.litBlockCount(), litBlocks);

    // Down the middle column: count 8-pixel runs of steel blue from the
    // bottom, each with a black pixel above it.
    const QImage image = gauge.grab().toImage();
    QCOMPARE(image.pixelColor(0, 100), SteelBlue);   // outline
    QCOMPARE(image.pixelColor(2, 326), SteelBlue);   // outline
    QCOMPARE(image.pixelColor(8, 325), QColor(Qt::black));
    int lit = 0;
    for (int block = 0; block < 36; ++block) {
        // Blocks repeat every 9 rows. Block 0 covers rows 317 to 324 with its gap at 316; block 35
        // has its bottom at 324 - 315 = 9 and covers rows 2 to 9.
        const int bottom = 324 - block * 9;
        const bool on = image.pixelColor(8, bottom) == SteelBlue;
        // The loop ends at the first dark block, so lit counts the unbroken run from the bottom. A
        // missing block in the middle would make the count too low.
        if (!on)
            break;
        for (int y = bottom - 7; y <= bottom; ++y)
            QCOMPARE(image.pixelColor(2, y), SteelBlue);
        QCOMPARE(image.pixelColor(1, bottom), QColor(Qt::black));  // 2 pixels in from the outline
        QCOMPARE(image.pixelColor(8, bottom - 8), QColor(Qt::black)); // the gap
        ++lit;
    }
    QCOMPARE(lit, litBlocks);
}

// The counterpart of the gauge rows for 150 and -5: the limits apply to the blocks drawn, and
// position() gives back what was set.
void FlatControlsTest::gaugeStoresPositionUnclamped()
{
    TFlatProgressBar gauge;
    gauge.setPosition(250);
    QCOMPARE(gauge.position(), 250);
    gauge.setPosition(-3);
    QCOMPARE(gauge.position(), -3);
}

void FlatControlsTest::memoFrame()
{
    Shown<TFlatMemo> shown({0, 0, 345, 137});
    QVERIFY(shown.exposed);
    TFlatMemo& memo = shown.control;
    memo.setColorFlat(Qt::black);
    // The same black as the unfocused pane, so the result does not depend on whether the pane has
    // the focus.
    memo.setColorFocused(Qt::black);
    memo.setColorBorder(Qt::blue);
    // Grabbing the pane's rectangle from the window puts the pane's top left corner at (0, 0) in
    // the image. At 345 by 137 pixels its right column is 344 and its bottom row 136.
    const QImage image = shown.window.grab(memo.geometry()).toImage();
    for (const QPoint outer : {QPoint(0, 50), QPoint(344, 50), QPoint(100, 0), QPoint(100, 136)})
        QCOMPARE(image.pixelColor(outer), QColor(Qt::blue));
    for (const QPoint inner : {QPoint(1, 50), QPoint(2, 50), QPoint(100, 1), QPoint(100, 2), QPoint(100, 135)})
        QCOMPARE(image.pixelColor(inner), QColor(Qt::black));
    // The corner widget fills the square between the two scroll bars. It has to take the pane's
    // colour, or a patch in another colour would show there.
    const QWidget* corner = memo.cornerWidget();
    QVERIFY(corner && corner->isVisible());
    QCOMPARE(corner->palette().color(QPalette::Window), QColor(Qt::black));
}

// A final break closes the last line and does not open another: "a\n\nb\n\n" has four lines, the
// last one empty, and an empty text has none.
void FlatControlsTest::memoLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("one") << "a" << QStringList{"a"};
    QTest::newRow("final break not a line") << "a\n" << QStringList{"a"};
    QTest::newRow("empty lines count") << "a\n\nb\n\n" << QStringList{"a", "", "b", ""};
}

void FlatControlsTest::memoLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    TFlatMemo memo;
    memo.setPlainText(text);
    // The count is compared first, so the loop asks only for lines that exist.
    QCOMPARE(memo.lineCount(), lines.size());
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(memo.line(i), lines[i]);
}

// The counts add up over the whole test. Typing, deleting and a replaceText() that alters the text
// each add one; clearLines(), showText() and a replaceText() with the same text add none.
void FlatControlsTest::memoChangedOnlyForEdits()
{
    TFlatMemo memo;
    memo.show();
    QSignalSpy changed(&memo, &TFlatMemo::changed);
    QTest::keyClicks(&memo, QStringLiteral("ab"));
    QCOMPARE(changed.size(), 2);
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QCOMPARE(changed.size(), 3);
    memo.clearLines();
    QCOMPARE(changed.size(), 3);
    QTest::keyClick(&memo, Qt::Key_Return);
    QCOMPARE(changed.size(), 4); // still connected after clearing
    memo.replaceText(QStringLiteral("a file's text\n"));
    QCOMPARE(changed.size(), 5);
    memo.replaceText(QStringLiteral("a file's text\n")); // the same text
    QCOMPARE(changed.size(), 5);
    memo.showText("output\n");
    QCOMPARE(changed.size(), 5);
}

void FlatControlsTest::memoShowsTextAsSetPlainTextDoes_data()
{
    QTest::addColumn<QString>("present");
    QTest::addColumn<QString>("replacement");
    // 200 lines, wider and taller than the pane, so that a wrong scroll position or a line not
    // redrawn shows in the comparison. The other texts differ from it at the start, in the middle,
    // at the end or everywhere.
    QString many;
    for (int i = 0; i < 200; ++i)
        many += QStringLiteral("line %1 of a text wider than the pane, so that it scrolls both ways\n").arg(i);
    QString oneChanged = many;
    oneChanged.replace(QStringLiteral("line 100 of"), QStringLiteral("line 100x of"));
    const qsizetype line50 = many.indexOf(QStringLiteral("line 50 "));
    const qsizetype line51 = many.indexOf(QStringLiteral("line 51 "));
    QString oneAdded = many;
    oneAdded.insert(line50, QStringLiteral("new\n"));
    QString oneRemoved = many;
    oneRemoved.remove(line50, line51 - line50);
    QString lastChanged = many;
    lastChanged.replace(QStringLiteral("line 199 of"), QStringLiteral("line 199x of"));
    // An e occurs in every line, in the word "line" if nowhere else, so old and new text have no
    // line in common.
    QString allChanged = many;
    allChanged.replace(u'e', u'3');

    QTest::newRow("the same") << many << many;
    QTest::newRow("a line changed") << many << oneChanged;
    QTest::newRow("a line added") << many << oneAdded;
    QTest::newRow("a line removed") << many << oneRemoved;
    QTest::newRow("the first line") << many << QStringLiteral("x") + many;
    QTest::newRow("the last line") << many << lastChanged;
    QTest::newRow("a line at the end") << many << many + QStringLiteral("end");
    QTest::newRow("no break at the end") << many.chopped(1) << many;
    QTest::newRow("everything") << many << allChanged;
    QTest::newRow("from nothing") << QString() << many;
    QTest::newRow("to nothing") << many << QString();
    // Two emoji that differ only in their second UTF-16 unit.
    QTest::newRow("half a character") << many + QStringLiteral("\U0001F600") << many + QStringLiteral("\U0001F601");
}

// Two panes scrolled to the bottom right, with the caret there and an undo
// history; one is set by showText(), the other as Qt sets a text.
void FlatControlsTest::memoShowsTextAsSetPlainTextDoes()
{
    QFETCH(QString, present);
    QFETCH(QString, replacement);
    Shown<TFlatMemo> shown(QRect(0, 0, 300, 150));
    Shown<TFlatMemo> reference(QRect(0, 0, 300, 150));
    QVERIFY(shown.exposed && reference.exposed);
    // Both panes go through the same steps, so any later difference comes from how the new text
    // was set.
    for (TFlatMemo* pane : {&shown.control, &reference.control}) {
        pane->setColorFocused(pane->colorFlat()); // whichever window is active,
        pane->setCursorWidth(0);                   // and has the focus
        pane->setPlainText(present);
        pane->moveCaret(QTextCursor::End);
        pane->insertPlainText(QStringLiteral("typed"));
        const int end = pane->buffer().length();
        // Takes out the five characters just typed. The text equals present again, but the undo
        // history is no longer empty.
        pane->replaceRange(end - 5, end, QString());
        pane->horizontalScrollBar()->setValue(pane->horizontalScrollBar()->maximum());
    }
    // Without a history at this point, the later check that nothing can be undone would prove
    // nothing.
    QVERIFY(shown.control.buffer().canUndo());
    // Made after the setup, so the typing above is not counted and the 0 below speaks for
    // showText() alone.
    QSignalSpy changed(&shown.control, &TFlatMemo::changed);

    shown.control.showText(replacement.toUtf8());
    reference.control.setPlainText(replacement);
    // Both panes handle their pending layout and scrolling before their positions are compared.
    QApplication::processEvents();

    QCOMPARE(shown.control.text(), replacement);
    QCOMPARE(shown.control.caretPosition(), reference.control.caretPosition());
    QVERIFY(!shown.control.hasSelection());
    QCOMPARE(shown.control.verticalScrollBar()->value(), reference.control.verticalScrollBar()->value());
    QCOMPARE(shown.control.horizontalScrollBar()->value(), reference.control.horizontalScrollBar()->value());
    QCOMPARE(shown.control.verticalScrollBar()->maximum(), reference.control.verticalScrollBar()->maximum());
    QVERIFY(!shown.control.buffer().canUndo());
    QCOMPARE(changed.size(), 0);
    // The text drawn. (The horizontal range may differ: as after any edit,
    // the pane keeps the widest line it has laid out.)
    QCOMPARE(shown.control.viewport()->grab().toImage(), reference.control.viewport()->grab().toImage());
}

void FlatControlsTest::hintTiming()
{
    QWidget window;
    window.resize(300, 100);
    QWidget first(&window);
    first.setGeometry(0, 0, 100, 100);
    first.setToolTip(QStringLiteral("Input text"));
    QWidget second(&window);
    second.setGeometry(150, 0, 100, 100);
    second.setToolTip(QStringLiteral("Output text"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The hint is given no widget: it finds the control and its tooltip from the application's
    // mouse events.
    TFlatHint hint;

    QTest::mouseMove(&first, QPoint(50, 50));
    QCOMPARE(hint.hintControl(), &first);
    QCOMPARE(hint.pendingPause(), TFlatHint::HintPause);
    QTRY_VERIFY_WITH_TIMEOUT(hint.hintWindow()->isVisible(), 2000);
    QCOMPARE(hint.hintWindow()->text(), QStringLiteral("Input text"));

    // Moving on while a tooltip shows hides it at once, and the next one waits for the short
    // pause, not the full one. With no tooltip showing, as for the first control, the full pause
    // applies.
    QTest::mouseMove(&second, QPoint(50, 50));
    QVERIFY(!hint.hintWindow()->isVisible());
    QCOMPARE(hint.hintControl(), &second);
    QCOMPARE(hint.pendingPause(), TFlatHint::HintShortPause);
    QTRY_VERIFY_WITH_TIMEOUT(hint.hintWindow()->isVisible(), 1000);
    QCOMPARE(hint.hintWindow()->text(), QStringLiteral("Output text"));

    // A press hides the tooltip even though the pointer has not left the control.
    QTest::mousePress(&second, Qt::LeftButton, {}, QPoint(50, 50));
    QVERIFY(!hint.hintWindow()->isVisible());
    QTest::mouseRelease(&second, Qt::LeftButton, {}, QPoint(50, 50));
}

void FlatControlsTest::hintGoesAwayAfterFiveSeconds()
{
    QWidget window;
    window.resize(100, 100);
    window.setToolTip(QStringLiteral("Job progress"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TFlatHint hint;
    QTest::mouseMove(&window, QPoint(50, 50));
    QTRY_VERIFY_WITH_TIMEOUT(hint.hintWindow()->isVisible(), 2000);
    // The tooltip must still show half a second before its time is up and be gone within the two
    // seconds after that. The margins allow for timers that fire late and for the moment it takes
    // to notice that the tooltip appeared.
    QTest::qWait(TFlatHint::HintHidePause - 500);
    QVERIFY(hint.hintWindow()->isVisible()); // the pointer stays, and so does the tooltip
    QTRY_VERIFY_WITH_TIMEOUT(!hint.hintWindow()->isVisible(), 2000);
}

// A window that opens under a resting pointer shows no tooltip: the
// pointer "enters" the control beneath without moving. It shows once the
// pointer moves.
void FlatControlsTest::hintWaitsForThePointerToMove()
{
    // Created before the window, so that it is already watching when the window opens.
    TFlatHint hint;
    QWidget window;
    window.resize(100, 100);
    window.setToolTip(QStringLiteral("Output text"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The enter event is sent by hand, with no move after it, to imitate a window opening under
    // the pointer.
    QEnterEvent resting(QPointF(50, 50), QPointF(50, 50), window.mapToGlobal(QPointF(50, 50)));
    QApplication::sendEvent(&window, &resting);
    QCOMPARE(hint.hintControl(), &window);
    // The control is noted, but -1 means that no pause is running, so no tooltip is due.
    QCOMPARE(hint.pendingPause(), -1);
    // Longer than the full pause, so a tooltip started by mistake would have shown by now.
    QTest::qWait(TFlatHint::HintPause + 200);
    QVERIFY(!hint.hintWindow()->isVisible());

    // Two pixels away from the resting point, so that the position really changes and counts as a
    // move.
    QTest::mouseMove(&window, QPoint(52, 50));
    QCOMPARE(hint.pendingPause(), TFlatHint::HintPause);
    QTRY_VERIFY_WITH_TIMEOUT(hint.hintWindow()->isVisible(), 2000);
}

// The tooltip goes towards the middle of the screen, even where there is room on the other side:
// starting at x = 900, a width of 120 would still fit into 1024, yet the left side is expected.
void FlatControlsTest::hintPlacement_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("below");
    QTest::newRow("upper left") << QPoint(100, 100) << true << true;
    QTest::newRow("upper right") << QPoint(900, 100) << false << true;
    QTest::newRow("lower left") << QPoint(100, 700) << true << false;
    QTest::newRow("lower right") << QPoint(900, 700) << false << false;
}

void FlatControlsTest::hintPlacement()
{
    QFETCH(QPoint, pointer);
    QFETCH(bool, right);
    QFETCH(bool, below);
    // A fixed rectangle, so the result does not depend on the monitor the test runs on.
    const QRect screen(0, 0, 1024, 768);
    const QSize size(120, 40);
    const auto placement = TFlatHintWindow::place(pointer, size, screen);
    QCOMPARE(placement.geometry.size(), size);
    QVERIFY(screen.contains(placement.geometry));
    // Each direction is checked from both sides, so a tooltip lying across the pointer fails: its
    // left edge would be before the pointer and its right edge after it, and one of the two
    // comparisons would not hold. Vertically it may not even touch the pointer's row.
    QCOMPARE(placement.geometry.left() >= pointer.x(), right);
    QCOMPARE(placement.geometry.right() <= pointer.x(), !right);
    QCOMPARE(placement.geometry.top() > pointer.y(), below);
    QCOMPARE(placement.geometry.bottom() < pointer.y(), !below);
    // The strip is on the edge that faces the pointer.
    QCOMPARE(placement.strip, right ? TFlatHintWindow::Side::Left : TFlatHintWindow::Side::Right);
}

void FlatControlsTest::hintWrapsAtWordsWithin178Pixels()
{
    TFlatHintWindow window;
    TFlatHintWindow::Look look;
    look.font = QFont(QStringLiteral("Verdana"), 8, QFont::Bold);
    window.setLook(look);
    const QString text = QStringLiteral("Make zibbly text in the output field while you type (slow with large text)");
    const QRect bounds = window.textBounds(text);
    // Measured with the font given to the window, so the limit of three lines follows whatever
    // font the system supplies under that name.
    const QFontMetrics metrics(look.font);
    QVERIFY(bounds.width() <= 178);
    QVERIFY(bounds.height() >= 3 * metrics.height());
    // The window is 22 pixels wider than its text: a text 178 wide needs a window of 200.
    QCOMPARE(window.sizeFor(text).width(), bounds.width() + 22);
}

void FlatControlsTest::memoDrawsTheCaretsLongLineAsQtDoes_data()
{
    const QString words = QStringLiteral("going goinggoing ");
    // One visible character can take several UTF-16 units here: the joined emoji takes eight and
    // the e with its combining accent two. Segments cut between such units would draw different
    // glyphs.
    const QString scripts = QStringLiteral(u"\u017elu\u0165ou\u010dk\u00fd \u043a\u043e\u0448\u043a\u0430 "
                                           u"\u6f22\u5b57 \U0001F468\u200D\U0001F469\u200D\U0001F467 e\u0301 ");
    // Far from both ends of the line, so that text is out of view on both sides.
    const int middle = LineShapes::LongLine / 2 + 3;
    QTest::addColumn<QString>("pattern"); // repeated to make the long line
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("composing"); // an input method's text, its caret at its start
    QTest::newRow("caret at the start") << words << 0 << 0 << false << QString();
    QTest::newRow("caret at the end") << words << LongLineEnd << LongLineEnd << false << QString();
    QTest::newRow("caret in the middle") << words << middle << middle << false << QString();
    QTest::newRow("selection in view") << words << middle - 20 << middle << false << QString();
    QTest::newRow("selection from out of view") << words << 100 << middle << false << QString();
    QTest::newRow("selection past the line's end, out of view")
        << words << LineAfterLongLine << middle << false << QString();
    // The line exceeds LongLine by 500 to 516 characters with this pattern, so this caret is 10 to
    // 26 characters from its end and the end is in view.
    QTest::newRow("selection past the line's end, in view")
        << words << LineAfterLongLine << LineShapes::LongLine + 490 << false << QString();
    QTest::newRow("accents, CJK, emoji, combining mark") << scripts << middle - 9 << middle << false << QString();
    QTest::newRow("read-only") << scripts << middle << middle << true << QString();
    QTest::newRow("text being composed") << words << middle << middle << false << QStringLiteral(u"\u304b\u306a");
    // Glyphs whose place depends on text out of view: these lines are laid
    // out whole.
    QTest::newRow("tabs") << QStringLiteral("going\tgoing ") << middle << middle << false << QString();
    // Eighty characters in a row that run right to left, so the place of a glyph depends on where
    // the whole run begins and ends.
    const QString hebrewWords = QStringLiteral(u"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd ").repeated(8);
    QTest::newRow("right-to-left words")
        << QStringLiteral("going ") + hebrewWords << middle - 9 << middle << false << QString();
}

// A long line is drawn from the segments in view alone: what shows is what
// Qt's own pane shows of the same text.
void FlatControlsTest::memoDrawsTheCaretsLongLineAsQtDoes()
{
    QFETCH(QString, pattern);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(bool, readOnly);
    QFETCH(QString, composing);
    QString longLine;
    // At least 500 characters past LongLine, whatever the length of the pattern.
    while (longLine.size() < LineShapes::LongLine + 500)
        longLine += pattern;
    const QString text = QStringLiteral("short above\n") + longLine + QStringLiteral("\nshort below");

    // The flash time belongs to the whole application. A destructor restores it because a failing
    // QVERIFY or QCOMPARE returns from the test early.
    struct FlashTimeKept
    {
        QStyleHints* hints = QGuiApplication::styleHints();
        const int flashTime = hints->cursorFlashTime();
        ~FlashTimeKept() { hints->setCursorFlashTime(flashTime); }
    } flashTimeKept;
    flashTimeKept.hints->setCursorFlashTime(0); // both carets lit whenever they show
    QWidget window;
    window.resize(700, 300);
    auto* memo = new TFlatMemo(&window);
    auto* qtPane = new QPlainTextEdit(&window);
    memo->resize(320, 120);
    memo->setPlainText(text);
    memo->setReadOnly(readOnly);
    qtPane->resize(320, 120);
    qtPane->setPlainText(text);
    qtPane->setReadOnly(readOnly);
    qtPane->move(0, 150);
    // The Qt pane takes over frame, wrapping, scroll bar policies and font, since any difference
    // there would shift or resize the text and hide what is compared.
    qtPane->setFrameStyle(memo->frameStyle());
    qtPane->setLineWidth(memo->lineWidth());
    qtPane->setLineWrapMode(QPlainTextEdit::NoWrap);
    qtPane->setHorizontalScrollBarPolicy(memo->horizontalScrollBarPolicy());
    qtPane->setVerticalScrollBarPolicy(memo->verticalScrollBarPolicy());
    qtPane->setFont(memo->font());
    window.show();
    // Activation is needed, not just exposure: the caret and the focused colours show only in the
    // active window.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    const int lineStart = memo->buffer().lineStart(1);
    const int lineEnd = lineStart + static_cast<int>(longLine.size());
    // The long line starts at offset 12, after "short above" and its break, so an offset of 100
    // becomes 112.
    const auto position = [&](int inLine) {
        return inLine == LineAfterLongLine ? lineEnd + 1 : inLine == LongLineEnd ? lineEnd : lineStart + inLine;
    };
    const auto compose = [&](QWidget* pane) {
        pane->setFocus();
        if (!composing.isEmpty()) {
            // The length of 1 makes the caret within the composed text visible; 0 would hide it.
            QInputMethodEvent event(composing, {{QInputMethodEvent::Cursor, 0, 1, {}}});
            QApplication::sendEvent(pane, &event);
        }
    };
    memo->setSelection(position(anchor), position(caret));
    compose(memo);
    memo->ensureCaretVisible();
    // Taken while the pane has the focus, because its colours depend on it. The image is grabbed
    // before compose() moves the focus to the Qt pane, which then gets the same palette.
    const QPalette focusedLook = memo->palette();
    const QImage ours = memo->viewport()->grab().toImage();
    qtPane->setPalette(focusedLook);
    QTextCursor cursor(qtPane->document());
    // The first call sets the anchor and the second moves only the caret, so the selection keeps
    // its direction.
    cursor.setPosition(position(anchor));
    cursor.setPosition(position(caret), QTextCursor::KeepAnchor);
    qtPane->setTextCursor(cursor);
    compose(qtPane);
    qtPane->ensureCursorVisible();
    // After ensureCursorVisible(), which may scroll each pane to a different place. Both must show
    // the same part of the line for the pixels to match.
    qtPane->horizontalScrollBar()->setValue(memo->horizontalScrollBar()->value());
    qtPane->verticalScrollBar()->setValue(memo->verticalScrollBar()->value());
    const QImage qts = qtPane->viewport()->grab().toImage();

    // Makes sure the view has moved into the line unless the caret is at its start; otherwise only
    // the line's beginning would be compared.
    QVERIFY(memo->horizontalScrollBar()->value() > 0 || caret == 0);
    // The loop reads both images by the size of the first, so the sizes have to agree.
    QCOMPARE(ours.size(), qts.size());
    // All differing pixels are counted, so a failure reports how much of the drawing is wrong and
    // not just that something is.
    int differing = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            differing += ours.pixel(x, y) != qts.pixel(x, y);
    QCOMPARE(differing, 0);
}

QUORBIT_TEST_MAIN(FlatControlsTest)
#include "FlatControlsTest.moc"
