#pragma once
// The Backups window: the backup sets as the command line lists them, a
// preview of what restoring the selected one would change, and Restore.
// The window only shows; what a restore means (the question, the run, the
// log) stays with the main window through these callbacks.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ops/backups.h"
#include "texts/language.h"

namespace zw::gui {

struct BackupsWindowTexts {
  std::string title, list_label, preview_label, restore, close, no_sets;
};

struct BackupsWindowActions {
  // The complete sets, newest first (numbered from 1).
  std::function<std::vector<BackupSet>()> sets;
  // The preview of restoring set `number` (the diff, the key masked).
  std::function<std::string(size_t number, const BackupSet& set)> preview;
  // Asks and starts the restore; true when it started (the window closes).
  std::function<bool(size_t number, const BackupSet& set)> restore;
};

// Opens the window owned by `owner` with the newest set selected. Returns it.
HWND open_backups_window(HWND owner, const BackupsWindowTexts& texts, Language language,
                         BackupsWindowActions actions, bool classic);

inline constexpr const wchar_t* BACKUPS_WINDOW_CLASS = L"ZielweicheBackupsWindow";

}  // namespace zw::gui
