// The commands that move text in and out (clipboard, files) and
// Auto-Zibbly, through the window, with the real clipboard and the file
// dialogs answered by the test.

#include "FormTestSupport.h"
#include "platform/TFileDialog.h"

#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <new>

namespace {

// Drives the form as a user would and checks what moving text by clipboard, file, paste and drop
// does to the input, the output and the error box. The form comes from the base class; init()
// clears the clipboard and the recorded messages and makes dialogs cancel until a test calls
// answerDialogs(). perform() turns an Action from a data row into keys or clicks, and a
// GaugeRecorder counts the conversions that follow. Many tests set text and options first, tick
// Auto after them and then create the recorder, so that the preparation is not counted.
enum class Action {
    TypeCharacter, Enter, Backspace, Delete, Undo, CutOneCharacter, PasteKey,
    ClickZibblyCase, UntickLeetText, SpaceOnBackwards, TickAuto, UntickAuto,
    FromClipboardText, FromClipboardEmpty, FromFileLoaded, FromFileCancelled, FromFileFailed,
    ToClipboard, ToFile,
};

// Keys typed while a run a key started is paused.
enum class Typing {
    // The cases differ in where the edit falls, in lines already converted or in lines still
    // ahead, and in whether it adds, joins or removes lines.
    AtTheEnd, AtTheStart, EnterInAConvertedLine, BackspaceJoiningLines, DeletingLines, DeletingTheLastLines,
};

// Lines of every kind the pane holds, over several stretches of a run:
// no-break and line separators, a character outside the BMP, accents, an
// empty line, and a line longer than a stretch.
QString manyLines()
{
    // 6000 numbered lines, an empty one, the long one and a last line without a break make 6003.
    // Tests address lines by number, up to 5990, so a shorter text would put those edits past the
    // end.
    QString text;
    for (int i = 0; i < 6000; ++i)
        text += QStringLiteral("line %1 go\u00a0on\u2028caf\u00e9 \U0001F600 end\n").arg(i);
    text += u'\n';
    text += QString(40'000, u'o') + QStringLiteral(" going\n");
    return text + QStringLiteral("the last line");
}

} // namespace

// addColumn() and QFETCH need the enums known to Qt's meta-type system. The macro has to stand at
// global scope, so it follows the unnamed namespace.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Typing)

class CommandsTest : public FormTest
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and again before each data row, so a row does
    // not meet the clipboard, messages or dialog answer of the row before.
    void init();

    void autoConversions_data();
    void autoConversions();
    void changeHandlerRestored_data();
    void changeHandlerRestored();
    void keystrokesThatWaitedConvertOnceAfterTheLast();
    void pausedRunTakesTheKeysTypedMeanwhile_data();
    void pausedRunTakesTheKeysTypedMeanwhile();
    void commandsFinishAPausedRun_data();
    void commandsFinishAPausedRun();
    void untickingAutoDropsAPausedRun();
    void keyGoesOnFromTheLastRun_data();
    void keyGoesOnFromTheLastRun();
    void keyDeletingTheLastLinesAfterARun();
    void fromClipboard_data();
    void fromClipboard();
    void fromClipboardWithoutTextKeepsTheOutput();
    void toClipboard();
    void toClipboardWithEmptyOutputKeepsTheClipboard();
    void loadReplacesTheTextCaretAtStart();
    void loadingTheSameTextLeavesThePaneUntouched();
    void loadErrorsKeepTheText_data();
    void loadErrorsKeepTheText();
    void dialogsRememberTheLastFile();
    void toFileSavesTheOutput();
    void toFileErrorIsReported();
    void pasteFromAnEmptyClipboard_data();
    void pasteFromAnEmptyClipboard();
    void pasteBeyondTheCapacity_data();
    void pasteBeyondTheCapacity();
    void codePointsLeaveAsTheyCame_data();
    void codePointsLeaveAsTheyCame();
    void replacingTheInputIsOneUndoableStep_data();
    void replacingTheInputIsOneUndoableStep();
    void dropBeyondTheCapacityIsRefused();
    void handlersReportTheirOwnFailures();
    void droppedFilesLoadAsFromFile_data();
    void droppedFilesLoadAsFromFile();
    void fileOpenedAtStart();

private:
    // Sets what the file dialogs return from now on: a path as if chosen, or nullopt as if
    // cancelled. The answer is copied into the lambda and holds until the next call. The proposed
    // name is recorded before the answer is given, so a test can see what a dialog remembered.
    void answerDialogs(std::optional<QString> answer)
    {
        TFileDialog::setAnswerer([this, answer](const TFileDialog& dialog) {
            m_asked.append(dialog.FileName);
            return answer;
        });
    }
    void perform(Action action);
    // A key typed at the end of many lines, with Leet Text and Backwards
    // ticked, starts a run that converts one stretch and pauses.
    void startPausedRun(GaugeRecorder& counter)
    {
        // With no time allowed for a stretch, the run pauses after the first one and goes on from
        // the event loop, so a test decides how far it gets.
        m_form->setStretchTime(std::chrono::milliseconds(0));
        m_form->SourceMemo->setPlainText(manyLines());
        m_form->SourceMemo->moveCaret(QTextCursor::End);
        m_form->SourceMemo->setFocus();
        m_form->LeetText->setChecked(true);
        m_form->BackwardsText->setChecked(true);
        // Ticked after the options, because changing an option while Auto is ticked starts a run
        // of its own.
        m_form->Auto->setChecked(true);
        m_form->ResultMemo->setPlainText(QStringLiteral("before"));
        QTest::keyClick(m_form->SourceMemo, Qt::Key_X);
        QCOMPARE(counter.runs(), 0);
        QCOMPARE(m_form->ResultMemo->toPlainText(), QStringLiteral("before")); // in view meanwhile
        QCOMPARE(m_form->ResultMemo->fontColor(), QColor(Qt::blue));
        // Shows that a stretch was converted; the checks above would also pass if no run had
        // started.
        QVERIFY(m_form->FlatGauge1->position() > 0);
    }
    // Each input line converted on its own, as the button converts it.
    QString convertedLineByLine() const
    {
        // Reads the input and the options as they are at the call, so it belongs after the last
        // edit. The last line gets a break too: a\nb becomes two lines with two breaks. The random
        // letter case of ZibblyCase cannot be compared this way.
        QString output;
        for (int k = 0; k < m_form->SourceMemo->lineCount(); ++k)
            output += m_form->ProcessLine(m_form->SourceMemo->line(k)) + u'\n';
        return output;
    }
    // With Auto ticked, one keystroke in the input pane converts once.
    bool changeHandlerAttached()
    {
        // The tick is put back afterwards, but the typed y stays in the input, so tests call this
        // after their checks of the text.
        const bool wasTicked = m_form->Auto->isChecked();
        m_form->Auto->setChecked(true);
        GaugeRecorder counter(*m_form);
        QTest::keyClick(m_form->SourceMemo, Qt::Key_Y);
        m_form->Auto->setChecked(wasTicked);
        // Exactly one: 0 would mean that the handler is gone, 2 that one key converts twice.
        return counter.runs() == 1;
    }

