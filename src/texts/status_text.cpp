/*
 * Turns the collected status facts into a report, one labelled line per fact, in the language
 * asked for. status_text() lists the fixed lines first, then the built-in defaults, the
 * configuration files and the closing remarks, as far as the facts hold them. The helpers return
 * finished text whose outside values have already gone through shown(), so their results are
 * joined as they are.
 */
#include "texts/status_text.h"

#include <vector>

#include "common/text.h"
#include "texts/note.h"
#include "texts/texts.h"

namespace zw {
namespace {

// A file's line in the report: its mode, and why RustDesk doesn't take what
// the file says where that is so.
std::string file_line(const StatusFile& f, Language language) {
  std::string line = "- " + shown(f.path) + ": ";
  // The line ends here with the reason, and no mode is given for such a file.
  if (f.unreadable) return line + tr(Msg::not_readable, language) + " (" + shown(f.unreadable(language)) + ")";
  line += mode_label(f.mode, language);
  // One reason at most is named: that RustDesk can't read the file goes before ignored options.
  if (!f.cannot_read.empty())
    line += " (" + tr(Msg::rustdesk_cannot_read, language) + ": " + shown(f.cannot_read) + ")";
  else if (!f.options_ignored.empty())
    line += " (" + tr(Msg::options_ignored, language) + ": " + shown(f.options_ignored) + ")";
  return line;
}

// The service's state as a word for people.
std::string service_text(const StatusFacts& facts, Language language) {
  switch (facts.service) {
    case StatusFacts::Service::missing: return tr(Msg::service_missing, language);
    case StatusFacts::Service::unknown: return tr(Msg::state_unknown, language);
    case StatusFacts::Service::known: break;
  }
  if (facts.service_state == "RUNNING") return tr(Msg::state_running, language);
  if (facts.service_state == "STOPPED") return tr(Msg::state_stopped, language);
  // A state without a word of its own, such as "START_PENDING", is passed on as reported.
  return shown(facts.service_state);
}

// "ID h, relay r, API a", or "" for the public servers.
std::string servers_text(const ServerNames& s, Language language) {
  // The ID server decides: without one, a relay or API entry is left out too.
  if (s.rendezvous.empty()) return "";
  std::string text = "ID " + shown(s.rendezvous);
  if (!s.relay.empty()) text += ", " + tr(Msg::relay_word, language) + " " + shown(s.relay);
  if (!s.api.empty()) text += ", API " + shown(s.api);
  return text;
}

}  // namespace

// Every value in the report comes from outside: RustDesk's files and
// settings, the service manager, the environment's folders.
std::string status_text(const StatusFacts& facts, Language language) {
  std::string in_use = servers_text(facts.in_use, language);
  // A source added to an empty text would make it non-empty and so suppress the public servers'
  // label below.
  if (!facts.in_use_source.empty() && !in_use.empty())
    in_use += " (" + tr(Msg::built_in_source, language) + ": " + shown(facts.in_use_source) + ")";
  std::vector<std::string> lines = {
      tr(Msg::path_mode, language) + ": " + mode_label(facts.mode, language),
      tr(Msg::admin_rights, language) + ": " + tr(facts.admin ? Msg::admin_yes : Msg::admin_no, language),
      tr(Msg::user_config, language) + ": " + shown(facts.user_config),
      tr(Msg::service_config, language) + ": " + shown(facts.service_config),
      tr(Msg::rustdesk_exe, language) + ": " +
          (facts.rustdesk_exe ? shown(*facts.rustdesk_exe) : tr(Msg::not_found, language)),
      "Settings: " + shown(facts.settings_file),
      tr(Msg::service_label, language) + ": " + service_text(facts, language),
      tr(Msg::servers_in_use, language) + ": " + (in_use.empty() ? tr(Msg::public_mode, language) : in_use),
  };
  if (facts.built_in_defaults) {
    const std::string named = servers_text(*facts.built_in_defaults, language);
    // Empty doesn't mean public servers here, as it does above: defaults without an ID server are
    // listed under the word for the key.
    lines.push_back(tr(Msg::built_in_defaults, language) + ": " + (named.empty() ? tr(Msg::key_word, language) : named) +
                    " (" + shown(facts.built_in_source) + ")");
  }
  for (const StatusFile& f : facts.files) lines.push_back(file_line(f, language));
  // At most one of the two remarks appears, and no_rustdesk goes first.
  if (facts.no_rustdesk)
    lines.push_back(tr(Msg::no_rustdesk, language));
  else if (facts.rustdesk_absent)
    lines.push_back(tr(Msg::rustdesk_not_installed, language));
  if (facts.interrupted_run)
    lines.push_back(say({Msg::interrupted_run, *facts.interrupted_run, "", {}}, language) + "; " +
                    tr(Msg::starts_again_next, language));
  return join_lines(lines);
}

}  // namespace zw
