#pragma once
// The command-line actions: one row each, in the order they win.
#include <span>
#include <string>

#include "app/request.h"
#include "app/results.h"
#include "ops/entries.h"
#include "texts/language.h"

namespace zw {

// What every action gets: the machine, the request, the saved settings and
// the language of its text (English under --json).
struct ActionContext {
  Machine& m;
  const CliRequest& request;
  Settings& settings;
  Language language;
  bool restart;
};

struct Action {
  CliAction id;
  const char* name;    // the "action" member of the JSON result
  const char* option;  // how the command line and its messages name it
  void (*run)(ActionContext&, ActionResult&);
};

// Every action, in the order of CliAction, which is the order they win in.
std::span<const Action> action_table();
const Action& action_row(CliAction action);

}  // namespace zw
