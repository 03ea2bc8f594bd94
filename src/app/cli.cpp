#include "app/cli.h"

#include <exception>
#include <optional>

#include "app/actions.h"
#include "app/options.h"
#include "app/output.h"
#include "app/request.h"
#include "common/errors.h"
#include "common/text.h"
#include "ops/client.h"
#include "ops/entries.h"
#include "texts/fill.h"
#include "texts/texts.h"

namespace zw {

namespace {

// The language of the help and of a usage error: English under --json, which
// speaks English throughout; else --language, else the saved language.
// Settings that can't be read don't keep either from being shown.
Language run_language(Machine& m, bool json, std::optional<Language> given) {
  if (json) return Language::English;
  if (given) return *given;
  try {
    return saved_settings(m).language;
  } catch (const std::exception&) {
    return Settings{}.language;
  }
}

// The actions given beside the one that ran and outranked by it: a script
// that gave two would otherwise never learn that one of them did nothing.
std::string not_run_warning(const CliRequest& request, Language language) {
  std::string options, order;
  for (CliAction a : request.not_run) options += (options.empty() ? "" : ", ") + std::string(action_row(a).option);
  for (const Action& a : action_table())
    if (shares_precedence(a.id)) order += (order.empty() ? "" : ", ") + std::string(a.option);
  return tr_filled(Msg::actions_not_run, language,
                   {{"options", options}, {"option", action_row(*request.action).option}, {"order", order}});
}

}  // namespace

int run_main(Machine& m, Output& output, const std::vector<std::string>& args,
             const WindowRunner& open_window, bool console_only) {
  const OptionParser parser = build_parser();
  CliRequest request;
  try {
    request = build_request(parser.parse(args), console_only);
  } catch (const UsageError& e) {
    // Arguments that don't parse may still say the language to answer in.
    const bool json = wants_json(args);
    print_usage_error(output, parser, e, run_language(m, json, given_language(args)), json);
    return 2;
  }
  if (request.help) {
    output.out(CLI_HELP_TEXT.at(run_language(m, false, request.language)));
    return 0;
  }
  if (request.version) {
    // --version ends the parsing, so a --json after it is looked for in the
    // arguments themselves.
    if (wants_json(args)) {
      ActionResult version;
      version.action = "version";
      version.details["version"] = APP_VERSION;
      print_result(output, version, true, false);
    } else {
      output.out(std::string(APP_NAME) + " " + APP_VERSION + "\n");
    }
    return 0;
  }
  const Action* action = request.action ? &action_row(*request.action) : nullptr;
  ActionResult result;
  result.action = action ? action->name : "";
  try {
    Settings settings = saved_settings(m);
    // The JSON never depends on the language: its notes and errors are English.
    const Language language =
        request.json ? Language::English : request.language.value_or(settings.language);
    // The client whose files, service and program everything below means:
    // one given that isn't proven installed is a usage error; a saved one,
    // which anybody signed in could have written, gives way to RustDesk.
    std::string app_warning;
    if (request.app) {
      if (const auto refused = use_client(m, *request.app)) {
        if (refused->invalid_name) throw UsageError(worded(Msg::usage_invalid_app, {{"name", *request.app}}));
        throw UsageError(worded_with(Msg::usage_app_not_installed, "looked_for",
                                     refused->looked_for, {{"name", *request.app}}));
      }
      settings.app = *request.app;
    } else if (const std::string refused = use_saved_client(m, settings); !refused.empty()) {
      app_warning = tr(Msg::saved_app_not_client, language) + ": " + (request.json ? refused : shown(refused));
    }
    if (!action) {
      // The window starts with the values given, not yet saved, and in the
      // language asked for on this call.
      settings.profile = given_or_saved(request, settings);
      if (request.language) settings.language = *request.language;
      return open_window(m, settings);
    }
    ActionContext context{m, request, settings, language, !request.no_restart};
    action->run(context, result);
    if (!app_warning.empty()) {
      result.notes.insert(result.notes.begin(), app_warning);
      result.text = result.text.empty() ? app_warning : app_warning + "\n" + result.text;
    }
  } catch (const UsageError& e) {
    // Some calls are wrong only against the machine (a backup set's number,
    // a client that isn't installed).
    print_usage_error(output, parser, e, run_language(m, request.json, request.language), request.json);
    return 2;
  } catch (const std::exception& e) {
    result.exit_status = 1;
    result.text.clear();
    result.notes.clear();
    // In the program's own words where it has them; English under --json.
    result.error = message_in(e, run_language(m, request.json, request.language));
  }
  // After the result, on the error stream: standard output stays what the
  // action that ran prints there.
  std::string not_run;
  if (!request.not_run.empty()) {
    not_run = not_run_warning(request, request.json ? Language::English : run_language(m, false, request.language));
    result.notes.insert(result.notes.begin(), not_run);
  }
  print_result(output, result, request.json, request.quiet);
  if (!not_run.empty() && !request.json && !(request.quiet && result.exit_status == 0)) output.err(not_run + "\n");
  return result.exit_status;
}

}  // namespace zw
