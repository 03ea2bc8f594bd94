// zielweiche.exe's start when it fails: printed where there is a stream for
// errors, shown in a box where a double-click left it none.
#include "app/cli.h"
#include "gui/window.h"
#include "harness.h"

namespace zw::test {
namespace {

struct CapturedOutput : Output {
  std::string out_text, err_text;
  void out(std::string_view t) override { out_text += t; }
  void err(std::string_view t) override { err_text += t; }
};

TEST(Start, AFailedStartIsShownInABoxOnlyWhenThereIsNoStreamForErrors) {
  struct Case {
    const char* name;
    std::vector<std::string> unset;  // environment variables
    bool has_error_stream;
    std::string error;
  } cases[] = {
      // The settings can be found, the RustDesk configuration cannot: the
      // window's own start fails (in the default language, German).
      {"window, no stream", {"APPDATA"}, false, "Error: APPDATA ist nicht gesetzt.\n"},
      // Not even the settings can be found: it fails before the window.
      {"settings, no stream", {"APPDATA", "LOCALAPPDATA"}, false,
       "Error: LOCALAPPDATA/APPDATA ist nicht gesetzt.\n"},
      {"window, stream", {"APPDATA"}, true, "Error: APPDATA ist nicht gesetzt.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMachine tm;
    for (const std::string& name : c.unset) tm.env.vars.erase(name);
    FakeBoxes boxes;
    CapturedOutput streams;
    gui::StartOutput output(streams, boxes, c.has_error_stream);
    EXPECT_EQ(run_main(tm.machine, output, {}, run_main_window), 1);
    EXPECT_EQ(FindWindowW(L"ZielweicheMainWindow", nullptr), nullptr);  // nothing left on screen
    EXPECT_EQ(streams.out_text, "");
    if (c.has_error_stream) {
      EXPECT_EQ(streams.err_text, c.error);
      EXPECT_TRUE(boxes.shown.empty());
    } else {
      EXPECT_EQ(streams.err_text, "");
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::error);
      EXPECT_EQ(boxes.shown[0].title, "Zielweiche");
      EXPECT_EQ(boxes.shown[0].text + "\n", c.error);
    }
  }
}

}  // namespace
}  // namespace zw::test
