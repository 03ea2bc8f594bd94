// Files in the native build: plain POSIX calls on the same kind of paths
// the environment variables hold here.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "common/errors.h"
#include "common/path.h"
#include "platform/machine_parts.h"
#include "platform/own_folder_posix.h"

namespace zw {
namespace {

// The system's words for an errno, with its number.
std::string errno_text(int err) { return std::string(std::strerror(err)) + " (errno " + std::to_string(err) + ")"; }

IoError io_error(int err) { return IoError(errno_text(err)); }

// Writes all of `bytes` to `fd`, going on after interruptions; returns 0, or
// the errno of the write that failed (the caller closes and cleans up).
int write_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

class PosixFileSystem : public FileSystem {
 public:
  bool exists(const std::string& path) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw io_error(errno);
  }

  std::string read(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw io_error(errno);
    return read_all(fd);
  }

  std::string read_regular(const std::string& path, unsigned long long limit) override {
    // Without following a link, and without blocking: opening a pipe for
    // reading would otherwise wait for a writer that never comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0 && errno == ELOOP) throw IoError(worded(Msg::file_is_link));
    if (fd < 0) throw io_error(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      const int e = errno;
      ::close(fd);
      throw io_error(e);
    }
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
      ::close(fd);
      // A second name would let whoever made it have this program copy a
      // file they may not read themselves.
      throw IoError(worded(S_ISREG(st.st_mode) ? Msg::file_hard_link : Msg::not_regular_file));
    }
    if (static_cast<unsigned long long>(st.st_size) > limit) {
      ::close(fd);
      throw IoError(worded(Msg::file_too_large, {{"bytes", std::to_string(limit)}}));
    }
    // It may grow while it is read: never more than the limit and one byte.
    std::string data = read_all(fd, limit + 1);
    if (data.size() > limit) throw IoError(worded(Msg::file_too_large, {{"bytes", std::to_string(limit)}}));
    return data;
  }

