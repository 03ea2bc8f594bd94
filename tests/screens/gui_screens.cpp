// Puts the real window into one state for a screenshot (scripts/screenshots.sh):
//   gui_screens main|minimum|screen-WxH|busy|hover|custom|help|about|warning|partial|confirm|client|
//               client-refused|waiting|put-back <marker file>
// (screen-1280x900: the window as maximised on a screen of that size;
// hover: the pointer on "Save entries locally" and its hover help open;
// confirm: the question before a restart;
// partial: a switch to own servers that misses a file, and its warning box;
// client: Actions -> RustDesk client; client-refused: the same after a name
// of no client installed here; waiting: a switch to id.example.com waiting
// for RustDesk to come online there; put-back: the same after Put back now,
// RustDesk online at the old servers again).
// It runs against the machine it is started on (a throwaway Wine prefix the
// script seeds). Once the state is on screen it writes the rectangle to
// capture ("x y width height") to the marker file and waits to be ended.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>
#include <utility>

#include "check/protocol.h"
#include "gui/client_dialog.h"
#include "gui/ids.h"
#include "gui/switcher_app.h"
#include "ops/switch.h"
#include "platform/wide_win.h"

namespace {

HWND find_owned(DWORD thread, const wchar_t* cls) {
  struct Search { const wchar_t* cls; HWND found; } s{cls, nullptr};
  EnumThreadWindows(
      thread,
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        wchar_t name[64];
        GetClassNameW(w, name, 64);
        if (IsWindowVisible(w) && lstrcmpW(name, s->cls) == 0) {
          s->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// Servers that answer as RustDesk's do, at once: the pictures show a switch
// whose check passed, and nothing leaves the machine. Every ID server but
// id.example.com has this computer online.
class AnsweringNetwork : public zw::Network {
  class Answering : public zw::Connection {
   public:
    explicit Answering(bool online) : online_(online) {}
    void send(const std::string& bytes) override {
      // The relay check's payload is no message: as a relay it gets no
      // answer (and its check's thread may still be sending long after the
      // check, where nothing would catch the parser's complaint).
      try {
        answer(bytes);
      } catch (const zw::rendezvous::NotRendezvous&) {
      }
    }
    std::string receive() override { return std::exchange(pending_, std::string()); }

   private:
    void answer(const std::string& bytes) {
      zw::rendezvous::Reader reader;
      reader.add(bytes);
      while (const auto m = reader.next()) {
        if (m->member == zw::rendezvous::TEST_NAT_REQUEST)
          pending_ += zw::rendezvous::frame(std::string("\xAA\x01\x04\x08\xB1\xA8\x03", 7));
        if (m->member == zw::rendezvous::PUNCH_HOLE_REQUEST) pending_ += zw::rendezvous::frame(std::string("\x5A\x00", 2));
        // OnlineResponse{states}: the first peer's bit.
        if (m->member == zw::rendezvous::ONLINE_REQUEST)
          pending_ += zw::rendezvous::frame(std::string("\xC2\x01\x03\x0A\x01", 5) + (online_ ? '\x80' : '\x00'));
      }
    }
    bool online_;
    std::string pending_;
  };

 public:
  std::unique_ptr<zw::Connection> connect(const std::string& host, int, double) override {
    return std::make_unique<Answering>(host != "id.example.com");
  }
};

// Under Wine every folder is the user's to change, so elevated the window
// would not run RustDesk's program for its ID: the wait's pictures are of a
// window without administrator rights.
class NotAdmin : public zw::Rights {
 public:
  bool is_admin() override { return false; }
};

// The system's boxes, but a question is answered Yes unseen: for the
// pictures of what follows it.
class YesBoxes : public zw::gui::MessageBoxes {
 public:
  int present(HWND owner, const zw::gui::Box& box) override {
    if (box.kind == zw::gui::BoxKind::question) return IDYES;
    return zw::gui::system_message_boxes().present(owner, box);
  }
};

// The screen a screen-WxH scenario stands for: the window's minimum size is
// held to it, as the window holds it to the screen it is on.
SIZE small_screen{0, 0};
WNDPROC window_proc = nullptr;

LRESULT CALLBACK on_small_screen(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const LRESULT result = CallWindowProcW(window_proc, hwnd, msg, wp, lp);
  if (msg == WM_GETMINMAXINFO) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lp);
    info->ptMinTrackSize.x = std::min<LONG>(info->ptMinTrackSize.x, small_screen.cx);
    info->ptMinTrackSize.y = std::min<LONG>(info->ptMinTrackSize.y, small_screen.cy);
  }
  return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const std::wstring scenario = argv[1];
  const std::wstring marker = argv[2];
  // The pointer out of the way, so no hover help shows by chance.
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
  AnsweringNetwork network;
  zw::Machine& real = zw::real_machine();
  NotAdmin not_admin;
  const bool waits = scenario == L"waiting" || scenario == L"put-back";
  zw::Machine machine{real.env, real.fs, real.proc, real.clock, waits ? not_admin : real.rights, real.lock, network,
                      real.services, real.events};
  YesBoxes yes_boxes;
  zw::gui::MessageBoxes& boxes = scenario == L"confirm" ? zw::gui::system_message_boxes() : yes_boxes;
  zw::SwitcherApp app(machine, boxes, zw::load_settings(machine));
  app.show();
  const DWORD thread = GetCurrentThreadId();
  const wchar_t* target_class = L"ZielweicheMainWindow";
  HWND root = app.root();
  if (scenario == L"help") {
    SendMessageW(root, WM_COMMAND, MAKEWPARAM(zw::ids::MENU_HELP, 0), 0);
    target_class = L"ZielweicheTextWindow";
  } else if (scenario == L"about") {
    SendMessageW(root, WM_COMMAND, MAKEWPARAM(zw::ids::MENU_INFO, 0), 0);
    target_class = L"ZielweicheTextWindow";
  } else if (scenario == L"minimum") {
    RECT r{0, 0, 780, 600};
    AdjustWindowRectExForDpi(&r, WS_OVERLAPPEDWINDOW, TRUE, 0, GetDpiForWindow(root));
    SetWindowPos(root, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOMOVE);
  } else if (scenario.starts_with(L"screen-")) {
    // As maximised on a screen of that size (in pixels) with a taskbar of
    // 40 pixels: the display the pictures are taken on is larger.
    int width = 0, height = 0;
    if (swscanf(scenario.c_str() + 7, L"%dx%d", &width, &height) != 2) return 2;
    small_screen = SIZE{width, height - 40};
    window_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(root, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(on_small_screen)));
    SetWindowPos(root, nullptr, 0, 0, width, height - 40, SWP_NOZORDER);
  } else if (scenario == L"custom") {
    // A whole switch to own servers, shown once its notes are in the log.
    PostMessageW(root, WM_COMMAND, MAKEWPARAM(zw::ids::ACTIVATE_CUSTOM, BN_CLICKED), 0);
  } else if (scenario == L"busy") {
    // A restart takes a few seconds (the pause after ending RustDesk's
    // processes); the shot is taken while it runs.
    PostMessageW(root, WM_COMMAND, MAKEWPARAM(zw::ids::RESTART, BN_CLICKED), 0);
  } else if (scenario == L"partial") {
    PostMessageW(root, WM_COMMAND, MAKEWPARAM(zw::ids::ACTIVATE_CUSTOM, BN_CLICKED), 0);
    target_class = L"#32770";
  } else if (scenario == L"confirm") {
    PostMessageW(root, WM_COMMAND, MAKEWPARAM(zw::ids::RESTART, BN_CLICKED), 0);
    target_class = L"#32770";
  } else if (scenario == L"client" || scenario == L"client-refused") {
    SendMessageW(root, WM_COMMAND, MAKEWPARAM(zw::ids::MENU_CLIENT, 0), 0);
    target_class = zw::gui::CLIENT_DIALOG_CLASS;
    if (scenario == L"client-refused") {
      // Typed and Enter, as a user refuses himself a name: the keys go
      // through the message loop as the keyboard's would.
      HWND dialog = find_owned(thread, target_class);
      COMBOBOXINFO info{};
      info.cbSize = sizeof(info);
      GetComboBoxInfo(GetDlgItem(dialog, zw::ids::CLIENT_CHOICE), &info);
      SendMessageW(GetDlgItem(dialog, zw::ids::CLIENT_CHOICE), CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
      for (const wchar_t c : std::wstring(L"ACME-Remote")) PostMessageW(info.hwndItem, WM_CHAR, c, 0);
      PostMessageW(info.hwndItem, WM_KEYDOWN, VK_RETURN, 0);
    }
  } else if (scenario == L"backups") {
    // Two switches without a restart make two sets to list.
    const zw::Settings saved = zw::load_settings(machine);
    zw::switch_to_public(machine, {false, false});
    zw::switch_to_custom(machine, saved.profile, {false, false});
    SendMessageW(root, WM_COMMAND, MAKEWPARAM(zw::ids::MENU_BACKUP_SETS, 0), 0);
    target_class = L"ZielweicheBackupsWindow";
  } else if (scenario == L"waiting" || scenario == L"put-back") {
    SetWindowTextW(GetDlgItem(root, zw::ids::RENDEZVOUS), L"id.example.com");
    PostMessageW(root, WM_COMMAND, MAKEWPARAM(zw::ids::ACTIVATE_CUSTOM, BN_CLICKED), 0);
  } else if (scenario == L"warning") {
    SetWindowTextW(GetDlgItem(root, zw::ids::RENDEZVOUS), L"");
    PostMessageW(root, WM_COMMAND, MAKEWPARAM(zw::ids::ACTIVATE_CUSTOM, BN_CLICKED), 0);
    target_class = L"#32770";
  }
  // Waits for the state to be painted, then tells the script where it is.
  const bool busy = scenario == L"busy", logged = scenario == L"custom", hover = scenario == L"hover";
  const bool waiting = scenario == L"waiting", put_back = scenario == L"put-back";
  HWND bar = GetDlgItem(root, zw::ids::BUSY_BAR);
  HWND log = GetDlgItem(root, zw::ids::LOG);
  HWND save = GetDlgItem(root, zw::ids::SAVE);
  HWND keep = GetDlgItem(root, zw::ids::KEEP_ANYWAY), put_back_now = GetDlgItem(root, zw::ids::PUT_BACK_NOW);
  HWND result = GetDlgItem(root, zw::ids::RESULT_TEXT);
  std::thread watcher([thread, target_class, marker, busy, bar, logged, log, hover, save, waiting, put_back, keep,
                       put_back_now, result] {
    bool answered = false;
    for (int i = 0; i < 600; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(busy ? 20 : 100));
      HWND w = find_owned(thread, target_class);
      if (!w || (busy && !IsWindowVisible(bar)) || (logged && GetWindowTextLengthW(log) == 0)) continue;
      // A few seconds into the wait, so the countdown has moved.
      if (waiting && (!IsWindowVisible(keep) || i < 40)) continue;
      if (put_back && !answered) {
        if (IsWindowVisible(put_back_now)) {
          PostMessageW(put_back_now, BM_CLICK, 0, 0);
          answered = true;
        }
        continue;
      }
      if (put_back && !IsWindowVisible(result)) continue;
      HWND help = nullptr;
      if (hover && !(help = find_owned(thread, L"ZielweicheHoverHelp"))) {
        // The pointer onto the button, and the move the button would get from
        // it: Wine sends no move for a pointer the program itself warped, and
        // before the window is on screen there is nothing to move over.
        RECT b;
        GetClientRect(save, &b);
        POINT centre{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
        POINT on_screen = centre;
        ClientToScreen(save, &on_screen);
        SetCursorPos(on_screen.x, on_screen.y);
        PostMessageW(save, WM_MOUSEMOVE, 0, MAKELPARAM(centre.x, centre.y));
        continue;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(busy ? 300 : 1500));
      RECT r;
      GetWindowRect(w, &r);
      if (help) {
        // The hover help may reach past the window's edge.
        RECT h;
        GetWindowRect(help, &h);
        UnionRect(&r, &r, &h);
      }
      if (FILE* f = _wfopen(marker.c_str(), L"w")) {
        std::fprintf(f, "%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
        std::fclose(f);
      }
      return;
    }
  });
  watcher.detach();
  return app.run();
}
