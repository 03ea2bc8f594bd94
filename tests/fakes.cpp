/*
 * Gives each test a temporary folder of its own and a machine whose environment points into it,
 * and encodes settings files for it. The file helpers of TestMachine work on the disk directly,
 * past the fault injector, so they are neither recorded in its calls nor failed by its rules.
 */
#include "fakes.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zw::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  static std::mt19937_64 rng{std::random_device{}()};
  const fs::path base = fs::temp_directory_path();
  for (;;) {
    fs::path p = base / ("zw-test-" + std::to_string(rng() % 1000000000ULL));
    std::error_code ec;
    // True only when this call made the folder; a name already taken gives false and another
    // number is tried.
    if (fs::create_directory(p, ec)) {
      path_ = p.string();
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

std::string base64(std::string_view bytes) {
  static constexpr char DIGITS[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Three bytes make four digits, missing ones count as zero and show as '=': the single byte
    // 0x4D gives 19 and 16, "TQ==".
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
    out += DIGITS[(n >> 18) & 63];
    out += DIGITS[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? DIGITS[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? DIGITS[n & 63] : '=';
  }
  return out;
}

std::string built_in_file(const std::string& json) {
  return base64(std::string(64, '\0') + json) + "\n";
}

TestMachine::TestMachine() {
  env.vars["LOCALAPPDATA"] = root / "Local";
  env.vars["APPDATA"] = root / "Roaming";
  env.vars["SystemRoot"] = root / "Windows";
  env.vars["ProgramData"] = root / "ProgramData";
  env.vars["ProgramFiles"] = root / "Program Files";
  // As on Windows: only administrators may change what lies in Program Files.
  fs.admin_only_folders.insert(file("Program Files/RustDesk"));
}

// Splits at either slash, drops empty pieces and joins with path_join; "" gives the root. The
// spelling matters, as admin_only_folders is compared by exact text.
std::string TestMachine::file(std::string_view relative) const {
  std::string p = root.path();
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = relative.size();
    if (end > start) p = path_join(p, relative.substr(start, end - start));
    start = end + 1;
  }
  return p;
}

void TestMachine::write(const std::string& path, const std::string& bytes) {
  // Before :: the name fs means the namespace alias, not the member fs.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A missing file reads as "", so only exists() tells it from an empty one.
std::string TestMachine::read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TestMachine::exists(const std::string& path) { return fs::exists(fs::path(path)); }

}  // namespace zw::test
