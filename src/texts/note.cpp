#include "texts/note.h"

#include "common/text.h"
#include "texts/backup_lines.h"
#include "texts/fill.h"

namespace zw {

namespace {

// What a backup set's switch did: "the switch to own servers id.example.com", "an undo", as switched_to()
// words a set.
std::string action_text(const Note& note, Language language) {
  if (note.label == Msg::action_undo) return tr(Msg::before_undo, language);
  std::string servers = note.label ? tr(*note.label, language) : std::string();
  if (!note.detail.empty()) servers += " " + note.detail;
  return tr_filled(Msg::before_switch_to, language, {{"servers", servers}});
}

}  // namespace

std::string for_client(std::string text, std::string_view client) {
  constexpr std::string_view OWN = "RustDesk";
  if (client.empty() || client == OWN) return text;
  for (size_t at = text.find(OWN); at != std::string::npos; at = text.find(OWN, at + client.size()))
    text.replace(at, OWN.size(), client);
  return text;
}

std::string value_as(Values values, std::string_view value) {
  return values == Values::shown ? shown(value) : std::string(value);
}

std::string say(const Note& given, Language language, Values values) {
  const auto value = [values](std::string_view s) { return value_as(values, s); };
  // The values escaped once, here: every form of line below takes them.
  Note note = given;
  note.subject = value(given.subject);
  note.detail = value(given.detail);
  const std::string what = for_client(tr(note.what, language), note.client);
  const std::string reason = note.reason ? value(note.reason(language)) : std::string();
  switch (note.what) {
    case Msg::built_in_keeps: {  // "RustDesk keeps using ID server h: ... (source)"
      std::string used = note.label ? tr(*note.label, language) : std::string();
      if (note.label != Msg::built_in_key) used += " " + (note.subject.empty() ? "-" : note.subject);
      return what + " " + used + ": " + tr(Msg::built_in_servers, language) + " (" + note.detail + ")";
    }
    case Msg::restored_from:
    case Msg::would_restore:
      return tr_filled(note.what, language,
                       {{"n", note.number}, {"time", note.subject}, {"action", action_text(note, language)}});
    case Msg::after_restore_uses:  // "...: own servers id.example.com", the server escaped above
      return tr_filled(note.what, language, {{"servers", servers_used(note.subject, language, Values::verbatim)}});
    case Msg::edited_since:  // in a preview: "path: had changed since the switch"
      return note.subject + ": " + what;
    case Msg::restored:
    case Msg::removed_again: {
      std::string line = what + ": " + note.subject;
      // The backup just made is where this restore can be taken back from.
      if (!note.detail.empty()) line += " (" + tr(Msg::kept_in, language) + ": " + note.detail + ")";
      if (note.edited) line += "; " + tr(Msg::edited_since, language);
      return line;
    }
    case Msg::exe_not_found:  // "rustdesk.exe was not found ..."
      return note.subject + " " + what;
    case Msg::service_start_failed:
    case Msg::processes_not_killed:  // "...: why", whether the reason is ours or the service manager's
      return what + ": " + (note.reason ? reason : note.subject);
    case Msg::interrupted_run:  // "... (2026-07-07 09:05:03)"
      return what + " (" + note.subject + ")";
    case Msg::started_again:  // the same, and that this run started RustDesk
      return for_client(tr(Msg::interrupted_run, language), note.client) + " (" + note.subject + "); " + what;
    case Msg::changed:
      if (!note.detail.empty())
        return what + ": " + note.subject + " (" + tr(Msg::backup, language) + ": " + note.detail + ")";
      break;
    default:
      break;
  }
  std::string line = what;
  if (!note.subject.empty()) line += ": " + note.subject;
  if (note.reason) line += " (" + reason + ")";
  return line;
}

std::vector<std::string> say_all(const std::vector<Note>& notes, Language language) {
  std::vector<std::string> lines;
  lines.reserve(notes.size());
  for (const Note& n : notes) lines.push_back(say(n, language));
  return lines;
}

std::string mode_label(Mode mode, Language language) {
  switch (mode) {
    case Mode::Custom: return tr(Msg::custom_mode, language);
    case Mode::Partial: return tr(Msg::partial_mode, language);
    case Mode::Public: break;
  }
  return tr(Msg::public_mode, language);
}

std::string file_reason(const FileResult& file, Language language) {
  return file.reason ? file.reason(language) : std::string();
}

std::string file_diff(const FileResult& file, Language language) {
  return file.line_ends_only ? file.diff + tr(Msg::only_line_ends, language) + "\n" : file.diff;
}

}  // namespace zw
