#include "check/server_check.h"

#include <cmath>
#include <exception>
#include <system_error>
#include <thread>

#include "check/check_parts.h"
#include "check/entries.h"
#include "check/protocol.h"
#include "common/errors.h"
#include "common/text.h"
#include "texts/texts.h"

namespace zw {
namespace {

// No RustDesk peer can have this ID: IDs hold no spaces. Asking for a real
// peer would start a connection to it.
constexpr std::string_view NO_PEER_ID = "zielweiche key check";

// Messages a server may send before its answer (KeyExchange, ConfigUpdate);
// more than this many means it isn't answering.
constexpr int MAX_SKIPPED = 16;

Msg role_label(CheckRole role) {
  switch (role) {
    case CheckRole::rendezvous: return Msg::check_rendezvous;
    case CheckRole::key: return Msg::check_key;
    case CheckRole::relay: return Msg::check_relay;
    case CheckRole::api: return Msg::check_api;
  }
  return Msg::check_rendezvous;
}

Msg problem_text(EntryProblem p) {
  switch (p) {
    case EntryProblem::space: return Msg::problem_space;
    case EntryProblem::no_host: return Msg::problem_no_host;
    case EntryProblem::bad_port: return Msg::problem_bad_port;
    case EntryProblem::bad_brackets: return Msg::problem_bad_brackets;
    case EntryProblem::bad_character: return Msg::problem_bad_character;
    case EntryProblem::not_ascii: return Msg::problem_not_ascii;
    case EntryProblem::no_scheme:
    case EntryProblem::bad_scheme: return Msg::problem_no_scheme;
  }
  return Msg::problem_no_host;
}

Msg outcome_text(CheckOutcome o) {
  switch (o) {
    case CheckOutcome::id_server: return Msg::check_id_server;
    case CheckOutcome::relay_forwards: return Msg::check_relay_forwards;
    case CheckOutcome::relay_key_rejected: return Msg::check_relay_key_rejected;
    case CheckOutcome::relay_needs_key: return Msg::check_relay_needs_key;
    case CheckOutcome::relay_no_forward: return Msg::check_relay_no_forward;
    case CheckOutcome::not_relay: return Msg::check_not_relay;
    case CheckOutcome::api_answers: return Msg::check_api_answers;
    case CheckOutcome::api_status: return Msg::check_api_status;
    case CheckOutcome::not_api: return Msg::check_not_api;
    case CheckOutcome::certificate: return Msg::check_certificate;
    case CheckOutcome::key_accepted: return Msg::check_key_accepted;
    case CheckOutcome::key_rejected: return Msg::check_key_rejected;
    case CheckOutcome::key_unclear: return Msg::check_key_unclear;
    case CheckOutcome::key_skipped: return Msg::check_key_skipped;
    case CheckOutcome::key_form: return Msg::check_key_form;
    case CheckOutcome::bad_entry: return Msg::check_not_checked;
    case CheckOutcome::not_found: return Msg::check_not_found;
    case CheckOutcome::refused: return Msg::check_refused;
    case CheckOutcome::timed_out: return Msg::check_timed_out;
    case CheckOutcome::not_rustdesk: return Msg::check_not_rustdesk;
    case CheckOutcome::closed: return Msg::check_closed;
    case CheckOutcome::failed: return Msg::check_connect_failed;
  }
  return Msg::check_connect_failed;
}

std::string display(const Endpoint& e) {
  const bool v6 = e.host.find(':') != std::string::npos;
  return (v6 ? "[" + e.host + "]" : e.host) + ":" + std::to_string(e.port);
}

using check_parts::Result;

// The server closed the connection before its answer.
struct Closed {};

// Waits for the first message that is not one a server sends unasked.
rendezvous::Message await_answer(Connection& c, int wanted) {
  rendezvous::Reader reader;
  int skipped = 0;
  for (;;) {
    while (const auto m = reader.next()) {
      if (m->member == wanted) return *m;
      if (++skipped > MAX_SKIPPED) throw rendezvous::NotRendezvous{};
    }
    const std::string bytes = c.receive();
    if (bytes.empty()) throw Closed{};
    reader.add(bytes);
  }
}

// Runs `talk` on a fresh connection and turns every failure into a result.
template <typename Talk>
Result exchange(Machine& m, const Endpoint& e, Language language, Talk talk) {
  Result r;
  try {
    auto c = m.net.connect(e.host, e.port, CHECK_SECONDS);
    r = talk(*c);
  } catch (const NetError& err) {
    r = check_parts::network_failure(err, language);
  } catch (const Closed&) {
    r.outcome = CheckOutcome::closed;
  } catch (const rendezvous::NotRendezvous&) {
    r.outcome = CheckOutcome::not_rustdesk;
  } catch (const std::exception& err) {
    r.outcome = CheckOutcome::failed;
    r.detail = message_in(err, language);
  }
  return r;
}

Result check_id_server(Machine& m, const Endpoint& e, Language language) {
  return exchange(m, e, language, [&m](Connection& c) {
    const double start = m.clock.monotonic_seconds();
    c.send(rendezvous::test_nat_request());
    await_answer(c, rendezvous::TEST_NAT_RESPONSE);
    return Result{CheckOutcome::id_server, (m.clock.monotonic_seconds() - start) * 1000.0, "", std::nullopt};
  });
}

Result check_key(Machine& m, const Endpoint& e, const std::string& key, Language language) {
  return exchange(m, e, language, [&key](Connection& c) {
    c.send(rendezvous::punch_hole_request(NO_PEER_ID, key));
    const auto answer = await_answer(c, rendezvous::PUNCH_HOLE_RESPONSE);
    switch (answer.failure) {
      case rendezvous::ID_NOT_EXIST:
      case rendezvous::OFFLINE: return Result{CheckOutcome::key_accepted, std::nullopt, "", std::nullopt};
      case rendezvous::LICENSE_MISMATCH: return Result{CheckOutcome::key_rejected, std::nullopt, "", std::nullopt};
      default: return Result{CheckOutcome::key_unclear, std::nullopt, "", std::nullopt};
    }
  });
}

// A check to run, or the entry's problem.
struct Job {
  CheckRole role;
  ParsedEntry entry;
  std::string given;  // the entry as the user wrote it, for a bad one
  Result result;
};

}  // namespace

namespace check_parts {

Result network_failure(const NetError& error, Language language) {
  switch (error.failure()) {
    case NetFailure::not_found: return {CheckOutcome::not_found, std::nullopt, "", std::nullopt};
    case NetFailure::refused: return {CheckOutcome::refused, std::nullopt, "", std::nullopt};
    case NetFailure::timed_out: return {CheckOutcome::timed_out, std::nullopt, "", std::nullopt};
    case NetFailure::certificate: return {CheckOutcome::certificate, std::nullopt, message_in(error, language), std::nullopt};
    case NetFailure::other: break;
  }
  return {CheckOutcome::failed, std::nullopt, message_in(error, language), std::nullopt};
}

}  // namespace check_parts

bool ServerCheck::passed() const {
  switch (outcome) {
    case CheckOutcome::id_server:
    case CheckOutcome::relay_forwards:
    case CheckOutcome::api_answers:
    case CheckOutcome::key_accepted:
    case CheckOutcome::key_form: return true;
    default: return false;
  }
}

bool CheckReport::passed() const {
  for (const auto& s : servers)
    if (!s.passed()) return false;
  return true;
}

std::string CheckReport::text() const {
  std::vector<std::string> lines;
  for (const auto& s : servers) lines.push_back(s.text);
  return join_lines(lines);
}

bool key_has_usual_form(std::string_view key) {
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
        return tr(role_label(role), language) + ": " + tr(problem_text(problem), language);
      });
  return std::nullopt;
}

