// The conversion run without the window: what it makes of a source's
// lines, the progress it reports, its stretches, and how it follows the
// changes of a text it has converted or is converting.

#include "run/ConversionRun.h"

#include <QTest>

#include <memory>

namespace {

// The earliest time the clock type can hold, so as a deadline it has passed at any call, however
// fast the machine is.
constexpr auto Now = std::chrono::steady_clock::time_point::min();
constexpr auto Never = std::chrono::steady_clock::time_point::max();

// Lines kept in a string, counted as the input pane counts them.
class StringLines : public LineSource
{
public:
    explicit StringLines(QString text) : m_text(std::move(text)) {}

    int lineCount() const override
    {
        // A line feed ends a line here rather than opening a new one: "a\nb" and "a\nb\n" both
        // count two lines, and an empty text has none.
        const auto breaks = static_cast<int>(m_text.count(u'\n'));
        return m_text.isEmpty() || m_text.endsWith(u'\n') ? breaks : breaks + 1;
    }
    int length() const override { return static_cast<int>(m_text.size()); }
    QString text() const override { return m_text; }
    QString text(int start, int end) const override { return m_text.mid(start, end - start); }
    int lineStart(int line) const override
    {
        // Steps over one line feed for each line before the wanted one. The line must exist: with
        // no feed left, indexOf gives -1 and the start falls back to 0.
        qsizetype start = 0;
        for (int k = 0; k < line; ++k)
            start = m_text.indexOf(u'\n', start) + 1;
        return static_cast<int>(start);
    }
    int lineAt(int position) const override
    {
        return static_cast<int>(QStringView(m_text).first(std::min<qsizetype>(position, m_text.size())).count(u'\n'));
    }

    void replace(int position, int removed, const QString& added)
    {
        // The text is changed before the signal goes out, so a listener that reads it back finds
        // the new lines. `removed` is a length, not an end position.
        m_text.replace(position, removed, added);
        emit changed(position, removed, static_cast<int>(added.size()));
    }

private:
    QString m_text;
};

QString numberedLines(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("line %1 of them\n").arg(i);
    return text;
}

} // namespace

class RunTest : public QObject
{
    Q_OBJECT

private slots:
    void outputLines_data();
    void outputLines();
    void progressInStepsOfFive_data();
    void progressInStepsOfFive();
    void stretchesGiveTheWhole();
    void changesAreFollowed_data();
    void changesAreFollowed();

private:
    std::unique_ptr<ConversionRun> runOver(const StringLines& lines, QList<int>* progress = nullptr)
    {
        // These options must stay the same as those in convertedLineByLine, or the expected and
        // the real output part ways. The callback keeps the bare pointer, so a progress list has
        // to outlive the run.
        return std::make_unique<ConversionRun>(lines, m_transformer, quorbit::ConvertOptions {false, true, true},
                                               [progress](int percent) {
                                                   if (progress)
                                                       progress->append(percent);
                                               });
    }
    // What the run's options make of `text`, line by line, each ended by a
    // line feed.
    QString convertedLineByLine(const QString& text)
    {
        QString output;
        const QStringList lines = text.split(u'\n');
        // A text ending in a line feed splits into one empty piece too many: "a\n" gives "a" and
        // "", and one line counts. An empty text also splits into one empty piece, which the
        // loop's second condition keeps out.
        const qsizetype count = text.endsWith(u'\n') ? lines.size() - 1 : lines.size();
        for (qsizetype k = 0; k < count && !text.isEmpty(); ++k)
            output += QString::fromStdString(m_transformer.processLine(lines[k].toStdString(), {false, true, true}))
                + u'\n';
        return output;
    }

    // Declared before the transformer because members are built in that order and the transformer
    // is given this one.
    quorbit::ZibblyRandom m_random;
    quorbit::LineTransformer m_transformer {m_random};
};

