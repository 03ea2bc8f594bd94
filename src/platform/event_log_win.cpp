// The Application log, through the event logging API of advapi32 (one of the
// DLLs the executables import already).
#include <windows.h>

#include <string>
#include <vector>

#include "platform/machine_parts.h"
#include "platform/wide_win.h"

namespace zw {
namespace {

// The source the installer registers, with the message table in both
// executables as its message file.
constexpr wchar_t EVENT_SOURCE[] = L"Zielweiche";

WORD event_type(EventLevel level) {
  switch (level) {
    case EventLevel::warning: return EVENTLOG_WARNING_TYPE;
    case EventLevel::error: return EVENTLOG_ERROR_TYPE;
    case EventLevel::information: break;
  }
  return EVENTLOG_INFORMATION_TYPE;
}

// The log's viewers show a string's lines only when they end in CR LF.
std::wstring log_lines(const std::string& text) {
  std::wstring wide = widen(text);
  std::wstring out;
  out.reserve(wide.size());
  for (const wchar_t c : wide) {
    if (c == L'\n' && (out.empty() || out.back() != L'\r')) out += L'\r';
    out += c;
  }
  return out;
}

// The account this process runs as, so the log's User column names whoever
// made the change; empty when the token can't be read.
std::vector<BYTE> token_user() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  const bool ok = size && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  ::CloseHandle(token);
  if (!ok) return {};
  return buffer;
}

class WinEventLog : public EventLog {
 public:
  bool report(const LogEvent& event) override {
    HANDLE source = ::RegisterEventSourceW(nullptr, EVENT_SOURCE);
    if (!source) return false;
    std::vector<std::wstring> strings;
    for (const std::string& s : event.strings) strings.push_back(log_lines(s));
    std::vector<LPCWSTR> pointers;
    for (const std::wstring& s : strings) pointers.push_back(s.c_str());
    const std::vector<BYTE> user = token_user();
    PSID sid = user.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
    const BOOL written = ::ReportEventW(source, event_type(event.level), 0, event.id, sid,
                                        static_cast<WORD>(pointers.size()), 0,
                                        pointers.empty() ? nullptr : pointers.data(), nullptr);
    ::DeregisterEventSource(source);
    return written != FALSE;
  }
};

}  // namespace

EventLog& platform_event_log() {
  static WinEventLog log;
  return log;
}

}  // namespace zw
