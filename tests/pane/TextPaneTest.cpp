// The text pane on Qt's offscreen platform, driven as a user drives it:
// keys, the mouse, the clipboard, an input method and drops; what it draws
// is held to Qt's own QPlainTextEdit pixel for pixel, long lines included.

#include "pane/TextPane.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCharFormat>

namespace {

// Drives a TextPane through key, mouse, input method and drag events, then reads back its text,
// caret, anchor, scroll bars and pixels. The tests build their own panes, so text and undo steps
// do not carry over; the clipboard belongs to the whole application, and the tests that read it
// fill it first. Mouse and drop targets come from the pane itself: the caret is put at a position
// and the middle of its rectangle becomes the target. Long lines are checked against a reference,
// either a layout of the whole line, Qt's own pane or a freshly filled one.
constexpr QSize PaneSize(360, 140);

// A pane shown and focused, as the window shows its panes.
struct ShownPane
{
    // The size is set before showing, so the pane never appears in another one, and the window is
    // activated before the focus is asked for, because only an active window's widget has it.
    explicit ShownPane(const QString& text = QString())
    {
        pane.resize(PaneSize);
        pane.show();
        pane.activateWindow();
        pane.setFocus();
        pane.setPlainText(text);
    }
    TextPane pane;
};

// Lines of words long enough to be cut into segments, spaces between.
QString longLine(int characters)
{
    // The phrase is 40 characters with its last space, so 30'000 characters are 750 whole copies;
    // other lengths are cut off at the end. Equal lengths give equal lines, which lets a test
    // build its expected text with a second call.
    const QString words = QStringLiteral("quick brown fox jumps over the lazy dog ");
    QString line;
    while (line.size() < characters)
        line += words;
    line.truncate(characters);
    return line;
}

// Sends the platform's first binding for a standard key, so tests name the action and not the
// keys. The action needs a binding on the platform, as only the first combination of its sequence
// is sent.
void typeKeys(QWidget& widget, QKeySequence::StandardKey key)
{
    const QKeyCombination combination = QKeySequence(key)[0];
    QTest::keyClick(&widget, combination.key(), combination.keyboardModifiers());
}

} // namespace

class TextPaneTest : public QObject
{
    Q_OBJECT

private slots:
    void typingEditsAndUndoes();
    void keysMoveTheCaret_data();
    void keysMoveTheCaret();
    void upAndDownKeepTheColumn();
    void pagesAndEndsScrollToTheCaret();
    void clipboardRoundTrip();
    void clickAndDragSelect();
    void doubleClickSelectsAWord();
    void selectionDraggedPastTheEdgeScrolls();
    void readOnlyPaneTakesNoEdits();
    void contextMenuOffersWhatApplies();
    void inputMethodComposesThenCommits();
    void dropInsertsAtThePointer();
    void drawsAsQtsOwnPane_data();
    void drawsAsQtsOwnPane();
    void longLinePlacesAgreeWithWholeLayout();
    void typingInALongLineKeepsItsPlaces();
};

void TextPaneTest::typingEditsAndUndoes()
{
    ShownPane shown;
    TextPane& pane = shown.pane;
    // The spy has to exist before the first key, since it counts only signals sent after it was
    // made.
    QSignalSpy changes(&pane, &TextPane::contentsChange);
    QTest::keyClicks(&pane, QStringLiteral("hello"));
    QTest::keyClick(&pane, Qt::Key_Return);
    QTest::keyClicks(&pane, QStringLiteral("worlds"));
    QTest::keyClick(&pane, Qt::Key_Backspace);
    QCOMPARE(pane.toPlainText(), QStringLiteral("hello\nworld"));
    // Five letters, the line break and five letters: 5 + 1 + 5 = 11.
    QCOMPARE(pane.caretPosition(), 11);
    // One signal for each key: 5 letters, Return, 6 letters and Backspace make 13. Undo works in
    // coarser steps: a run of typing is one step, so four undos take back all 13 changes.
    QCOMPARE(changes.size(), 13);
    typeKeys(pane, QKeySequence::Undo); // the backspace
    QCOMPARE(pane.toPlainText(), QStringLiteral("hello\nworlds"));
    typeKeys(pane, QKeySequence::Undo); // the second line's typing
    QCOMPARE(pane.toPlainText(), QStringLiteral("hello\n"));
    typeKeys(pane, QKeySequence::Undo); // the line break
    typeKeys(pane, QKeySequence::Undo); // the first word
    QCOMPARE(pane.toPlainText(), QString());
    // One redo returns only the first step, the whole word, with the caret at its end.
    typeKeys(pane, QKeySequence::Redo);
    QCOMPARE(pane.toPlainText(), QStringLiteral("hello"));
    QCOMPARE(pane.caretPosition(), 5);
}

