#pragma once
// Text field and text view: text, placeholder, font, alignment, keyboard type, secure
// entry, clear button, side views, the delegate's should-change check on every edit
// (max lengths are built on it), begin/end editing, return, and custom input views.
//
// Main thread only; delegates are held weakly, input and accessory views strongly.
//
//   auto price = std::make_shared<ui::TextField>(cg::Rect(0, 0, 200, 36));
//   price->setPlaceholder("委托价格");
//   price->keyboardType = ui::KeyboardType::DecimalPad;
//   price->setDelegate(form);  // textFieldShouldChangeCharacters vets every edit
//   price->becomeFirstResponder();
#include <memory>
#include <optional>
#include <string>

#include "Controls.h"
#include "Pasteboard.h"
#include "ScrollView.h"
#include "Window.h"
#include "foundation/Text.h"
#include "graphics/Text.h"

namespace ui {

class TextField;
class TextView;

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  virtual bool textFieldShouldEndEditing(TextField&) { return true; }
  virtual void textFieldDidEndEditing(TextField&) {}
  // Range in UTF-16 units of the current text.
  virtual bool textFieldShouldChangeCharacters(TextField&, ns::Range, const std::string& /*replacement*/) {
    return true;
  }
  virtual bool textFieldShouldClear(TextField&) { return true; }
  virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };

inline constexpr const char* TextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* TextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
inline constexpr const char* TextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* TextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* TextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";
inline constexpr const char* TextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";

class TextField : public Control, public TextEditActions {
 public:
  explicit TextField(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "UITextField"; }

  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& p);
  const cg::Font& font() const { return font_; }
  void setFont(const cg::Font& f);
  cg::Color textColor = cg::Color::black();
  cg::TextAlignment textAlignment = cg::TextAlignment::Natural;
  TextBorderStyle borderStyle = TextBorderStyle::None;
  KeyboardType keyboardType = KeyboardType::Default;
  ReturnKeyType returnKeyType = ReturnKeyType::Default;
  bool secureTextEntry = false;
  bool clearsOnBeginEditing = false;
  TextFieldViewMode clearButtonMode = TextFieldViewMode::Never;
  void setLeftView(ViewPtr v, TextFieldViewMode mode = TextFieldViewMode::Always);
  void setRightView(ViewPtr v, TextFieldViewMode mode = TextFieldViewMode::Always);
  View* leftView() const { return left_.get(); }
  View* rightView() const { return right_.get(); }
  void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }

  void setInputView(ViewPtr v) { inputView_ = std::move(v); }
  void setInputAccessoryView(ViewPtr v) { accessory_ = std::move(v); }
  ViewPtr inputView() const override { return inputView_; }
  ViewPtr inputAccessoryView() const override { return accessory_; }
  bool showsKeyboard() const override { return true; }

  bool isEditing() const { return editing_; }
  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  // The whole text selected for replacement (drawn so): the next typed text or delete
  // replaces it. A new text ends it, so does an edit.
  void selectAll() { setAllSelected(!text_.empty()); }
  bool allSelected() const { return allSelected_; }

  // Typing, as the keyboard does it: at the end of the text, or over the selected text.
  void insertText(const std::string& s);
  void deleteBackward();
  // Replaces a UTF-16 range after asking the delegate; false when refused.
  bool replaceRange(ns::Range r, const std::string& s);
  void pressReturn();
  // The clear button.
  void clearText();
  bool clearButtonVisible() const;
  // The text as shown: bullets for secure entry.
  std::string displayedText() const;

  cg::Rect textRectForBounds(const cg::Rect& b) const;
  void layoutSubviews() override;
  void drawRect(const cg::Rect& rect) override;
  void touchesEnded(const TouchSet& t, const Event& e) override;

 protected:
  // The edit actions: the whole text is the only selection a field has.
  bool hasText() const override { return !text_.empty(); }
  bool isTextEditable() const override { return isEnabled(); }
  std::optional<std::string> selectedTextToCopy() const override;
  bool hasSelection() const override { return allSelected_; }
  void selectAllText() override { selectAll(); }
  void deleteSelection() override;
  void pasteText(const std::string& s) override { insertText(s); }

 private:
  bool modeShows(TextFieldViewMode m) const;
  void changed();
  void setAllSelected(bool on);
  std::string text_, placeholder_;
  cg::Font font_ = cg::Font::systemFont(17);
  ViewPtr left_, right_;
  TextFieldViewMode leftMode_ = TextFieldViewMode::Never, rightMode_ = TextFieldViewMode::Never;
  std::weak_ptr<TextFieldDelegate> delegate_;
  ViewPtr inputView_, accessory_;
  bool editing_ = false;
  bool allSelected_ = false;
};
using TextFieldPtr = std::shared_ptr<TextField>;

class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView&) { return true; }
  virtual void textViewDidBeginEditing(TextView&) {}
  virtual bool textViewShouldEndEditing(TextView&) { return true; }
  virtual void textViewDidEndEditing(TextView&) {}
  virtual bool textViewShouldChangeText(TextView&, ns::Range, const std::string& /*replacement*/) { return true; }
  virtual void textViewDidChange(TextView&) {}
};

class TextView : public ScrollView {
 public:
  explicit TextView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "UITextView"; }
  const std::string& text() const { return text_; }
  // Plain text: drops any attributed text.
  void setText(const std::string& t);
  // Runs drawn over the view's font and colour (unset attributes take those); the text
  // becomes the attributed string's. Editing goes back to plain text.
  const std::optional<cg::AttributedString>& attributedText() const { return attributed_; }
  void setAttributedText(std::optional<cg::AttributedString> a);
  const cg::Font& font() const { return font_; }
  void setFont(const cg::Font& f);
  cg::Color textColor = cg::Color::black();
  cg::TextAlignment textAlignment = cg::TextAlignment::Natural;
  bool editable = true;
  bool selectable = true;
  KeyboardType keyboardType = KeyboardType::Default;
  cg::EdgeInsets textContainerInset{8, 0, 8, 0};
  void setDelegate(std::weak_ptr<TextViewDelegate> d) { tvDelegate_ = std::move(d); }
  void setInputView(ViewPtr v) { inputView_ = std::move(v); }
  void setInputAccessoryView(ViewPtr v) { accessory_ = std::move(v); }
  ViewPtr inputView() const override { return inputView_; }
  ViewPtr inputAccessoryView() const override { return accessory_; }
  bool showsKeyboard() const override { return true; }
  bool canBecomeFirstResponder() const override { return editable || selectable; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool isEditing() const { return editing_; }
  void insertText(const std::string& s);
  void deleteBackward();
  bool replaceRange(ns::Range r, const std::string& s);
  // Height the text needs at the current width.
  double textHeight() const;
  void layoutSubviews() override;
  void touchesEnded(const TouchSet& t, const Event& e) override;

 private:
  class Content;
  void changed();
  // The attributed text framed by the view's alignment.
  cg::AttributedString framedAttributed() const;
  std::string text_;
  std::optional<cg::AttributedString> attributed_;
  cg::Font font_ = cg::Font::systemFont(12);
  std::weak_ptr<TextViewDelegate> tvDelegate_;
  ViewPtr inputView_, accessory_;
  std::shared_ptr<View> content_;
  bool editing_ = false;
};
using TextViewPtr = std::shared_ptr<TextView>;

}  // namespace ui
