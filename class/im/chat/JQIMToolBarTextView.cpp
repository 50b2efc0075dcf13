/*
 * Moves emoji pictures through the pasteboard as text: paste turns codes into pictures over the
 * selected range, and codedText, which copiedText applies to a selection, turns pictures back into
 * codes.
 */
#include "JQIMToolBarTextView.h"

#include "JQIMHelper.h"
#include "JQIMStringHelper.h"

void JQIMToolBarTextView::paste() {
  auto s = ui::Pasteboard::generalPasteboard().string();
  const ns::Value text = s ? ns::Value(*s) : ns::Value();
  if (JQIMStringHelper::isEmpty(text)) return;
  const cg::Font font = cg::Font::systemFont(15);
  auto rich = JQIMHelper::filterTxtMessage(text, 15, cg::Rect(0, -4, font.lineHeight(), font.lineHeight()), false);
  // At the caret, or over the selection only: the text around it stays.
  if (rich) replaceRange(selectedRange(), *rich, *s);
}

std::string JQIMToolBarTextView::codedText(const cg::AttributedString& rich) {
  cg::AttributedString out = rich;
  auto attachments = out.attachments();
  // Goes from the last picture to the first, because a code is longer than the one character it
  // replaces and would shift every later position.
  for (auto it = attachments.rbegin(); it != attachments.rend(); ++it) {
    const std::string code = "[@emoji_" + it->second->accessibilityIdentifier + "]";
    out.replaceCharacters(it->first, 1, cg::AttributedString(code));
  }
  return out.string();
}

std::string JQIMToolBarTextView::copiedText(ns::Range r) const {
  return codedText(attributedText().attributedSubstring(r.location, r.length));
}
