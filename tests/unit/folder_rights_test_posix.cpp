// Whether only root can change what is in a folder, natively: the folder and
// every folder above it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "common/path.h"
#include "fakes.h"
#include "platform/machine.h"

namespace zw {
namespace {

TEST(RealFolderRights, TheFolderAndEveryFolderAboveCount) {
  FileSystem& fs = real_machine().fs;
  test::TempDir t;
  const std::string open = t / "open", inner = path_join(t / "open", "inner");
  const std::string sticky = t / "sticky", below_sticky = path_join(t / "sticky", "inner");
  for (const auto& d : {inner, below_sticky}) fs.create_dirs(d);
  ASSERT_EQ(::chmod(t.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(inner.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(below_sticky.c_str(), 0755), 0);
  // The temporary folders belong to whoever runs the tests: only root's
  // own count as an administrator's.
  const bool root = ::geteuid() == 0;
  struct Case {
    std::string folder;
    bool expected;
  } cases[] = {
      {"/", true},
      {open, false},          // anyone may write here
      {inner, false},         // anyone may rename it away and put another in its place
      {sticky, false},        // anyone may add files
      {below_sticky, root},   // nobody but its owner may rename it
      {t.path(), root},
      {t / "missing", false},
      {"relative", false},
  };
  for (const auto& c : cases) EXPECT_EQ(fs.only_admins_can_write(c.folder), c.expected) << c.folder;
}

}  // namespace
}  // namespace zw
