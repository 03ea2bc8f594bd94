// Times both rewrites on real-looking RustDesk2.toml texts of 100 KB and
// 10 MB and prints the figures next to their targets. It never fails on time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "config/rewriting.h"
#include "texts/language.h"

namespace {

// RustDesk's own layout, with the options table grown to the wanted size, a
// few multi-line values and the server keys spread through it.
std::string config_of_size(size_t bytes) {
  std::string s =
      "#local settings\n"
      "rendezvous_server = '198.51.100.7:21116'\n"
      "nat_type = 1\nserial = 0\nunlock_pin = '00ZmFrZQ=='\ntrusted_devices = ''\n\n"
      "[options]\n"
      "custom-rendezvous-server = '198.51.100.7'\n"
      "key = 'OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw='\n";
  for (size_t i = 0; s.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    if (i % 1000 == 0) {
      s += "note-" + n + " = '''\n[options]\nkey = 'in a string'\n\n'''\n";
    } else if (i % 5000 == 1) {
      s += "relay-server = 'relay.example'\n";
    } else if (i % 97 == 0) {
      s += "\n# comment " + n + "\n";
    } else {
      s += "option-" + n + " = 'value " + n + " with some text to make it realistic'\n";
    }
  }
  s += "\n[socks]\nproxy = '127.0.0.1:1080'\nusername = 'ann'\npassword = '00c2VjcmV0'\n";
  return s;
}

// Seconds per call: the fastest of the calls made in about a second (at
// least five). The fastest call is the one least disturbed by whatever else
// the machine is doing, at either size alike.
double seconds_per_call(const std::function<void()>& f) {
  using clock = std::chrono::steady_clock;
  f();  // warm-up
  double best = 1e9, total = 0;
  for (int calls = 0; calls < 5 || total < 1.0; ++calls) {
    const auto start = clock::now();
    f();
    const double s = std::chrono::duration<double>(clock::now() - start).count();
    best = std::min(best, s);
    total += s;
  }
  return best;
}

}  // namespace

int main() {
  const zw::Profile profile{"192.0.2.10:21116", "192.0.2.20", "https://api.example", "abc="};
  struct Transform {
    const char* name;
    std::function<std::string(const std::string&)> apply;
  } transforms[] = {
      {"own servers", [&](const std::string& t) { return zw::insert_custom_server_settings(t, profile); }},
      {"public", [](const std::string& t) { return zw::public_server_config(t); }},
  };
  const size_t small = 100 * 1024, large = 10 * 1024 * 1024;
  const std::string small_text = config_of_size(small), large_text = config_of_size(large);
  bool ok = true;
  std::printf("%-12s %-9s %12s %12s\n", "rewrite", "size", "time", "per MB");
  for (const auto& t : transforms) {
    volatile size_t sink = 0;
    const double s_small = seconds_per_call([&] { sink = sink + t.apply(small_text).size(); });
    const double s_large = seconds_per_call([&] { sink = sink + t.apply(large_text).size(); });
    const double mb_small = static_cast<double>(small_text.size()) / (1024 * 1024);
    const double mb_large = static_cast<double>(large_text.size()) / (1024 * 1024);
    const double per_small = s_small / mb_small, per_large = s_large / mb_large;
    const double ratio = per_large / per_small;
    std::printf("%-12s %-9s %9.3f ms %9.2f ms\n", t.name, "100 KB", s_small * 1e3, per_small * 1e3);
    std::printf("%-12s %-9s %9.3f ms %9.2f ms\n", t.name, "10 MB", s_large * 1e3, per_large * 1e3);
    std::printf("  10 MB in %.3f s, target well under 1 s: %s\n", s_large,
                s_large < 0.5 ? "ok" : "MISSED");
    std::printf("  per MB at 10 MB / at 100 KB = %.2fx, target <= 1.50x: %s\n", ratio,
                ratio <= 1.5 ? "ok" : "MISSED");
    ok = ok && s_large < 0.5 && ratio <= 1.5;
  }
  std::printf("%s\n", ok ? "all targets met" : "some targets missed");
  return 0;
}
