#include "platform/folder_rights_win.h"

#include <aclapi.h>
#include <sddl.h>
#include <winternl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "common/path.h"
#include "platform/cancellable_call_win.h"
#include "platform/long_path_win.h"
#include "platform/no_wait_open_win.h"
#include "platform/machine.h"
#include "platform/win_handles.h"
#include "platform/wide_win.h"

namespace zw {
namespace {

// Rights that let a holder put files of their own into a folder or change
// what is there. DELETE and FILE_DELETE_CHILD count too: whoever can take
// a file or folder away can put another in its place.
constexpr ACCESS_MASK WRITE_RIGHTS = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD |
                                     DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                     GENERIC_ALL;
// For the folders above: ordinary users may add their own folders there.
constexpr ACCESS_MASK SWAP_RIGHTS =
    FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;

struct Sid {
  BYTE bytes[SECURITY_MAX_SID_SIZE] = {};
  PSID get() { return bytes; }
};

Sid well_known(WELL_KNOWN_SID_TYPE type) {
  Sid s;
  DWORD size = sizeof s.bytes;
  if (!::CreateWellKnownSid(type, nullptr, s.bytes, &size)) s = Sid{};
  return s;
}

// NT SERVICE\TrustedInstaller, which owns the system's own folders.
Sid trusted_installer() {
  Sid s;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  if (::InitializeSid(s.bytes, &nt, 6)) {
    const DWORD parts[] = {80, 956008885, 3418522649u, 1831038044, 1853292631, 2271478464u};
    for (BYTE i = 0; i < 6; ++i) *::GetSidSubAuthority(s.bytes, i) = parts[i];
  }
  return s;
}

bool is_trusted(PSID sid) {
  static Sid admins = well_known(WinBuiltinAdministratorsSid);
  static Sid system = well_known(WinLocalSystemSid);
  static Sid installer = trusted_installer();
  if (!sid || !::IsValidSid(sid)) return false;
  for (Sid* t : {&admins, &system, &installer})
    if (::IsValidSid(t->get()) && ::EqualSid(sid, t->get())) return true;
  return false;
}

bool is_creator_owner(PSID sid) {
  static Sid creator = well_known(WinCreatorOwnerSid);
  return ::IsValidSid(creator.get()) && ::EqualSid(sid, creator.get());
}

// The folder that holds this one, "" at a drive's or share's root.
std::string folder_above(const std::string& path) {
  std::string parent = parent_path(path);
  if (parent.size() == 2 && parent[1] == ':') parent += '\\';  // "C:" alone is a working folder
  if (parent == path) return {};
  // "\\server" holds shares, not folders.
  if (parent.rfind("\\\\", 0) == 0 && parent.find('\\', 2) == std::string::npos) return {};
  return parent;
}

// A security descriptor from SDDL, freed with it.
class Descriptor {
 public:
  explicit Descriptor(const wchar_t* sddl) {
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd_,
                                                                nullptr))
      throw IoError(worded_with_system(Msg::access_list_failed, ::GetLastError()));
  }
  ~Descriptor() { ::LocalFree(sd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  PSECURITY_DESCRIPTOR get() const { return sd_; }
  PSID owner() const {
    PSID sid = nullptr;
    BOOL defaulted = FALSE;
    ::GetSecurityDescriptorOwner(sd_, &sid, &defaulted);
    return sid;
  }
  PACL dacl() const {
    PACL acl = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    ::GetSecurityDescriptorDacl(sd_, &present, &acl, &defaulted);
    return acl;
  }

 private:
  PSECURITY_DESCRIPTOR sd_ = nullptr;
};

// Taking over a folder that someone else owns needs the right to take
// ownership, which administrators hold but have switched off. It is on only
// for the repair.
class TakeOwnership {
 public:
  TakeOwnership() {
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                            &token_))
      return;
    TOKEN_PRIVILEGES on{};
    on.PrivilegeCount = 1;
    on.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    DWORD size = sizeof before_;
    if (::LookupPrivilegeValueW(nullptr, SE_TAKE_OWNERSHIP_NAME, &on.Privileges[0].Luid))
      changed_ = ::AdjustTokenPrivileges(token_, FALSE, &on, sizeof before_, &before_, &size) &&
                 ::GetLastError() == ERROR_SUCCESS;
  }
  ~TakeOwnership() {
    if (changed_) ::AdjustTokenPrivileges(token_, FALSE, &before_, 0, nullptr, nullptr);
    if (token_) ::CloseHandle(token_);
  }
  TakeOwnership(const TakeOwnership&) = delete;
  TakeOwnership& operator=(const TakeOwnership&) = delete;

