// Files and folders the programs create beside their data, which may lie in a folder others can
// write: a file is always made new under a unique temporary name (mode 0600) and renamed into
// place, so a symbolic link or a file planted under the final name is replaced, never followed or
// reused; files are read without following a link; folders are created private (mode 0700).
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace qs {

// Why a file the programs keep private (it holds what only its user should read or change) cannot
// be trusted: "" when it belongs to the user running the program and neither group nor others
// have any permission on it; otherwise the reason, naming the owner or the mode.
std::string PrivateFileProblem(const struct stat& info);

// Why a folder that holds such files cannot be trusted with them: "" when it belongs to the user
// running the program and neither group nor others may write in it (they could plant, replace or
// remove what it holds); otherwise the reason, naming the owner or the mode.
std::string PrivateFolderProblem(const struct stat& info);

// A new, empty file of mode 0600 beside `name`, called "<name>.XXXXXX" until PutInPlace.
struct PrivateTemp {
  int fd = -1;  // below 0 when it could not be created (errno says why)
  std::string path;
};
PrivateTemp CreatePrivateTemp(const std::string& name);

// Flushes the file to disk, closes it and renames it to `name`. On any failure the temporary
// file is removed and whatever stood under `name` is untouched.
bool PutInPlace(PrivateTemp& temp, const std::string& name);

// Closes and removes the temporary file.
void DiscardTemp(PrivateTemp& temp);

// A new, empty file of mode 0600 under `name` unless something already stands there, which is
// then left as it is (another program may have just made it). False, with errno, when neither.
bool CreatePrivateFileIfMissing(const std::string& name);

// Replaces `name` with a new private file holding `text`.
bool ReplacePrivateFile(const std::string& name, const std::string& text);

// A new, empty private file already renamed to `name`, open for writing; nullptr on failure.
std::FILE* CreatePrivateStream(const std::string& name);

// Opens `name` for reading when it is a regular file and not a symbolic link; nullptr otherwise.
std::FILE* OpenPlainFileForReading(const std::string& name);

// What stands at a path the user named for output (a report, a profile, a capture, an export).
// A missing file is created and a regular file replaced atomically; anything else (a symbolic
// link, a named pipe, a device, a socket, a folder) is refused, never written through or
// replaced. A path that cannot be looked at counts as missing: creating it then says why.
enum class OutputTarget { Missing, RegularFile, Refused };
// `reason` says why a target is refused ("it is a symbolic link; ...").
OutputTarget CheckOutputTarget(const std::string& path, std::string& reason);

enum class OutputOutcome { Written, Refused, NotCreated, NotWritten };
// Writes `text` to `path` as CheckOutputTarget allows: a new private file made beside it, flushed
// and renamed into place, so a failure leaves an existing file whole. `reason` says why not.
OutputOutcome WriteOutputFile(const std::string& path, const std::string& text,
                              std::string& reason);

// For output written while the program runs (a capture): the new private file put in place at
// once, as CheckOutputTarget allows, open for writing; nullptr with `reason` otherwise.
std::FILE* CreateOutputStream(const std::string& path, std::string& reason);

// Creates `path` and any missing folder above it with mode 0700 (folders that exist keep their
// mode). False with the reason in `error` when a part cannot be created or is not a folder.
bool CreatePrivateFolders(const std::string& path, std::string& error);

}  // namespace qs
