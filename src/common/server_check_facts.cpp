#include "common/server_check_facts.h"

namespace zw {

bool ServerCheck::passed() const {
  switch (outcome) {
    case CheckOutcome::id_server:
    case CheckOutcome::relay_forwards:
    case CheckOutcome::api_answers:
    case CheckOutcome::key_accepted:
    case CheckOutcome::key_form: return true;
    default: return false;
  }
}

bool CheckReport::passed() const {
  for (const auto& s : servers)
    if (!s.passed()) return false;
  return true;
}

}  // namespace zw
