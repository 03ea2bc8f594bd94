// Plain HTTP/1.1 over the program's own connections: enough of it for the
// one GET the server check asks of an API server. Used for http:// on
// Windows too (HTTPS goes through WinHTTP there), natively, and by the
// tests' scripted network.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

#include "common/text.h"
#include "platform/machine.h"

namespace zw {
namespace {

// Longer headers than this are no answer to a check.
constexpr size_t HTTP_HEAD_LIMIT = 16 * 1024;

std::string host_field(const HttpRequest& r) {
  std::string host = r.host.find(':') != std::string::npos ? "[" + r.host + "]" : r.host;
  if (r.port != (r.https ? 443 : 80)) host += ":" + std::to_string(r.port);
  return host;
}

struct HttpHead {
  int status = 0;
  std::map<std::string, std::string> fields;  // by lower-case name; the last of a name wins
};

// "HTTP/1.x NNN reason" and the fields below it; nothing when the text is
// not an HTTP answer's head.
std::optional<HttpHead> parse_head(std::string_view text) {
  const size_t line_end = std::min(text.find("\r\n"), text.size());
  const std::string_view status_line = text.substr(0, line_end);
  if (status_line.size() < 12 || status_line.substr(0, 7) != "HTTP/1." || status_line[8] != ' ') return std::nullopt;
  HttpHead head;
  for (size_t i = 9; i < 12; ++i) {
    if (status_line[i] < '0' || status_line[i] > '9') return std::nullopt;
    head.status = head.status * 10 + (status_line[i] - '0');
  }
  size_t pos = line_end;
  while (pos < text.size()) {
    pos += 2;
    const size_t end = std::min(text.find("\r\n", pos), text.size());
    const std::string_view line = text.substr(pos, end - pos);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos)
      head.fields[ascii_lower(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
    pos = end;
  }
  return head;
}

// The body of a chunked transfer, once its last chunk is in `raw`.
std::optional<std::string> dechunk(std::string_view raw) {
  std::string body;
  size_t pos = 0;
  for (;;) {
    const size_t line_end = raw.find("\r\n", pos);
    if (line_end == std::string_view::npos) return std::nullopt;
    size_t size = 0;
    size_t i = pos;
    for (; i < line_end; ++i) {
      const char c = raw[i];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0 || size > HTTP_BODY_LIMIT) break;
      size = size * 16 + static_cast<size_t>(digit);
    }
    if (i == pos) return std::string();  // not a chunk size: give up on the body
    if (size == 0) return body;
    if (raw.size() < line_end + 2 + size + 2) return std::nullopt;
    body.append(raw.substr(line_end + 2, size));
    pos = line_end + 2 + size + 2;
  }
}

// The body once it is complete: all of its length, its last chunk, or the
// end of the connection; a body past the limit is cut there.
std::optional<std::string> finished_body(const HttpHead& head, std::string_view raw, bool closed) {
  if (head.status == 204 || head.status == 304) return std::string();
  const auto field = [&](const char* name) {
    const auto it = head.fields.find(name);
    return it == head.fields.end() ? std::string() : ascii_lower(it->second);
  };
  if (field("transfer-encoding").find("chunked") != std::string::npos) {
    if (auto body = dechunk(raw)) return body;
  } else if (const std::string length = field("content-length"); !length.empty()) {
    const unsigned long long n = std::strtoull(length.c_str(), nullptr, 10);
    if (n <= raw.size()) return std::string(raw.substr(0, static_cast<size_t>(n)));
  }
  if (closed || raw.size() >= HTTP_BODY_LIMIT) return std::string(raw.substr(0, std::min(raw.size(), HTTP_BODY_LIMIT)));
  return std::nullopt;
}

}  // namespace

HttpAnswer Network::get(const HttpRequest& r, double timeout_seconds) {
  if (r.https) throw NetError(NetFailure::other, worded(Msg::net_no_https));
  const auto c = connect(r.host, r.port, timeout_seconds);
  c->send("GET " + r.path + " HTTP/1.1\r\nHost: " + host_field(r) +
          "\r\nAccept: application/json\r\nUser-Agent: Zielweiche\r\nConnection: close\r\n\r\n");
  std::string received;
  std::optional<HttpHead> head;
  size_t body_start = 0;
  for (;;) {
    const std::string bytes = c->receive();
    const bool closed = bytes.empty();
    received += bytes;
    if (!head) {
      if (received.empty()) return {HttpAnswer::Kind::closed, 0, "", ""};
      const std::string_view start = std::string_view(received).substr(0, 5);
      const bool http_so_far = std::string_view("HTTP/").substr(0, start.size()) == start;
      const size_t end = received.find("\r\n\r\n");
      if (http_so_far && end == std::string::npos && !closed && received.size() < HTTP_HEAD_LIMIT) continue;
      if (http_so_far && end != std::string::npos) head = parse_head(std::string_view(received).substr(0, end));
      if (!head) return {HttpAnswer::Kind::not_http, 0, "", ""};
      body_start = end + 4;
    }
    if (auto body = finished_body(*head, std::string_view(received).substr(body_start), closed)) {
      const auto location = head->fields.find("location");
      return {HttpAnswer::Kind::answer, head->status, std::move(*body),
              location == head->fields.end() ? "" : location->second};
    }
  }
}

}  // namespace zw
