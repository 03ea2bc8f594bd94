// A custom-built client's custom.txt: what its built-in servers change in
// the status, the check and both switches.
#include <gtest/gtest.h>
#include <algorithm>

#include "cli_run.h"
#include "common/path.h"
#include "config/built_in.h"
#include "config/reading.h"
#include "config/rewriting.h"
#include "config/rustdesk_keys.h"
#include "config/writing.h"
#include "env/locations.h"
#include "ops/compliance.h"
#include "ops/status.h"
#include "ops/switch.h"
#include "texts/check_lines.h"
#include "texts/status_text.h"
#include "texts/texts.h"

namespace zw {
namespace {

// Both flags are off; the tests that pass this script no sc.exe or taskkill.exe calls for a switch
// to make.
constexpr SwitchOptions KEEP_RUNNING{false, false};
constexpr Language IN_ENGLISH = Language::English;

using test::base64;
using test::built_in_file;

TEST(BuiltInSettings, DecodesServerOptionsAndIgnoresAnythingElse) {
  const auto s = decode_built_in_settings(built_in_file(
      R"({"app-name":"Acme","override-settings":{"custom-rendezvous-server":"id.acme.example",)"
      R"("key":"K=","allow-remote-config-modification":"Y"},)"
      R"("default-settings":{"relay-server":"relay.acme.example","api-server":7}})"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->overrides, (std::map<std::string, std::string>{
                              {"custom-rendezvous-server", "id.acme.example"}, {"key", "K="}}));
  EXPECT_EQ(s->defaults,
            (std::map<std::string, std::string>{{"relay-server", "relay.acme.example"}}));
  EXPECT_TRUE(s->has_default_servers());
}

TEST(BuiltInSettings, AnythingButBuiltInSettingsIsNone) {
  const std::string object = R"({"override-settings":{"key":"k"}})";
  const std::string encoded = base64(std::string(64, '\0') + object);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"plain JSON", object},
      {"no padding", encoded.substr(0, encoded.find('='))},
      {"URL alphabet", base64(std::string(64, '\xFB') + object).replace(0, 1, "-")},
      {"white space inside", encoded.substr(0, 8) + " " + encoded.substr(8)},
      {"only a signature", base64(std::string(64, 'x'))},
      {"not JSON", base64(std::string(64, '\0') + "{override")},
      {"JSON but no object", base64(std::string(64, '\0') + "[1,2]")},
      {"non-zero bits after the data", encoded.substr(0, encoded.size() - 2) + "B="},
  };
  for (const auto& c : cases) EXPECT_FALSE(decode_built_in_settings(c.bytes)) << c.name;
}

// A client with a custom.txt beside its program, on a test machine.
struct Client {
  // Has to stay the first member: members are initialised in the order of their declaration, and
  // the reference and the paths below are all taken from it.
  test::TestMachine t;
  Machine& m = t.machine;
  const std::string user = rustdesk_config_file(t.env);
  const std::string service = rustdesk_service_config_file(t.env);
  const std::string program_dir = t.file("Program Files/RustDesk");

