#include "runtime/rustdesk_id.h"

#include "common/text.h"

namespace zw {
namespace {

// RustDesk's IDs are 9 or 10 digits; a custom-built client may use longer
// ones, but nothing near a line of text.
constexpr size_t MAX_ID_DIGITS = 16;

}  // namespace

std::optional<std::string> id_from_get_id_output(std::string_view out) {
  std::string id = trim(out);
  if (id.empty() || id.size() > MAX_ID_DIGITS) return std::nullopt;
  for (char c : id)
    if (c < '0' || c > '9') return std::nullopt;
  return id;
}

std::variant<std::string, IdReadError> read_rustdesk_id(Machine& m, const std::string& program) {
  CommandResult r;
  try {
    r = m.proc.run({program, "--get-id"}, GET_ID_SECONDS);
  } catch (const TimeLimitError&) {
    return IdReadError{IdReadFailure::timed_out, {}};
  } catch (const Error& e) {
    return IdReadError{IdReadFailure::not_started, wording_of(e)};
  }
  if (auto id = id_from_get_id_output(r.out)) return *id;
  return IdReadError{IdReadFailure::no_id, {}};
}

}  // namespace zw
