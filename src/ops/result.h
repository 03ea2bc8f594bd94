#pragma once
// What a run that changes the machine did: the one result every front end
// renders (the command line's text and JSON, the window's log, warning box and
// last-result line). It carries partial progress: a run that failed part-way
// still says which files it switched and what became of RustDesk.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/operation.h"
#include "config/writing.h"
#include "runtime/service.h"
#include "texts/language.h"

namespace zw {

// How a switch or undo runs. Without `restart`, RustDesk is neither stopped
// nor started; with `dry_run`, nothing is stopped, backed up or written.
struct SwitchOptions {
  bool restart = true;
  bool dry_run = false;
};

// The own servers a switch asks RustDesk to use, as written: an entry that is
// blank, or that a client's built-in settings override (RustDesk keeps its
// own), is nothing, and so is the key then.
struct WrittenServers {
  std::optional<std::string> rendezvous, relay, api;
  bool key_set = false;
};

struct OperationResult {
  Operation operation = Operation::Custom;
  RunOutcome outcome = RunOutcome::Done;
  bool dry_run = false;
  // The lines of what was done, in order (a preview: each file's diff).
  std::vector<std::string> notes;
  // Lines that follow the notes: RustDesk still running on the old settings,
  // the files that could not be changed, a history that could not be written.
  std::vector<std::string> warnings;
  // For a Partial outcome: the line naming the files to check.
  std::string partial_warning;
  std::vector<FileResult> files;
  std::optional<WrittenServers> servers;  // a switch to own servers
  RuntimeRecord runtime;
  bool rustdesk_stopped = false;  // RustDesk was (a preview: would be) stopped and started
  // When RustDesk had been left stopped by an interrupted run and this run
  // started it first: that run's time.
  std::optional<std::string> recovered;
  std::optional<std::string> error;  // why a Failed run ended
  // Codes of what a script should know beyond the outcome (NOTICE_...),
  // whatever the language.
  std::vector<std::string> notices;

  bool failed() const { return outcome == RunOutcome::Failed; }
  // The notes and then the warnings, one per line (without the error).
  std::string text() const;
  std::vector<std::string> lines() const;
};

// After a switch to public: RustDesk's public servers want a signed-in
// RustDesk on both sides.
inline constexpr const char* NOTICE_PUBLIC_SIGN_IN = "public_servers_require_sign_in";

// Whether an outcome means the file is (a preview: would be) written:
// changed, created or removed.
bool writes(FileOutcome outcome);
bool writes_any(const std::vector<FileResult>& files);

// "Warning: ...: path, path" for the files that failed.
std::string partial_warning_line(const std::vector<FileResult>& files, Language language);

}  // namespace zw
