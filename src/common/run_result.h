#pragma once
// What a run that changes the machine did, as facts: the one result every
// front end words (the command line's text and JSON, the window's log,
// warning box and last-result line). It carries partial progress: a run
// that failed part-way still says which files it switched and what became of
// RustDesk.
#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/file_result.h"
#include "common/operation.h"
#include "texts/note.h"

namespace zw {

// What a stop or start did to RustDesk's service and program, for results
// that scripts read. NotAsked: the step wasn't run (no restart, nothing to do).
enum class ServiceStep { NotAsked, Missing, AlreadyThere, Done, Pending, Failed };
enum class ProgramEnd { NotAsked, Ended, NotEnded };
enum class ProgramStart { NotAsked, Started, NotStarted, NotFound };
struct RuntimeRecord {
  ServiceStep stop = ServiceStep::NotAsked;
  ServiceStep start = ServiceStep::NotAsked;
  ProgramEnd program_end = ProgramEnd::NotAsked;
  ProgramStart program_start = ProgramStart::NotAsked;
  std::string program;  // the program started (or not started), when one was found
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
  // The lines of what was done, in order. A preview: the lines before the
  // files' diffs, which the reader words from `files`.
  std::vector<Note> notes;
  // Lines that follow the notes: RustDesk still running on the old settings,
  // the files that could not be changed, a history that could not be written.
  std::vector<Note> warnings;
  // For a Partial outcome: the lines naming what to check.
  std::vector<Note> partial_warning;
  std::vector<FileResult> files;
  std::optional<WrittenServers> servers;  // a switch to own servers
  RuntimeRecord runtime;
  bool rustdesk_stopped = false;  // RustDesk was (a preview: would be) stopped and started
  // When RustDesk had been left stopped by an interrupted run and this run
  // started it first: that run's time.
  std::optional<std::string> recovered;
  // The ID server RustDesk reads from the files the run wrote ("" for the
  // public servers); nothing when it wrote none or it can't be told.
  std::optional<std::string> id_server;
  Wording error;  // why a Failed run ended
  // Codes of what a script should know beyond the outcome (NOTICE_...),
  // whatever the language.
  std::vector<std::string> notices;
  // The RustDesk client the run acted on (its application name).
  std::string client = "RustDesk";

  bool failed() const { return outcome == RunOutcome::Failed; }
};

// Whether an outcome means the file is (a preview: would be) written:
// changed, created or removed.
bool writes(FileOutcome outcome);
bool writes_any(const std::vector<FileResult>& files);

}  // namespace zw
