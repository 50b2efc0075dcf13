#pragma once
// What the pledge and quoted repo forms share.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "ui/View.h"

class kvxBaseTradeView;

// A form's controls by tag.
using kvxRepoControls = std::map<int64_t, std::shared_ptr<ui::View>>;
// The control of a tag; nullptr when the form has none.
ui::View* kvxRepoControl(const kvxRepoControls& controls, int64_t tag);
// The text of the tag's field, label or drop list ("" for any other control or none).
std::string kvxRepoTextOf(const kvxRepoControls& controls, int64_t tag);
void kvxRepoSetTextOf(const kvxRepoControls& controls, int64_t tag, const std::string& text);

// The code field was edited to `text` (the field now shows `fieldText`): an empty field clears
// the form; a six-character code that differs from `curCode` becomes the code and clears the
// rest; any other length forgets the code and clears the rest. A six-character edit then asks
// the quote again.
void kvxRepoCodeEdited(kvxBaseTradeView& form, std::string& curCode, const std::string& fieldText,
                       const std::string& text);
