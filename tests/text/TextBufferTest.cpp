// The panes' text engine without a widget: its text, lines and change
// signals held to a plain string through random edits, its line breaks,
// and the steps its history undoes and redoes.

#include "text/TextBuffer.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <vector>

namespace {

// Where each line of `text` starts, counted the plain way.
std::vector<int> referenceLineStarts(const QString& text)
{
    std::vector<int> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            starts.push_back(static_cast<int>(i) + 1);
    }
    return starts;
}

// Every question the buffer answers, asked of it and of the plain text.
void compareWithReference(const TextBuffer& buffer, const QString& reference)
{
    QCOMPARE(buffer.length(), static_cast<int>(reference.size()));
    QCOMPARE(buffer.text(), reference);
    const std::vector<int> starts = referenceLineStarts(reference);
    // Must come before the loop, which indexes `starts` by the buffer's own line numbers; a failed
    // comparison returns from this helper first.
    QCOMPARE(buffer.lineCount(), static_cast<int>(starts.size()));
    for (int line = 0; line < buffer.lineCount(); ++line) {
        QCOMPARE(buffer.lineStart(line), starts[line]);
        const int end = line + 1 < buffer.lineCount() ? starts[line + 1] - 1 : static_cast<int>(reference.size());
        QCOMPARE(buffer.lineEnd(line), end);
        QCOMPARE(buffer.lineText(line), reference.mid(starts[line], end - starts[line]));
    }
    // The position just behind the last character is asked too, as a caret can stand there.
    for (int position = 0; position <= reference.size(); ++position) {
        const auto after = std::upper_bound(starts.begin(), starts.end(), position);
        QCOMPARE(buffer.lineAt(position), static_cast<int>(after - starts.begin()) - 1);
    }
}

// `text` in UTF-8, written the plain way: a pair of surrogates as one
// character, a lone surrogate as U+FFFD.
QByteArray referenceUtf8(QStringView text)
{
    QString valid;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate at the very end of the view counts as lone, even if its partner follows
        // in the text the view was cut from.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            valid += text.mid(i, 2);
            // Steps over the low half, which would otherwise be taken for a lone surrogate on the
            // next round.
            ++i;
        } else {
            valid += text[i].isSurrogate() ? QChar(QChar::ReplacementCharacter) : text[i];
        }
    }
    return valid.toUtf8();
}

// Text to insert: letters, line breaks of every kind, a character outside
// the BMP, and now and then a large piece, so that the buffer grows.
QString randomInsertion(QRandomGenerator& random)
{
    static const QStringList Pieces = {
        QStringLiteral("a"), QStringLiteral("xyz"), QStringLiteral("\n"), QStringLiteral("\r\n"),
        QStringLiteral("\r"), QString(QChar(0x2029)), QString(QChar(0x2028)), QStringLiteral("😀"),
        QStringLiteral("line\nline\n"),
    };
    QString text;
    // About one insertion in a hundred has 2000 pieces, the others one to three, since the upper
    // bound is left out. A "\r" piece followed by "\n" reads as a single CR LF break.
    const int pieces = random.bounded(100) == 0 ? 2000 : random.bounded(1, 4);
    for (int i = 0; i < pieces; ++i)
        text += Pieces[random.bounded(Pieces.size())];
    return text;
}

} // namespace

class TextBufferTest : public QObject
{
    Q_OBJECT

private slots:
    void lineBreaksKeptAsLineFeeds_data();
    void lineBreaksKeptAsLineFeeds();
    void emptyAndEndingTexts_data();
    void emptyAndEndingTexts();
    void randomEditsAgreeWithPlainText_data();
    void randomEditsAgreeWithPlainText();
    void undoAndRedoWalkTheSteps();
    void historySteps_data();
    void historySteps();
    void setTextDropsTheHistory();
    void invalidUtf8DecodedAsQtDoes();
    void utf8OfRanges_data();
    void utf8OfRanges();
    void manyLinesEditedAtBothEnds();
};