CheckReport check_servers(Machine& m, const Profile& entries, Language language) {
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
      job.result = {CheckOutcome::bad_entry, std::nullopt, tr(problem_text(std::get<EntryProblem>(job.entry)), language),
                    std::nullopt};
      continue;
    }
    auto run = [&m, &job, endpoint, key = p.key, api = p.api, language] {
      switch (job.role) {
        case CheckRole::rendezvous: job.result = check_id_server(m, *endpoint, language); break;
        case CheckRole::key: job.result = check_key(m, *endpoint, key, language); break;
        case CheckRole::relay: job.result = check_parts::check_relay(m, *endpoint, key, language); break;
        case CheckRole::api: job.result = check_parts::check_api(m, api, *endpoint, language); break;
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
    if (job.role == CheckRole::key && !id_server_ok) r = {CheckOutcome::key_skipped, std::nullopt, "", std::nullopt};
    const auto* endpoint = std::get_if<Endpoint>(&job.entry);
    ServerCheck s{job.role, endpoint ? display(*endpoint) : job.given, r.outcome, r.round_trip_ms, r.http_status, ""};
    std::string line = tr(role_label(job.role), language);
    if (job.role != CheckRole::key) line += " " + s.target;
    line += ": " + tr(outcome_text(r.outcome), language);
    if (r.outcome == CheckOutcome::api_status && r.http_status) line += " " + std::to_string(*r.http_status);
    if (!r.detail.empty()) line += ": " + r.detail;
    if (r.round_trip_ms) line += " (" + std::to_string(static_cast<long>(std::lround(*r.round_trip_ms))) + " ms)";
    s.text = line;
    report.servers.push_back(std::move(s));
  }
  // A warning, not a failure: a server may have been given a key of another form.
  if (!p.key.empty() && !key_has_usual_form(p.key)) {
    ServerCheck w{CheckRole::key, "", CheckOutcome::key_form, std::nullopt, std::nullopt, ""};
    w.text = tr(Msg::check_key, language) + ": " + tr(Msg::check_key_form, language);
    report.servers.push_back(std::move(w));
  }
  return report;
}

}  // namespace zw
