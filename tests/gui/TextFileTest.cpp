// Text files as the panes read and write them: encodings, line breaks,
// the zero byte, and every way a load or a save can fail.

#include "FormTestSupport.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <QProcess>

#include <array>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Turns a thrown TextFileError into its message, so a case can compare failures as text. An empty
// result means that nothing was thrown; an exception of another type passes through to the caller.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const TextFileError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

constexpr uid_t Nobody = 65534;
// An owner that is neither root nor Nobody. chown takes bare numbers, so no account with this id
// has to exist.
constexpr uid_t SomeoneElse = 1234;

// Runs `check` as an ordinary user: root may write anywhere, so as root it
// runs in a child process that has given up root for "nobody".
bool asOrdinaryUser(const std::function<bool()>& check)
{
    if (::geteuid() != 0)
        return check();
    // The child gets a copy of the memory, so whatever `check` changes in captured variables is
    // lost. Its verdict comes back as the exit status alone, 0 for true. The groups go before the
    // user id, because after setuid the process may no longer change them. _exit skips the
    // destructors, which would otherwise delete the temporary folder the parent still uses.
    const pid_t child = fork();
    if (child == 0)
        _exit(::setgroups(0, nullptr) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0 && check() ? 0 : 1);
    int status = 0;
    // A failed fork gives -1 and counts as false, as does a child ended by a signal, for which
    // WIFEXITED is false.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The path as the bytes the system calls take. Callers use constData() on the returned temporary,
// so the pointer holds just until the end of that full expression.
QByteArray nameOf(const QString& path)
{
    return QFile::encodeName(path);
}

// Everything a save must keep of a file but its bytes.
struct FileIdentity
{
    mode_t mode = 0; // kind and permissions
    uid_t owner = 0;
    gid_t group = 0;
    // A second name makes this 2. A new file renamed over one of the names would have 1, so the
    // comparison catches a broken hard link.
    nlink_t links = 0;
    // Sorted by name, so the order in which the system lists the attributes does not affect the
    // comparison.
    std::map<std::string, std::string> attributes; // the ACL among them

    // Compares member by member, so a field added above takes part at once.
    bool operator==(const FileIdentity&) const = default;
};

// If stat fails, the result is the default identity with mode 0, and `inode` stays untouched. The
// inode number is handed out separately because a save may rightly change it by replacing the
// file, while the rest must stay equal.
FileIdentity identityOf(const QString& path, ino_t* inode = nullptr)
{
    FileIdentity identity;
    struct stat status {};
    if (::stat(nameOf(path).constData(), &status) != 0)
        return identity;
    identity = {status.st_mode, status.st_uid, status.st_gid, status.st_nlink, {}};
    if (inode)
        *inode = status.st_ino;
    std::array<char, 4096> names {};
    const ssize_t listed = ::listxattr(nameOf(path).constData(), names.data(), names.size());
    // The names lie end to end, each closed by a zero byte: after "user.note" at 0, nine
    // characters long, the next begins at 10. A failed listing gives -1, and the loop does not
    // run.
    for (ssize_t at = 0; at < listed; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
        std::array<char, 4096> value {};
        const ssize_t size = ::getxattr(nameOf(path).constData(), names.data() + at, value.data(), value.size());
        // A value that cannot be read gives -1, which the max turns into an empty string; the
        // attribute's name is still recorded.
        identity.attributes[names.data() + at] = std::string(value.data(), static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
    }
    return identity;
}

// QCOMPARE finds this overload by argument-dependent lookup and prints its text when two
// identities differ. QTest frees the result with delete[], hence qstrdup. The mode is in octal
// with the file kind in front: a regular file of mode 0640 reads 100640.
char* toString(const FileIdentity& identity)
{
    QByteArray text = QByteArray::number(identity.mode, 8) + ' ' + QByteArray::number(identity.owner) + ':'
        + QByteArray::number(identity.group) + ", " + QByteArray::number(identity.links) + " links";
    for (const auto& [name, value] : identity.attributes)
        text += ", " + QByteArray::fromStdString(name) + '=' + QByteArray::fromStdString(value).toHex();
    return qstrdup(text.constData());
}

bool run(const QString& program, const QStringList& arguments)
{
    // QProcess::execute gives a negative number when the program cannot start or crashes, so a
    // tool that is not installed also yields false.
    return QProcess::execute(program, arguments) == 0;
}

} // namespace

class TextFileTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row. The QTemporaryDir constructor cannot report a
    // failure, so it is checked here.
    void init() { QVERIFY(m_dir.isValid()); }

    void decoding_data();
    void decoding();
    void savedBytes_data();
    void savedBytes();
    void roundTripOfNonAsciiText();
    void loadFailures();
    void overCapacity();
    void whatThePaneHoldsLoadsBack_data();
    void whatThePaneHoldsLoadsBack();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void sizeThatLiesIsNotTrusted();
    void saveFailuresLeaveTheOldFile();
    void diskFullLeavesTheOldFileAndNoTemporary();
    void savingKeepsWhatTheFileIs_data();
    void savingKeepsWhatTheFileIs();

private:
    // Takes relative names: QTemporaryDir::filePath refuses an absolute one and returns an empty
    // string.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // One folder for the whole suite, deleted with the object. Files and folder permissions left
    // by one test are still there for the next, so the tests use names of their own.
    QTemporaryDir m_dir;
};

