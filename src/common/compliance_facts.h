#pragma once
// Why a machine passes or fails the compliance check, as facts; the
// reader words it (texts/check_lines.h: compliance_line).
#include <optional>
#include <string>

#include "common/online_facts.h"
#include "common/operation.h"

namespace zw {

struct ComplianceVerdict {
  enum class Kind {
    passed,         // in the mode wanted (`mode`), on `server` where one is named
    interrupted,    // a run left RustDesk stopped at `time`
    unreadable,     // `path` can't be read: `detail`
    other_mode,     // `path` is in `mode` (RustDesk can't read it: `detail`, where so)
    no_config,      // no copy that counts
    other_server,   // `path` names `server` ("" for none)
    key_left,       // `path` names no own server but keeps a key, which the public servers refuse
    not_installed,  // no RustDesk service and no program, whatever the files say
    not_online,     // on `server`, but its ID server does not report this computer online (`online` says why)
  } kind = Kind::passed;
  Mode mode = Mode::Public;
  std::string path, detail, server, time;
  // With --online: what the ID server said about this computer.
  std::optional<Confirmation> online;
};

}  // namespace zw
