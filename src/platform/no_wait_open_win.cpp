/*
 * Opens files through ntdll's native call, which can complete at once where an ordinary open would
 * wait for an oplock holder. A name is put into native form, checked for length and passed on. The
 * resulting status becomes either an owned handle, perhaps flagged as held, or a Win32 error.
 * Facts about an open handle are queried separately.
 */
#include "platform/no_wait_open_win.h"

#include <winternl.h>

namespace zw {
namespace {

constexpr NTSTATUS OPLOCK_BREAK_IN_PROGRESS = 0x00000108;
constexpr ULONG OPEN_EXISTING_ONLY = 0x00000001;  // FILE_OPEN
constexpr ULONG CREATE_NEW_ONLY = 0x00000002;     // FILE_CREATE

using CreateFn = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER,
                                  ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
using ToErrorFn = ULONG(NTAPI*)(NTSTATUS);

// ntdll is in every process before anything else is loaded; it is asked,
// not imported, as the program imports only what the loader can't take
// from anywhere else.
template <typename Function>
Function ntdll_function(const char* name) {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(ntdll, name)))
               : nullptr;
}

}  // namespace

std::wstring nt_path(const std::wstring& api) {
  if (api.rfind(L"\\\\?\\", 0) == 0) return L"\\??\\" + api.substr(4);
  return api;
}

// When the second query fails, attributes and directory are already overwritten; without the flag,
// links and bytes keep the caller's values.
bool facts_of(HANDLE file, OpenFileFacts& facts, bool with_links_and_size) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag)) return false;
  facts.attributes = tag.FileAttributes;
  facts.directory = tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  if (!with_links_and_size) return true;
  FILE_STANDARD_INFO standard{};
  if (!::GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard)) return false;
  facts.links = standard.NumberOfLinks;
  facts.directory = facts.directory || standard.Directory;
  facts.bytes = static_cast<unsigned long long>(standard.EndOfFile.QuadPart);
  return true;
}

NoWaitOpen open_without_waiting(HANDLE root, const std::wstring& name, ACCESS_MASK access, ULONG share,
                                ULONG options, bool create_new) {
  static const auto create = ntdll_function<CreateFn>("NtCreateFile");
  static const auto to_error = ntdll_function<ToErrorFn>("RtlNtStatusToDosError");
  NoWaitOpen result;
  if (!create || !to_error) {
    result.error = ERROR_PROC_NOT_FOUND;
    return result;
  }
  const std::wstring full = root ? name : nt_path(name);
  // UNICODE_STRING counts bytes in a USHORT, so a longer name would wrap to a short one. The limit
  // 0xFFF0 is 65520 bytes, or 32760 wide characters.
  if (full.size() * sizeof(wchar_t) > 0xFFF0) {
    result.error = ERROR_FILENAME_EXCED_RANGE;
    return result;
  }
  UNICODE_STRING text;
  // Points into `full`, which must stay alive and unchanged until the create call returns.
  text.Buffer = const_cast<wchar_t*>(full.c_str());
  text.Length = static_cast<USHORT>(full.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, root, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE h = nullptr;
  const NTSTATUS status =
      create(&h, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
             create_new ? CREATE_NEW_ONLY : OPEN_EXISTING_ONLY,
             options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_COMPLETE_IF_OPLOCKED, nullptr, 0);
  // Only negative statuses are errors. OPLOCK_BREAK_IN_PROGRESS is positive, so it passes here
  // with a valid handle and sets `held` below.
  if (status < 0) {
    result.error = to_error(status);
    return result;
  }
  result.handle.reset(h);
  result.held = status == OPLOCK_BREAK_IN_PROGRESS;
  return result;
}

}  // namespace zw