void TextFileTest::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("LF") << QByteArray("a\nb\n") << "a\nb\n";
    QTest::newRow("CR LF") << QByteArray("a\r\nb") << "a\nb";
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << "a\nb\n";
    // Breaks are taken from the left: CR LF, CR, then after the b LF, CR LF. That makes two line
    // breaks on each side of the b.
    QTest::newRow("mixed") << QByteArray("a\r\n\rb\n\r\nc") << "a\n\nb\n\nc";
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << "a\n\nb";
    // The explicit length is needed because the constructor would otherwise stop at the zero byte
    // and the row would test plain "ab".
    QTest::newRow("zero byte ends the text") << QByteArray("ab\0cd", 5) << "ab";
    QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9 \xF0\x9F\x91\x8D") << QStringLiteral("caf\u00e9 \U0001F44D");
    QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBFhi") << "hi";
    // E9 followed by a space is not valid UTF-8, so these bytes must be read in the one-byte
    // encoding.
    QTest::newRow("Windows-1252") << QByteArray("caf\xE9 \x80 \x93q\x94")
                                  << QStringLiteral("caf\u00e9 \u20ac \u201cq\u201d");
    QTest::newRow("empty") << QByteArray() << "";
    // The bytes "=", D8, 4D, DC are the units D83D and DC4D, a surrogate pair that makes up one
    // character, U+1F44D.
    QTest::newRow("UTF-16 LE with mark")
        << QByteArray("\xFF\xFEH\0\xE9\0\r\0\n\0=\xD8\x4D\xDC", 14) << QStringLiteral("H\u00e9\n\U0001F44D");
    QTest::newRow("UTF-16 BE with mark")
        << QByteArray("\xFE\xFF\0H\0\xE9\0\r\0b", 10) << QStringLiteral("H\u00e9\nb");
    // The literal is split because an "a" right after \xFE would be read as another hex digit. The
    // zero byte inside "a\0" must not end the text; the whole zero unit after it does.
    QTest::newRow("UTF-16 ends at its zero character")
        << QByteArray("\xFF\xFE" "a\0\0\0b\0", 8) << "a";
    // The last byte is half a unit and becomes one replacement character instead of being dropped.
    QTest::newRow("UTF-16 odd last byte") << QByteArray("\xFF\xFE" "a\0b", 5) << QStringLiteral("a\ufffd");
    // This mark begins with FF FE, the whole UTF-16 LE mark, so the longer one has to be
    // recognised first. Read as UTF-16, the text would end at once at the zero unit that follows.
    QTest::newRow("UTF-32 LE with mark")
        << QByteArray("\xFF\xFE\0\0H\0\0\0\xE9\0\0\0\r\0\0\0\n\0\0\0\x4D\xF4\x01\0", 24)
        << QStringLiteral("H\u00e9\n\U0001F44D");
    QTest::newRow("UTF-32 BE with mark")
        << QByteArray("\0\0\xFE\xFF\0\0\0H\0\0\0\r\0\0\0b", 16) << QStringLiteral("H\nb");
    QTest::newRow("UTF-32 ends at its zero character")
        << QByteArray("\xFF\xFE\0\0a\0\0\0\0\0\0\0b\0\0\0", 16) << "a";
}

