/*
 * Turns the records of a finished action into the JSON the command line prints. Separate builders
 * make the object for each kind of result, such as a status, a switch, a check or the backup sets,
 * and share small helpers for servers, service steps and confirmations. result_json sets the
 * members of an action's details into a common frame and prints the whole as one line. The JSON
 * type keeps members in the order they are added, so moving an assignment moves the member in the
 * output.
 */
#include "app/results.h"

#include "common/text.h"
#include "ops/machine_state.h"
#include "texts/check_lines.h"

namespace zw {
namespace {

using json = nlohmann::ordered_json;

// Text from files and the system may hold any bytes; the JSON must stay UTF-8.
json text_or_null(const std::optional<std::string>& s) {
  return s ? json(decode_utf8_lossy(*s)) : json(nullptr);
}
// Here an empty string means "none" and becomes null. The optional overload above differs: a value
// that is present but empty stays "", and only a missing one is null.
json text_or_null(const std::string& s) { return s.empty() ? json(nullptr) : json(decode_utf8_lossy(s)); }

// The servers' object every result uses: the three servers, and only
// whether a key is set. `Text` is a string ("" for none) or an optional one.
template <typename Text>
json servers_object(const Text& rendezvous, const Text& relay, const Text& api, bool key_set) {
  json s = json::object();
  // The type of `Text` picks the overload, so a relay of "" is null when it comes as a plain
  // string and "" when it comes as an optional that holds it.
  s["rendezvous"] = text_or_null(rendezvous);
  s["relay"] = text_or_null(relay);
  s["api"] = text_or_null(api);
  s["key_set"] = key_set;
  return s;
}

// Stopping and starting share these codes except for two words, which the caller passes in: for a
// stop, AlreadyThere gives "already_stopped" and Done gives "stopped". A step that wasn't asked
// for is null, which keeps it apart from one that failed.
json service_step(ServiceStep s, const char* already, const char* done) {
  switch (s) {
    case ServiceStep::NotAsked: return nullptr;
    case ServiceStep::Missing: return "missing";
    case ServiceStep::AlreadyThere: return already;
    case ServiceStep::Done: return done;
    case ServiceStep::Pending: return "pending";
    case ServiceStep::Failed: break;
  }
  return "failed";
}

// Only a Known state has its own text read, put in lower case: START_PENDING becomes
// "start_pending". The other two kinds have fixed words.
json service_state_code(const ServiceState& s) {
  switch (s.kind) {
    case ServiceState::Kind::Missing: return "missing";
    case ServiceState::Kind::Unknown: return "unknown";
    case ServiceState::Kind::Known: break;
  }
  return ascii_lower(s.state);  // running, stopped, start_pending, stop_pending, ...
}

// What RustDesk reads from a file it can read: the same values the status
// takes from the copy that counts.
json file_servers_json(const ConfigFileState& f) {
  // Call this only for a file that exists and was read without failure; status_json tests both
  // first and writes null otherwise.
  const ServersInEffect servers = servers_in(&f);
  return servers_object(servers.rendezvous, servers.relay, servers.api, servers.key_set);
}

// The server options of a custom.txt: the key's value is never shown.
json built_in_options_json(const std::map<std::string, std::string>& options) {
  const BuiltInServers servers = built_in_servers(options);
  json o = json::object();
  o["rendezvous"] = text_or_null(servers.rendezvous);
  o["relay"] = text_or_null(servers.relay);
  o["api"] = text_or_null(servers.api);
  // Three answers are possible here, true, false and null when the options don't settle it.
  // servers_object takes a plain bool for the key, so this object is built by hand.
  o["key_set"] = servers.key_set ? json(*servers.key_set) : json(nullptr);
  return o;
}

json built_in_json(const std::optional<BuiltInSettings>& built_in) {
  if (!built_in) return nullptr;
  json b = json::object();
  b["source"] = decode_utf8_lossy(built_in->source);
  b["overrides"] = built_in_options_json(built_in->overrides);
  b["defaults"] = built_in_options_json(built_in->defaults);
  return b;
}

}  // namespace

// "ok" is derived from the exit status, so the two can't disagree: a usage error with status 2
// gives "ok": false and "exit_status": 2.
std::string result_json(const ActionResult& r) {
  json doc = json::object();
  doc["schema"] = JSON_SCHEMA;
  doc["action"] = text_or_null(r.action);
  doc["ok"] = r.exit_status == 0;
  doc["exit_status"] = r.exit_status;
  // The details land at the top level, beside the frame's own members. A detail called "ok" or
  // "schema" would replace the value set above, and one called "notes" or "error" would be
  // overwritten below, so builders must keep clear of those names.
  for (const auto& [name, value] : r.details.items()) doc[name] = value;
  // Starting from an array makes a result without notes print [] and not null, so a script can
  // loop over it untested. The other lists here do the same.
  json notes = json::array();
  for (const auto& n : r.notes) notes.push_back(decode_utf8_lossy(n));
  doc["notes"] = notes;
  doc["error"] = text_or_null(r.error);
  // dump() without an indent stays on one line, as line breaks inside strings are escaped. It
  // throws on text that isn't UTF-8, which is why foreign text is decoded before it gets here.
  return doc.dump() + "\n";
}

json status_json(const StatusReport& report) {
  json d = json::object();
  d["mode"] = mode_code(report.mode);
  d["admin"] = report.admin;
  d["service"] = service_state_code(report.service);
  d["rustdesk_exe"] = text_or_null(report.rustdesk_exe);
  d["settings"] = decode_utf8_lossy(report.settings_file);
  d["server_in_effect"] = text_or_null(report.server_in_effect);
  d["interrupted_run"] = text_or_null(report.interrupted_run);
  d["built_in"] = built_in_json(report.built_in);
  json files = json::array();
  for (const auto& f : report.files) {
    json j = json::object();
    j["role"] = role_code(f.role);
    j["path"] = decode_utf8_lossy(f.path);
    j["exists"] = f.exists;
    // A file that exists but couldn't be read keeps its mode and gets an error, while its servers
    // are null. A missing file has null for both mode and servers.
    const bool read = f.exists && !f.failure;
    j["mode"] = f.exists ? json(mode_code(f.mode)) : json(nullptr);
    j["error"] = text_or_null(f.failure);
    j["rustdesk_ignores"] = text_or_null(why_rustdesk_ignores(f));
    j["servers"] = read ? file_servers_json(f) : json(nullptr);
    files.push_back(j);
  }
  d["files"] = files;
  return d;
}

// Serves a restart as the whole result and a switch as a part of it, so scripts find "service" and
// "program" in the same place for both.
json runtime_json(const RuntimeRecord& r) {
  json d = json::object();
  json service = json::object();
  service["stop"] = service_step(r.stop, "already_stopped", "stopped");
  service["start"] = service_step(r.start, "already_running", "started");
  d["service"] = service;
  json program = json::object();
  program["path"] = text_or_null(r.program);
  switch (r.program_end) {
    // Null means nobody asked for the program to be ended; false means it was asked for and didn't
    // happen.
    case ProgramEnd::NotAsked: program["ended"] = nullptr; break;
    case ProgramEnd::Ended: program["ended"] = true; break;
    case ProgramEnd::NotEnded: program["ended"] = false; break;
  }
  switch (r.program_start) {
    case ProgramStart::NotAsked: program["start"] = nullptr; break;
    case ProgramStart::Started: program["start"] = "started"; break;
    case ProgramStart::NotStarted: program["start"] = "not_started"; break;
    case ProgramStart::NotFound: program["start"] = "not_found"; break;
  }
  d["program"] = program;
  return d;
}

json operation_json(const OperationResult& result) {
  json d = json::object();
  // A restart changes no server files, so it returns early with the service, the program and any
  // recovered run. "files", "result", "dry_run" and "warnings" are absent from it, not null.
  if (result.operation == Operation::Restart) {
    d = runtime_json(result.runtime);
    d["interrupted_run_recovered"] = text_or_null(result.recovered);
    return d;
  }
  // A failed run has no "result" member at all, so readers must test for its presence. "diff"
  // below is likewise left out when empty.
  if (!result.failed()) d["result"] = run_outcome_code(result.outcome);
  json files = json::array();
  for (const auto& f : result.files) {
    json j = json::object();
    j["path"] = decode_utf8_lossy(f.path);
    j["outcome"] = outcome_word(f.outcome);
    j["backup"] = text_or_null(f.backup);
    j["error"] = text_or_null(file_reason(f, Language::English));
    if (!f.diff.empty()) j["diff"] = decode_utf8_lossy(file_diff(f, Language::English));
    files.push_back(j);
  }
  d["files"] = files;
  d["rustdesk_stopped"] = result.rustdesk_stopped;
  // The object needs a name of its own: items() only refers to it, and a temporary in the loop
  // header would be gone before the first pass.
  const json runtime = runtime_json(result.runtime);
  for (const auto& [name, value] : runtime.items()) d[name] = value;
  d["dry_run"] = result.dry_run;
  d["interrupted_run_recovered"] = text_or_null(result.recovered);
  // The closing lines, apart: a script must see "this can't be undone"
  // without reading the notes.
  json warnings = json::array();
  for (const auto& w : result.warnings)
    warnings.push_back(decode_utf8_lossy(say(w, Language::English, Values::verbatim)));
  d["warnings"] = std::move(warnings);
  d["notices"] = result.notices;
  return d;
}

json check_json(const CheckWanted& wanted, const CheckResult& result) {
  json d = json::object();
  d["wanted"] = mode_code(wanted.mode);
  d["server"] = text_or_null(wanted.server);
  d["passed"] = result.passed;
  d["server_in_effect"] = text_or_null(result.server_in_effect);
  d["interrupted_run"] = text_or_null(result.interrupted_run);
  // "online" repeats what was asked, "this_computer" holds what was found. read_request accepts
  // --online only with a custom check; without a confirmation "this_computer" is null.
  d["online"] = wanted.online;
  d["this_computer"] = confirmation_json(result.verdict.online);
  return d;
}

namespace {

// Covers the roles of a server check. The role_code that status_json calls is another overload,
// for the roles of files.
const char* role_code(CheckRole role) {
  switch (role) {
    case CheckRole::rendezvous: return "rendezvous";
    case CheckRole::key: return "key";
    case CheckRole::relay: return "relay";
    case CheckRole::api: return "api";
  }
  return "unknown";
}

// Scripts compare these words, so renaming an enumerator must leave its string as it is. With no
// default in the switch, compilers can warn about an outcome that was added without a word.
const char* check_outcome_code(CheckOutcome outcome) {
  switch (outcome) {
    case CheckOutcome::id_server: return "id_server";
    case CheckOutcome::relay_forwards: return "relay_forwards";
    case CheckOutcome::relay_key_rejected: return "relay_key_rejected";
    case CheckOutcome::relay_needs_key: return "relay_needs_key";
    case CheckOutcome::relay_no_forward: return "relay_no_forward";
    case CheckOutcome::not_relay: return "not_relay";
    case CheckOutcome::api_answers: return "api_answers";
    case CheckOutcome::api_status: return "api_status";
    case CheckOutcome::not_api: return "not_api";
    case CheckOutcome::certificate: return "certificate";
    case CheckOutcome::key_accepted: return "key_accepted";
    case CheckOutcome::key_rejected: return "key_rejected";
    case CheckOutcome::key_unclear: return "key_unclear";
    case CheckOutcome::key_skipped: return "key_skipped";
    case CheckOutcome::key_form: return "key_form";
    case CheckOutcome::bad_entry: return "bad_entry";
    case CheckOutcome::not_found: return "not_found";
    case CheckOutcome::refused: return "refused";
    case CheckOutcome::timed_out: return "timed_out";
    case CheckOutcome::not_rustdesk: return "not_rustdesk";
    case CheckOutcome::closed: return "closed";
    case CheckOutcome::failed: return "failed";
  }
  return "unknown";
}

}  // namespace

json server_check_json(const CheckReport& report) {
  json d = json::object();
  d["passed"] = report.passed();
  json servers = json::array();
  for (const ServerCheck& c : report.servers) {
    json s = json::object();
    s["role"] = role_code(c.role);
    s["target"] = c.target;
    s["outcome"] = check_outcome_code(c.outcome);
    s["passed"] = c.passed();
    // Null says that no time was taken, which a 0 could not, since 0 is a possible reading in
    // whole milliseconds.
    s["round_trip_ms"] = c.round_trip_ms ? json(*c.round_trip_ms) : json(nullptr);
    s["http_status"] = c.http_status ? json(*c.http_status) : json(nullptr);
    s["text"] = check_line(c, Language::English, Values::verbatim);
    servers.push_back(std::move(s));
  }
  d["servers"] = std::move(servers);
  d["this_computer"] = confirmation_json(report.this_computer);
  return d;
}

json backup_sets_json(const std::vector<BackupSet>& sets) {
  json d = json::object();
  json list = json::array();
  // Counts only the sets that get a number, because the increment below runs only for them: an
  // ordinary set, one with first backups only and another ordinary one are numbered 1, null, 2.
  // The sets are taken in the order given, so they must arrive newest first for the numbers to
  // match --undo.
  size_t number = 0;
  for (const BackupSet& set : sets) {
    json j = json::object();
    // What --undo N takes; the remains kept for first backups have none.
    j["number"] = set.first_backups_only ? json(nullptr) : json(++number);
    j["time"] = set.time;
    j["action"] = operation_code(set.action);
    j["manifest"] = decode_utf8_lossy(set.manifest);
    j["first_backups_only"] = set.first_backups_only;
    // False for a set a run with administrator rights found only in the
    // user's backup folder: listed, never restored.
    j["vouched"] = !set.unvouched;
    // The ID server, "public", or null for a set that didn't record it.
    j["switched_to"] = set.servers ? json(set.servers->empty() ? "public" : *set.servers)
                       : set.action == Operation::Public ? json("public")
                                                         : json(nullptr);
    // What a restore brings back, told from the backups: the ID server,
    // "public", or null when a backup can't be read or has changed since.
    j["restores"] = set.restores ? json(set.restores->empty() ? "public" : *set.restores) : json(nullptr);
    json files = json::array();
    for (const SetFile& f : set.files) {
      json file = json::object();
      file["path"] = decode_utf8_lossy(f.path);
      file["backup"] = text_or_null(f.backup);
      files.push_back(std::move(file));
    }
    j["files"] = std::move(files);
    list.push_back(std::move(j));
  }
  d["sets"] = std::move(list);
  return d;
}

json written_servers_json(const WrittenServers& servers) {
  return servers_object(servers.rendezvous, servers.relay, servers.api, servers.key_set);
}

json servers_json(const Profile& profile) {
  // The trimmed copy decides what counts as set, so "key_set" is true only if something of the key
  // is left after trimming.
  const Profile p = profile.trimmed();
  return servers_object(p.rendezvous, p.relay, p.api, !p.key.empty());
}

// Shared by the checks and by a switch that was put back, so the object looks the same in each.
// Null means there is no confirmation to report; a null "reason" inside the object means only that
// its state came without a reason code.
json confirmation_json(const std::optional<Confirmation>& confirmation) {
  if (!confirmation) return nullptr;
  const Confirmation& c = *confirmation;
  json d = json::object();
  d["state"] = online_state_code(c.state);
  d["server"] = decode_utf8_lossy(c.server);
  d["id"] = text_or_null(c.id);
  d["id_before"] = text_or_null(c.id_before);
  d["seconds"] = c.seconds;
  const auto reason = confirmation_reason_code(c);
  d["reason"] = reason ? json(std::string(*reason)) : json(nullptr);
  return d;
}

json put_back_json(const PutBack& back) {
  // Without a run to report, the object holds just "done" and "confirmation". With one, they
  // follow the members of operation_json, none of which has either name, so nothing is
  // overwritten.
  json d = back.run ? operation_json(*back.run) : json::object();
  d["done"] = !back.failed();
  d["confirmation"] = confirmation_json(back.confirmation);
  return d;
}

}  // namespace zw