    // One folder for the whole test object, and init() does not empty it. Files of earlier tests
    // stay, so a name meant to be missing must not be written by another test.
    QTemporaryDir m_dir;
    // Texts of the error boxes in the order they came, without their titles.
    QStringList m_reported;
    QStringList m_asked;
};

void CommandsTest::init()
{
    FormTest::init();
    // Text from an earlier test would otherwise still be there, and the FromClipboardEmpty action
    // sets nothing itself.
    QApplication::clipboard()->clear();
    m_reported.clear();
    m_asked.clear();
    qobject_cast<TApplication*>(QCoreApplication::instance())
        ->setErrorReporter([this](const QString&, const QString& text) { m_reported << text; });
    answerDialogs(std::nullopt);
}

void CommandsTest::perform(Action action)
{
    ShownForm& form = *m_form;
    TFlatMemo* input = form.SourceMemo;
    switch (action) {
    case Action::TypeCharacter: QTest::keyClick(input, Qt::Key_X); break;
    case Action::Enter: QTest::keyClick(input, Qt::Key_Return); break;
    case Action::Backspace: QTest::keyClick(input, Qt::Key_Backspace); break;
    case Action::Delete:
        // At the end of the text Delete would remove nothing, and no change would be seen.
        input->moveCaret(QTextCursor::Start);
        QTest::keyClick(input, Qt::Key_Delete);
        break;
    case Action::Undo: QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier); break;
    case Action::CutOneCharacter:
        // Shift+Left only selects a character; the cut is the one edit that counts.
        QTest::keyClick(input, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(input, Qt::Key_X, Qt::ControlModifier);
        break;
    case Action::PasteKey:
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
        break;
    case Action::ClickZibblyCase: QTest::mouseClick(form.ZibblyCase, Qt::LeftButton); break;
    // A click toggles, so the test must have ticked Leet Text before.
    case Action::UntickLeetText: QTest::mouseClick(form.LeetText, Qt::LeftButton); break;
    case Action::SpaceOnBackwards:
        form.BackwardsText->setFocus();
        QTest::keyClick(form.BackwardsText, Qt::Key_Space);
        break;
    case Action::TickAuto:
        // Cleared first, so that the click ticks it whatever the test had set.
        form.Auto->setChecked(false);
        QTest::mouseClick(form.Auto, Qt::LeftButton);
        break;
    case Action::UntickAuto: QTest::mouseClick(form.Auto, Qt::LeftButton); break;
    case Action::FromClipboardText:
        QApplication::clipboard()->setText(QStringLiteral("from the clipboard"));
        QTest::mouseClick(form.FlatSpeedButton2, Qt::LeftButton);
        break;
    case Action::FromClipboardEmpty: QTest::mouseClick(form.FlatSpeedButton2, Qt::LeftButton); break;
    case Action::FromFileLoaded:
        writeBytes(m_dir.filePath("in.txt"), "loaded\r\ntext");
        answerDialogs(m_dir.filePath("in.txt"));
        QTest::mouseClick(form.FlatSpeedButton4, Qt::LeftButton);
        break;
    // Cancels because of the nullopt that init() installed, so the test must not have set another
    // answer.
    case Action::FromFileCancelled: QTest::mouseClick(form.FlatSpeedButton4, Qt::LeftButton); break;
    case Action::FromFileFailed:
        answerDialogs(m_dir.filePath("missing.txt"));
        QTest::mouseClick(form.FlatSpeedButton4, Qt::LeftButton);
        break;
    case Action::ToClipboard: QTest::mouseClick(form.FlatSpeedButton3, Qt::LeftButton); break;
    case Action::ToFile:
        answerDialogs(m_dir.filePath("out.txt"));
        QTest::mouseClick(form.FlatSpeedButton5, Qt::LeftButton);
        break;
    }
}

void CommandsTest::autoConversions_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("runs");
    QTest::newRow("typing a character") << Action::TypeCharacter << 1;
    QTest::newRow("Enter") << Action::Enter << 1;
    QTest::newRow("Backspace") << Action::Backspace << 1;
    QTest::newRow("Delete") << Action::Delete << 1;
    QTest::newRow("undo") << Action::Undo << 1;
    QTest::newRow("cut") << Action::CutOneCharacter << 1;
    QTest::newRow("paste key") << Action::PasteKey << 1;
    QTest::newRow("ticking ZibblyCase") << Action::ClickZibblyCase << 1;
    QTest::newRow("unticking Leet Text") << Action::UntickLeetText << 1;
    QTest::newRow("Space on Backwards") << Action::SpaceOnBackwards << 1;
    // Ticking Auto converts nothing by itself; the next change does.
    QTest::newRow("ticking Auto") << Action::TickAuto << 0;
    QTest::newRow("unticking Auto") << Action::UntickAuto << 0;
    QTest::newRow("From Clipboard with text") << Action::FromClipboardText << 1;
    // The input is emptied, yet no run follows, so the last output stays in view.
    QTest::newRow("From Clipboard without text") << Action::FromClipboardEmpty << 0;
    QTest::newRow("From File loaded") << Action::FromFileLoaded << 1;
    // A cancelled dialog still ends in one conversion, while a failed load ends in none.
    QTest::newRow("From File cancelled") << Action::FromFileCancelled << 1;
    QTest::newRow("From File failed") << Action::FromFileFailed << 0;
    QTest::newRow("To Clipboard") << Action::ToClipboard << 0;
    QTest::newRow("To File") << Action::ToFile << 0;
}

