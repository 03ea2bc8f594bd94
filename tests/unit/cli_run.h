#pragma once
// One run of the command line against a test machine, for the command-line
// tests.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/cli.h"
#include "env/locations.h"
#include "env/settings.h"
#include "fakes.h"

namespace zw {

using test::TestMachine;

struct CapturedOutput : Output {
  std::string out_text, err_text;
  void out(std::string_view s) override { out_text += s; }
  void err(std::string_view s) override { err_text += s; }
};

// The window is a stub that records being opened.
struct CliRun {
  TestMachine t;
  CapturedOutput output;
  int window_opened = 0;
  int window_status = 0;

  Settings window_settings;

  int operator()(std::vector<std::string> args, bool console_only = false) {
    return run_main(
        t.machine, output, args,
        [this](Machine&, const Settings& s) {
          ++window_opened;
          window_settings = s;
          return window_status;
        },
        console_only);
  }
  int run_console(std::vector<std::string> args) { return (*this)(std::move(args), true); }
  std::string settings_path() { return settings_file(t.env); }
};

}  // namespace zw