 private:
  HANDLE token_ = nullptr;
  TOKEN_PRIVILEGES before_{};
  bool changed_ = false;
};

// Every open here is of the folder held or of an entry inside it, never by
// path: the folder is held so that nobody may rename it away, and an entry
// opened inside its handle is in that very folder even if it were made a
// mount point since (only an empty folder can be, so whatever is set aside
// stays in it). Nothing waits for a lock someone holds on an entry: such an
// entry stays, with the error of a file in use.
constexpr ULONG SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr ULONG FOR_BACKUP_INTENT = 0x00004000;  // as FILE_FLAG_BACKUP_SEMANTICS

// `name` empty: the folder itself once more, with other rights.
Handle open_in(HANDLE folder, const std::wstring& name, ACCESS_MASK access, DWORD& error, bool create = false,
               ULONG share = SHARE_ALL) {
  NoWaitOpen opened = open_without_waiting(folder, name, access, share,
                                           FILE_OPEN_REPARSE_POINT | FOR_BACKUP_INTENT |
                                               (create ? FILE_NON_DIRECTORY_FILE : 0),
                                           create);
  error = opened.error;
  if (opened.held) {
    error = ERROR_SHARING_VIOLATION;
    return Handle();
  }
  return std::move(opened.handle);
}

// The owner of what the handle is open on (asked through a handle of its
// own with the right to read it), or nothing when it can't be read.
struct Owner {
  PSID sid = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  ~Owner() { ::LocalFree(sd); }
};

bool security_of(HANDLE folder, const std::wstring& name, Owner& out) {
  DWORD err = ERROR_SUCCESS;
  const Handle h = open_in(folder, name, READ_CONTROL, err);
  return h.valid() && ::GetSecurityInfo(h.get(), SE_FILE_OBJECT,
                                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &out.sid,
                                        nullptr, &out.dacl, nullptr, &out.sd) == ERROR_SUCCESS;
}

// A folder whose settings can't even be read (its maker shut the
// administrators out) is not theirs alone either.
bool folder_is_admins_alone(HANDLE folder) {
  Owner o;
  return security_of(folder, L"", o) && only_admins_control(o.sid, o.dacl, true);
}

// What is set aside gets rights of its own, not those its folder passes on:
// a file is read by nobody but the program's users either way, and a folder
// passes them on to what it holds.
constexpr const wchar_t* SET_ASIDE_FILE_RIGHTS = L"O:BAD:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FRFX;;;BU)";

// Renames an open entry, never replacing anything, not waiting long for
// whoever holds a lock on it: to `name` inside `folder`, or (`folder` null)
// to the full path `name`.
DWORD rename_open(HANDLE entry, HANDLE folder, const std::wstring& name) {
  std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = folder;
  info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::copy(name.begin(), name.end(), info->FileName);
  auto result = std::make_shared<DWORD>(ERROR_SUCCESS);
  auto bytes = std::make_shared<std::vector<BYTE>>(std::move(buffer));
  const bool ended = call_cancelled_after(3, [entry, bytes, result] {
    if (!::SetFileInformationByHandle(entry, FileRenameInfo, bytes->data(), static_cast<DWORD>(bytes->size())))
      *result = ::GetLastError();
  });
  return ended ? *result : ERROR_SHARING_VIOLATION;
}

