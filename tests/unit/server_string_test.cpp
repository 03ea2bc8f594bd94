/*
 * Checks the text form in which the four server entries travel: JSON turned into base64 and then
 * reversed. Known pairs pin the encoder's exact output, one full profile is then decoded from
 * several spellings, and a last table goes through the refusals and the reason each must give. The
 * encoder writes a single form while the decoder takes many, so the two directions are tested
 * separately.
 */
#include <gtest/gtest.h>

#include "common/errors.h"
#include "config/server_string.h"

namespace zw {
namespace {

// The strings RustDesk itself produces for these entries (its window's
// export keeps the padding, which reversing puts at the front).
struct Known {
  Profile profile;
  const char* window_export;
  const char* every_rustdesk;
};
// The second entry's forms differ by one leading '='; the first needs no padding, so its two forms
// are the same.
const Known KNOWN[] = {
    {{"rd.example.com", "", "", ""},
     "9JiI6ISeltmIsIiI6ISawFmIsIiI6ISehxWZyJCLi02bj5SZsBXbhhXZuQmciojI0N3boJye",
     "9JiI6ISeltmIsIiI6ISawFmIsIiI6ISehxWZyJCLi02bj5SZsBXbhhXZuQmciojI0N3boJye"},
    {{"1.1.1.1", "", "", ""},
     "=0nIiojI5V2aiwiIiojIpBXYiwiIiojI5FGblJnIsISMuEjLx4SMiojI0N3boJye",
     "0nIiojI5V2aiwiIiojIpBXYiwiIiojI5FGblJnIsISMuEjLx4SMiojI0N3boJye"},
};

TEST(ServerString, EncodesTheFormEveryRustDeskAcceptsAndReadsBothExports) {
  for (const auto& k : KNOWN) {
    EXPECT_EQ(encode_server_string(k.profile), k.every_rustdesk) << k.profile.rendezvous;
    EXPECT_EQ(decode_server_string(k.window_export), k.profile);
    EXPECT_EQ(decode_server_string(k.every_rustdesk), k.profile);
  }
}

TEST(ServerString, EveryFormRustDeskWritesOrReadsDecodesToTheSameEntries) {
  const Profile full{"rd.example.com:21116", "relay.example.com", "https://api.example.com",
                     "OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw="};
  const std::string url = encode_server_string(full);
  // An assertion that ends the test, because the older form below is built from this one and the
  // swap of '-' and '_' presumes the URL-safe alphabet without padding.
  ASSERT_EQ(url.find_first_of("=+/"), std::string::npos) << url;
  // Older exports: standard base64 with its padding, which lands in front.
  std::string standard = url;
  for (char& c : standard) c = c == '-' ? '+' : c == '_' ? '/' : c;
  // A length of 4n needs no '=', 4n+3 needs one and 4n+2 two. The outer % 4 turns the 4 of the
  // first case into 0.
  const std::string padded = std::string((4 - url.size() % 4) % 4, '=') + standard;
  const std::vector<std::string> forms = {
      url,
      padded,
      "  " + url + "\r\n",
      R"({"key":"OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw=","host":"rd.example.com:21116",)"
      R"("api":"https://api.example.com","relay":"relay.example.com"})",
      "host=rd.example.com:21116,key=OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw=,"
      "relay=relay.example.com,api=https://api.example.com",
      "rustdesk-HOST=rd.example.com:21116,Relay=relay.example.com,API=https://api.example.com,"
      "Key=OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw=",
  };
  // The key itself ends in '=', so in the name=value forms a value has to run on to the comma or
  // the end of the text, not to the next '='.
  for (const auto& f : forms) EXPECT_EQ(decode_server_string(f), full) << f;
  // Missing members are empty entries.
  EXPECT_EQ(decode_server_string(R"({"host":"h"})"), (Profile{"h", "", "", ""}));
  EXPECT_EQ(decode_server_string("host=h"), (Profile{"h", "", "", ""}));
}

TEST(ServerString, StringsWithoutAHostOrSenseAreRefusedWithAReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "empty"},
      {"   ", "empty"},
      {"==QfiIiOikXZrJCLiIiOikGchJCLiIiOikXYsVmciwiIiojI0N3boJye", "no ID server"},
      {R"({"host":"","relay":"r"})", "no ID server"},
      {"host=,key=abc", "no ID server"},
      {"not a config", "not base64"},
      {"DJUQ", "not a JSON object"},        // "ABC", reversed base64: no JSON
      {"=ITM", "not a JSON object"},        // "12", a JSON number
      {"{\"host\":", "not a JSON object"},  // cut off
      {R"({"host":5})", "not text"},
      {R"({"host":"a b"})", "white space"},
      {"host=rd.example.com,key=a\tb", "white space"},
      {"Q", "not base64"},
  };
  for (const auto& [text, reason] : cases) {
    try {
      decode_server_string(text);
      // Reached when nothing was thrown. It records the failure without leaving the loop, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << text << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace zw
