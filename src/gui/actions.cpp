// The window's actions that change RustDesk, and the text windows. The
// operations run on a worker thread so the window stays responsive (a switch
// can take a minute); the window thread keeps every control to itself.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "common/errors.h"
#include "common/text.h"
#include "gui/backups_window.h"
#include "gui/ids.h"
#include "gui/shell.h"
#include "gui/switcher_app.h"
#include "gui/text_window.h"
#include "ops/backups.h"
#include "ops/entries.h"
#include "ops/flow.h"
#include "texts/backup_lines.h"
#include "ops/runner.h"
#include "ops/switch.h"
#include "ops/undo.h"
#include "texts/check_lines.h"
#include "texts/confirm_lines.h"
#include "texts/fill.h"
#include "texts/run_lines.h"
#include "texts/texts.h"

namespace zw {
namespace {

// Where a restore leads, as its own paragraph of the question; nothing when
// the set's backups can't tell.
std::string after_restore_paragraph(const BackupSet& set, Language language) {
  if (!set.restores) return "";
  return "\n\n" + tr_filled(Msg::after_restore_uses, language, {{"servers", servers_used(set.restores, language)}});
}

// Controls and menu items that start something that touches the machine.
// The put-back choice too: a running switch has taken it already.
constexpr int ACTION_CONTROLS[] = {ids::ACTIVATE_CUSTOM, ids::CHECK_SERVERS, ids::ACTIVATE_PUBLIC, ids::SAVE,
                                   ids::RESTART, ids::STATUS_BUTTON, ids::LANGUAGE_CHOICE, ids::PUT_BACK_CHOICE};
constexpr int ACTION_MENU_ITEMS[] = {ids::MENU_RELOAD, ids::MENU_CHECK, ids::MENU_RESTART,
                                     ids::MENU_UNDO};

// The window always restarts RustDesk around a change: it is there to make
// the change take effect.
constexpr SwitchOptions WINDOW_SWITCH{true, false};
// How long the window waits for RustDesk to come online at own servers: the
// put-back choice names these 2 minutes.
constexpr int WINDOW_CONFIRM_SECONDS = 120;

// The window's part in the flows: its busy line follows them; the question
// after a failed check is asked on the window's thread while the worker
// waits for the answer; the go-ahead of a run that drops RustDesk's
// connections was asked on that thread before the run started (No is the
// default), and is what it answers then. While RustDesk is not online at the
// new servers yet, each poll tells the window the time left and takes the
// answer its buttons gave meanwhile: nobody has to be there for the run to
// end, or to put the switch back.
class WindowFront : public RunFront {
 public:
  explicit WindowFront(const gui::OperationWorker& worker, bool go_ahead = false)
      : worker_(worker), go_ahead_(go_ahead) {}
  bool switch_anyway(const CheckReport& report) override { return worker_.ask(&report); }
  bool go_ahead(const Question&) override { return go_ahead_; }
  void reached(ActivationStep step) override {
    if (step == ActivationStep::switching) worker_.post_step(gui::WorkStep::switching);
    if (step == ActivationStep::confirming) worker_.post_step(gui::WorkStep::confirming);
    if (step == ActivationStep::putting_back) worker_.post_step(gui::WorkStep::putting_back);
  }
  ConfirmChoice waiting_online(const WaitingFacts& facts) override { return worker_.waiting(facts); }

