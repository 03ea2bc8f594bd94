/*
 * Narrows the process-wide DLL search for loads made after the call.
 */
#include "platform/startup.h"

#include <windows.h>

namespace zw {

void restrict_dll_search() { ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }

}  // namespace zw