void TextPaneTest::keysMoveTheCaret_data()
{
    // The caret comes before the anchor in the rows, both for the start and for the result. In the
    // text, "one two" has its break at 7, "three" runs from 8 to its break at 13, the emoji fills
    // 14 and 15, x is at 16 and the end is 17.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("startAnchor");
    QTest::addColumn<QKeySequence::StandardKey>("key");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("anchor");
    // "one two\nthree\n😀x": the emoji is two UTF-16 units
    QTest::newRow("right") << 0 << 0 << QKeySequence::MoveToNextChar << 1 << 1;
    QTest::newRow("right at a line's end") << 7 << 7 << QKeySequence::MoveToNextChar << 8 << 8;
    QTest::newRow("left at a line's start") << 8 << 8 << QKeySequence::MoveToPreviousChar << 7 << 7;
    // Place 15 lies between the two halves of the emoji, so the caret has to jump from 14 to 16 in
    // one step, and back the same way.
    QTest::newRow("right over an emoji") << 14 << 14 << QKeySequence::MoveToNextChar << 16 << 16;
    QTest::newRow("left over an emoji") << 16 << 16 << QKeySequence::MoveToPreviousChar << 14 << 14;
    // A word step lands on the start of a word, so forward from 0 and back from 7 both give 4.
    QTest::newRow("next word") << 0 << 0 << QKeySequence::MoveToNextWord << 4 << 4;
    QTest::newRow("previous word") << 7 << 7 << QKeySequence::MoveToPreviousWord << 4 << 4;
    QTest::newRow("home") << 10 << 10 << QKeySequence::MoveToStartOfLine << 8 << 8;
    QTest::newRow("end") << 9 << 9 << QKeySequence::MoveToEndOfLine << 13 << 13;
    QTest::newRow("start of text") << 10 << 10 << QKeySequence::MoveToStartOfDocument << 0 << 0;
    QTest::newRow("end of text") << 2 << 2 << QKeySequence::MoveToEndOfDocument << 17 << 17;
    QTest::newRow("select right") << 2 << 2 << QKeySequence::SelectNextChar << 3 << 2;
    QTest::newRow("select to the end of the line") << 1 << 1 << QKeySequence::SelectEndOfLine << 7 << 1;
    QTest::newRow("select to the end of the text") << 1 << 1 << QKeySequence::SelectEndOfDocument << 17 << 1;
    // Without Shift, an arrow drops the selection and goes to its edge on that side instead of one
    // place on from the caret: 5 with anchor 2 gives 2, not 4. The next row has the caret at the
    // low end and must still go to 5.
    QTest::newRow("left collapses a selection") << 5 << 2 << QKeySequence::MoveToPreviousChar << 2 << 2;
    QTest::newRow("right collapses a selection") << 2 << 5 << QKeySequence::MoveToNextChar << 5 << 5;
    QTest::newRow("shift and left grows it") << 5 << 2 << QKeySequence::SelectPreviousChar << 4 << 2;
}

