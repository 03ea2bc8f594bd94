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

}  // namespace zw
