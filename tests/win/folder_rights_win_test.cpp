// The decision whether a folder is left to administrators alone, from owners
// and access lists built here (Wine's own folders have trivial ones).
#include <gtest/gtest.h>

#include <algorithm>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
// accctrl.h's macro would take the name of the constant below.
#undef INHERIT_ONLY

#include <cwchar>
#include <vector>

#include "common/errors.h"
#include "common/path.h"
#include "fakes.h"
#include "platform/folder_rights_win.h"
#include "platform/machine.h"

namespace zw {
namespace {

// Owns the bytes of one SID. The pointer from get() leads into the vector, so it is good only as
// long as this object lives and its bytes aren't resized.
struct Sid {
  std::vector<BYTE> bytes;
  PSID get() { return bytes.data(); }
};

// Turns the text form into the binary one that the access list calls take. Windows allocates the
// result, so it is copied into the Sid and then released.
Sid sid(const wchar_t* text) {
  PSID raw = nullptr;
  EXPECT_TRUE(::ConvertStringSidToSidW(text, &raw)) << "bad SID";
  Sid s;
  // A SID's length depends on how many parts it has, so it has to be asked for.
  s.bytes.assign(static_cast<BYTE*>(raw), static_cast<BYTE*>(raw) + ::GetLengthSid(raw));
  ::LocalFree(raw);
  return s;
}

// SID strings are the same on every Windows, whereas account names such as "Administrators" are
// translated.
constexpr const wchar_t* ADMINS = L"S-1-5-32-544";
constexpr const wchar_t* SYSTEM = L"S-1-5-18";
constexpr const wchar_t* INSTALLER =
    L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
// A placeholder: in an entry passed on to a new file or folder, Windows puts its creator's SID in
// this place. On the folder itself it stands for nobody in particular.
constexpr const wchar_t* CREATOR_OWNER = L"S-1-3-0";
constexpr const wchar_t* USERS = L"S-1-5-32-545";
constexpr const wchar_t* AUTHENTICATED = L"S-1-5-11";
constexpr const wchar_t* SOME_USER = L"S-1-5-21-1-2-3-1001";

// One row of an access list under test. Flags of 0 make it count for the folder alone, without
// passing it on.
struct Entry {
  bool allow;
  const wchar_t* who;
  ACCESS_MASK rights;
  DWORD flags;  // inheritance
};

// Builds an access list in memory. acl_ points into storage_, which therefore has to stay
// allocated and keep its size while the pointer is in use.
class Acl {
 public:
  explicit Acl(const std::vector<Entry>& entries) : storage_(4096) {
    acl_ = reinterpret_cast<PACL>(storage_.data());
    EXPECT_TRUE(::InitializeAcl(acl_, static_cast<DWORD>(storage_.size()), ACL_REVISION));
    // Entries are appended in the order given and Windows doesn't sort them, so a denial added
    // with plus() stands last, behind the entries that allow.
    for (const auto& e : entries) {
      Sid s = sid(e.who);
      const BOOL ok = e.allow ? ::AddAccessAllowedAceEx(acl_, ACL_REVISION, e.flags, e.rights, s.get())
                              : ::AddAccessDeniedAceEx(acl_, ACL_REVISION, e.flags, e.rights, s.get());
      EXPECT_TRUE(ok);
    }
  }
  PACL get() { return acl_; }

