#pragma once
// Filling in the fields of a text: "{name}" stands for a value given with it.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "texts/texts.h"

namespace zw {

// A field's name without its braces, and its value.
using Field = std::pair<std::string_view, std::string_view>;

// The text with every "{name}" of a field given replaced by its value. A
// field the text lacks, and a "{...}" no field names, are left as they are:
// a translation that words a message differently must not end the program.
// The values are inserted as they are; a brace in one is not a field.
std::string fill(std::string_view text, std::span<const Field> fields);
std::string fill(std::string_view text, std::initializer_list<Field> fields);

// The text of `id` in `language`, filled in.
std::string tr_filled(Msg id, Language language, std::initializer_list<Field> fields);

}  // namespace zw
