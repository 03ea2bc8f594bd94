#include "ops/activate.h"

#include "ops/switch.h"

namespace zw {

std::optional<EntriesRefusal> refuse_entries(const Profile& profile) {
  if (!has_rendezvous(profile)) return EntriesRefusal{EntriesFault::missing_rendezvous, {}};
  if (auto problem = entries_problem(profile)) return EntriesRefusal{EntriesFault::unusable, std::move(*problem)};
  return std::nullopt;
}

ActivationResult activate_own_servers(Machine& m, const Activation& activation, ActivationFront& front) {
  ActivationResult result;
  // An entry RustDesk can't use fails its check (and, switched to anyway, the
  // switch): only a missing ID server leaves nothing to check.
  if (auto refusal = refuse_entries(activation.profile); refusal && refusal->fault == EntriesFault::missing_rendezvous) {
    result.refused = std::move(refusal);
    return result;
  }
  if (activation.check) {
    front.reached(ActivationStep::checking);
    result.check = check_servers(m, activation.profile);
    if (result.check_failed() && !front.switch_anyway(*result.check)) {
      result.declined = true;
      return result;
    }
  }
  // The entries are kept only for a switch that is really made: a server
  // the user declined, or a preview, must not become the saved one.
  if (activation.save && !activation.options.dry_run) {
    save_settings(m, *activation.save);
    result.saved = true;
  }
  front.reached(ActivationStep::switching);
  result.run = switch_to_custom(m, activation.profile, activation.options);
  return result;
}

}  // namespace zw