void TextBufferTest::lineBreaksKeptAsLineFeeds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("a\nb");
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QStringLiteral("a\nb");
    QTest::newRow("lone CR") << QStringLiteral("a\rb\r") << QStringLiteral("a\nb\n");
    // The first CR stands alone and the second pairs with the LF, so three characters become two
    // breaks. In the next row LF CR is no pair and also makes two.
    QTest::newRow("CR CR LF") << QStringLiteral("a\r\r\nb") << QStringLiteral("a\n\nb");
    QTest::newRow("LF CR") << QStringLiteral("a\n\rb") << QStringLiteral("a\n\nb");
    QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b") << QStringLiteral("a\nb");
    QTest::newRow("line separator kept") << QStringLiteral("a\u2028b") << QStringLiteral("a\u2028b");
    QTest::newRow("no-break space kept") << QStringLiteral("a\u00a0b") << QStringLiteral("a\u00a0b");
    QTest::newRow("outside the BMP") << QStringLiteral("😀\r\n😀") << QStringLiteral("😀\n😀");
}

void TextBufferTest::lineBreaksKeptAsLineFeeds()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    TextBuffer set;
    set.setText(text);
    compareWithReference(set, kept);
    TextBuffer decoded;
    decoded.setUtf8(text.toUtf8());
    compareWithReference(decoded, kept);
    TextBuffer edited;
    edited.replace(0, 0, QStringLiteral("<>"));
    // Inserts between the two brackets, so the line breaks are converted by an edit in the middle
    // of a text, after setText and setUtf8 have each been checked on a whole one.
    edited.replace(1, 1, text);
    compareWithReference(edited, u'<' + kept + u'>');
}

void TextBufferTest::emptyAndEndingTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::newRow("empty") << QString() << 1;
    QTest::newRow("one line") << QStringLiteral("abc") << 1;
    QTest::newRow("ending in a break") << QStringLiteral("abc\n") << 2;
    QTest::newRow("breaks only") << QStringLiteral("\n\n\n") << 4;
}

void TextBufferTest::emptyAndEndingTexts()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    TextBuffer buffer;
    buffer.setText(text);
    QCOMPARE(buffer.lineCount(), lines);
    // Takes what follows the last line feed, which is an empty string for "abc\n" and for an empty
    // text.
    QCOMPARE(buffer.lineText(lines - 1), text.section(u'\n', -1));
    compareWithReference(buffer, text);
}

void TextBufferTest::randomEditsAgreeWithPlainText_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("reach"); // how far an edit goes from the one before
    QTest::newRow("typing in one place") << 1u << 3;
    QTest::newRow("editing here and there") << 2u << 1'000'000;
    QTest::newRow("short hops") << 3u << 40;
}

void TextBufferTest::randomEditsAgreeWithPlainText()
{
    QFETCH(quint32, seed);
    QFETCH(int, reach);
    // A fixed seed repeats the same edits on each run, so a failure can be reproduced.
    QRandomGenerator random(seed);
    TextBuffer buffer;
    QSignalSpy changes(&buffer, &TextBuffer::changed);
    QString reference;
    int place = 0;
    constexpr int Edits = 400;
    for (int i = 0; i < Edits; ++i) {
        const int length = static_cast<int>(reference.size());
        // Each edit starts within `reach` of the one before, on either side, and is held inside
        // the text.
        place = std::clamp(place + random.bounded(-reach, reach + 1), 0, length);
        // About one edit in three may remove text, up to 29 characters; the others remove nothing.
        const int end = std::min(length, place + (random.bounded(3) == 0 ? random.bounded(30) : 0));
        const QString inserted = random.bounded(4) == 0 ? QString() : randomInsertion(random);
        // What the buffer should really hold. The returned position and the signal count these
        // characters, so an inserted "\r\n" counts as one.
        const QString kept = TextBuffer::withLineFeeds(inserted);
        // An edit that neither removes nor adds is left out, because the checks below expect a
        // signal and a new revision.
        if (place == end && kept.isEmpty())
            continue;
        const int revision = buffer.revision();
        QCOMPARE(buffer.replace(place, end, inserted), place + static_cast<int>(kept.size()));
        reference.replace(place, end - place, kept);
        // Taking the signal out on the next line empties the spy, so a size of one here means that
        // this edit sent exactly one signal.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.takeFirst(), (QList<QVariant>{place, end - place, int(kept.size())}));
        QVERIFY(buffer.revision() != revision);
        // The full comparison asks about each line and position, which is slow on a long text, so
        // beyond 200 characters it is made on every twentieth round at most.
        if (i % 20 == 0 || reference.size() < 200)
            compareWithReference(buffer, reference);
        // A range around the gap, which lies where the edit was made, and
        // may split a pair of surrogates.
        const int from = std::max(0, place - random.bounded(5));
        const int to = std::min(buffer.length(), place + random.bounded(5));
        QCOMPARE(buffer.utf8(from, to), referenceUtf8(QStringView(reference).mid(from, to - from)));
    }
    QCOMPARE(buffer.utf8(0, buffer.length()), referenceUtf8(reference));
    compareWithReference(buffer, reference);
}

