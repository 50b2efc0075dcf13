#include "kvxRepoFormCommon.h"

#include "foundation/Text.h"
#include "kvxBaseTradeView.h"
#include "kvxUIDroplistView.h"
#include "kvxUITextField.h"
#include "ui/Controls.h"

ui::View* kvxRepoControl(const kvxRepoControls& controls, int64_t tag) {
  auto it = controls.find(tag);
  return it == controls.end() ? nullptr : it->second.get();
}

std::string kvxRepoTextOf(const kvxRepoControls& controls, int64_t tag) {
  ui::View* v = kvxRepoControl(controls, tag);
  if (auto* f = dynamic_cast<kvxUITextField*>(v)) return f->text();
  if (auto* l = dynamic_cast<ui::Label*>(v)) return l->text();
  if (auto* d = dynamic_cast<kvxUIDroplistView*>(v)) return d->getkvxUIBaseViewValue();
  return "";
}

void kvxRepoSetTextOf(const kvxRepoControls& controls, int64_t tag, const std::string& text) {
  ui::View* v = kvxRepoControl(controls, tag);
  if (auto* f = dynamic_cast<kvxUITextField*>(v)) f->setText(text);
  else if (auto* l = dynamic_cast<ui::Label*>(v)) l->setText(text);
  else if (auto* d = dynamic_cast<kvxUIDroplistView*>(v)) d->setText(text);
}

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
