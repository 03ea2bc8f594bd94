#pragma once
// The status report in words, as the command line prints it and the window
// shows it.
#include <string>

#include "common/status_facts.h"
#include "texts/language.h"

namespace zw {

std::string status_text(const StatusFacts& facts, Language language);

}  // namespace zw
