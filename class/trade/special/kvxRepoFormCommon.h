#pragma once
// What the pledge and quoted repo forms share.
#include <string>

class kvxBaseTradeView;

// The code field was edited to `text` (the field now shows `fieldText`): an empty field clears
// the form; a six-character code that differs from `curCode` becomes the code and clears the
// rest; any other length forgets the code and clears the rest. A six-character edit then asks
// the quote again.
void kvxRepoCodeEdited(kvxBaseTradeView& form, std::string& curCode, const std::string& fieldText,
                       const std::string& text);