 private:
  std::vector<BYTE> storage_;
  PACL acl_;
};

constexpr DWORD INHERIT = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
// Passed on to files and folders inside but without effect on the folder itself, so a check of the
// folder's own rights has to look at it separately.
constexpr DWORD INHERIT_ONLY = INHERIT | INHERIT_ONLY_ACE;
constexpr ACCESS_MASK READ = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;

// How a Program Files folder looks on Windows 10 and 11.
std::vector<Entry> program_files() {
  // Three accounts have a pair of entries: full access to the folder itself, and a generic one for
  // what is made inside. CREATOR_OWNER has the second kind only, which is what keeps it harmless
  // in the cases below.
  return {{true, INSTALLER, FILE_ALL_ACCESS, 0},
          {true, INSTALLER, GENERIC_ALL, INHERIT_ONLY},
          {true, SYSTEM, FILE_ALL_ACCESS, 0},
          {true, SYSTEM, GENERIC_ALL, INHERIT_ONLY},
          {true, ADMINS, FILE_ALL_ACCESS, 0},
          {true, ADMINS, GENERIC_ALL, INHERIT_ONLY},
          {true, USERS, READ, INHERIT},
          {true, CREATOR_OWNER, GENERIC_ALL, INHERIT_ONLY}};
}

// Takes the list by value, so each case changes its own copy.
std::vector<Entry> plus(std::vector<Entry> base, Entry e) {
  base.push_back(e);
  return base;
}

TEST(FolderRights, OnlyAdministratorsAndTheSystemMayChangeTheFolder) {
  struct Case {
    const char* name;
    const wchar_t* owner;
    std::vector<Entry> entries;
    // With whole set, the folder is judged with all that is or may be put in it. Without it, it is
    // judged as a folder above, where what counts is whether the folders already there could be
    // removed, renamed or replaced. So FILE_ADD_SUBDIRECTORY for users fails the first kind and
    // passes the second, as on a drive root.
    bool whole, expected;
  } cases[] = {
      {"Program Files", INSTALLER, program_files(), true, true},
      {"owned by administrators", ADMINS, program_files(), true, true},
      {"owned by a user", SOME_USER, program_files(), true, false},
      {"users may add files", ADMINS, plus(program_files(), {true, USERS, FILE_ADD_FILE, 0}), true, false},
      {"users may add folders", ADMINS, plus(program_files(), {true, USERS, FILE_ADD_SUBDIRECTORY, 0}), true, false},
      {"a user may change the rights", ADMINS, plus(program_files(), {true, SOME_USER, WRITE_DAC, 0}), true, false},
      {"a user may take it over", ADMINS, plus(program_files(), {true, SOME_USER, WRITE_OWNER, 0}), true, false},
      {"users may do anything", ADMINS, plus(program_files(), {true, USERS, GENERIC_ALL, 0}), true, false},
      {"users may write what is inside", ADMINS, plus(program_files(), {true, USERS, GENERIC_WRITE, INHERIT_ONLY}), true, false},
      {"users may delete what is inside", ADMINS, plus(program_files(), {true, USERS, FILE_DELETE_CHILD, 0}), true, false},
      {"creator owner on the folder itself", ADMINS, plus(program_files(), {true, CREATOR_OWNER, GENERIC_ALL, 0}), true, false},
      {"denied writing changes nothing", ADMINS, plus(program_files(), {false, USERS, GENERIC_WRITE, 0}), true, true},
      {"users may read and run only", ADMINS, {{true, ADMINS, FILE_ALL_ACCESS, INHERIT}, {true, USERS, READ, INHERIT}}, true, true},
      // C:\ lets signed-in users create folders; that doesn't touch the
      // folders already there.
      {"drive root above", SYSTEM,
       {{true, ADMINS, FILE_ALL_ACCESS, INHERIT},
        {true, SYSTEM, FILE_ALL_ACCESS, INHERIT},
        {true, USERS, READ, INHERIT},
        {true, AUTHENTICATED, FILE_ADD_SUBDIRECTORY, 0},
        {true, AUTHENTICATED, FILE_GENERIC_WRITE | DELETE, INHERIT_ONLY}},
       false, true},
      {"a folder above that users may clear out", SYSTEM, plus(program_files(), {true, USERS, FILE_DELETE_CHILD, 0}), false, false},
      {"a folder above that a user may rename", SYSTEM, plus(program_files(), {true, SOME_USER, DELETE, 0}), false, false},
      {"a folder above owned by a user", SOME_USER, program_files(), false, false},
  };
  // owner and acl are named variables because the function gets bare pointers into them.
  for (auto& c : cases) {
    Sid owner = sid(c.owner);
    Acl acl(c.entries);
    EXPECT_EQ(only_admins_control(owner.get(), acl.get(), c.whole), c.expected) << c.name;
  }
  // No access list at all lets everyone do everything.
  Sid admins = sid(ADMINS);
  // A null list is not an empty one: an empty list grants nobody anything, a null one grants
  // everybody everything. Even the right owner can't make up for that.
  EXPECT_FALSE(only_admins_control(admins.get(), nullptr, true));
  EXPECT_FALSE(only_admins_control(admins.get(), nullptr, false));
}

// The user who runs the test can write to the temporary folder. A missing folder gives false too,
// not an exception.
TEST(FolderRights, ARealFolderOfTheUserIsNotAnAdministratorsFolder) {
  test::TempDir t;
  EXPECT_FALSE(real_machine().fs.only_admins_can_write(t.path()));
  EXPECT_FALSE(real_machine().fs.only_admins_can_write(t / "missing"));
}

// An owner and access list: as Windows keeps them for a folder, or as given.
class Security {
 public:
  explicit Security(const std::string& folder) {
    // Each byte becomes one wide character, so the path has to be plain ASCII.
    const std::wstring wide(folder.begin(), folder.end());
    // The separate owner and list pointers aren't asked for. owner() and dacl() take them from sd_
    // later, so there is a single block to release.
    EXPECT_EQ(::GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT,
                                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                      nullptr, nullptr, nullptr, nullptr, &sd_),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  // Builds the same kind of block from a descriptor in text form, so a wanted and an actual state
  // can be compared through the same methods.
  explicit Security(const wchar_t* sddl) {
    EXPECT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd_,
                                                                       nullptr));
  }
  // Both constructors get sd_ from Windows, to be released with LocalFree. A copy would release it
  // a second time, hence no copying.
  ~Security() { ::LocalFree(sd_); }
  Security(const Security&) = delete;
  Security& operator=(const Security&) = delete;

