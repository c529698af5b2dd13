/*
 * Creates, replaces and reads files without following a link planted under the final name. Output
 * goes through a temporary beside the target: CreatePrivateTemp makes it, WriteAll fills it, and
 * PutInPlace flushes and renames it, while DiscardTemp removes it if writing fails. Streams
 * differ: their file is renamed first and filled by the caller afterwards. errno carries the
 * reason for a failure, so PutInPlace and CreatePrivateFileIfMissing save it across their cleanup
 * calls.
 */
#include "platform/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qs {

namespace {

// Makes `folder` with mode 0700 unless it exists; 0 when it is a folder now, else the reason.
int MakeFolder(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    if (errno != ENOENT) return errno;
    if (::mkdir(folder.c_str(), 0700) == 0) return 0;
    // Made by someone else in the meantime: it counts if it is a folder.
    if (errno != EEXIST || ::stat(folder.c_str(), &info) != 0) return errno;
  }
  // stat follows links, so a symbolic link to a folder counts as a folder, while an existing
  // regular file gives ENOTDIR.
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A signal before any byte was written is no failure, so the same rest is tried again; a short
    // write just advances `done`.
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so one is supplied for callers that turn it into text.
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string ModeText(const struct stat& info) {
  char mode[8];
  // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100640 prints
  // as "0640".
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  return mode;
}

std::string OwnerProblem(const struct stat& info) {
  if (info.st_uid == ::geteuid()) return {};
  return "it belongs to another user (uid " + std::to_string(info.st_uid) + ")";
}

}  // namespace

std::string PrivateFileProblem(const struct stat& info) {
  if (std::string problem = OwnerProblem(info); !problem.empty()) return problem;
  // Any single group or other bit is enough: 0640 leaves 040 and is reported, 0600 leaves 0 and
  // passes.
  if ((info.st_mode & 077) != 0)
    return "other users have permissions on it (mode " + ModeText(info) + ")";
  return {};
}

std::string PrivateFolderProblem(const struct stat& info) {
  if (std::string problem = OwnerProblem(info); !problem.empty()) return problem;
  // Only write bits count for a folder: 0755 passes, 0775 leaves 020 and is reported.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return "other users may write in it (mode " + ModeText(info) + ")";
  return {};
}

PrivateTemp CreatePrivateTemp(const std::string& name) {
  PrivateTemp temp;
  // mkostemp overwrites the six X in place, so `path` then holds the real name. Being beside
  // `name`, the file can be renamed without crossing file systems.
  temp.path = name + ".XXXXXX";
  // mkostemp creates with O_EXCL and mode 0600 less the umask; fchmod makes it exactly 0600.
  temp.fd = ::mkostemp(temp.path.data(), O_CLOEXEC);
  if (temp.fd >= 0) ::fchmod(temp.fd, 0600);
  return temp;
}

bool PutInPlace(PrivateTemp& temp, const std::string& name) {
  // The data is flushed before the rename, so that after a crash `name` does not stand for
  // contents that never reached the disk. The descriptor is closed even when the flush failed.
  const bool flushed = ::fsync(temp.fd) == 0;
  const bool closed = ::close(temp.fd) == 0;
  temp.fd = -1;
  if (flushed && closed && ::rename(temp.path.c_str(), name.c_str()) == 0) return true;
  // unlink may change errno, so the reason is kept around it.
  const int reason = errno;
  ::unlink(temp.path.c_str());
  errno = reason;
  return false;
}

void DiscardTemp(PrivateTemp& temp) {
  if (temp.fd >= 0) ::close(temp.fd);
  temp.fd = -1;
  ::unlink(temp.path.c_str());
}

bool CreatePrivateFileIfMissing(const std::string& name) {
  // O_EXCL: created here, or refused because something is there; never opened through a link.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // With O_EXCL an entry of any kind, even a dangling symbolic link, gives EEXIST and counts as
  // success; it is neither opened nor examined.
  if (fd < 0) return errno == EEXIST;
  // Created with 0600 less the umask; exactly 0600, so the owner can write it.
  const bool made = ::fchmod(fd, 0600) == 0;
  const int reason = errno;
  ::close(fd);
  errno = reason;
  return made;
}

