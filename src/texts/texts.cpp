#include "texts/texts.h"

namespace zw {
namespace {

struct Entry {
  const char* de;
  const char* en;
};

// In the enumeration's order, as both come from the same rows: a lookup is
// an index.
constexpr Entry ENTRIES[] = {
#define ZW_TEXT(id, de, en) {de, en},
#include "texts/texts.def"
#undef ZW_TEXT
};

// A row with an empty text would show an empty line.
constexpr bool every_text_written() {
  for (const Entry& e : ENTRIES)
    if (!*e.de || !*e.en) return false;
  return true;
}
static_assert(every_text_written(), "every text in both languages");

}  // namespace

// Returns a string of its own on each call, so the caller may fill in or append to the result
// without touching the table. Names in braces come back as they stand; replacing them is the
// caller's part. The language is an argument and isn't remembered here: after a change of
// language, strings fetched earlier keep their old wording until the caller asks for them again.
std::string tr(Msg id, Language language) {
  // Precondition: id is one of the named texts, not COUNT, whose number is one past the last row;
  // the index isn't tested here. The cast is needed because a scoped enumeration doesn't convert
  // to an integer by itself. For Msg::language_name, the third enumerator, the index is 2, which
  // is the row with "Deutsch" and "English". The reference avoids copying the row.
  const Entry& e = ENTRIES[static_cast<size_t>(id)];
  // German is the fallback here just as in language_from_code: a code such as "fr" becomes
  // Language::German there and picks de here. With Msg::close, English gives "Close" and German
  // "Schließen". The return builds a std::string from the chosen pointer, which must not be null;
  // the compile-time check guarantees that, and also that the result is not empty. A third
  // language would need a further column in Entry, a further test in rows_in_order and a case
  // here, or it would silently show German.
  return language == Language::English ? e.en : e.de;
}

}  // namespace zw
