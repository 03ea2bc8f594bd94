#include "config/verify.h"

#include <optional>

#include "common/text.h"
#include "config/reading.h"
#include "config/rewriting.h"
#include "config/rustdesk_view.h"
#include "texts/texts.h"

namespace zw {
namespace {

[[noreturn]] void refuse(Msg what, const std::string& detail, Language language) {
  throw UneditableOptionsError(tr(what, language) + ": " + detail);
}

// The new text must be one RustDesk reads at all, options table included.
RustDeskView readable_result(std::string_view old_text, std::string_view new_text,
                             Language language) {
  RustDeskView view = rustdesk_view(new_text);
  if (!view.readable()) {
    // Say whether the file was broken before, or would be broken by the change.
    const RustDeskView before = rustdesk_view(old_text);
    if (!before.readable()) refuse(Msg::rustdesk_cannot_read, before.parse_error, language);
    refuse(Msg::result_unreadable, view.parse_error, language);
  }
  return view;
}

// A value as it reads back from the file (invalid UTF-8 is written as U+FFFD).
std::string as_written(const std::string& value) { return decode_utf8_lossy(value); }

std::optional<std::string> lookup(const std::map<std::string, std::string>& values,
                                  const std::string& key) {
  const auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

// Each key of `keys` holds exactly what `wanted` says, or is absent where
// `wanted` has nothing for it.
void expect_exactly(const std::map<std::string, std::string>& found,
                    const std::vector<std::string>& keys, const Entries& wanted,
                    Language language) {
  for (const auto& key : keys) {
    std::optional<std::string> want;
    for (const auto& [k, v] : wanted)
      if (k == key) want = as_written(v);
    const auto got = lookup(found, key);
    if (got != want) refuse(Msg::result_mismatch, key + " = " + (got ? *got : "-"), language);
  }
}

}  // namespace

void verify_custom_result(std::string_view old_text, std::string_view new_text,
                          const Profile& profile, Language language) {
  const RustDeskView view = readable_result(old_text, new_text, language);
  if (!view.options_problem.empty()) refuse(Msg::options_ignored, view.options_problem, language);
  expect_exactly(view.options, SERVER_OPTION_KEYS, custom_option_entries(profile), language);
  expect_exactly(view.top, SERVER_TOP_KEYS, custom_top_entries(profile), language);
}

void verify_public_result(std::string_view old_text, std::string_view new_text,
                          Language language) {
  const RustDeskView view = readable_result(old_text, new_text, language);
  // An options table RustDesk throws away names no server either; that fault
  // was in the file before and is not this switch's to mend.
  expect_exactly(view.options, SERVER_OPTION_KEYS, {}, language);
  expect_exactly(view.top, SERVER_TOP_KEYS, {}, language);
}

CheckedTransform custom_transform(const Profile& profile, Language language) {
  return [profile, lang = language](const std::string& old_text) {
    std::string new_text = insert_custom_server_settings(old_text, profile, lang);
    verify_custom_result(old_text, new_text, profile, lang);
    return new_text;
  };
}

CheckedTransform public_transform(Language language) {
  return [lang = language](const std::string& old_text) {
    std::string new_text = public_server_config(old_text);
    verify_public_result(old_text, new_text, lang);
    return new_text;
  };
}

}  // namespace zw
