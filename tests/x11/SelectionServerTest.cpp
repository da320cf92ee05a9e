// The selections' text handed to another X11 program, read by xclip as a
// user's paste would: whole in one property or in parts, from the clipboard
// and the primary selection, to readers at once, to a reader that goes away
// midway; and what the server leaves to Qt.

#include "platform/X11SelectionServer.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {

constexpr int ReaderTimeoutMs = 20'000;
// A stalled reader is let go after five seconds without a request.
constexpr int StalledTransferDropMs = 8'000;
constexpr std::uint32_t SmallPartBytes = 4096;

const QString Utf8Format = QStringLiteral("text/plain;charset=utf-8");

// A reader of the selection, started now and read once it ends.
std::unique_ptr<QProcess> startReader(const QString& selection, const QString& target)
{
    auto reader = std::make_unique<QProcess>();
    reader->start(QStringLiteral("xclip"), {"-o", "-selection", selection, "-t", target});
    return reader;
}

// The reader's output once it ends, the event loop running meanwhile so
// that the selection is served.
QByteArray readerOutput(QProcess& reader)
{
    if (!QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, ReaderTimeoutMs)) {
        reader.kill();
        reader.waitForFinished();
        return "(the reader did not end)";
    }
    return reader.readAllStandardOutput();
}

QByteArray readSelection(const QString& selection, const QString& target)
{
    const std::unique_ptr<QProcess> reader = startReader(selection, target);
    return readerOutput(*reader);
}

// Text as Qt's own data holds it, or as data that keeps it in UTF-8 does.
QMimeData* textData(const QByteArray& utf8, bool keptAsUtf8)
{
    auto* data = new QMimeData;
    if (keptAsUtf8) {
        data->setData(QStringLiteral("text/plain"), utf8);
        data->setData(Utf8Format, utf8);
    } else {
        data->setText(QString::fromUtf8(utf8));
    }
    return data;
}

QByteArray mixedText(qsizetype size)
{
    const QByteArray words("the quick café naïve Привет 😀 fox\n");
    QByteArray text;
    while (text.size() < size)
        text += words;
    return text.left(size); // may end in a cut character, as bytes do
}

xcb_connection_t* qtConnection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

} // namespace

class SelectionServerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readerGetsTheWholeText_data();
    void readerGetsTheWholeText();
    void readersAtOnce();
    void stalledReaderIsLetGo();
    void otherTargetsStayQts();
};

void SelectionServerTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void SelectionServerTest::readerGetsTheWholeText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<uint>("partBytes"); // 0: the server's own
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("keptAsUtf8");
    const QString clipboard = QStringLiteral("clipboard");
    const QString utf8String = QStringLiteral("UTF8_STRING");
    const QByteArray part = mixedText(SmallPartBytes);
    QTest::newRow("short") << QByteArray("Hello wörld 😀") << 0u << clipboard << utf8String << true;
    QTest::newRow("short, Qt's data") << QByteArray("Hello wörld 😀") << 0u << clipboard << utf8String << false;
    QTest::newRow("one part exactly") << part << SmallPartBytes << clipboard << utf8String << true;
    QTest::newRow("a byte over a part") << part + 'x' << SmallPartBytes << clipboard << utf8String << true;
    QTest::newRow("many parts") << mixedText(100'000) << SmallPartBytes << clipboard << utf8String << true;
    QTest::newRow("many parts, Qt's data") << mixedText(100'003) << SmallPartBytes << clipboard << utf8String
                                           << false;
    QTest::newRow("the server's parts") << mixedText(3'500'000) << 0u << clipboard << utf8String << true;
    QTest::newRow("primary selection") << mixedText(50'000) << SmallPartBytes << QStringLiteral("primary")
                                       << utf8String << true;
    QTest::newRow("MIME type target") << mixedText(50'000) << SmallPartBytes << clipboard << Utf8Format << true;
}

void SelectionServerTest::readerGetsTheWholeText()
{
    QFETCH(QByteArray, text);
    QFETCH(uint, partBytes);
    QFETCH(QString, selection);
    QFETCH(QString, target);
    QFETCH(bool, keptAsUtf8);
    X11SelectionServer server(qtConnection(), partBytes);
    const auto mode = selection == QLatin1String("primary") ? QClipboard::Selection : QClipboard::Clipboard;
    QGuiApplication::clipboard()->setMimeData(textData(text, keptAsUtf8), mode);
    const QByteArray expected = QString::fromUtf8(text).toUtf8(); // a cut last character as U+FFFD
    QCOMPARE(readSelection(selection, target), expected);
    QCOMPARE(server.servedCount(), 1);
    QCOMPARE(server.transferCount(), 0);
    // Read again, as a second paste would.
    QCOMPARE(readSelection(selection, target), expected);
    QCOMPARE(server.servedCount(), 2);
}

void SelectionServerTest::readersAtOnce()
{
    X11SelectionServer server(qtConnection(), SmallPartBytes);
    const QByteArray text = mixedText(300'000);
    QGuiApplication::clipboard()->setMimeData(textData(text, true));
    std::vector<std::unique_ptr<QProcess>> readers;
    constexpr int Readers = 3;
    for (int i = 0; i < Readers; ++i)
        readers.push_back(startReader(QStringLiteral("clipboard"), QStringLiteral("UTF8_STRING")));
    for (const auto& reader : readers)
        QCOMPARE(readerOutput(*reader), text);
    QCOMPARE(server.servedCount(), Readers);
    QCOMPARE(server.transferCount(), 0);
}

void SelectionServerTest::stalledReaderIsLetGo()
{
    X11SelectionServer server(qtConnection(), SmallPartBytes);
    const QByteArray text = mixedText(4'000'000);
    QGuiApplication::clipboard()->setMimeData(textData(text, true));
    const std::unique_ptr<QProcess> reader = startReader(QStringLiteral("clipboard"), QStringLiteral("UTF8_STRING"));
    QTRY_COMPARE_WITH_TIMEOUT(server.transferCount(), 1, ReaderTimeoutMs);
    reader->kill(); // midway: its window goes, and it asks for no more
    reader->waitForFinished();
    QTRY_COMPARE_WITH_TIMEOUT(server.transferCount(), 0, StalledTransferDropMs);
    QGuiApplication::clipboard()->setMimeData(textData("after", true));
    QCOMPARE(readSelection(QStringLiteral("clipboard"), QStringLiteral("UTF8_STRING")), QByteArray("after"));
}

void SelectionServerTest::otherTargetsStayQts()
{
    X11SelectionServer server(qtConnection(), SmallPartBytes);
    QGuiApplication::clipboard()->setMimeData(textData("café", false));
    QCOMPARE(readSelection(QStringLiteral("clipboard"), QStringLiteral("STRING")), QByteArray("caf\xe9"));
    const QByteArray targets = readSelection(QStringLiteral("clipboard"), QStringLiteral("TARGETS"));
    QVERIFY2(targets.contains("UTF8_STRING"), targets.constData());
    QCOMPARE(server.servedCount(), 0);
    // A selection this program does not own is not answered for.
    QGuiApplication::clipboard()->clear(QClipboard::Selection);
    QProcess owner;
    owner.start(QStringLiteral("xclip"), {"-i", "-selection", "primary", "-quiet"});
    owner.write("theirs");
    owner.closeWriteChannel();
    QTRY_COMPARE_WITH_TIMEOUT(readSelection(QStringLiteral("primary"), QStringLiteral("UTF8_STRING")),
                              QByteArray("theirs"), ReaderTimeoutMs);
    QCOMPARE(server.servedCount(), 0);
    owner.kill();
    owner.waitForFinished();
}

QTEST_MAIN(SelectionServerTest)
#include "SelectionServerTest.moc"
