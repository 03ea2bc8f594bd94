#include <gtest/gtest.h>

#include "common/path.h"
#include "common/text.h"

namespace zw {
namespace {

TEST(Text, TrimUsesUnicodeWhiteSpace) {
  struct Case { std::string in, out; } cases[] = {
      {"  a b \t", "a b"},
      {"\xC2\xA0x\xE3\x80\x80", "x"},           // U+00A0 and U+3000
      {"\xE2\x80\xA8y\xC2\x85", "y"},           // U+2028 and U+0085
      {"\x1C\x1Fz\x0B\x0C", "z"},
      {"\xE2\x80\x8Bq", "\xE2\x80\x8Bq"},       // U+200B is not white space
      {"\xC3\xA4", "\xC3\xA4"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim(c.in), c.out) << c.in;
  EXPECT_TRUE(is_blank("\t \xE2\x80\x83"));
  EXPECT_FALSE(is_blank(" x "));
}

TEST(Text, LossyDecodingReplacesEachMaximalInvalidSubsequence) {
  struct Case { std::string in, out; } cases[] = {
      {"ok \xC3\xA4", "ok \xC3\xA4"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},                      // truncated sequence: one U+FFFD
      {"\xE2\x82" "A", "\xEF\xBF\xBD" "A"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},          // overlong: two
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate: three
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_utf8_lossy(c.in), c.out);
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out);
  }
}

TEST(Text, LinesSplitAtLfCrLfAndCrOnly) {
  using V = std::vector<std::string>;
  EXPECT_EQ(split_lines("a\nb\r\nc\rd"), (V{"a", "b", "c", "d"}));
  EXPECT_EQ(split_lines("a\n"), (V{"a"}));
  EXPECT_EQ(split_lines("a\n\n"), (V{"a", ""}));
  EXPECT_EQ(split_lines(""), V{});
  EXPECT_EQ(split_lines("\r\n"), (V{""}));
  // Other separators stay inside their line: a rewrite joins with LF.
  EXPECT_EQ(split_lines("a\vb\fc\xC2\x85" "d\xE2\x80\xA8" "e"),
            (V{"a\vb\fc\xC2\x85" "d\xE2\x80\xA8" "e"}));
  EXPECT_EQ(join_lines({"a", "", "b"}), "a\n\nb");
  // The same line ends, made LF in place; CR CR LF is two line ends.
  EXPECT_EQ(lf_line_ends("a\r\nb\rc\n\r\r\nd\r"), "a\nb\nc\n\n\nd\n");
  EXPECT_EQ(lf_line_ends("\xC3\xA4\r\n"), "\xC3\xA4\n");
  EXPECT_EQ(crlf_line_ends("a\nb\r\nc\n"), "a\r\nb\r\nc\r\n");
}

TEST(Text, ShownEscapesWhatCouldBreakALineAndKeepsTheRest) {
  struct Case { std::string in, out; } cases[] = {
      {"C:\\Users\\J\xC3\xB6rg\\RustDesk2.toml", "C:\\Users\\J\xC3\xB6rg\\RustDesk2.toml"},
      {"a b\\n", "a b\\n"},  // a typed backslash stays single
      {"t\nx\r\ty", "t\\nx\\r\\ty"},
      {std::string("\0\x1b[31m\x7f", 7), "\\x00\\x1b[31m\\x7f"},
      {"\xC2\x85\xC2\x9F\xC2\xA0", "\\u0085\\u009f\xC2\xA0"},  // C1; U+00A0 stays
      {"a\xE2\x80\xA8" "b\xE2\x80\xA9", "a\\u2028b\\u2029"},
      {"\xFF\xC2\n", "\xFF\xC2\\n"},  // bytes that aren't UTF-8 pass, the LF after them doesn't
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown(c.in), c.out) << c.in;
    EXPECT_EQ(shown(shown(c.in)), c.out) << "escaping twice changes nothing";
  }
  EXPECT_EQ(shown_lines("- a\x1b\n+\tb\xE2\x80\xA8\r\n"), "- a\\x1b\n+\tb\\u2028\\r\n");
}

// Case counts where the file system tells it apart: natively two names that
// differ only in case are two files.
TEST(Path, SamePathIgnoresCaseOnlyOnWindows) {
#ifdef _WIN32
  const bool folds = true;
#else
  const bool folds = false;
#endif
  EXPECT_EQ(same_path("C:\\Windows\\System32", "c:\\WINDOWS\\system32"), folds);
  EXPECT_EQ(same_path("C:\\Users\\J\xC3\x96RG", "c:\\users\\j\xC3\xB6rg"), folds);
  EXPECT_TRUE(same_path("C:\\Users\\J\xC3\x96RG", "C:\\Users\\J\xC3\x96RG"));
  EXPECT_FALSE(same_path("C:\\a", "C:\\ab"));
  EXPECT_EQ(strip_bom("\xEF\xBB\xBFx"), "x");
}

}  // namespace
}  // namespace zw
