/*
 * Words the result of asking an ID server whether this computer is online, and the outcome of
 * putting a switch back. confirmation_lines serves the wait after a switch and this_computer_line
 * the checks; both turn to confirmation_reason when the state is unknown, so the explanation is
 * the same in either place. The functions only read the facts they are given and keep no state.
 */
#include "texts/confirm_lines.h"

#include "texts/fill.h"
#include "texts/texts.h"

namespace zw {
namespace {

Msg query_text(OnlineUnknown why) {
  switch (why) {
    case OnlineUnknown::not_found: return Msg::confirm_not_found;
    case OnlineUnknown::refused: return Msg::confirm_refused;
    case OnlineUnknown::silent: return Msg::confirm_silent;
    case OnlineUnknown::closed: return Msg::confirm_closed;
    case OnlineUnknown::garbage: return Msg::confirm_garbage;
    case OnlineUnknown::own_machine: return Msg::confirm_own_machine;
    case OnlineUnknown::no_port: return Msg::confirm_no_port;
    // confirmation_reason handles this value itself before calling here, so the general message is
    // a fallback.
    case OnlineUnknown::failed: break;
  }
  return Msg::unknown_error;
}

}  // namespace

// Works on characters without checking that they are digits; an empty ID gives an empty string.
std::string grouped_id(std::string_view id) {
  std::string out;
  for (size_t i = 0; i < id.size(); ++i) {
    // A space goes in wherever the number of characters left is a multiple of three. For
    // "1234567890" that is at i = 1, 4 and 7 (9, 6 and 3 left), giving "1 234 567 890". Testing i
    // first keeps "123456789" from starting with a space.
    if (i && (id.size() - i) % 3 == 0) out += ' ';
    out += id[i];
  }
  return out;
}

std::string confirmation_reason(const Confirmation& c, Language language, Values values) {
  const std::string reason = c.reason ? value_as(values, c.reason(language)) : std::string();
  // The gap is judged before the query: each named gap returns its own message, and only
  // ConfirmGap::none goes on to what the network said.
  switch (c.gap) {
    case ConfirmGap::no_id:
      // Only a read that could not be started has a reason to quote; a timeout has its own
      // message, and other failures read as having no ID.
      if (c.id_read == IdReadFailure::not_started)
        return tr_filled(Msg::confirm_get_id_not_started, language, {{"reason", reason}});
      return tr(c.id_read == IdReadFailure::timed_out ? Msg::confirm_get_id_timed_out : Msg::confirm_no_id,
                language);
    case ConfirmGap::no_program: return tr(Msg::confirm_no_program, language);
    case ConfirmGap::unsafe_program: return tr(Msg::confirm_unsafe_program, language);
    case ConfirmGap::no_server: return tr(Msg::confirm_no_server, language);
    case ConfirmGap::kept: return tr(Msg::confirm_kept, language);
    case ConfirmGap::none: break;
  }
  // A failure of the network's own is said in its words.
  if (!c.query || *c.query == OnlineUnknown::failed) return reason.empty() ? tr(Msg::unknown_error, language) : reason;
  // Every query message gets both server and port, whichever of them its text uses.
  return tr_filled(query_text(*c.query), language,
                   {{"server", value_as(values, c.server)}, {"port", std::to_string(c.port)}});
}

std::vector<std::string> confirmation_lines(const Confirmation& c, Language language, Values values) {
  std::vector<std::string> lines;
  const std::string server = value_as(values, c.server);
  const std::string id = grouped_id(c.id);
  // An empty id_before means no change to report. This line is independent of the state, so it can
  // precede any of the three endings.
  if (!c.id_before.empty())
    lines.push_back(tr_filled(Msg::confirm_id_changed, language, {{"before", grouped_id(c.id_before)}, {"id", id}}));
  switch (c.state) {
    case OnlineState::online:
      lines.push_back(tr_filled(Msg::confirm_online, language,
                                {{"server", server}, {"id", id}, {"seconds", std::to_string(c.seconds)}}));
      break;
    case OnlineState::not_online:
      lines.push_back(
          tr_filled(Msg::confirm_not_online, language, {{"server", server}, {"seconds", std::to_string(c.seconds)}}));
      break;
    case OnlineState::unknown:
      // An unknown state gives the reason and no seconds, unlike the two above.
      lines.push_back(
          tr_filled(Msg::confirm_unknown, language, {{"reason", confirmation_reason(c, language, values)}}));
      break;
  }
  return lines;
}

std::string this_computer_line(const Confirmation& c, Language language, Values values) {
  // The ID may be missing, for instance when it could not be read, so a wording without a number
  // stands in for it.
  const std::string who = c.id.empty() ? tr(Msg::this_computer_no_id, language)
                                       : tr_filled(Msg::this_computer, language, {{"id", grouped_id(c.id)}});
  const std::string server = value_as(values, c.server);
  switch (c.state) {
    case OnlineState::online: return who + ": " + tr_filled(Msg::this_computer_online, language, {{"server", server}});
    case OnlineState::not_online:
      return who + ": " + tr_filled(Msg::this_computer_not_registered, language, {{"server", server}});
    case OnlineState::unknown: break;
  }
  // Unknown, and any state without a case above, ends here with the reason.
  return who + ": " +
         tr_filled(Msg::this_computer_unknown, language, {{"reason", confirmation_reason(c, language, values)}});
}

std::string put_back_line(const std::optional<std::string>& servers, Language language, Values values) {
  // Three cases: nothing known gives a general wording, an empty string the public servers, and
  // other text the server itself. The test for a value has to come first, because the next one
  // dereferences it.
  const std::string on = !servers         ? tr(Msg::put_back_before, language)
                         : servers->empty() ? tr(Msg::put_back_public, language)
                                            : value_as(values, *servers);
  return tr_filled(Msg::put_back_done, language, {{"servers", on}});
}

// The reason may be unset, so it is tested before being called, and the unknown-error words fill
// the gap.
std::string put_back_failed_line(const Wording& reason, Language language, Values values) {
  return tr_filled(Msg::put_back_failed, language,
                   {{"reason", reason ? value_as(values, reason(language)) : tr(Msg::unknown_error, language)}});
}

}  // namespace zw
