#pragma once
// Why a machine passes or fails the compliance check, as facts; the
// reader words it (texts/check_lines.h: compliance_line).
#include <string>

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
    not_installed,  // no RustDesk service and no program, whatever the files say
  } kind = Kind::passed;
  Mode mode = Mode::Public;
  std::string path, detail, server, time;
};

}  // namespace zw
