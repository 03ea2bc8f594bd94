#pragma once
// The two kinds of failure the program knows.
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "texts/language.h"
#include "texts/texts.h"

namespace zw {

// A failure in the program's own words: the text table's entry, filled in,
// in whichever language the front end speaks when it shows the failure.
using Wording = std::function<std::string(Language)>;

// A failure that ends an operation and reaches the front end, which shows its
// message ("Error: " + message on the command line, an error box in the window).
// what() is the English message (the JSON and the history speak English);
// message_in() gives it in the user's language.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
  explicit Error(Wording wording)
      : std::runtime_error(wording(Language::English)), wording_(std::move(wording)) {}
  const Wording& wording() const { return wording_; }

 private:
  Wording wording_;
};

// An input/output failure of one file. The loops over configuration files
// catch it and turn it into a note; elsewhere it travels up like any Error.
// The message is the system's description of the failure, with its number,
// or the program's own words for what it refused.
class IoError : public Error {
 public:
  using Error::Error;
};

// A program that ran past its time limit and was ended.
class TimeLimitError : public Error {
 public:
  TimeLimitError(const std::string& message, std::string program, std::string seconds)
      : Error(message), program(std::move(program)), seconds(std::move(seconds)) {}
  TimeLimitError(Wording wording, std::string program, std::string seconds)
      : Error(std::move(wording)), program(std::move(program)), seconds(std::move(seconds)) {}
  std::string program, seconds;
};

// A wording that is one entry of the text table, filled in.
Wording worded(Msg id, std::initializer_list<std::pair<std::string_view, std::string>> fields = {});
// The same where the value of `field` is a wording of its own (a reason, a
// system's description), given in the same language.
Wording worded_with(Msg id, std::string_view field, Wording inner,
                    std::initializer_list<std::pair<std::string_view, std::string>> fields = {});

// The message of a failure in `language`: the program's own failures in the
// text table's words, the system's descriptions as the system gave them.
std::string message_in(const std::exception& e, Language language);
// The same, kept past the catch: for a failure shown later, in the language
// of that moment.
Wording wording_of(const std::exception& e);

}  // namespace zw
