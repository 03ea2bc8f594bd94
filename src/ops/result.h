#pragma once
// How a run that changes the machine is asked for, and what it did
// (common/run_result.h).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_result.h"

namespace zw {

// How a switch or undo runs. Without `restart`, RustDesk is neither stopped
// nor started; with `dry_run`, nothing is stopped, backed up or written.
struct SwitchOptions {
  bool restart = true;
  bool dry_run = false;
  // The caller holds the machine lock already (a run that confirms the
  // switch afterwards keeps it until then).
  bool locked = false;
};

// After a switch to public: RustDesk's public servers want a signed-in
// RustDesk on both sides.
inline constexpr const char* NOTICE_PUBLIC_SIGN_IN = "public_servers_require_sign_in";
// After a switch on a computer without RustDesk (no service, no program, no
// configuration before the run): the files are written, ready for it.
inline constexpr const char* NOTICE_RUSTDESK_NOT_INSTALLED = "rustdesk_not_installed";

// "Warning: ...: path, path" for the files that failed.
Note partial_warning_note(const std::vector<FileResult>& files);

}  // namespace zw