void TextPaneTest::keysMoveTheCaret()
{
    QFETCH(int, start);
    QFETCH(int, startAnchor);
    QFETCH(QKeySequence::StandardKey, key);
    QFETCH(int, caret);
    QFETCH(int, anchor);
    ShownPane shown(QStringLiteral("one two\nthree\n😀x"));
    // The anchor is passed first and the caret second, the reverse of the row's columns. Rows with
    // the two apart depend on this direction.
    shown.pane.setSelection(startAnchor, start);
    typeKeys(shown.pane, key);
    QCOMPARE(shown.pane.caretPosition(), caret);
    QCOMPARE(shown.pane.anchorPosition(), anchor);
}

void TextPaneTest::upAndDownKeepTheColumn()
{
    ShownPane shown(QStringLiteral("abcdefgh\nab\nabcdefgh"));
    TextPane& pane = shown.pane;
    // The lines start at 0, 9 and 12. From column 6 the first Down can reach only the end of "ab",
    // 9 + 2 = 11, and the second must use the column from before that: 12 + 6 = 18.
    pane.setCaretPosition(6);
    QTest::keyClick(&pane, Qt::Key_Down);
    QCOMPARE(pane.caretPosition(), 11); // the short line's end
    QTest::keyClick(&pane, Qt::Key_Down);
    QCOMPARE(pane.caretPosition(), 18); // back in the column it left
    // Shift keeps the anchor at 18 while the caret returns to 11, so the selection is the line
    // break and six letters.
    QTest::keyClick(&pane, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(pane.caretPosition(), 11);
    QCOMPARE(pane.selectedText(), QStringLiteral("\nabcdef"));
}

void TextPaneTest::pagesAndEndsScrollToTheCaret()
{
    // The text ends with a line break, so the end of the document is an empty line below the one
    // that says 99999.
    QString text;
    for (int line = 0; line < 100'000; ++line)
        text += QString::number(line) + u'\n';
    ShownPane shown(text);
    TextPane& pane = shown.pane;
    typeKeys(pane, QKeySequence::MoveToEndOfDocument);
    const int last = pane.buffer().lineCount() - 1;
    QVERIFY(pane.firstVisibleLine() <= last);
    QVERIFY(pane.viewport()->rect().contains(pane.caretRect()));
    typeKeys(pane, QKeySequence::MoveToStartOfDocument);
    QCOMPARE(pane.firstVisibleLine(), 0);
    typeKeys(pane, QKeySequence::MoveToNextPage);
    const int page = pane.verticalScrollBar()->pageStep();
    // A page of one line would make the next check hold for a plain step down as well.
    QVERIFY(page > 1);
    QCOMPARE(pane.buffer().lineAt(pane.caretPosition()), page);
    QVERIFY(pane.viewport()->rect().contains(pane.caretRect()));
}

void TextPaneTest::clipboardRoundTrip()
{
    ShownPane shown(QStringLiteral("cut me\nkeep"));
    TextPane& pane = shown.pane;
    // "cut me" has six characters; the seventh is the line break, which therefore goes to the
    // clipboard too and returns with the paste.
    pane.setSelection(0, 7);
    typeKeys(pane, QKeySequence::Cut);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("cut me\n"));
    QCOMPARE(pane.toPlainText(), QStringLiteral("keep"));
    typeKeys(pane, QKeySequence::MoveToEndOfDocument);
    typeKeys(pane, QKeySequence::Paste);
    QCOMPARE(pane.toPlainText(), QStringLiteral("keepcut me\n"));
    // The carriage return and line feed must arrive as a single line break, or the caret and line
    // positions would count an extra character.
    QGuiApplication::clipboard()->setText(QStringLiteral("a\r\nbé😀"));
    typeKeys(pane, QKeySequence::Paste);
    QCOMPARE(pane.toPlainText(), QStringLiteral("keepcut me\na\nbé😀"));
    typeKeys(pane, QKeySequence::SelectAll);
    typeKeys(pane, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), pane.toPlainText());
    // Other programs are handed the text in UTF-8 as it is kept.
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(copied->data(QStringLiteral("text/plain;charset=utf-8")), pane.toPlainText().toUtf8());
    // The text also has to stay available as ordinary text for programs that do not ask for the
    // UTF-8 type.
    QVERIFY(copied->hasText());
}

