#pragma once
// An action's result as structured data, and its one JSON form for scripts.
// Every command-line action fills an ActionResult; the human text and the
// JSON object are two views of it. A new action adds its members to
// `details` with a *_json function below and needs nothing else.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/profile.h"
#include "common/server_check_facts.h"
#include "ops/backups.h"
#include "ops/compliance.h"
#include "ops/flow.h"
#include "ops/result.h"
#include "ops/status.h"

namespace zw {

// The version of the JSON layout; it changes only when a member changes meaning
// or goes away, not when one is added.
inline constexpr int JSON_SCHEMA = 1;

struct ActionResult {
  std::string action;  // "status", "check", "public", ...; "" for a usage error
  int exit_status = 0;
  std::string text;                // the human text for standard output
  bool text_to_error_stream = false;  // a check's "no": detection rules read standard output
  // A line for people beside a text that scripts take whole (the string of
  // --export-config): it goes to the error stream.
  std::string aside;
  std::vector<std::string> notes;  // the human lines of what was done
  std::optional<std::string> error;
  nlohmann::ordered_json details = nlohmann::ordered_json::object();  // the action's own members
};

// One line of JSON with its line end: schema, action, ok, exit_status, the
// action's members, notes, error.
std::string result_json(const ActionResult& result);

nlohmann::ordered_json status_json(const StatusReport& report);
// A switch's, undo's or restart's members: the result (none for a failed
// run), each file, what became of RustDesk's service and program.
nlohmann::ordered_json operation_json(const OperationResult& result);
nlohmann::ordered_json runtime_json(const RuntimeRecord& record);
nlohmann::ordered_json check_json(const CheckWanted& wanted, const CheckResult& result);
nlohmann::ordered_json server_check_json(const CheckReport& report);
// The sets newest first, as read_backup_sets gives them.
nlohmann::ordered_json backup_sets_json(const std::vector<BackupSet>& sets);
// The entries as scripts see them: host names, and only whether a key is set.
nlohmann::ordered_json servers_json(const Profile& profile);
// The servers a switch to own servers wrote (nothing where it wrote none).
nlohmann::ordered_json written_servers_json(const WrittenServers& servers);
// {state, id, id_before, seconds, reason}; null for a run that had nothing
// to confirm (it changed nothing).
nlohmann::ordered_json confirmation_json(const std::optional<Confirmation>& confirmation);
// The put-back's run as operation_json gives it, its failure and the old
// servers' confirmation.
nlohmann::ordered_json put_back_json(const PutBack& back);

}  // namespace zw
