#pragma once
// Setting aside what lay in the program's own folder before it was taken
// over (FileSystem::make_own_folder), natively.

namespace zw {

// Every entry of the open folder: a link, a device, a pipe or a file with a
// second name is removed; anything else is made this process's (root's,
// under root), writable by nobody else, and renamed aside. Entries that fail
// are left for the next take-over; nothing here throws.
void set_aside_folder_contents(int folder_fd);

}  // namespace zw
