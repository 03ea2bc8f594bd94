/*
 * Builds the command lines that tests hand to the real process runner, and changes this process's
 * environment for a while. Each Child command exists twice with the same meaning: under Windows it
 * calls the stub program, elsewhere a short /bin/sh script. ScopedEnv reads the old value through
 * the machine layer but writes through put_env, where an empty value stands for no variable.
 */
#include "real_machine_helpers.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/path.h"
#include "platform/machine.h"

namespace zw::test {

std::filesystem::path u8path(const std::string& utf8) {
  // The char8_t string makes the path constructor read the bytes as UTF-8; plain char would go
  // through the ANSI code page on Windows.
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

#ifdef _WIN32

std::string test_program(const std::string& name) {
  std::string dir = std::string("Z:") + ZW_TEST_BIN_DIR;
  for (char& c : dir)
    if (c == '/') c = '\\';
  return path_join(dir, name);
}

namespace {
std::string child() { return test_program("stub_child.exe"); }
void put_env(const std::string& name, const std::string& value) {
  // An empty value removes the variable.
  _wputenv_s(u8path(name).wstring().c_str(), u8path(value).wstring().c_str());
}
}  // namespace

std::vector<std::string> Child::print(const std::string& out, const std::string& err, int code) {
  return {child(), "print", out, err, std::to_string(code)};
}
std::vector<std::string> Child::flood(size_t bytes) {
  return {child(), "flood", std::to_string(bytes)};
}
std::vector<std::string> Child::sleep_ms(int ms) { return {child(), "sleep", std::to_string(ms)}; }
std::vector<std::string> Child::spawn(const std::string& marker) {
  return {child(), "spawn", marker};
}
bool Child::alive(const std::string& pid) {
  return real_machine().proc.run({child(), "alive", pid}, 20).exit_code == 0;
}

#else

namespace {
void put_env(const std::string& name, const std::string& value) {
  if (value.empty()) ::unsetenv(name.c_str());
  else ::setenv(name.c_str(), value.c_str(), 1);
}
}  // namespace

std::vector<std::string> Child::print(const std::string& out, const std::string& err, int code) {
  // The "sh" after the script fills $0, so the texts arrive as $1 and $2 and need no quoting of
  // their own.
  return {"/bin/sh", "-c", "printf '%s\\n' \"$1\"; printf '%s\\n' \"$2\" >&2; exit \"$3\"", "sh",
          out,       err,  std::to_string(code)};
}
std::vector<std::string> Child::flood(size_t bytes) {
  // The errors first: a reader that waits for the end of the output before
  // it reads the errors never gets there.
  return {"/bin/sh", "-c",
          "head -c \"$1\" /dev/zero | tr '\\0' e >&2; head -c \"$1\" /dev/zero | tr '\\0' o",
          "sh", std::to_string(bytes)};
}
std::vector<std::string> Child::sleep_ms(int ms) {
  // Dividing by 1000.0 keeps fractions: 250 becomes "0.250000".
  return {"/bin/sh", "-c", "sleep \"$1\"", "sh", std::to_string(ms / 1000.0)};
}
std::vector<std::string> Child::spawn(const std::string& marker) {
  // The wait keeps the shell alive as the parent of the background sleep, whose id $! gives.
  return {"/bin/sh", "-c", "sleep 600 & echo $! > \"$1\"; wait", "sh", marker};
}
bool Child::alive(const std::string& pid) {
  // A killed process may linger as a zombie until its new parent reaps it.
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The name in parentheses may itself hold spaces or ')', so the last ')' counts: in "42 (a) b) S
  // 1" the state S stands two characters after it.
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

#endif

ScopedEnv::ScopedEnv(const std::string& name, const std::string& value) : name_(name) {
  // Must come before put_env, which overwrites the value to be restored.
  if (const auto old = real_machine().env.get(name)) {
    had_ = true;
    old_ = *old;
  }
  put_env(name, value);
}

ScopedEnv::~ScopedEnv() { put_env(name_, had_ ? old_ : std::string()); }

}  // namespace zw::test