  // Points into sd_, so it must not be used after this object is gone.
  PSID owner() const {
    PSID sid = nullptr;
    BOOL defaulted = FALSE;
    ::GetSecurityDescriptorOwner(sd_, &sid, &defaulted);
    return sid;
  }
  // Null both when the descriptor has no list and when its list is a null one. entries() then
  // gives an empty string.
  PACL dacl() const {
    PACL acl = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    ::GetSecurityDescriptorDacl(sd_, &present, &acl, &defaulted);
    return acl;
  }
  // The flag that keeps entries of the folder above from being inherited.
  bool is_protected() const {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(sd_, &control, &revision);
    return control & SE_DACL_PROTECTED;
  }
  bool owned_by_admins() const {
    Sid admins = sid(ADMINS);
    return owner() && ::EqualSid(owner(), admins.get());
  }
  // "type SID rights inheritance;" per entry.
  std::wstring entries() const {
    // Builds one string of all entries in their order, so a single comparison catches an entry
    // that is added, missing, changed or moved.
    std::wstring out;
    const PACL acl = dacl();
    for (DWORD i = 0; acl && i < acl->AceCount; ++i) {
      void* raw = nullptr;
      ::GetAce(acl, i, &raw);
      // Entries that allow and those that deny have the same layout, so this cast serves both; the
      // type printed first tells them apart. The SID begins at SidStart and runs on past the
      // struct.
      const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(raw);
      wchar_t* who = nullptr;
      ::ConvertSidToStringSidW(const_cast<DWORD*>(&ace->SidStart), &who);
      wchar_t line[160];
      // SYSTEM's entry reads "0 S-1-5-18 001f01ff 03;": type 0 allows, 001f01ff is
      // FILE_ALL_ACCESS, and 03 is INHERIT, the object flag 1 and the container flag 2.
      swprintf(line, 160, L"%d %ls %08lx %02x;", ace->Header.AceType, who, ace->Mask,
               ace->Header.AceFlags);
      ::LocalFree(who);
      out += line;
    }
    return out;
  }

