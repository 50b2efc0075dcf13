#pragma once
// A multi-line text view that draws a placeholder while it is empty (group creation, group
// application and feedback screens): in the view's font, in placeHolderColor or grey, in the
// rectangle (5, 8, width - 10, height - 16). It redraws on its own text-change notice and on
// every setter. Main thread.
//
//   auto reason = std::make_shared<JQIMTextView>(cg::Rect(10, 80, 355, 120));
//   reason->setPlaceHolder("请输入申请理由");
#include <memory>
#include <optional>
#include <string>

#include "ui/TextInput.h"

class JQIMTextView : public ui::TextView {
 public:
  explicit JQIMTextView(const cg::Rect& frame);
  ~JQIMTextView() override;
  std::string className() const override { return "JQIMTextView"; }

  const std::string& placeHolder() const { return placeHolder_; }
  void setPlaceHolder(const std::string& p);
  const std::optional<cg::Color>& placeHolderColor() const { return placeHolderColor_; }
  void setPlaceHolderColor(std::optional<cg::Color> c);
  void setText(const std::string& t);
  void setFont(const cg::Font& f);
  void drawRect(const cg::Rect& rect) override;
  void didMoveToSuperview() override;

 private:
  void observe();
  std::string placeHolder_;
  std::optional<cg::Color> placeHolderColor_;
  bool observing_ = false;
};

// A single-line text field with an optional one-pixel underline along its bottom edge
// (login screen). It is its own delegate: the return key ends editing. maxLimitLength is
// kept for the screens that use the field; the field does not apply it.
class JQIMTextField : public ui::TextField, public ui::TextFieldDelegate {
 public:
  explicit JQIMTextField(const cg::Rect& frame);
  std::string className() const override { return "JQIMTextField"; }
  template <class... A>
  static std::shared_ptr<JQIMTextField> create(A&&... args) {
    auto f = std::make_shared<JQIMTextField>(std::forward<A>(args)...);
    f->setDelegate(f);
    return f;
  }

  bool showUnderline() const { return showUnderline_; }
  void setShowUnderline(bool s);
  const cg::Color& underlineColor() const { return underlineColor_; }
  void setUnderlineColor(const cg::Color& c);
  int64_t maxLimitLength() const { return maxLimitLength_; }
  void setMaxLimitLength(int64_t n) { maxLimitLength_ = n; }
  void drawRect(const cg::Rect& rect) override;
  bool textFieldShouldReturn(ui::TextField& f) override;

 private:
  bool showUnderline_ = false;
  cg::Color underlineColor_ = cg::Color::lightGray();
  int64_t maxLimitLength_ = 100;
};
