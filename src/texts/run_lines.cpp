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
std::string servers_line(const WrittenServers& servers, Language language) {
  std::vector<std::string> parts;
  if (servers.rendezvous) parts.push_back("ID " + *servers.rendezvous);
  if (servers.relay) parts.push_back(tr(Msg::relay_word, language) + " " + *servers.relay);
  if (servers.api) parts.push_back("API " + *servers.api);
  if (servers.key_set) parts.push_back(tr(Msg::key_set, language));
  if (parts.empty()) return "";
  std::string line = tr(Msg::servers_written, language) + ": " + parts[0];
  for (size_t i = 1; i < parts.size(); ++i) line += ", " + parts[i];
  return line;
}

void add_notes(const OperationResult& result, const std::vector<Note>& notes, Language language,
               std::vector<std::string>& lines) {
  for (const Note& n : notes) {
    if (n.what != Msg::servers_written) {
      lines.push_back(say(n, language));
    } else if (result.servers) {
      if (std::string line = servers_line(*result.servers, language); !line.empty()) lines.push_back(std::move(line));
    }
  }
}

// A preview: each file's diff (or why it stays or fails), whether RustDesk
// would be stopped, and that nothing was changed.
void add_preview(const OperationResult& result, Language language, std::vector<std::string>& lines) {
  for (const auto& f : result.files) {
    switch (f.outcome) {
      case FileOutcome::Changed:
      case FileOutcome::Created:
      case FileOutcome::Removed:
        lines.push_back(trim_line_end(file_diff(f, language)));
        break;
      case FileOutcome::Unchanged:
        lines.push_back(say({Msg::unchanged, f.path, "", {}}, language));
        break;
      case FileOutcome::Failed:
        lines.push_back(say({Msg::change_failed, f.path, "", f.reason}, language));
        break;
    }
  }
  lines.push_back(tr(result.rustdesk_stopped ? Msg::dry_run_stop : Msg::dry_run_no_stop, language));
  lines.push_back(tr(Msg::dry_run_note, language));
}

}  // namespace

std::vector<std::string> run_lines(const OperationResult& result, Language language) {
  std::vector<std::string> lines;
  add_notes(result, result.notes, language, lines);
  if (result.dry_run && !result.failed()) add_preview(result, language, lines);
  add_notes(result, result.warnings, language, lines);
  return lines;
}

std::string run_text(const OperationResult& result, Language language) {
  return join_lines(run_lines(result, language));
}

std::string run_error(const OperationResult& result, Language language) {
  return result.error ? result.error(language) : std::string();
}

std::string run_partial_warning(const OperationResult& result, Language language) {
  std::vector<std::string> lines;
  add_notes(result, result.partial_warning, language, lines);
  return join_lines(lines);
}

}  // namespace zw
