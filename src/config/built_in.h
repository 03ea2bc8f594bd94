#pragma once
// A custom-built client's own settings: the custom.txt that lies beside its
// program. RustDesk takes every option from the client's overrides first,
// then from the file's [options], then from the client's defaults; an entry
// in the file beats a default even when it is empty. So the file alone does
// not say which servers such a client uses.
//
// custom.txt is base64 of a 64-byte signature followed by JSON. RustDesk
// checks the signature against its own key and ignores a file that fails;
// this program doesn't check it, so it may take a file RustDesk would ignore.
// That is why the texts say "the client's built-in settings" and claim no
// more about where they came from.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/profile.h"
#include "config/rewriting.h"
#include "config/rustdesk_view.h"

namespace zw {

// The four server options RustDesk reads (config/rustdesk_keys.h), in the
// order this program shows them.
extern const std::vector<std::string> BUILT_IN_SERVER_KEYS;

struct BuiltInSettings {
  std::string source;  // the custom.txt they came from
  // Only the server options, by RustDesk's option name; values as RustDesk
  // stores them (untrimmed).
  std::map<std::string, std::string> overrides;
  std::map<std::string, std::string> defaults;

  bool overrides_any() const { return !overrides.empty(); }
  // Defaults with a value: only those change what RustDesk uses.
  bool has_default_servers() const;
};

// The built-in settings in a custom.txt's bytes; nothing when they aren't (not
// base64, too short for the signature, not a JSON object). Members that
// aren't objects of strings are skipped as RustDesk skips them.
std::optional<BuiltInSettings> decode_built_in_settings(std::string_view bytes);

// Where the value RustDesk uses for an option comes from.
enum class OptionSource { Override, File, Default, None };
struct EffectiveOption {
  std::string value;  // trimmed
  OptionSource source = OptionSource::None;
};
EffectiveOption effective_option(const RustDeskView& view, const BuiltInSettings& built_in,
                                 const std::string& key);
// The view as RustDesk merges it with the client's built-in settings: what
// detect_mode and the status read for such a client.
RustDeskView merged_view(const RustDeskView& view, const BuiltInSettings& built_in);

// What a switch writes on such a client. An option an override holds is not
// written at all (RustDesk would neither read it nor keep it), nor are its
// twins (custom-relay-server, the top-level rendezvous_server, ...). An
// option with a default that the switch leaves unset is written empty, so
// the default doesn't creep back in. Without built-in settings these are
// exactly custom_top_entries and custom_option_entries (nothing for public).
struct SwitchEntries {
  Entries top, options;
};
SwitchEntries custom_switch_entries(const Profile& profile, const BuiltInSettings& built_in);
SwitchEntries public_switch_entries(const BuiltInSettings& built_in);

// The server options whose override beats what a switch asks for
// (`wanted`: the options it would write; one it leaves out counts as
// empty), with the value RustDesk keeps using, trimmed.
std::vector<std::pair<std::string, std::string>> beaten_options(const Entries& wanted,
                                                                const BuiltInSettings& built_in);

}  // namespace zw
