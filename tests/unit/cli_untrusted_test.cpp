// Values from files and the saved entries printed by the command line: a line
// end or a terminal's control sequence in one must not make a line of its
// own, while the JSON keeps the value exact.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "cli_run.h"
#include "common/path.h"
#include "common/text.h"
#include "env/locations.h"
#include "env/settings.h"

namespace zw {
namespace {

const std::string FORGED = "Configuration changed: /etc/passwd";

// A switch to the public servers leaves one backup set; its manifest is then
// given a forged time and a path with a terminal's escape, and listed by a
// run without administrator rights, which reads the sets from the manifests.
void forged_manifest(CliRun& run) {
  run.t.write(rustdesk_config_file(run.t.env), "[options]\ncustom-rendezvous-server = 'rd.example.com'\n");
  ASSERT_EQ(run({"--public", "--no-restart", "--language", "en"}), 0) << run.output.err_text;
  run.output = {};
  run.t.rights.admin = false;
  const std::string dir = backup_dir(run.t.env);
  for (const DirEntry& entry : run.t.fs.list(dir)) {
    if (entry.name.rfind("zielweiche-set.", 0) != 0) continue;
    const std::string manifest = path_join(dir, entry.name);
    nlohmann::json doc = nlohmann::json::parse(run.t.read(manifest));
    doc["time"] = "2026-07-07 09:05:03\n" + FORGED;
    doc["files"][0]["path"] = doc["files"][0]["path"].get<std::string>() + "\x1b[2J";
    run.t.write(manifest, doc.dump());
  }
}

TEST(CliUntrusted, ValuesFromFilesAndSavedEntriesStayInTheirLine) {
  struct Case {
    const char* what;
    std::function<void(CliRun&)> setup;
    std::vector<std::string> args;
    std::vector<std::string> escaped;  // in the text as written
    std::function<void(const nlohmann::json&)> raw_in_json;
  } cases[] = {
      {"a backup set's manifest", forged_manifest, {"--list-backups"},
       {"2026-07-07 09:05:03\\nConfiguration changed: /etc/passwd", "\\x1b[2J"},
       [](const nlohmann::json& doc) {
         EXPECT_EQ(doc["sets"][0]["time"], "2026-07-07 09:05:03\n" + FORGED);
         EXPECT_NE(doc["sets"][0]["files"][0]["path"].get<std::string>().find("\x1b[2J"), std::string::npos);
       }},
      {"a server in RustDesk's file",
       [](CliRun& run) {
         run.t.write(rustdesk_config_file(run.t.env),
                     "[options]\ncustom-rendezvous-server = \"rd.example.com\\n" + FORGED +
                         "\\u2028x\\u0085y\"\n");
       },
       {"--status"},
       {"ID rd.example.com\\nConfiguration changed: /etc/passwd\\u2028x\\u0085y"},
       [](const nlohmann::json& doc) {
         EXPECT_EQ(doc["files"][0]["servers"]["rendezvous"], "rd.example.com\n" + FORGED + "\u2028x\u0085y");
       }},
      // Refused for the character, after the line that names it.
      {"a saved entry",
       [](CliRun& run) {
         save_settings(run.t.machine, {Language::English, {"rd.example.com", "relay.example\x1b]0;x\x07", "", ""}});
       },
       {"--custom", "--dry-run", "--no-check", "--rendezvous", "id.example.com"},
       {"Taken from the saved entries: relay relay.example\\x1b]0;x\\x07"},
       [](const nlohmann::json& doc) {
         EXPECT_EQ(doc["notes"][0], "Taken from the saved entries: relay relay.example\x1b]0;x\x07");
       }},
      // The preview's diff keeps its lines; the file's text is escaped within them.
      {"a file's line in the preview",
       [](CliRun& run) {
         run.t.write(rustdesk_config_file(run.t.env),
                     "[options]\ncustom-rendezvous-server = 'old.example\xe2\x80\xa8" + FORGED + "'\n");
       },
       {"--custom", "--dry-run", "--no-check", "--rendezvous", "id.example.com"},
       {"old.example\\u2028Configuration changed: /etc/passwd"},
       [](const nlohmann::json& doc) {
         EXPECT_NE(doc["files"][0]["diff"].get<std::string>().find("old.example\u2028" + FORGED),
                   std::string::npos);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CliRun text;
    c.setup(text);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--language", "en"});
    text(args);
    const std::string out = text.output.out_text + text.output.err_text;
    for (const std::string& e : c.escaped) EXPECT_NE(out.find(e), std::string::npos) << out;
    for (const std::string& line : split_lines(out)) {
      EXPECT_NE(line.rfind(FORGED, 0), 0u) << out;
      EXPECT_EQ(shown(line), line) << "a control character or separator is printed raw: " << out;
    }

    CliRun json;
    c.setup(json);
    args.push_back("--json");
    json(args);
    c.raw_in_json(nlohmann::json::parse(json.output.out_text));
  }
}

}  // namespace
}  // namespace zw