  bool is_link(const std::string& path) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) return S_ISLNK(st.st_mode);
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw io_error(errno);
  }

  // Programs here carry no version resource.
  std::optional<ProgramNames> program_names(const std::string&) override { return std::nullopt; }

  // Reads to the end, or `most` bytes, and closes `fd`.
  static std::string read_all(int fd, unsigned long long most = ~0ULL) {
    std::string data;
    char buf[65536];
    while (data.size() < most) {
      const ssize_t n = ::read(fd, buf, static_cast<size_t>(std::min<unsigned long long>(sizeof buf, most - data.size())));
      if (n < 0) {
        if (errno == EINTR) continue;
        const int e = errno;
        ::close(fd);
        throw io_error(e);
      }
      if (n == 0) break;
      data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
  }

  void create_dirs(const std::string& path) override {
    if (path.empty()) return;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return;
      throw io_error(ENOTDIR);
    }
    const std::string parent = parent_path(path);
    if (!parent.empty() && parent != path) create_dirs(parent);
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) throw io_error(errno);
  }

  bool create_new(const std::string& path, const std::string& bytes) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) return false;
      throw io_error(errno);
    }
    if (const int e = write_all(fd, bytes)) {
      ::close(fd);
      ::unlink(path.c_str());
      throw io_error(e);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
      const int e = errno;
      ::unlink(path.c_str());
      throw io_error(e);
    }
    return true;
  }

  void replace(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) throw io_error(errno);
  }

  void remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw io_error(errno);
  }

  std::vector<DirEntry> list(const std::string& dir) override {
    DIR* d = ::opendir(dir.c_str());
    if (!d) throw io_error(errno);
    std::vector<DirEntry> entries;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      DirEntry entry;
      entry.name = name;
      struct stat st;
      // An entry that vanished between the two calls is left out.
      if (::fstatat(::dirfd(d), e->d_name, &st, 0) != 0 &&
          ::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        continue;
      entry.is_dir = S_ISDIR(st.st_mode);
      const double age = static_cast<double>(now.tv_sec - st.st_mtim.tv_sec) +
                         static_cast<double>(now.tv_nsec - st.st_mtim.tv_nsec) / 1e9;
      entry.age_seconds = age > 0 ? age : 0;
      entries.push_back(std::move(entry));
      errno = 0;
    }
    const int err = errno;
    ::closedir(d);
    if (err != 0) throw io_error(err);
    return entries;
  }

  bool move_new(const std::string& from, const std::string& to) override {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
      return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS) throw io_error(errno);
    // A file system without that kind of rename: a second name that must be
    // new, then the old name goes.
    if (::link(from.c_str(), to.c_str()) != 0) {
      if (errno == EEXIST) return false;
      throw io_error(errno);
    }
    if (::unlink(from.c_str()) != 0) throw io_error(errno);
    return true;
  }

  // Here the program's own folder belongs to root, or to the user running
  // it when that is not root (the tests), and nobody else may write to it.
  void make_own_folder(const std::string& folder) override {
    create_dirs(parent_path(folder));
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) throw io_error(errno);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && (errno == ELOOP || errno == ENOTDIR)) {
      struct stat link;
      const bool is_link = ::lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
      throw IoError(worded(is_link ? Msg::folder_is_link : Msg::not_a_folder));
    }
    if (fd < 0) throw io_error(errno);
    struct stat st;
    int err = ::fstat(fd, &st) == 0 ? 0 : errno;
    const uid_t me = ::geteuid();
    if (err == 0 && (st.st_uid != 0 && st.st_uid != me) && me != 0)
      err = EPERM;  // another user's, and only root could take it over
    // Someone else's, or open to others: what is in it is nobody's we know.
    const bool taken_over = err == 0 && ((st.st_uid != 0 && st.st_uid != me) || (st.st_mode & 022));
    if (err == 0 && st.st_uid != 0 && st.st_uid != me && ::fchown(fd, me, 0) != 0) err = errno;
    // Through the open folder, so what is changed is what was checked.
    if (err == 0 && (st.st_mode & 07777) != 0755 && ::fchmod(fd, 0755) != 0) err = errno;
    std::string failed;
    if (err == 0) err = set_aside_what_was_planted(fd, taken_over, failed);
    ::close(fd);
    const std::string system = errno_text(err);
    if (err != 0 && !failed.empty())
      throw IoError(worded(Msg::folder_entry_not_set_aside, {{"name", failed}, {"system", system}}));
    if (err == EPERM) throw IoError(worded(Msg::folder_not_repaired, {{"system", system}}));
    if (err != 0) throw io_error(err);
  }

  void append(const std::string& path, const std::string& bytes) override {
    // Not waiting for a reader of a pipe planted there: it is refused below.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0 && errno == ELOOP) throw IoError(worded(Msg::file_is_link));
    if (fd < 0) throw io_error(errno);
    // A second name would let whoever made it point the line at a file of
    // their choosing.
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      const int e = errno;
      ::close(fd);
      throw io_error(e);
    }
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
      ::close(fd);
      throw IoError(worded(S_ISREG(st.st_mode) ? Msg::file_hard_link : Msg::not_regular_file));
    }
    if (const int e = write_all(fd, bytes)) {
      ::close(fd);
      throw io_error(e);
    }
    if (::close(fd) != 0) throw io_error(errno);
  }

  std::optional<unsigned long long> size(const std::string& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return static_cast<unsigned long long>(st.st_size);
    if (errno == ENOENT) return std::nullopt;
    throw io_error(errno);
  }

  // The folder and every folder above it belong to root, and nobody else
  // may write to them; above the folder, a sticky folder like /tmp is fine,
  // as nobody there can take away or rename what is not theirs.
  bool only_admins_can_write(const std::string& folder) override {
    std::string current = folder;
    while (current.size() > 1 && current.back() == '/') current.pop_back();
    if (current.empty() || current[0] != '/') return false;
    bool itself = true;
    for (;;) {
      struct stat st;
      if (::stat(current.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
      if (st.st_uid != 0) return false;
      if ((st.st_mode & (S_IWGRP | S_IWOTH)) && (itself || !(st.st_mode & S_ISVTX))) return false;
      if (current == "/") return true;
      current = parent_path(current);
      if (current.empty()) current = "/";
      itself = false;
    }
  }
};

}  // namespace

FileSystem& platform_file_system() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace zw
