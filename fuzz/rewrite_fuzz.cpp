// libFuzzer target: the line grammar and both rewrites on arbitrary bytes,
// read the way the program reads a configuration file.
//
// Beyond "no crash, no sanitizer report" it checks what a rewrite promises:
// applying it again changes nothing, and the only server settings left in its
// result are the ones it wrote.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/text.h"
#include "config/reading.h"
#include "config/rewriting.h"
#include "config/rewriting_lines.h"

namespace {

using namespace zw;

void require(bool ok, const char* what, const std::string& text) {
  if (ok) return;
  std::fprintf(stderr, "broken: %s\n--- text:\n%s\n---\n", what, text.c_str());
  std::abort();
}

std::vector<std::string> nonblank(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (!is_blank(l)) out.push_back(l);
  return out;
}

bool single_line_statements(const std::string& text) {
  const auto st = statement_starts(split_line_views(text));
  for (char s : st.starts)
    if (!s) return false;
  return !st.ends_open;
}

const Profile PROFILES[] = {
    {"own.example:21116", "", "", ""},
    {" 192.0.2.1:31116 ", "r\"\\x:21117", "http://a:1", "k\x01\n\x7f"},
    {"[::1]:21116", "  ", "", "\xff"},
};

void check_public(const std::string& text) {
  const std::string once = public_server_config(text);
  require(public_server_config(once) == once, "public form not stable", text);
  // Nothing left for stripping to remove.
  require(strip_server_settings(once) == split_lines(once), "public form keeps server keys", text);
  if (single_line_statements(once)) {
    const ServerValues v = extract_server_values(once);
    require(v.top.empty() && v.options.empty(), "public form: grammar sees server keys", text);
    require(detect_mode(once) == Mode::Public, "public form not detected as public", text);
  }
}

void check_custom(const std::string& text, const Profile& p) {
  std::string once;
  try {
    once = insert_custom_server_settings(text, p);
  } catch (const UneditableOptionsError&) {
    return;
  }
  require(insert_custom_server_settings(once, p) == once, "own-server form not stable", text);

  const Profile t = p.trimmed();
  const bool relay = !t.relay.empty(), api = !t.api.empty(), key = !t.key.empty();
  const size_t top_written = 1 + relay + api;
  const size_t options_written = 1 + 2 * relay + 2 * api + key;

  // Stripping the result gives back the stripped input (plus an [options]
  // header the rewrite may have added) and removes exactly the written lines.
  const auto before = nonblank(strip_server_settings(text));
  auto after = nonblank(strip_server_settings(once));
  require(nonblank(split_lines(once)).size() == after.size() + top_written + options_written,
          "own-server form keeps server keys it didn't write", text);
  if (after.size() == before.size() + 1 && after.back() == "[options]") after.pop_back();
  require(after == before, "own-server form changed other lines", text);

  const RustDeskView view = rustdesk_view(once);
  if (single_line_statements(once) && view.readable() && view.options_problem.empty()) {
    const ServerValues v = extract_server_values(once);
    require(v.top.size() == top_written && v.options.size() == options_written,
            "own-server form: grammar sees other server keys", text);
    require(detect_mode(once) == Mode::Custom, "own-server form not detected as custom", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = decode_utf8_lossy(strip_bom(bytes));

  // The grammar on its own.
  (void)detect_mode(text);
  for (const auto& line : split_lines(text)) {
    (void)key_name(line);
    (void)table_header_name(line);
  }

  // Quoting and hosts on raw bytes: always valid UTF-8, never a raw control
  // character.
  const std::string quoted = toml_quote(bytes.substr(0, 64));
  require(is_valid_utf8(quoted), "quoted value is not UTF-8", quoted);
  for (char c : quoted)
    require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "raw control character", quoted);
  (void)option_host(text.substr(0, 64), "21116");

  check_public(text);
  check_custom(text, PROFILES[size % 3]);
  return 0;
}
