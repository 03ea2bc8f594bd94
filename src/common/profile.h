#pragma once
// The four server entries of an own-server setup, as the user gives them.
#include <string>
#include <string_view>


namespace zw {

struct Profile {
  std::string rendezvous;  // ID/rendezvous server, host[:port]
  std::string relay;       // relay server, host[:port]; optional
  std::string api;         // API server, a URL; optional
  std::string key;         // the server's public key; optional

  bool operator==(const Profile&) const = default;
  // Every entry without surrounding white space.
  Profile trimmed() const;
};

// The entries by name, in the order the settings file and the window list them.
struct ProfileField {
  const char* name;
  std::string Profile::*member;
};
inline constexpr ProfileField PROFILE_FIELDS[] = {
    {"rendezvous", &Profile::rendezvous},
    {"relay", &Profile::relay},
    {"api", &Profile::api},
    {"key", &Profile::key},
};

// Every way into a switch to own servers passes this one check: a blank
// rendezvous entry throws Error with the missing-server text.
void require_rendezvous(const Profile& profile);
bool has_rendezvous(const Profile& profile);

}  // namespace zw
