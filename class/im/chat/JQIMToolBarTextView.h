#pragma once
// The chat input bar's text field: a rich text view whose paste replaces the whole content
// with the pasteboard's text, emoji codes shown as their pictures (system font 15, pictures
// one line high, 4 points below the baseline), and then tells the delegate of the change.
// An empty pasteboard text changes nothing. Main thread.
#include <string>

#include "ui/RichTextView.h"

class JQIMToolBarTextView : public ui::RichTextView {
 public:
  using ui::RichTextView::RichTextView;
  std::string className() const override { return "JQIMToolBarTextView"; }
  void paste() override;
};
