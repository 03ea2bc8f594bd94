// Actions -> RustDesk client: the clients found here to choose from, a
// refused name kept with its reason, and a chosen one that takes effect.
#include <windows.h>

#include <vector>

#include "common/path.h"
#include "env/settings.h"
#include "gui/client_dialog.h"
#include "gui/message_loop.h"
#include "harness.h"
#include "platform/wide_win.h"
#include "texts/texts.h"

namespace zw::test {
namespace {

class ClientDialogTest : public WindowTest {
 public:
  HWND dialog() const { return FindWindowW(gui::CLIENT_DIALOG_CLASS, nullptr); }
  HWND part(int id) const { return GetDlgItem(dialog(), id); }
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    const int n = static_cast<int>(SendMessageW(part(ids::CLIENT_CHOICE), CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      wchar_t buf[128]{};
      SendMessageW(part(ids::CLIENT_CHOICE), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
      names.push_back(narrow(buf));
    }
    return names;
  }
  void use(const std::string& name) {
    gui::set_text(part(ids::CLIENT_CHOICE), name);
    SendMessageW(part(ids::CLIENT_USE), BM_CLICK, 0, 0);
    pump();
  }
  HWND field_text() const {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    GetComboBoxInfo(part(ids::CLIENT_CHOICE), &info);
    return info.hwndItem;
  }
  // A key as the keyboard sends it to the field's text.
  void key_in_field(WPARAM key) {
    PostMessageW(field_text(), WM_KEYDOWN, key, 0);
    pump();
  }
  // Typed over the field's text, a character at a time, as the field
  // reports each change.
  void type(const std::string& name) {
    SendMessageW(part(ids::CLIENT_CHOICE), CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    for (const wchar_t c : widen(name)) PostMessageW(field_text(), WM_CHAR, c, 0);
    pump();
  }
  RECT place_of(HWND w) const {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
  }
  static bool same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }
};

TEST_F(ClientDialogTest, ListsTheClientsHereKeepsARefusedNameWithItsReasonAndAppliesAChosenOne) {
  // RustDesk's program under two names, one of them Windows' own.
  for (const char* name : {"ACME-Remote", "explorer"}) {
    const std::string folder = tm.file("Program Files/" + std::string(name));
    tm.write(path_join(folder, std::string(name) + ".exe"), "MZ");
    tm.write(path_join(folder, "librustdesk.dll"), "MZ");
    tm.fs.admin_only_folders.insert(folder);
  }
  tm.write(tm.file("Program Files/Tools/readme.txt"), "not a client");
  save_settings_file(Language::German);
  open();
  EXPECT_EQ(text(ids::CLIENT_IN_USE), tr(Msg::app_name_label, Language::German) + " RustDesk");

  command(ids::MENU_CLIENT);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(GetWindow(dialog(), GW_OWNER), app->root());
  EXPECT_FALSE(IsWindowEnabled(app->root())) << "the window waits for the choice";
  EXPECT_EQ(listed(), (std::vector<std::string>{"RustDesk", "ACME-Remote"}));
  EXPECT_EQ(gui::get_text(part(ids::CLIENT_CHOICE)), "RustDesk");
  EXPECT_FALSE(IsWindowVisible(part(ids::CLIENT_REASON)));

  // Refused, typed and Enter or set and clicked: the text stays for
  // correcting, and the reason says why, in the window's language only, in
  // the place kept for it between the field and the buttons. Nothing moves
  // or grows, so no button is left painted twice.
  const RECT window = place_of(dialog()), use_button = place_of(part(ids::CLIENT_USE)),
             cancel_button = place_of(part(ids::CLIENT_CANCEL)), field = place_of(part(ids::CLIENT_CHOICE));
  struct Refusal { const char* name; std::string reason; } refusals[] = {
      {"ACME-Other", tr(Msg::app_not_installed, Language::German) + ": ACME-Other\n(gesucht: ein Dienst ACME-Other, "
                     "der …\\ACME-Other.exe --service ausführt, " + tm.file("Program Files/ACME-Other/ACME-Other.exe")},
      {"..\\Other", tr(Msg::invalid_app_name, Language::German) + "\n..\\Other"},
  };
  for (const bool by_enter : {true, false})
    for (const Refusal& r : refusals) {
      SCOPED_TRACE(std::string(r.name) + (by_enter ? ", typed and Enter" : ", clicked"));
      if (by_enter) {
        type(r.name);
        key_in_field(VK_RETURN);
      } else {
        use(r.name);
      }
      ASSERT_NE(dialog(), nullptr);
      EXPECT_EQ(gui::get_text(part(ids::CLIENT_CHOICE)), r.name);
      EXPECT_TRUE(IsWindowVisible(part(ids::CLIENT_REASON)));
      const std::string reason = lf_line_ends(gui::get_text(part(ids::CLIENT_REASON)));
      EXPECT_EQ(reason.rfind(r.reason, 0), 0u) << reason;
      EXPECT_EQ(reason.find("looked for"), std::string::npos) << reason;
      EXPECT_EQ(tm.env.app_name(), "RustDesk");
      EXPECT_TRUE(same(place_of(dialog()), window));
      EXPECT_TRUE(same(place_of(part(ids::CLIENT_USE)), use_button));
      EXPECT_TRUE(same(place_of(part(ids::CLIENT_CANCEL)), cancel_button));
      const RECT at = place_of(part(ids::CLIENT_REASON));
      EXPECT_GT(at.top, field.top);
      EXPECT_LE(at.bottom, use_button.top);
      // The whole reason fits its place.
      RECT client{};
      GetClientRect(part(ids::CLIENT_REASON), &client);
      const HDC dc = GetDC(part(ids::CLIENT_REASON));
      const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(part(ids::CLIENT_REASON), WM_GETFONT, 0, 0)));
      RECT needed = client;
      const std::wstring wide = widen(gui::get_text(part(ids::CLIENT_REASON)));
      DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
      SelectObject(dc, old);
      ReleaseDC(part(ids::CLIENT_REASON), dc);
      EXPECT_LE(needed.bottom - needed.top, client.bottom - client.top) << reason;
    }
  EXPECT_TRUE(boxes.shown.empty());
  // A new name typed: the reason no longer speaks of it and goes.
  type("ACME");
  EXPECT_FALSE(IsWindowVisible(part(ids::CLIENT_REASON)));
  EXPECT_TRUE(same(place_of(part(ids::CLIENT_USE)), use_button));

