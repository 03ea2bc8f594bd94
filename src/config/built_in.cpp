/*
 * Decodes the settings carried in a client's custom.txt and works out what they do to a switch.
 * decode_built_in_settings turns the bytes into two maps, overrides and defaults, which the other
 * functions take as plain input; no state is shared beyond the constant key list. effective_option
 * and merged_view apply them to a view, for one option or all. The switch functions filter a
 * profile's entries through the overrides and then add empty entries against the defaults, while
 * beaten_options tells which overrides still differ from what was wanted.
 */
#include "config/built_in.h"

#include <nlohmann/json.hpp>

#include "common/text.h"
#include "config/rustdesk_keys.h"

namespace zw {

const std::vector<std::string> BUILT_IN_SERVER_KEYS = {keys::OPTION_RENDEZVOUS, keys::OPTION_RELAY,
                                                       keys::OPTION_API, keys::OPTION_KEY};

namespace {

constexpr size_t BUILT_IN_SIGNATURE_SIZE = 64;

// The value 0 to 63 of a digit, so 'a' is 26 and '0' is 52. '=' gives -1 too, which is how padding
// anywhere but at the end is refused.
int base64_digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Standard base64 with its padding, as RustDesk decodes it: anything else
// (a missing '=', the URL alphabet, white space inside) is no built-in settings.
std::optional<std::string> decode_base64_padded(std::string_view text) {
  // Empty text passes this test and decodes to an empty string; the caller turns that away by its
  // size.
  if (text.size() % 4 != 0) return std::nullopt;
  // Stops at two, so a third '=' stays among the digits and fails there.
  size_t pad = 0;
  while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  unsigned bits = 0;
  int held = 0;
  for (size_t i = 0; i < text.size() - pad; ++i) {
    const int d = base64_digit(text[i]);
    if (d < 0) return std::nullopt;
    // Each digit adds six bits and a byte leaves as soon as eight are held. "QUI=" gives "AB" and
    // leaves two zero bits; "QUJ=" leaves 01 and is refused below. Old bits shift out of the top
    // of `bits`, which is harmless, as at most the low 12 are still wanted.
    bits = (bits << 6) | static_cast<unsigned>(d);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out += static_cast<char>((bits >> held) & 0xFF);
    }
  }
  // The bits a padded end leaves over must be zero in canonical base64.
  if (held > 0 && (bits & ((1u << held) - 1)) != 0) return std::nullopt;
  return out;
}

// Picks the server options out of one member of the document. An empty string is kept, because an
// override counts by being there, whatever its value.
std::map<std::string, std::string> server_strings(const nlohmann::json& doc, const char* member) {
  std::map<std::string, std::string> found;
  const auto it = doc.find(member);
  if (it == doc.end() || !it->is_object()) return found;
  for (const auto& key : BUILT_IN_SERVER_KEYS) {
    const auto v = it->find(key);
    if (v != it->end() && v->is_string()) found[key] = v->get<std::string>();
  }
  return found;
}

}  // namespace

bool BuiltInSettings::has_default_servers() const {
  for (const auto& [key, value] : defaults)
    if (!is_blank(value)) return true;
  return false;
}

std::optional<BuiltInSettings> decode_built_in_settings(std::string_view bytes) {
  // Trimming lets the file end in a line break. The size must exceed the signature, so at least
  // one byte is left to parse.
  const auto signed_message = decode_base64_padded(trim(bytes));
  if (!signed_message || signed_message->size() <= BUILT_IN_SIGNATURE_SIZE) return std::nullopt;
  // With exceptions turned off, broken JSON comes back as a discarded value, which is_object()
  // refuses like any other non-object.
  const nlohmann::json doc = nlohmann::json::parse(
      signed_message->begin() + BUILT_IN_SIGNATURE_SIZE, signed_message->end(), nullptr, false);
  if (!doc.is_object()) return std::nullopt;
  // `source` stays empty here: the bytes don't tell which path they came from.
  BuiltInSettings settings;
  settings.overrides = server_strings(doc, "override-settings");
  settings.defaults = server_strings(doc, "default-settings");
  return settings;
}