bool ReplacePrivateFile(const std::string& name, const std::string& text) {
  PrivateTemp temp = CreatePrivateTemp(name);
  if (temp.fd < 0) return false;
  if (!WriteAll(temp.fd, text)) {
    DiscardTemp(temp);
    return false;
  }
  return PutInPlace(temp, name);
}

OutputTarget CheckOutputTarget(const std::string& path, std::string& reason) {
  struct stat info {};
  // lstat describes a link itself; stat would report the file behind it and let the link pass as a
  // regular file.
  if (::lstat(path.c_str(), &info) != 0) return OutputTarget::Missing;
  if (S_ISREG(info.st_mode)) return OutputTarget::RegularFile;
  const char* kind = S_ISLNK(info.st_mode)    ? "a symbolic link"
                     : S_ISDIR(info.st_mode)  ? "a folder"
                     : S_ISFIFO(info.st_mode) ? "a named pipe"
                     : S_ISSOCK(info.st_mode) ? "a socket"
                                              : "a device";
  reason = std::string("it is ") + kind + "; only a regular file is replaced";
  return OutputTarget::Refused;
}

OutputOutcome WriteOutputFile(const std::string& path, const std::string& text,
                              std::string& reason) {
  if (CheckOutputTarget(path, reason) == OutputTarget::Refused) return OutputOutcome::Refused;
  PrivateTemp temp = CreatePrivateTemp(path);
  if (temp.fd < 0) {
    reason = std::strerror(errno);
    return OutputOutcome::NotCreated;
  }
  if (!WriteAll(temp.fd, text)) {
    // The reason is read before DiscardTemp, whose close and unlink may change errno.
    reason = std::strerror(errno);
    DiscardTemp(temp);
    return OutputOutcome::NotWritten;
  }
  if (!PutInPlace(temp, path)) {
    reason = std::strerror(errno);
    return OutputOutcome::NotWritten;
  }
  return OutputOutcome::Written;
}

std::FILE* CreateOutputStream(const std::string& path, std::string& reason) {
  if (CheckOutputTarget(path, reason) == OutputTarget::Refused) return nullptr;
  std::FILE* stream = CreatePrivateStream(path);
  if (stream == nullptr) reason = std::strerror(errno);
  return stream;
}

std::FILE* CreatePrivateStream(const std::string& name) {
  PrivateTemp temp = CreatePrivateTemp(name);
  if (temp.fd < 0) return nullptr;
  // The descriptor refers to the file and not to its name, so it stays usable after the rename.
  // From here on the former contents of `name` are replaced by an empty file.
  if (::rename(temp.path.c_str(), name.c_str()) != 0) {
    DiscardTemp(temp);
    return nullptr;
  }
  std::FILE* stream = ::fdopen(temp.fd, "w");
  if (stream == nullptr) ::close(temp.fd);
  return stream;
}

std::FILE* OpenPlainFileForReading(const std::string& name) {
  // O_NONBLOCK keeps a planted FIFO from blocking the open; it does nothing to a regular file.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  std::FILE* stream = nullptr;
  // The check is made on the open descriptor, so the file examined is the one that is read, even
  // if the name changes hands meanwhile.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) stream = ::fdopen(fd, "r");
  // A stream owns the descriptor and closes it with fclose; without one it must be closed here.
  if (stream == nullptr) ::close(fd);
  return stream;
}

bool CreatePrivateFolders(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "no folder named";
    return false;
  }
  // Each leading part of the path that names a folder, the whole path last.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    // The search starts at 1 to skip a leading slash: "/a/b" gives "/a", then "/a/b". At npos
    // substr returns the whole path.
    const std::string part = path.substr(0, end);
    // A part ending in a slash names nothing new: "a//b" gives "a", "a/" (skipped) and "a//b". The
    // root "/" is skipped the same way.
    const int reason = part.back() == '/' ? 0 : MakeFolder(part);
    if (reason != 0) {
      error = part + ": " + std::strerror(reason);
      return false;
    }
    if (end == std::string::npos) return true;
  }
}

}  // namespace qs
