/*
 * Turns the wanted state into a CheckWanted and compares the machine with it. check_machine() goes
 * from the broadest obstacle to the narrowest: an interrupted run, a missing installation, each
 * existing copy's mode, then the server of the copy that counts and, if asked for, its online
 * answer. The first test that fails ends the check and gives the verdict.
 */
#include "ops/compliance.h"

#include "common/text.h"
#include "ops/flow.h"
#include "ops/status.h"
#include "runtime/interrupted.h"
#include "runtime/service_state.h"

namespace zw {
namespace {

struct HostPort {
  std::string host, port;
};
// "host", "host:port", "[v6]" or "[v6]:port"; a bare IPv6 address is all host.
HostPort split_host_port(std::string_view entry) {
  // "[::1]:21116" gives host "::1" and port "21116". Without brackets, a second colon marks an
  // IPv6 address, so "::1" stays whole.
  const std::string s = ascii_lower(trim(entry));
  if (!s.empty() && s.front() == '[') {
    const size_t close = s.find(']');
    if (close != std::string::npos) {
      HostPort hp{s.substr(1, close - 1), ""};
      if (close + 1 < s.size() && s[close + 1] == ':') hp.port = s.substr(close + 2);
      return hp;
    }
  }
  const size_t colon = s.find(':');
  if (colon == std::string::npos || s.find(':', colon + 1) != std::string::npos) return {s, ""};
  return {s.substr(0, colon), s.substr(colon + 1)};
}

}  // namespace

std::optional<CheckWanted> parse_check(std::string_view value) {
  if (value == "public") return CheckWanted{Mode::Public, ""};
  if (value == "custom") return CheckWanted{Mode::Custom, ""};
  constexpr std::string_view prefix = "custom=";
  if (value.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string server(value.substr(prefix.size()));
  const HostPort hp = split_host_port(server);
  // Refuses "custom=" and "custom=:21116", which name no host. Outer blanks need their own test,
  // as the split trims them away.
  if (hp.host.empty() || server != trim(server)) return std::nullopt;
  for (const char c : server)
    if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '\\') return std::nullopt;
  return CheckWanted{Mode::Custom, server};
}

CheckResult check_machine(Machine& m, const CheckWanted& wanted) {
  auto files = scan_config_files(m);
  const BuiltInSettings built_in = read_built_in_settings(m).value_or(BuiltInSettings{});
  apply_built_in(files, built_in);
  CheckResult result;
  using Kind = ComplianceVerdict::Kind;
  // Overwrites only the kind, path and detail, so a mode, time, server or online answer put into
  // the verdict before the call stays in it.
  const auto failed = [&](Kind kind, std::string path = "", std::string detail = "") {
    result.passed = false;
    result.verdict.kind = kind;
    result.verdict.path = std::move(path);
    result.verdict.detail = std::move(detail);
    return result;
  };
  const ConfigFileState* counts = copy_that_counts(files, read_service_state(m));
  result.server_in_effect = servers_in(counts, built_in).rendezvous;
  // A copy that doesn't exist counts as none from here on, but only after the server in effect was
  // read from it.
  if (counts && !counts->exists) counts = nullptr;
  if (const auto record = pending_stopped_record(m)) {
    result.interrupted_run = result.verdict.time = record->time;
    return failed(Kind::interrupted);
  }
  // Files written ahead of RustDesk's installation are right, but nothing
  // uses them yet: a dashboard must not show such a machine as done.
  if (rustdesk_absent(m)) return failed(Kind::not_installed);
  // The switch's own question (config/already.h), asked of every copy: in
  // the mode wanted, and for the copy that counts on the server wanted, so
  // a switch that would change nothing never meets a failed check.
  const bool own = wanted.mode == Mode::Custom;
  // The empty server stands for any, so copies other than the one that counts may name different
  // servers.
  const ServerRequest in_mode = own ? id_server_request("") : public_request({});
  for (const auto& f : files) {
    if (!f.exists) continue;
    if (f.failure) return failed(Kind::unreadable, f.path, *f.failure);
    if (!already_uses(f.view, built_in, in_mode)) {
      result.verdict.mode = f.mode;
      // The copy's mode is public, yet it doesn't meet the public request: that gets a verdict of
      // its own.
      if (!own && f.mode == Mode::Public && f.view.readable()) return failed(Kind::key_left, f.path);
      return failed(Kind::other_mode, f.path, f.view.readable() ? "" : f.view.parse_error);
    }
  }
  result.verdict.mode = wanted.mode;
  // Public needs no copy at all: with no existing file the loop finds nothing to object to.
  if (!own) {
    result.passed = true;
    return result;
  }
  if (!counts) return failed(Kind::no_config);
  result.verdict.server = result.server_in_effect;
  if (!already_uses(counts->view, built_in, id_server_request(wanted.server)))
    return failed(Kind::other_server, counts->path);
  // Asked last, so a machine that already failed on its files is never asked about.
  if (wanted.online) {
    Confirmation online;
    if (auto asked = ask_this_computer(m, result.server_in_effect)) {
      online = std::move(*asked);
    } else {
      online.server = result.server_in_effect;
      online.gap = ConfirmGap::no_program;
    }
    result.verdict.online = online;
    if (online.state != OnlineState::online) return failed(Kind::not_online, counts->path);
  }
  result.passed = true;
  return result;
}

}  // namespace zw
