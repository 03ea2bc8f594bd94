#pragma once
// Setting aside what lay in the program's own folder before it was taken
// over (FileSystem::make_own_folder), natively.
#include <string>

namespace zw {

// After a take-over of the program's folder (`taken_over`: the folder was
// someone else's, and is this process's alone by now), or at the run after
// one that was cut short or failed (TAKE_OVER_MARK lies in it): every entry
// goes aside. A link, a device, a pipe or a file with a second name is
// removed; anything else is made this process's (root's, under root),
// writable by nobody else, and renamed aside. Until all of that is done the
// mark stays. Returns 0, or the errno of the first step that failed, with
// `failed` naming the entry that could not be set aside; never throws.
int set_aside_what_was_planted(int folder_fd, bool taken_over, std::string& failed);

}  // namespace zw
