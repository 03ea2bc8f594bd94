/*
 * Checks which config texts the custom and the public transform agree to change, and what they say
 * when they refuse. The first test hands texts straight to both transforms and compares the start
 * of each outcome. The second sends a refused text through write_all_configs on a fake machine,
 * where the exception has to become a note while the next file is still handled.
 */
#include <gtest/gtest.h>

#include "config/rewriting.h"
#include "config/verify.h"
#include "config/writing.h"
#include "env/locations.h"
#include "fakes.h"
#include "texts/texts.h"

namespace zw {
namespace {

const Profile OWN_PROFILE{"own.example:21116", "relay.example", "", "k="};

// The transform's outcome for one file: its new text, or why it was refused.
std::string outcome(const CheckedTransform& transform, const std::string& old_text) {
  // One exception type counts as a refusal; an unrelated one escapes and fails the test instead of
  // passing for an outcome.
  try {
    transform(old_text);
    return "written";
  } catch (const UneditableOptionsError& e) {
    return e.what();
  }
}

TEST(Verify, AFileIsWrittenOnlyWhenRustDeskWouldReadTheIntendedServers) {
  const auto custom = custom_transform(OWN_PROFILE);
  const auto pub = public_transform();
  struct Case {
    const char* name;
    // Texts with NUL bytes are built with an explicit length, as a plain literal would end at its
    // first NUL: the short UTF-16 text is a mark of 2 bytes and 4 characters of 2 bytes, 10 in
    // all.
    std::string text;
    std::string custom, pub;  // "written", or the start of the refusal
  } cases[] = {
      {"RustDesk's own file", "rendezvous_server = 'rs-ny.rustdesk.com:21116'\nnat_type = 1\n\n"
                              "[options]\nlocal-ip-addr = '192.168.1.20'\n",
       "written", "written"},
      {"quoted header and dotted keys",
       "[\"options\"]\ncustom-rendezvous-server = 'old'\n", "written", "written"},
      {"UTF-16", std::string("\xFF\xFE[\0o\0]\0\n\0", 10),
       "RustDesk cannot read this file: ", "RustDesk cannot read this file: "},
      // Not read at all, whatever else its form would refuse: an array left
      // open, in UTF-16 and in UTF-8.
      {"UTF-16, an array left open", std::string("\xFF\xFE" "a\0 \0=\0 \0[\0\n\0", 12),
       "RustDesk cannot read this file: ", "RustDesk cannot read this file: "},
      {"an array left open", "a = [\n",
       "RustDesk cannot read this file: Error while parsing array", "RustDesk cannot read this file: "},
      {"a NUL byte", std::string("nat_type = 1\n#\0\n[options]\n", 26),
       "RustDesk cannot read this file: NUL byte", "RustDesk cannot read this file: NUL byte"},
      {"a sub-table of options",
       "[options]\ncustom-rendezvous-server = 'old'\n[options.extra]\nx = 'y'\n",
       "RustDesk ignores its options table: options.extra is not a string", "written"},
      {"a number among the options", "[options]\nx = 1\n",
       "RustDesk ignores its options table: options.x is not a string", "written"},
      {"servers in an inline table", "options = { custom-rendezvous-server = 'old' }\n",
       "the file's options table", "RustDesk would read other servers from the changed file: "
                                   "custom-rendezvous-server = old"},
  };
  for (const auto& c : cases) {
    // Searching backwards from position 0 can match at the very start alone, so this tests a
    // prefix: the parser's own words after "cannot read this file: " may change without breaking a
    // case.
    EXPECT_EQ(outcome(custom, c.text).rfind(c.custom, 0), 0u) << c.name << ": " << outcome(custom, c.text);
    EXPECT_EQ(outcome(pub, c.text).rfind(c.pub, 0), 0u) << c.name << ": " << outcome(pub, c.text);
  }
}

TEST(Verify, ARefusedFileIsLeftAsItIsWithoutABackup) {
  test::TestMachine t;
  const std::string user = rustdesk_config_file(t.env);
  const std::string inline_servers = "options = { custom-rendezvous-server = 'own' }\n";
  t.write(user, inline_servers);
  std::vector<Note> notes;
  // The service file doesn't exist yet, so it is created from an empty text and gives the second
  // note. Neither file leaves anything to back up.
  write_all_configs(t.machine, public_transform(), notes, WriteMode::Write);
  EXPECT_EQ(say_all(notes, Language::English), (std::vector<std::string>{
                       "Configuration could not be changed: " + user +
                           " (RustDesk would read other servers from the changed file: "
                           "custom-rendezvous-server = own)",
                       "Configuration newly written: " + rustdesk_service_config_file(t.env)}));
  EXPECT_EQ(t.read(user), inline_servers);
  EXPECT_FALSE(t.exists(backup_dir(t.env)));
}

}  // namespace
}  // namespace zw
