// GET through WinHTTP, the system's own HTTP stack: HTTPS with the machine's
// certificate store and proxy settings, as RustDesk's own requests go. Like
// ws2_32, winhttp.dll is loaded from the system folder the first time an API
// server is checked. A certificate the system doesn't accept ends the request;
// nothing here ever turns that check off.
#include "platform/http_win.h"

#include <windows.h>
#include <winhttp.h>

#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <variant>
#include <vector>

#include "platform/bounded_call.h"
#include "platform/system_dll_win.h"
#include "platform/wide_win.h"

namespace zw {
namespace {

// The WinHTTP functions this file calls.
struct WinHttpApi {
  // Kept so that winhttp_message can look up error texts in this module.
  HMODULE module = nullptr;
  // decltype takes each function's exact type from winhttp.h without calling it, so these pointers
  // need no import of winhttp.dll.
  decltype(&::WinHttpOpen) open = nullptr;
  decltype(&::WinHttpConnect) connect = nullptr;
  decltype(&::WinHttpOpenRequest) open_request = nullptr;
  decltype(&::WinHttpSetTimeouts) set_timeouts = nullptr;
  decltype(&::WinHttpSetOption) set_option = nullptr;
  decltype(&::WinHttpSetStatusCallback) set_status_callback = nullptr;
  decltype(&::WinHttpSendRequest) send_request = nullptr;
  decltype(&::WinHttpReceiveResponse) receive_response = nullptr;
  decltype(&::WinHttpQueryHeaders) query_headers = nullptr;
  decltype(&::WinHttpReadData) read_data = nullptr;
  decltype(&::WinHttpCloseHandle) close_handle = nullptr;
};

// F is deduced from the pointer passed in, so the lookup's type always matches the member it
// fills. Once ok is false it stays false, whatever later lookups find.
template <typename F>
void load_winhttp(F& f, const char* name, bool& ok) {
  f = system_function<F>(L"winhttp.dll", name);
  ok = ok && f;
}

// Loaded once; throws when WinHTTP is missing.
const WinHttpApi& winhttp() {
  static WinHttpApi api;
  static bool ok = false;
  // call_once lets one thread load while others wait, so no caller sees a half-filled api.
  static std::once_flag once;
  std::call_once(once, [] {
    bool all = true;
    load_winhttp(api.open, "WinHttpOpen", all);
    load_winhttp(api.connect, "WinHttpConnect", all);
    load_winhttp(api.open_request, "WinHttpOpenRequest", all);
    load_winhttp(api.set_timeouts, "WinHttpSetTimeouts", all);
    load_winhttp(api.set_option, "WinHttpSetOption", all);
    load_winhttp(api.set_status_callback, "WinHttpSetStatusCallback", all);
    load_winhttp(api.send_request, "WinHttpSendRequest", all);
    load_winhttp(api.receive_response, "WinHttpReceiveResponse", all);
    load_winhttp(api.query_headers, "WinHttpQueryHeaders", all);
    load_winhttp(api.read_data, "WinHttpReadData", all);
    load_winhttp(api.close_handle, "WinHttpCloseHandle", all);
    api.module = ::GetModuleHandleW(L"winhttp.dll");
    ok = all;
  });
  // The result is remembered: after a function was found missing, later calls throw here again
  // without a new try.
  if (!ok) throw NetError(NetFailure::other, worded(Msg::net_unavailable, {{"what", "WinHTTP"}}));
  return api;
}

// Owns one WinHTTP handle, which is null after a failed open. Copying is off because two owners
// would close the same handle twice. In run_request the destructors run in reverse order: request,
// connection, session.
class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET h) : h_(h) {}
  ~InternetHandle() {
    // A handle that isn't null can only come from a loaded WinHTTP, so winhttp() doesn't throw
    // inside this destructor.
    if (h_) winhttp().close_handle(h_);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return h_; }

 private:
  HINTERNET h_;
};

// WinHTTP's own description of its errors, which the system's table lacks.
Wording winhttp_message(DWORD error) {
  std::string words = system_text(error, winhttp().module);
  if (words.empty()) words = "WinHTTP";
  // The lambda keeps its own copy of the words, since they are asked for after this function has
  // returned.
  return with_error_number([words](Language) { return words; }, error);
}