void TextFileTest::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    writeBytes(path("in.txt"), bytes);
    // The capacity of 1 << 20 is far above every row's length, so it plays no part here.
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
    // readBytes returns an empty array for a file it cannot open too, so without this check the
    // "empty" row would pass with no file written.
    QVERIFY(QFile::exists(path("out")));
    QCOMPARE(readBytes(path("out")), bytes);
}

void TextFileTest::roundTripOfNonAsciiText()
{
    // Mixes characters of two, three and four UTF-8 bytes, the last kind taking two QChars each,
    // with line breaks that go out as CR LF and must come back as one character.
    const QString text = QStringLiteral("Gr\u00fc\u00dfe \u2014 \u00e9t\u00e9\n\U0001F1E9\U0001F1EA \u0436\u0443\u043a\n");
    writeTextFile(path("round.txt"), text);
    QCOMPARE(readTextFile(path("round.txt"), 1 << 20), text);
}

void TextFileTest::loadFailures()
{
    const QString missing = path("vanished.txt");
    QCOMPARE(errorOf([&] { readTextFile(missing, 1 << 20); }), "Cannot open file " + missing);
    // A folder exists but has no text to read; it gives the same message as a missing file.
    QCOMPARE(errorOf([&] { readTextFile(m_dir.path(), 1 << 20); }), "Cannot open file " + m_dir.path());
}

void TextFileTest::overCapacity()
{
    writeBytes(path("big.txt"), QByteArray(11, 'x'));
    QCOMPARE(errorOf([&] { readTextFile(path("big.txt"), 10); }), QStringLiteral("Text exceeds memo capacity"));
    // The capacity is inclusive: 11 characters fit in 11 and fail in 10.
    QCOMPARE(readTextFile(path("big.txt"), 11), QString(11, u'x'));
}

void TextFileTest::whatThePaneHoldsLoadsBack_data()
{
    // The capacity counts characters as the pane does, a line break one,
    // however many bytes the saved file spends on them.
    QTest::addColumn<QString>("text");
    // Six characters become nine bytes on disk, since each of the three breaks takes two. The load
    // must succeed with a capacity of 6 and fail with 5.
    QTest::newRow("line breaks saved as CR LF") << "a\nb\nc\n";
    QTest::newRow("characters of two and three bytes") << QStringLiteral("\u00e9\u20ac\u00e9\n");
    QTest::newRow("only line breaks") << "\n\n\n\n";
}

void TextFileTest::whatThePaneHoldsLoadsBack()
{
    QFETCH(QString, text);
    writeTextFile(path("saved.txt"), text);
    // Guards the row itself: if the file were no longer than the text, counting bytes and counting
    // characters would give the same answer.
    QVERIFY(readBytes(path("saved.txt")).size() > text.size());
    QString loaded;
    QCOMPARE(errorOf([&] { loaded = readTextFile(path("saved.txt"), text.size()); }), QString());
    QCOMPARE(loaded, text);
    QCOMPARE(errorOf([&] { readTextFile(path("saved.txt"), text.size() - 1); }),
             QStringLiteral("Text exceeds memo capacity"));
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
    // The first row makes the FIFO and the later ones find it.
    QVERIFY(QFile::exists(path("fifo")) || ::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600) == 0);
    // Device names are absolute and must bypass path(), which accepts relative names.
    const QString file = name.startsWith('/') ? name : path(name);
    QCOMPARE(errorOf([&] { readTextFile(file, 1 << 20); }), "Cannot open file " + file);
}

void TextFileTest::sizeThatLiesIsNotTrusted()
{
    // Files under /proc report a size of 0 but have text.
    QFile version("/proc/version");
    QVERIFY(version.open(QIODevice::ReadOnly));
    // Confirms the premise: a reader that trusted this size would return an empty text.
    QCOMPARE(version.size(), 0);
    const QString expected = QString::fromUtf8(version.readAll());
    QVERIFY(!expected.isEmpty());
    QCOMPARE(readTextFile("/proc/version", 1 << 20), expected);
    // The capacity has to be enforced on what is really read, as the reported size of 0 would pass
    // any limit.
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
    // QTemporaryDir makes its folder accessible to its owner alone, so "nobody" could not even
    // reach the file. With 0777 a new file could be created and renamed over the locked one, so
    // the expected error shows that the save respects the file's own permission.
    QVERIFY(::chmod(QFile::encodeName(m_dir.path()).constData(), 0777) == 0);
    const QString expected = "Cannot create file " + path("locked.txt");
    // The message is compared inside the child, since just a bool comes back from there.
    QVERIFY(asOrdinaryUser([&] { return errorOf([&] { writeTextFile(path("locked.txt"), "new"); }) == expected; }));
    QCOMPARE(readBytes(path("locked.txt")), QByteArray("old"));
}