void CommandsTest::autoConversions()
{
    QFETCH(Action, action);
    QFETCH(int, runs);
    m_form->SourceMemo->setPlainText(QStringLiteral("some input"));
    m_form->SourceMemo->moveCaret(QTextCursor::End);
    m_form->SourceMemo->setFocus();
    QTest::keyClick(m_form->SourceMemo, Qt::Key_A); // something to undo
    // Gives the UntickLeetText action something to untick, and comes before Auto so that it starts
    // no run here.
    m_form->LeetText->setChecked(true);
    m_form->Auto->setChecked(true);
    GaugeRecorder counter(*m_form);
    perform(action);
    QCOMPARE(counter.runs(), runs);
}

// A key press delivered now that was typed at `typedAt`, as the window
// system's time stamp says.
static void pressKey(QWidget* target, QChar character, quint64 typedAt)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
    press.setTimestamp(typedAt);
    // sendEvent() returns after the key was handled, so a conversion made at once is already
    // counted when the test looks.
    QApplication::sendEvent(target, &press);
}

void CommandsTest::keystrokesThatWaitedConvertOnceAfterTheLast()
{
    TFlatMemo* input = m_form->SourceMemo;
    input->setPlainText(QStringLiteral("go"));
    input->moveCaret(QTextCursor::End);
    input->setFocus();
    m_form->LeetText->setChecked(true);
    m_form->Auto->setChecked(true);
    GaugeRecorder counter(*m_form);

    // Typed and delivered at once: converted at once.
    constexpr quint64 TypedAt = 5'000'000;
    // The input is now goo, and Leet Text turns g into 6 and o into 0.
    pressKey(input, u'o', TypedAt);
    QCOMPARE(counter.runs(), 1);
    QCOMPARE(m_form->ResultMemo->toPlainText(), QStringLiteral("600\n"));

    // Typed half a second before they arrive, as while a long conversion
    // ran: nothing converts per key, and one run after the last converts
    // them all.
    for (const QChar character : QStringLiteral("ing!"))
        pressKey(input, character, TypedAt - 500);
    // The event loop has not turned since the four keys, so their run is still queued;
    // QTRY_COMPARE below turns the loop until it has run.
    QCOMPARE(counter.runs(), 1);
    QCOMPARE(m_form->ResultMemo->toPlainText(), QStringLiteral("600\n"));
    QTRY_COMPARE(counter.runs(), 2);
    QCOMPARE(m_form->ResultMemo->toPlainText(), QStringLiteral("6001n6!\n"));

    // A command converts at once even with a run queued, and leaves that
    // run nothing to do.
    pressKey(input, u'?', TypedAt - 500);
    // From Clipboard replaces the whole input, the question mark included, so the output is that
    // of ego alone.
    QApplication::clipboard()->setText(QStringLiteral("ego"));
    m_form->FlatSpeedButton2Click();
    QCOMPARE(counter.runs(), 3);
    QCOMPARE(m_form->ResultMemo->toPlainText(), QStringLiteral("360\n"));
    // Gives the run queued by the question mark its turn; the count must stay at 3.
    QCoreApplication::processEvents();
    QCOMPARE(counter.runs(), 3);
}

void CommandsTest::pausedRunTakesTheKeysTypedMeanwhile_data()
{
    QTest::addColumn<Typing>("typing");
    // Stretches converted on top of the one in startPausedRun(): with 1 some 1400 lines are done
    // when the key comes, with 2 some 2100.
    QTest::addColumn<int>("stretchesFirst");
    // Each stretch converts some 700 lines.
    QTest::newRow("at the end") << Typing::AtTheEnd << 0;
    QTest::newRow("at the start") << Typing::AtTheStart << 2;
    QTest::newRow("Enter in a converted line") << Typing::EnterInAConvertedLine << 1;
    QTest::newRow("Backspace joining converted lines") << Typing::BackspaceJoiningLines << 1;
    QTest::newRow("deleting converted lines") << Typing::DeletingLines << 2;
    QTest::newRow("deleting the last lines") << Typing::DeletingTheLastLines << 2;
}

void CommandsTest::pausedRunTakesTheKeysTypedMeanwhile()
{
    QFETCH(Typing, typing);
    QFETCH(int, stretchesFirst);
    TFlatMemo* input = m_form->SourceMemo;
    GaugeRecorder counter(*m_form);
    startPausedRun(counter);
    for (int k = 0; k < stretchesFirst; ++k)
        QCoreApplication::processEvents(); // one stretch each
    QCOMPARE(counter.runs(), 0);
    const auto lineStart = [&](int line) { return input->buffer().lineStart(line); };
    switch (typing) {
    case Typing::AtTheEnd: QTest::keyClicks(input, QStringLiteral(" more")); break;
    case Typing::AtTheStart:
        input->moveCaret(QTextCursor::Start);
        QTest::keyClicks(input, QStringLiteral("go "));
        break;
    case Typing::EnterInAConvertedLine:
        input->setCaretPosition(lineStart(100));
        input->moveCaret(QTextCursor::NextWord);
        QTest::keyClick(input, Qt::Key_Return);
        break;
    case Typing::BackspaceJoiningLines:
        input->setCaretPosition(lineStart(10));
        QTest::keyClick(input, Qt::Key_Backspace);
        break;
    case Typing::DeletingLines:
        input->setSelection(lineStart(5), lineStart(200));
        QTest::keyClick(input, Qt::Key_Delete);
        break;
    case Typing::DeletingTheLastLines:
        input->setSelection(lineStart(5990), input->buffer().length());
        QTest::keyClick(input, Qt::Key_Delete);
        break;
    }
    // The keys join the paused run and start no other, so the count is 1 even after the five keys
    // of the first row. The macro turns the event loop, which converts the remaining stretches.
    QTRY_COMPARE(counter.runs(), 1);
    // The whole output is compared, so a stale, missing or doubled line from before the edit would
    // show.
    QCOMPARE(m_form->ResultMemo->text(), convertedLineByLine());
    QCOMPARE(m_form->ResultMemo->fontColor(), QColor(Qt::blue));
    QCOMPARE(m_form->FlatGauge1->position(), 0);
}

void CommandsTest::commandsFinishAPausedRun_data()
{
    QTest::addColumn<Action>("action");
    QTest::newRow("To Clipboard") << Action::ToClipboard;
    QTest::newRow("To File") << Action::ToFile;
}

