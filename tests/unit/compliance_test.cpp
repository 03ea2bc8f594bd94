#include <gtest/gtest.h>

#include "ops/compliance.h"
#include "env/locations.h"
#include "fakes.h"
#include "texts/check_lines.h"

namespace zw {
namespace {

using test::TestMachine;

std::string own(const char* host) {
  return std::string("[options]\ncustom-rendezvous-server = '") + host + "'\n";
}
const std::string PUBLIC = "[options]\nav1-test = 'Y'\n";

TEST(Compliance, ValuesAndServerComparison) {
  EXPECT_EQ(parse_check("public")->mode, Mode::Public);
  EXPECT_EQ(parse_check("custom")->server, "");
  EXPECT_EQ(parse_check("custom=h.example:21117")->server, "h.example:21117");
  for (const char* bad : {"", "Public", "custom=", "custom= h", "custom=a b", "custom=:21116",
                          "partial", "custom=a/b"})
    EXPECT_FALSE(parse_check(bad)) << bad;

  EXPECT_TRUE(same_id_server("RD.example.com", "rd.example.com:21116"));
  EXPECT_TRUE(same_id_server("[::1]", "[::1]:21116"));
  EXPECT_FALSE(same_id_server("rd.example.com:21117", "rd.example.com"));
  EXPECT_FALSE(same_id_server("", ""));
}

// Each case: the user's and the service's copy ("" for none, "?" for one that
// can't be read), then what each check answers.
TEST(Compliance, EveryCopyMustAgreeAndTheCopyThatCountsNamesTheServer) {
  struct Case {
    std::string user, service;
    bool is_public, is_custom, is_on_a;  // public / custom / custom=a.example
  } cases[] = {
      {"", "", true, false, false},
      {PUBLIC, PUBLIC, true, false, false},
      {own("a.example"), "", false, true, true},
      {own("a.example"), own("a.example:21116"), false, true, true},
      // Half switched: neither mode.
      {own("a.example"), PUBLIC, false, false, false},
      {PUBLIC, own("a.example"), false, false, false},
      // The service's copy is the one that counts.
      {own("a.example"), own("b.example"), false, true, false},
      {own("b.example"), own("a.example"), false, true, true},
      // A file RustDesk can't read gives it the public servers.
      {"not = toml = at all", "", true, false, false},
      {"?", "", false, false, false},
      // A key left without an own server: the public servers refuse it.
      {"[options]\nkey = 'OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw='\n", "", false, false, false},
  };
  for (const auto& c : cases) {
    TestMachine t;
    const std::string shown = c.user + " | " + c.service;
    for (const auto& [path, text] : {std::pair{rustdesk_config_file(t.env), c.user},
                                     std::pair{rustdesk_service_config_file(t.env), c.service}}) {
      if (text == "?")
        t.fs.fail("read", path, "access denied");
      if (!text.empty()) t.write(path, text);
    }
    const CheckResult on_public = check_machine(t.machine, {Mode::Public, ""});
    EXPECT_EQ(on_public.passed, c.is_public) << shown << ": " << compliance_line(on_public.verdict, Language::English);
    if (c.user.find("key =") != std::string::npos) {
      EXPECT_NE(compliance_line(on_public.verdict, Language::English).find("a server key is left"), std::string::npos);
    }
    EXPECT_EQ(check_machine(t.machine, {Mode::Custom, ""}).passed, c.is_custom) << shown;
    const CheckResult on_a = check_machine(t.machine, {Mode::Custom, "a.example"});
    EXPECT_EQ(on_a.passed, c.is_on_a) << shown << ": " << compliance_line(on_a.verdict, Language::English);
  }
}

}  // namespace
}  // namespace zw
