#include "FileSave.h"

#include "FileDescriptor.h"

#include <QRandomGenerator>

#include <array>
#include <cerrno>
#include <climits>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Linux's own limit on the links one path may pass through.
constexpr int MostLinksFollowed = 40;
constexpr int TemporaryNameTries = 100;
constexpr mode_t NewFileMode = 0666;        // less the umask, as for any new file
constexpr mode_t PrivateFileMode = 0600;    // until the old file's access is carried over
constexpr mode_t PermissionBits = 07777;
const char* const AccessAclAttribute = "system.posix_acl_access";

// What became of an attempt to replace a file by a new one.
enum class Replacement
{
    Done,
    WriteFailed,
    NotPossible, // nothing was changed: write in place instead
};

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The file a path names once its symbolic links are followed, so that a
// save writes the file and leaves the link a link.
QByteArray followLinks(QByteArray path)
{
    for (int followed = 0; followed < MostLinksFollowed; ++followed) {
        std::array<char, PATH_MAX> target {};
        const ssize_t length = ::readlink(path.constData(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) == target.size())
            return path;
        QByteArray next(target.data(), length);
        path = next.startsWith('/') ? next : folderOf(path) + '/' + next;
    }
    return path;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + written, static_cast<std::size_t>(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}

std::vector<char> attributeList(const QByteArray& path)
{
    for (;;) {
        const ssize_t size = ::listxattr(path.constData(), nullptr, 0);
        if (size <= 0)
            return {}; // none, or a file system without them
        std::vector<char> names(static_cast<std::size_t>(size));
        const ssize_t listed = ::listxattr(path.constData(), names.data(), names.size());
        if (listed >= 0) {
            names.resize(static_cast<std::size_t>(listed));
            return names;
        }
        if (errno != ERANGE) // grown meanwhile: ask again
            return {};
    }
}

std::optional<std::vector<char>> attributeValue(const QByteArray& path, const char* name)
{
    for (;;) {
        const ssize_t size = ::getxattr(path.constData(), name, nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::vector<char> value(static_cast<std::size_t>(size));
        const ssize_t read = ::getxattr(path.constData(), name, value.data(), value.size());
        if (read >= 0) {
            value.resize(static_cast<std::size_t>(read));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

// Gives the open file `fd` every extended attribute of the file at `path`,
// its ACL among them; false when one could not be carried over.
bool copyAttributes(const QByteArray& path, int fd)
{
    const std::vector<char> names = attributeList(path);
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        at += std::char_traits<char>::length(name) + 1;
        const std::optional<std::vector<char>> value = attributeValue(path, name);
        if (!value || ::fsetxattr(fd, name, value->data(), value->size(), 0) != 0)
            return false;
    }
    return true;
}

// Makes the new file `fd` the old one's equal in owner, group, mode, ACL
// and extended attributes; false when it cannot be, and then the old file
// must be written in place rather than replaced.
bool carryOverAccess(const QByteArray& path, const struct stat& old, int fd)
{
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    // An ACL the folder's default gave the new file is not the old file's.
    const bool oldHasAcl = ::getxattr(path.constData(), AccessAclAttribute, nullptr, 0) >= 0;
    if (!oldHasAcl && ::fremovexattr(fd, AccessAclAttribute) != 0 && errno != ENODATA && errno != ENOTSUP)
        return false;
    return ::fchmod(fd, old.st_mode & PermissionBits) == 0 && copyAttributes(path, fd);
}

QByteArray temporaryNameBeside(const QByteArray& path)
{
    const QByteArray folder = folderOf(path);
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    return folder + "/." + name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

// A new file beside `path`, hidden, that no other program had open.
std::optional<std::pair<FileDescriptor, QByteArray>> createBeside(const QByteArray& path, mode_t mode)
{
    for (int tries = 0; tries < TemporaryNameTries; ++tries) {
        QByteArray name = temporaryNameBeside(path);
        FileDescriptor file(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
        if (file.valid())
            return std::pair {std::move(file), std::move(name)};
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

void syncFolderOf(const QByteArray& path)
{
    const FileDescriptor folder(::open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid())
        ::fsync(folder.get()); // the rename outlives a crash; the save stands without it too
}

// Writes a new file beside `path` and renames it over `path`; `old` is the
// file there now, if any.
Replacement replaceAtomically(const QByteArray& path, const struct stat* old, const QByteArray& bytes)
{
    auto created = createBeside(path, old ? PrivateFileMode : NewFileMode);
    if (!created)
        return Replacement::NotPossible;
    FileDescriptor& file = created->first;
    const QByteArray& temporaryName = created->second;
    const auto abandon = [&temporaryName](Replacement outcome) {
        ::unlink(temporaryName.constData());
        return outcome;
    };
    if (old && !carryOverAccess(path, *old, file.get()))
        return abandon(Replacement::NotPossible);
    if (!writeAll(file.get(), bytes) || ::fsync(file.get()) != 0 || !file.close())
        return abandon(Replacement::WriteFailed);
    if (::rename(temporaryName.constData(), path.constData()) != 0)
        return abandon(Replacement::NotPossible);
    syncFolderOf(path);
    return Replacement::Done;
}

SaveOutcome writeInPlace(const QByteArray& path, const struct stat& old, const QByteArray& bytes)
{
    // Opening never waits: a FIFO without a reader is refused.
    FileDescriptor file(::open(path.constData(), O_WRONLY | O_TRUNC | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid())
        return SaveOutcome::CannotCreate;
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return SaveOutcome::CannotCreate;
    if (!writeAll(file.get(), bytes))
        return SaveOutcome::WriteFailed;
    // A device or a FIFO has nothing to sync.
    if ((S_ISREG(old.st_mode) && ::fsync(file.get()) != 0) || !file.close())
        return SaveOutcome::WriteFailed;
    return SaveOutcome::Saved;
}

} // namespace

SaveOutcome saveFile(const QByteArray& name, const QByteArray& bytes)
{
    const QByteArray path = followLinks(name);
    struct stat old {};
    if (::stat(path.constData(), &old) != 0) {
        if (errno != ENOENT)
            return SaveOutcome::CannotCreate;
        switch (replaceAtomically(path, nullptr, bytes)) {
        case Replacement::Done: return SaveOutcome::Saved;
        case Replacement::WriteFailed: return SaveOutcome::WriteFailed;
        case Replacement::NotPossible: return SaveOutcome::CannotCreate;
        }
    }
    // Replacing the file would succeed even where writing to it would not.
    if (S_ISDIR(old.st_mode) || ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0)
        return SaveOutcome::CannotCreate;
    if (S_ISREG(old.st_mode) && old.st_nlink == 1) {
        switch (replaceAtomically(path, &old, bytes)) {
        case Replacement::Done: return SaveOutcome::Saved;
        case Replacement::WriteFailed: return SaveOutcome::WriteFailed;
        case Replacement::NotPossible: break;
        }
    }
    return writeInPlace(path, old, bytes);
}