// What the secure-failure flags (or else the error) say about the
// certificate, in a few words: WinHTTP's own texts are not everywhere.
Wording certificate_problem(DWORD flags, DWORD error) {
  // One problem under its two names: the bit in the callback's flags, and the error code of a
  // failed call.
  struct Problem { DWORD flag; DWORD error; Msg words; };
  static const Problem PROBLEMS[] = {
      {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA, ERROR_WINHTTP_SECURE_INVALID_CA, Msg::cert_untrusted},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID, ERROR_WINHTTP_SECURE_CERT_CN_INVALID, Msg::cert_other_name},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID, ERROR_WINHTTP_SECURE_CERT_DATE_INVALID, Msg::cert_date},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED, ERROR_WINHTTP_SECURE_CERT_REVOKED, Msg::cert_revoked},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED, ERROR_WINHTTP_SECURE_CERT_REV_FAILED,
       Msg::cert_revocation_unknown},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE, ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE, Msg::cert_usage},
      {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT, ERROR_WINHTTP_SECURE_INVALID_CERT, Msg::cert_invalid},
      {WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR, ERROR_WINHTTP_SECURE_CHANNEL_ERROR, Msg::cert_channel},
  };
  std::vector<Msg> found;
  // Several bits can be set at once: INVALID_CA together with CERT_DATE_INVALID gives both texts,
  // in the table's order.
  for (const Problem& p : PROBLEMS)
    if (flags & p.flag) found.push_back(p.words);
  // The error code counts only when no flag matched. ERROR_WINHTTP_SECURE_FAILURE is not in the
  // table, so without flags it ends as cert_not_accepted.
  if (found.empty())
    for (const Problem& p : PROBLEMS)
      if (error == p.error) found.push_back(p.words);
  if (found.empty()) found.push_back(Msg::cert_not_accepted);
  return with_error_number(
      [found](Language language) {
        std::string words;
        for (Msg m : found) words += (words.empty() ? "" : ", ") + tr(m, language);
        return words;
      },
      error);
}

// ERROR_WINHTTP_SECURE_FAILURE is the general code; the details then come from the flags that
// note_secure_failure gathered.
bool is_certificate_error(DWORD error) {
  switch (error) {
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE: return true;
    default: return false;
  }
}

// A request's end: an answer, or the failure to report.
using HttpOutcome = std::variant<HttpAnswer, NetError>;

// Sorts a WinHTTP error into what the caller gets. Certificate errors go first, as they need the
// flags for their text. A dropped connection and a reply that isn't HTTP are returned as answers
// with status 0, so winhttp_get returns them instead of throwing.
HttpOutcome failed_request(DWORD error, DWORD secure_flags) {
  if (is_certificate_error(error)) return NetError(NetFailure::certificate, certificate_problem(secure_flags, error));
  switch (error) {
    case ERROR_WINHTTP_TIMEOUT: return NetError(NetFailure::timed_out, winhttp_message(error));
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return NetError(NetFailure::not_found, winhttp_message(error));
    case ERROR_WINHTTP_CANNOT_CONNECT: return NetError(NetFailure::refused, winhttp_message(error));
    case ERROR_WINHTTP_CONNECTION_ERROR: return HttpAnswer{HttpAnswer::Kind::closed, 0, "", ""};
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return HttpAnswer{HttpAnswer::Kind::not_http, 0, "", ""};
    default: return NetError(NetFailure::other, winhttp_message(error));
  }
}

// WinHTTP hands back as context the address given to send_request, which is run_request's
// secure_flags. The bits are OR-ed in, so a second notice adds to the first.
void CALLBACK note_secure_failure(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  if (status == WINHTTP_CALLBACK_STATUS_SECURE_FAILURE && context && info && length >= sizeof(DWORD))
    *reinterpret_cast<DWORD*>(context) |= *static_cast<const DWORD*>(info);
}

std::string location_of(const WinHttpApi& api, HINTERNET request) {
  DWORD size = 0;
  // Asked without a buffer, the call fails but stores the bytes needed in size, the closing null
  // included. Size stays 0 when there is no such header.
  api.query_headers(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                    WINHTTP_NO_HEADER_INDEX);
  if (size == 0 || size > 8192) return "";
  // For "/login" size is 14 bytes, so the buffer gets 8 characters. The second call sets size to
  // 12, without the null, and the text is cut to 6.
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (!api.query_headers(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                         WINHTTP_NO_HEADER_INDEX))
    return "";
  text.resize(size / sizeof(wchar_t));
  return narrow(text);
}

