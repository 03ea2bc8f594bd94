#pragma once
// The runs that change RustDesk, and how one ended: the names the history,
// the backup sets and the JSON results use for them.
#include <optional>
#include <string_view>

namespace zw {

enum class Operation { Custom, Public, Undo, Restart };

// "custom", "public", "undo", "restart".
constexpr std::string_view operation_code(Operation op) {
  switch (op) {
    case Operation::Public: return "public";
    case Operation::Undo: return "undo";
    case Operation::Restart: return "restart";
    case Operation::Custom: break;
  }
  return "custom";
}

constexpr std::optional<Operation> operation_from_code(std::string_view code) {
  for (const Operation op : {Operation::Custom, Operation::Public, Operation::Undo, Operation::Restart})
    if (operation_code(op) == code) return op;
  return std::nullopt;
}

// Done: every file has what was asked. NothingToDo: every file had it
// already, and RustDesk was left running. Partial: some file could not be
// changed. Failed: the run ended with an error (what it did before is kept).
enum class RunOutcome { Done, NothingToDo, Partial, Failed };

// "done", "nothing_to_do", "partial", "error".
constexpr std::string_view run_outcome_code(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::NothingToDo: return "nothing_to_do";
    case RunOutcome::Partial: return "partial";
    case RunOutcome::Failed: return "error";
    case RunOutcome::Done: break;
  }
  return "done";
}

// The servers RustDesk uses, as the files say it. Partial: some
// configuration file exists but couldn't be read.
enum class Mode { Public, Custom, Partial };

// "public", "custom" or "partial": the names scripts see.
constexpr std::string_view mode_code(Mode mode) {
  switch (mode) {
    case Mode::Custom: return "custom";
    case Mode::Partial: return "partial";
    case Mode::Public: break;
  }
  return "public";
}

}  // namespace zw