// ERROR_SUCCESS, or what kept the entry from its name aside.
DWORD rename_aside(HANDLE entry, HANDLE folder, const std::string& path, const std::wstring& name) {
  const std::wstring base = name + widen(SET_ASIDE_SUFFIX);
  bool by_folder = true;
  for (int n = 1; n <= 100; ++n) {
    const std::wstring aside = n == 1 ? base : base + L"-" + std::to_wstring(n);
    DWORD err = by_folder ? rename_open(entry, folder, aside) : ERROR_INVALID_PARAMETER;
    if (err == ERROR_INVALID_PARAMETER) {
      // The entry is in the folder and keeps it from being made a mount
      // point meanwhile, so the folder's path leads to it.
      by_folder = false;
      err = rename_open(entry, nullptr, nt_path(api_path(path_join(path, narrow(aside)))));
    }
    if (err != ERROR_ALREADY_EXISTS && err != ERROR_FILE_EXISTS) return err;
  }
  return ERROR_ALREADY_EXISTS;
}

// One entry: a link or a file with a second name goes, anything else
// becomes the administrators' and is renamed aside. ERROR_SUCCESS (also
// for an entry that is gone), or the error that kept it in place.
DWORD set_aside_entry(HANDLE folder, const std::string& path, const std::wstring& name,
                      const Descriptor& file_rights, const Descriptor& folder_rights) {
  // The owner first, by the right to take ownership: the rights of the
  // entry may not let the administrators in yet.
  DWORD err = ERROR_SUCCESS;
  Handle h = open_in(folder, name, WRITE_OWNER | DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, err);
  if (!h.valid()) return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? ERROR_SUCCESS : err;
  OpenFileFacts facts;
  if (!facts_of(h.get(), facts, true)) return ::GetLastError();
  const bool dir = facts.directory;
  if ((facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT) || (!dir && facts.links > 1)) {
    FILE_DISPOSITION_INFO gone{TRUE};
    return ::SetFileInformationByHandle(h.get(), FileDispositionInfo, &gone, sizeof gone) ? ERROR_SUCCESS
                                                                                           : ::GetLastError();
  }
  const Descriptor& wanted = dir ? folder_rights : file_rights;
  err = ::SetSecurityInfo(h.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, wanted.owner(), nullptr, nullptr,
                          nullptr);
  if (err != ERROR_SUCCESS) return err;
  // As the owner, the administrators may now set the rights.
  {
    DWORD opened = ERROR_SUCCESS;
    const Handle rights = open_in(h.get(), L"", WRITE_DAC | READ_CONTROL, opened);
    if (!rights.valid()) return opened;
    err = ::SetSecurityInfo(rights.get(), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                            wanted.dacl(), nullptr);
    if (err != ERROR_SUCCESS) return err;
  }
  return rename_aside(h.get(), folder, path, name);
}

// A name something was set aside under: NAME.foreign or NAME.foreign-N.
bool is_aside_name(const std::wstring& name) {
  const std::wstring suffix = widen(SET_ASIDE_SUFFIX);
  const size_t at = name.rfind(suffix);
  if (at == std::wstring::npos || at == 0) return false;
  const std::wstring rest = name.substr(at + suffix.size());
  return rest.empty() || (rest.size() > 1 && rest[0] == L'-' &&
                          rest.find_first_not_of(L"0123456789", 1) == std::wstring::npos);
}

// The name of one entry of a folder, never of anything elsewhere.
bool is_entry_name(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/:") == std::wstring::npos;
}

// The account this program runs as. What it writes is owned by the
// Administrators group as a rule, but by the account itself where the
// policy makes administrators' files their creator's.
bool is_own_account(PSID sid) {
  static const std::vector<BYTE> own = [] {
    std::vector<BYTE> bytes;
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return bytes;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> info(size);
    if (size && ::GetTokenInformation(token, TokenUser, info.data(), size, &size)) {
      const PSID user = reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid;
      const auto* first = static_cast<const BYTE*>(user);
      bytes.assign(first, first + ::GetLengthSid(user));
    }
    ::CloseHandle(token);
    return bytes;
  }();
  return !own.empty() && sid && ::IsValidSid(sid) && ::EqualSid(sid, const_cast<BYTE*>(own.data()));
}

// Whether an entry belongs to the administrators, SYSTEM, the installer or
// this program's own account: what the program writes there does. A link
// never counts, whoever made it.
bool entry_is_trusted(HANDLE folder, const std::wstring& name, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return false;
  Owner o;
  return security_of(folder, name, o) && (is_trusted(o.sid) || is_own_account(o.sid));
}