void TextBufferTest::undoAndRedoWalkTheSteps()
{
    QRandomGenerator random(7);
    TextBuffer buffer;
    buffer.setText(QStringLiteral("first\nsecond\nthird"));
    // states[n] is the text after n edits, with the starting text at 0. Undoing step n must
    // therefore give states[n - 1], and redoing it states[n].
    QStringList states{buffer.text()};
    constexpr int Steps = 60;
    for (int step = 0; step < Steps; ++step) {
        const int start = random.bounded(buffer.length() + 1);
        const int end = std::min(buffer.length(), start + random.bounded(8));
        // The inserted text has at least one piece, so no edit is empty, and the sixty undos below
        // rely on each call being a step of its own.
        buffer.replace(start, end, randomInsertion(random));
        states.append(buffer.text());
    }
    for (int step = Steps; step > 0; --step) {
        QVERIFY(buffer.canUndo());
        buffer.undo();
        compareWithReference(buffer, states[step - 1]);
    }
    QVERIFY(!buffer.canUndo());
    for (int step = 1; step <= Steps; ++step) {
        QVERIFY(buffer.canRedo());
        buffer.redo();
        compareWithReference(buffer, states[step]);
    }
    QVERIFY(!buffer.canRedo());
    // Undoes one step first so that there is something to redo, which the edit on the next line
    // must then drop.
    buffer.undo();
    buffer.replace(0, 0, QStringLiteral("new"));
    QVERIFY(!buffer.canRedo()); // a new edit drops what could be redone
}

// Each row: edits as "position,end,text,typed" separated by ';', "|" for a
// caret move between them, "[" and "]" around a step; then how many steps
// undo, and the text after undoing the last one.
void TextBufferTest::historySteps_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("edits");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("afterOneUndo");
    QTest::newRow("typed characters are one step")
        << QString() << QStringLiteral("0,0,a,t;1,1,b,t;2,2,c,t") << 1 << QString();
    // The three edits give "a", "a\n" and "a\nb"; the line break merges with neither neighbour, so
    // one undo takes away just the "b".
    QTest::newRow("a typed line break is a step of its own")
        << QString() << QStringLiteral("0,0,a,t;1,1,\n,t;2,2,b,t") << 3 << QStringLiteral("a\n");
    QTest::newRow("a caret move ends typing")
        << QString() << QStringLiteral("0,0,a,t;|;1,1,b,t") << 2 << QStringLiteral("a");
    // After "a" at 0, typing would go on at 1. The "b" goes in at 3, the end of "axy", and so
    // starts a new step.
    QTest::newRow("typing elsewhere is a new step")
        << QStringLiteral("xy") << QStringLiteral("0,0,a,t;3,3,b,t") << 2 << QStringLiteral("axy");
    // Each removal ends where the one before began, 3 to 4, then 2 to 3, then 1 to 2, leaving "a";
    // a single undo brings back "abcd".
    QTest::newRow("backspaces are one step")
        << QStringLiteral("abcd") << QStringLiteral("3,4,,t;2,3,,t;1,2,,t") << 1 << QStringLiteral("abcd");
    // Deleting forward keeps the same start, 0, while the text closes up behind it, and this too
    // merges into one step.
    QTest::newRow("deletes are one step")
        << QStringLiteral("abcd") << QStringLiteral("0,1,,t;0,1,,t") << 1 << QStringLiteral("abcd");
    QTest::newRow("a paste is not merged")
        << QString() << QStringLiteral("0,0,a,t;1,1,b,p") << 2 << QStringLiteral("a");
    // The text goes from "abc" to "xbc" to "xbz". Both edits ask not to be merged, yet the
    // surrounding step makes one undo take back both.
    QTest::newRow("a step of several edits")
        << QStringLiteral("abc") << QStringLiteral("[;0,1,x,p;2,3,z,p;]") << 1 << QStringLiteral("abc");
    QTest::newRow("typing after a step is its own")
        << QStringLiteral("abc") << QStringLiteral("[;0,3,x,p;];1,1,y,t") << 2 << QStringLiteral("x");
}

