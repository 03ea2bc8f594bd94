#pragma once
// What the command line prints: a result, or a wrong command line.
#include <exception>
#include <string>

#include "app/option_parser.h"
#include "app/results.h"
#include "platform/console.h"

namespace zw {

// The result on standard output (JSON, or the human text unless `quiet`
// silences a success) and any error on the error stream.
void print_result(Output& output, const ActionResult& result, bool json, bool quiet);

// A wrong command line: the usage and the message on the error stream in
// `language`, and under `json` a result with status 2 on standard output as
// well, its error in English like all JSON.
void print_usage_error(Output& output, const OptionParser& parser, const std::exception& e,
                       Language language, bool json);

}  // namespace zw
