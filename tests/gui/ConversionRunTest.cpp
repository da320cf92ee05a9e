// The conversion run behind "Make it Z1bbLy": output lines, the gauge's
// steps, the output colour, the selection it leaves, and a failing run.

#include "FormTestSupport.h"

#include <stdexcept>

namespace {

QString numberedLines(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    return text;
}

} // namespace

// The tests fill SourceMemo on the form inherited from FormTest, start the conversion through
// FlatSpeedButton1 and read back ResultMemo, the gauge or the reported errors. A test that has to
// act between filling the pane and the click does both steps itself instead of calling run().
class ConversionRunTest : public FormTest
{
    Q_OBJECT

private slots:
    void gaugeSteps_data();
    void gaugeSteps();
    void outputLines_data();
    void outputLines();
    void convertsWithTheTickedOptions();
    void sameMillisecondSamePattern();
    void outputBlackWhileRunningBlueAfter();
    void selectsTheCaretLine_data();
    void selectsTheCaretLine();
    void failingRunKeepsWhatWasConverted();
    void failingClickReachesTheErrorBox();
    void wholeLinesWhateverTheirLength();

private:
    // Events queued by setting the text are handled first, so the conversion starts from a settled
    // form.
    void run(const QString& input)
    {
        m_form->SourceMemo->setPlainText(input);
        QApplication::processEvents();
        m_form->FlatSpeedButton1Click();
    }

};

// The lists fit the whole percentage i * 100 / lines after line i, shown when it divides by 5.
// Seven lines give 14, 28, 42, 57, 71, 85 and 100, so 85 and 100 appear, then the reset to 0. With
// 1000 lines a step such as 5 lasts for ten lines but is listed once.
void ConversionRunTest::gaugeSteps_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QList<int>>("shown");
    const QList<int> everyStep {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100, 0};
    QTest::newRow("empty") << 0 << QList<int>{};
    QTest::newRow("1 line") << 1 << QList<int>{100, 0};
    QTest::newRow("3 lines") << 3 << QList<int>{100, 0};
    QTest::newRow("7 lines") << 7 << QList<int>{85, 100, 0};
    QTest::newRow("20 lines") << 20 << everyStep;
    QTest::newRow("40 lines") << 40 << everyStep;
    QTest::newRow("1000 lines") << 1000 << everyStep;
}

void ConversionRunTest::gaugeSteps()
{
    QFETCH(int, lines);
    QFETCH(QList<int>, shown);
    m_form->SourceMemo->setPlainText(numberedLines(lines));
    QApplication::processEvents();
    GaugeRecorder recorder(*m_form);
    m_form->FlatSpeedButton1Click();
    QCOMPARE(recorder.positions, shown);
    QCOMPARE(m_form->FlatGauge1->position(), 0);
}

// A break ends a line and does not open another, and every output line gets one: "Hello" gains a
// break, while "a\nb\n" stays two lines.
void ConversionRunTest::outputLines_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::newRow("empty pane") << "" << "";
    QTest::newRow("one line") << "Hello" << "Hello\n";
    QTest::newRow("final break") << "a\nb\n" << "a\nb\n";
    QTest::newRow("empty lines kept") << "a\n\n\nb" << "a\n\n\nb\n";
    QTest::newRow("only a break") << "\n" << "\n";
}

void ConversionRunTest::outputLines()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    run(input);
    QCOMPARE(m_form->ResultMemo->toPlainText(), output);
    QCOMPARE(m_form->ResultMemo->fontColor(), QColor(Qt::blue));
}

// Letters are reversed within a word while the words keep their order. GOING with its digits is
// 601N6, reversed 6N106. The accented e does not become 3.
void ConversionRunTest::convertsWithTheTickedOptions()
{
    m_form->LeetText->setChecked(true);
    m_form->BackwardsText->setChecked(true);
    run(QStringLiteral("Hello World\nGOING caf\u00e9"));
    QCOMPARE(m_form->ResultMemo->toPlainText(), QStringLiteral("0ll3H dlr0W\n6N106 \u00e9fac\n"));
}

void ConversionRunTest::sameMillisecondSamePattern()
{
    // With the reading fixed at 0, two equal lines must get equal capitals: the pattern follows
    // from the reading and nothing carries over from the line before.
    m_form->randomGenerator() = quorbit::ZibblyRandom([] { return 0u; });
    m_form->ZibblyCase->setChecked(true);
    run(QStringLiteral("abcdefghijkl\nabcdefghijkl"));
    QCOMPARE(m_form->ResultMemo->toPlainText(), QStringLiteral("ABcDEfGHijKl\nABcDEfGHijKl\n"));
}