  // Esc leaves everything as it was.
  key_in_field(VK_ESCAPE);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(app->root()));
  EXPECT_EQ(tm.env.app_name(), "RustDesk");

  // A client from the list and Enter: it is meant from now on, shown, logged
  // and kept.
  command(ids::MENU_CLIENT);
  SendMessageW(part(ids::CLIENT_CHOICE), CB_SETCURSEL, 1, 0);
  key_in_field(VK_RETURN);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(app->root()));
  EXPECT_EQ(tm.env.app_name(), "ACME-Remote");
  EXPECT_EQ(text(ids::CLIENT_IN_USE), tr(Msg::app_name_label, Language::German) + " ACME-Remote");
  EXPECT_NE(text(ids::STATUS).find("ACME-Remote2.toml"), std::string::npos) << text(ids::STATUS);
  EXPECT_EQ(text(ids::STATUS).find("RustDesk2.toml"), std::string::npos) << text(ids::STATUS);
  EXPECT_NE(log().find("Verwendeter RustDesk-Client: ACME-Remote"), std::string::npos) << log();
  EXPECT_EQ(load_settings(tm.machine).app, "ACME-Remote");
}

TEST_F(ClientDialogTest, TheLabelsAltLetterReachesTheFieldAndTheButtonsAltLetterPressesIt) {
  save_settings_file(Language::English);  // access keys from ASCII letters
  open();
  command(ids::MENU_CLIENT);
  ASSERT_NE(dialog(), nullptr);
  // Takes the letter after the '&' of the label and sends it as Alt plus that letter. Setting bit
  // 0x20 makes an ASCII capital small, as 'C' (0x43) becomes 'c' (0x63), and bit 29 of the flags
  // says that Alt is down.
  const auto alt = [&](int id) {
    const std::string label = gui::get_text(part(id));
    const size_t amp = label.find('&');
    ASSERT_NE(amp, std::string::npos) << label;
    MSG msg{GetFocus(), WM_SYSCHAR, static_cast<WPARAM>(label[amp + 1] | 0x20), 1 << 29, 0, {}};
    gui::process_message(msg);
    pump();
  };
  // The focus starts on another control, so finding it in the field afterwards shows that the
  // letter moved it.
  SetFocus(part(ids::CLIENT_CANCEL));
  alt(ids::CLIENT_LABEL);
  HWND focus = GetFocus();
  // The combo box may pass the focus on to its inner edit field, so its child counts as well.
  EXPECT_TRUE(focus == part(ids::CLIENT_CHOICE) || GetParent(focus) == part(ids::CLIENT_CHOICE));
  alt(ids::CLIENT_CANCEL);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(tm.env.app_name(), "RustDesk");
}

}  // namespace
}  // namespace zw::test
