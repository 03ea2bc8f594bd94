#pragma once
// The window's message boxes go through this interface, so tests can answer
// them without a user and see which button Enter would press.
#include <windows.h>

#include <string>

namespace zw::gui {

enum class BoxKind { information, warning, error, question };

// The button that has the focus when the box opens: what Enter or Space
// answers.
enum class DefaultButton { ok, yes, no };

struct Box {
  BoxKind kind;
  std::string title, text;
  DefaultButton default_button;
};

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows a modal box over owner. Information, warning and error boxes have one OK button
  // and return IDOK; a question has Yes and No and returns IDYES or IDNO.
  virtual int present(HWND owner, const Box& box) = 0;

  // A box with its usual default: OK, and for a question No, so a stray
  // Enter changes nothing.
  int show(HWND owner, BoxKind kind, const std::string& title, const std::string& text) {
    return present(owner, {kind, title, text, kind == BoxKind::question ? DefaultButton::no : DefaultButton::ok});
  }
  // A Yes/No question; true only for Yes.
  bool ask(HWND owner, const std::string& title, const std::string& text, DefaultButton default_button) {
    return present(owner, {BoxKind::question, title, text, default_button}) == IDYES;
  }
};

// MessageBoxW.
MessageBoxes& system_message_boxes();

}  // namespace zw::gui
