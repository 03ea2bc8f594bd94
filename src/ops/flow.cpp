#include "ops/flow.h"

#include "config/backup_sets.h"
#include "ops/runner.h"
#include "ops/switch.h"

namespace zw {

std::optional<EntriesRefusal> refuse_entries(const Profile& profile) {
  if (!has_rendezvous(profile)) return EntriesRefusal{EntriesFault::missing_rendezvous, worded(Msg::missing_server)};
  if (auto problem = entries_problem(profile)) return EntriesRefusal{EntriesFault::unusable, std::move(*problem)};
  return std::nullopt;
}

bool missing_rendezvous(const Profile& profile) {
  const auto refusal = refuse_entries(profile);
  return refusal && refusal->fault == EntriesFault::missing_rendezvous;
}

ActivationResult activate_own_servers(Machine& m, const Activation& activation, RunFront& front) {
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

namespace {

// Asks, then runs `run` when the front end says yes; a preview changes
// nothing and asks nothing.
template <typename Run>
ActivationResult asked(RunFront& front, const Question& question, bool preview, Run&& run) {
  ActivationResult result;
  if (!preview && !front.go_ahead(question)) {
    result.declined = true;
    return result;
  }
  result.run = run();
  return result;
}

}  // namespace

ActivationResult use_public_servers(Machine& m, const SwitchOptions& options, RunFront& front) {
  return asked(front, {Operation::Public, std::nullopt}, options.dry_run,
               [&] { return switch_to_public(m, options); });
}

ActivationResult undo_switch(Machine& m, const SetChoice& choice, const SwitchOptions& options, RunFront& front) {
  // The question names the set as it is now; the undo takes it only if it
  // is still the one named. A preview asks nothing, so it looks for none.
  Question question{Operation::Undo, std::nullopt};
  SetChoice chosen = choice;
  if (!options.dry_run) {
    const std::vector<BackupSet> sets = complete_backup_sets(m);
    if (chosen.number >= 1 && chosen.number <= sets.size()) {
      const BackupSet& set = sets[chosen.number - 1];
      if (chosen.manifest.empty() || chosen.manifest == set.manifest) {
        question.set = set;
        chosen.manifest = set.manifest;
      }
    }
  }
  // Without a set to name, the undo says itself that there is none.
  return asked(front, question, !question.set, [&] { return undo_backup_set(m, chosen, options); });
}

ActivationResult restart_runtime(Machine& m, RunFront& front) {
  return asked(front, {Operation::Restart, std::nullopt}, false, [&] { return restart_rustdesk(m); });
}

}  // namespace zw
