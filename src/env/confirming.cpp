/*
 * Keeps a marker file whose existence alone is the signal; standard exceptions are swallowed, so
 * callers never learn that marking failed.
 */
#include "env/confirming.h"

#include <exception>

#include "common/path.h"
#include "env/locations.h"

namespace zw {

void mark_confirming(Machine& m) {
  try {
    const std::string path = confirming_file(m.env);
    m.fs.make_own_folder(parent_path(path));
    // A leftover marker goes first, so the file is made anew.
    m.fs.remove(path);
    m.fs.create_new(path, "{}\n");
  } catch (const std::exception&) {
  }
}

void unmark_confirming(Machine& m) {
  try {
    m.fs.remove(confirming_file(m.env));
  } catch (const std::exception&) {
  }
}

bool confirming_elsewhere(Machine& m) {
  try {
    // True for this process's own marker too.
    return m.fs.exists(confirming_file(m.env));
  } catch (const std::exception&) {
    // A failed test counts as no marker.
    return false;
  }
}

}  // namespace zw
