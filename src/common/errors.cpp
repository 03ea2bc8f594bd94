#include "common/errors.h"

#include "texts/texts.h"

namespace zw {

std::string message_in(const std::exception& e, Language language) {
  const auto* late = dynamic_cast<const TimeLimitError*>(&e);
  if (!late || late->program.empty()) return e.what();
  std::string text = tr(Msg::time_limit_passed, language);
  for (const auto& [field, value] : {std::pair<std::string, const std::string*>{"{program}", &late->program},
                                     {"{seconds}", &late->seconds}})
    text.replace(text.find(field), field.size(), *value);
  return text;
}

}  // namespace zw
