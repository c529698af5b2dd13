#include "store/database_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace qs {

namespace {

DatabaseWriter g_writer;

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = g_writer ? g_writer(fd, bytes.data() + done, bytes.size() - done)
                               : ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool ReadDatabaseFile(const std::string& name, size_t limit, std::vector<uint8_t>& bytes,
                      bool& closeFailed) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes.assign(limit, 0);
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  closeFailed = ::close(fd) != 0;
  return true;
}

WriteOutcome WriteDatabaseFile(const std::string& name,
                               const std::function<std::vector<uint8_t>()>& image) {
  std::string temp = name + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return WriteOutcome::NotStarted;
  ::fchmod(fd, 0600);
  if (!WriteAll(fd, image())) {
    ::close(fd);
    ::unlink(temp.c_str());
    return WriteOutcome::WriteFailed;
  }
  const bool flushed = ::fsync(fd) == 0;
  if (::close(fd) != 0 || !flushed || ::rename(temp.c_str(), name.c_str()) != 0) {
    ::unlink(temp.c_str());
    return WriteOutcome::NotReplaced;
  }
  return WriteOutcome::Written;
}

// Copied whole from the file itself: the load reads no more than the largest usable file, but
// the copy must keep everything. An empty file holds nothing worth keeping and would only
// replace an earlier copy.
void KeepBadCopy(const std::string& name) {
  const int in = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  const std::string copy = name + ".bad";
  const std::string temp = copy + ".tmp";
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) {
    ::close(in);
    return;
  }
  ::fchmod(out, 0600);
  uint8_t buffer[16384];
  size_t copied = 0;
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    size_t done = 0;
    while (ok && done < static_cast<size_t>(got)) {
      const ssize_t n = ::write(out, buffer + done, static_cast<size_t>(got) - done);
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
  ok = ok && copied > 0 && ::fsync(out) == 0;
  if (::close(out) == 0 && ok && ::rename(temp.c_str(), copy.c_str()) == 0) return;
  ::unlink(temp.c_str());
}

void SetDatabaseWriter(DatabaseWriter writer) {
  g_writer = std::move(writer);
}

}  // namespace qs
