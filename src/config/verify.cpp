#include "config/verify.h"

#include <optional>

#include "common/text.h"
#include "config/built_in.h"
#include "config/reading.h"
#include "config/rewriting.h"
#include "config/rustdesk_view.h"
#include "texts/texts.h"

namespace zw {
namespace {

[[noreturn]] void refuse(Msg what, const std::string& detail) {
  throw UneditableOptionsError(
      Wording([what, detail](Language language) { return tr(what, language) + ": " + detail; }));
}

// The new text must be one RustDesk reads at all, options table included.
RustDeskView readable_result(std::string_view old_text, std::string_view new_text) {
  RustDeskView view = rustdesk_view(new_text);
  if (!view.readable()) {
    // Say whether the file was broken before, or would be broken by the change.
    const RustDeskView before = rustdesk_view(old_text);
    if (!before.readable()) refuse(Msg::rustdesk_cannot_read, before.parse_error);
    refuse(Msg::result_unreadable, view.parse_error);
  }
  return view;
}

// The rewriting refuses forms it can't edit; a file RustDesk can't read at
// all is named as that, whatever its form (a UTF-16 copy, a broken line).
template <class Rewrite>
std::string rewritten(std::string_view old_text, Rewrite rewrite) {
  try {
    return rewrite();
  } catch (const UneditableOptionsError&) {
    const RustDeskView before = rustdesk_view(old_text);
    if (!before.readable()) refuse(Msg::rustdesk_cannot_read, before.parse_error);
    throw;
  }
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
                    const std::vector<std::string>& keys, const Entries& wanted) {
  for (const auto& key : keys) {
    std::optional<std::string> want;
    for (const auto& [k, v] : wanted)
      if (k == key) want = as_written(v);
    const auto got = lookup(found, key);
    if (got != want) refuse(Msg::result_mismatch, key + " = " + (got ? *got : "-"));
  }
}

}  // namespace

namespace {

// The new text gives every server setting exactly what `wanted` writes.
void verify_entries(std::string_view old_text, std::string_view new_text,
                    const SwitchEntries& wanted, bool own_servers) {
  const RustDeskView view = readable_result(old_text, new_text);
  // An options table RustDesk throws away names no server either; for the
  // public servers that fault was in the file before and is not this
  // switch's to mend, unless an empty entry has to count against a default.
  if ((own_servers || !wanted.options.empty()) && !view.options_problem.empty())
    refuse(Msg::options_ignored, view.options_problem);
  expect_exactly(view.options, SERVER_OPTION_KEYS, wanted.options);
  expect_exactly(view.top, SERVER_TOP_KEYS, wanted.top);
}

}  // namespace

void verify_custom_result(std::string_view old_text, std::string_view new_text,
                          const Profile& profile) {
  verify_entries(old_text, new_text, custom_switch_entries(profile, {}), true);
}

void verify_public_result(std::string_view old_text, std::string_view new_text) {
  verify_entries(old_text, new_text, public_switch_entries({}), false);
}

CheckedTransform custom_transform(const Profile& profile, const BuiltInSettings& built_in) {
  return [profile, wanted = custom_switch_entries(profile, built_in)](const std::string& old_text) {
    require_rendezvous(profile.trimmed());
    std::string new_text =
        rewritten(old_text, [&] { return insert_server_entries(old_text, wanted.top, wanted.options); });
    verify_entries(old_text, new_text, wanted, true);
    return new_text;
  };
}

CheckedTransform public_transform(const BuiltInSettings& built_in) {
  return [wanted = public_switch_entries(built_in)](const std::string& old_text) {
    std::string new_text = rewritten(old_text, [&] { return public_server_config(old_text, wanted.options); });
    verify_entries(old_text, new_text, wanted, false);
    return new_text;
  };
}

}  // namespace zw
