// This computer's RustDesk ID from what `rustdesk.exe --get-id` prints.
#include <gtest/gtest.h>

#include <variant>

#include "runtime/rustdesk_id.h"
#include "fakes.h"

namespace zw {
namespace {

TEST(RustDeskId, OnlyDigitsWithWhiteSpaceAroundAreAnId) {
  // Up to 16 digits are accepted, 17 are not. White space is trimmed only at the ends, so a second
  // line of output or a space between digits rejects everything. Digits means 0 to 9, not those of
  // other scripts.
  struct Case { const char* out; std::optional<std::string> id; };
  const Case cases[] = {
      {"123456789", "123456789"},
      {"  1234567890 \r\n", "1234567890"},
      {"\t42\n\n", "42"},
      {"1234567890123456", "1234567890123456"},
      {"12345678901234567", std::nullopt},  // 17 digits
      {"", std::nullopt},
      {" \r\n", std::nullopt},
      {"12345678a", std::nullopt},
      {"123 456 789", std::nullopt},
      {"-123456789", std::nullopt},
      {"123456789\nAnother line", std::nullopt},
      {"\xD9\xA1\xD9\xA2\xD9\xA3", std::nullopt},  // Arabic-Indic digits
  };
  for (const auto& c : cases) EXPECT_EQ(id_from_get_id_output(c.out), c.id) << c.out;
}

TEST(RustDeskId, TheProgramIsAskedWithinItsTimeAndEachFailureIsNamed) {
  const std::string program = "C:\\Program Files\\RustDesk\\rustdesk.exe";
  test::TestMachine t;
  // The scripted runs are used up in order, one for each read_rustdesk_id call below, so both
  // lists must keep the same order.
  t.proc.expect({program, "--get-id"}, 0, "123456789\r\n");
  t.proc.expect_time_out({program, "--get-id"});
  t.proc.expect_error({program, "--get-id"}, "The system cannot find the file specified.");
  t.proc.expect({program, "--get-id"}, 0, "Error: not installed\n");

  EXPECT_EQ(std::get<std::string>(read_rustdesk_id(t.machine, program)), "123456789");
  EXPECT_EQ(std::get<IdReadError>(read_rustdesk_id(t.machine, program)).failure, IdReadFailure::timed_out);
  const auto missing = std::get<IdReadError>(read_rustdesk_id(t.machine, program));
  EXPECT_EQ(missing.failure, IdReadFailure::not_started);
  // Asserted because the next line calls reason to get its text.
  ASSERT_TRUE(missing.reason);
  EXPECT_EQ(missing.reason(Language::English), "The system cannot find the file specified.");
  // An exit code of 0 isn't enough: output that isn't an ID gives no_id.
  EXPECT_EQ(std::get<IdReadError>(read_rustdesk_id(t.machine, program)).failure, IdReadFailure::no_id);
  // All four runs got the same time limit, the one that never started included.
  EXPECT_EQ(t.proc.timeouts, std::vector<double>(4, GET_ID_SECONDS));
}

}  // namespace
}  // namespace zw