void TextFileTest::diskFullLeavesTheOldFileAndNoTemporary()
{
    // A child process whose files may not grow past 1 KiB stands for a full
    // disk: its writes beyond that fail with EFBIG.
    QVERIFY(QDir(m_dir.path()).mkdir("full"));
    // A folder of its own, so that the listing at the end shows this save's leftovers and nothing
    // from other tests.
    const QString folder = path("full");
    const QString target = folder + "/kept.txt";
    writeBytes(target, "the old contents\r\n");
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // By default this signal kills the process at the limit. Ignored, it lets the write return
        // an error that writeTextFile can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit {1024, 1024};
        // Set after the fork, so the limit binds the child and not the rest of the suite. The
        // 100,000 letters take as many bytes, far past 1024.
        setrlimit(RLIMIT_FSIZE, &limit);
        const QString error = errorOf([&] { writeTextFile(target, QString(100'000, u'z')); });
        _exit(error == QStringLiteral("Stream write error") ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(readBytes(target), QByteArray("the old contents\r\n"));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {"kept.txt"});
}

// What the save meets: how the file and its folder are made, and who saves.
enum class Target
{
    OrdinaryFile,
    HardLink,
    Fifo,
    Device,
    OtherOwner,
    Acl,
    ExtendedAttribute,
    ReadOnlyFolder,
    StickyFolder,
};
// The enumerators are scoped, so Saver::Nobody does not clash with the user id Nobody, which the
// test below uses for it.
enum class Saver
{
    Root,
    Nobody,
};

void TextFileTest::savingKeepsWhatTheFileIs_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<Saver>("saver");
    QTest::addColumn<bool>("inPlace"); // the same file, not a new one renamed over it
    // Each call adds two rows, and the two flags come in the order root, nobody.
    const auto row = [](const char* name, Target target, bool rootInPlace, bool nobodyInPlace) {
        QTest::addRow("%s, as root", name) << target << Saver::Root << rootInPlace;
        QTest::addRow("%s, as nobody", name) << target << Saver::Nobody << nobodyInPlace;
    };
    row("ordinary file", Target::OrdinaryFile, false, false);
    // A new file renamed over one name would leave the old contents under the other, so the bytes
    // must go into the existing file.
    row("hard link", Target::HardLink, true, true);
    // A rename would put a regular file where the FIFO or device was.
    row("FIFO with a reader", Target::Fifo, true, true);
    row("character device", Target::Device, true, true);
    // Root can give a replacement file the old owner. An ordinary user cannot give files away, so
    // to keep the owner it must write into the existing file.
    row("file of another user", Target::OtherOwner, false, true);
    row("file with an ACL", Target::Acl, false, false);
    row("file with an extended attribute", Target::ExtendedAttribute, false, false);
    // "Nobody" cannot create a file in this folder but may write to the one there; the folder's
    // mode does not stop root.
    row("writable file in a read-only folder", Target::ReadOnlyFolder, false, true);
    // In a sticky folder "nobody" may create files, but not rename one over a file of root's.
    row("file of another user in a sticky folder", Target::StickyFolder, false, true);
}

void TextFileTest::savingKeepsWhatTheFileIs()
{
    QFETCH(Target, target);
    QFETCH(Saver, saver);
    QFETCH(bool, inPlace);
    if (::geteuid() != 0)
        QSKIP("makes files of other users: run as root");
    // A folder of its own for each row, and in it the file as the row has it.
    const QString folder = path(QTest::currentDataTag());
    const QString file = folder + "/saved.txt";
    QVERIFY(QDir().mkpath(folder));
    // mknod gets the kind without permission bits; the chmod below sets those for every row.
    if (target == Target::Fifo || target == Target::Device)
        QVERIFY(::mknod(nameOf(file).constData(), target == Target::Fifo ? S_IFIFO : S_IFCHR,
                        target == Target::Fifo ? 0 : makedev(1, 3)) == 0); // the null device
    else
        writeBytes(file, "old");
    const uid_t saverId = saver == Saver::Root ? 0 : Nobody;
    // Whose the file is: the saver's own, unless the row says otherwise.
    const uid_t owner = target == Target::OtherOwner ? SomeoneElse
        : target == Target::ReadOnlyFolder || target == Target::StickyFolder ? 0 : saverId;
    QVERIFY(::chown(nameOf(file).constData(), owner, owner) == 0);
    // A file of the saver's own gets 0640, unusual enough to show whether the mode is kept.
    // Someone else's gets 0666, so that "nobody" may write to it: in the sticky row as nobody the
    // owner is 0 and the saver 65534.
    QVERIFY(::chmod(nameOf(file).constData(), owner == saverId ? 0640 : 0666) == 0);
    mode_t folderMode = 0777;
    // A reader has to be there before the save, as opening a FIFO for writing otherwise blocks or
    // fails. O_NONBLOCK lets this end open with no writer yet.
    const int fifoReader = target == Target::Fifo ? ::open(nameOf(file).constData(), O_RDONLY | O_NONBLOCK) : -1;
    switch (target) {
    case Target::HardLink: QVERIFY(::link(nameOf(file).constData(), nameOf(folder + "/other name").constData()) == 0); break;
    case Target::Acl:
        // With an ACL the group bits of the mode show the mask, so 0640 turns into 0660 here. The
        // identity must therefore be taken after this step.
        QVERIFY2(run("setfacl", {"-m", "u:1234:rw-,g::r--,m::rw-", file}), "setfacl, from the acl package");
        break;
    case Target::ExtendedAttribute:
        QVERIFY(::setxattr(nameOf(file).constData(), "user.note", "kept", 4, 0) == 0);
        break;
    case Target::ReadOnlyFolder: folderMode = 0555; break;
    case Target::StickyFolder: folderMode = 01777; break;
    default: break;
    }
    // Lets "nobody" pass through the parent folder to reach the row's own.
    QVERIFY(::chmod(nameOf(m_dir.path()).constData(), 0755) == 0);
    // An explicit chmod, because the mode mkpath gives depends on the umask.
    QVERIFY(::chmod(nameOf(folder).constData(), folderMode) == 0);
    ino_t inodeBefore = 0;
    // Taken last, since the owner, mode, link and attribute steps above all change the identity.
    const FileIdentity before = identityOf(file, &inodeBefore);

    const auto save = [&] { return errorOf([&] { writeTextFile(file, "new\n"); }).isEmpty(); };
    QVERIFY(saver == Saver::Root ? save() : asOrdinaryUser(save));

    ino_t inodeAfter = 0;
    QCOMPARE(identityOf(file, &inodeAfter), before);
    // While a replacement is being written both files exist, so they cannot share an inode number.
    // An equal number therefore means the save wrote into the same file.
    QCOMPARE(inodeAfter == inodeBefore, inPlace);
    if (target == Target::Fifo) {
        std::array<char, 16> received {};
        // "new\n" arrives as five bytes, its break being CR LF. The descriptor is non-blocking, so
        // a save that wrote nothing fails the comparison instead of hanging the test.
        QCOMPARE(::read(fifoReader, received.data(), received.size()), 5);
        QCOMPARE(QByteArray(received.data(), 5), QByteArray("new\r\n"));
        ::close(fifoReader);
    } else if (target != Target::Device) {
        // The device is left out because the null device returns nothing of what was written to
        // it.
        QCOMPARE(readBytes(file), QByteArray("new\r\n"));
    }
    if (target == Target::HardLink)
        QCOMPARE(readBytes(folder + "/other name"), QByteArray("new\r\n"));
    // QDir::System is needed for the FIFO and the device to be listed at all. The hard link row
    // has two entries, the file and its other name.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
             target == Target::HardLink ? 2 : 1); // no temporary file left
}

QUORBIT_TEST_MAIN(TextFileTest)
#include "TextFileTest.moc"
