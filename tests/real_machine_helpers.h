#pragma once
// Helpers for the tests that run the real machine layer: a small child
// program that behaves alike on both platforms (/bin/sh natively, the stub
// child under Windows) and access to this process's environment.
#include <filesystem>
#include <string>
#include <vector>

namespace zw::test {

#ifdef _WIN32
// A program the Windows tests build next to themselves. ZW_TEST_BIN_DIR is
// the Linux folder; Wine shows / as Z:.
std::string test_program(const std::string& name);
#endif

// Commands for the real process runner.
struct Child {
  // Writes `out` and `err` as a line each to the two streams and exits with
  // `code` (under Windows in the OEM code page with CR LF, as sc.exe does).
  static std::vector<std::string> print(const std::string& out, const std::string& err,
                                        int code);
  // Writes that many bytes to both streams: 'o' to the output, 'e' to the
  // errors, the errors not after the output.
  static std::vector<std::string> flood(size_t bytes);
  // Sleeps that long.
  static std::vector<std::string> sleep_ms(int ms);
  // Starts a grandchild that keeps the output streams open, writes its
  // process id to the marker file and sleeps for minutes.
  static std::vector<std::string> spawn(const std::string& marker);
  // Whether the process with that id is still running (not a zombie).
  static bool alive(const std::string& pid);
};

// UTF-8 text as a path of std::filesystem on both platforms.
std::filesystem::path u8path(const std::string& utf8);

// Sets a variable of this process (children inherit it) for as long as this
// lives; the old value, or its absence, comes back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const std::string& name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

}  // namespace zw::test
