#include "texts/backup_lines.h"

#include <algorithm>

#include "common/text.h"
#include "texts/fill.h"
#include "texts/texts.h"

namespace zw {
namespace {

size_t columns(std::string_view text) {
  size_t n = 0;
  for (size_t pos = 0; pos < text.size(); ++n) next_code_point(text, pos);
  return n;
}

// `text` cut to `width` columns, "..." marking the cut.
std::string fit(const std::string& text, size_t width) {
  if (columns(text) <= width) return text;
  std::string out;
  size_t pos = 0;
  for (size_t n = 0; n + 3 < width && pos < text.size(); ++n) {
    const size_t start = pos;
    next_code_point(text, pos);
    out.append(text, start, pos - start);
  }
  return out + "...";
}

std::string padded(const std::string& text, size_t width) {
  const size_t n = columns(text);
  return n >= width ? text : text + std::string(width - n, ' ');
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

std::string servers_shown(const BackupSet& set, Language language) {
  if (set.servers) return set.servers->empty() ? tr(Msg::servers_public, language) : shown(*set.servers);
  return set.action == Operation::Public ? tr(Msg::servers_public, language) : "?";
}

std::string file_count(size_t n, Language language) {
  return tr_filled(n == 1 ? Msg::one_file : Msg::files_count, language, {{"n", std::to_string(n)}});
}

// Columns the reader can scan: number, time, action and servers each padded
// to the widest in the list; the servers cut so no line passes the limit.
std::vector<std::string> backup_set_lines(const std::vector<BackupSet>& sets, Language language) {
  const size_t number_width = std::to_string(sets.size()).size();
  size_t action_width = 0, servers_width = 0, count_width = 0;
  for (const BackupSet& s : sets) {
    action_width = std::max(action_width, columns(action_name(s.action, language)));
    servers_width = std::max(servers_width, columns(servers_shown(s, language)));
    count_width = std::max(count_width, columns(file_count(s.files.size(), language)));
  }
  // A set nobody vouches for says so at the end of its line.
  const std::string mark = "  (" + tr(Msg::unvouched_mark, language) + ")";
  size_t mark_width = 0;
  for (const BackupSet& s : sets)
    if (s.unvouched) mark_width = columns(mark);
  const size_t fixed = number_width + 2 + 19 + 2 + action_width + 2 + 2 + count_width + mark_width;
  servers_width = std::min(servers_width, LISTING_COLUMNS > fixed + 3 ? LISTING_COLUMNS - fixed : 3);
  std::vector<std::string> lines;
  for (size_t i = 0; i < sets.size(); ++i) {
    const BackupSet& s = sets[i];
    const std::string number = std::to_string(i + 1);
    lines.push_back(std::string(number_width - number.size(), ' ') + number + "  " + padded(shown(s.time), 19) +
                    "  " + padded(action_name(s.action, language), action_width) + "  " +
                    padded(fit(servers_shown(s, language), servers_width), servers_width) + "  " +
                    (s.unvouched ? padded(file_count(s.files.size(), language), count_width) + mark
                                 : file_count(s.files.size(), language)));
  }
  return lines;
}

std::string switched_to(const BackupSet& set, Language language) {
  std::string text = action_name(set.action, language);
  if (set.action == Operation::Custom && set.servers && !set.servers->empty()) text += ", " + shown(*set.servers);
  return text;
}

}  // namespace zw
