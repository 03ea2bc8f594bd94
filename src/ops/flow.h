#pragma once
// The runs that change RustDesk as both front ends go through them, with the
// front end's answers on the way. Activating own servers: the entries'
// rules, the server check, the front end's answer when the check failed,
// saving the entries (only once the switch goes ahead), the switch. The
// switch to public, the undo and the restart: the front end's go-ahead
// (they drop every connection through RustDesk), then the run.
#include <optional>

#include "check/server_check.h"
#include "common/errors.h"
#include "common/online_facts.h"
#include "common/profile.h"
#include "env/settings.h"
#include "ops/result.h"
#include "ops/undo.h"
#include "platform/machine.h"

namespace zw {

// Why entries can't be switched to, before anything is checked or asked.
// A blank ID server is a fault of its own: each front end names the place
// where one is entered (an option, a field).
enum class EntriesFault { missing_rendezvous, unusable };
struct EntriesRefusal {
  EntriesFault fault;
  Wording reason;  // "Please enter at least ...", or which entry and why ("ID server: ...")
};
// The one place the rules about entries are decided.
std::optional<EntriesRefusal> refuse_entries(const Profile& profile);
// Whether there is no ID server to switch to (or to check): the front ends
// then say where one is entered.
bool missing_rendezvous(const Profile& profile);

// The steps a front end may show while the flow runs.
enum class ActivationStep { checking, switching, confirming, putting_back };

// Whether a run that starts RustDesk on own servers waits for it to come
// online there, and puts the switch back when it doesn't.
struct Confirming {
  int seconds = 0;  // 0: no waiting
  bool put_back = false;
};
inline constexpr int CONFIRM_SECONDS = 60;       // the time when none is given
inline constexpr int CONFIRM_SECONDS_MAX = 600;  // the machine lock is held all the while
// RustDesk registers every few seconds; asking more often learns nothing sooner.
inline constexpr double CONFIRM_POLL_SECONDS = 2.0;

// What a front end can show while the run waits.
struct WaitingFacts {
  std::string server;  // the ID server's host
  std::string id;      // the ID asked for
  int seconds_left = 0;
};
// What the front end answers at each poll: wait on, keep the switch without
// an answer, or put it back now.
enum class ConfirmChoice { go_on, keep, put_back_now };

// What a run is about to do, for the front end's go-ahead: the set an undo
// restores (none for a switch to public or a restart).
struct Question {
  Operation operation = Operation::Public;
  std::optional<BackupSet> set;
};

// What a flow asks of the front end. Called on the thread that runs the
// flow; a front end with a thread of its own for the user hands the question
// over and waits for the answer, or answers what it asked before the run.
class RunFront {
 public:
  virtual ~RunFront() = default;
  // A server failed its check: switch anyway? Nothing was changed yet.
  virtual bool switch_anyway(const CheckReport& report) = 0;
  // May the run go ahead? Nothing was changed yet.
  virtual bool go_ahead(const Question& question) = 0;
  virtual void reached(ActivationStep step) { (void)step; }
  // RustDesk is not online at the new server yet: called before each wait
  // between two questions, with the time left.
  virtual ConfirmChoice waiting_online(const WaitingFacts& facts) {
    (void)facts;
    return ConfirmChoice::go_on;
  }
};

struct Activation {
  Profile profile;
  bool check = true;  // off: switched to without a check
  // Saved once the switch goes ahead, never for a switch that is refused,
  // declined or only previewed.
  std::optional<Settings> save;
  SwitchOptions options;
  Confirming confirm;  // ignored for a preview and without a restart
};

// A switch put back because RustDesk did not come online at the new server.
struct PutBack {
  std::optional<OperationResult> run;  // the restore; nothing when it could not begin
  Wording failure;                     // why it could not begin (no set was recorded)
  // The old servers' confirmation, when they are own servers.
  std::optional<Confirmation> confirmation;

  // A restore that left some file as the switch wrote it has not put the
  // switch back either.
  bool failed() const { return !run || run->failed() || run->outcome == RunOutcome::Partial; }
  // Why it failed: it could not begin, the restore failed, or the files it
  // could not restore.
  Wording failure_reason() const;
};

struct ActivationResult {
  std::optional<EntriesRefusal> refused;  // no ID server: nothing was checked, asked or done
  std::optional<CheckReport> check;
  bool declined = false;  // the check failed (or the go-ahead was asked) and the front end said no
  bool saved = false;     // Activation::save was written
  std::optional<OperationResult> run;
  // Whether RustDesk came online at the servers the run switched to (only
  // after a run that started it again on own servers), and the put-back.
  std::optional<Confirmation> confirmation;
  std::optional<PutBack> put_back;

  bool check_failed() const { return check && !check->passed(); }
};

// Throws only what a front end can't go on from (the saved entries that
// can't be written); a failed switch is in `run`.
ActivationResult activate_own_servers(Machine& m, const Activation& activation, RunFront& front);

// The other runs: nothing happens without the front end's go-ahead
// (ActivationResult::declined); a preview asks none. The undo restores the
// chosen set (undo.h); without one it fails as the undo itself does.
ActivationResult use_public_servers(Machine& m, const SwitchOptions& options, RunFront& front);
ActivationResult undo_switch(Machine& m, const SetChoice& choice, const SwitchOptions& options, RunFront& front,
                             const Confirming& confirm = {});

// Asks the ID server `run` wrote whether this computer's RustDesk is online
// there, every CONFIRM_POLL_SECONDS until it is or `seconds` have passed; the
// ID comes from the program `run` started. Never throws.
Confirmation confirm_online(Machine& m, const OperationResult& run, int seconds, RunFront& front);
// Asks the ID server `id_server` (an entry, HOST[:PORT]) once whether this
// computer's installed RustDesk is online there, its ID from the program a
// run would start. Nothing where no RustDesk program is installed, or the
// entry names no server to ask. Never throws.
std::optional<Confirmation> ask_this_computer(Machine& m, const std::string& id_server);
ActivationResult restart_runtime(Machine& m, RunFront& front);

}  // namespace zw
