#include "platform/own_folder_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace zw {
namespace {

// 0, or the errno that kept the entry from its name aside.
int rename_aside(int folder_fd, const std::string& name) {
  const std::string base = name + std::string(SET_ASIDE_SUFFIX);
  for (int n = 1; n <= 100; ++n) {
    const std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
    if (::renameat2(folder_fd, name.c_str(), folder_fd, aside.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// 0, or the errno that kept this one entry in place.
int set_aside_entry(int folder_fd, const std::string& name) {
  struct stat st;
  if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
  const bool dir = S_ISDIR(st.st_mode);
  if (!dir && (!S_ISREG(st.st_mode) || st.st_nlink != 1))
    return ::unlinkat(folder_fd, name.c_str(), 0) == 0 || errno == ENOENT ? 0 : errno;
  // Through the entry itself, opened without following a link swapped in.
  const int fd = ::openat(folder_fd, name.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (dir ? O_DIRECTORY : 0));
  if (fd < 0) return errno;
  const uid_t me = ::geteuid();
  int err = 0;
  if (st.st_uid != me && (me != 0 || ::fchown(fd, 0, 0) != 0)) err = me == 0 ? errno : EPERM;
  if (err == 0 && ::fchmod(fd, dir ? 0755 : 0644) != 0) err = errno;
  ::close(fd);
  return err != 0 ? err : rename_aside(folder_fd, name);
}

int set_aside_folder_contents(int folder_fd, std::string& failed) {
  const int listing = ::dup(folder_fd);
  if (listing < 0) return errno;
  DIR* d = ::fdopendir(listing);
  if (!d) {
    const int err = errno;
    ::close(listing);
    return err;
  }
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != ".." && name != TAKE_OVER_MARK) names.push_back(name);
  }
  ::closedir(d);
  // Longer names first: a name planted where another entry's would go
  // aside ("log.foreign" beside "log") has gone aside itself by then.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  int first = 0;
  for (const std::string& name : names) {
    const int err = set_aside_entry(folder_fd, name);
    if (err != 0 && first == 0) {
      first = err;
      failed = name;
    }
  }
  return first;
}

}  // namespace

int set_aside_what_was_planted(int folder_fd, bool taken_over, std::string& failed) {
  struct stat mark;
  const bool marked = ::fstatat(folder_fd, TAKE_OVER_MARK, &mark, AT_SYMLINK_NOFOLLOW) == 0;
  if (!taken_over && !marked) return 0;
  if (taken_over) {
    // A mark found in a folder that was someone else's is theirs.
    if (marked) {
      if (const int err = set_aside_entry(folder_fd, TAKE_OVER_MARK)) {
        failed = TAKE_OVER_MARK;
        return err;
      }
    }
    const int fd = ::openat(folder_fd, TAKE_OVER_MARK, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    ::close(fd);
  }
  if (const int err = set_aside_folder_contents(folder_fd, failed)) return err;
  return ::unlinkat(folder_fd, TAKE_OVER_MARK, 0) == 0 || errno == ENOENT ? 0 : errno;
}

}  // namespace zw
