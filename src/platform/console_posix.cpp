/*
 * Writes output bytes straight to descriptors 1 and 2 and reads the arguments back from /proc.
 */
#include <unistd.h>

#include <fstream>

#include "platform/console.h"

namespace zw {
namespace {

void write_all(int fd, std::string_view s) {
  while (!s.empty()) {
    // One call may take only part of the text, so the loop goes on with the rest; an error drops
    // what is left.
    const ssize_t n = ::write(fd, s.data(), s.size());
    if (n <= 0) return;
    s.remove_prefix(static_cast<size_t>(n));
  }
}

class PosixOutput : public Output {
 public:
  void out(std::string_view s) override { write_all(1, s); }
  void err(std::string_view s) override { write_all(2, s); }
};

}  // namespace

Output& process_output() {
  static PosixOutput output;
  return output;
}

std::vector<std::string> process_arguments() {
  // Linux hands arguments over as bytes; /proc keeps them without the caller's help.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  std::string arg;
  while (std::getline(in, arg, '\0')) args.push_back(arg);
  // The list is empty when /proc could not be read; otherwise its first entry is the program name.
  if (!args.empty()) args.erase(args.begin());
  return args;
}

void attach_parent_console() {}

void detach_console() {}

}  // namespace zw
