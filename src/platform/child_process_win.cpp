#include "platform/child_process_win.h"

#include <algorithm>
#include <memory>

#include "platform/command_line.h"
#include "platform/time_limit.h"
#include "platform/wide_win.h"

namespace zw {
namespace {

bool has_folder(const std::string& program) {
  return program.find_first_of("\\/:") != std::string::npos;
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

}  // namespace

Error not_started(const std::vector<std::string>& command, DWORD err) {
  return Error([program = command.empty() ? std::string() : command[0], system = system_wording(err)](Language l) {
    return program + ": " + system(l);
  });
}

Handle open_nul(DWORD access) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return Handle(::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                              OPEN_EXISTING, 0, nullptr));
}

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
  return past_time_limit(command[0], timeout_seconds);
}

}  // namespace zw
