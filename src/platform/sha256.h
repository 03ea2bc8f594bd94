#pragma once
// SHA-256 from the platform's own cryptography (Windows' CNG, OpenSSL's
// libcrypto natively): the hash that tells whether a backup's bytes are the
// ones this program recorded, where anybody can compute a short fingerprint.
#include <string>
#include <string_view>

namespace zw {

// The hash of the bytes as 64 lower-case hexadecimal digits. Throws Error
// when the platform can't compute it.
std::string sha256_hex(std::string_view bytes);

}  // namespace zw