void ConversionRunTest::outputBlackWhileRunningBlueAfter()
{
    m_form->SourceMemo->setPlainText(numberedLines(20));
    QApplication::processEvents();
    GaugeRecorder recorder(*m_form);
    m_form->FlatSpeedButton1Click();
    // Twenty steps and the reset to 0 make 21, so the output is still black at the reset and turns
    // blue after it. The count also keeps the loop below from passing on an empty list.
    QCOMPARE(recorder.outputColours.size(), 21);
    for (const QColor& colour : recorder.outputColours)
        QCOMPARE(colour, QColor(Qt::black));
    QCOMPARE(m_form->ResultMemo->fontColor(), QColor(Qt::blue));
}

void ConversionRunTest::selectsTheCaretLine_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");
    // Output "one\ntwo\nthree\n": lines start at 0, 4 and 8.
    const QString text = QStringLiteral("one\ntwo\nthree");
    QTest::newRow("first line") << text << 1 << 0 << 4;
    QTest::newRow("middle line") << text << 5 << 4 << 8;
    QTest::newRow("last line") << text << 13 << 8 << 14;
    // Caret 14 stands after the last break, where the output has no line to select, so an empty
    // selection is left at the output's end.
    QTest::newRow("after the final break") << text + u'\n' << 14 << 14 << 14;
    QTest::newRow("empty pane") << QString() << 0 << 0 << 0;
}

void ConversionRunTest::selectsTheCaretLine()
{
    QFETCH(QString, input);
    QFETCH(int, caret);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    m_form->SourceMemo->setPlainText(input);
    m_form->SourceMemo->setCaretPosition(caret);
    m_form->FlatSpeedButton1Click();
    const TFlatMemo* result = m_form->ResultMemo;
    QCOMPARE(result->selectionStart(), selectionStart);
    QCOMPARE(result->selectionEnd(), selectionEnd);
    QCOMPARE(result->caretPosition(), selectionStart); // the caret at the line's start, in view
}

// The third reading throws, so two of the four lines are converted and the gauge stays at 50. What
// ends a full run, the blue colour and the selection, must not have happened.
void ConversionRunTest::failingRunKeepsWhatWasConverted()
{
    int readings = 0;
    m_form->randomGenerator() = quorbit::ZibblyRandom([&readings]() -> std::uint32_t {
        if (++readings == 3)
            throw std::runtime_error("Out of memory");
        return 0;
    });
    m_form->ZibblyCase->setChecked(true);
    m_form->SourceMemo->setPlainText(numberedLines(4));
    QStringList reported;
    qobject_cast<TApplication*>(QCoreApplication::instance())
        ->setErrorReporter([&reported](const QString&, const QString& text) { reported << text; });
    m_form->FlatSpeedButton1Click(); // the handler reports its own failure
    QCOMPARE(reported, QStringList {QStringLiteral("Out of memory.")});
    QCOMPARE(m_form->ResultMemo->toPlainText(), QStringLiteral("LInE 1\nLInE 2\n"));
    QCOMPARE(m_form->ResultMemo->fontColor(), QColor(Qt::black));
    QCOMPARE(m_form->FlatGauge1->position(), 50);
    QVERIFY(!m_form->ResultMemo->hasSelection());
}

void ConversionRunTest::failingClickReachesTheErrorBox()
{
    auto* application = qobject_cast<TApplication*>(QCoreApplication::instance());
    QVERIFY(application);
    QStringList reported;
    application->setErrorReporter([&reported](const QString& title, const QString& text) {
        reported << title << text;
    });
    // The return type is spelled out because a lambda that only throws would be deduced to return
    // void.
    m_form->randomGenerator() = quorbit::ZibblyRandom([]() -> std::uint32_t {
        throw std::runtime_error("Out of memory");
    });
    m_form->ZibblyCase->setChecked(true);
    m_form->SourceMemo->setPlainText(QStringLiteral("text"));
    QTest::mouseClick(m_form->FlatSpeedButton1, Qt::LeftButton);
    // The extra parentheses keep the macro from splitting the list at its comma. Exactly two
    // strings, a title and a text, also mean one report only.
    QCOMPARE(reported, (QStringList {QStringLiteral("conversion_run_tests"), QStringLiteral("Out of memory.")}));
    QVERIFY(m_form->isVisible()); // the program goes on
}

// The digit in "3nd" shows that the tail of a line of 10,003 characters is converted too, and the
// single break that the line is not split.
void ConversionRunTest::wholeLinesWhateverTheirLength()
{
    m_form->LeetText->setChecked(true);
    const QString longLine = QString(10'000, u'o') + QStringLiteral("end");
    run(longLine);
    QCOMPARE(m_form->ResultMemo->toPlainText(), QString(10'000, u'0') + QStringLiteral("3nd\n"));
}

QUORBIT_TEST_MAIN(ConversionRunTest)
#include "ConversionRunTest.moc"