void CommandsTest::commandsFinishAPausedRun()
{
    QFETCH(Action, action);
    GaugeRecorder counter(*m_form);
    startPausedRun(counter);
    perform(action);
    // Checked without turning the event loop: the command itself has to finish the run before it
    // hands the output on.
    QCOMPARE(counter.runs(), 1);
    const QString expected = convertedLineByLine();
    // The clipboard gets the output with its LF breaks; the file gets the same text as UTF-8 with
    // CR LF.
    if (action == Action::ToClipboard)
        QCOMPARE(QApplication::clipboard()->text(), expected);
    else
        QCOMPARE(QString::fromUtf8(readBytes(m_dir.filePath("out.txt"))), QString(expected).replace(u'\n', "\r\n"));
}

void CommandsTest::untickingAutoDropsAPausedRun()
{
    GaugeRecorder counter(*m_form);
    startPausedRun(counter);
    QTest::mouseClick(m_form->Auto, Qt::LeftButton);
    // Would convert a further stretch if the run were still alive.
    QCoreApplication::processEvents();
    QCOMPARE(m_form->ResultMemo->toPlainText(), QStringLiteral("before"));
    QCOMPARE(m_form->ResultMemo->fontColor(), QColor(Qt::blue));
    m_form->FlatSpeedButton1Click();
    // The dropped run is not in the count; the button's run is the only complete one.
    QCOMPARE(counter.runs(), 1);
    QCOMPARE(m_form->ResultMemo->text(), convertedLineByLine());
}

void CommandsTest::keyGoesOnFromTheLastRun_data()
{
    QTest::addColumn<bool>("zibblyCase");
    QTest::addColumn<bool>("optionsChangedSince");
    QTest::addColumn<QString>("textSince");
    QTest::addColumn<bool>("outputChangedSince");
    // Gauge positions during the key's run, which tell how much was converted: straight to 100 for
    // the last line alone, each step of 5 for all 1001 lines.
    QTest::addColumn<QList<int>>("shown");
    QList<int> everyStep;
    for (int percent = 5; percent <= 100; percent += 5)
        everyStep << percent;
    everyStep << 0;
    QTest::newRow("same options") << false << false << QString() << false << QList<int> {100, 0};
    // The letter case is random and drawn again for the whole text, so no earlier output is
    // reused.
    QTest::newRow("ZibblyCase draws afresh") << true << false << QString() << false << everyStep;
    // The earlier lines were converted without Leet Text, so their output no longer fits the
    // options.
    QTest::newRow("options changed since") << false << true << QString() << false << everyStep;
    // Two lines, both converted: the first brings the gauge to 50, the second to 100.
    QTest::newRow("text replaced since") << false << false << QStringLiteral("other\nthe end") << false
                                         << QList<int> {50, 100, 0};
    // The run goes on from the last line, and the pane takes all its output.
    QTest::newRow("output pane changed since") << false << false << QString() << true << QList<int> {100, 0};
}

// After a run is done, a key's run converts from the line the key changed:
// typed on the last of many lines, the gauge jumps to 100.
void CommandsTest::keyGoesOnFromTheLastRun()
{
    QFETCH(bool, zibblyCase);
    QFETCH(bool, optionsChangedSince);
    QFETCH(QString, textSince);
    QFETCH(bool, outputChangedSince);
    QFETCH(QList<int>, shown);
    TFlatMemo* input = m_form->SourceMemo;
    QString text;
    for (int k = 0; k < 1000; ++k)
        text += QStringLiteral("going %1\n").arg(k);
    input->setPlainText(text + QStringLiteral("the end"));
    input->moveCaret(QTextCursor::End);
    input->setFocus();
    m_form->ZibblyCase->setChecked(zibblyCase);
    m_form->BackwardsText->setChecked(true);
    // The complete run that the key's run may go on from.
    m_form->FlatSpeedButton1Click();
    // Auto is not ticked yet: no run.
    if (optionsChangedSince)
        m_form->LeetText->setChecked(true);
    if (!textSince.isEmpty()) {
        input->setPlainText(textSince);
        // Setting the text puts the caret back at the start, but the key has to change the last
        // line.
        input->moveCaret(QTextCursor::End);
    }
    if (outputChangedSince)
        m_form->ResultMemo->setPlainText(QStringLiteral("changed"));
    m_form->Auto->setChecked(true);
    GaugeRecorder recorder(*m_form);
    QTest::keyClick(input, Qt::Key_G);
    QCOMPARE(recorder.positions, shown);
    // The letter case is random, so only the last line is checked, in lower case. Backwards turns
    // each word round and keeps the word order: "the endg" gives "eht gdne".
    if (zibblyCase)
        QCOMPARE(m_form->ResultMemo->line(input->lineCount() - 1).toLower(), QStringLiteral("eht gdne"));
    else
        QCOMPARE(m_form->ResultMemo->text(), convertedLineByLine());
}

// Nothing is left to convert, but the output loses its last lines too.
void CommandsTest::keyDeletingTheLastLinesAfterARun()
{
    TFlatMemo* input = m_form->SourceMemo;
    input->setPlainText(QStringLiteral("one\ntwo\nthree\nfour"));
    m_form->LeetText->setChecked(true);
    m_form->FlatSpeedButton1Click();
    m_form->Auto->setChecked(true);
    // Lines count from 0, so three and four are selected and the break after two stays.
    input->setSelection(input->buffer().lineStart(2), input->buffer().length());
    input->setFocus();
    QTest::keyClick(input, Qt::Key_Delete);
    // What is left ends with a break, and nothing behind that break counts as a third line, so the
    // output has two.
    QCOMPARE(m_form->ResultMemo->text(), QStringLiteral("0n3\ntw0\n"));
}

void CommandsTest::changeHandlerRestored_data()
{
    QTest::addColumn<Action>("action");
    // The three ways out of From File; after each one, typing in the input must convert as before.
    QTest::newRow("loaded") << Action::FromFileLoaded;
    QTest::newRow("cancelled") << Action::FromFileCancelled;
    QTest::newRow("failed") << Action::FromFileFailed;
}

void CommandsTest::changeHandlerRestored()
{
    QFETCH(Action, action);
    m_form->Auto->setChecked(true);
    perform(action);
    QVERIFY(changeHandlerAttached());
}