void TextBufferTest::historySteps()
{
    QFETCH(QString, start);
    QFETCH(QString, edits);
    QFETCH(int, steps);
    QFETCH(QString, afterOneUndo);
    TextBuffer buffer;
    buffer.setText(start);
    for (const QString& edit : edits.split(u';')) {
        if (edit == u"|") {
            buffer.sealStep();
        } else if (edit == u"[") {
            buffer.beginStep();
        } else if (edit == u"]") {
            buffer.endStep();
        } else {
            // Empty fields are kept by split, so "3,4,,t" still has four and the merge letter
            // stays at index 3. A row's text can hold neither a comma nor a semicolon, as these
            // divide the fields and the edits.
            const QStringList fields = edit.split(u',');
            const Merge merge = fields[3] == u"t" ? Merge::Typing : Merge::Never;
            buffer.replace(fields[0].toInt(), fields[1].toInt(), fields[2], merge);
        }
    }
    buffer.undo();
    QCOMPARE(buffer.text(), afterOneUndo);
    // Starts at one for the undo already made above, whose result is compared on its own before
    // the rest are counted.
    int undone = 1;
    while (buffer.canUndo()) {
        buffer.undo();
        ++undone;
    }
    QCOMPARE(undone, steps);
    QCOMPARE(buffer.text(), start);
}

void TextBufferTest::setTextDropsTheHistory()
{
    TextBuffer buffer;
    buffer.replace(0, 0, QStringLiteral("typed"));
    QSignalSpy changes(&buffer, &TextBuffer::changed);
    buffer.setText(QStringLiteral("shown\n"));
    // The five characters of "typed" are replaced by the six of "shown\n". The spy was made after
    // the typing, so this is the first signal it holds.
    QCOMPARE(changes.takeFirst(), (QList<QVariant>{0, 5, 6}));
    QVERIFY(!buffer.canUndo());
    compareWithReference(buffer, QStringLiteral("shown\n"));
    buffer.replace(0, 0, QStringLiteral("typed "));
    buffer.setTextFrom(6, QStringLiteral("new\r\nend"));
    // From position 6 the six characters "shown\n" go, and "new\r\nend" counts seven once its CR
    // LF is one line feed. The last signal is taken because the edit before left its own in the
    // spy.
    QCOMPARE(changes.takeLast(), (QList<QVariant>{6, 6, 7}));
    QVERIFY(!buffer.canUndo());
    compareWithReference(buffer, QStringLiteral("typed new\nend"));
}

void TextBufferTest::invalidUtf8DecodedAsQtDoes()
{
    // A valid two-byte character, a byte that UTF-8 never uses, a CR LF right behind it, and a
    // three-byte character cut off at the end. The expected text comes from Qt's own decoder, so
    // the two must agree on how many replacement characters stand for the bad bytes.
    const QByteArray bytes("caf\xc3\xa9 \xff\r\n\xe2\x82");
    TextBuffer buffer;
    buffer.setUtf8(bytes);
    compareWithReference(buffer, TextBuffer::withLineFeeds(QString::fromUtf8(bytes)));
}

