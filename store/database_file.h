// The database file on disk: read whole (up to the largest usable size), written atomically
// (a new temporary file of mode 0600, flushed and renamed over the old one), and an unreadable
// file kept as "<name>.bad".
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qs {

enum class ReadOutcome {
  Read,        // the file's bytes are in `bytes`
  Missing,     // there is no file of that name: a first run
  Unreadable,  // it exists but cannot be opened or read; `reason` says why
};

// Reads at most `limit` bytes. Anything but a regular file (a folder, a device) is unreadable;
// `closeFailed` reports an error on closing.
ReadOutcome ReadDatabaseFile(const std::string& name, size_t limit, std::vector<uint8_t>& bytes,
                             bool& closeFailed, std::string& reason);

enum class WriteOutcome {
  Written,
  NotStarted,   // the temporary file could not be created; nothing was asked of `image`
  WriteFailed,  // writing stopped part way; the old file is untouched
  NotReplaced,  // flushing, closing or renaming failed; the old file is untouched
};

// Creates the temporary file, then asks `image` for the bytes, writes, flushes and renames.
WriteOutcome WriteDatabaseFile(const std::string& name,
                               const std::function<std::vector<uint8_t>()>& image);

// Keeps the file beside it as "<name>.bad" (0600), copied whole into a new file that then
// replaces the old copy; an empty file is not kept.
void KeepBadCopy(const std::string& name);

// How WriteDatabaseFile writes to its temporary file, like write(2). Tests install one that fails
// or stops part way; an empty function goes back to write(2).
using DatabaseWriter = std::function<ssize_t(int fd, const void* data, size_t size)>;
void SetDatabaseWriter(DatabaseWriter writer);

}  // namespace qs
