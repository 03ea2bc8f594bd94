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
std::string switch_with(Machine& m, const Transform& transform, Msg done_key, bool restart,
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
  // Checked before RustDesk is stopped: nothing to switch to is no reason to
  // interrupt anybody's session.
  require_rendezvous(profile, language);
  return switch_with(
      m,
      [&profile, language](const std::string& old) {
        return insert_custom_server_settings(old, profile, language);
      },
      Msg::custom_done, restart, language);
}

std::string switch_to_public(Machine& m, bool restart, std::string_view language) {
  return switch_with(
      m, [](const std::string& old) { return public_server_config(old); }, Msg::public_done, restart,
      language);
}

}  // namespace zw