 private:
  const gui::OperationWorker& worker_;
  bool go_ahead_;
};

}  // namespace

void SwitcherApp::activate_custom() {
  if (busy()) return;
  const Profile profile = current_profile();
  if (missing_rendezvous(profile)) {
    boxes_.show(root_, gui::BoxKind::warning, APP_NAME, tr(Msg::missing_server, lang_));
    return;
  }
  Machine& m = machine_;
  const gui::OperationWorker& worker = worker_;
  // The entries are saved by the flow, once the switch goes ahead.
  const Activation activation{profile, true, settings_to_save(machine_, settings_, lang_, profile), WINDOW_SWITCH,
                              Confirming{WINDOW_CONFIRM_SECONDS, settings_.put_back_unless_online}};
  waiting_ = {profile.rendezvous, "", WINDOW_CONFIRM_SECONDS};
  choice_ = ConfirmChoice::go_on;
  start_operation(gui::WorkStep::checking, [&m, &worker, activation] {
    auto done = gui::WorkResult::of(Operation::Custom, activation.profile.rendezvous);
    WindowFront front(worker);
    ActivationResult a = activate_own_servers(m, activation, front);
    done.check = std::move(a.check);
    done.run = std::move(a.run);
    done.confirmation = std::move(a.confirmation);
    done.put_back = std::move(a.put_back);
    done.declined = a.declined;
    if (a.saved) done.saved = activation.save;
    return done;
  });
}

bool SwitcherApp::ask_switch_anyway(const CheckReport& report) {
  // Nothing was changed. Switching anyway is the user's call, made with the
  // failing lines in front of them, and No is the default. A window that is
  // to close when the run ends asks nothing.
  if (!root_) return false;
  append_log(check_text(report, lang_));
  if (phase_ == Phase::closing) return false;
  enter(Phase::asking);
  const std::string question =
      tr_filled(Msg::check_ask_anyway, lang_, {{"lines", join_lines(gui::failed_lines(report, lang_))}});
  const bool yes = boxes_.ask(root_, APP_NAME, question, gui::DefaultButton::no);
  // Chosen to close meanwhile: the window still goes when the run ends.
  if (phase_ == Phase::asking) enter(yes ? Phase::switching : Phase::checking);
  if (yes) return true;
  // The answer is part of what happened.
  append_log(tr(Msg::result_declined, lang_));
  return false;
}

void SwitcherApp::check_servers() {
  if (busy()) return;
  const Profile profile = current_profile();
  if (missing_rendezvous(profile)) {
    boxes_.show(root_, gui::BoxKind::warning, APP_NAME, tr(Msg::missing_server, lang_));
    return;
  }
  Machine& m = machine_;
  start_operation(gui::WorkStep::checking, [&m, profile] {
    gui::WorkResult done;
    done.check = check_entries(m, profile);
    return done;
  });
}

void SwitcherApp::activate_public() {
  if (busy()) return;
  // Both restart RustDesk, which drops a connection through it: often the
  // one of the admin using this window.
  if (!boxes_.ask(root_, APP_NAME, tr(Msg::confirm_public, lang_), gui::DefaultButton::no)) {
    // As after a failed check: the answer is part of what happened.
    append_log(tr(Msg::result_declined, lang_));
    return;
  }
  Machine& m = machine_;
  const gui::OperationWorker& worker = worker_;
  start_operation(gui::WorkStep::switching, [&m, &worker] {
    auto done = gui::WorkResult::of(Operation::Public);
    WindowFront front(worker, true);
    done.run = use_public_servers(m, WINDOW_SWITCH, front).run;
    return done;
  });
}

void SwitcherApp::restart_only() {
  if (busy()) return;
  if (!boxes_.ask(root_, APP_NAME, tr(Msg::confirm_restart, lang_), gui::DefaultButton::no)) {
    // As after a failed check: the answer is part of what happened.
    append_log(tr(Msg::restart_declined, lang_));
    return;
  }
  Machine& m = machine_;
  const gui::OperationWorker& worker = worker_;
  start_operation(gui::WorkStep::restarting, [&m, &worker] {
    auto done = gui::WorkResult::of(Operation::Restart);
    WindowFront front(worker, true);
    done.run = restart_runtime(m, front).run;
    return done;
  });
}

void SwitcherApp::undo_last() {
  if (busy()) return;
  const auto set = last_restorable_set(machine_);
  if (!set) {
    boxes_.show(root_, gui::BoxKind::information, APP_NAME, tr(Msg::no_backup_set, lang_));
    return;
  }
  const std::string question =
      tr_filled(Msg::undo_confirm, lang_, {{"time", shown(set->time) + " (" + action_name(set->action, lang_) + ")"}}) +
      after_restore_paragraph(*set, lang_) + "\n\n" + tr(Msg::undo_confirm_note, lang_);
  if (boxes_.show(root_, gui::BoxKind::question, APP_NAME, question) != IDYES) {
    append_log(tr(Msg::undo_declined, lang_));
    return;
  }
  Machine& m = machine_;
  const gui::OperationWorker& worker = worker_;
  // The minute is what the user knows the switch by.
  const std::string when = set->time.substr(0, std::min<size_t>(set->time.size(), 16));
  start_operation(gui::WorkStep::undoing, [&m, &worker, when] {
    auto done = gui::WorkResult::of(Operation::Undo, when);
    WindowFront front(worker, true);
    done.run = undo_switch(m, SetChoice{}, WINDOW_SWITCH, front).run;
    return done;
  });
}

void SwitcherApp::open_backups() {
  Machine& m = machine_;
  const Language language = lang_;
  gui::BackupsWindowActions actions;
  actions.sets = [&m] { return restorable_sets(m); };
  // A dry run: it only reads the files and the backups, which both threads
  // may do at once (platform/machine.h), and takes no lock, so it runs here
  // while another operation works, and shows the files as they are then.
  actions.preview = [&m, language](size_t number, const BackupSet& set) {
    const OperationResult preview = undo_backup_set(m, {number, set.manifest}, {true, true});
    return preview.failed() ? run_error(preview, language) : run_text(preview, language);
  };
  actions.restore = [this](size_t number, const BackupSet& set) { return restore_set(number, set); };
  const gui::BackupsWindowTexts texts{tr(Msg::backups_title, lang_), tr(Msg::backups_list, lang_),
                                      tr(Msg::backups_preview, lang_), tr(Msg::restore_button, lang_),
                                      tr(Msg::close, lang_), tr(Msg::no_backup_sets, lang_)};
  gui::open_backups_window(root_, texts, lang_, std::move(actions), classic_);
}

bool SwitcherApp::restore_set(size_t number, const BackupSet& set) {
  if (busy()) {
    // The Backups window stays open: the user may restore once it is done.
    boxes_.show(root_, gui::BoxKind::information, APP_NAME, tr(Msg::restore_while_busy, lang_));
    return false;
  }
  const std::string question =
      tr_filled(Msg::restore_confirm, lang_, {{"time", shown(set.time)}, {"action", switched_to(set, lang_)}}) +
      after_restore_paragraph(set, lang_) + "\n\n" + tr(Msg::undo_confirm_note, lang_);
  if (!boxes_.ask(root_, APP_NAME, question, gui::DefaultButton::no)) {
    append_log(tr(Msg::restore_declined, lang_));
    return false;
  }
  Machine& m = machine_;
  const gui::OperationWorker& worker = worker_;
  const SetChoice choice{number, set.manifest};
  const std::string when = set.time.substr(0, std::min<size_t>(set.time.size(), 16));
  start_operation(gui::WorkStep::undoing, [&m, &worker, choice, when] {
    auto done = gui::WorkResult::of(Operation::Undo, when);
    WindowFront front(worker, true);
    done.run = undo_switch(m, choice, WINDOW_SWITCH, front).run;
    return done;
  });
  return true;
}

namespace {

// The phase a step of the worker's run stands for.
SwitcherApp::Phase phase_of(gui::WorkStep step) {
  switch (step) {
    case gui::WorkStep::checking: return SwitcherApp::Phase::checking;
    case gui::WorkStep::switching: return SwitcherApp::Phase::switching;
    case gui::WorkStep::undoing: return SwitcherApp::Phase::undoing;
    case gui::WorkStep::confirming: return SwitcherApp::Phase::confirming;
    case gui::WorkStep::putting_back: return SwitcherApp::Phase::putting_back;
    case gui::WorkStep::restarting: break;
  }
  return SwitcherApp::Phase::restarting;
}

}  // namespace

void SwitcherApp::start_operation(gui::WorkStep first, std::function<gui::WorkResult()> work) {
  show_step(first);
  enter(phase_of(first));
  try {
    worker_.start(root_, std::move(work));
  } catch (const std::exception& e) {
    enter(Phase::idle);
    show_error(message_in(e, lang_));
  }
}

void SwitcherApp::on_step(gui::WorkStep step) {
  if (!busy()) return;
  // A window that is to close still says what the run does until it ends.
  if (phase_ != Phase::closing) enter(phase_of(step));
  show_step(step);
}

ConfirmChoice SwitcherApp::on_waiting(const WaitingFacts& facts) {
  waiting_ = facts;
  if (busy()) show_step(gui::WorkStep::confirming);
  // Each answer is given once; until the next click the run waits on.
  return std::exchange(choice_, ConfirmChoice::go_on);
}

void SwitcherApp::answer_waiting(ConfirmChoice choice) {
  if (phase_ != Phase::confirming) return;
  choice_ = choice;
  // Taken at the next poll, within 2 s; a second click would say nothing new.
  EnableWindow(item(ids::KEEP_ANYWAY), FALSE);
  EnableWindow(item(ids::PUT_BACK_NOW), FALSE);
}

void SwitcherApp::show_waiting_answers() {
  const bool on = phase_ == Phase::confirming;
  for (int id : {ids::KEEP_ANYWAY, ids::PUT_BACK_NOW}) {
    HWND button = item(id);
    if (!on && GetFocus() == button) SetFocus(item(ids::LOG));
    EnableWindow(button, on ? TRUE : FALSE);
    ShowWindow(button, on ? SW_SHOWNA : SW_HIDE);
  }
}

void SwitcherApp::finish_operation() {
  if (!worker_.running()) return;
  const gui::WorkResult done = worker_.finish();
  const bool close = phase_ == Phase::closing;
  last_work_ = done;
  if (done.saved) settings_ = *done.saved;
  enter(Phase::idle);
  if (!done.escaped.empty()) {
    show_error(done.escaped_in(lang_));
  } else if (done.declined) {
    // The check and the answer are in the log already.
    show_last_result();
    layout();
  } else if (done.stopped_by_check()) {
    append_log(check_text(*done.check, lang_));
  } else {
    gui::WorkResult shown = done;
    // Switched past only after the question, which logged it.
    if (shown.check_failed()) shown.check.reset();
    show_done(shown);
  }
  if (close && root_) DestroyWindow(root_);
}

void SwitcherApp::show_done(const gui::WorkResult& done) {
  append_log(join_lines(done.log_lines(lang_)));
  // A check and a restart leave RustDesk's files as they were.
  const bool files_touched = done.operation && *done.operation != Operation::Restart;
  if (!done.run_failed()) {
    if (files_touched) guarded([this] { reload_status(); });
    // The switch stays on servers where RustDesk is not online: that needs
    // someone at the machine, and the box waits for them.
    if (done.put_back && done.put_back->failed())
      boxes_.show(root_, gui::BoxKind::error, APP_NAME, put_back_failed_line(done.put_back->failure_reason(), lang_));
    // Some file kept its old servers: the mode above now shows what RustDesk
    // really has, and the warning says which files to check.
    if (done.run && done.run->outcome == RunOutcome::Partial)
      boxes_.show(root_, gui::BoxKind::warning, APP_NAME, run_partial_warning(*done.run, lang_));
    return;
  }
  boxes_.show(root_, gui::BoxKind::error, APP_NAME, run_error(*done.run, lang_));
  // Once it had begun (files switched, RustDesk started again), the entry
  // tells what was done before the error, and the mode and status are read
  // again.
  if (!done.run->notes.empty()) guarded([this] { reload_status(); });
}

void SwitcherApp::enter(Phase next) {
  const bool was_busy = busy();
  const bool was_confirming = phase_ == Phase::confirming;
  phase_ = next;
  if (busy() != was_busy) show_busy(busy());
  if ((phase_ == Phase::confirming) != was_confirming) show_waiting_answers();
}

void SwitcherApp::show_busy(bool on) {
  HWND focus = GetFocus();
  for (int id : ACTION_CONTROLS) {
    HWND c = item(id);
    if (on && c == focus) SetFocus(item(ids::LOG));  // a disabled control can't keep the keyboard
    EnableWindow(c, on ? FALSE : TRUE);
  }
  HMENU actions_menu = GetSubMenu(GetMenu(root_), 0);
  for (int id : ACTION_MENU_ITEMS)
    EnableMenuItem(actions_menu, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_GRAYED : MF_ENABLED));
  DrawMenuBar(root_);
  HWND bar = item(ids::BUSY_BAR);
  SendMessageW(bar, PBM_SETMARQUEE, on ? TRUE : FALSE, 30);
  ShowWindow(bar, on ? SW_SHOWNA : SW_HIDE);
  ShowWindow(item(ids::BUSY_TEXT), on ? SW_SHOWNA : SW_HIDE);
  show_last_result();
  layout();
}

void SwitcherApp::show_text_window(const std::string& title, const std::string& body, bool fit_to_text,
                                   gui::TextWindowExtra extra) {
  gui::open_text_window(root_, title, body, tr(Msg::open_website, lang_), tr(Msg::close, lang_), classic_,
                        fit_to_text, std::move(extra));
}

void SwitcherApp::show_about() {
  // The release puts the notices beside the executables (zip and MSI alike).
  const std::string notices = gui::beside_program(NOTICES_FILE);
  show_text_window(tr(Msg::info_title, lang_), INFO_TEXT.at(lang_), true,
                   {tr(Msg::notices_button, lang_), [this, notices] { open_in_shell_(notices); }});
}

}  // namespace zw
