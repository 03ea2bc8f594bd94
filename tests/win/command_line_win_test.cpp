// The program splits its own command line (importing shell32 for
// CommandLineToArgvW would slow every start); here it is held against
// CommandLineToArgvW itself.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "platform/command_line.h"
#include "platform/wide_win.h"

namespace zw {
namespace {

std::vector<std::string> windows_split(const std::string& line) {
  int count = 0;
  wchar_t** argv = ::CommandLineToArgvW(widen(line).c_str(), &count);
  std::vector<std::string> args;
  for (int i = 0; argv && i < count; ++i) args.push_back(narrow(argv[i]));
  ::LocalFree(argv);
  return args;
}

TEST(WinCommandLine, SplitLikeCommandLineToArgvW) {
  const char* const lines[] = {
      R"(p "abc" d e)", R"(p a\\\b d"e f"g h)", R"(p a\\\"b c d)", R"(p a\\\\"b c" d e)",
      R"(p a"b"" c d)", R"(p "a""b c")", "p \"\" x \"\"", "p\t a \t\tb  ", "p \"unclosed  part",
      "p h\xC3\xB4st \"\xE6\x97\xA5 \xE6\x9C\xAC\"",
      R"("C:\Program Files\Zw\zielweiche.com" --status)", R"(C:\Zw\zielweiche.com\ --status)",
      R"(p "a b"\"c d\\" e)",
  };
  for (const char* line : lines) EXPECT_EQ(split_command_line(line), windows_split(line)) << line;
}

}  // namespace
}  // namespace zw