void CommandsTest::fromClipboard_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("input");
    QTest::newRow("one line") << "hello" << "hello";
    QTest::newRow("LF") << "a\nb\n" << "a\nb\n";
    // The pair makes one break; two would show as an empty line between a and b.
    QTest::newRow("CR LF") << "a\r\nb" << "a\nb";
    // Qt's text document holds no CR inside a line: a lone one breaks it.
    QTest::newRow("lone CR") << "a\rb" << "a\nb";
    QTest::newRow("non-ASCII") << QStringLiteral("\u00e9t\u00e9 \U0001F44D") << QStringLiteral("\u00e9t\u00e9 \U0001F44D");
}

void CommandsTest::fromClipboard()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, input);
    m_form->SourceMemo->setPlainText(QStringLiteral("earlier input"));
    QApplication::clipboard()->setText(clipboard);
    m_form->FlatSpeedButton2Click();
    QCOMPARE(m_form->SourceMemo->toPlainText(), input);
    // The caret stands behind the text, counted in UTF-16 units as QString::size() counts them: 6
    // for the non-ASCII row, whose last character takes two.
    QCOMPARE(m_form->SourceMemo->caretPosition(), input.size());
}

void CommandsTest::fromClipboardWithoutTextKeepsTheOutput()
{
    m_form->SourceMemo->setPlainText(QStringLiteral("Hello"));
    m_form->LeetText->setChecked(true);
    m_form->FlatSpeedButton1Click();
    m_form->Auto->setChecked(true);
    // The clipboard takes ownership of the data, so it is made with new and not deleted here.
    auto* picture = new QMimeData;
    picture->setImageData(QImage(4, 4, QImage::Format_RGB32));
    QApplication::clipboard()->setMimeData(picture);
    m_form->FlatSpeedButton2Click();
    // The panes differ on purpose: the input is emptied, the output keeps its last text although
    // Auto is ticked.
    QCOMPARE(m_form->SourceMemo->toPlainText(), QString());
    QCOMPARE(m_form->ResultMemo->toPlainText(), QStringLiteral("H3ll0\n"));
}

void CommandsTest::toClipboard()
{
    m_form->SourceMemo->setPlainText(QStringLiteral("one\ntwo\nthree"));
    m_form->FlatSpeedButton1Click();
    m_form->FlatSpeedButton3Click();
    // Each output line ends with a break, so three gets one that the input does not have.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one\ntwo\nthree\n"));
    QCOMPARE(m_form->ResultMemo->selectionStart(), 0);
    QCOMPARE(m_form->ResultMemo->selectionEnd(), m_form->ResultMemo->toPlainText().size());
}

void CommandsTest::toClipboardWithEmptyOutputKeepsTheClipboard()
{
    // Nothing has been converted, so the output is empty, and copying it would wipe what the
    // clipboard holds.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    m_form->FlatSpeedButton3Click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

void CommandsTest::loadReplacesTheTextCaretAtStart()
{
    m_form->SourceMemo->setPlainText(QStringLiteral("old"));
    m_form->SourceMemo->moveCaret(QTextCursor::End);
    // A lone CR, a lone LF and a CR LF pair, each to be read as one break.
    writeBytes(m_dir.filePath("in.txt"), "first\rsecond\nthird\r\n");
    answerDialogs(m_dir.filePath("in.txt"));
    m_form->FlatSpeedButton4Click();
    QCOMPARE(m_form->SourceMemo->toPlainText(), QStringLiteral("first\nsecond\nthird\n"));
    // A loaded file is shown from its start, whereas From Clipboard leaves the caret at the end.
    QCOMPARE(m_form->SourceMemo->caretPosition(), 0);
    QCOMPARE(m_form->SourceMemo->verticalScrollBar()->value(), 0);
}

void CommandsTest::loadingTheSameTextLeavesThePaneUntouched()
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    m_form->SourceMemo->setPlainText(text);
    m_form->SourceMemo->setCaretPosition(500);
    // Set after the caret, because moving the caret may scroll the pane.
    m_form->SourceMemo->verticalScrollBar()->setValue(40);
    QByteArray bytes = text.toUtf8();
    // The bytes differ from the pane's text in their breaks, so it is the decoded text that has to
    // be found equal.
    bytes.replace("\n", "\r\n");
    writeBytes(m_dir.filePath("same.txt"), bytes);
    answerDialogs(m_dir.filePath("same.txt"));
    m_form->FlatSpeedButton4Click();
    // A real replacement would put both at 0, as the test above shows.
    QCOMPARE(m_form->SourceMemo->caretPosition(), 500);
    QCOMPARE(m_form->SourceMemo->verticalScrollBar()->value(), 40);
}

void CommandsTest::loadErrorsKeepTheText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("vanished") << "vanished.txt" << "Cannot open file %1.";
    // An empty name means the temporary folder itself, which exists but cannot be read as a file.
    QTest::newRow("directory") << "" << "Cannot open file %1.";
    QTest::newRow("over capacity") << "big.txt" << "Text exceeds memo capacity.";
}

void CommandsTest::loadErrorsKeepTheText()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    // One character more than the capacity of 99 set below.
    writeBytes(m_dir.filePath("big.txt"), QByteArray(100, 'b'));
    m_form->SourceMemo->setCapacity(99);
    m_form->SourceMemo->setPlainText(QStringLiteral("kept"));
    const QString path = file.isEmpty() ? m_dir.path() : m_dir.filePath(file);
    answerDialogs(path);
    QTest::mouseClick(m_form->FlatSpeedButton4, Qt::LeftButton);
    // Comparing the whole list also proves that no second box came. A message without %1 goes
    // round arg(), which warns when it finds no place marker.
    QCOMPARE(m_reported, QStringList {message.contains(u'%') ? message.arg(path) : message});
    QCOMPARE(m_form->SourceMemo->toPlainText(), QStringLiteral("kept"));
    QVERIFY(changeHandlerAttached());
}

void CommandsTest::dialogsRememberTheLastFile()
{
    writeBytes(m_dir.filePath("a.txt"), "a");
    answerDialogs(m_dir.filePath("a.txt"));
    m_form->FlatSpeedButton4Click();
    // The dialogs are cancelled from here on, and a cancelled one must not forget the name: the
    // third still proposes a.txt.
    answerDialogs(std::nullopt);
    m_form->FlatSpeedButton4Click();
    m_form->FlatSpeedButton4Click();
    QCOMPARE(m_asked, (QStringList {QString(), m_dir.filePath("a.txt"), m_dir.filePath("a.txt")}));
    QCOMPARE(m_form->Save->FileName, QString()); // each dialog its own
    QCOMPARE(m_form->Open->nameFilters(), (QStringList {"Text Files (*.txt)", "All Files (*)"}));
    // The comparison is case-sensitive and the lists do differ: "All Files" in Open, "All files"
    // in Save.
    QCOMPARE(m_form->Save->nameFilters(), (QStringList {"Text Files (*.txt)", "All files (*)"}));
}