void TextPaneTest::clickAndDragSelect()
{
    ShownPane shown(QStringLiteral("first line\nsecond line"));
    TextPane& pane = shown.pane;
    // A click lands on the place whose caret is drawn there.
    for (const int position : {0, 3, 10, 11, 15, 22}) {
        pane.setCaretPosition(position);
        const QPoint target = pane.caretRect().center();
        // The caret leaves the target before the click, so for every position but 0 a click that
        // did nothing would be noticed.
        pane.setCaretPosition(0);
        QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, target);
        QCOMPARE(pane.caretPosition(), position);
    }
    pane.setCaretPosition(2);
    const QPoint from = pane.caretRect().center();
    pane.setCaretPosition(14);
    const QPoint to = pane.caretRect().center();
    QTest::mousePress(pane.viewport(), Qt::LeftButton, {}, from);
    // A move is caused by no button but lists the left one as held, and the pane needs that to
    // tell a drag from a hovering pointer.
    QMouseEvent move(QEvent::MouseMove, to, pane.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(pane.viewport(), &move);
    QTest::mouseRelease(pane.viewport(), Qt::LeftButton, {}, to);
    QCOMPARE(pane.selectedText(), QStringLiteral("rst line\nsec"));
}

void TextPaneTest::doubleClickSelectsAWord()
{
    ShownPane shown(QStringLiteral("alpha beta gamma"));
    TextPane& pane = shown.pane;
    // "beta" covers 6 to 10, so place 8 is in its middle, and the double click must stop short of
    // the spaces on both sides.
    pane.setCaretPosition(8);
    const QPoint inBeta = pane.caretRect().center();
    QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {}, inBeta);
    QCOMPARE(pane.selectedText(), QStringLiteral("beta"));
}

void TextPaneTest::selectionDraggedPastTheEdgeScrolls()
{
    QString text;
    for (int line = 0; line < 500; ++line)
        text += QStringLiteral("line %1\n").arg(line);
    ShownPane shown(text);
    TextPane& pane = shown.pane;
    const QPoint inside = pane.caretRect().center();
    QTest::mousePress(pane.viewport(), Qt::LeftButton, {}, inside);
    // Ten pixels below the viewport, with the same x, so that only the vertical place calls for
    // scrolling.
    const QPoint below(inside.x(), pane.viewport()->height() + 10);
    QMouseEvent move(QEvent::MouseMove, below, pane.viewport()->mapToGlobal(below), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(pane.viewport(), &move);
    // No further event is sent after this, so the lines gained from here on must come from the
    // pane's own repeated scrolling.
    const int afterMove = pane.firstVisibleLine();
    // The pointer rests below the pane: the text goes on scrolling.
    QTRY_VERIFY(pane.firstVisibleLine() > afterMove + 2);
    QTest::mouseRelease(pane.viewport(), Qt::LeftButton, {}, below);
    const int released = pane.firstVisibleLine();
    // Long enough for scrolling that outlived the release to show up as another first line.
    QTest::qWait(300);
    QCOMPARE(pane.firstVisibleLine(), released);
    QCOMPARE(pane.anchorPosition(), 0);
    QCOMPARE(pane.buffer().lineAt(pane.caretPosition()), released + pane.verticalScrollBar()->pageStep() - 1);
}

void TextPaneTest::readOnlyPaneTakesNoEdits()
{
    ShownPane shown(QStringLiteral("output"));
    TextPane& pane = shown.pane;
    pane.setReadOnly(true);
    QTest::keyClicks(&pane, QStringLiteral("typed"));
    QTest::keyClick(&pane, Qt::Key_Backspace);
    // The clipboard holds other text before the paste, so the later check also proves that copying
    // from a read-only pane replaces it.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    typeKeys(pane, QKeySequence::Paste);
    QCOMPARE(pane.toPlainText(), QStringLiteral("output"));
    typeKeys(pane, QKeySequence::SelectAll);
    typeKeys(pane, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("output"));
    // Without this attribute Qt offers the pane no input method, so composed text cannot get in
    // either.
    QVERIFY(!pane.testAttribute(Qt::WA_InputMethodEnabled));
}

void TextPaneTest::contextMenuOffersWhatApplies()
{
    ShownPane shown(QStringLiteral("text"));
    TextPane& pane = shown.pane;
    // Writes a menu as one string, with + behind an enabled action and - behind a disabled one,
    // leaving separators out. It deletes the menu, so each call needs a new one.
    const auto namesOf = [](QMenu* menu) {
        QStringList names;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                names += action->objectName() + (action->isEnabled() ? QStringLiteral("+") : QStringLiteral("-"));
        }
        delete menu;
        return names.join(u' ');
    };
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    QCOMPARE(namesOf(pane.createStandardContextMenu()),
             QStringLiteral("edit-undo- edit-redo- edit-cut- edit-copy- edit-paste+ edit-delete- select-all+"));
    pane.setSelection(0, 2);
    // This edit gives undo something to take back. The selection is set again afterwards, as the
    // check on cut, copy and delete needs one whatever the edit did to it.
    pane.replaceRange(0, 1, QStringLiteral("T"));
    pane.setSelection(0, 2);
    QCOMPARE(namesOf(pane.createStandardContextMenu()),
             QStringLiteral("edit-undo+ edit-redo- edit-cut+ edit-copy+ edit-paste+ edit-delete+ select-all+"));
    pane.setReadOnly(true);
    // In a read-only pane the editing actions are absent, not merely disabled; the selection from
    // before still enables copy.
    QCOMPARE(namesOf(pane.createStandardContextMenu()), QStringLiteral("edit-copy+ select-all+"));
}