// The entries of the held folder, listed through its handle, but the mark
// (`only_foreign`: and but those of the administrators', and what was set
// aside already).
std::vector<std::wstring> entries_of(HANDLE folder, const std::string& shown, bool only_foreign) {
  DWORD err = ERROR_SUCCESS;
  const Handle listing = open_in(folder, L"", FILE_LIST_DIRECTORY | SYNCHRONIZE, err);
  if (!listing.valid()) throw path_error(err, shown);
  std::vector<std::wstring> names;
  std::vector<BYTE> buffer(64 * 1024);
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  for (;;) {
    if (!::GetFileInformationByHandleEx(listing.get(), kind, buffer.data(), static_cast<DWORD>(buffer.size()))) {
      if (::GetLastError() == ERROR_NO_MORE_FILES) break;
      throw path_error(::GetLastError(), shown);
    }
    kind = FileIdBothDirectoryInfo;
    for (size_t at = 0;;) {
      const auto* e = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
      const std::wstring name(e->FileName, e->FileNameLength / sizeof(wchar_t));
      if (is_entry_name(name) && name != widen(TAKE_OVER_MARK) &&
          !(only_foreign && (is_aside_name(name) || entry_is_trusted(folder, name, e->FileAttributes))))
        names.push_back(name);
      if (e->NextEntryOffset == 0) break;
      at += e->NextEntryOffset;
    }
  }
  return names;
}

// The entries named, longer names first: a name planted where another
// entry's would go aside ("log.foreign" beside "log") has gone aside itself
// by then. Throws for the first entry that stays.
void set_aside_contents(HANDLE folder, const std::string& path, std::vector<std::wstring> names,
                        const Descriptor& file_rights, const Descriptor& folder_rights) {
  std::stable_sort(names.begin(), names.end(),
                   [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
  DWORD first = ERROR_SUCCESS;
  std::wstring failed;
  for (const std::wstring& name : names) {
    const DWORD err = set_aside_entry(folder, path, name, file_rights, folder_rights);
    if (err != ERROR_SUCCESS && first == ERROR_SUCCESS) {
      first = err;
      failed = name;
    }
  }
  if (first != ERROR_SUCCESS)
    throw IoError(worded_with_system(Msg::folder_entry_not_set_aside, first, {{"name", narrow(failed)}}));
}

// The mark says what goes aside while it is there: "all" (a take-over), or
// the names, one a line, of what was found not to be the administrators'
// (each is made theirs before it is renamed: a run cut short in between
// must still know it). One cut short before its first line is taken for a
// fresh look at what is not the administrators'; one that is not theirs
// was planted, and everything goes.
constexpr std::string_view MARK_ALL = "all\n";

enum class MarkSays { all, foreign, names };

MarkSays read_mark(HANDLE folder, std::vector<std::wstring>& names) {
  const std::wstring mark = widen(TAKE_OVER_MARK);
  DWORD err = ERROR_SUCCESS;
  const Handle file = open_in(folder, mark, GENERIC_READ | SYNCHRONIZE, err);
  Owner o;
  if (!file.valid() || !security_of(folder, mark, o) || !(is_trusted(o.sid) || is_own_account(o.sid)))
    return MarkSays::all;
  std::string text(65536, '\0');
  DWORD got = 0;
  if (!::ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &got, nullptr)) return MarkSays::all;
  text.resize(got);
  if (text.empty()) return MarkSays::foreign;
  if (text == MARK_ALL) return MarkSays::all;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::wstring name = widen(std::string_view(text).substr(at, end - at));
    if (is_entry_name(name)) names.push_back(name);
    at = end + 1;
  }
  return MarkSays::names;
}

void write_mark(HANDLE folder, const std::string& shown, const std::vector<std::wstring>* names) {
  std::string text;
  if (!names)
    text = MARK_ALL;
  else
    for (const auto& name : *names) text += narrow(name) + "\n";
  DWORD err = ERROR_SUCCESS;
  const Handle made = open_in(folder, widen(TAKE_OVER_MARK), GENERIC_WRITE | SYNCHRONIZE, err, true, 0);
  if (!made.valid()) throw path_error(err, shown);
  DWORD wrote = 0;
  if (!::WriteFile(made.get(), text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr) ||
      wrote != text.size() || !::FlushFileBuffers(made.get()))
    throw path_error(::GetLastError(), shown);
}

