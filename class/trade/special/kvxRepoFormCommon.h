#pragma once
// What the pledge and quoted repo forms share.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "kvxTradeOutcomeCheck.h"
#include "ui/View.h"

class kvxBaseTradeView;
class kvxNewMSParse;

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

// A repo form's order: the list it appears in is read first, so that should the order's
// answer be lost the like rows already there are known not to be it; then the order goes,
// numbered as it goes. While the list is read the busy overlay is up and a second order
// is refused.
class kvxRepoOrderSend {
 public:
  // False (nothing sent) while an earlier one is still waiting for its list.
  bool send(kvxBaseTradeView& form, kvxSentOrder order, std::string listFunction, std::string function,
            ns::Dictionary request);
  // A failed answer of the order: true when its answer was lost (the user is told, and it
  // is looked up unless it never left the device).
  bool lost(const kvxNewMSParse& answer, int64_t msgType) const;

 private:
  kvxSentOrder order_;
  std::string listFunction_, function_;
  kvxOrderAfterList list_;
};
