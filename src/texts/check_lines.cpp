/*
 * Turns the facts of a server check and the verdict of a compliance check into text in the chosen
 * language. Small switches map roles, entry problems and outcomes to messages; check_line joins
 * these with the target, the detail and the timing, and check_text stacks such lines.
 * compliance_line builds its single sentence from a verdict and borrows this_computer_line for the
 * part about this computer being online. Nothing is kept between calls, and targets, redirect
 * locations and the system's words go through value_as, so the caller's `values` decides how they
 * appear.
 */
#include "texts/check_lines.h"

#include <cmath>
#include <vector>

#include "common/text.h"
#include "texts/confirm_lines.h"
#include "texts/note.h"
#include "texts/texts.h"

namespace zw {
namespace {

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// here when a role is added.
Msg check_role_msg(CheckRole role) {
  switch (role) {
    case CheckRole::rendezvous: return Msg::check_rendezvous;
    case CheckRole::key: return Msg::check_key;
    case CheckRole::relay: return Msg::check_relay;
    case CheckRole::api: return Msg::check_api;
  }
  // Reached only by a role that has no case above; without it such a value would run off the end
  // of the function, which is undefined behaviour.
  return Msg::check_rendezvous;
}

Msg entry_problem_msg(EntryProblem p) {
  switch (p) {
    case EntryProblem::space: return Msg::problem_space;
    case EntryProblem::no_host: return Msg::problem_no_host;
    case EntryProblem::bad_port: return Msg::problem_bad_port;
    case EntryProblem::bad_brackets: return Msg::problem_bad_brackets;
    case EntryProblem::bad_character: return Msg::problem_bad_character;
    case EntryProblem::not_ascii: return Msg::problem_not_ascii;
    // A missing scheme and a wrong one share one message, so the reader sees the same words for
    // both.
    case EntryProblem::no_scheme:
    case EntryProblem::bad_scheme: return Msg::problem_no_scheme;
  }
  return Msg::problem_no_host;
}

// Picks only the fixed part of the line. Whatever varies, such as an HTTP status, a redirect
// target or the system's words, is added by check_line, so an outcome that needs a number or a
// reason must get it there.
Msg check_outcome_msg(CheckOutcome o) {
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
    // Says only that the entry was not checked; the reason follows from `problem`, which
    // check_detail puts after the second colon.
    case CheckOutcome::bad_entry: return Msg::check_not_checked;
    case CheckOutcome::not_found: return Msg::check_not_found;
    case CheckOutcome::refused: return Msg::check_refused;
    case CheckOutcome::timed_out: return Msg::check_timed_out;
    case CheckOutcome::not_rustdesk: return Msg::check_not_rustdesk;
    case CheckOutcome::closed: return Msg::check_closed;
    case CheckOutcome::failed: return Msg::check_connect_failed;
  }
  // An outcome without a case reads the same as CheckOutcome::failed.
  return Msg::check_connect_failed;
}

// What follows the outcome after a colon: why the entry wasn't checked, where
// a redirect points (HTTP's own word, in every language), the system's words.
std::string check_detail(const ServerCheck& s, Language language, Values values) {
  // The first match wins: an entry problem hides a redirect location, and a location hides the
  // system's reason, so a line carries at most one detail.
  if (s.problem) return tr(entry_problem_msg(*s.problem), language);
  if (!s.location.empty()) return "Location: " + value_as(values, s.location);
  // The reason is a callable that gives its words for a language, so it is tested before it is
  // called. The empty string tells check_line to add no detail.
  return s.reason ? value_as(values, s.reason(language)) : std::string();
}

}  // namespace