  void built_in(const std::string& json, std::string dir = "") {
    if (dir.empty()) dir = program_dir;
    t.write(path_join(dir, "custom.txt"), built_in_file(json));
  }
  std::optional<std::string> option(const std::string& path, const char* key) {
    return option_value(rustdesk_view(t.read(path)), key);
  }
};

const char* const ACME_OVERRIDE =
    R"({"override-settings":{"custom-rendezvous-server":"id.acme.example","key":"K="}})";

TEST(BuiltInSettings, StatusNamesAnOverrideAndWhereItComesFrom) {
  Client c;
  // The service's program lies elsewhere; its folder is looked into first.
  const std::string service_dir = c.t.file("Acme Tools");
  c.t.services.command_lines["RustDesk"] = "\"" + path_join(service_dir, "rustdesk.exe") + "\" --service";
  c.built_in(ACME_OVERRIDE, service_dir);
  c.t.write(c.user, "[options]\ncustom-rendezvous-server = 'own.example'\nrelay-server = 'r.example'\n");

  const StatusReport report = status_report(c.m);
  const std::string source = path_join(service_dir, "custom.txt");
  EXPECT_NE(status_text(report.shown, IN_ENGLISH).find("Servers in use: ID id.acme.example, relay r.example (from the "
                             "client's built-in settings: " + source + ")"),
            std::string::npos)
      << status_text(report.shown, IN_ENGLISH);
  EXPECT_EQ(report.server_in_effect, "id.acme.example");
  ASSERT_TRUE(report.built_in);
  EXPECT_EQ(report.built_in->source, source);

  const CheckResult own = check_machine(c.m, *parse_check("custom=own.example"));
  EXPECT_FALSE(own.passed) << compliance_line(own.verdict, IN_ENGLISH);
  EXPECT_TRUE(check_machine(c.m, *parse_check("custom=id.acme.example")).passed);
}

TEST(BuiltInSettings, ASwitchAnOverrideBeatsWritesTheRestAndSaysWhatRustDeskKeeps) {
  Client c;
  c.built_in(ACME_OVERRIDE);
  c.t.write(c.user, "[options]\ncustom-rendezvous-server = 'old.example'\n");

  const OperationResult result = switch_to_custom(
      c.m, Profile{"own.example", "relay.own.example", "", "own-key"}, KEEP_RUNNING);
  EXPECT_EQ(result.outcome, RunOutcome::Partial);
  const std::string source = path_join(c.program_dir, "custom.txt");
  const std::vector<std::string> kept = {
      "RustDesk keeps using ID server id.acme.example: this client has its servers built in (" +
          source + ")",
      "RustDesk keeps using the built-in key: this client has its servers built in (" + source + ")"};
  EXPECT_EQ(run_partial_warning(result, IN_ENGLISH), join_lines(kept));
  for (const auto& line : kept)
    EXPECT_NE(run_text(result, IN_ENGLISH).find(line), std::string::npos) << run_text(result, IN_ENGLISH);
  EXPECT_EQ(run_text(result, IN_ENGLISH).find("own-key"), std::string::npos);
  // Only what was written is said to be.
  EXPECT_NE(run_text(result, IN_ENGLISH).find("Servers written: relay relay.own.example\n"), std::string::npos)
      << run_text(result, IN_ENGLISH);
  for (const auto& path : {c.user, c.service}) {
    EXPECT_EQ(c.option(path, keys::OPTION_RENDEZVOUS), std::nullopt) << path;
    EXPECT_EQ(c.option(path, keys::OPTION_KEY), std::nullopt) << path;
    EXPECT_EQ(c.option(path, keys::OPTION_RELAY), "relay.own.example") << path;
    EXPECT_EQ(rustdesk_view(c.t.read(path)).top.count(keys::RENDEZVOUS_SERVER), 0u) << path;
  }

  // Asking for what the client has built in is no shortfall; so is a switch
  // to public none, and it writes nothing the override would beat either.
  Client same;
  same.built_in(R"({"override-settings":{"custom-rendezvous-server":"id.acme.example:21116"}})");
  EXPECT_EQ(switch_to_custom(same.m, Profile{"id.acme.example", "", "", ""}, KEEP_RUNNING).outcome,
            RunOutcome::Done);
  const OperationResult pub = switch_to_public(same.m, KEEP_RUNNING);
  EXPECT_EQ(pub.outcome, RunOutcome::Partial);
  EXPECT_EQ(run_partial_warning(pub, IN_ENGLISH).rfind("RustDesk keeps using ID server id.acme.example:21116: ", 0), 0u)
      << run_partial_warning(pub, IN_ENGLISH);
}

TEST(BuiltInSettings, OnTheCommandLineAnOverriddenSwitchEndsWithStatusFour) {
  CliRun run;
  run.t.write(run.t.file("Program Files/RustDesk/custom.txt"), built_in_file(ACME_OVERRIDE));
  EXPECT_EQ(run({"--custom", "--rendezvous", "own.example", "--no-check", "--no-restart",
                 "--language", "de"}),
            4);
  EXPECT_NE(run.output.out_text.find("RustDesk verwendet weiterhin ID-Server id.acme.example: in "
                                     "diesen Client sind seine Server eingebaut"),
            std::string::npos)
      << run.output.out_text;
  // The JSON claims only what was written: the overridden ID server is not.
  CliRun json_run;
  json_run.t.write(json_run.t.file("Program Files/RustDesk/custom.txt"), built_in_file(ACME_OVERRIDE));
  EXPECT_EQ(json_run({"--custom", "--rendezvous", "own.example", "--relay", "r.example", "--no-check",
                      "--no-restart", "--json"}),
            4);
  EXPECT_NE(json_run.output.out_text.find("\"servers\":{\"rendezvous\":null,\"relay\":\"r.example\""),
            std::string::npos)
      << json_run.output.out_text;
}

// A server built into the client is a value from a file like any other: a
// line end in it stays inside the status line and the switch's warning.
TEST(BuiltInSettings, ALineEndInABuiltInServerMakesNoLineOfItsOwn) {
  const std::string forged =
      R"({"override-settings":{"custom-rendezvous-server":"id.acme.example\nError: forged"}})";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--status"},
        std::vector<std::string>{"--custom", "--rendezvous", "own.example", "--no-check", "--no-restart"}}) {
    CliRun run;
    run.t.write(run.t.file("Program Files/RustDesk/custom.txt"), built_in_file(forged));
    std::vector<std::string> english = args;
    english.insert(english.end(), {"--language", "en"});
    run(english);
    EXPECT_NE(run.output.out_text.find("id.acme.example\\nError: forged"), std::string::npos)
        << run.output.out_text;
    EXPECT_EQ(run.output.out_text.find("\nError: forged"), std::string::npos) << run.output.out_text;
  }
}

