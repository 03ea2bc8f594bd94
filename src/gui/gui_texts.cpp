/*
 * Looks a key up in a small built-in table of German and English texts and hands an unknown key on
 * to tr(), so callers can use one function for both sources.
 */
#include "gui/gui_texts.h"

#include <map>

#include "texts/texts.h"

namespace zw::gui {
namespace {

struct Pair { const char* de; const char* en; };

const std::map<std::string_view, Pair>& table() {
  static const std::map<std::string_view, Pair> t = {
      {"busy", {"Bitte warten, RustDesk wird bearbeitet …", "Please wait, working on RustDesk …"}},
      {"close_while_busy",
       {"Ein Vorgang läuft noch. Ein Abbruch jetzt könnte RustDesk gestoppt zurücklassen.\n\n"
        "Soll das Fenster geschlossen werden, sobald der Vorgang beendet ist?",
        "An operation is still running. Stopping it now could leave RustDesk stopped.\n\n"
        "Close the window as soon as the operation has finished?"}},
  };
  return t;
}

}  // namespace

std::string gui_tr(std::string_view key, std::string_view language) {
  auto it = table().find(key);
  if (it == table().end()) return tr(key, language);
  // Only a language that normalizes to "en" gets English; whatever else comes in gets the German
  // text.
  return normalize_language(language) == "en" ? it->second.en : it->second.de;
}

}  // namespace zw::gui
