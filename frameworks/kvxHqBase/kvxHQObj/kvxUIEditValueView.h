#pragma once
// A small modal editor of label/value pairs: a dimmed backdrop with a panel of rows (a label
// and a numeric field each), an optional heading and OK/Cancel buttons. OK copies the text of
// every visible field into its row's "value" and tells the delegate; Cancel hides the editor.
// Main thread only.
//
//   auto editor = std::make_shared<kvxUIEditValueView>();
//   editor->arrayData = {ns::Dictionary{{"title", "成本价"}, {"value", "10.00"}}};
//   editor->setDelegate(screen);               // kvxEditViewDelegate, not retained
//   editor->setFrame(window->bounds());        // lays the panel out
//   window->addSubview(editor);
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "ui/Controls.h"
#include "ui/TextInput.h"

class kvxUIEditValueView;
namespace ui {
class ScrollView;
}

class kvxEditViewDelegate {
 public:
  virtual ~kvxEditViewDelegate() = default;
  virtual std::optional<bool> kvxEditView_didEditValue(kvxUIEditValueView&, std::vector<ns::Dictionary>& /*rows*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> kvxEditView_shouldBeginEdit(kvxUIEditValueView&, ui::TextField&) { return std::nullopt; }
  virtual std::optional<bool> kvxEditView_shouldEndEdit(kvxUIEditValueView&, ui::TextField&) { return std::nullopt; }
};

class kvxUIEditValueView : public ui::View, public ui::TextFieldDelegate {
 public:
  static constexpr int64_t kTitleTag = 0x300000;
  static constexpr int64_t kOKTag = 0x200000;
  static constexpr int64_t kCancelTag = 0x200001;
  static constexpr int64_t kLabelTag = 10000;
  static constexpr int64_t kFieldTag = 20000;
  static constexpr int64_t kSeparatorTag = 0x100001;

  kvxUIEditValueView();
  std::string className() const override { return "kvxUIEditValueView"; }

  void setFrame(const cg::Rect& frame) override;
  void reloadAllComponents();
  void CreateView();
  void onButtonPressed(ui::Button* button);
  void setHidden(bool hidden) override;
  void onHideKeyBoard();
  void textFieldDidBeginEditing(ui::TextField& field) override;
  bool textFieldShouldEndEditing(ui::TextField& field) override;

  void setDelegate(std::weak_ptr<kvxEditViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<kvxEditViewDelegate> delegate() const { return delegate_.lock(); }
  const std::shared_ptr<ui::View>& backView() const { return backView_; }
  const std::shared_ptr<ui::ScrollView>& container() const { return scroll_; }

  std::vector<ns::Dictionary> arrayData;
  std::optional<std::string> titleTip;

 private:
  std::shared_ptr<ui::View> viewWithTagIn(int64_t tag);
  std::shared_ptr<ui::ScrollView> scroll_;
  std::weak_ptr<kvxEditViewDelegate> delegate_;
  std::shared_ptr<ui::View> backView_;
};