// A run works from what it read once: each copy is read to plan it and once
// more just before it is written (to notice RustDesk saving it meanwhile),
// the built-in settings once.
TEST(BuiltInSettings, ASwitchReadsEachFileOnceAndOnceMoreBeforeWritingIt) {
  CliRun run;
  const std::string built_in = run.t.file("Program Files/RustDesk/custom.txt");
  run.t.write(built_in, built_in_file(R"({"default-settings":{"relay-server":"relay.acme.example"}})"));
  const std::string user = rustdesk_config_file(run.t.env), service = rustdesk_service_config_file(run.t.env);
  run.t.write(user, "[options]\nlocal-ip-addr = '10.0.0.2'\n");
  run.t.write(service, "[options]\n");
  EXPECT_EQ(run({"--custom", "--rendezvous", "own.example", "--no-check", "--no-restart", "--json"}), 0)
      << run.output.out_text;
  const auto reads = [&](const std::string& path) {
    return std::count(run.t.fs.calls.begin(), run.t.fs.calls.end(), "read " + path);
  };
  EXPECT_EQ(reads(user), 2);
  EXPECT_EQ(reads(service), 2);
  EXPECT_EQ(reads(built_in), 1);
}

TEST(BuiltInSettings, PublicOnAClientWithDefaultServersWritesEmptyEntriesThatCountAsPublic) {
  Client c;
  c.built_in(R"({"default-settings":{"custom-rendezvous-server":"id.acme.example",)"
             R"("relay-server":"relay.acme.example","key":"K="}})");
  c.t.write(c.user, "[options]\nlocal-ip-addr = '10.0.0.2'\n");
  // The file alone says public; RustDesk fills in the defaults.
  EXPECT_EQ(status_report(c.m).server_in_effect, "id.acme.example");
  EXPECT_FALSE(check_machine(c.m, *parse_check("public")).passed);

  const OperationResult result = switch_to_public(c.m, KEEP_RUNNING);
  EXPECT_EQ(result.outcome, RunOutcome::Done);
  for (const auto& path : {c.user, c.service}) {
    const RustDeskView view = rustdesk_view(c.t.read(path));
    const std::map<std::string, std::string> empty_servers = {
        {"custom-rendezvous-server", ""}, {"relay-server", ""}, {"key", ""}};
    EXPECT_EQ(extract_server_values(c.t.read(path)).options, empty_servers) << c.t.read(path);
    const auto built_in = decode_built_in_settings(c.t.read(path_join(c.program_dir, "custom.txt")));
    EXPECT_EQ(merged_view(view, *built_in).options, view.options);
  }
  const StatusReport report = status_report(c.m);
  EXPECT_EQ(report.mode, Mode::Public);
  EXPECT_EQ(report.server_in_effect, "");
  EXPECT_NE(status_text(report.shown, IN_ENGLISH).find("The client has built-in default servers: ID id.acme.example, relay "
                             "relay.acme.example (" + path_join(c.program_dir, "custom.txt") + ")"),
            std::string::npos)
      << status_text(report.shown, IN_ENGLISH);
  EXPECT_TRUE(check_machine(c.m, *parse_check("public")).passed);
  // Switching again changes nothing: the empty entries are what public means.
  EXPECT_EQ(switch_to_public(c.m, KEEP_RUNNING).outcome, RunOutcome::NothingToDo);

  // Own servers without a relay: the client's default relay doesn't creep in.
  EXPECT_EQ(switch_to_custom(c.m, Profile{"own.example", "", "", ""}, KEEP_RUNNING).outcome,
            RunOutcome::Done);
  EXPECT_EQ(c.option(c.user, keys::OPTION_RELAY), "");
  EXPECT_EQ(c.option(c.user, keys::OPTION_RENDEZVOUS), "own.example");
}

