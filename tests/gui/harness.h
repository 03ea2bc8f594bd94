#pragma once
// Drives the real main window in-process: a TestMachine behind it, message
// boxes answered by the test, and message pumping instead of a user.
#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "common/text.h"
#include "fake_id_server.h"
#include "fakes.h"
#include "gui/control_text.h"
#include "gui/ids.h"
#include "gui/message_boxes.h"
#include "gui/mnemonics.h"
#include "gui/switcher_app.h"
#include "platform/win_handles.h"

namespace zw::test {

class FakeBoxes : public gui::MessageBoxes {
 public:
  struct Shown {
    gui::BoxKind kind;
    std::string title, text;
    gui::DefaultButton default_button;
  };
  std::vector<Shown> shown;
  std::deque<int> answers;  // for questions; IDNO when none is left
  std::function<void()> on_show;

  int present(HWND, const gui::Box& box) override {
    shown.push_back({box.kind, box.title, box.text, box.default_button});
    if (on_show) on_show();
    if (box.kind != gui::BoxKind::question) return IDOK;
    if (answers.empty()) return IDNO;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
};

// Processes every message waiting in this thread's queue.
void pump();
// Pumps until the condition holds; gives up (returning false) only after a
// generous bound, so a hang fails the test instead of the whole run.
bool pump_until(const std::function<bool()>& done);

class WindowTest : public ::testing::Test {
 public:
  // Every server the entries name answers as a RustDesk ID server, unless a
  // test adds one that doesn't.
  WindowTest() { tm.net.any_other = fake_id_server(IdServerMode::answers); }
  TestMachine tm;
  FakeBoxes boxes;
  std::unique_ptr<SwitcherApp> app;

  void TearDown() override;
  // The settings file and the user configuration the window reads.
  std::string settings_path() { return tm.file("Local/Kelvora/Zielweiche/settings.json"); }
  std::string user_config_path() { return tm.file("Roaming/RustDesk/config/RustDesk2.toml"); }
  std::string service_config_path() {
    return tm.file("Windows/ServiceProfiles/LocalService/AppData/Roaming/RustDesk/config/RustDesk2.toml");
  }
  void save_settings_file(Language language, const std::string& rendezvous = "",
                          const std::string& relay = "");

  void open();
  HWND item(int id) const { return GetDlgItem(app->root(), id); }
  // A control's text with CR LF as LF, and a label's text as the user reads it.
  std::string text(int id) const { return lf_line_ends(gui::get_text(item(id))); }
  std::string label(int id) const { return gui::strip_mnemonic(gui::get_text(item(id))); }
  // A menu item's label as the user reads it, and the key shown beside it.
  std::string menu_label(int id) const;
  std::string menu_shortcut(int id) const;
  void type(int id, const std::string& value) { gui::set_text(item(id), value); }
  // A click as the button gets it from the mouse; then the queue is pumped.
  void click(int id);
  void command(int id);  // a menu command
  void wait_idle();
  void choose_language(const std::string& name);
  std::string log() const { return text(ids::LOG); }
};

// For the actions that run an operation on the worker thread.
class ActionTest : public WindowTest {
 public:
  // No RustDesk service is installed; taskkill and the program search need
  // no script.
  void no_service() { tm.services.set("RustDesk", ServiceState::Kind::Missing); }
  // RustDesk's service runs, and asking it to stop fails with `error`.
  void stop_fails(const std::string& error) {
    tm.service_in("RUNNING");
    tm.services.stops.push_back(ServiceControl::throws(error));
  }
  // Starts an action that asks first (a click, or a menu command) and
  // answers Yes. The question must have No as its default; it is taken off
  // boxes.shown, which then holds only the action's own boxes.
  void confirm(int id, bool from_menu = false) {
    const size_t before = boxes.shown.size();
    boxes.answers.push_front(IDYES);
    if (from_menu)
      command(id);
    else
      click(id);
    ASSERT_GT(boxes.shown.size(), before);
    EXPECT_EQ(boxes.shown[before].kind, gui::BoxKind::question);
    EXPECT_EQ(boxes.shown[before].default_button, gui::DefaultButton::no);
    boxes.shown.erase(boxes.shown.begin() + static_cast<std::ptrdiff_t>(before));
  }
  static size_t count(const std::string& haystack, const std::string& needle) {
    size_t n = 0;
    for (size_t p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1)) ++n;
    return n;
  }
};

// Holds the worker inside its first command until released.
struct Gate {
  Handle entered{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  Handle released{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  ~Gate() { release(); }
  void hold(ScriptedProcessRunner& proc) {
    ResetEvent(entered.get());
    ResetEvent(released.get());
    proc.on_run = [this] {
      SetEvent(entered.get());
      WaitForSingleObject(released.get(), INFINITE);
    };
  }
  void release() { SetEvent(released.get()); }
  bool is_entered() const { return WaitForSingleObject(entered.get(), 0) == WAIT_OBJECT_0; }
};

}  // namespace zw::test
