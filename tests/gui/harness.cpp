#include "harness.h"

#include <commctrl.h>

#include "gui/message_loop.h"
#include "platform/wide_win.h"

namespace zw::test {

void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    gui::process_message(msg);
  }
}

bool pump_until(const std::function<bool()>& done) {
  // About a minute at most (below the test time limit, so a hang fails here
  // with a message); an idle wait returns as soon as a message or
  // the worker's completion arrives.
  for (int i = 0; i < 600; ++i) {
    pump();
    if (done()) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
  }
  pump();
  return done();
}

void WindowTest::TearDown() {
  if (app) {
    wait_idle();
    app.reset();
  }
  pump();
}

void WindowTest::save_settings_file(Language language, const std::string& rendezvous,
                                    const std::string& relay) {
  tm.write(settings_path(), "{\n  \"language\": \"" + std::string(language_code(language)) + "\",\n  \"rendezvous\": \"" + rendezvous +
                                "\",\n  \"relay\": \"" + relay + "\",\n  \"api\": \"\",\n  \"key\": \"\"\n}\n");
}

void WindowTest::open() {
  app = std::make_unique<SwitcherApp>(tm.machine, boxes, load_settings(tm.machine));
  app->show();
  pump();
  // The status asked the service for its state; what a test counts are the
  // commands of the actions it starts.
  tm.proc.calls.clear();
  tm.proc.timeouts.clear();
}

namespace {
std::string menu_text(HWND root, int id) {
  wchar_t buf[256];
  const int n = GetMenuStringW(GetMenu(root), static_cast<UINT>(id), buf, 256, MF_BYCOMMAND);
  return narrow(std::wstring_view(buf, static_cast<size_t>(n > 0 ? n : 0)));
}
}  // namespace

std::string WindowTest::menu_label(int id) const {
  const std::string text = menu_text(app->root(), id);
  return gui::strip_mnemonic(text.substr(0, text.find('\t')));
}

std::string WindowTest::menu_shortcut(int id) const {
  const std::string text = menu_text(app->root(), id);
  const size_t tab = text.find('\t');
  return tab == std::string::npos ? "" : text.substr(tab + 1);
}

void WindowTest::click(int id) {
  SendMessageW(item(id), BM_CLICK, 0, 0);
  pump();
}

void WindowTest::command(int id) {
  SendMessageW(app->root(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
  pump();
}

void WindowTest::wait_idle() {
  ASSERT_TRUE(pump_until([this] { return !app->busy(); })) << "the operation never finished";
}

void WindowTest::choose_language(const std::string& name) {
  HWND combo = item(ids::LANGUAGE_CHOICE);
  const LRESULT index = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(widen(name).c_str()));
  ASSERT_GE(index, 0);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // A selection by the user reaches the window as CBN_SELCHANGE.
  SendMessageW(app->root(), WM_COMMAND, MAKEWPARAM(ids::LANGUAGE_CHOICE, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
  pump();
}

}  // namespace zw::test
