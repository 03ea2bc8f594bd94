#pragma once
// The compliance check for detection rules: is this machine in a given mode,
// on a given server? It reads and never changes anything.
#include <optional>
#include <string>
#include <string_view>

#include "config/already.h"
#include "config/reading.h"
#include "platform/machine.h"
#include "common/compliance_facts.h"

namespace zw {

struct CheckWanted {
  Mode mode = Mode::Public;  // Public or Custom
  std::string server;        // for Custom: the ID server HOST[:PORT] wanted, or "" for any
  // For Custom: the ID server in effect must also report this computer's
  // RustDesk online, for monitors that want it reachable, not only set up.
  bool online = false;
};
// "public", "custom" or "custom=HOST[:PORT]"; nothing for anything else.
std::optional<CheckWanted> parse_check(std::string_view value);

struct CheckResult {
  bool passed = false;
  ComplianceVerdict verdict;     // why, for the one line for people
  std::string server_in_effect;  // the ID server of the copy that counts ("" for none)
  std::optional<std::string> interrupted_run;  // the time of a run that left RustDesk stopped
};
// Public: every existing copy uses the public servers. Custom: every existing
// copy has own server settings, and the copy that counts (ops/status.h)
// exists; with a server, that copy names it. A copy that can't be read passes
// neither, nor does a machine where a run was ended with RustDesk stopped:
// the files may be right, but RustDesk isn't running them, and a failed check
// is what makes a deployment tool run the switch that starts it again. Nor
// does a machine without RustDesk's service and program (rustdesk_absent).
// is what makes a deployment tool run the switch that starts it again. With
// `online`, a machine that passes so far is asked about at its ID server
// (ops/flow.h: ask_this_computer) and passes only when it is online there.
CheckResult check_machine(Machine& m, const CheckWanted& wanted);

}  // namespace zw
