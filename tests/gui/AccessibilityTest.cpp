// The window without a mouse: its shortcuts and the screen reader's
// actions run exactly what the clicks run, and every control shows a
// screen reader its role, name, description, value and actions. Also the
// pictures on a screen of twice the density.

#include "FormTestSupport.h"
#include "UrlRecorder.h"
#include "platform/TFileDialog.h"

#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

// Every command has an entry in run() with its control and its shortcut. A new one must be added
// there too, or the lookup throws.
enum class Command { Convert, FromClipboard, ToClipboard, FromFile, ToFile, Help };
enum class Way { Keys, ScreenReaderAction };

} // namespace

// The data tables keep their values as QVariant, and these declarations let the types stand in a
// column.
Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(QAccessible::Role)
Q_DECLARE_METATYPE(QAccessible::TextBoundaryType)

class AccessibilityTest : public FormTest
{
    Q_OBJECT

private slots:
    void init();

    void commandsWithoutTheMouse_data();
    void commandsWithoutTheMouse();
    void ctrlQClosesTheWindow();
    void screenReaderSees_data();
    void screenReaderSees();
    void backgroundIsANamelessGraphic();
    void gaugeHasAValue();
    void panesCountCharactersNotUnits();
    void paneUnitsAroundACharacter_data();
    void paneUnitsAroundACharacter();
    void linksActAsClicks();
    void denseScreenShowsTwiceTheArtwork_data();
    void denseScreenShowsTwiceTheArtwork();

private:
    // Looks the control up by its object name, so renaming a control in the form breaks the tests
    // that use it. An unknown name gives null. Qt owns the interface returned, and callers must
    // not delete it.
    QAccessibleInterface* readerView(const char* name) const
    {
        return QAccessible::queryAccessibleInterface(m_form->findChild<QWidget*>(QLatin1String(name)));
    }
    void run(Command command, Way way);

    // One folder serves all tests of the class, so a file written by one is still there for the
    // next.
    QTemporaryDir m_dir;
    QStringList m_dialogsShown;
};

void AccessibilityTest::init()
{
    // This init() hides the one of the base class, which sets up m_form, so it has to be called
    // first.
    FormTest::init();
    // Shortcuts are sent to the widget that has the focus, and there is none until the window is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_dialogsShown.clear();
    // This answers each file dialog in place of the user, with the same path for loading and
    // saving, and notes which dialog asked.
    TFileDialog::setAnswerer([this](const TFileDialog& dialog) {
        m_dialogsShown.append(dialog.objectName());
        return std::optional<QString>(m_dir.filePath(QStringLiteral("file.txt")));
    });
}

// Both ways lead to the same command. A shortcut goes to whichever widget has the focus, while a
// screen reader's action goes straight to the control.
void AccessibilityTest::run(Command command, Way way)
{
    static const std::map<Command, std::pair<const char*, QKeySequence>> Controls {
        {Command::Convert, {"FlatSpeedButton1", QKeySequence(Qt::CTRL | Qt::Key_Return)}},
        {Command::FromClipboard, {"FlatSpeedButton2", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)}},
        {Command::ToClipboard, {"FlatSpeedButton3", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)}},
        {Command::FromFile, {"FlatSpeedButton4", QKeySequence(Qt::CTRL | Qt::Key_O)}},
        {Command::ToFile, {"FlatSpeedButton5", QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {Command::Help, {"Image2", QKeySequence(Qt::Key_F1)}},
    };
    const auto& [control, keys] = Controls.at(command);
    // The keys are not sent to the window itself, because a text pane with the focus could take
    // them for its own editing. Sending them to the pane shows that the command still gets them.
    if (way == Way::Keys)
        QTest::keySequence(QApplication::focusWidget(), keys);
    else
        readerView(control)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

void AccessibilityTest::commandsWithoutTheMouse_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("focusOnOutput");
    for (const Way way : {Way::Keys, Way::ScreenReaderAction}) {
        const char* wayName = way == Way::Keys ? "keys" : "reader";
        for (const auto& [command, name] : std::initializer_list<std::pair<Command, const char*>> {
                 {Command::Convert, "convert"}, {Command::FromClipboard, "from clipboard"},
                 {Command::ToClipboard, "to clipboard"}, {Command::FromFile, "from file"},
                 {Command::ToFile, "to file"}, {Command::Help, "help"}}) {
            QTest::addRow("%s, %s", name, wayName) << command << way << false;
            // The row with the output pane focused exists for the keys only, since a screen
            // reader's action does not depend on the focus. That makes three rows for each
            // command.
            if (way == Way::Keys)
                QTest::addRow("%s, %s, output pane focused", name, wayName) << command << way << true;
        }
    }
}

