#include "check/server_check.h"

#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "check/check_parts.h"
#include "check/entries.h"
#include "check/protocol.h"
#include "common/errors.h"
#include "texts/check_lines.h"

namespace zw {
namespace {

// No RustDesk peer can have this ID: IDs hold no spaces. Asking for a real
// peer would start a connection to it.
constexpr std::string_view NO_PEER_ID = "zielweiche key check";

// Messages a server may send before its answer (KeyExchange, ConfigUpdate);
// more than this many means it isn't answering.
constexpr int MAX_SKIPPED = 16;

// An Endpoint holds an IPv6 address without brackets, so they are put back to keep the port apart:
// "::1" and 21116 become "[::1]:21116".
std::string display(const Endpoint& e) {
  const bool v6 = e.host.find(':') != std::string::npos;
  return (v6 ? "[" + e.host + "]" : e.host) + ":" + std::to_string(e.port);
}

using check_parts::await_answer;
using check_parts::Closed;
using check_parts::Result;

// Runs `talk` on a fresh connection and turns every failure into a result.
template <typename Talk>
Result exchange(Machine& m, const Endpoint& e, Talk talk) {
  Result r;
  try {
    auto c = m.net.connect(e.host, e.port, CHECK_SECONDS);
    r = talk(*c);
  } catch (const NetError& err) {
    r = check_parts::network_failure(err);
  } catch (const Closed&) {
    r.outcome = CheckOutcome::closed;
  } catch (const rendezvous::NotRendezvous&) {
    r.outcome = CheckOutcome::not_rustdesk;
  } catch (const std::exception& err) {
    r = check_parts::described(CheckOutcome::failed, wording_of(err));
  }
  return r;
}

Result check_id_server(Machine& m, const Endpoint& e) {
  return exchange(m, e, [&m](Connection& c) {
    const double start = m.clock.monotonic_seconds();
    c.send(rendezvous::test_nat_request());
    await_answer(c, rendezvous::TEST_NAT_RESPONSE);
    return Result{CheckOutcome::id_server, (m.clock.monotonic_seconds() - start) * 1000.0};
  });
}

Result check_key(Machine& m, const Endpoint& e, const std::string& key) {
  return exchange(m, e, [&key](Connection& c) {
    c.send(rendezvous::punch_hole_request(NO_PEER_ID, key));
    const auto answer = await_answer(c, rendezvous::PUNCH_HOLE_RESPONSE);
    switch (answer.failure) {
      case rendezvous::ID_NOT_EXIST:
      case rendezvous::OFFLINE: return Result{CheckOutcome::key_accepted};
      case rendezvous::LICENSE_MISMATCH: return Result{CheckOutcome::key_rejected};
      default: return Result{CheckOutcome::key_unclear};
    }
  });
}

// A check to run, or the entry's problem.
struct Job {
  CheckRole role;
  // Threads work through a pointer into this variant, so it must not be reassigned before they are
  // joined.
  ParsedEntry entry;
  std::string given;  // the entry as the user wrote it, for a bad one
  // Written by the job's own thread and read only after the join.
  Result result;
};

}  // namespace

namespace check_parts {

// Waits for the first message that is not one a server sends unasked.
rendezvous::Message await_answer(Connection& c, int wanted) {
  // Bytes that came after the wanted message are lost with this local reader, so a connection is
  // good for one call; both checks ask a single question.
  rendezvous::Reader reader;
  int skipped = 0;
  for (;;) {
    // Takes out every complete message before receiving again: one receive may bring several, and
    // waiting for more could time out with the answer already in the buffer.
    while (const auto m = reader.next()) {
      if (m->member == wanted) return *m;
      // Sixteen other messages are let through; the seventeenth throws, which exchange reports as
      // not_rustdesk.
      if (++skipped > MAX_SKIPPED) throw rendezvous::NotRendezvous{};
    }
    const std::string bytes = c.receive();
    if (bytes.empty()) throw Closed{};
    reader.add(bytes);
  }
}

Result network_failure(const NetError& error) {
  switch (error.failure()) {
    case NetFailure::not_found: return {CheckOutcome::not_found};
    case NetFailure::refused: return {CheckOutcome::refused};
    case NetFailure::timed_out: return {CheckOutcome::timed_out};
    case NetFailure::certificate: return described(CheckOutcome::certificate, wording_of(error));
    case NetFailure::other: break;
  }
  return described(CheckOutcome::failed, wording_of(error));
}

Result described(CheckOutcome outcome, Wording reason) {
  Result r(outcome);
  r.reason = std::move(reason);
  return r;
}

}  // namespace check_parts

bool key_has_usual_form(std::string_view key) {
  // 32 bytes are ten groups of three, giving 40 characters, and two bytes over, giving three
  // characters and one '='. That makes 44, with the padding only at the end. The size test comes
  // first and keeps the positions after it in range.
  if (key.size() != 44 || key.substr(43) != "=" || key[42] == '=') return false;
  for (char c : key.substr(0, 43))
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'))
      return false;
  return true;
}

std::optional<Wording> entries_problem(const Profile& profile) {
  const Profile p = profile.trimmed();
  const std::pair<CheckRole, ParsedEntry> entries[] = {
      {CheckRole::rendezvous, parse_host_port(p.rendezvous, RENDEZVOUS_PORT)},
      {CheckRole::relay, p.relay.empty() ? ParsedEntry(Endpoint{}) : parse_host_port(p.relay, RELAY_PORT)},
      {CheckRole::api, p.api.empty() ? ParsedEntry(Endpoint{}) : parse_api_url(p.api)},
  };
  for (const auto& [role, entry] : entries)
    if (const auto* problem = std::get_if<EntryProblem>(&entry))
      return Wording([role = role, problem = *problem](Language language) {
        return entry_problem_text(role, problem, language);
      });
  return std::nullopt;
}

CheckReport check_servers(Machine& m, const Profile& entries) {
  const Profile p = entries.trimmed();
  std::vector<Job> jobs;
  jobs.push_back({CheckRole::rendezvous, parse_host_port(p.rendezvous, RENDEZVOUS_PORT), p.rendezvous, {}});
  if (!p.key.empty()) jobs.push_back({CheckRole::key, jobs[0].entry, p.rendezvous, {}});
  if (!p.relay.empty()) jobs.push_back({CheckRole::relay, parse_host_port(p.relay, RELAY_PORT), p.relay, {}});
  if (!p.api.empty()) jobs.push_back({CheckRole::api, parse_api_url(p.api), p.api, {}});

  // Every check at once, each bounded by CHECK_SECONDS: the whole check
  // takes as long as the slowest server, not their sum.
  std::vector<std::thread> threads;
  for (Job& job : jobs) {
    const auto* endpoint = std::get_if<Endpoint>(&job.entry);
    if (!endpoint) {
      job.result = {CheckOutcome::bad_entry};
      continue;
    }
    auto run = [&m, &job, endpoint, key = p.key, api = p.api] {
      switch (job.role) {
        case CheckRole::rendezvous: job.result = check_id_server(m, *endpoint); break;
        case CheckRole::key: job.result = check_key(m, *endpoint, key); break;
        case CheckRole::relay: job.result = check_parts::check_relay(m, *endpoint, key); break;
        case CheckRole::api: job.result = check_parts::check_api(m, api, *endpoint); break;
      }
    };
    try {
      threads.emplace_back(run);
    } catch (const std::system_error&) {
      run();  // no thread to be had: this one checks in turn
    }
  }
  for (auto& t : threads) t.join();

  CheckReport report;
  const bool id_server_ok = jobs[0].result.outcome == CheckOutcome::id_server;
  for (Job& job : jobs) {
    Result& r = job.result;
    // The key's answer comes from the ID server; when that one fails, it is
    // the ID server's line that says why.
    if (job.role == CheckRole::key && !id_server_ok) r = {CheckOutcome::key_skipped};
    ServerCheck s;
    s.role = job.role;
    s.outcome = r.outcome;
    s.round_trip_ms = r.round_trip_ms;
    s.http_status = r.http_status;
    s.location = std::move(r.location);
    s.reason = std::move(r.reason);
    if (const auto* endpoint = std::get_if<Endpoint>(&job.entry)) {
      s.target = display(*endpoint);
    } else {
      s.target = job.given;
      if (r.outcome == CheckOutcome::bad_entry) s.problem = std::get<EntryProblem>(job.entry);
    }
    report.servers.push_back(std::move(s));
  }
  // A warning, not a failure: a server may have been given a key of another form.
  if (!p.key.empty() && !key_has_usual_form(p.key)) {
    ServerCheck w;
    w.role = CheckRole::key;
    w.outcome = CheckOutcome::key_form;
    report.servers.push_back(std::move(w));
  }
  return report;
}

}  // namespace zw