void CommandsTest::toFileSavesTheOutput()
{
    m_form->SourceMemo->setPlainText(QStringLiteral("Hello\nWorld"));
    m_form->LeetText->setChecked(true);
    m_form->FlatSpeedButton1Click();
    // The name has no extension, and none is added to it.
    answerDialogs(m_dir.filePath("saved"));
    m_form->FlatSpeedButton5Click();
    QCOMPARE(readBytes(m_dir.filePath("saved")), QByteArray("H3ll0\r\nW0rld\r\n"));

    // The file still holds 14 bytes from the first save. An empty output has to replace them, not
    // be skipped as To Clipboard skips it.
    m_form->SourceMemo->setPlainText(QString());
    m_form->FlatSpeedButton1Click();
    m_form->FlatSpeedButton5Click();
    QVERIFY(QFile::exists(m_dir.filePath("saved")));
    QCOMPARE(readBytes(m_dir.filePath("saved")), QByteArray()); // an empty output, 0 bytes
}

void CommandsTest::toFileErrorIsReported()
{
    const QString target = m_dir.filePath("no/such/folder.txt");
    answerDialogs(target);
    QTest::mouseClick(m_form->FlatSpeedButton5, Qt::LeftButton);
    QCOMPARE(m_reported, QStringList {"Cannot create file " + target + "."});
    QVERIFY(m_form->isVisible());
}

// From Clipboard replaces the whole input; the other three paste at the caret or over the
// selection. The expected results below differ for that reason.
enum class PastePath { FromClipboard, CtrlV, ShiftInsert, ContextMenuPaste };
Q_DECLARE_METATYPE(PastePath)

namespace {

void paste(ShownForm& form, PastePath path)
{
    switch (path) {
    case PastePath::FromClipboard: QTest::mouseClick(form.FlatSpeedButton2, Qt::LeftButton); break;
    case PastePath::CtrlV: QTest::keyClick(form.SourceMemo, Qt::Key_V, Qt::ControlModifier); break;
    case PastePath::ShiftInsert: QTest::keyClick(form.SourceMemo, Qt::Key_Insert, Qt::ShiftModifier); break;
    case PastePath::ContextMenuPaste:
        // As the menu's action does: from an event of the loop.
        QMetaObject::invokeMethod(form.SourceMemo, &TFlatMemo::paste, Qt::QueuedConnection);
        // Runs the queued call; without it the paste would come after the test's checks.
        QCoreApplication::processEvents();
        break;
    }
}

// Shared by two tests, which both fetch the column by the name path.
void addPastePaths()
{
    QTest::addColumn<PastePath>("path");
    QTest::newRow("From Clipboard") << PastePath::FromClipboard;
    QTest::newRow("Ctrl+V") << PastePath::CtrlV;
    QTest::newRow("Shift+Insert") << PastePath::ShiftInsert;
    QTest::newRow("context menu") << PastePath::ContextMenuPaste;
}

} // namespace

void CommandsTest::pasteFromAnEmptyClipboard_data()
{
    addPastePaths();
}

void CommandsTest::pasteFromAnEmptyClipboard()
{
    // A clipboard that nobody owns offers no format at all.
    QFETCH(PastePath, path);
    m_form->SourceMemo->setPlainText(QStringLiteral("kept"));
    m_form->SourceMemo->moveCaret(QTextCursor::End);
    m_form->Auto->setChecked(true);
    QApplication::clipboard()->setMimeData(new QMimeData);
    GaugeRecorder counter(*m_form);
    paste(*m_form, path);
    // From Clipboard replaces the input even with nothing, so it empties the pane; a paste of
    // nothing leaves the text alone.
    const QString expected = path == PastePath::FromClipboard ? QString() : QStringLiteral("kept");
    QCOMPARE(m_form->SourceMemo->text(), expected);
    QCOMPARE(counter.runs(), 0);
    QVERIFY(m_reported.isEmpty());
}

void CommandsTest::pasteBeyondTheCapacity_data()
{
    addPastePaths();
}

void CommandsTest::pasteBeyondTheCapacity()
{
    QFETCH(PastePath, path);
    m_form->SourceMemo->setCapacity(10);
    m_form->SourceMemo->setPlainText(QStringLiteral("12345"));
    m_form->SourceMemo->moveCaret(QTextCursor::End);
    m_form->Auto->setChecked(true);
    GaugeRecorder counter(*m_form);

    // 11 characters are one too many even where they replace the text, and a paste behind 12345
    // would make 16.
    QApplication::clipboard()->setText(QStringLiteral("12345678901"));
    paste(*m_form, path);
    QCOMPARE(m_reported, QStringList {"Text exceeds memo capacity."});
    QCOMPARE(m_form->SourceMemo->text(), QStringLiteral("12345")); // From Clipboard too: nothing is lost
    QCOMPARE(m_form->SourceMemo->caretPosition(), 5);
    QVERIFY(!m_form->SourceMemo->hasSelection());
    QCOMPARE(counter.runs(), 0);

    // Text that just fits, in place of a selection, is taken.
    m_reported.clear();
    m_form->SourceMemo->setPlainText(QStringLiteral("abcdef"));
    // The selection makes room: 6 - 6 + 10 is just the capacity, while 10 more without a selection
    // would make 16.
    m_form->SourceMemo->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("0123456789"));
    // The recorder from above is used again, so its positions are cleared to count the paste
    // alone.
    counter.positions.clear();
    paste(*m_form, path);
    QVERIFY(m_reported.isEmpty());
    QCOMPARE(m_form->SourceMemo->text(), QStringLiteral("0123456789"));
    QCOMPARE(counter.runs(), 1);
}

