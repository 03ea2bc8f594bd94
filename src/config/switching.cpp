#include "config/switching.h"

#include <vector>

#include "common/text.h"
#include "config/verify.h"
#include "config/writing.h"
#include "runtime/service.h"
#include "texts/texts.h"

namespace zw {
namespace {

// Stops RustDesk, notes the switch, rewrites every file, starts RustDesk.
std::string switch_with(Machine& m, const Transform& transform, Msg done_key, bool restart,
                        std::string_view language) {
  return run_stopped(m, restart, language, [&](std::vector<std::string>& notes) {
    notes.push_back(tr(done_key, language));
    write_all_configs(m, transform, language, notes);
  });
}

}  // namespace

std::string switch_to_custom(Machine& m, const Profile& profile, bool restart,
                             std::string_view language) {
  // Checked before RustDesk is stopped: nothing to switch to is no reason to
  // interrupt anybody's session.
  require_rendezvous(profile, language);
  return switch_with(
      m,
      custom_transform(profile, language),
      Msg::custom_done, restart, language);
}

std::string switch_to_public(Machine& m, bool restart, std::string_view language) {
  return switch_with(
      m, public_transform(language), Msg::public_done, restart, language);
}

}  // namespace zw