void AccessibilityTest::commandsWithoutTheMouse()
{
    QFETCH(Command, command);
    QFETCH(Way, way);
    QFETCH(bool, focusOnOutput);
    UrlRecorder urls;
    // The input pane, the clipboard and the file each hold a different text, so the text that
    // turns up shows which command ran.
    m_form->SourceMemo->setPlainText(QStringLiteral("Hello"));
    m_form->LeetText->setChecked(true);
    (focusOnOutput ? m_form->ResultMemo : m_form->SourceMemo)->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("from the clipboard"));
    writeBytes(m_dir.filePath(QStringLiteral("file.txt")), "from a file");

    run(command, way);
    // The results are waited for, since a shortcut or an action may take effect only once the
    // event loop has run.
    switch (command) {
    case Command::Convert: QTRY_COMPARE(m_form->ResultMemo->text(), QStringLiteral("H3ll0\n")); break;
    case Command::FromClipboard:
        QTRY_COMPARE(m_form->SourceMemo->text(), QStringLiteral("from the clipboard"));
        break;
    case Command::ToClipboard:
        // The output pane was still empty at the first run above, so the input is converted now
        // and the command run again.
        m_form->FlatSpeedButton1Click();
        run(command, way);
        QTRY_COMPARE(QApplication::clipboard()->text(), QStringLiteral("H3ll0\n"));
        break;
    case Command::FromFile: QTRY_COMPARE(m_form->SourceMemo->text(), QStringLiteral("from a file")); break;
    case Command::ToFile:
        // The name noted by the answerer shows that the dialog for saving came up, and that it
        // came up once.
        QTRY_COMPARE(m_dialogsShown, QStringList {"Save"});
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("file.txt"))));
        break;
    case Command::Help:
        QTRY_COMPARE(urls.opened, QStringList {TForm1::helpPageUrl(QCoreApplication::applicationFilePath())});
        break;
    }
    // No command may close the window as a side effect. That is left to Ctrl+Q, tested below.
    QVERIFY(m_form->isVisible());
}

void AccessibilityTest::ctrlQClosesTheWindow()
{
    m_form->SourceMemo->setFocus();
    // The input pane has the focus and gets the keys first, so this also shows that it passes them
    // on.
    QTest::keySequence(m_form->SourceMemo, QKeySequence(Qt::CTRL | Qt::Key_Q));
    QTRY_VERIFY(!m_form->isVisible());
}

