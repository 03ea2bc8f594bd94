#include "config/rustdesk_view.h"

// The parser is only used here; exceptions stay off so a fault is a value.
#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_FORMATTERS 0
// Numbers through <charconv> (GCC has it for floating point since 11): the
// parser's fallback, a string stream, would bring the whole of the C++
// locale machinery into the executable.
#define TOML_FLOAT_CHARCONV 1
#include <toml++/toml.h>

#include "common/text.h"

namespace zw {
namespace {

std::string describe(const toml::parse_error& e) {
  std::string s(e.description());
  const auto& where = e.source().begin;
  if (where.line > 0) s += " (line " + std::to_string(where.line) + ")";
  return s;
}

}  // namespace

RustDeskView rustdesk_view(std::string_view bytes) {
  RustDeskView view;
  const std::string_view text = strip_bom(bytes);
  // The parser stops at a NUL byte as if the text ended there; RustDesk's
  // doesn't read such a file at all.
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
    view.parse_error = "NUL byte at offset " + std::to_string(nul);
    return view;
  }
  if (!is_valid_utf8(text)) {
    view.parse_error = "not valid UTF-8";
    return view;
  }
  toml::parse_result parsed = toml::parse(text);
  if (!parsed) {
    view.parse_error = describe(parsed.error());
    if (view.parse_error.empty()) view.parse_error = "not valid TOML";
    return view;
  }
  const toml::table& root = parsed.table();
  for (const auto& [key, node] : root)
    if (const auto* s = node.as_string()) view.top.emplace(std::string(key.str()), s->get());
  const toml::node* options = root.get("options");
  if (!options) return view;
  const toml::table* table = options->as_table();
  if (!table) {
    view.options_problem = "options is not a table";
    return view;
  }
  std::map<std::string, std::string> taken;
  for (const auto& [key, node] : *table) {
    const auto* s = node.as_string();
    if (!s) {
      view.options_problem = "options." + std::string(key.str()) + " is not a string";
      return view;
    }
    taken.emplace(std::string(key.str()), s->get());
  }
  view.options = std::move(taken);
  return view;
}

std::optional<std::string> option_value(const RustDeskView& view, const std::string& key) {
  const auto it = view.options.find(key);
  if (it == view.options.end()) return std::nullopt;
  return it->second;
}

}  // namespace zw
