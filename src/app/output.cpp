#include "app/output.h"

#include "texts/texts.h"

namespace zw {

void print_result(Output& output, const ActionResult& r, bool json, bool quiet) {
  if (json)
    output.out(result_json(r));
  else if (!r.text.empty() && r.text_to_error_stream)
    output.err(r.text + "\n");
  else if (!r.text.empty() && !(quiet && r.exit_status == 0))
    output.out(r.text + "\n");
  if (r.error) output.err(std::string("Error: ") + *r.error + "\n");
}

void print_usage_error(Output& output, const std::string& usage, const std::string& message,
                       bool json) {
  output.err(usage + std::string(APP_NAME) + ": error: " + message + "\n" +
             "See --help for the actions, the options and examples.\n");
  if (json) {
    ActionResult r;
    r.exit_status = 2;
    r.error = message;
    output.out(result_json(r));
  }
}

}  // namespace zw
