/*
 * Turns text-table entries with named placeholders into messages, either at once or through a
 * closure that waits for the language. Both ways end in the same filling helper, and the closures
 * own copies of their values. The two functions taking an exception prefer the wording it carries
 * and fall back to what().
 */
#include "common/errors.h"

#include <vector>

namespace zw {
namespace {

template <typename Fields>
std::string fill(std::string text, const Fields& fields) {
  // Fields go in one after another, so a later field also searches the values put in before it; a
  // field without a placeholder is skipped.
  for (const auto& [name, value] : fields) {
    const std::string field = "{" + std::string(name) + "}";
    if (const size_t at = text.find(field); at != std::string::npos) text.replace(at, field.size(), value);
  }
  return text;
}

}  // namespace

std::string tr_filled(Msg id, Language language,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
  return fill(tr(id, language), fields);
}

Wording worded(Msg id, std::initializer_list<std::pair<std::string_view, std::string>> fields) {
  // Kept by value: the wording outlives the thrower's strings.
  std::vector<std::pair<std::string, std::string>> kept;
  for (const auto& [name, value] : fields) kept.emplace_back(name, value);
  return [id, kept = std::move(kept)](Language language) { return fill(tr(id, language), kept); };
}

Wording worded_with(Msg id, std::string_view field, Wording inner,
                    std::initializer_list<std::pair<std::string_view, std::string>> fields) {
  return [entry = worded(id, fields), field = std::string(field), inner = std::move(inner)](Language language) {
    // Going in last keeps braces inside the inner text from being taken for other fields.
    const std::pair<std::string, std::string> last[] = {{field, inner(language)}};
    return fill(entry(language), last);
  };
}

std::string message_in(const std::exception& e, Language language) {
  // An Error built from a plain string has an empty wording, and calling that would throw
  // std::bad_function_call.
  if (const auto* own = dynamic_cast<const Error*>(&e); own && own->wording()) return own->wording()(language);
  return e.what();
}

Wording wording_of(const std::exception& e) {
  if (const auto* own = dynamic_cast<const Error*>(&e); own && own->wording()) return own->wording();
  // The text is copied because what() points into the exception, which may be gone when the
  // wording is called.
  return [text = std::string(e.what())](Language) { return text; };
}

}  // namespace zw
