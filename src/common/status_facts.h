#pragma once
// What the status report says, as facts: the machine's state as the reader
// words it (texts/status_text.h).
#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/operation.h"

namespace zw {

// Servers as RustDesk uses them ("" where none is set).
struct ServerNames {
  std::string rendezvous, relay, api;
};

// One configuration file that exists: its mode, or why it can't be read,
// and why RustDesk doesn't take what it says where that is so.
struct StatusFile {
  std::string path;
  Mode mode = Mode::Public;
  Wording unreadable;           // this program can't read it
  std::string cannot_read;      // RustDesk can't: the parser's words
  std::string options_ignored;  // RustDesk throws its options away: why
};

struct StatusFacts {
  Mode mode = Mode::Public;
  bool admin = false;
  std::string user_config, service_config, settings_file;
  std::optional<std::string> rustdesk_exe;
  // RustDesk's service: not installed, in a state the service manager named,
  // or not to be asked.
  enum class Service { missing, known, unknown } service = Service::unknown;
  std::string service_state;  // for known: "RUNNING", "STOPPED", ...
  ServerNames in_use;         // from the copy that counts; no ID server: the public ones
  std::string in_use_source;  // the built-in settings' file, where some come from there
  // A custom-built client's default servers, and its settings' file.
  std::optional<ServerNames> built_in_defaults;
  std::string built_in_source;
  std::vector<StatusFile> files;  // the candidates that exist
  bool no_rustdesk = false;       // no service, no program, no file
  bool rustdesk_absent = false;   // no service, no program (files or not)
  std::optional<std::string> interrupted_run;  // the time of a run that left RustDesk stopped
};

}  // namespace zw