void RunTest::outputLines_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::newRow("nothing") << "" << "";
    // The expected text is the line reversed with some letters as digits: "Hello" becomes "olleH",
    // then "0ll3H". The output ends in a line feed although the input has none.
    QTest::newRow("one line") << "Hello" << "0ll3H\n";
    QTest::newRow("final break") << "go\nit\n" << "06\nt1\n";
    QTest::newRow("empty lines kept") << "a\n\n\nb" << "a\n\n\nb\n";
    QTest::newRow("only a break") << "\n" << "\n";
}

void RunTest::outputLines()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    const StringLines lines(input);
    const auto run = runOver(lines);
    QVERIFY(run->convertUntil(Never));
    QCOMPARE(QString::fromStdString(run->output()), output);
}

void RunTest::progressInStepsOfFive_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QList<int>>("shown");
    QList<int> everyStep;
    for (int percent = 5; percent <= 100; percent += 5)
        everyStep.append(percent);
    QTest::newRow("no line") << 0 << QList<int> {};
    QTest::newRow("1 line") << 1 << QList<int> {100};
    // Whole percents after each of the seven lines, rounded down, are 14, 28, 42, 57, 71, 85 and
    // 100; those that divide by five are reported.
    QTest::newRow("7 lines") << 7 << QList<int> {85, 100};
    QTest::newRow("20 lines") << 20 << everyStep;
    // Ten lines share each percent here, so this row also checks that a step is not reported
    // twice.
    QTest::newRow("1000 lines") << 1000 << everyStep;
}

void RunTest::progressInStepsOfFive()
{
    QFETCH(int, lines);
    QFETCH(QList<int>, shown);
    const StringLines text(numberedLines(lines));
    QList<int> progress;
    const auto run = runOver(text, &progress);
    QVERIFY(run->convertUntil(Never));
    QCOMPARE(progress, shown);
}

void RunTest::stretchesGiveTheWhole()
{
    // A deadline already passed converts one stretch a call.
    const StringLines text(numberedLines(20'000));
    const auto run = runOver(text);
    // Starts at one because the call that finishes the work ends the loop without being counted in
    // its body.
    int calls = 1;
    while (!run->convertUntil(Now))
        ++calls;
    QVERIFY(calls > 2);
    QCOMPARE(QString::fromStdString(run->output()), convertedLineByLine(text.text()));
}

void RunTest::changesAreFollowed_data()
{
    QTest::addColumn<int>("line");     // where the change is made
    QTest::addColumn<QString>("added"); // in place of the line's first character
    QTest::addColumn<bool>("whileConverting");
    QTest::newRow("a converted line") << 3 << "X" << false;
    QTest::newRow("a line broken in two") << 10 << "a\nb" << false;
    QTest::newRow("the last line") << 19'999 << "y" << false;
    QTest::newRow("a line not reached yet") << 19'000 << "z" << true;
    QTest::newRow("a line behind the run") << 1 << "w" << true;
    QTest::newRow("a long paste") << 5 << QString(5'000, u'o') + u'\n' << true;
}

void RunTest::changesAreFollowed()
{
    QFETCH(int, line);
    QFETCH(QString, added);
    QFETCH(bool, whileConverting);
    StringLines text(numberedLines(20'000));
    const auto run = runOver(text);
    // Makes sure the edit meets the state the row names: one stretch must leave work over, and an
    // open deadline must finish it.
    QCOMPARE(run->convertUntil(whileConverting ? Now : Never), !whileConverting);
    // Set between the first conversion and the edit, so that the checks at the end see what the
    // edit changed and not the first output.
    run->setShownAt(1);
    text.replace(text.lineStart(line), 1, added);
    QVERIFY(run->convertUntil(Never));
    QCOMPARE(QString::fromStdString(run->output()), convertedLineByLine(text.text()));
    if (!whileConverting) {
        // What changed since it was shown starts at the changed line.
        QCOMPARE(run->firstChangedLine(), line);
        // The expected part runs from the changed line to the end of the text, not just over that
        // line. Its start is still right after the edit, since nothing before it moved.
        QCOMPARE(QString::fromUtf8(run->changedOutput()), convertedLineByLine(text.text().mid(text.lineStart(line))));
    }
}

QTEST_GUILESS_MAIN(RunTest)
#include "RunTest.moc"
