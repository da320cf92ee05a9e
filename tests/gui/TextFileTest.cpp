// Text files as the panes read and write them: encodings, line breaks,
// the zero byte, and every way a load or a save can fail.

#include "FormTestSupport.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const TextFileError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Runs `check` as an ordinary user: root may write anywhere, so as root it
// runs in a child process that has given up root for "nobody".
bool asOrdinaryUser(const std::function<bool()>& check)
{
    if (::geteuid() != 0)
        return check();
    constexpr uid_t Nobody = 65534;
    const pid_t child = fork();
    if (child == 0)
        _exit(::setgid(Nobody) == 0 && ::setuid(Nobody) == 0 && check() ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

class TextFileTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void decoding_data();
    void decoding();
    void savedBytes_data();
    void savedBytes();
    void roundTripOfNonAsciiText();
    void loadFailures();
    void overCapacity();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void sizeThatLiesIsNotTrusted();
    void saveFailuresLeaveTheOldFile();
    void diskFullLeavesTheOldFileAndNoTemporary();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

void TextFileTest::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("LF") << QByteArray("a\nb\n") << "a\nb\n";
    QTest::newRow("CR LF") << QByteArray("a\r\nb") << "a\nb";
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << "a\nb\n";
    QTest::newRow("mixed") << QByteArray("a\r\n\rb\n\r\nc") << "a\n\nb\n\nc";
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << "a\n\nb";
    QTest::newRow("zero byte ends the text") << QByteArray("ab\0cd", 5) << "ab";
    QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9 \xF0\x9F\x91\x8D") << QStringLiteral("caf\u00e9 \U0001F44D");
    QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBFhi") << "hi";
    QTest::newRow("Windows-1252") << QByteArray("caf\xE9 \x80 \x93q\x94")
                                  << QStringLiteral("caf\u00e9 \u20ac \u201cq\u201d");
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("UTF-16 LE with mark")
        << QByteArray("\xFF\xFEH\0\xE9\0\r\0\n\0=\xD8\x4D\xDC", 14) << QStringLiteral("H\u00e9\n\U0001F44D");
    QTest::newRow("UTF-16 BE with mark")
        << QByteArray("\xFE\xFF\0H\0\xE9\0\r\0b", 10) << QStringLiteral("H\u00e9\nb");
    QTest::newRow("UTF-16 ends at its zero character")
        << QByteArray("\xFF\xFE" "a\0\0\0b\0", 8) << "a";
    QTest::newRow("UTF-16 odd last byte") << QByteArray("\xFF\xFE" "a\0b", 5) << QStringLiteral("a\ufffd");
}

void TextFileTest::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    writeBytes(path("in.txt"), bytes);
    QCOMPARE(readTextFile(path("in.txt"), 1 << 20), text);
}

void TextFileTest::savedBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("final break kept") << "a\nb\n" << QByteArray("a\r\nb\r\n");
    QTest::newRow("no final break") << "a\nb" << QByteArray("a\r\nb");
    QTest::newRow("UTF-8 without mark") << QStringLiteral("\u00e9") << QByteArray("\xC3\xA9");
}

void TextFileTest::savedBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    writeTextFile(path("out"), text); // no extension added
    QVERIFY(QFile::exists(path("out")));
    QCOMPARE(readBytes(path("out")), bytes);
}

void TextFileTest::roundTripOfNonAsciiText()
{
    const QString text = QStringLiteral("Gr\u00fc\u00dfe \u2014 \u00e9t\u00e9\n\U0001F1E9\U0001F1EA \u0436\u0443\u043a\n");
    writeTextFile(path("round.txt"), text);
    QCOMPARE(readTextFile(path("round.txt"), 1 << 20), text);
}

void TextFileTest::loadFailures()
{
    const QString missing = path("vanished.txt");
    QCOMPARE(errorOf([&] { readTextFile(missing, 1 << 20); }), "Cannot open file " + missing);
    QCOMPARE(errorOf([&] { readTextFile(m_dir.path(), 1 << 20); }), "Cannot open file " + m_dir.path());
}

void TextFileTest::overCapacity()
{
    writeBytes(path("big.txt"), QByteArray(11, 'x'));
    QCOMPARE(errorOf([&] { readTextFile(path("big.txt"), 10); }), QStringLiteral("Text exceeds memo capacity"));
    QCOMPARE(readTextFile(path("big.txt"), 11), QString(11, u'x'));
}

void TextFileTest::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("endless device") << "/dev/zero";
    QTest::newRow("random device") << "/dev/urandom";
    QTest::newRow("FIFO without a writer") << "fifo";
    QTest::newRow("folder") << ".";
}

void TextFileTest::onlyRegularFilesAreRead()
{
    // Each would otherwise hang or read without end.
    QFETCH(QString, name);
    QVERIFY(QFile::exists(path("fifo")) || ::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600) == 0);
    const QString file = name.startsWith('/') ? name : path(name);
    QCOMPARE(errorOf([&] { readTextFile(file, 1 << 20); }), "Cannot open file " + file);
}

void TextFileTest::sizeThatLiesIsNotTrusted()
{
    // Files under /proc report a size of 0 but have text.
    QFile version("/proc/version");
    QVERIFY(version.open(QIODevice::ReadOnly));
    QCOMPARE(version.size(), 0);
    const QString expected = QString::fromUtf8(version.readAll());
    QVERIFY(!expected.isEmpty());
    QCOMPARE(readTextFile("/proc/version", 1 << 20), expected);
    QCOMPARE(errorOf([&] { readTextFile("/proc/version", 10); }), QStringLiteral("Text exceeds memo capacity"));
}

void TextFileTest::saveFailuresLeaveTheOldFile()
{
    const QString noFolder = path("missing/out.txt");
    QCOMPARE(errorOf([&] { writeTextFile(noFolder, "x"); }), "Cannot create file " + noFolder);
    QDir(m_dir.path()).mkdir("folder");
    QCOMPARE(errorOf([&] { writeTextFile(path("folder"), "x"); }), "Cannot create file " + path("folder"));

    // A read-only file in a folder anyone may write to: only the file's
    // own permission stands in the way.
    writeBytes(path("locked.txt"), "old");
    QFile::setPermissions(path("locked.txt"), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QVERIFY(::chmod(QFile::encodeName(m_dir.path()).constData(), 0777) == 0);
    const QString expected = "Cannot create file " + path("locked.txt");
    QVERIFY(asOrdinaryUser([&] { return errorOf([&] { writeTextFile(path("locked.txt"), "new"); }) == expected; }));
    QCOMPARE(readBytes(path("locked.txt")), QByteArray("old"));
}

void TextFileTest::diskFullLeavesTheOldFileAndNoTemporary()
{
    // A child process whose files may not grow past 1 KiB stands for a full
    // disk: its writes beyond that fail with EFBIG.
    QVERIFY(QDir(m_dir.path()).mkdir("full"));
    const QString folder = path("full");
    const QString target = folder + "/kept.txt";
    writeBytes(target, "the old contents\r\n");
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit {1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        const QString error = errorOf([&] { writeTextFile(target, QString(100'000, u'z')); });
        _exit(error == QStringLiteral("Stream write error") ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(readBytes(target), QByteArray("the old contents\r\n"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {"kept.txt"});
}

QUORBIT_TEST_MAIN(TextFileTest)
#include "TextFileTest.moc"