void TextPaneTest::inputMethodComposesThenCommits()
{
    ShownPane shown(QStringLiteral("ab"));
    TextPane& pane = shown.pane;
    pane.setCaretPosition(1);
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    // Two composed characters, underlined, with the input method's cursor behind them; a length of
    // 1 makes that cursor visible, while 0 would hide it.
    QInputMethodEvent composing(QStringLiteral("にほ"), {{QInputMethodEvent::TextFormat, 0, 2, underline},
                                                         {QInputMethodEvent::Cursor, 2, 1, {}}});
    QApplication::sendEvent(&pane, &composing);
    QCOMPARE(pane.toPlainText(), QStringLiteral("ab")); // composed text is no part of the text yet
    const QRect caretWhileComposing = pane.caretRect();
    // The input method must be told the text without its own composed characters, so the caret is
    // still at 1 and not at 3.
    QCOMPARE(pane.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("ab"));
    QCOMPARE(pane.inputMethodQuery(Qt::ImCursorPosition).toInt(), 1);
    // This event has no composed text, which ends the composition, and its commit string goes in
    // at the caret: 1 + 2 = 3.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本"));
    QApplication::sendEvent(&pane, &commit);
    QCOMPARE(pane.toPlainText(), QStringLiteral("a日本b"));
    QCOMPARE(pane.caretPosition(), 3);
    QVERIFY(caretWhileComposing.isValid());
    // The whole commit is a single undo step, and the composing before it has left none behind.
    typeKeys(pane, QKeySequence::Undo);
    QCOMPARE(pane.toPlainText(), QStringLiteral("ab"));
}

