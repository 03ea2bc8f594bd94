#pragma once
// What the command line prints: a result, or a wrong command line.
#include <string>

#include "app/results.h"
#include "platform/console.h"

namespace zw {

// The result on standard output (JSON, or the human text unless `quiet`
// silences a success) and any error on the error stream.
void print_result(Output& output, const ActionResult& result, bool json, bool quiet);

// A wrong command line: the usage and the message on the error stream, and
// under `json` a result with status 2 on standard output as well.
void print_usage_error(Output& output, const std::string& usage, const std::string& message,
                       bool json);

}  // namespace zw
