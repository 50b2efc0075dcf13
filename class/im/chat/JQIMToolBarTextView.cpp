#include "JQIMToolBarTextView.h"

#include "JQIMHelper.h"
#include "JQIMStringHelper.h"

void JQIMToolBarTextView::paste() {
  auto s = ui::Pasteboard::generalPasteboard().string();
  const ns::Value text = s ? ns::Value(*s) : ns::Value();
  if (JQIMStringHelper::isEmpty(text)) return;
  const cg::Font font = cg::Font::systemFont(15);
  auto rich = JQIMHelper::filterTxtMessage(text, 15, cg::Rect(0, -4, font.lineHeight(), font.lineHeight()), false);
  if (!rich) return;
  setAttributedText(*rich);
  if (auto d = delegate()) d->textViewDidChange(*this);
}