// An empty actions column means that the control must offer no press action. An empty keys column
// means only that nothing is checked: the help picture has none here, although F1 runs it.
void AccessibilityTest::screenReaderSees_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("keys");
    const QStringList press {QAccessibleActionInterface::pressAction()};
    QTest::newRow("input") << "SourceMemo" << QAccessible::EditableText << "Input text" << "Input text"
                           << QStringList() << "";
    QTest::newRow("output") << "ResultMemo" << QAccessible::EditableText << "Output text" << "Output text"
                            << QStringList() << "";
    QTest::newRow("convert") << "FlatSpeedButton1" << QAccessible::Button << "Make it Z1bbLy"
                             << "Click here to convert the input text with the ticked options" << press
                             << "Ctrl+Return";
    QTest::newRow("from clipboard") << "FlatSpeedButton2" << QAccessible::Button << "From Clipboard"
                                    << "Click here to paste text from Clipboard" << press << "Ctrl+Shift+V";
    QTest::newRow("to clipboard") << "FlatSpeedButton3" << QAccessible::Button << "To Clipboard"
                                  << "Click here to copy output text to Clipboard" << press << "Ctrl+Shift+C";
    QTest::newRow("from file") << "FlatSpeedButton4" << QAccessible::Button << "From File"
                               << "Click here to load input text from file" << press << "Ctrl+O";
    QTest::newRow("to file") << "FlatSpeedButton5" << QAccessible::Button << "To File"
                             << "Click here to save output text to file" << press << "Ctrl+S";
    QTest::newRow("help") << "Image2" << QAccessible::Link << "Help" << "Click here for help" << press << "";
    QTest::newRow("gauge") << "FlatGauge1" << QAccessible::ProgressBar << "Job progress" << "Job progress"
                           << QStringList() << "";
    QTest::newRow("mail") << "ASLink1" << QAccessible::Link << "quorbit@example.org" << "Send me a mail" << press
                          << "";
    QTest::newRow("home page") << "ASLink2" << QAccessible::Link << "www.example.org/quorbit"
                               << "Visit my homepage" << press << "";
}

void AccessibilityTest::screenReaderSees()
{
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QStringList, actions);
    QFETCH(QString, keys);
    // The temporary byte array lives until the call has returned, so the pointer into it stays
    // valid for the lookup.
    QAccessibleInterface* view = readerView(control.toLatin1().constData());
    QVERIFY(view);
    QCOMPARE(view->role(), role);
    QCOMPARE(view->text(QAccessible::Name), name);
    QCOMPARE(view->text(QAccessible::Description), description);
    QAccessibleActionInterface* acting = view->actionInterface();
    // A control without an action interface counts as one with an empty list.
    const QStringList named = acting ? acting->actionNames() : QStringList();
    // Other actions may be offered besides the expected ones, so each is looked up and the lists
    // are not compared as a whole.
    for (const QString& action : actions)
        QVERIFY2(named.contains(action), qPrintable(named.join(u',')));
    if (actions.isEmpty())
        QVERIFY(!named.contains(QAccessibleActionInterface::pressAction()));
    // The rows with keys also expect the press action, and the loop above has ended the test if it
    // was missing, so the interface is not null here.
    if (!keys.isEmpty())
        QCOMPARE(acting->keyBindingsForAction(QAccessibleActionInterface::pressAction()), QStringList {keys});
    QVERIFY(!view->state().invisible);
}

void AccessibilityTest::backgroundIsANamelessGraphic()
{
    QAccessibleInterface* view = readerView("Image1");
    QCOMPARE(view->role(), QAccessible::Graphic);
    QCOMPARE(view->text(QAccessible::Name), QString());
    // Either answer is right for a mere decoration: no action interface, or one that offers
    // nothing.
    QVERIFY(!view->actionInterface() || view->actionInterface()->actionNames().isEmpty());
    QVERIFY(readerView("ResultMemo")->state().readOnly);
    QVERIFY(!readerView("SourceMemo")->state().readOnly);
}

// The gauge tells a screen reader where it stands. (That it announces every
// step is seen on the desktop's accessibility bus: offscreen Qt has none.)
void AccessibilityTest::gaugeHasAValue()
{
    QAccessibleInterface* view = readerView("FlatGauge1");
    QAccessibleValueInterface* value = view->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->minimumValue().toInt(), 0);
    QCOMPARE(value->maximumValue().toInt(), 100);
    QCOMPARE(value->currentValue().toInt(), 0);
    // The interface was fetched before the position changes, so it must read the gauge anew each
    // time and keep no copy of the value.
    m_form->FlatGauge1->setPosition(35);
    QCOMPARE(value->currentValue().toInt(), 35);
    // The text form carries the percent sign, while the value interface gives the bare number.
    QCOMPARE(view->text(QAccessible::Value), QStringLiteral("35%"));
}

// The press action must open the same addresses, with the same prefixes, as a mouse click on the
// links does.
void AccessibilityTest::linksActAsClicks()
{
    UrlRecorder urls;
    readerView("ASLink1")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    readerView("ASLink2")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(urls.opened, (QStringList {"mailto:quorbit@example.org", "http://www.example.org/quorbit"}));
}

