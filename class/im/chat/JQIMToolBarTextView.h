#pragma once
// The chat input bar's text field: a rich text view whose paste replaces the whole content
// with the pasteboard's text, emoji codes shown as their pictures (system font 15, pictures
// one line high, 4 points below the baseline), and then tells the delegate of the change.
// An empty pasteboard text changes nothing. A copy or cut gives the emoji codes of the
// pictures selected, so what it pasted back shows them again. Main thread.
#include <string>

#include "ui/RichTextView.h"

class JQIMToolBarTextView : public ui::RichTextView {
 public:
  using ui::RichTextView::RichTextView;
  std::string className() const override { return "JQIMToolBarTextView"; }
  void paste() override;
  // The text with each picture as its emoji code ("[@emoji_NAME]"), as a message sends it.
  static std::string codedText(const cg::AttributedString& rich);

 protected:
  std::string copiedText(ns::Range r) const override;
};