void TextPaneTest::dropInsertsAtThePointer()
{
    ShownPane shown(QStringLiteral("left right"));
    TextPane& pane = shown.pane;
    // Place 5 is just before "right". The caret is then sent to 0, so text landing at 5 can only
    // have followed the pointer.
    pane.setCaretPosition(5);
    const QPoint between = pane.caretRect().center();
    pane.setCaretPosition(0);
    QMimeData data;
    data.setText(QStringLiteral("middle "));
    QDragEnterEvent enter(between, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(pane.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(between, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(pane.viewport(), &drop);
    QCOMPARE(pane.toPlainText(), QStringLiteral("left middle right"));
    pane.setReadOnly(true);
    // Refusing when the drag enters is what stops a drop early: a widget that does not accept the
    // enter event gets no drop from Qt.
    QDragEnterEvent refused(between, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(pane.viewport(), &refused);
    QVERIFY(!refused.isAccepted());
}

void TextPaneTest::drawsAsQtsOwnPane_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");
    // A null string means no edit. The edit rows insert it at the start, and their selection
    // counts places in the text after the edit.
    QTest::addColumn<QString>("insertedAtStart"); // after the first paint
    QTest::newRow("lines") << QStringLiteral("The quick brown fox\njumps over\n\nthe lazy dog") << 0 << 0 << QString();
    QTest::newRow("a selection over a line break") << QStringLiteral("first line\nsecond line") << 6 << 14 << QString();
    QTest::newRow("accents and emoji") << QStringLiteral("café naïve 😀 Привет\nend") << 2 << 8 << QString();
    QTest::newRow("right to left") << QStringLiteral("abc שלום עולם def") << 0 << 0 << QString();
    QTest::newRow("tabs") << QStringLiteral("a\tb\tc") << 0 << 0 << QString();
    // Two new lines push the long line from index 2 to 4, so anything the pane kept for it must
    // move along.
    QTest::newRow("lines moved down by an edit")
        << QStringLiteral("one\ntwo\n") + longLine(30'000) + QStringLiteral("\nfour") << 5 << 9 << QStringLiteral("new\nlines\n");
    // Here "x" replaces the first line break, and the long line goes from index 2 up to 1.
    QTest::newRow("lines moved up by an edit")
        << QStringLiteral("\n\n") + longLine(30'000) + QStringLiteral("\nfour\nfive") << 0 << 0 << QStringLiteral("x");
}

void TextPaneTest::drawsAsQtsOwnPane()
{
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    QFETCH(QString, insertedAtStart);
    QWidget window;
    // The selection without the focus in colours of its own, as the
    // window's panes hide it.
    QPalette colours = window.palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::yellow);
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::darkGreen);
    window.setPalette(colours);
    TextPane ours(&window);
    QPlainTextEdit qts(&window);
    QWidget focusTaker(&window); // neither pane has the focus
    focusTaker.setFocusPolicy(Qt::StrongFocus);
    // The casts give both panes one common type, which the list in the loop needs. They may lie on
    // top of each other because each viewport is grabbed separately.
    for (QAbstractScrollArea* pane : {static_cast<QAbstractScrollArea*>(&ours), static_cast<QAbstractScrollArea*>(&qts)})
        pane->setGeometry(QRect(QPoint(0, 0), PaneSize));
    // QPlainTextEdit wraps at the widget's width by default, which would break the long lines into
    // rows.
    qts.setLineWrapMode(QPlainTextEdit::NoWrap);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    focusTaker.setFocus();
    ours.setPlainText(text);
    qts.setPlainText(text);
    ours.setSelection(selectionStart, selectionEnd);
    QTextCursor selection(qts.document());
    selection.setPosition(selectionStart);
    selection.setPosition(selectionEnd, QTextCursor::KeepAnchor);
    qts.setTextCursor(selection);
    if (!insertedAtStart.isNull()) {
        // Grabbing paints both panes once, so whatever they keep from painting exists before the
        // edit and would show if it went stale.
        ours.viewport()->grab();
        qts.viewport()->grab();
        // "x" takes the place of the first line break: lines move up.
        const int removed = insertedAtStart == u"x" ? 1 : 0;
        ours.replaceRange(0, removed, insertedAtStart);
        QTextCursor start(qts.document());
        // With 1 removed, the first line break is selected and the insertion replaces it; with 0,
        // nothing is selected and the text is only inserted.
        start.setPosition(removed, QTextCursor::KeepAnchor);
        start.insertText(insertedAtStart);
        ours.setSelection(selectionStart, selectionEnd);
        selection.setPosition(selectionStart);
        selection.setPosition(selectionEnd, QTextCursor::KeepAnchor);
        qts.setTextCursor(selection);
        // Setting a selection can scroll to the caret, so all four scroll bars go back to 0 and
        // both pictures show the same part of the text.
        ours.verticalScrollBar()->setValue(0);
        qts.verticalScrollBar()->setValue(0);
        ours.horizontalScrollBar()->setValue(0);
        qts.horizontalScrollBar()->setValue(0);
    }
    // Neither has the focus: no caret, the selection in inactive colours.
    const QImage ourImage = ours.viewport()->grab().toImage();
    const QImage qtsImage = qts.viewport()->grab().toImage();
    // On a difference both pictures are saved in the working directory, named after the row with
    // dashes for spaces, before the comparison fails.
    if (ourImage != qtsImage) {
        const QString row = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        ourImage.save(QStringLiteral("pane-ours-%1.png").arg(row));
        qtsImage.save(QStringLiteral("pane-qts-%1.png").arg(row));
    }
    QCOMPARE(ourImage, qtsImage);
}

void TextPaneTest::longLinePlacesAgreeWithWholeLayout()
{
    constexpr int Length = 50'000;
    const QString line = longLine(Length);
    ShownPane shown(line);
    TextPane& pane = shown.pane;
    // The reference lays out the line in one piece with the pane's font; with another font the
    // places could not agree.
    QTextLayout whole(line, pane.font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    whole.setTextOption(option);
    whole.beginLayout();
    QTextLine laidOut = whole.createLine();
    // Wide enough to hold everything: 50'000 characters would need 160 pixels each to fill it.
    laidOut.setLineWidth(8'000'000);
    whole.endLayout();
    // Cut between words, the segments put every character where the whole
    // line's layout does, to the pixel.
    for (const int position : {0, 1, 2047, 2048, 2049, 4100, 25'000, Length - 1, Length}) {
        pane.setCaretPosition(position);
        const QRect caret = pane.caretRect();
        // The caret's rectangle is relative to the viewport, so the scroll value turns it into a
        // place in the whole line. The 4 is the space left of the text, which the layout does not
        // have.
        const qreal x = pane.horizontalScrollBar()->value() + caret.left() - 4;
        QVERIFY2(std::abs(x - laidOut.cursorToX(position)) < 1.0, qPrintable(QString::number(position)));
        // The way back must agree as well: the point in the middle of the caret has to give the
        // position it was drawn for.
        QCOMPARE(pane.positionAt(caret.center()), position);
    }
    // The furthest scroll plus the visible width is the full content width: the text with 4 pixels
    // on each side, its fraction cut off.
    QCOMPARE(pane.horizontalScrollBar()->maximum() + pane.viewport()->width(),
             static_cast<int>(laidOut.naturalTextWidth() + 2 * 4));
}

void TextPaneTest::typingInALongLineKeepsItsPlaces()
{
    constexpr int Length = 100'000;
    ShownPane shown(longLine(Length));
    TextPane& pane = shown.pane;
    pane.setCaretPosition(Length / 2);
    // Eight letters less one leave seven in the middle, so the text grows from 100'000 to 100'007
    // characters through single edits inside one long line.
    QTest::keyClicks(&pane, QStringLiteral("INSERTED"));
    QTest::keyClick(&pane, Qt::Key_Backspace);
    QString expected = longLine(Length);
    expected.insert(Length / 2, QStringLiteral("INSERTE"));
    QCOMPARE(pane.toPlainText(), expected);
    // The place after the edit is where a fresh pane puts it.
    ShownPane fresh(expected);
    // Right behind the typed letters, 5000 characters from the middle, and near the end, seven
    // short of it: an error in moving the later places would show in one of these.
    for (const int position : {Length / 2 + 7, Length / 2 + 5000, Length}) {
        pane.setCaretPosition(position);
        fresh.pane.setCaretPosition(position);
        // The two panes may have scrolled differently, so the scroll value is added on both sides
        // and only places within the line are compared.
        QCOMPARE(pane.horizontalScrollBar()->value() + pane.caretRect().left(),
                 fresh.pane.horizontalScrollBar()->value() + fresh.pane.caretRect().left());
    }
}

QTEST_MAIN(TextPaneTest)
#include "TextPaneTest.moc"
