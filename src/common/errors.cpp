#include "common/errors.h"

#include <vector>

#include "texts/fill.h"

namespace zw {
namespace {

// Kept by value: a wording outlives the thrower's strings.
using KeptFields = std::vector<std::pair<std::string, std::string>>;

KeptFields kept_fields(std::initializer_list<std::pair<std::string_view, std::string>> fields) {
  KeptFields kept;
  for (const auto& [name, value] : fields) kept.emplace_back(name, value);
  return kept;
}

std::vector<Field> views(const KeptFields& kept) {
  return {kept.begin(), kept.end()};
}

}  // namespace

Wording worded(Msg id, std::initializer_list<std::pair<std::string_view, std::string>> fields) {
  return [id, kept = kept_fields(fields)](Language language) { return fill(tr(id, language), views(kept)); };
}

Wording worded_with(Msg id, std::string_view field, Wording inner,
                    std::initializer_list<std::pair<std::string_view, std::string>> fields) {
  return [id, kept = kept_fields(fields), field = std::string(field), inner = std::move(inner)](Language language) {
    const std::string inner_text = inner(language);
    std::vector<Field> all = views(kept);
    all.emplace_back(field, inner_text);
    return fill(tr(id, language), all);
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
