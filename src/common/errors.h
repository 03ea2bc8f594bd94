#pragma once
// The two kinds of failure the program knows.
#include <stdexcept>
#include <string>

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

// A program that ran past its time limit and was ended.
class TimeLimitError : public Error {
 public:
  explicit TimeLimitError(const std::string& message) : Error(message) {}
};

}  // namespace zw
