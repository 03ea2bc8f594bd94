#include "config/diff.h"

#include <algorithm>
#include <vector>

#include "config/rewriting_lines.h"
#include "config/rustdesk_keys.h"

namespace zw {

std::string mask_secret_line(std::string_view line) {
  const auto path = toml_key_path(line);
  if (!path || path->empty()) return std::string(line);
  const bool secret = path->back() == keys::OPTION_KEY || (path->size() == 1 && path->front() == "options");
  if (!secret) return std::string(line);
  // The first "=" outside quotes ends the key.
  char quote = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '=') {
      return std::string(line.substr(0, i + 1)) + " ***";
    }
  }
  return std::string(line);
}

namespace {

enum class Op { Keep, Drop, Add };
struct Step {
  Op op;
  size_t a, b;  // line numbers in the old and new text
};

// The shortest edit from a to b through the longest common subsequence.
// Configuration files have tens of lines; past a size where the table grows
// large, the whole old text goes and the whole new one comes.
std::vector<Step> edit_script(const std::vector<std::string_view>& a,
                              const std::vector<std::string_view>& b) {
  std::vector<Step> steps;
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
    ++tail;
  for (size_t i = 0; i < head; ++i) steps.push_back({Op::Keep, i, i});
  const size_t n = a.size() - head - tail, m = b.size() - head - tail;
  if (n * m > 4'000'000) {
    for (size_t i = 0; i < n; ++i) steps.push_back({Op::Drop, head + i, head});
    for (size_t j = 0; j < m; ++j) steps.push_back({Op::Add, head + n, head + j});
  } else {
    std::vector<unsigned> lcs((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> unsigned& { return lcs[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;)
      for (size_t j = m; j-- > 0;)
        at(i, j) = a[head + i] == b[head + j] ? at(i + 1, j + 1) + 1
                                              : std::max(at(i + 1, j), at(i, j + 1));
    size_t i = 0, j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && a[head + i] == b[head + j]) {
        steps.push_back({Op::Keep, head + i++, head + j++});
      } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
        // Removals first, as diff prints them.
        steps.push_back({Op::Drop, head + i++, head + j});
      } else {
        steps.push_back({Op::Add, head + i, head + j++});
      }
    }
  }
  for (size_t k = 0; k < tail; ++k)
    steps.push_back({Op::Keep, a.size() - tail + k, b.size() - tail + k});
  return steps;
}

std::string range(size_t start, size_t count) {
  // A range of no lines names the line before it.
  const size_t first = count == 0 ? start : start + 1;
  return std::to_string(first) + (count == 1 ? "" : "," + std::to_string(count));
}

}  // namespace

std::string unified_diff(std::string_view old_text, std::string_view new_text,
                         const std::string& old_label, const std::string& new_label) {
  const auto a = split_line_views(old_text);
  const auto b = split_line_views(new_text);
  const auto steps = edit_script(a, b);
  constexpr size_t CONTEXT = 3;
  std::string out;
  size_t k = 0;
  while (k < steps.size()) {
    while (k < steps.size() && steps[k].op == Op::Keep) ++k;
    if (k == steps.size()) break;
    // A hunk: the changes from here on, merged while fewer than twice the
    // context of unchanged lines lie between them.
    const size_t begin = k >= CONTEXT ? k - CONTEXT : 0;
    size_t end = k;
    while (end < steps.size()) {
      size_t next = end;
      while (next < steps.size() && steps[next].op != Op::Keep) ++next;
      size_t keep = next;
      while (keep < steps.size() && steps[keep].op == Op::Keep) ++keep;
      if (keep == steps.size() || keep - next > 2 * CONTEXT) {
        end = std::min(steps.size(), next + CONTEXT);
        break;
      }
      end = keep;
    }
    size_t old_count = 0, new_count = 0;
    std::string body;
    for (size_t s = begin; s < end; ++s) {
      const Step& st = steps[s];
      if (st.op != Op::Add) ++old_count;
      if (st.op != Op::Drop) ++new_count;
      const char sign = st.op == Op::Keep ? ' ' : st.op == Op::Drop ? '-' : '+';
      body += sign + mask_secret_line(st.op == Op::Add ? b[st.b] : a[st.a]) + "\n";
    }
    out += "@@ -" + range(steps[begin].a, old_count) + " +" + range(steps[begin].b, new_count) +
           " @@\n" + body;
    k = end;
  }
  if (out.empty()) return out;
  return "--- " + old_label + "\n+++ " + new_label + "\n" + out;
}

}  // namespace zw
