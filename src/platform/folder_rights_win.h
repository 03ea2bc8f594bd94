#pragma once
// Whether a folder's security settings leave it to administrators alone.
#include <windows.h>

#include <string>

namespace zw {

// Decides from a folder's owner and DACL. `whole` is false for a folder above
// the one in question: there only rights that let someone swap what lies
// below count (deleting, renaming, taking over the settings), as ordinary
// users may well create folders of their own beside it (C:\ lets them).
// A missing DACL grants everyone everything.
bool only_admins_control(PSID owner, PACL dacl, bool whole);

// Asks the folder and every folder above it. False when anything can't be read.
bool folder_only_admins_can_write(const std::string& folder);

// The access list the program's own folder gets: SYSTEM and Administrators
// full control, Users read and run, passed on to what is inside, nothing
// inherited from above; owned by Administrators.
extern const wchar_t* const OWN_FOLDER_RIGHTS;  // as SDDL

// Creates the folder with those settings, or gives an existing folder them
// when anyone else could change it. The folder above must exist. Throws
// IoError when it is no folder, a link, or could not be set so.
void make_admins_folder(const std::string& folder);

// Sets every entry of the folder aside as taking it over does: each is made
// the administrators' and renamed NAME.foreign (then -2, -3 ...), links and
// files with a second name are removed, all through a held handle of the
// folder, under a mark until it is done. Throws IoError naming an entry
// that stays.
void set_aside_everything_in(const std::string& folder);

}  // namespace zw
