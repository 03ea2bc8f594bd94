#include "config/switching.h"

#include <vector>

#include "common/text.h"
#include "config/rewriting.h"
#include "config/writing.h"
#include "runtime/service.h"
#include "texts/texts.h"

namespace zw {
namespace {

// Stops RustDesk, notes the switch, rewrites every file, starts RustDesk.
std::string switch_with(Machine& m, const Transform& transform, const char* done_key, bool restart,
                        std::string_view language) {
  std::vector<std::string> notes;
  auto add = [&](const std::vector<std::string>& more) {
    notes.insert(notes.end(), more.begin(), more.end());
  };
  if (restart) add(stop_rustdesk_runtime(m, language));
  try {
    notes.push_back(tr(done_key, language));
    add(write_all_configs(m, transform, language));
  } catch (const Error&) {
    // RustDesk is often the only way into this machine: an error must not
    // leave it stopped. Start it again (as well as it goes) and report the
    // error that ended the switch.
    if (restart) {
      try {
        start_rustdesk_runtime(m, language);
      } catch (const Error&) {
      }
    }
    throw;
  }
  if (restart) add(start_rustdesk_runtime(m, language));
  return join_lines(notes);
}

}  // namespace

std::string switch_to_custom(Machine& m, const Profile& profile, bool restart,
                             std::string_view language) {
  // The transform reports a missing rendezvous in the profile's language.
  Profile copy = profile;
  copy["language"] = std::string(language);
  // Checked before RustDesk is stopped: nothing to switch to is no reason to
  // interrupt anybody's session.
  auto rendezvous = copy.find("rendezvous");
  if (rendezvous == copy.end() || is_blank(rendezvous->second))
    throw Error(tr("missing_server", language));
  return switch_with(
      m, [&copy](const std::string& old) { return insert_custom_server_settings(old, copy); },
      "custom_done", restart, language);
}

std::string switch_to_public(Machine& m, bool restart, std::string_view language) {
  return switch_with(
      m, [](const std::string& old) { return public_server_config(old); }, "public_done", restart,
      language);
}

}  // namespace zw