void remove_mark(HANDLE folder, const std::string& shown) {
  DWORD err = ERROR_SUCCESS;
  const Handle mark = open_in(folder, widen(TAKE_OVER_MARK), DELETE, err);
  if (!mark.valid()) {
    if (err == ERROR_FILE_NOT_FOUND) return;
    throw path_error(err, shown);
  }
  FILE_DISPOSITION_INFO gone{TRUE};
  if (!::SetFileInformationByHandle(mark.get(), FileDispositionInfo, &gone, sizeof gone))
    throw path_error(::GetLastError(), shown);
}

// What lay in a folder just taken over (or in one whose take-over was cut
// short) goes aside, under the mark until it all has. So does, in a folder
// that is the administrators' alone, anything that is not theirs: only a
// handle opened on the folder before it was taken over could have put it
// there.
void set_aside_what_was_planted(HANDLE folder, const std::string& path, bool taken_over) {
  const std::string shown = path_join(path, TAKE_OVER_MARK);
  DWORD err = ERROR_SUCCESS;
  const bool marked = open_in(folder, widen(TAKE_OVER_MARK), FILE_READ_ATTRIBUTES, err).valid();
  std::vector<std::wstring> names;
  MarkSays says = MarkSays::all;
  if (!taken_over && marked) says = read_mark(folder, names);
  if (!taken_over && !marked) {
    names = entries_of(folder, path, true);
    if (names.empty()) return;
  }
  const TakeOwnership privilege;
  const Descriptor file_rights(SET_ASIDE_FILE_RIGHTS);
  const Descriptor folder_rights(OWN_FOLDER_RIGHTS);
  // A mark found in a folder that was someone else's is theirs.
  if (marked && taken_over) {
    const DWORD aside = set_aside_entry(folder, path, widen(TAKE_OVER_MARK), file_rights, folder_rights);
    if (aside != ERROR_SUCCESS)
      throw IoError(worded_with_system(Msg::folder_entry_not_set_aside, aside, {{"name", TAKE_OVER_MARK}}));
  }
  if (taken_over) {
    write_mark(folder, shown, nullptr);
    names = entries_of(folder, path, false);
  } else if (!marked) {
    write_mark(folder, shown, &names);
  } else if (says == MarkSays::all) {
    names = entries_of(folder, path, false);
  } else if (says == MarkSays::foreign) {
    names = entries_of(folder, path, true);
  }
  set_aside_contents(folder, path, std::move(names), file_rights, folder_rights);
  remove_mark(folder, shown);
}

}  // namespace

const wchar_t* const OWN_FOLDER_RIGHTS =
    L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)";

namespace {

// The folder itself, held (see make_admins_folder).
Handle hold_own_folder(const std::string& folder) {
  NoWaitOpen opened = open_without_waiting(nullptr, api_path(folder), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           FILE_OPEN_REPARSE_POINT | FOR_BACKUP_INTENT);
  if (!opened.handle.valid()) throw path_error(opened.error, folder);
  Handle held = std::move(opened.handle);
  OpenFileFacts facts;
  if (!facts_of(held.get(), facts, false)) throw path_error(::GetLastError(), folder);
  if (facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT) throw IoError(worded(Msg::folder_is_link));
  if (!facts.directory) throw IoError(worded(Msg::not_a_folder));
  return held;
}

}  // namespace

void set_aside_everything_in(const std::string& folder) {
  const Handle held = hold_own_folder(folder);
  set_aside_what_was_planted(held.get(), folder, true);
}

