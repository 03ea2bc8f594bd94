#include "texts/backup_lines.h"

#include <algorithm>

#include "common/text.h"
#include "texts/fill.h"
#include "texts/texts.h"

namespace zw {
namespace {

// "2026-07-07 09:05:03"
constexpr size_t TIME_COLUMNS = 19;
// A column of servers is never cut narrower: a cut name still says which.
constexpr size_t MIN_SERVER_COLUMNS = 8;

size_t columns(std::string_view text) {
  size_t n = 0;
  for (size_t pos = 0; pos < text.size(); ++n) next_code_point(text, pos);
  return n;
}

// `text` cut to `width` columns, the program's one ellipsis marking the cut.
std::string fit(const std::string& text, size_t width) {
  if (columns(text) <= width) return text;
  std::string out;
  size_t pos = 0;
  for (size_t n = 0; n + 1 < width && pos < text.size(); ++n) {
    const size_t start = pos;
    next_code_point(text, pos);
    out.append(text, start, pos - start);
  }
  return out + "\u2026";
}

std::string padded(const std::string& text, size_t width) {
  const size_t n = columns(text);
  return n >= width ? text : text + std::string(width - n, ' ');
}

std::string right_aligned(const std::string& text, size_t width) {
  const size_t n = columns(text);
  return n >= width ? text : std::string(width - n, ' ') + text;
}

// Servers as a column of the listing names them: the header says what they
// are, so an ID server stands alone; "public servers", or "?" for nothing.
std::string servers_cell(const std::optional<std::string>& id_server, Language language) {
  if (!id_server) return "?";
  return id_server->empty() ? tr(Msg::action_public, language) : shown(*id_server);
}

// The switch a set's run made, as its column says it.
std::string switch_cell(const BackupSet& s, Language language) {
  switch (s.action) {
    case Operation::Public: return servers_cell("", language);
    case Operation::Custom: return s.servers ? servers_cell(*s.servers, language) : action_name(s.action, language);
    case Operation::Undo:
    case Operation::Restart: break;
  }
  // The undo's word comes first; the short word for the public servers
  // leaves the column room for a server's name.
  std::string text = action_name(s.action, language);
  if (s.servers) text += ": " + (s.servers->empty() ? tr(Msg::servers_public, language) : shown(*s.servers));
  return text;
}

// The columns, each as wide as its widest cell or header; the two naming
// servers share what the line leaves them, the wider one cut first.
struct Columns {
  size_t number = 0, sw = 0, restores = 0, files = 0;
};

// What a restore brings back: a set nobody vouches for is never restored,
// and says so in its place.
std::string restores_cell(const BackupSet& s, Language language) {
  return s.unvouched ? "(" + tr(Msg::unvouched_mark, language) + ")" : servers_cell(s.restores, language);
}

Columns columns_for(const std::vector<BackupSet>& sets, Language language) {
  Columns c;
  c.number = std::max(columns(tr(Msg::column_number, language)), std::to_string(sets.size()).size());
  c.sw = columns(tr(Msg::column_switched_to, language));
  c.restores = columns(tr(Msg::column_restores, language));
  c.files = columns(tr(Msg::column_files, language));
  for (const BackupSet& s : sets) {
    c.sw = std::max(c.sw, columns(switch_cell(s, language)));
    c.restores = std::max(c.restores, columns(restores_cell(s, language)));
    c.files = std::max(c.files, std::to_string(s.files.size()).size());
  }
  const size_t fixed = c.number + 2 + TIME_COLUMNS + 2 + 2 + 2 + c.files;
  const size_t room = LISTING_COLUMNS > fixed + 2 * MIN_SERVER_COLUMNS ? LISTING_COLUMNS - fixed : 2 * MIN_SERVER_COLUMNS;
  while (c.sw + c.restores > room) --(c.sw >= c.restores ? c.sw : c.restores);
  return c;
}

std::string line_of(const Columns& c, const std::string& number, const std::string& time, const std::string& sw,
                    const std::string& restores, const std::string& files) {
  return right_aligned(number, c.number) + "  " + padded(time, TIME_COLUMNS) + "  " + padded(fit(sw, c.sw), c.sw) +
         "  " + padded(fit(restores, c.restores), c.restores) + "  " + right_aligned(files, c.files);
}

}  // namespace

Msg action_msg(Operation action) {
  switch (action) {
    case Operation::Public: return Msg::action_public;
    case Operation::Undo: return Msg::action_undo;
    case Operation::Restart: return Msg::restart;
    case Operation::Custom: break;
  }
  return Msg::action_custom;
}

std::string action_name(Operation action, Language language) { return tr(action_msg(action), language); }

std::string servers_used(const std::optional<std::string>& id_server, Language language, Values values) {
  if (!id_server) return "?";
  if (id_server->empty()) return tr(Msg::action_public, language);
  return tr(Msg::action_custom, language) + " " + value_as(values, *id_server);
}

std::string file_count(size_t n, Language language) {
  return tr_filled(n == 1 ? Msg::one_file : Msg::files_count, language, {{"n", std::to_string(n)}});
}

std::string backup_set_header(const std::vector<BackupSet>& sets, Language language) {
  const Columns c = columns_for(sets, language);
  return line_of(c, tr(Msg::column_number, language), tr(Msg::column_time, language),
                 tr(Msg::column_switched_to, language), tr(Msg::column_restores, language),
                 tr(Msg::column_files, language));
}

std::vector<std::string> backup_set_lines(const std::vector<BackupSet>& sets, Language language) {
  const Columns c = columns_for(sets, language);
  std::vector<std::string> lines;
  for (size_t i = 0; i < sets.size(); ++i) {
    const BackupSet& s = sets[i];
    lines.push_back(line_of(c, std::to_string(i + 1), shown(s.time), switch_cell(s, language),
                            restores_cell(s, language), std::to_string(s.files.size())));
  }
  return lines;
}

std::string switched_to(const BackupSet& set, Language language) {
  if (set.action == Operation::Undo) return tr(Msg::before_undo, language);
  const std::string servers = set.action == Operation::Public ? servers_used("", language)
                              : set.servers                    ? servers_used(*set.servers, language)
                                                               : action_name(set.action, language);
  return tr_filled(Msg::before_switch_to, language, {{"servers", servers}});
}

std::string now_uses_line(const std::optional<std::string>& id_server, Language language, Values values) {
  return tr_filled(Msg::now_uses, language, {{"servers", servers_used(id_server, language, values)}});
}

}  // namespace zw
