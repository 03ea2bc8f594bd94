#pragma once
// The server check's lines: "ID server id.example.net:21116: answers as a
// RustDesk ID server (0 ms)", one per server checked.
#include <string>

#include "common/compliance_facts.h"
#include "common/server_check_facts.h"
#include "texts/language.h"
#include "texts/note.h"

namespace zw {

// `values`: how the targets and what servers and the system said take their
// place in the lines (note.h).
std::string check_line(const ServerCheck& check, Language language, Values values = Values::shown);
// The lines of every server, joined with LF.
std::string check_text(const CheckReport& report, Language language, Values values = Values::shown);

// Why an entry can't be used, named by its role ("ID server: the entry
// contains a space").
std::string entry_problem_text(CheckRole role, EntryProblem problem, Language language);

// The compliance check's one line: "Check passed: ..." or "Check failed: why".
std::string compliance_line(const ComplianceVerdict& verdict, Language language, Values values = Values::shown);

}  // namespace zw