void TextBufferTest::utf8OfRanges_data()
{
    // The text is set, then the gap is put at `gap` by an empty edit there.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QByteArray>("utf8");
    // Four UTF-16 units: "a" at 0, the surrogate pair at 1 and 2, "b" at 3. A gap at 2 therefore
    // falls inside the pair.
    const QString emoji = QStringLiteral("a😀b");
    // The literal is broken before "b" because that letter is a hexadecimal digit and would be
    // read as part of the escape.
    QTest::newRow("whole, gap at the end") << emoji << 4 << 0 << 4 << QByteArray("a\xF0\x9F\x98\x80" "b");
    QTest::newRow("a pair the gap splits") << emoji << 2 << 0 << 4 << QByteArray("a\xF0\x9F\x98\x80" "b");
    // The range stops after the high surrogate, so it is written as U+FFFD although its partner
    // comes next in the text.
    QTest::newRow("ending in a high surrogate") << emoji << 2 << 0 << 2 << QByteArray("a\xEF\xBF\xBD");
    QTest::newRow("starting at a low surrogate") << emoji << 2 << 2 << 4 << QByteArray("\xEF\xBF\xBD" "b");
    QTest::newRow("a lone surrogate within") << (u'x' + QString(QChar(0xDE00)) + u'y') << 0 << 0 << 3
                                             << QByteArray("x\xEF\xBF\xBD" "y");
    QTest::newRow("empty") << emoji << 1 << 3 << 3 << QByteArray("");
    QTest::newRow("two and three bytes") << QStringLiteral("é€\n") << 1 << 0 << 3 << QByteArray("\xC3\xA9\xE2\x82\xAC\n");
}

void TextBufferTest::utf8OfRanges()
{
    QFETCH(QString, text);
    QFETCH(int, gap);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QByteArray, utf8);
    TextBuffer buffer;
    buffer.setText(text);
    // Puts a character in at the gap and takes it out again, which leaves the text as it was set
    // while both edits happen at that place.
    buffer.replace(gap, gap, QStringLiteral("."));
    buffer.replace(gap, gap + 1, QString());
    QCOMPARE(buffer.utf8(start, end), utf8);
}

void TextBufferTest::manyLinesEditedAtBothEnds()
{
    constexpr int Lines = 1'000'000;
    QString text;
    text.reserve(2 * Lines);
    for (int i = 0; i < Lines; ++i)
        text += QStringLiteral("x\n");
    TextBuffer buffer;
    buffer.setText(text);
    QCOMPARE(buffer.lineCount(), Lines + 1);
    buffer.replace(0, 0, QStringLiteral("head\n"));
    buffer.replace(buffer.length(), buffer.length(), QStringLiteral("tail"));
    // Both positions are looked up after the first two edits, and two whole lines go. The count
    // runs from 1,000,001 to 1,000,002 with the head and down to 1,000,000 here; the tail adds no
    // line.
    buffer.replace(buffer.lineStart(Lines / 2), buffer.lineStart(Lines / 2 + 2), QString());
    QCOMPARE(buffer.lineCount(), Lines);
    QCOMPARE(buffer.lineText(0), QStringLiteral("head"));
    QCOMPARE(buffer.lineText(Lines - 1), QStringLiteral("tail"));
    // "head\n" takes five characters, and between it and the tail lie Lines - 2 lines of two
    // characters each.
    QCOMPARE(buffer.lineStart(Lines - 1), 5 + 2 * (Lines - 2));
    QCOMPARE(buffer.lineAt(buffer.length()), Lines - 1);
    QCOMPARE(buffer.lineAt(6), 1);
    buffer.undo();
    buffer.undo();
    buffer.undo();
    QCOMPARE(buffer.text(), text);
    // The line starts must come back with the text: the empty line after the final line feed
    // begins at the text's full length.
    QCOMPARE(buffer.lineStart(Lines), 2 * Lines);
}

QTEST_GUILESS_MAIN(TextBufferTest)
#include "TextBufferTest.moc"
