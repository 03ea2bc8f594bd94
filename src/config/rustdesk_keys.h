#pragma once
// The names RustDesk gives its server settings in RustDesk2.toml.
namespace zw::keys {

// At the top level: written by older RustDesk versions and by this program
// beside the options, read by none of today's.
inline constexpr const char* RENDEZVOUS_SERVER = "rendezvous_server";
inline constexpr const char* RELAY_SERVER = "relay_server";
inline constexpr const char* API_SERVER = "api_server";

// In the [options] table: what RustDesk reads today.
inline constexpr const char* OPTION_RENDEZVOUS = "custom-rendezvous-server";
inline constexpr const char* OPTION_RELAY = "relay-server";
inline constexpr const char* OPTION_API = "api-server";
inline constexpr const char* OPTION_KEY = "key";
// Their custom- forms turn up in RustDesk's files though RustDesk doesn't
// read them; they still count as server settings.
inline constexpr const char* OPTION_CUSTOM_RELAY = "custom-relay-server";
inline constexpr const char* OPTION_CUSTOM_API = "custom-api-server";

}  // namespace zw::keys
