#include "texts/run_lines.h"

#include "common/text.h"
#include "texts/note.h"
#include "texts/texts.h"

namespace zw {
namespace {

std::string trim_line_end(std::string s) {
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// "Servers written: ID h, relay r, API a, key set": saved entries that filled
// in what the command line left out become visible.
std::string servers_line(const WrittenServers& servers, Language language, Values values) {
  std::vector<std::string> parts;
  if (servers.rendezvous) parts.push_back("ID " + value_as(values, *servers.rendezvous));
  if (servers.relay) parts.push_back(tr(Msg::relay_word, language) + " " + value_as(values, *servers.relay));
  if (servers.api) parts.push_back("API " + value_as(values, *servers.api));
  if (servers.key_set) parts.push_back(tr(Msg::key_set, language));
  if (parts.empty()) return "";
  std::string line = tr(Msg::servers_written, language) + ": " + parts[0];
  for (size_t i = 1; i < parts.size(); ++i) line += ", " + parts[i];
  return line;
}

void add_notes(const OperationResult& result, const std::vector<Note>& notes, Language language, Values values,
               std::vector<std::string>& lines) {
  for (const Note& n : notes) {
    if (n.what != Msg::servers_written) {
      Note named = n;
      named.client = result.client;
      lines.push_back(say(named, language, values));
    } else if (result.servers) {
      if (std::string line = servers_line(*result.servers, language, values); !line.empty())
        lines.push_back(std::move(line));
    }
  }
}

// A preview: each file's diff (or why it stays or fails), whether RustDesk
// would be stopped, and that nothing was changed. A diff's lines are its
// structure and stay lines; within each, the file's text is a value like any
// other, so a control character or a separator in it is escaped.
void add_preview(const OperationResult& result, Language language, Values values, std::vector<std::string>& lines) {
  for (const auto& f : result.files) {
    switch (f.outcome) {
      case FileOutcome::Changed:
      case FileOutcome::Created:
      case FileOutcome::Removed:
        lines.push_back(trim_line_end(values == Values::shown ? shown_lines(file_diff(f, language))
                                                             : file_diff(f, language)));
        break;
      case FileOutcome::Unchanged:
        lines.push_back(say({Msg::unchanged, f.path, "", {}}, language, values));
        break;
      case FileOutcome::Failed:
        lines.push_back(say({Msg::change_failed, f.path, "", f.reason}, language, values));
        break;
    }
  }
  lines.push_back(for_client(tr(result.rustdesk_stopped ? Msg::dry_run_stop : Msg::dry_run_no_stop, language), result.client));
  lines.push_back(tr(Msg::dry_run_note, language));
}

}  // namespace

std::vector<std::string> run_lines(const OperationResult& result, Language language, Values values) {
  std::vector<std::string> lines;
  add_notes(result, result.notes, language, values, lines);
  if (result.dry_run && !result.failed()) add_preview(result, language, values, lines);
  add_notes(result, result.warnings, language, values, lines);
  return lines;
}

std::string run_text(const OperationResult& result, Language language) {
  return join_lines(run_lines(result, language));
}

// The error names files and what RustDesk's files or the system said, within
// the program's one line.
std::string run_error(const OperationResult& result, Language language, Values values) {
  return result.error ? value_as(values, result.error(language)) : std::string();
}

std::string run_partial_warning(const OperationResult& result, Language language) {
  std::vector<std::string> lines;
  add_notes(result, result.partial_warning, language, Values::shown, lines);
  return join_lines(lines);
}

}  // namespace zw