void make_admins_folder(const std::string& folder) {
  const Descriptor wanted(OWN_FOLDER_RIGHTS);
  const std::wstring api = api_path(folder);
  SECURITY_ATTRIBUTES sa{sizeof sa, wanted.get(), FALSE};
  if (::CreateDirectoryW(api.c_str(), &sa)) return;
  const DWORD err = ::GetLastError();
  // Only an administrator may hand a new folder to the Administrators group.
  if (err == ERROR_INVALID_OWNER)
    throw IoError(worded(Msg::folder_needs_admin));
  if (err != ERROR_ALREADY_EXISTS) throw path_error(err, folder);
  // From here on through one handle of the folder itself (never what a link
  // there points at), held so that nobody may rename it away or remove it
  // meanwhile: what is checked, repaired and emptied is the folder at that
  // path. It is opened with no more than the right to read its attributes,
  // which its parent grants even where its own settings shut the
  // administrators out. Held by another program that may delete it, it is
  // not repaired now.
  const Handle held = hold_own_folder(folder);
  if (folder_is_admins_alone(held.get())) {
    // Someone else's before, and what was in it is not yet all set aside.
    set_aside_what_was_planted(held.get(), folder, false);
    return;
  }
  // Owner first, by the right to take ownership; as the owner, the
  // administrators may then set the rights. Each through the same folder.
  DWORD e = ERROR_SUCCESS;
  {
    const TakeOwnership privilege;
    const Handle owner = open_in(held.get(), L"", WRITE_OWNER, e, false, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (owner.valid())
      e = ::SetSecurityInfo(owner.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, wanted.owner(), nullptr,
                            nullptr, nullptr);
  }
  if (e == ERROR_SUCCESS) {
    const Handle rights =
        open_in(held.get(), L"", WRITE_DAC | READ_CONTROL, e, false, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (rights.valid())
      e = ::SetSecurityInfo(rights.get(), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                            wanted.dacl(), nullptr);
  }
  if (e != ERROR_SUCCESS)
    throw IoError(worded_with_system(Msg::folder_not_repaired, e));
  // Only a folder that has become the administrators' alone holds nothing
  // of anybody else's once its contents are set aside; a file system that
  // keeps no owners (Wine's, on some Unix file systems) would otherwise
  // have the history and the record set aside at every run.
  if (folder_is_admins_alone(held.get())) set_aside_what_was_planted(held.get(), folder, true);
}

bool only_admins_control(PSID owner, PACL dacl, bool whole) {
  if (!is_trusted(owner) || !dacl) return false;
  const ACCESS_MASK rights = whole ? WRITE_RIGHTS : SWAP_RIGHTS;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* raw = nullptr;
    if (!::GetAce(dacl, i, &raw)) return false;
    const auto* header = static_cast<const ACE_HEADER*>(raw);
    const bool inherit_only = header->AceFlags & INHERIT_ONLY_ACE;
    // Denying rights never opens anything up.
    if (header->AceType == ACCESS_DENIED_ACE_TYPE ||
        header->AceType == ACCESS_DENIED_CALLBACK_ACE_TYPE ||
        header->AceType == SYSTEM_AUDIT_ACE_TYPE)
      continue;
    // Allowing entries of another layout (object entries) are not expected
    // on files; not understanding one means not knowing.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE &&
        header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE)
      return false;
    const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(raw);
    if (!(ace->Mask & rights)) continue;
    // Entries meant only for what is inside apply to the folder in question,
    // but not to the folders above, whose own rights are what counts there.
    if (inherit_only && !whole) continue;
    PSID sid = const_cast<DWORD*>(&ace->SidStart);
    if (is_trusted(sid)) continue;
    // CREATOR OWNER stands for whoever creates something inside; that is
    // an administrator when only they can create anything.
    if (inherit_only && is_creator_owner(sid)) continue;
    return false;
  }
  return true;
}

bool folder_only_admins_can_write(const std::string& folder) {
  std::string current = folder;
  while (current.size() > 3 && current.back() == '\\') current.pop_back();
  bool whole = true;
  for (;;) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    const DWORD err = ::GetNamedSecurityInfoW(
        api_path(current).c_str(), SE_FILE_OBJECT,
        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr, &dacl, nullptr,
        &sd);
    if (err != ERROR_SUCCESS) return false;
    const bool ok = only_admins_control(owner, dacl, whole);
    ::LocalFree(sd);
    if (!ok) return false;
    current = folder_above(current);
    if (current.empty()) return true;
    whole = false;
  }
}

}  // namespace zw
