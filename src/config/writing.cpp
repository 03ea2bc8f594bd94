#include "config/writing.h"

#include <cstdio>

#include "common/errors.h"
#include "common/path.h"
#include "common/text.h"
#include "common/file_io.h"
#include "env/locations.h"
#include "env/settings.h"
#include "texts/texts.h"

namespace zw {
namespace {

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

bool is_edge_char(char c) { return c == '\\' || c == ':' || c == PATH_SEP; }

// The text with every CR LF and lone CR as LF, the form every text has inside
// the program; otherwise a CR passed through a transform would reach the disk
// as CR CR LF.
std::string with_lf_line_ends(const std::string& text) {
  if (text.find('\r') == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

// Enough for any number of runs in one second; past it something is wrong
// with the folder, and saying so beats looping.
constexpr int MAX_BACKUPS_PER_SECOND = 10000;

}  // namespace

std::string backup_safe_name(std::string_view path) {
  size_t begin = 0, end = path.size();
  while (begin < end && is_edge_char(path[begin])) ++begin;
  while (end > begin && is_edge_char(path[end - 1])) --end;
  std::string out;
  bool in_run = false;
  // Bytes of a multi-byte UTF-8 character are never name characters, so a run
  // of them is a run of characters.
  for (size_t i = begin; i < end; ++i) {
    if (is_name_char(path[i])) {
      out += path[i];
      in_run = false;
    } else if (!in_run) {
      out += '_';
      in_run = true;
    }
  }
  return out;
}

std::string backup_stamp(const std::tm& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

std::optional<std::string> make_backup_for(Machine& m, const std::string& cfg) {
  if (!m.fs.exists(cfg)) return std::nullopt;
  const std::string dir = backup_dir(m.env);
  m.fs.create_dirs(dir);
  const std::string bytes = m.fs.read(cfg);
  const std::string base =
      path_join(dir, backup_safe_name(cfg) + "." + backup_stamp(m.clock.local_time()));
  // An existing backup may be the only copy of an older content: never write
  // over it. Creating exclusively also keeps two runs from sharing a name.
  for (int n = 1; n <= MAX_BACKUPS_PER_SECOND; ++n) {
    const std::string name = n == 1 ? base + ".bak" : base + "-" + std::to_string(n) + ".bak";
    if (m.fs.create_new(name, bytes)) return name;
  }
  throw IoError("no free backup name for " + base + ".bak");
}

std::vector<std::string> write_all_configs(Machine& m, const Transform& transform,
                                           std::string_view language) {
  std::vector<std::string> notes;
  if (!is_admin(m)) notes.push_back(tr(Msg::admin_warn, language));
  for (const std::string& cfg : candidate_config_files(m.env)) {
    // Outside the per-file handling: when even this test fails, the machine
    // is in no state to go on.
    if (is_optional_candidate(m.env, cfg) && !m.fs.exists(cfg)) continue;
    try {
      const std::string old_text =
          m.fs.exists(cfg) ? with_lf_line_ends(read_text_lossy(m.fs, cfg)) : std::string();
      const std::optional<std::string> backup = make_backup_for(m, cfg);
      const std::string new_text = transform(old_text);
      m.fs.create_dirs(parent_path(cfg));
      write_file_atomically(m.fs, cfg, config_file_bytes(new_text));
      if (backup) {
        notes.push_back(tr(Msg::changed, language) + ": " + cfg + " (" + tr(Msg::backup, language) +
                        ": " + *backup + ")");
      } else {
        notes.push_back(tr(Msg::created, language) + ": " + cfg);
      }
    } catch (const IoError& e) {
      notes.push_back(tr(Msg::change_failed, language) + ": " + cfg + " (" + e.what() + ")");
    }
  }
  return notes;
}

}  // namespace zw
