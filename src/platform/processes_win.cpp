// Child programs under Windows: both output streams captured at once through
// overlapped pipes, the time limit kept while reading, and the whole tree
// ended when it is exceeded.
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "common/errors.h"
#include "common/path.h"
#include "common/text.h"
#include "platform/child_process_win.h"
#include "platform/command_line.h"
#include "platform/deadline_win.h"
#include "platform/desktop_start_win.h"
#include "platform/machine_parts.h"
#include "platform/wide_win.h"
#include "platform/win_handles.h"

namespace zw {
namespace {

// The reading end of a pipe, opened for overlapped reads so one thread can
// wait for both streams, the process and the deadline at once. Anonymous
// pipes can't do overlapped I/O, hence a uniquely named one.
struct CapturePipe {
  Handle read_end;
  Handle write_end;  // inheritable; handed to the child, closed after start
};

CapturePipe make_capture_pipe() {
  static std::atomic<unsigned> counter{0};
  wchar_t name[96];
  std::swprintf(name, 96, L"\\\\.\\pipe\\zielweiche-%lu-%u-%llu",
                static_cast<unsigned long>(::GetCurrentProcessId()), counter.fetch_add(1),
                static_cast<unsigned long long>(::GetTickCount64()));
  CapturePipe p;
  p.read_end = Handle(::CreateNamedPipeW(
      name, PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 65536, 0,
      nullptr));
  if (!p.read_end.valid()) throw Error(worded_with_system(Msg::pipe_failed, ::GetLastError()));
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  p.write_end = Handle(
      ::CreateFileW(name, GENERIC_WRITE, 0, &sa, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!p.write_end.valid())
    throw Error(worded_with_system(Msg::pipe_failed, ::GetLastError()));
  return p;
}

// One stream being read with overlapped reads.
struct StreamReader {
  HANDLE pipe = nullptr;
  std::string* sink = nullptr;
  Handle event{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  OVERLAPPED ov{};
  char buf[4096];
  bool pending = false;
  bool open = true;

  StreamReader() = default;
  StreamReader(const StreamReader&) = delete;
  StreamReader& operator=(const StreamReader&) = delete;
  ~StreamReader() { cancel(); }

  // Issues reads until one is pending or the stream has ended.
  void pump() {
    while (open && !pending) {
      ov = OVERLAPPED{};
      ov.hEvent = event.get();
      DWORD got = 0;
      if (::ReadFile(pipe, buf, sizeof buf, &got, &ov)) {
        // Done at once; the event is set too, but the bytes are here already.
        sink->append(buf, got);
        ::ResetEvent(event.get());
        continue;
      }
      const DWORD err = ::GetLastError();
      if (err == ERROR_IO_PENDING) pending = true;
      else open = false;  // ERROR_BROKEN_PIPE: every writer has closed
    }
  }

  // The event fired: collect the finished read and start the next one.
  void complete() {
    DWORD got = 0;
    pending = false;
    if (::GetOverlappedResult(pipe, &ov, &got, FALSE)) {
      sink->append(buf, got);
      pump();
    } else {
      open = false;
    }
  }

  // Abandons a pending read; the buffer must not be freed while it runs.
  void cancel() {
    if (!pending) return;
    ::CancelIoEx(pipe, &ov);
    DWORD got = 0;
    ::GetOverlappedResult(pipe, &ov, &got, TRUE);
    pending = false;
  }
};

// Console programs write to a pipe in the OEM code page. Lines end with LF
// inside the program, whatever the child wrote.
std::string captured_text(const std::string& bytes) {
  return lf_line_ends(code_page_to_utf8(bytes, ::GetOEMCP()));
}

class WinProcessRunner : public ProcessRunner {
 public:
  CommandResult run(const std::vector<std::string>& command, double timeout_seconds) override {
    if (command.empty()) throw Error("no program to run");
    CapturePipe out_pipe = make_capture_pipe();
    CapturePipe err_pipe = make_capture_pipe();
    Handle nul_in = open_nul(GENERIC_READ);
    JobChild started =
        start_in_job(command, nul_in.get(), out_pipe.write_end.get(), err_pipe.write_end.get());
    const Handle& process = started.child.process;
    // Only the child holds the writing ends now; their closing is the end of
    // its output.
    out_pipe.write_end.reset();
    err_pipe.write_end.reset();
    nul_in.reset();

    CommandResult result;
    StreamReader readers[2];
    readers[0].pipe = out_pipe.read_end.get();
    readers[0].sink = &result.out;
    readers[1].pipe = err_pipe.read_end.get();
    readers[1].sink = &result.err;
    for (auto& r : readers) r.pump();

    const ULONGLONG deadline = deadline_after(timeout_seconds);
    bool exited = false;
    bool timed_out = false;
    while (!exited || readers[0].open || readers[1].open) {
      HANDLE waits[3];
      StreamReader* owners[3] = {nullptr, nullptr, nullptr};
      DWORD count = 0;
      if (!exited) waits[count++] = process.get();
      for (auto& r : readers) {
        if (r.open && r.pending) {
          owners[count] = &r;
          waits[count++] = r.event.get();
        }
      }
      if (::GetTickCount64() >= deadline) {
        timed_out = true;
        break;
      }
      const DWORD w = ::WaitForMultipleObjects(count, waits, FALSE, ms_until(deadline));
      if (w == WAIT_TIMEOUT) continue;  // the deadline is checked above
      if (w >= WAIT_OBJECT_0 + count) throw Error(worded_with_system(Msg::wait_failed, ::GetLastError(), {{"program", command[0]}}));
      const DWORD i = w - WAIT_OBJECT_0;
      if (owners[i]) owners[i]->complete();
      else exited = true;
    }
    if (timed_out) {
      // The job also ends whatever the program started that still holds the
      // output open.
      Error e = ended_past_limit(started, command, timeout_seconds);
      for (auto& r : readers) r.cancel();
      throw e;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.get(), &code);
    result.exit_code = static_cast<int>(code);
    result.out = captured_text(result.out);
    result.err = captured_text(result.err);
    return result;
  }

  void run_discarding_output(const std::vector<std::string>& command,
                             double timeout_seconds) override {
    if (command.empty()) throw Error("no program to run");
    Handle nul_in = open_nul(GENERIC_READ);
    Handle nul_out = open_nul(GENERIC_WRITE);
    JobChild started = start_in_job(command, nul_in.get(), nul_out.get(), nul_out.get());
    const DWORD w = wait_until(started.child.process.get(), deadline_after(timeout_seconds));
    if (w == WAIT_TIMEOUT) throw ended_past_limit(started, command, timeout_seconds);
    if (w != WAIT_OBJECT_0)
      throw Error(worded_with_system(Msg::wait_failed, ::GetLastError(), {{"program", command[0]}}));
  }

  void start_detached(const std::string& program) override {
    std::wstring line = widen(join_command_line({program}));
    const std::wstring app = widen(program);
    // Its own folder as working folder: the caller's may be a download
    // folder, which a program searches for DLLs.
    const std::string folder = parent_path(program);
    const std::wstring dir = widen(folder);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const DWORD base = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT;
    // Out of any job this program runs in, so RustDesk outlives a closing job;
    // a job that forbids that still gets a started RustDesk.
    BOOL ok = ::CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, FALSE,
                               base | CREATE_BREAKAWAY_FROM_JOB, nullptr,
                               dir.empty() ? nullptr : dir.c_str(), &si, &pi);
    if (!ok && ::GetLastError() == ERROR_ACCESS_DENIED)
      ok = ::CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, FALSE, base, nullptr,
                            dir.empty() ? nullptr : dir.c_str(), &si, &pi);
    if (!ok) throw not_started({program}, ::GetLastError());
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
  }

  void start_as_desktop_user(const std::string& program) override {
    start_through_desktop_shell(program);
  }

  std::string system_program(const std::string& name) override {
    wchar_t buf[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
      throw Error(worded_with_system(Msg::no_system_folder, ::GetLastError()));
    return path_join(narrow(std::wstring_view(buf, n)), name);
  }
};

}  // namespace

ProcessRunner& platform_process_runner() {
  static WinProcessRunner runner;
  return runner;
}

}  // namespace zw