// Builds the line left to right: role, target, outcome, HTTP status, detail, time. A target T with
// outcome api_status, status 404, no detail and 12.3 ms gives the role's name, " T: ", the
// outcome's words, " 404" and " (12 ms)".
std::string check_line(const ServerCheck& s, Language language, Values values) {
  std::string line = tr(check_role_msg(s.role), language);
  // The key is checked at the ID server, whose line names it.
  if (s.role != CheckRole::key) line += " " + value_as(values, s.target);
  line += ": " + tr(check_outcome_msg(s.outcome), language);
  // The number is tied to this one outcome, so a status recorded along with another outcome is not
  // shown.
  if (s.outcome == CheckOutcome::api_status && s.http_status) line += " " + std::to_string(*s.http_status);
  // The detail is fetched once and tested here, so that an empty one leaves no dangling colon.
  if (const std::string d = check_detail(s, language, values); !d.empty()) line += ": " + d;
  // The test is whether a time was measured, not whether it is above zero: 0.4 still prints "0
  // ms". lround rounds halves away from zero, so 12.5 becomes 13.
  if (s.round_trip_ms) line += " (" + std::to_string(static_cast<long>(std::lround(*s.round_trip_ms))) + " ms)";
  return line;
}

// Keeps the order of report.servers. With no servers and no this_computer the list stays empty and
// join_lines gets nothing to join.
std::string check_text(const CheckReport& report, Language language, Values values) {
  std::vector<std::string> lines;
  lines.reserve(report.servers.size());
  for (const ServerCheck& s : report.servers) lines.push_back(check_line(s, language, values));
  // Comes after the servers' lines and is there only when the report holds an answer about this
  // computer.
  if (report.this_computer) lines.push_back(this_computer_line(*report.this_computer, language, values));
  return join_lines(lines);
}

// Uses the same role and problem messages as check_line, so an entry refused before a check and
// one reported by it are described in the same words.
std::string entry_problem_text(CheckRole role, EntryProblem problem, Language language) {
  return tr(check_role_msg(role), language) + ": " + tr(entry_problem_msg(problem), language);
}

// A passed verdict returns from inside the switch. Each other kind only fills `why`, and all of
// them meet at the last line, which puts the failed prefix in front; a new failing kind therefore
// needs just a case that sets `why`.
std::string compliance_line(const ComplianceVerdict& v, Language language, Values values) {
  using Kind = ComplianceVerdict::Kind;
  // Converted once up front, so the cases below can join these as they are and must not pass them
  // through value_as again.
  const std::string path = value_as(values, v.path), server = value_as(values, v.server),
                    detail = value_as(values, v.detail);
  std::string why;
  switch (v.kind) {
    case Kind::passed:
      // The ID server is named only for own servers and only when there is one to name. The online
      // part depends on v.online alone, so it can follow any mode.
      return tr(Msg::compliance_passed, language) + ": " + mode_label(v.mode, language) +
             (v.mode == Mode::Custom && !server.empty() ? " (ID " + server + ")" : "") +
             (v.online ? "; " + this_computer_line(*v.online, language, values) : "");
    case Kind::interrupted:
      why = say({Msg::interrupted_run, v.time, "", {}}, language, values) + "; " + tr(Msg::starts_again_next, language);
      break;
    case Kind::unreadable:
      why = path + ": " + tr(Msg::not_readable, language) + " (" + detail + ")";
      break;
    case Kind::other_mode:
      why = path + ": " + mode_label(v.mode, language);
      // The brackets appear only when there is a detail, unlike the unreadable case above, which
      // prints them regardless.
      if (!detail.empty()) why += " (" + tr(Msg::rustdesk_cannot_read, language) + ": " + detail + ")";
      break;
    case Kind::no_config:
      why = tr(Msg::compliance_no_config, language);
      break;
    case Kind::not_installed:
      why = tr(Msg::compliance_not_installed, language);
      break;
    case Kind::key_left:
      why = path + ": " + tr(Msg::compliance_key_left, language);
      break;
    case Kind::other_server:
      // A dash takes the place of an empty server name, so the line does not end in a bare space.
      why = path + ": " + tr(Msg::compliance_other_server, language) + " " + (server.empty() ? "-" : server);
      break;
    case Kind::not_online:
      // `online` is optional, and dereferencing an empty one would be undefined behaviour, so a
      // verdict without it falls back to the general unknown-error words.
      why = v.online ? this_computer_line(*v.online, language, values) : tr(Msg::unknown_error, language);
      break;
  }
  return tr(Msg::compliance_failed, language) + ": " + why;
}

}  // namespace zw
