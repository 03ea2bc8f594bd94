#include "platform/sha256.h"

#include <windows.h>
#include <bcrypt.h>

#include "common/errors.h"
#include "platform/system_dll_win.h"

namespace zw {
namespace {

using OpenProvider = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE*, LPCWSTR, LPCWSTR, ULONG);
using HashOnce = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, PUCHAR, ULONG, PUCHAR, ULONG, PUCHAR, ULONG);

// bcrypt.dll is no KnownDLL: importing it would let a planted copy beside
// the program load first, so it comes from the system folder when needed.
struct Sha256Provider {
  HashOnce hash = nullptr;
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  Sha256Provider() {
    const auto open = system_function<OpenProvider>(L"bcrypt.dll", "BCryptOpenAlgorithmProvider");
    hash = system_function<HashOnce>(L"bcrypt.dll", "BCryptHash");
    if (!open || !hash || open(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0) algorithm = nullptr;
  }
};

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  // Opened once and kept: the provider may be used from several threads.
  static const Sha256Provider provider;
  if (!provider.algorithm) throw Error("SHA-256 is not available (bcrypt.dll)");
  if (bytes.size() > 0xFFFFFFFFu) throw Error("too large to hash");
  UCHAR digest[32];
  const NTSTATUS status = provider.hash(provider.algorithm, nullptr, 0,
                                        reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                                        static_cast<ULONG>(bytes.size()), digest, sizeof digest);
  if (status < 0) throw Error("SHA-256 failed (NTSTATUS " + std::to_string(static_cast<long>(status)) + ")");
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (const UCHAR b : digest) {
    out += HEX[b >> 4];
    out += HEX[b & 15];
  }
  return out;
}

}  // namespace zw
