#pragma once
// One line of what a run did, as facts: which line it is (its entry in the
// text table), what it is about, and why something failed. The layers that
// do the work say what happened; the front ends word it in their language.
#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/file_result.h"
#include "common/operation.h"
#include "texts/language.h"
#include "texts/texts.h"

namespace zw {

struct Note {
  Msg what;
  std::string subject;  // what the line is about: a file, a program, a time
  std::string detail;   // a second value: where a backup went, the servers of a set
  Wording reason;       // why something failed, in the language it is shown in
  // A second entry of the table the line names (a server's role, what a
  // switch did), a number it names, and whether its "...; had changed
  // since" applies.
  std::optional<Msg> label{};
  std::string number{};
  bool edited = false;
  // The RustDesk client the run acted on, when it is a custom-built one:
  // the line names it where the table says "RustDesk".
  std::string client{};
};

// A line of the table for the client a run acted on: "RustDesk service was
// stopped." becomes "ACME-Remote service was stopped." (RustDesk's own, or
// no client given, leaves it as it is).
std::string for_client(std::string text, std::string_view client);

// How a line gives the values it names: escaped for people (shown(), in a
// console or the window), or as they are, for the JSON, whose strings escape
// by themselves.
enum class Values { shown, verbatim };

// The line: "{what}: {subject} ({backup}: {detail})", "{what}: {subject}
// ({reason})", "{what} ({reason})", as each entry has it. Its subject, detail
// and reason come from files, servers and the system.
std::string say(const Note& note, Language language, Values values = Values::shown);
// One value as `values` gives it.
std::string value_as(Values values, std::string_view value);
std::vector<std::string> say_all(const std::vector<Note>& notes, Language language);

// "Public RustDesk servers", "Own server settings", ...
std::string mode_label(Mode mode, Language language);

// Why a file failed ("" when it didn't), and its preview's diff as shown.
std::string file_reason(const FileResult& file, Language language);
std::string file_diff(const FileResult& file, Language language);

}  // namespace zw
