// The main window: construction, prefill, language, save, log, hover help.
#include "harness.h"
#include "texts/texts.h"

namespace zw::test {
namespace {

using WindowState = WindowTest;

TEST_F(WindowState, PrefillsFromSavedSettingsAndOpensInSavedLanguage) {
  save_settings_file("en", "192.0.2.10:21116", "relay.example.net");
  open();
  EXPECT_EQ(text(ids::RENDEZVOUS), "192.0.2.10:21116");
  EXPECT_EQ(text(ids::RELAY), "relay.example.net");
  EXPECT_EQ(text(ids::LANGUAGE_CHOICE), "English");
  EXPECT_EQ(gui::get_text(app->root), tr("window_title", "en"));
  EXPECT_EQ(label(ids::ACTIVATE_CUSTOM), "Activate own servers");
}

}  // namespace
}  // namespace zw::test
