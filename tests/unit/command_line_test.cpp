#include <gtest/gtest.h>

#include "platform/command_line.h"

namespace zw {
namespace {

using Args = std::vector<std::string>;

// Windows' own examples of how a command line is split, and the edges around them.
struct SplitCase { std::string line; Args args; };
const SplitCase SPLIT_CASES[] = {
    {R"(p "abc" d e)", {"p", "abc", "d", "e"}},
    {R"(p a\\\b d"e f"g h)", {"p", R"(a\\\b)", "de fg", "h"}},
    {R"(p a\\\"b c d)", {"p", R"(a\"b)", "c", "d"}},
    {R"(p a\\\\"b c" d e)", {"p", R"(a\\b c)", "d", "e"}},
    {R"(p a"b"" c d)", {"p", R"(ab")", "c", "d"}},  // CommandLineToArgvW's rule, not the C runtime's
    {R"(p "a""b c")", {"p", R"(a"b)", "c"}},
    {"p \"\" x \"\"", {"p", "", "x", ""}},
    {"p\t a \t\tb  ", {"p", "a", "b"}},
    {"p \"unclosed  part", {"p", "unclosed  part"}},
    {"p h\xC3\xB4st \"\xE6\x97\xA5 \xE6\x9C\xAC\"", {"p", "h\xC3\xB4st", "\xE6\x97\xA5 \xE6\x9C\xAC"}},
    // The program name: backslashes are path separators, never escapes.
    {R"("C:\Program Files\Zw\zielweiche.com" --status)", {R"(C:\Program Files\Zw\zielweiche.com)", "--status"}},
    {R"(C:\Zw\zielweiche.com\ --status)", {R"(C:\Zw\zielweiche.com\)", "--status"}},
    {"zielweiche.com", {"zielweiche.com"}},
    {"", {}},
};

TEST(CommandLine, SplitsAsWindowsDoes) {
  for (const auto& c : SPLIT_CASES) EXPECT_EQ(split_command_line(c.line), c.args) << c.line;
}

TEST(CommandLine, JoinedArgumentsSplitIntoTheSameArguments) {
  const Args args = {
      R"(C:\Program Files\Zielweiche\zielweiche.exe)", "--rendezvous", "h\xC3\xB4st", "a b", "",
      "say \"hi\"", "trailing\\", R"(C:\Program Files\RustDesk\)", R"(\\server\share)", "tab\there",
      "\"", "\"\"", R"(back\\"slash)", "\\\"", "--key=abc+/="};
  const std::string line = join_command_line(args);
  EXPECT_EQ(split_command_line(line), args) << line;
  // Plain arguments stay as they are.
  EXPECT_EQ(join_command_line({"zielweiche.exe", "--status", "--language", "en"}),
            "zielweiche.exe --status --language en");
}

}  // namespace
}  // namespace zw
