#include "config/switching.h"

#include <vector>

#include "common/errors.h"
#include "common/text.h"
#include "common/path.h"
#include "config/reading.h"
#include "config/rewriting.h"
#include "config/verify.h"
#include "env/locations.h"
#include "config/writing.h"
#include "runtime/service.h"
#include "texts/texts.h"

namespace zw {
namespace {

bool any_file(const std::vector<FileResult>& files, FileOutcome outcome) {
  for (const auto& f : files)
    if (f.outcome == outcome) return true;
  return false;
}

// "Servers written: ID h, relay r, API a, key set": saved entries that filled
// in what the command line left out become visible.
std::string servers_line(const Profile& profile, std::string_view language) {
  const Profile p = profile.trimmed();
  std::string line = tr(Msg::servers_written, language) + ": ID " + p.rendezvous;
  if (!p.relay.empty()) line += ", " + tr(Msg::relay_word, language) + " " + p.relay;
  if (!p.api.empty()) line += ", API " + p.api;
  if (!p.key.empty()) line += ", " + tr(Msg::key_set, language);
  return line;
}

// The warning that ends a switch where some file could not be changed,
// naming those files.
std::string partial_line(const std::vector<FileResult>& files, std::string_view language) {
  std::string paths;
  for (const auto& f : files)
    if (f.outcome == FileOutcome::Failed) paths += (paths.empty() ? "" : ", ") + f.path;
  return tr(Msg::partial_warning, language) + ": " + paths;
}

// With --no-restart, a running RustDesk keeps what it read at its start.
bool rustdesk_service_running(Machine& m) {
  try {
    return query_service_state(m) == "RUNNING";
  } catch (const Error&) {
    return false;  // no way to tell is no reason to warn
  }
}

// Works out every file's new text first; only when some file would change is
// RustDesk stopped, the files written and RustDesk started again.
void switch_with(Machine& m, const CheckedTransform& transform, Msg done_key,
                 const Profile* profile, bool restart, std::string_view language,
                 SwitchResult& result) {
  const auto lock = lock_machine(m, language);
  std::vector<std::string> planned_notes;
  result.files = write_all_configs(m, transform, language, planned_notes, /*dry_run=*/true);
  const bool would_change = any_file(result.files, FileOutcome::Changed) ||
                            any_file(result.files, FileOutcome::Created);
  if (!would_change) {
    // Nothing to write: RustDesk (and whoever is connected through it) is
    // left alone. Files that can't be changed are still reported.
    if (!any_file(result.files, FileOutcome::Failed)) {
      result.text = tr(Msg::nothing_to_change, language);
      result.outcome = Outcome::NothingToDo;
      return;
    }
    planned_notes.push_back(partial_line(result.files, language));
    result.text = join_lines(planned_notes);
    result.outcome = Outcome::Partial;
    return;
  }
  std::vector<FileResult>& written = result.files;
  written.clear();
  std::string text = run_stopped(
      m, restart, language,
      [&](std::vector<std::string>& notes) {
        notes.push_back(tr(done_key, language));
        written = write_all_configs(m, transform, language, notes);
        if (profile &&
            (any_file(written, FileOutcome::Changed) || any_file(written, FileOutcome::Created)))
          notes.push_back(servers_line(*profile, language));
      },
      &result.runtime);
  if (!restart && rustdesk_service_running(m)) text += "\n" + tr(Msg::no_restart_warning, language);
  result.outcome = Outcome::Done;
  if (any_file(written, FileOutcome::Failed)) {
    text += "\n" + partial_line(written, language);
    result.outcome = Outcome::Partial;
  }
  result.text = text;
}

}  // namespace

void switch_to_custom(Machine& m, const Profile& profile, bool restart, std::string_view language,
                      SwitchResult& result) {
  // Checked before RustDesk is stopped: nothing to switch to is no reason to
  // interrupt anybody's session.
  require_rendezvous(profile, language);
  switch_with(m, custom_transform(profile, language), Msg::custom_done, &profile, restart, language,
              result);
}

void switch_to_public(Machine& m, bool restart, std::string_view language, SwitchResult& result) {
  switch_with(m, public_transform(language), Msg::public_done, nullptr, restart, language, result);
}

SwitchResult switch_to_custom(Machine& m, const Profile& profile, bool restart,
                              std::string_view language) {
  SwitchResult result;
  switch_to_custom(m, profile, restart, language, result);
  return result;
}

SwitchResult switch_to_public(Machine& m, bool restart, std::string_view language) {
  SwitchResult result;
  switch_to_public(m, restart, language, result);
  return result;
}

bool entries_active(Machine& m, const Profile& profile) {
  if (!has_rendezvous(profile)) return false;
  try {
    // The copy that counts: the service's where there is one (RustDesk's
    // window takes its settings from it), else the user's. What matters is
    // what RustDesk reads from it, not how the file is laid out.
    const auto files = scan_config_files(m);
    const ConfigFileState* counts = nullptr;
    for (const auto& f : files)
      if (f.exists && !f.failure &&
          (same_path(f.path, rustdesk_service_config_file(m.env)) ||
           (!counts && same_path(f.path, rustdesk_config_file(m.env)))))
        counts = &f;
    if (!counts) return false;
    const Entries wanted = custom_option_entries(profile);
    for (const char* key : {"custom-rendezvous-server", "relay-server", "api-server", "key"}) {
      std::optional<std::string> want;
      for (const auto& [k, v] : wanted)
        if (k == key) want = v;
      const auto got = option_value(counts->view, key);
      if (want.value_or("") != (got ? trim(*got) : std::string())) return false;
    }
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace zw
