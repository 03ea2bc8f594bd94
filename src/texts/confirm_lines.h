#pragma once
// The lines of a confirmation after a switch: "RustDesk is online at
// id.example.com as 123 456 789 (after 4 s).", the ID that changed, the time
// that ran out, or why it could not be told; and the put-back's line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "common/online_facts.h"
#include "texts/language.h"
#include "texts/note.h"

namespace zw {

// An ID as people read it: in groups of three from the right ("1 234 567 890").
std::string grouped_id(std::string_view id);

// Why the confirmation could not tell (the part after "...: "), for an
// unknown one.
std::string confirmation_reason(const Confirmation& c, Language language, Values values = Values::shown);

// The ID's change first, where there was one, then how it ended.
std::vector<std::string> confirmation_lines(const Confirmation& c, Language language, Values values = Values::shown);

// "This computer (ID 123 456 789): online at id.example.com", "... not
// registered at ...", "...: can't be asked: why".
std::string this_computer_line(const Confirmation& c, Language language, Values values = Values::shown);

// "The switch was put back: RustDesk is on id.example.com again." `servers`:
// the ID server RustDesk reads again ("" the public servers, nothing when it
// can't be told).
std::string put_back_line(const std::optional<std::string>& servers, Language language,
                          Values values = Values::shown);
std::string put_back_failed_line(const Wording& reason, Language language, Values values = Values::shown);

}  // namespace zw
