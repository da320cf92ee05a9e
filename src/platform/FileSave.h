#pragma once

#include <QByteArray>

// How a save went, for the caller to word.
enum class SaveOutcome
{
    Saved,
    CannotCreate, // the file could not be created, opened or replaced
    WriteFailed,  // fewer bytes could be written than asked
};

// Writes `bytes` to the file at `path` (symbolic links followed) the way
// careful editors do, so that a save never harms what the file is:
//
// - An ordinary file (regular, one link, in a folder that takes a new name,
//   its owner, group, mode, ACLs and extended attributes all carried over)
//   is written to a temporary file beside it that is renamed over it once
//   complete and synced: a failed save leaves the old file as it was.
// - Anything else (several links, a device, a FIFO, a folder that refuses a
//   new name, a file whose owner or attributes a new file could not take)
//   is written in place: opened for writing, truncated, written, synced.
//   It stays the same file, with every name, reader and attribute it had.
// - A new file is created as any program creates one (mode 0666 less the
//   umask, the folder's default ACL).
//
// A save never grants more access than the file had; a file the user may
// not write is refused.
SaveOutcome saveFile(const QByteArray& path, const QByteArray& bytes);