// Without built-in settings (no custom.txt, one that isn't any, one that
// holds none), both switches write exactly what the plain transforms make of
// each file.
TEST(BuiltInSettings, WithoutOneTheFilesAreWrittenAsBefore) {
  const std::string old_text = "rendezvous_server = 'rs-ny.rustdesk.com:21116'\n\n[options]\n"
                               "custom-rendezvous-server = 'old.example'\nlocal-ip-addr = '10.0.0.2'\n";
  const Profile own{"own.example:21116", "relay.example", "https://api.example", "k="};
  for (const char* built_in_bytes : {"", "not a custom.txt\n", "e30=\n"}) {
    Client c;
    if (*built_in_bytes) c.t.write(path_join(c.program_dir, "custom.txt"), built_in_bytes);
    c.t.write(c.user, old_text);
    switch_to_custom(c.m, own, KEEP_RUNNING);
    EXPECT_EQ(c.t.read(c.user), config_file_bytes(insert_custom_server_settings(old_text, own)))
        << built_in_bytes;
    EXPECT_EQ(c.t.read(c.service), config_file_bytes(insert_custom_server_settings("", own)));
    const std::string custom_bytes = c.t.read(c.user);
    switch_to_public(c.m, KEEP_RUNNING);
    EXPECT_EQ(c.t.read(c.user), config_file_bytes(public_server_config(custom_bytes)));
    EXPECT_EQ(status_text(status_report(c.m).shown, IN_ENGLISH).find("built-in"), std::string::npos);
  }
}

TEST(PublicSignIn, EverySwitchToPublicSaysThatRustDeskMustBeSignedIn) {
  CliRun run;
  EXPECT_EQ(run({"--public", "--no-restart", "--language", "en", "--json"}), 0);
  // The JSON carries a fixed identifier for the notice, where the plain output below has the
  // translated sentence.
  EXPECT_NE(run.output.out_text.find("\"notices\":[\"public_servers_require_sign_in\"]"),
            std::string::npos)
      << run.output.out_text;
  CliRun german;
  EXPECT_EQ(german({"--public", "--no-restart", "--language", "de"}), 0);
  EXPECT_NE(german.output.out_text.find(tr(Msg::public_sign_in, Language::German)), std::string::npos)
      << german.output.out_text;
  // Not after a switch to own servers.
  CliRun own;
  // The language is given because the search below is for English words, and --no-check because no
  // ID server was added to this run's network.
  own({"--custom", "--rendezvous", "own.example", "--no-check", "--no-restart", "--language", "en"});
  EXPECT_EQ(own.output.out_text.find("signing in"), std::string::npos);
}

}  // namespace
}  // namespace zw