 private:
  PSECURITY_DESCRIPTOR sd_ = nullptr;
};

// SYSTEM and Administrators full control, Users read and run, all passed on.
constexpr const wchar_t* OWN_ENTRIES =
    L"0 S-1-5-18 001f01ff 03;0 S-1-5-32-544 001f01ff 03;0 S-1-5-32-545 001200a9 03;";

// Goes from the wanted descriptor to a newly made folder and then to one that was tampered with;
// OWN_ENTRIES is the measure at all three stages.
TEST(FolderRights, TheProgramsOwnFolderIsMadeForAdministratorsAndRepaired) {
  // What the folder is created with.
  const Security wanted(OWN_FOLDER_RIGHTS);
  EXPECT_TRUE(wanted.owned_by_admins());
  EXPECT_TRUE(wanted.is_protected()) << "nothing inherited from above";
  EXPECT_EQ(wanted.entries(), OWN_ENTRIES);
  EXPECT_TRUE(only_admins_control(wanted.owner(), wanted.dacl(), true));

  test::TempDir t;
  FileSystem& fs = real_machine().fs;
  const std::string file = t / "file";
  ASSERT_TRUE(fs.create_new(file, "x"));
  EXPECT_THROW(fs.make_own_folder(file), IoError) << "a file where the folder should be";

  // What the file system keeps.
  const std::string folder = t / "Zielweiche";
  fs.make_own_folder(folder);
  {
    const Security made(folder);
    // Skipping returns from the test, so the repair below isn't tried on such a file system
    // either.
    if (!made.owned_by_admins())
      GTEST_SKIP() << "this file system keeps no owners (Wine derives them from Unix modes)";
    EXPECT_TRUE(made.is_protected());
    EXPECT_EQ(made.entries(), OWN_ENTRIES);
  }
  // Loosened (users may add files) and taken over by a user: set back.
  const std::wstring wide(folder.begin(), folder.end());
  // Differs from what passes as an administrators' folder by one entry, which is enough to need
  // repair.
  Acl loose(plus(program_files(), {true, USERS, FILE_ADD_FILE, 0}));
  Sid user = sid(SOME_USER);
  ASSERT_EQ(::SetNamedSecurityInfoW(const_cast<wchar_t*>(wide.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION, nullptr, nullptr, loose.get(),
                                    nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  ::SetNamedSecurityInfoW(const_cast<wchar_t*>(wide.c_str()), SE_FILE_OBJECT,
                          OWNER_SECURITY_INFORMATION, user.get(), nullptr, nullptr, nullptr);
  // What the user put in it meanwhile is set aside, the administrators'.
  const std::string planted = path_join(folder, "zielweiche.log");
  ASSERT_TRUE(fs.create_new(planted, "planted\n"));
  // The same call that made the folder now finds it there and has to bring back its owner and its
  // entries.
  fs.make_own_folder(folder);
  const Security repaired(folder);
  EXPECT_TRUE(repaired.owned_by_admins());
  EXPECT_EQ(repaired.entries(), OWN_ENTRIES);
  EXPECT_FALSE(fs.exists(planted));
  // Renamed, not deleted: the content can still be looked at, but no longer under a name the
  // program uses.
  EXPECT_EQ(fs.read(planted + ".foreign"), "planted\n");
  // Its owner and list have to be replaced as well, since an owner can change the rights of a file
  // wherever it is moved.
  const Security aside(planted + ".foreign");
  EXPECT_TRUE(aside.owned_by_admins());
  EXPECT_TRUE(aside.is_protected());
}

// What a take-over finds in the folder goes aside through the folder's own
// handle: under the aside name, a name planted where another entry would go
// aside first; a second name of a file removed; nothing left under the
// program's own names, and no mark once done.
TEST(FolderRights, WhatATakeOverFindsGoesAsideUnderItsAsideName) {
  test::TempDir t;
  FileSystem& fs = real_machine().fs;
  const std::string folder = t / "Zielweiche";
  fs.create_dirs(folder);
  const auto in = [&](const char* name) { return path_join(folder, name); };
  ASSERT_TRUE(fs.create_new(in("zielweiche.log"), "planted log"));
  // Sits on the very name the log has to take. It must move first, to a name with ".foreign"
  // twice, or the log's move would hit it.
  ASSERT_TRUE(fs.create_new(in("zielweiche.log.foreign"), "planted aside"));
  ASSERT_TRUE(fs.create_new(in("stopped-rustdesk.json"), "{}"));
  ASSERT_TRUE(fs.create_new(t / "elsewhere", "keep"));
  // A second name for a file outside the folder. Rights belong to the file and not to its name, so
  // setting them here would change "elsewhere" too; the name is dropped instead.
  ASSERT_TRUE(::CreateHardLinkW(widen(in("second-name")).c_str(), widen(t / "elsewhere").c_str(), nullptr));
  fs.create_dirs(in("sub"));

  set_aside_everything_in(folder);
  std::vector<std::string> names;
  for (const DirEntry& e : fs.list(folder)) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  // Five entries went in and four come out, as the second name is gone. Comparing the whole list
  // also shows that no mark was left.
  EXPECT_EQ(names, (std::vector<std::string>{"stopped-rustdesk.json.foreign", "sub.foreign", "zielweiche.log.foreign",
                                             "zielweiche.log.foreign.foreign"}));
  EXPECT_EQ(fs.read(in("zielweiche.log.foreign")), "planted log");
  EXPECT_EQ(fs.read(in("zielweiche.log.foreign.foreign")), "planted aside");
  // Removing one name leaves the file and its other name intact.
  EXPECT_EQ(fs.read(t / "elsewhere"), "keep");
}

}  // namespace
}  // namespace zw
