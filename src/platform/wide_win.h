#pragma once
// The one pair of converters between the program's UTF-8 and the UTF-16 of
// the Win32 API. Nothing else converts text at the API edge.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "common/errors.h"

namespace zw {

// Invalid UTF-8 becomes U+FFFD rather than failing: a path or argument with a
// broken byte still reaches the API, which then reports it as not found.
std::wstring widen(std::string_view utf8);

// Unpaired surrogates (which Windows allows in names) become U+FFFD.
std::string narrow(std::wstring_view utf16);

// Text in a Windows code page (such as the console's OEM page) as UTF-8.
std::string code_page_to_utf8(std::string_view bytes, unsigned code_page);

// The system's description of a Win32 error in the machine's language, with
// its number: "Access is denied. (error 5)".
std::string system_message(unsigned long error);
// The system's description of a Win32 error in the machine's language,
// without its number, looked up in `module`'s messages too when one is given
// (a DLL whose errors the system's table lacks); empty when there is none.
std::string system_text(unsigned long error, void* module = nullptr);
// "<words> (error N)" in the language asked for ("(Fehler N)" in German).
Wording with_error_number(Wording words, unsigned long error);
// The same for a failure shown in the user's language: the system's words as
// the system gave them, the number's word in that language ("(Fehler 5)").
Wording system_wording(unsigned long error);
// A text table entry whose {system} is system_wording(error).
Wording worded_with_system(Msg id, unsigned long error,
                           std::initializer_list<std::pair<std::string_view, std::string>> fields = {});

}  // namespace zw
