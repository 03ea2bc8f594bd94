// The fakes that the window's thread and its worker reach at once
// (platform/machine.h) keep every call two threads make together.
#include <gtest/gtest.h>

#include <thread>

#include "fakes.h"

namespace zw::test {
namespace {

TEST(Fakes, TwoThreadsAtOnceLoseNoCall) {
  TestMachine tm;
  const std::string path = tm.file("there.txt");
  tm.write(path, "x");
  tm.fs.calls.clear();
  constexpr size_t ROUNDS = 5000;
  auto work = [&] {
    for (size_t i = 0; i < ROUNDS; ++i) {
      tm.fs.exists(path);
      tm.clock.sleep(1);
      tm.clock.local_time();
      tm.services.state("RustDesk");
    }
  };
  std::thread other(work);
  work();
  other.join();
  EXPECT_EQ(tm.fs.calls.size(), 2 * ROUNDS);
  EXPECT_EQ(tm.clock.sleeps.size(), 2 * ROUNDS);
  EXPECT_EQ(tm.clock.now, 1000.0 + 2 * ROUNDS);
  EXPECT_EQ(tm.services.asked.size(), 2 * ROUNDS);
}

}  // namespace
}  // namespace zw::test