void CommandsTest::codePointsLeaveAsTheyCame_data()
{
    QTest::addColumn<QString>("text");
    // In this row and the next, Qt's QTextDocument::toPlainText() would give a plain space and a
    // line break, so text taken out that way would not come back as it went in.
    QTest::newRow("no-break space") << QStringLiteral("a\u00a0b");
    QTest::newRow("line separator") << QStringLiteral("a\u2028b");
    QTest::newRow("narrow no-break space") << QStringLiteral("1\u202f000");
    QTest::newRow("zero width joiner family") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    QTest::newRow("soft hyphen") << QStringLiteral("co\u00adop");
    // A byte-order mark has its special meaning at the very start of a text; here it is a
    // character to keep.
    QTest::newRow("byte-order mark inside") << QStringLiteral("x\ufeffy");
    // Qt's text document uses this character for embedded objects, but here it is text like any
    // other.
    QTest::newRow("object replacement") << QStringLiteral("\ufffc");
    QTest::newRow("right-to-left mark") << QStringLiteral("\u05e9\u200f!");
    QTest::newRow("tab and form feed") << QStringLiteral("a\tb\fc");
    QTest::newRow("private use and astral") << QStringLiteral("\ue000\U0010FFFD\U0001D11E");
}

void CommandsTest::codePointsLeaveAsTheyCame()
{
    QFETCH(QString, text);
    // Both lines already end with a break, so a conversion without options gives exactly the input
    // again and one string serves for both comparisons.
    const QString lines = text + u'\n' + text + u'\n';

    // Load, convert with no option, save.
    writeBytes(m_dir.filePath("in.txt"), lines.toUtf8());
    answerDialogs(m_dir.filePath("in.txt"));
    m_form->FlatSpeedButton4Click();
    m_form->FlatSpeedButton1Click();
    answerDialogs(m_dir.filePath("out.txt"));
    m_form->FlatSpeedButton5Click();
    QByteArray saved = lines.toUtf8();
    saved.replace("\n", "\r\n");
    QCOMPARE(readBytes(m_dir.filePath("out.txt")), saved);

    // Paste, convert, copy.
    QApplication::clipboard()->setText(lines);
    m_form->FlatSpeedButton2Click();
    m_form->FlatSpeedButton1Click();
    m_form->FlatSpeedButton3Click();
    QCOMPARE(QApplication::clipboard()->text(), lines);
    QVERIFY(m_reported.isEmpty());
}

enum class Replacement { FromClipboardPicture, FromClipboardHtmlOnly, FromClipboardNothing, FromFile };
Q_DECLARE_METATYPE(Replacement)

void CommandsTest::replacingTheInputIsOneUndoableStep_data()
{
    QTest::addColumn<Replacement>("replacement");
    QTest::addColumn<QString>("replaced"); // what the pane shows after the command
    QTest::newRow("From Clipboard, a picture") << Replacement::FromClipboardPicture << QString();
    // HTML is not turned into text: without plain text in the offer the input is emptied.
    QTest::newRow("From Clipboard, HTML only") << Replacement::FromClipboardHtmlOnly << QString();
    QTest::newRow("From Clipboard, nothing") << Replacement::FromClipboardNothing << QString();
    QTest::newRow("From File") << Replacement::FromFile << QStringLiteral("loaded\ntext");
}

void CommandsTest::replacingTheInputIsOneUndoableStep()
{
    QFETCH(Replacement, replacement);
    QFETCH(QString, replaced);
    TFlatMemo* input = m_form->SourceMemo;
    input->setFocus();
    // Typed before Auto is ticked, so these keys convert nothing.
    QTest::keyClicks(input, QStringLiteral("the user's text"));
    m_form->LeetText->setChecked(true);
    m_form->Auto->setChecked(true);
    auto* offer = new QMimeData;
    switch (replacement) {
    case Replacement::FromClipboardPicture: offer->setImageData(QImage(4, 4, QImage::Format_RGB32)); break;
    case Replacement::FromClipboardHtmlOnly: offer->setHtml(QStringLiteral("<b>bold</b>")); break;
    // The offer stays without a format, which suits the nothing row and From File, where the
    // clipboard plays no part.
    default: break;
    }
    QApplication::clipboard()->setMimeData(offer);
    if (replacement == Replacement::FromFile) {
        writeBytes(m_dir.filePath("in.txt"), "loaded\r\ntext");
        answerDialogs(m_dir.filePath("in.txt"));
        QTest::mouseClick(m_form->FlatSpeedButton4, Qt::LeftButton);
    } else {
        QTest::mouseClick(m_form->FlatSpeedButton2, Qt::LeftButton);
    }
    QCOMPARE(input->text(), replaced);

    // Created after the replacement, so that the undo alone is counted.
    GaugeRecorder counter(*m_form);
    input->setFocus();
    QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier);
    // A single undo has to be enough; if emptying and inserting were separate steps, it would
    // leave the pane empty after a load.
    QCOMPARE(input->text(), QStringLiteral("the user's text"));
    QCOMPARE(counter.runs(), 1); // an undo is a change of the user's
    QCOMPARE(m_form->ResultMemo->text(), QStringLiteral("th3 us3r's t3xt\n"));
    QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); // and redone
    QCOMPARE(input->text(), replaced);
}

