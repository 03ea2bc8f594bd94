// Applies one of the two rewrites to files as a switch does (byte-order mark
// dropped, invalid UTF-8 replaced, the result checked the way RustDesk reads
// it), for the property tests.
//
//   zw_transform public FILE
//   zw_transform custom FILE RENDEZVOUS [RELAY [API [KEY]]]
//     writes the new text and one LF to standard output.
//   zw_transform --batch JOBS.json
//     JOBS.json is a list of {"in", "out", "transform", "profile"}; each
//     result goes to "out" (text and one LF), or a refusal or error to
//     "out" + ".err" as "uneditable: ..." or "error: ...". For "custom" the
//     entries it means to write go to "out" + ".expect" as
//     {"top": {key: value}, "options": {key: value}}.
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "common/errors.h"
#include "common/text.h"
#include "config/rewriting.h"
#include "config/verify.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string apply(const std::string& transform, const std::string& path, const zw::Profile& p) {
  const std::string text = zw::lf_line_ends(zw::decode_utf8_lossy(zw::strip_bom(read_file(path))));
  if (transform == "public") return zw::public_transform()(text);
  if (transform == "custom") return zw::custom_transform(p)(text);
  throw std::runtime_error("unknown transform " + transform);
}

int batch(const std::string& jobs_path) {
  const auto jobs = nlohmann::json::parse(read_file(jobs_path));
  for (const auto& job : jobs) {
    const std::string out = job.at("out");
    zw::Profile profile;
    if (job.contains("profile"))
      for (const auto& f : zw::PROFILE_FIELDS)
        if (job.at("profile").contains(f.name)) profile.*f.member = job.at("profile").at(f.name);
    if (job.at("transform") == "custom") {
      nlohmann::json expect = {{"top", nlohmann::json::object()}, {"options", nlohmann::json::object()}};
      for (const auto& [k, v] : zw::custom_top_entries(profile)) expect["top"][k] = zw::decode_utf8_lossy(v);
      for (const auto& [k, v] : zw::custom_option_entries(profile))
        expect["options"][k] = zw::decode_utf8_lossy(v);
      write_file(out + ".expect", expect.dump());
    }
    try {
      write_file(out, apply(job.at("transform"), job.at("in"), profile) + "\n");
    } catch (const zw::UneditableOptionsError& e) {
      write_file(out + ".err", std::string("uneditable: ") + e.what());
    } catch (const zw::Error& e) {
      write_file(out + ".err", std::string("error: ") + e.what());
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::string(argv[1]) == "--batch") return batch(argv[2]);
    if (argc < 3) {
      std::cerr << "usage: zw_transform public|custom FILE [RENDEZVOUS [RELAY [API [KEY]]]]\n"
                   "       zw_transform --batch JOBS.json\n";
      return 2;
    }
    zw::Profile profile;
    for (int i = 3; i < argc && i - 3 < 4; ++i) profile.*zw::PROFILE_FIELDS[i - 3].member = argv[i];
    std::cout << apply(argv[1], argv[2], profile) << '\n';
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << '\n';
    return 1;
  }
}
