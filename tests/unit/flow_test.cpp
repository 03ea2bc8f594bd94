// The runs as both front ends go through them: nothing changes without the
// front end's go-ahead, a preview asks none, and the undo's question names
// the set it then restores.
#include <gtest/gtest.h>

#include "config/backup_sets.h"
#include "env/locations.h"
#include "fakes.h"
#include "ops/flow.h"
#include "ops/switch.h"

namespace zw {
namespace {

// The first flag asks for a restart of RustDesk and the second makes the run a preview, so
// FLOW_PREVIEW gives a run whose dry_run is set even though its restart flag is on.
constexpr SwitchOptions FLOW_NO_RESTART{false, false};
constexpr SwitchOptions FLOW_PREVIEW{true, true};

// Answers the go-ahead as told and keeps every question.
class FlowAnswers : public RunFront {
 public:
  explicit FlowAnswers(bool yes) : yes_(yes) {}
  bool switch_anyway(const CheckReport&) override { return false; }
  // The question is copied before the answer goes back, so a test can count and read the questions
  // whatever the answer was.
  bool go_ahead(const Question& q) override {
    asked.push_back(q);
    return yes_;
  }
  std::vector<Question> asked;

 private:
  bool yes_;
};

TEST(Flow, NothingChangesWithoutTheGoAheadAndAPreviewAsksNone) {
  test::TestMachine t;
  const std::string user = rustdesk_config_file(t.env);
  const std::string own = "[options]\ncustom-rendezvous-server = 'id.example.net'\n";
  t.write(user, own);
  t.service_in("RUNNING");
  struct Case {
    const char* name;
    std::function<ActivationResult(RunFront&)> run;
    Operation asked;
  };
  const Case cases[] = {
      {"public", [&](RunFront& f) { return use_public_servers(t.machine, {true, false}, f); }, Operation::Public},
      {"restart", [&](RunFront& f) { return restart_runtime(t.machine, f); }, Operation::Restart},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh front, so exactly one question is expected in it. The machine is
    // shared: a service or program call made by the first case would still be in the lists when
    // the second is checked.
    FlowAnswers no(false);
    const ActivationResult declined = c.run(no);
    EXPECT_TRUE(declined.declined) << c.name;
    EXPECT_FALSE(declined.run) << c.name;
    ASSERT_EQ(no.asked.size(), 1u) << c.name;
    EXPECT_EQ(no.asked[0].operation, c.asked) << c.name;
    EXPECT_TRUE(t.services.calls.empty()) << c.name;
    EXPECT_TRUE(t.proc.calls.empty()) << c.name;
    EXPECT_EQ(t.read(user), own) << c.name;
  }
  // This front would say no, so a preview that still returns a run can't have consulted it.
  FlowAnswers silent(false);
  const ActivationResult preview = use_public_servers(t.machine, FLOW_PREVIEW, silent);
  EXPECT_TRUE(silent.asked.empty());
  ASSERT_TRUE(preview.run);
  EXPECT_TRUE(preview.run->dry_run);
  EXPECT_EQ(t.read(user), own);
}

TEST(Flow, TheUndoAsksAboutTheSetItRestores) {
  test::TestMachine t;
  const std::string user = rustdesk_config_file(t.env);
  t.write(user, "[options]\n");
  // This switch records the set that the undo below restores, which is why the question names
  // Operation::Custom.
  switch_to_custom(t.machine, {"id.example.net", "", "", ""}, FLOW_NO_RESTART);
  const std::string switched = t.read(user);
  FlowAnswers yes(true);
  const ActivationResult undone = undo_switch(t.machine, SetChoice{}, FLOW_NO_RESTART, yes);
  ASSERT_EQ(yes.asked.size(), 1u);
  ASSERT_TRUE(yes.asked[0].set);
  EXPECT_EQ(yes.asked[0].set->action, Operation::Custom);
  ASSERT_TRUE(undone.run);
  EXPECT_EQ(undone.run->outcome, RunOutcome::Done);
  EXPECT_NE(t.read(user), switched);

  // No set to restore: the undo says so itself, nobody is asked.
  test::TestMachine empty;
  // This front would agree, so the failed run comes from the lack of a set and not from a refusal.
  FlowAnswers nobody(true);
  const ActivationResult none = undo_switch(empty.machine, SetChoice{}, FLOW_NO_RESTART, nobody);
  EXPECT_TRUE(nobody.asked.empty());
  ASSERT_TRUE(none.run);
  EXPECT_TRUE(none.run->failed());
}

}  // namespace
}  // namespace zw
