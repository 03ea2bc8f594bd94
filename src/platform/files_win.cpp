// Files as Windows shows them: wide-character calls behind UTF-8 paths, in
// the long form at every call, and files replaced in one step.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "common/path.h"
#include "platform/cancellable_call_win.h"
#include "platform/file_io.h"
#include "platform/folder_rights_win.h"
#include "platform/long_path_win.h"
#include "platform/machine_parts.h"
#include "platform/no_wait_open_win.h"
#include "platform/system_dll_win.h"
#include "platform/wide_win.h"
#include "platform/win_handles.h"

namespace zw {
namespace {

bool is_missing(DWORD err) {
  return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_INVALID_DRIVE;
}

// Errors that usually mean another process (an antivirus scanner, RustDesk
// itself, an editor) holds the file for a moment. Access denied is not one:
// a read-only or protected target stays so, and waiting only delays saying so.
bool is_transient(DWORD err) {
  return err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION ||
         err == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

ULONGLONG to_ticks(const FILETIME& ft) {
  return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

DWORD attributes(const std::wstring& api) { return ::GetFileAttributesW(api.c_str()); }

class HeldFolders;

// The holds of this thread, innermost first, through each hold's `outer`:
// files in their folders are made and read inside the held handle, not by
// path. The last folder of a path may be empty, and an empty folder can
// still be made a mount point by whoever may write to it; a path through it
// would then lead elsewhere. (Holds live on the thread that made them, as
// do the calls below them. A plain pointer: a thread_local with a
// destructor is not safe on threads MinGW's runtime did not start.)
thread_local HeldFolders* innermost_hold = nullptr;

// A path as the file calls will take it (api_path's full and clean form)
// without its long-path prefix: "C:\a\b", "\\server\share\a".
std::string usual_form(const std::string& path) {
  const std::wstring api = api_path(path);
  if (api.rfind(L"\\\\?\\UNC\\", 0) == 0) return narrow(L"\\\\" + api.substr(8));
  if (api.rfind(L"\\\\?\\", 0) == 0) return narrow(api.substr(4));
  return narrow(api);
}


// The folders on a path, each opened in the one before it and held open
// without letting anyone delete it: while held, none of them can be
// renamed, removed or replaced by a link, so a path through them leads
// where they were checked.
class HeldFolders : public FolderHold {
 public:
  HeldFolders() : outer(innermost_hold) { innermost_hold = this; }
  ~HeldFolders() override {
    // Holds may end in any order.
    for (HeldFolders** at = &innermost_hold; *at; at = &(*at)->outer)
      if (*at == this) {
        *at = outer;
        break;
      }
  }
  HeldFolders(const HeldFolders&) = delete;
  HeldFolders& operator=(const HeldFolders&) = delete;
  void add(std::string path, Handle handle) {
    paths.push_back(std::move(path));
    handles.push_back(std::move(handle));
  }

  std::vector<std::string> paths;  // of the handles, each in the form usual_form() gives
  std::vector<Handle> handles;
  HeldFolders* outer;
};

// The held folder a file lies in directly, and the file's name there.
HANDLE held_folder_of(const std::string& path, std::wstring& name) {
  if (!innermost_hold) return nullptr;
  const std::string file = usual_form(path);
  const std::string folder = parent_path(file);
  for (const HeldFolders* hold = innermost_hold; hold; hold = hold->outer)
    for (size_t i = hold->paths.size(); i-- > 0;)
      if (same_path(hold->paths[i], folder)) {
        name = widen(std::string_view(file).substr(folder.size() + (folder.back() == PATH_SEP ? 0 : 1)));
        return hold->handles[i].get();
      }
  return nullptr;
}

// An open without waiting that is tried again for up to a second while
// `again` says it met what ends within moments. `root` and `name` as
// open_without_waiting() takes them.
template <typename Again>
NoWaitOpen open_within_a_second(HANDLE root, const std::wstring& name, ACCESS_MASK access, ULONG share,
                                ULONG options, Again again) {
  const ULONGLONG deadline = ::GetTickCount64() + 1000;
  for (;;) {
    NoWaitOpen opened = open_without_waiting(root, name, access, share, options);
    if (!again(opened) || ::GetTickCount64() >= deadline) return opened;
    opened.handle.reset();
    ::Sleep(50);
  }
}

// Where a file is opened: inside the held folder it lies in, else by path.
HANDLE root_and_name(const std::string& path, std::wstring& name) {
  const HANDLE folder = held_folder_of(path, name);
  if (!folder) name = api_path(path);
  return folder;
}

// Opens without waiting for whoever holds a lock on it: a holder that does
// not let go within a second (programs that take such locks, like a search
// indexer, let go at once when asked) makes it "held by another program".
Handle open_held_briefly(const std::string& path, ACCESS_MASK access, ULONG share, ULONG options) {
  std::wstring name;
  const HANDLE folder = root_and_name(path, name);
  NoWaitOpen opened = open_within_a_second(folder, name, access, share, options,
                                           [](const NoWaitOpen& o) { return o.held; });
  if (!opened.handle.valid()) throw path_error(opened.error, path);
  if (opened.held) throw IoError(worded(Msg::file_held_by_other));
  return std::move(opened.handle);
}

// A rename or removal waits for whoever holds a lock on the file (or on the
// file in its place) to let go; someone who may write into the user's
// folders can hold one on purpose, to keep RustDesk stopped. Such a call
// ends at this limit, failed.
constexpr double FILE_CALL_LIMIT_SECONDS = 3;

void within_limit(std::function<void()> call) {
  if (!call_cancelled_after(FILE_CALL_LIMIT_SECONDS, std::move(call))) throw IoError(worded(Msg::file_held_by_other));
}

void replace_now(const std::string& from, const std::string& to) {
  const std::wstring api_from = api_path(from), api_to = api_path(to);
  // About one second in all, then the last error is the answer.
  const ULONGLONG deadline = ::GetTickCount64() + 1000;
  for (;;) {
    DWORD err = ERROR_SUCCESS;
    const DWORD target = attributes(api_to);
    if (target != INVALID_FILE_ATTRIBUTES) {
      // The new file takes the target's attributes first (a hidden file
      // stays hidden): not every ReplaceFileW carries them over. Read-only
      // is left out; such a target is refused, as it should be.
      const DWORD carried = target & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
      if (carried) ::SetFileAttributesW(api_from.c_str(), carried);
      // ReplaceFileW keeps the target's security settings.
      if (::ReplaceFileW(api_to.c_str(), api_from.c_str(), nullptr,
                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return;
      err = ::GetLastError();
      // The target is gone while the new file is still there: it vanished
      // between the test and the call, or ReplaceFileW removed it and then
      // failed to rename the new file (ERROR_UNABLE_TO_MOVE_REPLACEMENT).
      // Either way a plain move puts the new file in place.
      if ((err == ERROR_FILE_NOT_FOUND || err == ERROR_UNABLE_TO_MOVE_REPLACEMENT) &&
          attributes(api_to) == INVALID_FILE_ATTRIBUTES &&
          attributes(api_from) != INVALID_FILE_ATTRIBUTES)
        continue;
    } else {
      if (::MoveFileExW(api_from.c_str(), api_to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return;
      err = ::GetLastError();
    }
    if (!is_transient(err) || ::GetTickCount64() >= deadline) throw path_error(err, to);
    ::Sleep(50);
  }
}

void remove_now(const std::string& path) {
  if (::DeleteFileW(api_path(path).c_str())) return;
  const DWORD err = ::GetLastError();
  if (!is_missing(err)) throw path_error(err, path);
}

bool move_new_now(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move refuses an existing target,
  // and without MOVEFILE_COPY_ALLOWED it is a rename, one step.
  if (::MoveFileExW(api_path(from).c_str(), api_path(to).c_str(), MOVEFILE_WRITE_THROUGH))
    return true;
  const DWORD err = ::GetLastError();
  if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) return false;
  throw path_error(err, to);
}

// A folder opened to be held. Another program's open that lets nobody else
// take delete access (a rename or a removal under way) ends within moments,
// and is waited for that long.
NoWaitOpen open_to_hold(HANDLE root, const std::wstring& name, ULONG options) {
  return open_within_a_second(root, name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, options,
                              [](const NoWaitOpen& o) { return o.error == ERROR_SHARING_VIOLATION; });
}

class WinFileSystem : public FileSystem {
 public:
  std::unique_ptr<FolderHold> hold_folders(const std::string& given_base, const std::string& given_path) override {
    // In the form the calls will use: a name with a dot at its end, say, is
    // looked at as the name the calls land in.
    const std::string base = usual_form(given_base), path = usual_form(given_path);
    const std::vector<std::string> folders = folders_below(base, path);
    auto held = std::make_unique<HeldFolders>();
    if (folders.empty()) return held;
    // The base itself may well be a link an administrator made (a profile
    // moved to another drive); it is followed, and held like the rest.
    NoWaitOpen top = open_to_hold(nullptr, api_path(base), FILE_DIRECTORY_FILE);
    if (!top.handle.valid()) {
      if (is_missing(top.error)) return held;
      throw path_error(top.error, base);
    }
    held->add(base, std::move(top.handle));
    size_t start = base.size();
    for (const std::string& folder : folders) {
      // The name below the folder held last, opened in it and not by its
      // path, so it is the very folder that was checked.
      size_t from = start;
      while (from < folder.size() && folder[from] == PATH_SEP) ++from;
      const std::wstring name = widen(std::string_view(folder).substr(from));
      start = folder.size();
      NoWaitOpen next = open_to_hold(held->handles.back().get(), name, FILE_OPEN_REPARSE_POINT);
      if (!next.handle.valid()) {
        // Not there (yet): nothing below it to be led elsewhere.
        if (is_missing(next.error)) return held;
        throw path_error(next.error, folder);
      }
      // Opened whatever it is, so a link to a file is seen as a link too.
      OpenFileFacts facts;
      if (!facts_of(next.handle.get(), facts, false)) throw path_error(::GetLastError(), folder);
      if (facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        throw IoError(worded(Msg::folder_on_way_is_link, {{"folder", folder}}));
      // A file in its place fails the call that needs a folder there.
      if (!facts.directory) return held;
      held->add(folder, std::move(next.handle));
    }
    return held;
  }

  bool exists(const std::string& path) override {
    if (attributes(api_path(path)) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD err = ::GetLastError();
    // A path too long to exist is not reported as missing: whatever comes
    // next would fail for a reason nobody could see.
    if (is_missing(err) && !failed_for_length(err, path)) return false;
    throw path_error(err, path);
  }

  std::string read(const std::string& path) override {
    Handle file(::CreateFileW(api_path(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid()) throw path_error(::GetLastError(), path);
    std::string data;
    char buf[65536];
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(file.get(), buf, sizeof buf, &got, nullptr))
        throw path_error(::GetLastError(), path);
      if (got == 0) break;
      data.append(buf, got);
    }
    return data;
  }

  std::string read_regular(const std::string& path, unsigned long long limit) override {
    // The reparse point itself is opened, not what it points at, so a link
    // or junction is seen for what it is; and never waiting for a program
    // that holds a lock on the file (its owner may, to stall this one).
    Handle file = open_held_briefly(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    FILE_OPEN_REPARSE_POINT | FILE_SEQUENTIAL_ONLY);
    OpenFileFacts facts;
    if (!facts_of(file.get(), facts, true)) throw path_error(::GetLastError(), path);
    if (facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
      throw IoError(worded(Msg::file_is_link));
    // A second name would let whoever made it point the line at a file of
    // their choosing.
    if (facts.links > 1) throw IoError(worded(Msg::file_hard_link));
    if (facts.directory || ::GetFileType(file.get()) != FILE_TYPE_DISK)
      throw IoError(worded(Msg::not_regular_file));
    const unsigned long long bytes = facts.bytes;
    if (bytes > limit) throw IoError(worded(Msg::file_too_large, {{"bytes", std::to_string(limit)}}));
    std::string data;
    char buf[65536];
    // It may grow while it is read: never more than the limit and one byte.
    while (data.size() <= limit) {
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min<unsigned long long>(sizeof buf, limit + 1 - data.size()));
      if (!::ReadFile(file.get(), buf, want, &got, nullptr)) throw path_error(::GetLastError(), path);
      if (got == 0) break;
      data.append(buf, got);
    }
    if (data.size() > limit) throw IoError(worded(Msg::file_too_large, {{"bytes", std::to_string(limit)}}));
    return data;
  }

  bool is_link(const std::string& path) override {
    const DWORD attrs = attributes(api_path(path));
    if (attrs != INVALID_FILE_ATTRIBUTES) return (attrs & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const DWORD err = ::GetLastError();
    if (is_missing(err) && !failed_for_length(err, path)) return false;
    throw path_error(err, path);
  }

  std::optional<ProgramNames> program_names(const std::string& path) override {
    // version.dll is no KnownDLL: imported, one planted beside this program
    // would be loaded instead, elevated. So it comes from the system folder,
    // and only for the rare run that asks.
    using SizeFn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
    using InfoFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
    using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
    static const auto info_size = system_function<SizeFn>(L"version.dll", "GetFileVersionInfoSizeW");
    static const auto info = system_function<InfoFn>(L"version.dll", "GetFileVersionInfoW");
    static const auto query = system_function<QueryFn>(L"version.dll", "VerQueryValueW");
    if (!info_size || !info || !query) return std::nullopt;
    // The version calls load the program as data, through the loader, which
    // takes a program's path in its usual form.
    const std::wstring api = widen(path);
    DWORD ignored = 0;
    const DWORD size = info_size(api.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<unsigned char> data(size);
    if (!info(api.c_str(), 0, size, data.data())) return std::nullopt;
    // The strings stand in a table per language and code page; the
    // translation list says which tables there are.
    struct Translation {
      WORD language, code_page;
    };
    Translation* translations = nullptr;
    UINT bytes = 0;
    if (!query(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                          &bytes) ||
        bytes < sizeof(Translation))
      return std::nullopt;
    const auto value = [&](const Translation& t, const wchar_t* name) {
      wchar_t key[64];
      ::swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\%ls", t.language, t.code_page, name);
      wchar_t* text = nullptr;
      UINT length = 0;
      if (!query(data.data(), key, reinterpret_cast<void**>(&text), &length) || !text || length == 0)
        return std::string();
      std::wstring_view view(text, length);
      while (!view.empty() && view.back() == L'\0') view.remove_suffix(1);
      return narrow(view);
    };
    ProgramNames names;
    for (UINT i = 0; i < bytes / sizeof(Translation) && names.internal_name.empty() &&
                     names.original_filename.empty();
         ++i) {
      names.internal_name = value(translations[i], L"InternalName");
      names.original_filename = value(translations[i], L"OriginalFilename");
    }
    return names;
  }

  void create_dirs(const std::string& path) override {
    if (path.empty()) return;
    const std::wstring api = api_path(path);
    const DWORD attrs = attributes(api);
    if (attrs != INVALID_FILE_ATTRIBUTES) {
      if (attrs & FILE_ATTRIBUTE_DIRECTORY) return;
      throw path_error(ERROR_ALREADY_EXISTS, path);
    }
    const DWORD err = ::GetLastError();
    if (!is_missing(err)) throw path_error(err, path);
    const std::string parent = parent_path(path);
    if (!parent.empty() && parent != path) create_dirs(parent);
    if (!::CreateDirectoryW(api.c_str(), nullptr)) {
      const DWORD e = ::GetLastError();
      // Someone else may have created it meanwhile.
      const DWORD now = attributes(api);
      if (e == ERROR_ALREADY_EXISTS && now != INVALID_FILE_ATTRIBUTES &&
          (now & FILE_ATTRIBUTE_DIRECTORY))
        return;
      throw path_error(e, path);
    }
  }

  bool create_new(const std::string& path, const std::string& bytes) override {
    // In a held folder, made inside it, not by its path.
    std::wstring name;
    const HANDLE folder = root_and_name(path, name);
    NoWaitOpen made = open_without_waiting(folder, name, GENERIC_WRITE | DELETE, 0, FILE_NON_DIRECTORY_FILE, true);
    if (!made.handle.valid()) {
      if (made.error == ERROR_FILE_EXISTS || made.error == ERROR_ALREADY_EXISTS) return false;
      throw path_error(made.error, path);
    }
    const Handle file = std::move(made.handle);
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
    if (err == ERROR_SUCCESS) return true;
    // Gone with the handle: never a half-written file, and never another
    // file at that path.
    FILE_DISPOSITION_INFO gone{TRUE};
    ::SetFileInformationByHandle(file.get(), FileDispositionInfo, &gone, sizeof gone);
    throw path_error(err, path);
  }

  void replace(const std::string& from, const std::string& to) override {
    within_limit([from, to] { replace_now(from, to); });
  }

  void remove(const std::string& path) override {
    within_limit([path] { remove_now(path); });
  }

  std::vector<DirEntry> list(const std::string& dir) override {
    WIN32_FIND_DATAW found;
    const std::wstring pattern = api_path(path_join(dir, "*"));
    FindHandle find(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    std::vector<DirEntry> entries;
    if (!find.valid()) {
      const DWORD err = ::GetLastError();
      // Nothing matched: a folder without even "." and "..", as on some
      // network drives. Anything else, a missing folder too, is an error.
      const DWORD attrs = attributes(api_path(dir));
      if (err == ERROR_FILE_NOT_FOUND && attrs != INVALID_FILE_ATTRIBUTES &&
          (attrs & FILE_ATTRIBUTE_DIRECTORY))
        return entries;
      throw path_error(err, dir);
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
    if (err != ERROR_NO_MORE_FILES) throw path_error(err, dir);
    return entries;
  }

  bool move_new(const std::string& from, const std::string& to) override {
    auto moved = std::make_shared<bool>(false);
    within_limit([from, to, moved] { *moved = move_new_now(from, to); });
    return *moved;
  }

  bool only_admins_can_write(const std::string& folder) override {
    return folder_only_admins_can_write(folder);
  }

  void make_own_folder(const std::string& folder) override {
    create_dirs(parent_path(folder));
    make_admins_folder(folder);
  }

  void append(const std::string& path, const std::string& bytes) override {
    // Append-only access makes every write land at the end, whoever else
    // appends at the same time.
    // The reparse point itself is opened, and refused before a byte goes
    // through it to what it points at.
    Handle file(::CreateFileW(api_path(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                              nullptr));
    if (!file.valid()) throw path_error(::GetLastError(), path);
    OpenFileFacts facts;
    if (!facts_of(file.get(), facts, true)) throw path_error(::GetLastError(), path);
    if (facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
      throw IoError(worded(Msg::file_is_link));
    // A second name would let whoever made it point the line at a file of
    // their choosing.
    if (facts.links > 1) throw IoError(worded(Msg::file_hard_link));
    DWORD wrote = 0;
    if (bytes.size() > 0xFFFFFFFFu) throw IoError(worded(Msg::append_too_large));
    if (!::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) ||
        wrote != bytes.size())
      throw path_error(::GetLastError(), path);
  }

  std::optional<unsigned long long> size(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (::GetFileAttributesExW(api_path(path).c_str(), GetFileExInfoStandard, &data))
      return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    const DWORD err = ::GetLastError();
    if (is_missing(err) && !failed_for_length(err, path)) return std::nullopt;
    throw path_error(err, path);
  }
};

}  // namespace

FileSystem& platform_file_system() {
  static WinFileSystem fs;
  return fs;
}

}  // namespace zw