void AccessibilityTest::denseScreenShowsTwiceTheArtwork_data()
{
    QTest::addColumn<QString>("picture");
    QTest::newRow("background") << "Image1";
    QTest::newRow("help picture") << "Image2";
}

// Drawn at a device pixel ratio of 2, a picture shows its 2x artwork pixel
// for pixel, not its 1x artwork blown up; at 1 it shows the 1x artwork.
void AccessibilityTest::denseScreenShowsTwiceTheArtwork()
{
    QFETCH(QString, picture);
    auto* image = m_form->findChild<TImage*>(picture);
    const QImage& dense = image->shownImage2x();
    // The artwork for the dense screen has twice the pixels in each direction, so four times as
    // many in all.
    QCOMPARE(dense.size(), image->shownImage().size() * 2);
    for (const int ratio : {1, 2}) {
        // The canvas has ratio times the widget's pixels each way, and the device pixel ratio set
        // next keeps the drawing coordinates those of the widget. A widget of 100 by 50 gets 200
        // by 100 pixels at ratio 2.
        QImage canvas(image->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, so the see-through parts of the
        // picture stay transparent on the canvas.
        image->render(&canvas, {}, {}, QWidget::DrawChildren);
        canvas.setDevicePixelRatio(1);
        const QImage& artwork = ratio == 2 ? dense : image->shownImage();
        // The widget may be larger than its picture, so only the artwork's area is cut out. Both
        // sides are brought to the same format, because images of different formats do not compare
        // as equal.
        const QImage drawn = canvas.convertToFormat(QImage::Format_ARGB32).copy(QRect(QPoint(), artwork.size()));
        QVERIFY2(drawn == artwork.convertToFormat(QImage::Format_ARGB32),
                 qPrintable(QStringLiteral("ratio %1, %2 drawn, %3 artwork").arg(ratio)
                                .arg(QDebug::toString(drawn.size()), QDebug::toString(artwork.size()))));
    }
}

namespace {

// This character lies beyond the first 65536 code points, so it takes two UTF-16 units but counts
// as one character.
const QString Emoji = QStringLiteral("\U0001F600");

} // namespace

// AT-SPI counts characters, Qt UTF-16 units: three emoji and "abc" are six
// characters, every offset a screen reader reads or sets counts them so.
void AccessibilityTest::panesCountCharactersNotUnits()
{
    TFlatMemo* input = m_form->SourceMemo;
    // The text has 9 characters in 13 units: three emoji, "abc", the line break, one emoji and
    // "d". An offset counted in units would be off by one for each emoji before it.
    input->setPlainText(Emoji + Emoji + Emoji + QStringLiteral("abc\n") + Emoji + QStringLiteral("d"));
    input->moveCaret(QTextCursor::End);
    QAccessibleTextInterface* text = readerView("SourceMemo")->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 9);
    QCOMPARE(text->cursorPosition(), 9);
    QCOMPARE(text->text(3, 4), QStringLiteral("a"));
    QCOMPARE(text->text(0, 1), Emoji);
    // Character 5 is the "c", after three emoji, "a" and "b". The end offset is not included, so 9
    // reaches through the "d".
    QCOMPARE(text->text(5, 9), QStringLiteral("c\n") + Emoji + QStringLiteral("d"));
    // An end of -1 stands for the end of the text.
    QCOMPARE(text->text(0, -1), input->text());

    text->setCursorPosition(8);
    // Eight characters lie before the caret: four emoji with 8 units, and "abc" with the line
    // break for 4 more.
    QCOMPARE(input->caretPosition(), 12); // after the second line's emoji
    QCOMPARE(text->cursorPosition(), 8);
    // The first argument is the number of the selection, and a pane has just one. Characters 1 to
    // 3 are units 2 to 6, the second and third emoji.
    text->setSelection(0, 1, 3);
    QCOMPARE(input->selectedText(), Emoji + Emoji);
    // Neither value is a possible offset, so a call that leaves them unset is noticed.
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(1, 3));
    QCOMPARE(text->selectionCount(), 1);
    QVERIFY(text->characterRect(2).isValid());

    QAccessibleEditableTextInterface* editable = readerView("SourceMemo")->editableTextInterface();
    QVERIFY(editable);
    editable->insertText(3, QStringLiteral("x"));
    QCOMPARE(input->text(), Emoji + Emoji + Emoji + QStringLiteral("xabc\n") + Emoji + QStringLiteral("d"));
    // One character goes, which means both units of the second emoji. Removing a single unit would
    // leave half a character in the text.
    editable->deleteText(1, 2);
    QCOMPARE(input->text(), Emoji + Emoji + QStringLiteral("xabc\n") + Emoji + QStringLiteral("d"));
    // After the two edits above, character 7 is the emoji on the second line. Replacing it with
    // "e" keeps the count at 9 but saves one unit.
    editable->replaceText(7, 8, QStringLiteral("e"));
    QCOMPARE(input->text(), Emoji + Emoji + QStringLiteral("xabc\ned"));
    QCOMPARE(text->characterCount(), 9);

    // The output pane reads so too, and takes no edit.
    m_form->ResultMemo->setPlainText(Emoji + QStringLiteral("z"));
    QCOMPARE(readerView("ResultMemo")->textInterface()->characterCount(), 2);
    // A pane that cannot be edited offers no editing interface at all, so a screen reader has no
    // call to try.
    QVERIFY(!readerView("ResultMemo")->editableTextInterface());
}