void CommandsTest::dropBeyondTheCapacityIsRefused()
{
    TFlatMemo* input = m_form->SourceMemo;
    input->setCapacity(10);
    input->setPlainText(QStringLiteral("12345"));
    input->moveCaret(QTextCursor::End);
    input->setFocus();
    m_form->LeetText->setChecked(true);
    m_form->Auto->setChecked(true);
    // Drag and drop events of a scroll area arrive at its viewport.
    QWidget* target = input->viewport();
    const QPoint at(5, 5);
    const auto drop = [&](const QString& text) {
        // The events hold only a pointer to the offer, so it has to outlive all three of them.
        QMimeData offer;
        offer.setText(text);
        QDragEnterEvent enter(at, Qt::CopyAction, &offer, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &offer, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent dropped(at, Qt::CopyAction, &offer, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        // Both are needed: a source looks at the action to learn what became of its text, and
        // after a move it would delete it.
        return dropped.isAccepted() && dropped.dropAction() != Qt::IgnoreAction;
    };

    // 5 + 6 characters are 11, one over the capacity.
    QVERIFY(!drop(QStringLiteral("abcdef"))); // the source hears the drop was refused
    QVERIFY(m_reported.isEmpty());            // and the box comes once the drop is over
    QCoreApplication::processEvents();
    QCOMPARE(m_reported, QStringList {"Text exceeds memo capacity."});
    QCOMPARE(input->text(), QStringLiteral("12345"));

    // The pane goes on as before: a key converts, and one undo takes one edit.
    GaugeRecorder counter(*m_form);
    QTest::keyClick(input, Qt::Key_E);
    QCOMPARE(counter.runs(), 1);
    QCOMPARE(m_form->ResultMemo->text(), QStringLiteral("123453\n"));
    QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(input->text(), QStringLiteral("12345"));

    QVERIFY(drop(QStringLiteral("abcde"))); // what fits is taken
    // 5 + 5 fill the capacity exactly. Only the size is compared, as the place of the new text
    // depends on the drop point.
    QCOMPARE(input->text().size(), 10);
}

// Each handler shows its own failure in the error box and returns: none
// lets an exception out to Qt, which cannot carry one.
void CommandsTest::handlersReportTheirOwnFailures()
{
    // Turns an exception that gets out into false and a warning with the handler's name, so the
    // log tells which one failed.
    const auto runs = [](const char* what, const std::function<void()>& handler) {
        try {
            handler();
        } catch (const std::exception& error) {
            qWarning("%s let out: %s", what, error.what());
            return false;
        }
        return true;
    };
    answerDialogs(m_dir.filePath("vanished.txt"));
    QVERIFY(runs("From File", [this] { m_form->runHandler("FlatSpeedButton4Click"); }));
    answerDialogs(m_dir.filePath("no/such/folder.txt"));
    QVERIFY(runs("To File", [this] { m_form->runHandler("FlatSpeedButton5Click"); }));
    // Throws at the first number drawn, so the conversion breaks off inside the handler. The
    // return type is written out because a body that only throws would otherwise give void.
    m_form->randomGenerator() = quorbit::ZibblyRandom([]() -> std::uint32_t { throw std::bad_alloc(); });
    m_form->ZibblyCase->setChecked(true);
    m_form->SourceMemo->setPlainText(QStringLiteral("text"));
    QVERIFY(runs("Make it Z1bbLy", [this] { m_form->runHandler("FlatSpeedButton1Click"); }));
    QCOMPARE(m_reported, (QStringList {"Cannot open file " + m_dir.filePath("vanished.txt") + ".",
                                       "Cannot create file " + m_dir.filePath("no/such/folder.txt") + ".",
                                       "Out of memory."}));
    // ZibblyCase is still ticked, so the key typed by the next check draws numbers again and needs
    // a working generator.
    m_form->randomGenerator() = quorbit::ZibblyRandom();
    QVERIFY(changeHandlerAttached()); // From File attached it again
}

void CommandsTest::droppedFilesLoadAsFromFile_data()
{
    QTest::addColumn<bool>("onThePane"); // or elsewhere on the window
    // Names in the temporary folder; an empty one stands for the folder itself.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("input");     // what the pane holds after
    QTest::addColumn<QString>("message");   // the error box's, if any
    QTest::newRow("a file on the pane") << true << QStringList {"in.txt"} << "loaded\ntext" << QString();
    QTest::newRow("a file on the window") << false << QStringList {"in.txt"} << "loaded\ntext" << QString();
    // big.txt would bring the capacity message, so the empty message shows that only the first
    // file was loaded.
    QTest::newRow("several: the first") << true << QStringList {"in.txt", "big.txt"} << "loaded\ntext" << QString();
    QTest::newRow("a folder") << true << QStringList {""} << "kept" << "Cannot open file %1.";
    QTest::newRow("over capacity") << true << QStringList {"big.txt"} << "kept" << "Text exceeds memo capacity.";
}

// A file dropped from a file manager is loaded as From File loads one:
// the same decoding, checks and boxes, one conversion with Auto-Zibbly;
// no file's name is inserted as text.
void CommandsTest::droppedFilesLoadAsFromFile()
{
    QFETCH(bool, onThePane);
    QFETCH(QStringList, files);
    QFETCH(QString, input);
    QFETCH(QString, message);
    writeBytes(m_dir.filePath("in.txt"), "loaded\r\ntext");
    writeBytes(m_dir.filePath("big.txt"), QByteArray(100, 'b'));
    m_form->SourceMemo->setCapacity(99);
    m_form->SourceMemo->setPlainText(QStringLiteral("kept"));
    m_form->LeetText->setChecked(true);
    m_form->Auto->setChecked(true);
    QList<QUrl> urls;
    for (const QString& file : files)
        urls.append(QUrl::fromLocalFile(file.isEmpty() ? m_dir.path() : m_dir.filePath(file)));
    QMimeData offer;
    offer.setUrls(urls);
    QWidget* target = onThePane ? m_form->SourceMemo->viewport() : static_cast<QWidget*>(m_form.get());
    // The second point is in the form's coordinates, for a drop elsewhere on the window.
    const QPoint at = onThePane ? QPoint(5, 5) : QPoint(280, 400);
    QDragEnterEvent enter(at, Qt::CopyAction, &offer, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // In a real drag, a target that does not accept the enter event gets no drop.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &offer, Qt::LeftButton, Qt::NoModifier);
    GaugeRecorder counter(*m_form);
    QApplication::sendEvent(target, &drop);
    // A file drop is accepted even if loading then fails, and the failure shows in the box; text
    // over the capacity is refused instead.
    QVERIFY(drop.isAccepted());
    // Lets anything put off until the drop is over run before the results are compared.
    QCoreApplication::processEvents();
    QCOMPARE(m_form->SourceMemo->text(), input);
    QCOMPARE(m_reported, message.isEmpty() ? QStringList() : QStringList {message.arg(m_dir.path())});
    QCOMPARE(counter.runs(), message.isEmpty() ? 1 : 0);
    QVERIFY(changeHandlerAttached());
}

void CommandsTest::fileOpenedAtStart()
{
    writeBytes(m_dir.filePath("start.txt"), "Hello\n");
    m_form->LeetText->setChecked(true);
    m_form->Auto->setChecked(true);
    m_form->openFile(m_dir.filePath("start.txt"));
    QCOMPARE(m_form->SourceMemo->text(), QStringLiteral("Hello\n"));
    // The break at the end of the file adds no empty line to the output.
    QCOMPARE(m_form->ResultMemo->text(), QStringLiteral("H3ll0\n"));
    m_form->openFile(m_dir.filePath("vanished.txt"));
    QCOMPARE(m_reported, QStringList {"Cannot open file " + m_dir.filePath("vanished.txt") + "."});
}

QUORBIT_TEST_MAIN(CommandsTest)

#include "CommandsTest.moc"
