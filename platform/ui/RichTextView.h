#pragma once
// The text view with rich text (the platform's text view over its text storage): the text is
// always an attributed string whose runs keep what is typed, pasted or set (inline pictures
// as attachments with their image, identifier and bounds, the caller's custom attributes by
// name), with a selection and a caret. Typing, deleting and pasting happen at the selection,
// as the keyboard does them, each asking the delegate first with the range and the plain
// replacement; the program edits the text storage directly without asking. The delegate is
// told of every change of the text made by the user and of every change of the selection,
// whoever made it. Text that is typed takes the view's font and colour only: custom
// attributes and attachments never spread to new text.
//
// Promises: main thread only; no timer (the caret does not blink); the delegate is held
// weakly; UTF-16 indexes throughout, an attachment counting as one character.
//
//   auto input = std::make_shared<ui::RichTextView>(cg::Rect(3, 8, 280, 34));
//   input->setFont(cg::Font::systemFont(15));
//   input->setDelegate(bar);                        // textViewShouldChangeText, ...
//   input->insertText("@");                         // as the keyboard types it
//   auto a = input->attributedText();               // runs, attachments, custom attributes
//   cg::Rect caret = input->caretRectForPosition(a.length());
//   input->replaceCharacters({0, 1}, cg::AttributedString());  // the program's own edit
//
// The test driver's typing (TestDriver::type) reaches the plain text inputs only; tests type
// into this view with insertText, deleteBackward and pressReturn. The edit keys (select all,
// copy, cut, paste) are its edit actions (performEditKey).
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "Pasteboard.h"
#include "ScrollView.h"
#include "TextBlocks.h"
#include "TextInput.h"
#include "foundation/Text.h"
#include "graphics/Text.h"

namespace ui {

class RichTextView;

class RichTextViewDelegate {
 public:
  virtual ~RichTextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(RichTextView&) { return true; }
  virtual void textViewDidBeginEditing(RichTextView&) {}
  virtual bool textViewShouldEndEditing(RichTextView&) { return true; }
  virtual void textViewDidEndEditing(RichTextView&) {}
  // A user edit of the range (UTF-16) by the plain replacement ("" for a deletion).
  virtual bool textViewShouldChangeText(RichTextView&, ns::Range, const std::string& /*replacement*/) { return true; }
  // After a user edit (typing, deleting, pasting), not after the program's own edits.
  virtual void textViewDidChange(RichTextView&) {}
  // After every change of the selection or caret.
  virtual void textViewDidChangeSelection(RichTextView&) {}
};

class RichTextView : public ScrollView, public TextEditActions {
 public:
  explicit RichTextView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "UITextView"; }

  // --- text ---
  const cg::AttributedString& attributedText() const { return text_; }
  // Replaces everything; the caret goes to the end. Not a user edit: no change report.
  void setAttributedText(const cg::AttributedString& a);
  std::string text() const { return text_.string(); }
  // Plain text in the view's font and colour.
  void setText(const std::string& t);
  size_t length() const { return text_.length(); }
  const cg::Font& font() const { return font_; }
  // The font of new text, and of the whole text as it is now.
  void setFont(const cg::Font& f);
  const cg::Color& textColor() const { return textColor_; }
  void setTextColor(const cg::Color& c);
  // What typed text carries: the view's font and colour.
  cg::TextAttributes typingAttributes() const;

