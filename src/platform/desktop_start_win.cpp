// An elevated program that starts RustDesk itself would hand RustDesk its
// administrator rights. Explorer runs with the signed-in user's own rights,
// so the program asks Explorer to start it: through the desktop's folder view
// to the Shell.Application object of the Explorer process, and its
// ShellExecute. This is the way Windows itself offers for the job.
#include "platform/desktop_start_win.h"

#include <windows.h>
#include <exdisp.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>

#include "common/errors.h"
#include "common/path.h"
#include "platform/system_dll_win.h"
#include "platform/wide_win.h"
#include "platform/win_handles.h"
#include "texts/fill.h"

namespace zw {
namespace {

using Microsoft::WRL::ComPtr;

// Explorer answers within milliseconds; a shell that hangs must not take the
// program with it.
constexpr auto SHELL_TIME_LIMIT = std::chrono::seconds(20);

struct ComFunctions {
  using Create = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
  using AllocString = BSTR(WINAPI*)(const OLECHAR*);
  using FreeString = void(WINAPI*)(BSTR);
  Create create = system_function<Create>(L"ole32.dll", "CoCreateInstance");
  AllocString alloc_string = system_function<AllocString>(L"oleaut32.dll", "SysAllocString");
  FreeString free_string = system_function<FreeString>(L"oleaut32.dll", "SysFreeString");
  bool loaded() const { return create && alloc_string && free_string; }
};

struct Failed {
  const char* step;
  HRESULT hr;
};

void check(HRESULT hr, const char* step) {
  if (FAILED(hr)) throw Failed{step, hr};
}

// A BSTR inside a VARIANT, freed with it.
class BstrVariant {
 public:
  BstrVariant(const ComFunctions& com, const std::wstring& text) : com_(com) {
    v_.vt = VT_BSTR;
    v_.bstrVal = com.alloc_string(text.c_str());
    if (!v_.bstrVal) throw Failed{"SysAllocString", E_OUTOFMEMORY};
  }
  ~BstrVariant() { com_.free_string(v_.bstrVal); }
  BstrVariant(const BstrVariant&) = delete;
  BstrVariant& operator=(const BstrVariant&) = delete;
  const VARIANT& get() const { return v_; }
  BSTR bstr() const { return v_.bstrVal; }

 private:
  const ComFunctions& com_;
  VARIANT v_{};
};

VARIANT int_variant(LONG value) {
  VARIANT v{};
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

// Returns nothing on success, else what went wrong.
Wording ask_shell(const std::wstring& program, const std::wstring& folder) {
  ComInit com_init(COINIT_MULTITHREADED);
  const ComFunctions com;
  if (!com.loaded()) return worded_with_system(Msg::com_unavailable, ::GetLastError());
  try {
    ComPtr<IShellWindows> windows;
    check(com.create(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                     reinterpret_cast<void**>(windows.GetAddressOf())),
          "ShellWindows");
    VARIANT desktop = int_variant(CSIDL_DESKTOP);
    VARIANT empty{};
    long hwnd = 0;
    ComPtr<IDispatch> dispatch;
    const HRESULT found = windows->FindWindowSW(&desktop, &empty, SWC_DESKTOP, &hwnd,
                                                SWFO_NEEDDISPATCH, dispatch.GetAddressOf());
    // S_FALSE: no desktop window is registered.
    check(found == S_FALSE || !dispatch ? E_FAIL : found, "FindWindowSW");
    ComPtr<IServiceProvider> services;
    check(dispatch.As(&services), "IServiceProvider");
    ComPtr<IShellBrowser> browser;
    check(services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser,
                                 reinterpret_cast<void**>(browser.GetAddressOf())),
          "QueryService");
    ComPtr<IShellView> view;
    check(browser->QueryActiveShellView(view.GetAddressOf()), "QueryActiveShellView");
    ComPtr<IDispatch> background;
    check(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch,
                              reinterpret_cast<void**>(background.GetAddressOf())),
          "GetItemObject");
    ComPtr<IShellFolderViewDual> folder_view;
    check(background.As(&folder_view), "IShellFolderViewDual");
    ComPtr<IDispatch> application;
    check(folder_view->get_Application(application.GetAddressOf()), "Application");
    ComPtr<IShellDispatch2> shell;
    check(application.As(&shell), "IShellDispatch2");
    const BstrVariant file(com, program), args(com, L""), dir(com, folder), verb(com, L"open");
    check(shell->ShellExecute(file.bstr(), args.get(), dir.get(), verb.get(),
                              int_variant(SW_SHOWNORMAL)),
          "ShellExecute");
    return {};
  } catch (const Failed& f) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(f.hr));
    return worded(Msg::shell_step_failed, {{"step", f.step}, {"code", code}});
  }
}

}  // namespace

void start_through_desktop_shell(const std::string& program) {
  const auto no_shell = [](Wording why) {
    return Error(Wording([why = std::move(why)](Language language) {
      return tr_filled(Msg::no_desktop_shell, language, {{"why", why(language)}});
    }));
  };
  // user32 is loaded here rather than imported, for the console companion's sake.
  using ShellWindow = HWND(WINAPI*)();
  const auto shell_window = system_function<ShellWindow>(L"user32.dll", "GetShellWindow");
  if (!shell_window || !shell_window()) throw no_shell(worded(Msg::no_shell_window));
  // On a thread of its own: COM there is set up the way this needs whatever
  // the calling thread uses, and a shell that never answers costs a thread,
  // not the program.
  auto task = std::make_shared<std::packaged_task<Wording()>>(
      [wprogram = widen(program), wfolder = widen(parent_path(program))] {
        return ask_shell(wprogram, wfolder);
      });
  std::future<Wording> answer = task->get_future();
  std::thread([task] { (*task)(); }).detach();
  if (answer.wait_for(SHELL_TIME_LIMIT) != std::future_status::ready)
    throw no_shell(worded(Msg::shell_no_answer));
  if (Wording failure = answer.get()) throw no_shell(std::move(failure));
}

}  // namespace zw
