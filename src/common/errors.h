#pragma once
// The two kinds of failure the program knows.
#include <stdexcept>
#include <string>
#include <utility>

#include "texts/language.h"

namespace zw {

// A failure that ends an operation and reaches the front end, which shows its
// message ("Error: " + message on the command line, an error box in the window).
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// An input/output failure of one file. The loops over configuration files
// catch it and turn it into a note; elsewhere it travels up like any Error.
// The message is the system's description of the failure, with its number.
class IoError : public Error {
 public:
  explicit IoError(const std::string& message) : Error(message) {}
};

// A program that ran past its time limit and was ended. The message is
// English; message_in() words it in the user's language.
class TimeLimitError : public Error {
 public:
  TimeLimitError(const std::string& message, std::string program, std::string seconds)
      : Error(message), program(std::move(program)), seconds(std::move(seconds)) {}
  std::string program, seconds;
};

// The message of a failure in `language`: the program's own failures in the
// text table's words, the system's descriptions as the system gave them.
std::string message_in(const std::exception& e, Language language);

}  // namespace zw
