#include "common/profile.h"

#include "common/errors.h"
#include "common/text.h"
#include "texts/texts.h"

namespace zw {

// The braces fill the members by position, so this order must match the struct's.
Profile Profile::trimmed() const { return {trim(rendezvous), trim(relay), trim(api), trim(key)}; }

bool has_rendezvous(const Profile& profile) { return !is_blank(profile.rendezvous); }

void require_rendezvous(const Profile& profile) {
  if (!has_rendezvous(profile)) throw Error(worded(Msg::missing_server));
}

}  // namespace zw
