#pragma once
// Opening files and folders that someone else may hold an opportunistic lock
// on (an oplock: any program may ask for one on a file it can read). An
// ordinary open waits until the holder lets go of it, for as long as the
// holder likes; these return at once and say that it is held instead.
#include <windows.h>

#include <string>

#include "platform/win_handles.h"

namespace zw {

struct NoWaitOpen {
  Handle handle;              // valid when the open succeeded
  DWORD error = ERROR_SUCCESS;  // the Win32 error when it did not
  // Opened, but someone held a lock on it that is only now being broken:
  // reading or changing it could still wait for them. The handle is valid.
  bool held = false;
};

// NtCreateFile with FILE_COMPLETE_IF_OPLOCKED. `root` null: `name` is a full
// path as api_path() gives it; else a name inside the folder `root` is a
// handle of (so it is found in that very folder, whatever has happened to
// the folder's path). `options` are NtCreateFile's create options (FILE_*);
// FILE_SYNCHRONOUS_IO_NONALERT is added, with SYNCHRONIZE access.
// `create_new`: a new file is made, never an existing one opened.
NoWaitOpen open_without_waiting(HANDLE root, const std::wstring& name, ACCESS_MASK access, ULONG share,
                                ULONG options, bool create_new = false);

// The name the system itself gives a path in api_path()'s form: "\\?\C:\x"
// and "\\?\UNC\server\share" are "\??\C:\x" and "\??\UNC\server\share".
std::wstring nt_path(const std::wstring& api);

// What an open file or folder is, asked for by the two small queries that
// give it (GetFileInformationByHandle also asks the volume for its serial
// number, which costs far more). False when a query fails (GetLastError).
struct OpenFileFacts {
  DWORD attributes = 0;
  DWORD links = 1;
  bool directory = false;
  unsigned long long bytes = 0;
};
bool facts_of(HANDLE file, OpenFileFacts& facts, bool with_links_and_size);

}  // namespace zw
