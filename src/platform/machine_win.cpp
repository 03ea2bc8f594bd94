// The machine as Windows shows it: wide-character API calls behind UTF-8
// strings, files replaced atomically, child processes in a job object so that
// a run past its time limit ends the whole tree.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

#include "common/errors.h"
#include "common/path.h"
#include "platform/command_line.h"
#include "platform/machine.h"
#include "platform/desktop_start_win.h"
#include "platform/folder_rights_win.h"
#include "platform/wide_win.h"
#include "platform/win_handles.h"

namespace zw {
namespace {

IoError io_error(DWORD err) { return IoError(system_message(err)); }

bool is_missing(DWORD err) {
  return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_INVALID_DRIVE;
}

// Errors that usually mean another process (an antivirus scanner, RustDesk
// itself, an editor) holds the file for a moment.
bool is_transient(DWORD err) {
  return err == ERROR_SHARING_VIOLATION || err == ERROR_ACCESS_DENIED ||
         err == ERROR_LOCK_VIOLATION || err == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

class WinEnv : public Env {
 public:
  std::optional<std::string> get(const std::string& name) const override {
    const std::wstring wname = widen(name);
    std::wstring value(256, L'\0');
    for (;;) {
      ::SetLastError(ERROR_SUCCESS);
      const DWORD n = ::GetEnvironmentVariableW(wname.c_str(), value.data(),
                                                static_cast<DWORD>(value.size()));
      if (n == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
      }
      if (n < value.size()) {
        value.resize(n);
        return narrow(value);
      }
      value.resize(n);  // n counts the terminating null here
    }
  }
};

class WinFileSystem : public FileSystem {
 public:
  bool exists(const std::string& path) override {
    if (::GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD err = ::GetLastError();
    if (is_missing(err)) return false;
    throw io_error(err);
  }

  std::string read(const std::string& path) override {
    Handle file(::CreateFileW(widen(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid()) throw io_error(::GetLastError());
    std::string data;
    char buf[65536];
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(file.get(), buf, sizeof buf, &got, nullptr)) throw io_error(::GetLastError());
      if (got == 0) break;
      data.append(buf, got);
    }
    return data;
  }

  void create_dirs(const std::string& path) override {
    if (path.empty()) return;
    const std::wstring wpath = widen(path);
    const DWORD attrs = ::GetFileAttributesW(wpath.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES) {
      if (attrs & FILE_ATTRIBUTE_DIRECTORY) return;
      throw io_error(ERROR_ALREADY_EXISTS);
    }
    const DWORD err = ::GetLastError();
    if (!is_missing(err)) throw io_error(err);
    const std::string parent = parent_path(path);
    if (!parent.empty() && parent != path) create_dirs(parent);
    if (!::CreateDirectoryW(wpath.c_str(), nullptr)) {
      const DWORD e = ::GetLastError();
      // Someone else may have created it meanwhile.
      const DWORD now = ::GetFileAttributesW(wpath.c_str());
      if (e == ERROR_ALREADY_EXISTS && now != INVALID_FILE_ATTRIBUTES &&
          (now & FILE_ATTRIBUTE_DIRECTORY))
        return;
      throw io_error(e);
    }
  }

  bool create_new(const std::string& path, const std::string& bytes) override {
    const std::wstring wpath = widen(path);
    Handle file(::CreateFileW(wpath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      const DWORD err = ::GetLastError();
      if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) return false;
      throw io_error(err);
    }
    DWORD err = ERROR_SUCCESS;
    size_t done = 0;
    while (done < bytes.size() && err == ERROR_SUCCESS) {
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
      DWORD wrote = 0;
      if (!::WriteFile(file.get(), bytes.data() + done, chunk, &wrote, nullptr))
        err = ::GetLastError();
      else
        done += wrote;
    }
    if (err == ERROR_SUCCESS && !::FlushFileBuffers(file.get())) err = ::GetLastError();
    file.reset();
    if (err == ERROR_SUCCESS) return true;
    ::DeleteFileW(wpath.c_str());
    throw io_error(err);
  }

  void replace(const std::string& from, const std::string& to) override {
    const std::wstring wfrom = widen(from), wto = widen(to);
    // About one second in all, then the last error is the answer.
    const ULONGLONG deadline = ::GetTickCount64() + 1000;
    for (;;) {
      DWORD err = ERROR_SUCCESS;
      if (::GetFileAttributesW(wto.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // ReplaceFileW keeps the target's security settings and attributes.
        if (::ReplaceFileW(wto.c_str(), wfrom.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                           nullptr, nullptr))
          return;
        err = ::GetLastError();
        // The target is gone while the new file is still there: it vanished
        // between the test and the call, or ReplaceFileW removed it and then
        // failed to rename the new file (ERROR_UNABLE_TO_MOVE_REPLACEMENT).
        // Either way a plain move puts the new file in place.
        if ((err == ERROR_FILE_NOT_FOUND || err == ERROR_UNABLE_TO_MOVE_REPLACEMENT) &&
            ::GetFileAttributesW(wto.c_str()) == INVALID_FILE_ATTRIBUTES &&
            ::GetFileAttributesW(wfrom.c_str()) != INVALID_FILE_ATTRIBUTES)
          continue;
      } else {
        if (::MoveFileExW(wfrom.c_str(), wto.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
          return;
        err = ::GetLastError();
      }
      if (!is_transient(err) || ::GetTickCount64() >= deadline) throw io_error(err);
      ::Sleep(50);
    }
  }

  void remove(const std::string& path) override {
    if (::DeleteFileW(widen(path).c_str())) return;
    const DWORD err = ::GetLastError();
    if (!is_missing(err)) throw io_error(err);
  }

  std::vector<DirEntry> list(const std::string& dir) override {
    WIN32_FIND_DATAW found;
    const std::wstring pattern = widen(path_join(dir, "*"));
    FindHandle find(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    std::vector<DirEntry> entries;
    if (!find.valid()) {
      const DWORD err = ::GetLastError();
      // Nothing matched: a folder without even "." and "..", as on some
      // network drives. Anything else, a missing folder too, is an error.
      const DWORD attrs = ::GetFileAttributesW(widen(dir).c_str());
      if (err == ERROR_FILE_NOT_FOUND && attrs != INVALID_FILE_ATTRIBUTES &&
          (attrs & FILE_ATTRIBUTE_DIRECTORY))
        return entries;
      throw io_error(err);
    }
    FILETIME now_ft;
    ::GetSystemTimeAsFileTime(&now_ft);
    const ULONGLONG now = to_ticks(now_ft);
    do {
      const std::wstring_view name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      DirEntry e;
      e.name = narrow(name);
      e.is_dir = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
      const ULONGLONG written = to_ticks(found.ftLastWriteTime);
      // A time in the future (a clock set back) is no age at all.
      e.age_seconds = now > written ? static_cast<double>(now - written) / 1e7 : 0.0;
      entries.push_back(std::move(e));
    } while (::FindNextFileW(find.get(), &found));
    const DWORD err = ::GetLastError();
    if (err != ERROR_NO_MORE_FILES) throw io_error(err);
    return entries;
  }

  bool move_new(const std::string& from, const std::string& to) override {
    // Without MOVEFILE_REPLACE_EXISTING the move refuses an existing target,
    // and without MOVEFILE_COPY_ALLOWED it is a rename, one step.
    if (::MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_WRITE_THROUGH))
      return true;
    const DWORD err = ::GetLastError();
    if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) return false;
    throw io_error(err);
  }

  bool only_admins_can_write(const std::string& folder) override {
    return folder_only_admins_can_write(folder);
  }

 private:
  // FindFirstFileExW's handle is closed with FindClose, not CloseHandle.
  class FindHandle {
   public:
    explicit FindHandle(HANDLE h) : h_(h) {}
    ~FindHandle() {
      if (valid()) ::FindClose(h_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }

   private:
    HANDLE h_;
  };

  static ULONGLONG to_ticks(const FILETIME& ft) {
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  }
};

bool has_folder(const std::string& program) {
  return program.find_first_of("\\/:") != std::string::npos;
}

std::string seconds_text(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", s);
  return buf;
}

Error not_started(const std::vector<std::string>& command, DWORD err) {
  return Error((command.empty() ? std::string() : command[0]) + ": " + system_message(err));
}

// Child processes see NUL as their input and, where asked, as their output.
Handle open_nul(DWORD access) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return Handle(::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                              OPEN_EXISTING, 0, nullptr));
}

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
  if (!p.read_end.valid()) throw Error("cannot create a pipe: " + system_message(::GetLastError()));
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  p.write_end = Handle(
      ::CreateFileW(name, GENERIC_WRITE, 0, &sa, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!p.write_end.valid())
    throw Error("cannot open a pipe: " + system_message(::GetLastError()));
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
  const std::string text = code_page_to_utf8(bytes, ::GetOEMCP());
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// Handles a child may inherit, and nothing else, even when another thread
// starts a process at the same moment.
class InheritList {
 public:
  explicit InheritList(const std::vector<HANDLE>& handles) {
    // Windows refuses a list that names a handle twice (stdout and stderr
    // are often the same) or holds an invalid one.
    for (HANDLE h : handles)
      if (h && h != INVALID_HANDLE_VALUE &&
          std::find(handles_.begin(), handles_.end(), h) == handles_.end())
        handles_.push_back(h);
    if (handles_.empty()) return;
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.reset(new char[size]);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
    if (!::InitializeProcThreadAttributeList(list_, 1, 0, &size)) {
      list_ = nullptr;
      return;
    }
    if (!::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                     handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      ::DeleteProcThreadAttributeList(list_);
      list_ = nullptr;
    }
  }
  ~InheritList() {
    if (list_) ::DeleteProcThreadAttributeList(list_);
  }
  InheritList(const InheritList&) = delete;
  InheritList& operator=(const InheritList&) = delete;
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  std::vector<HANDLE> handles_;
  std::unique_ptr<char[]> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

struct Started {
  Handle process;
  Handle thread;
};

// Starts a program with the given standard handles (inherited, nothing else).
Started start_with_handles(const std::vector<std::string>& command, HANDLE in, HANDLE out,
                           HANDLE err, DWORD flags) {
  if (command.empty()) throw Error("no program to run");
  std::wstring line = widen(join_command_line(command));
  // With a folder in the name, that file and no other; a bare name is looked
  // up by CreateProcessW.
  const std::wstring app = has_folder(command[0]) ? widen(command[0]) : std::wstring();
  InheritList inherit({in, out, err});
  STARTUPINFOEXW si{};
  si.StartupInfo.cb = inherit.get() ? sizeof si : sizeof si.StartupInfo;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = in;
  si.StartupInfo.hStdOutput = out;
  si.StartupInfo.hStdError = err;
  si.lpAttributeList = inherit.get();
  if (inherit.get()) flags |= EXTENDED_STARTUPINFO_PRESENT;
  PROCESS_INFORMATION pi{};
  // No console at all: the program talks through the handles above, and a
  // hidden console would cost a conhost.exe per call (under Wine about a
  // tenth of a second each, several times per switch). The programs run here
  // (sc.exe, taskkill.exe) start no console programs of their own, which
  // would otherwise get a console window.
  if (!::CreateProcessW(app.empty() ? nullptr : app.c_str(), line.data(), nullptr, nullptr, TRUE,
                        flags | CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS, nullptr, nullptr,
                        &si.StartupInfo, &pi))
    throw not_started(command, ::GetLastError());
  Started s;
  s.process = Handle(pi.hProcess);
  s.thread = Handle(pi.hThread);
  return s;
}

// A job that ends every process in it when it is closed or terminated.
Handle make_kill_job() {
  Handle job(::CreateJobObjectW(nullptr, nullptr));
  if (!job.valid()) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits))
    job.reset();
  return job;
}

// A program started inside such a job, so that ending the job ends whatever
// it started as well.
struct JobChild {
  Handle job;
  Started child;
};

JobChild start_in_job(const std::vector<std::string>& command, HANDLE in, HANDLE out,
                      HANDLE err) {
  JobChild c;
  c.job = make_kill_job();
  // Suspended until it is in the job, so no child of it escapes the job.
  c.child = start_with_handles(command, in, out, err, CREATE_SUSPENDED);
  if (c.job.valid() && !::AssignProcessToJobObject(c.job.get(), c.child.process.get()))
    c.job.reset();
  ::ResumeThread(c.child.thread.get());
  c.child.thread.reset();
  return c;
}

Error ended_past_limit(JobChild& c, const std::vector<std::string>& command,
                       double timeout_seconds) {
  if (c.job.valid()) ::TerminateJobObject(c.job.get(), 1);
  else ::TerminateProcess(c.child.process.get(), 1);
  ::WaitForSingleObject(c.child.process.get(), 5000);
  return Error(command[0] + " did not finish within " + seconds_text(timeout_seconds) +
               " seconds and was ended.");
}

ULONGLONG deadline_after(double timeout_seconds) {
  const double ms = timeout_seconds > 0 ? timeout_seconds * 1000.0 : 0.0;
  return ::GetTickCount64() + static_cast<ULONGLONG>(ms);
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
      const ULONGLONG now = ::GetTickCount64();
      if (now >= deadline) {
        timed_out = true;
        break;
      }
      const ULONGLONG left = deadline - now;
      const DWORD w = ::WaitForMultipleObjects(
          count, waits, FALSE, left >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(left));
      if (w == WAIT_TIMEOUT) {
        timed_out = true;
        break;
      }
      if (w >= WAIT_OBJECT_0 + count) throw Error("waiting for " + command[0] + ": " +
                                                  system_message(::GetLastError()));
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
    const ULONGLONG deadline = deadline_after(timeout_seconds);
    for (;;) {
      const ULONGLONG now = ::GetTickCount64();
      const ULONGLONG left = deadline > now ? deadline - now : 0;
      const DWORD w = ::WaitForSingleObject(started.child.process.get(),
                                            static_cast<DWORD>(std::min<ULONGLONG>(left, INFINITE - 1)));
      if (w == WAIT_OBJECT_0) return;
      if (w == WAIT_TIMEOUT && ::GetTickCount64() < deadline) continue;  // past 49 days
      if (w != WAIT_TIMEOUT)
        throw Error("waiting for " + command[0] + ": " + system_message(::GetLastError()));
      throw ended_past_limit(started, command, timeout_seconds);
    }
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
      throw Error("cannot find the system folder: " + system_message(::GetLastError()));
    return path_join(narrow(std::wstring_view(buf, n)), name);
  }
};

class WinClock : public Clock {
 public:
  double monotonic_seconds() override { return static_cast<double>(::GetTickCount64()) / 1000.0; }

  std::tm local_time() override {
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    std::tm tm{};
    tm.tm_year = st.wYear - 1900;
    tm.tm_mon = st.wMonth - 1;
    tm.tm_mday = st.wDay;
    tm.tm_hour = st.wHour;
    tm.tm_min = st.wMinute;
    tm.tm_sec = st.wSecond;
    tm.tm_wday = st.wDayOfWeek;
    static const int before_month[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (st.wYear % 4 == 0 && st.wYear % 100 != 0) || st.wYear % 400 == 0;
    tm.tm_yday = before_month[tm.tm_mon] + st.wDay - 1 + (leap && st.wMonth > 2 ? 1 : 0);
    tm.tm_isdst = -1;
    return tm;
  }

  void sleep(double seconds) override {
    if (seconds <= 0) return;
    ::Sleep(static_cast<DWORD>(seconds * 1000.0 + 0.5));
  }
};

class WinRights : public Rights {
 public:
  // What IsUserAnAdmin does, without importing shell32 (which slows every
  // start of the console companion): membership of the Administrators group,
  // which a token that UAC filtered holds only for denying.
  bool is_admin() override {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(sid);
    BOOL member = FALSE;
    return ::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &size) &&
           ::CheckTokenMembership(nullptr, sid, &member) && member;
  }
};

// A named mutex: Windows releases it when its holder ends in any way, and
// the next waiter is told it was abandoned, which is as good as released
// here. A mutex belongs to a thread: the holder must be let go on the thread
// that took it.
class WinLockHolder : public LockHolder {
 public:
  explicit WinLockHolder(Handle mutex) : mutex_(std::move(mutex)) {}
  ~WinLockHolder() override { ::ReleaseMutex(mutex_.get()); }

 private:
  Handle mutex_;
};

class WinLock : public MachineLock {
 public:
  std::unique_ptr<LockHolder> acquire(double timeout_seconds) override {
    // Global: one switch at a time on the machine, whichever session runs it.
    // A session that may not create global objects still shuts out a second
    // run in its own session.
    Handle mutex(::CreateMutexW(nullptr, FALSE, L"Global\\Zielweiche-Switch"));
    if (!mutex.valid() && ::GetLastError() == ERROR_ACCESS_DENIED)
      mutex.reset(::CreateMutexW(nullptr, FALSE, L"Local\\Zielweiche-Switch"));
    if (!mutex.valid())
      throw Error("cannot create the switch lock: " + system_message(::GetLastError()));
    const ULONGLONG deadline = deadline_after(timeout_seconds);
    for (;;) {
      const ULONGLONG now = ::GetTickCount64();
      const ULONGLONG left = deadline > now ? deadline - now : 0;
      const DWORD w = ::WaitForSingleObject(
          mutex.get(), static_cast<DWORD>(std::min<ULONGLONG>(left, INFINITE - 1)));
      if (w == WAIT_OBJECT_0 || w == WAIT_ABANDONED)
        return std::make_unique<WinLockHolder>(std::move(mutex));
      if (w != WAIT_TIMEOUT)
        throw Error("waiting for the switch lock: " + system_message(::GetLastError()));
      if (::GetTickCount64() >= deadline) return nullptr;
    }
  }
};

}  // namespace

Machine& real_machine() {
  static WinEnv env;
  static WinFileSystem fs;
  static WinProcessRunner proc;
  static WinClock clock;
  static WinRights rights;
  static WinLock lock;
  static Machine machine{env, fs, proc, clock, rights, lock};
  return machine;
}

}  // namespace zw