// The status, a redirect's target and the body of an answer whose head has come.
HttpOutcome read_answer(const WinHttpApi& api, HINTERNET request) {
  HttpAnswer answer;
  DWORD status = 0;
  DWORD size = sizeof status;
  // The number flag makes WinHTTP write the status as a DWORD instead of text.
  if (!api.query_headers(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                         &status, &size, WINHTTP_NO_HEADER_INDEX))
    return failed_request(::GetLastError(), 0);
  answer.status = static_cast<int>(status);
  answer.location = location_of(api, request);
  char buffer[4096];
  // A read can start just below the limit and pass it: 65535 bytes plus 4096 makes 69631, which is
  // cut to 65536 after the loop.
  while (answer.body.size() < HTTP_BODY_LIMIT) {
    DWORD read = 0;
    // A failed read drops the body gathered so far; a connection lost here comes out as
    // Kind::closed.
    if (!api.read_data(request, buffer, sizeof buffer, &read)) return failed_request(::GetLastError(), 0);
    // A successful read of no bytes marks the end of the body.
    if (read == 0) break;
    answer.body.append(buffer, read);
  }
  if (answer.body.size() > HTTP_BODY_LIMIT) answer.body.resize(HTTP_BODY_LIMIT);
  return answer;
}

// The whole request, on a thread of its own; never throws.
HttpOutcome run_request(const HttpRequest& r, int timeout_ms) try {
  const WinHttpApi& api = winhttp();
  InternetHandle session(api.open(L"Zielweiche", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session.get()) return failed_request(::GetLastError(), 0);
  // Resolving, connecting, sending and receiving each get the full time, so 5000 ms can add up to
  // 20 seconds or more. Set on the session before the other handles are made, which take the
  // values over from it.
  api.set_timeouts(session.get(), timeout_ms, timeout_ms, timeout_ms, timeout_ms);
  InternetHandle connection(api.connect(session.get(), widen(r.host).c_str(), static_cast<INTERNET_PORT>(r.port), 0));
  if (!connection.get()) return failed_request(::GetLastError(), 0);
  // WinHTTP reads this list up to the null pointer.
  static const wchar_t* accept[] = {L"application/json", nullptr};
  InternetHandle request(api.open_request(connection.get(), L"GET", widen(r.path).c_str(), nullptr,
                                          WINHTTP_NO_REFERER, accept, r.https ? WINHTTP_FLAG_SECURE : 0));
  if (!request.get()) return failed_request(::GetLastError(), 0);
  // Only this one request to this one server: no redirect elsewhere, no
  // cookies, no sign-in with the user's credentials.
  DWORD features = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION;
  // Has to be set before the request is sent to have an effect on it.
  api.set_option(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features);
  DWORD secure_flags = 0;
  api.set_status_callback(request.get(), note_secure_failure, WINHTTP_CALLBACK_FLAG_SECURE_FAILURE, 0);
  // The last argument is the context that note_secure_failure receives, so the callback is set
  // before this call. If sending fails, receive_response is not tried, and GetLastError belongs to
  // the call that failed.
  if (!api.send_request(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                        reinterpret_cast<DWORD_PTR>(&secure_flags)) ||
      !api.receive_response(request.get(), nullptr))
    return failed_request(::GetLastError(), secure_flags);
  return read_answer(api, request.get());
} catch (const NetError& e) {
  // Caught ahead of std::exception so that the kind of failure is kept rather than turned into
  // "other".
  return e;
} catch (const std::exception& e) {
  return NetError(NetFailure::other, wording_of(e));
}

}  // namespace

HttpAnswer winhttp_get(const HttpRequest& request, double timeout_seconds) {
  winhttp();  // loaded here, not on the request's thread
  // Whole milliseconds: 2.5 seconds become 2500.
  const int ms = static_cast<int>(timeout_seconds > 0 ? timeout_seconds * 1000 : 0);
  // WinHTTP's time-outs are per step; the thread bounds the whole request.
  // One that runs past it is left to end by those time-outs on its own.
  std::optional<HttpOutcome> outcome;
  try {
    // The lambda holds its own copy of the request, because its thread may still run after this
    // function has thrown and the caller's request is gone.
    outcome = call_with_deadline<HttpOutcome>([request, ms] { return run_request(request, ms); }, timeout_seconds);
  } catch (const std::system_error& e) {
    throw NetError(NetFailure::other, wording_of(e));
  }
  // An empty outcome means that the deadline passed first.
  if (!outcome) throw NetError(NetFailure::timed_out, worded(Msg::net_no_answer));
  // run_request returns failures as values; here they become exceptions again, on the caller's
  // thread.
  if (auto* error = std::get_if<NetError>(&*outcome)) throw *error;
  return std::get<HttpAnswer>(std::move(*outcome));
}

}  // namespace zw
