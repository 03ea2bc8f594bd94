/*
 * Hashes the bytes with one libcrypto call and spells the digest out as hexadecimal text.
 */
#include "platform/sha256.h"

#include <openssl/evp.h>

#include "common/errors.h"

namespace zw {

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) || size != 32)
    throw Error("SHA-256 is not available (OpenSSL)");
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    // High half first: the byte 0xAF gives 10, then 15, so "af".
    out += HEX[digest[i] >> 4];
    out += HEX[digest[i] & 15];
  }
  return out;
}

}  // namespace zw
