#include "platform/own_folder_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/machine.h"

namespace zw {
namespace {

bool rename_aside(int folder_fd, const std::string& name) {
  const std::string base = name + std::string(SET_ASIDE_SUFFIX);
  for (int n = 1; n <= 100; ++n) {
    const std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
    if (::renameat2(folder_fd, name.c_str(), folder_fd, aside.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

void set_aside_folder_contents(int folder_fd) {
  const int listing = ::dup(folder_fd);
  if (listing < 0) return;
  DIR* d = ::fdopendir(listing);
  if (!d) {
    ::close(listing);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  const uid_t me = ::geteuid();
  for (const std::string& name : names) {
    struct stat st;
    if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const bool dir = S_ISDIR(st.st_mode);
    if (!dir && (!S_ISREG(st.st_mode) || st.st_nlink != 1)) {
      ::unlinkat(folder_fd, name.c_str(), 0);
      continue;
    }
    // Through the entry itself, opened without following a link swapped in.
    const int fd = ::openat(folder_fd, name.c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (dir ? O_DIRECTORY : 0));
    if (fd < 0) continue;
    bool ours = true;
    if (st.st_uid != me) ours = me == 0 && ::fchown(fd, 0, 0) == 0;
    if (ours) ours = ::fchmod(fd, dir ? 0755 : 0644) == 0;
    ::close(fd);
    if (ours) rename_aside(folder_fd, name);
  }
}

}  // namespace zw
