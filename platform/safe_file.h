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

// Replaces `name` with a new private file holding `text`.
bool ReplacePrivateFile(const std::string& name, const std::string& text);

// A new, empty private file already renamed to `name`, open for writing; nullptr on failure.
std::FILE* CreatePrivateStream(const std::string& name);

// Opens `name` for reading when it is a regular file and not a symbolic link; nullptr otherwise.
std::FILE* OpenPlainFileForReading(const std::string& name);

// Creates `path` and any missing folder above it with mode 0700 (folders that exist keep their
// mode). False with the reason in `error` when a part cannot be created or is not a folder.
bool CreatePrivateFolders(const std::string& path, std::string& error);

}  // namespace qs
