/*
 * Copies a text from left to right in one pass and swaps each known field for its value; the list
 * overload and tr_filled() only pass their arguments on to the span overload.
 */
#include "texts/fill.h"

namespace zw {

std::string fill(std::string_view text, std::span<const Field> fields) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t open = text.find('{', pos);
    if (open == std::string_view::npos) break;
    out.append(text, pos, open - pos);
    // The nearest closing brace, and no opening one before it: in "{{n}" the
    // field is the second one.
    const size_t close = text.find_first_of("{}", open + 1);
    const Field* found = nullptr;
    if (close != std::string_view::npos && text[close] == '}') {
      const std::string_view name = text.substr(open + 1, close - open - 1);
      for (const Field& f : fields)
        if (f.first == name) {
          found = &f;
          break;
        }
    }
    if (found) {
      out += found->second;
      pos = close + 1;
    } else {
      // Only the brace is copied, and the search resumes right behind it: with n = "5", "{{n}"
      // gives "{" first, then finds "{n}" and ends as "{5".
      out += '{';
      pos = open + 1;
    }
  }
  out += text.substr(pos);
  return out;
}

std::string fill(std::string_view text, std::initializer_list<Field> fields) {
  return fill(text, std::span<const Field>(fields.begin(), fields.size()));
}

std::string tr_filled(Msg id, Language language, std::initializer_list<Field> fields) {
  return fill(tr(id, language), fields);
}

}  // namespace zw
