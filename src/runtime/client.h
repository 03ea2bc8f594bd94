#pragma once
// Which RustDesk client a run means. The name decides what this program
// stops (sc.exe stop NAME), ends (taskkill /IM NAME.exe) and starts, with
// administrator rights; so a name other than RustDesk's own counts only when
// such a client is installed, shown by what a standard user can't plant.
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "common/errors.h"

namespace zw {

// Names of Windows' own processes and services (svchost, explorer, lsass,
// ...), refused as a client's name whatever else is found.
bool is_windows_own_name(std::string_view name);

struct ClientProof {
  bool proven = false;
  // What was looked for, for the line that refuses the name: the service
  // and program locations that would have shown such a client.
  std::string name;
  std::vector<std::string> programs;
  // Whether the program had to be in a folder only administrators can
  // change (a run with their rights): the line then says so.
  bool admins_folder = true;
  Wording looked_for() const;
};

// RustDesk's own name is always a client. Another, neither Windows' own nor
// this program's, is one when NAME.exe is RustDesk's program (librustdesk.dll
// beside it, or "rustdesk" / "rustdesk.exe" as the InternalName or
// OriginalFilename of its version resource): the one the service of that
// name runs with --service, or, without such a service, %ProgramFiles%\NAME.
// A service of that name that runs anything else refuses it. An elevated run
// also wants the program's folder to be one only administrators can change;
// a run without administrator rights takes the program's marks alone, and
// also looks in the per-user program folder (it is the user's, and so is
// what lies there).
ClientProof prove_client(Machine& m, const std::string& name);

// The clients installed here, for the user to choose from: RustDesk first,
// then each program folder's client that prove_client accepts, by name. A
// client known only by its service isn't found this way (the service
// manager isn't asked for every service); its name can still be given.
std::vector<std::string> installed_clients(Machine& m);

}  // namespace zw