  bool editable = true;
  ReturnKeyType returnKeyType = ReturnKeyType::Default;
  KeyboardType keyboardType = KeyboardType::Default;
  cg::EdgeInsets textContainerInset{8, 0, 8, 0};
  // Left and right of the text inside the container.
  double lineFragmentPadding = 5;
  void setDelegate(std::weak_ptr<RichTextViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<RichTextViewDelegate> delegate() const { return delegate_.lock(); }

  // --- selection ---
  ns::Range selectedRange() const { return selection_; }
  // Clamped to the text; reports when it changed.
  void setSelectedRange(ns::Range r);
  // Where the caret stands before the character at the index (clamped), in the view's
  // content coordinates: the line's top, a width of 2 and the line's height.
  cg::Rect caretRectForPosition(size_t index) const;
  // The character under a point of the content (the nearest end of the line beside it).
  size_t characterIndexAtPoint(cg::Point p) const;

  // --- user edits, at the selection, each asking the delegate ---
  // Replaces the selection by the text; the caret after it.
  void insertText(const std::string& s);
  // The selection, else the character before the caret (a picture or a whole code point).
  void deleteBackward();
  // The selection, else the character after the caret (the keyboard's Delete).
  void deleteForward();
  // Everything selected (drawn so while editing): the next key replaces or deletes it, a
  // tap puts the caret instead.
  void selectAll() { setSelectedRange({0, text_.length()}); }
  void pressReturn() { insertText("\n"); }
  // The pasteboard's text in place of the selection; a paste hook for subclasses.
  virtual void paste();
  // Replaces a range by plain text after asking the delegate; false when refused.
  bool replaceRange(ns::Range r, const std::string& s);
  // The same with runs of its own (pictures): the delegate is asked with `asked`, the text
  // the user gave (what was pasted).
  bool replaceRange(ns::Range r, const cg::AttributedString& with, const std::string& asked);

  // --- the program's edits: no asking, no change report; the selection is kept where the
  // text around it stays, else clamped ---
  void replaceCharacters(ns::Range r, const cg::AttributedString& with);
  void addCustomAttribute(const std::string& name, std::any value, ns::Range r);
  void addAttributes(const cg::TextAttributes& attrs, ns::Range r);

  // --- layout ---
  // Height the text needs at the current width, insets included.
  double textHeight() const;
  // The text framed for drawing, laid out at the view's width: a new layout each call.
  std::unique_ptr<cg::TextLayout> makeLayout() const;
  // Where the text's layout box starts in the content.
  cg::Point textOrigin() const;

  // --- responder ---
  void setInputView(ViewPtr v) { inputView_ = std::move(v); }
  void setInputAccessoryView(ViewPtr v) { accessory_ = std::move(v); }
  ViewPtr inputView() const override { return inputView_; }
  ViewPtr inputAccessoryView() const override { return accessory_; }
  bool showsKeyboard() const override { return true; }
  bool canBecomeFirstResponder() const override { return true; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool isEditing() const { return editing_; }

  void layoutSubviews() override;
  void contentOffsetChanged() override;
  void touchesEnded(const TouchSet& t, const Event& e) override;

 protected:
  // What a copy or cut of the range puts on the pasteboard: its text, pictures left out.
  virtual std::string copiedText(ns::Range r) const;
  // The edit actions (select all, copy, cut, paste, delete) over the selection.
  bool hasText() const override { return text_.length() > 0; }
  bool isTextEditable() const override { return editable; }
  std::optional<std::string> selectedTextToCopy() const override;
  bool hasSelection() const override { return selection_.length > 0; }
  void selectAllText() override { selectAll(); }
  void deleteSelection() override { replaceRange(selection_, ""); }
  void pasteText(const std::string&) override { paste(); }

 private:
  class Content;
  // A user edit after the delegate agreed: the text, the caret after the replacement.
  void applyUserEdit(ns::Range r, const cg::AttributedString& with);
  void textChanged();
  void selectionChanged(ns::Range old);
  void placeContent();
  ns::Range clampRange(ns::Range r) const;

  cg::AttributedString text_;
  cg::Font font_ = cg::Font::systemFont(12);
  cg::Color textColor_ = cg::Color::black();
  ns::Range selection_{0, 0};
  std::weak_ptr<RichTextViewDelegate> delegate_;
  ViewPtr inputView_, accessory_;
  std::shared_ptr<View> content_;
  bool editing_ = false;
  double layoutWidth() const;
  // The view's own layout of its text at its width (TextBlocks: an edit lays out again only
  // from the block before it).
  const std::vector<TextBlocks::Block>& blocks() const;
  // Drops the blocks an edit at the index changes.
  void layoutChangedFrom(size_t index);
  mutable TextBlocks blocks_;
  bool followCaret_ = false;
};
using RichTextViewPtr = std::shared_ptr<RichTextView>;

}  // namespace ui
