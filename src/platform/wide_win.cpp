/*
 * Converts text between UTF-8, UTF-16 and other code pages, and puts Windows error numbers into
 * words. A conversion asks the system twice, first for the length, then to fill a string of that
 * size. The error texts build on one another: system_text fetches the words, system_wording adds a
 * fallback and the number, and system_message and worded_with_system use that wording.
 */
#include "platform/wide_win.h"

#include <windows.h>

#include <climits>

#include "texts/fill.h"

namespace zw {

std::wstring widen(std::string_view utf8) {
  // The system call fails on a length of zero, so empty input is answered here.
  if (utf8.empty()) return {};
  if (utf8.size() > INT_MAX) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                      nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  if (utf16.size() > INT_MAX) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), s.data(), n,
                        nullptr, nullptr);
  return s;
}

std::string code_page_to_utf8(std::string_view bytes, unsigned code_page) {
  if (bytes.empty()) return {};
  if (bytes.size() > INT_MAX) return {};
  const int n = ::MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()),
                                      nullptr, 0);
  // Bytes the system can't convert, as with an unknown code page, come back unchanged.
  if (n <= 0) return std::string(bytes);
  std::wstring w(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
  return narrow(w);
}

std::string system_text(unsigned long error, void* module) {
  wchar_t* buffer = nullptr;
  // The system allocates the buffer itself and stores its address in `buffer`, hence the cast and
  // the LocalFree below. No arguments are passed, so placeholders such as %1 must stay as they
  // are.
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS | (module ? FORMAT_MESSAGE_FROM_HMODULE : 0),
                                   module, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text;
  if (n > 0 && buffer) text.assign(buffer, n);
  if (buffer) ::LocalFree(buffer);
  // System messages end with CR LF (some with a blank too); the number follows
  // on the same line.
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
    text.pop_back();
  return narrow(text);
}

Wording system_wording(unsigned long error) {
  // The system's words are fetched once, here, and stay the same whatever language is asked for
  // later; only the fallback and the number's wording follow it.
  return with_error_number(
      [words = system_text(error)](Language language) {
        return words.empty() ? tr(Msg::unknown_error, language) : words;
      },
      error);
}

Wording with_error_number(Wording words, unsigned long error) {
  return [words = std::move(words), error](Language language) {
    return words(language) + " (" + tr_filled(Msg::error_number, language, {{"error", std::to_string(error)}}) +
           ")";
  };
}

std::string system_message(unsigned long error) { return system_wording(error)(Language::English); }

Wording worded_with_system(Msg id, unsigned long error,
                           std::initializer_list<std::pair<std::string_view, std::string>> fields) {
  return worded_with(id, "system", system_wording(error), fields);
}

}  // namespace zw
