// The actions that restart RustDesk drop a connection through it, often the
// one of the admin at this window: they ask first, with No as the default,
// and no single stray key starts them.
#include "harness.h"
#include "gui/message_loop.h"
#include "texts/texts.h"

namespace zw::test {
namespace {

using Confirm = ActionTest;

struct Asking {
  int id;
  bool menu;
  Msg question;
  const char* logged;  // the line No leaves in the log, if any is asked of it
};
constexpr Asking ASKING[] = {{ids::RESTART, false, Msg::confirm_restart, "Not restarted: you chose No"},
                             {ids::MENU_RESTART, true, Msg::confirm_restart, "Not restarted: you chose No"},
                             {ids::ACTIVATE_PUBLIC, false, Msg::confirm_public, "Not switched: you chose No"}};

TEST_F(Confirm, RestartAndPublicAskNamingTheDroppedConnectionAndNoChangesNothing) {
  save_settings_file(Language::English);
  tm.write(user_config_path(), "[options]\ncustom-rendezvous-server = 'id.example.net'\n");
  open();
  for (const Asking& a : ASKING) {
    SCOPED_TRACE(a.id);
    boxes.shown.clear();
    const std::string log_before = log();
    if (a.menu)
      command(a.id);
    else
      click(a.id);  // no answer given: the default, No
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::question);
    EXPECT_EQ(boxes.shown[0].default_button, gui::DefaultButton::no);
    EXPECT_EQ(boxes.shown[0].text, tr(a.question, Language::English));
    EXPECT_NE(boxes.shown[0].text.find("perhaps this one"), std::string::npos);
    EXPECT_FALSE(app->busy());
    EXPECT_TRUE(tm.proc.calls.empty());
    if (a.logged) {
      const std::string added = log().substr(log_before.size());
      EXPECT_NE(added.find(a.logged), std::string::npos) << added;
    }
  }
  EXPECT_EQ(tm.read(user_config_path()), "[options]\ncustom-rendezvous-server = 'id.example.net'\n");

  // Yes goes ahead.
  boxes.shown.clear();
  no_service();
  confirm(ids::ACTIVATE_PUBLIC);
  wait_idle();
  EXPECT_EQ(tm.read(user_config_path()).find("custom-rendezvous-server"), std::string::npos);
  EXPECT_NE(log().find(tr(Msg::public_done, Language::English)), std::string::npos);
}

// What a key typed with the focus on `focus` does, delivered the way the
// message loop gets it from the keyboard.
void key(HWND focus, UINT message, wchar_t ch, LPARAM flags = 0) {
  MSG msg{focus, message, ch, flags, 0, {}};
  gui::process_message(msg);
  pump();
}

// The lower-case access key of an English label.
char32_t access_key(const std::string& label) {
  const size_t amp = label.find('&');
  if (amp == std::string::npos || amp + 1 == label.size()) return 0;
  return static_cast<char32_t>(label[amp + 1] | 0x20);
}

TEST_F(Confirm, ABareLetterOnAButtonStartsNothingButAltLetterAndEnterStillReachButtonsAndEntries) {
  save_settings_file(Language::English);  // access keys from ASCII letters
  open();
  tm.write(user_config_path(), "[options]\ncustom-rendezvous-server = 'id.example.net'\n");
  type(ids::RENDEZVOUS, "id.example.net");
  // The focus on a button, as after clicking Status.
  HWND focus = item(ids::STATUS_BUTTON);
  SetFocus(focus);
  ASSERT_EQ(GetFocus(), focus);
  for (int id : {ids::RESTART, ids::ACTIVATE_PUBLIC, ids::ACTIVATE_CUSTOM, ids::CHECK_SERVERS}) {
    const char32_t letter = access_key(gui::get_text(item(id)));
    ASSERT_NE(letter, 0u) << id;
    key(focus, WM_CHAR, static_cast<wchar_t>(letter));
    key(focus, WM_CHAR, static_cast<wchar_t>(letter - 0x20));  // with Shift
    EXPECT_TRUE(boxes.shown.empty()) << id;
    EXPECT_FALSE(app->busy()) << id;
  }
  EXPECT_TRUE(tm.proc.calls.empty());
  EXPECT_TRUE(log().empty());

  // Alt+letter is the access key: it reaches the button, which asks.
  key(focus, WM_SYSCHAR, static_cast<wchar_t>(access_key(gui::get_text(item(ids::RESTART)))), 1 << 29);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, tr(Msg::confirm_restart, Language::English));
  // Enter on a focused button presses it.
  focus = item(ids::ACTIVATE_PUBLIC);
  SetFocus(focus);
  key(focus, WM_KEYDOWN, VK_RETURN, 1);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].text, tr(Msg::confirm_public, Language::English));
  EXPECT_TRUE(tm.proc.calls.empty());
  // A caption's Alt+letter moves the keyboard to the entry it names.
  for (const auto& row : ids::FIELD_ROWS) {
    const char32_t letter = access_key(gui::get_text(item(row.label)));
    ASSERT_NE(letter, 0u) << row.label;
    key(focus, WM_SYSCHAR, static_cast<wchar_t>(letter), 1 << 29);
    EXPECT_EQ(GetFocus(), item(row.entry)) << row.label;
    focus = GetFocus();
  }
}

}  // namespace
}  // namespace zw::test
