#include "app/output.h"

#include "common/errors.h"
#include "common/text.h"
#include "texts/texts.h"

namespace zw {

void print_result(Output& output, const ActionResult& r, bool json, bool quiet) {
  if (!json && !r.aside.empty() && !(quiet && r.exit_status == 0)) output.err(r.aside + "\n");
  if (json)
    output.out(result_json(r));
  else if (!r.text.empty() && r.text_to_error_stream)
    output.err(r.text + "\n");
  else if (!r.text.empty() && !(quiet && r.exit_status == 0))
    output.out(r.text + "\n");
  // An error names files and what RustDesk's files, a server or the system
  // said; the JSON keeps it exact.
  if (r.error) output.err(std::string("Error: ") + shown(*r.error) + "\n");
}

void print_usage_error(Output& output, const OptionParser& parser, const std::exception& e,
                       Language language, bool json) {
  output.err(parser.usage(language) + APP_NAME + ": " + tr(Msg::usage_error_word, language) + ": " +
             message_in(e, language) + "\n" + tr(Msg::usage_see_help, language) + "\n");
  // The action stays empty, which result_json shows as null.
  if (json) {
    ActionResult r;
    r.exit_status = 2;
    r.error = e.what();
    output.out(result_json(r));
  }
}

}  // namespace zw
