/*
 * Moves the database's bytes between disk and memory with plain system calls, going on after
 * interrupted or partial transfers. Both functions that produce a file fill a private temporary
 * first and put it in place only once all bytes are written, so a failure part way leaves the
 * existing target alone. Each temporary that was created ends in either PutInPlace or DiscardTemp.
 */
#include "store/database_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/safe_file.h"
#include "store/store_state.h"

namespace qs {

namespace {

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // A call may take only part of the data: if 4096 of 10000 bytes are accepted, the next call
    // starts at 4096 and offers 5904.
    const ssize_t n = Store().writer ? Store().writer(fd, bytes.data() + done, bytes.size() - done)
                                     : ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, since repeating a call that makes no progress could loop
    // forever.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

ReadOutcome ReadDatabaseFile(const std::string& name, size_t limit, std::vector<uint8_t>& bytes,
                             bool& closeFailed, std::string& reason) {
  reason.clear();
  // O_NONBLOCK: a FIFO under the name must not hold the program at start-up.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ReadOutcome::Missing;
    reason = std::strerror(errno);
    return ReadOutcome::Unreadable;
  }
  struct stat info {};
  // Asking the open descriptor, not the name, makes sure the type tested belongs to the very file
  // that is read below.
  if (::fstat(fd, &info) != 0)
    reason = std::strerror(errno);
  else if (S_ISDIR(info.st_mode))
    reason = std::strerror(EISDIR);
  else if (!S_ISREG(info.st_mode))
    reason = "it is not a regular file";
  if (!reason.empty()) {
    ::close(fd);
    return ReadOutcome::Unreadable;
  }
  bytes.assign(limit, 0);
  size_t got = 0;
  // Reads until the end of the file or a full buffer. The resize below then drops the unused
  // zeros, so a 200-byte file gives 200 bytes.
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = std::strerror(errno);
      ::close(fd);
      return ReadOutcome::Unreadable;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  // A failed close does not discard the bytes; the outcome stays Read and the caller decides what
  // to report.
  closeFailed = ::close(fd) != 0;
  return ReadOutcome::Read;
}

WriteOutcome WriteDatabaseFile(const std::string& name,
                               const std::function<std::vector<uint8_t>()>& image) {
  PrivateTemp temp = CreatePrivateTemp(name);
  if (temp.fd < 0) return WriteOutcome::NotStarted;
  if (!WriteAll(temp.fd, image())) {
    DiscardTemp(temp);
    return WriteOutcome::WriteFailed;
  }
  return PutInPlace(temp, name) ? WriteOutcome::Written : WriteOutcome::NotReplaced;
}

// Copied whole from the file itself: the load reads no more than the largest usable file, but
// the copy must keep everything. An empty file holds nothing worth keeping and would only
// replace an earlier copy.
void KeepBadCopy(const std::string& name) {
  const int in = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return;
  const std::string copy = name + ".bad";
  PrivateTemp out = CreatePrivateTemp(copy);
  if (out.fd < 0) {
    ::close(in);
    return;
  }
  uint8_t buffer[16384];
  size_t copied = 0;
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // An error clears ok while the end of the file leaves it set. Both leave the loop, and ok then
    // decides whether the copy replaces an earlier one.
    if (got < 0) ok = false;
    if (got <= 0) break;
    size_t done = 0;
    while (ok && done < static_cast<size_t>(got)) {
      // Calls write(2) directly, so a writer installed with SetDatabaseWriter has no effect on
      // this copy.
      const ssize_t n = ::write(out.fd, buffer + done, static_cast<size_t>(got) - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        ok = false;
      else
        done += static_cast<size_t>(n);
    }
    if (!ok) break;
    copied += done;
  }
  ::close(in);
  if (ok && copied > 0)
    PutInPlace(out, copy);
  else
    DiscardTemp(out);
}

void SetDatabaseWriter(DatabaseWriter writer) {
  Store().writer = std::move(writer);
}

}  // namespace qs
