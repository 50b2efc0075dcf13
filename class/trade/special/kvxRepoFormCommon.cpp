#include "kvxRepoFormCommon.h"

#include "foundation/Text.h"
#include "kvxBaseTradeView.h"

void kvxRepoCodeEdited(kvxBaseTradeView& form, std::string& curCode, const std::string& fieldText,
                       const std::string& text) {
  if (text.empty()) {
    form.ClearData();
    return;
  }
  if (ns::utf16Length(fieldText) == 6) {
    if (ns::uppercaseString(fieldText) != ns::uppercaseString(curCode)) {
      curCode = fieldText;
      form.ClearDataWithOutCode();
    }
  } else {
    curCode.clear();
    form.ClearDataWithOutCode();
  }
  if (ns::utf16Length(text) == 6) form.OnRefresh();
}
