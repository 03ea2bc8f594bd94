#pragma once
// What RustDesk's configuration files say: the mode of each and of all,
// read the way RustDesk reads the files (rustdesk_view.h); the line grammar
// here is the one the rewriting uses.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "config/rustdesk_view.h"
#include "common/operation.h"
#include "platform/machine.h"

namespace zw {

extern const std::vector<std::string> SERVER_TOP_KEYS;
extern const std::vector<std::string> SERVER_OPTION_KEYS;
extern const std::vector<std::string> PUBLIC_SERVER_MARKERS;


// The name of a table header line (trimmed, lower-cased), or nothing.
std::optional<std::string> table_header_name(std::string_view line);
// The key of a key line for removal, or nothing.
std::optional<std::string> key_name(std::string_view line);

struct ServerValues {
  std::map<std::string, std::string> top;      // keyed by SERVER_TOP_KEYS found
  std::map<std::string, std::string> options;  // keyed by SERVER_OPTION_KEYS found
};
// The server values RustDesk reads from a file's bytes (none when it can't
// read the file).
ServerValues extract_server_values(std::string_view bytes);

bool is_public_server_value(std::string_view value);
Mode detect_mode(const RustDeskView& view);  // Public or Custom

// Which copy a candidate file is: the signed-in user's, the service's, or one
// of the further copies changed only where they exist.
enum class FileRole { User, Service, Extra };
std::string_view role_code(FileRole role);  // "user", "service", "extra"

// One candidate configuration file as found on disk.
struct ConfigFileState {
  std::string path;
  FileRole role = FileRole::User;
  bool exists = false;
  std::optional<std::string> failure;  // the system's description, when it can't be read
  Wording failure_in;                  // the same in the user's language
  std::string bytes;                   // its content, when it could be read
  RustDeskView view;                   // what RustDesk reads from it
  Mode mode = Mode::Public;            // Partial when it can't be read
};
// Far more than RustDesk ever writes into a configuration file.
inline constexpr unsigned long long CONFIG_LIMIT = 1024 * 1024;
// A configuration file's bytes; nothing when it doesn't exist. A copy may
// lie in the user's profile, where anybody signed in could put a link, a
// pipe or a huge file in its place: it is read only as a regular file of
// its own, of at most CONFIG_LIMIT bytes, reached through no link, and
// otherwise throws IoError saying why.
std::optional<std::string> read_config_bytes(Machine& m, const std::string& path);

// Every candidate, in order, each read once.
std::vector<ConfigFileState> scan_config_files(Machine& m);
Mode effective_mode(const std::vector<ConfigFileState>& files);

}  // namespace zw