// The first place that has the option decides, even with a blank value: an override of " " gives
// "" with OptionSource::Override, and the file is not asked.
EffectiveOption effective_option(const RustDeskView& view, const BuiltInSettings& built_in,
                                 const std::string& key) {
  if (const auto it = built_in.overrides.find(key); it != built_in.overrides.end())
    return {trim(it->second), OptionSource::Override};
  if (const auto v = option_value(view, key)) return {trim(*v), OptionSource::File};
  if (const auto it = built_in.defaults.find(key); it != built_in.defaults.end())
    return {trim(it->second), OptionSource::Default};
  return {};
}

namespace {

// The key an entry stands in for: the option RustDesk reads, whose override
// makes the entry pointless.
std::string read_option_of(const std::string& key) {
  if (key == keys::OPTION_CUSTOM_RELAY || key == keys::RELAY_SERVER) return keys::OPTION_RELAY;
  if (key == keys::OPTION_CUSTOM_API || key == keys::API_SERVER) return keys::OPTION_API;
  if (key == keys::RENDEZVOUS_SERVER) return keys::OPTION_RENDEZVOUS;
  return key;
}

// Drops entries by the presence of an override, not its value, and keeps the others in order.
Entries without_overridden(const Entries& entries, const BuiltInSettings& built_in) {
  Entries kept;
  for (const auto& entry : entries)
    if (!built_in.overrides.count(read_option_of(entry.first))) kept.push_back(entry);
  return kept;
}

// The value an entry list gives an option ("" when it gives none).
std::string entry_value(const Entries& entries, const std::string& key) {
  for (const auto& [k, v] : entries)
    if (k == key) return v;
  return "";
}

// Appends to `options`, so it needs the switch's own entries there first. With a default relay and
// a profile that names none, relay-server is added as "". Overridden keys are skipped, or the ones
// without_overridden dropped would come back empty. Only the exact key counts as set; a twin such
// as custom-relay-server does not stop the default.
void add_empty_for_defaults(Entries& options, const BuiltInSettings& built_in) {
  for (const auto& key : BUILT_IN_SERVER_KEYS) {
    const auto it = built_in.defaults.find(key);
    if (it == built_in.defaults.end() || is_blank(it->second) || built_in.overrides.count(key))
      continue;
    bool set = false;
    for (const auto& entry : options) set = set || entry.first == key;
    if (!set) options.emplace_back(key, "");
  }
}

// The same server as RustDesk takes it: a host and its default port are the
// host alone.
std::string comparable(const std::string& key, const std::string& value) {
  if (key == keys::OPTION_RENDEZVOUS) return option_host(value, "21116");
  if (key == keys::OPTION_RELAY) return option_host(value, "21117");
  // The API server and the key have no default port to drop, so they are compared as trimmed text.
  return trim(value);
}

}  // namespace

// The empty entries go to the options alone, since the defaults hold option names.
SwitchEntries custom_switch_entries(const Profile& profile, const BuiltInSettings& built_in) {
  SwitchEntries e{without_overridden(custom_top_entries(profile), built_in),
                  without_overridden(custom_option_entries(profile), built_in)};
  add_empty_for_defaults(e.options, built_in);
  return e;
}

SwitchEntries public_switch_entries(const BuiltInSettings& built_in) {
  SwitchEntries e;
  add_empty_for_defaults(e.options, built_in);
  return e;
}

std::vector<std::pair<std::string, std::string>> beaten_options(const Entries& wanted,
                                                                const BuiltInSettings& built_in) {
  std::vector<std::pair<std::string, std::string>> beaten;
  for (const auto& key : BUILT_IN_SERVER_KEYS) {
    const auto it = built_in.overrides.find(key);
    if (it == built_in.overrides.end()) continue;
    // An override equal to the wanted value is not reported: "id.example:21116" against
    // "id.example" changes nothing for the user.
    if (comparable(key, it->second) != comparable(key, entry_value(wanted, key)))
      beaten.emplace_back(key, trim(it->second));
  }
  return beaten;
}

RustDeskView merged_view(const RustDeskView& view, const BuiltInSettings& built_in) {
  RustDeskView merged = view;
  // emplace leaves an option the file has, even an empty one, while the assignment below replaces
  // it. Top-level entries stay as the view had them.
  for (const auto& [key, value] : built_in.defaults) merged.options.emplace(key, value);
  for (const auto& [key, value] : built_in.overrides) merged.options[key] = value;
  return merged;
}

}  // namespace zw
