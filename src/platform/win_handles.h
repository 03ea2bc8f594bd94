#pragma once
// Owners of Win32 resources that let go of them when they go out of scope, so
// that every early return and exception still closes what was opened.
#include <windows.h>
#include <objbase.h>
#include <winsvc.h>

#include "platform/system_dll_win.h"

namespace zw {

// A kernel object handle. Null and INVALID_HANDLE_VALUE are both "no handle",
// as different Win32 calls use either for failure.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& o) noexcept : h_(o.release()) {}
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  HANDLE release() {
    HANDLE h = h_;
    h_ = nullptr;
    return h;
  }
  void reset(HANDLE h = nullptr) {
    if (valid()) ::CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_ = nullptr;
};

// A search handle of FindFirstFileExW, which FindClose ends rather than
// CloseHandle.
class FindHandle {
 public:
  explicit FindHandle(HANDLE h) : h_(h) {}
  ~FindHandle() {
    if (valid()) ::FindClose(h_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

// A handle of the service manager or of one service, which
// CloseServiceHandle ends.
class ServiceHandle {
 public:
  explicit ServiceHandle(SC_HANDLE h) : h_(h) {}
  ~ServiceHandle() {
    if (h_) ::CloseServiceHandle(h_);
  }
  ServiceHandle(const ServiceHandle&) = delete;
  ServiceHandle& operator=(const ServiceHandle&) = delete;
  SC_HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  SC_HANDLE h_;
};

// A GDI object (a font, a brush, a bitmap) that this code created.
template <typename T>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(T object) : object_(object) {}
  ~GdiObject() { reset(); }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  GdiObject(GdiObject&& o) noexcept : object_(o.release()) {}
  GdiObject& operator=(GdiObject&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  T get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  T release() {
    T o = object_;
    object_ = nullptr;
    return o;
  }
  void reset(T object = nullptr) {
    if (object_) ::DeleteObject(object_);
    object_ = object;
  }

 private:
  T object_ = nullptr;
};

using Font = GdiObject<HFONT>;

// A window's device context from GetDC, given back with ReleaseDC.
class WindowDC {
 public:
  explicit WindowDC(HWND window) : window_(window), dc_(::GetDC(window)) {}
  ~WindowDC() {
    if (dc_) ::ReleaseDC(window_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND window_;
  HDC dc_;
};

// COM for the current thread, for as long as this lives. When the thread
// already has COM in another mode the call fails and this does nothing: COM
// is usable all the same. ole32 is loaded on first use rather than imported,
// which would slow every start of the console companion.
class ComInit {
 public:
  explicit ComInit(DWORD mode = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE) {
    using Init = HRESULT(WINAPI*)(void*, DWORD);
    if (const auto init = system_function<Init>(L"ole32.dll", "CoInitializeEx"))
      result_ = init(nullptr, mode);
  }
  ~ComInit() {
    if (!SUCCEEDED(result_)) return;
    using Uninit = void(WINAPI*)();
    if (const auto uninit = system_function<Uninit>(L"ole32.dll", "CoUninitialize")) uninit();
  }
  ComInit(const ComInit&) = delete;
  ComInit& operator=(const ComInit&) = delete;
  // S_OK or S_FALSE when this took part in initialising COM.
  HRESULT result() const { return result_; }

 private:
  HRESULT result_ = E_FAIL;
};

}  // namespace zw