// Offsets count characters: emoji at 0 and 1, a blank at 2, "go" from 3, "on" from 6, the line
// break at 8, the last emoji at 9 and "x" at 10. Each end is one past the last character of the
// unit.
void AccessibilityTest::paneUnitsAroundACharacter_data()
{
    QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("at");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // The text: Emoji Emoji " go on\n" Emoji "x"
    QTest::newRow("character, an emoji") << QAccessible::CharBoundary << 1 << Emoji << 1 << 2 << Emoji << " ";
    QTest::newRow("character after emoji") << QAccessible::CharBoundary << 3 << "g" << 3 << 4 << " " << "o";
    // Offset 4 is the "o" inside "go", and the whole word from 3 to 5 is returned. The blanks
    // beside it count as units of their own.
    QTest::newRow("word") << QAccessible::WordBoundary << 4 << "go" << 3 << 5 << " " << " ";
    // The line break belongs to the line it ends, so the first line runs from 0 to 9. It has no
    // line before it, which gives an empty text.
    QTest::newRow("line") << QAccessible::LineBoundary << 2 << Emoji + Emoji + " go on\n" << 0 << 9 << ""
                          << Emoji + "x";
    QTest::newRow("second line") << QAccessible::LineBoundary << 10 << Emoji + "x" << 9 << 11
                                 << Emoji + Emoji + " go on\n" << "";
}

void AccessibilityTest::paneUnitsAroundACharacter()
{
    QFETCH(QAccessible::TextBoundaryType, boundary);
    QFETCH(int, offset);
    QFETCH(QString, at);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, before);
    QFETCH(QString, after);
    m_form->SourceMemo->setPlainText(Emoji + Emoji + QStringLiteral(" go on\n") + Emoji + QStringLiteral("x"));
    QAccessibleTextInterface* text = readerView("SourceMemo")->textInterface();
    int unitStart = -1;
    int unitEnd = -1;
    QCOMPARE(text->textAtOffset(offset, boundary, &unitStart, &unitEnd), at);
    QCOMPARE(std::pair(unitStart, unitEnd), std::pair(start, end));
    // Only the offsets of the unit at the position are compared. The last two calls just need
    // somewhere to write theirs.
    QCOMPARE(text->textBeforeOffset(offset, boundary, &unitStart, &unitEnd), before);
    QCOMPARE(text->textAfterOffset(offset, boundary, &unitStart, &unitEnd), after);
}

QUORBIT_TEST_MAIN(AccessibilityTest)

#include "AccessibilityTest.moc"
