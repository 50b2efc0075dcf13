#pragma once
// The brokerage's segmented tool bars: a row of equally wide buttons from item
// dictionaries ("title", "funcid", and for the bottom bar the picture names "normalImage"
// and "selectedImage"), one selected at a time, on a clear scroll view. PLWABaseToolBar holds
// what they share; PLWATopToolBar shows the selection by the title colour and a 2-point
// line that slides under the selected title in 0.3 seconds, and reports to its block;
// PLWABottomToolBar shows it by the selected image and title colour, and reports to its
// block and then to its delegate.
//
// Promises: main queue only; no selection at first (-1); an index that names no item
// keeps the selection; a tap on the selected item reports it again; each selection is
// reported once. The delegate is held weakly.
//
//   auto bar = PLWATopToolBar::initWithFrame(cg::Rect(0, 0, W, 40), [weak](int64_t index, int64_t funcId) { ... });
//   bar->setItemNormalColor(grey);
//   bar->setItemSelectedColor(red);
//   bar->setToolItems({ns::Dictionary{{"title", "要闻"}, {"funcid", "1"}}, ...});
//   bar->setSelectIndex(0);
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "graphics/Color.h"
#include "ui/Controls.h"
#include "ui/ScrollView.h"

class PLWABaseToolBarDelegate {
 public:
  virtual ~PLWABaseToolBarDelegate() = default;
  // Not implemented unless overridden (the bar then reports to its block only).
  virtual bool respondsToDidSelectItemAtIndex() const { return false; }
  virtual void didSelectItemAtIndex(int64_t /*index*/, const ns::Value& /*options*/) {}
};

class PLWABaseToolBar : public ui::View, public ui::ScrollViewDelegate {
 public:
  using SelectedBlock = std::function<void(int64_t index, int64_t funcId)>;
  explicit PLWABaseToolBar(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "PLWABaseToolBar"; }

  // Selects the item of the button's tag - 1.
  virtual void selectItem(ui::Button& button);
  // Stores the index when it names an item and differs from the current one.
  virtual void setSelectIndex(int64_t index);
  int64_t selectIndex() const { return selectIndex_; }
  // The selected item's "funcid" as an integer (0 without selection).
  int64_t itemFuncId() const;
  // Replaces the items and their buttons.
  virtual void setToolItems(const ns::Array& items);

  const ns::Array& toolItems() const { return toolItems_; }
  const std::shared_ptr<ui::ScrollView>& backgroundScrollView() const { return backgroundScrollView_; }
  const SelectedBlock& selectedBlock() const { return selectedBlock_; }
  void setSelectedBlock(SelectedBlock b) { selectedBlock_ = std::move(b); }
  const std::optional<cg::Color>& itemNormalColor() const { return itemNormalColor_; }
  void setItemNormalColor(std::optional<cg::Color> c) { itemNormalColor_ = std::move(c); }
  const std::optional<cg::Color>& itemSelectedColor() const { return itemSelectedColor_; }
  void setItemSelectedColor(std::optional<cg::Color> c) { itemSelectedColor_ = std::move(c); }
  std::shared_ptr<PLWABaseToolBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PLWABaseToolBarDelegate> d) { delegate_ = std::move(d); }
  // The buttons, in item order.
  std::vector<std::shared_ptr<ui::Button>> buttons() const;

 protected:
  // A button per item on the scroll view: x i × s, width s = bar width ÷ items, tag i + 1.
  std::shared_ptr<ui::Button> addItemButton(size_t i);
  double itemWidth() const;
  // Marks the button of the selection selected and the others not.
  void markSelectedButton();
  void report();
  void initBar(SelectedBlock block);
  template <class T>
  static std::shared_ptr<T> makeBar(const cg::Rect& frame, SelectedBlock block) {
    auto bar = std::make_shared<T>(frame);
    bar->initBar(std::move(block));
    return bar;
  }

  ns::Array toolItems_;
  std::shared_ptr<ui::ScrollView> backgroundScrollView_;
  int64_t selectIndex_ = -1;
  SelectedBlock selectedBlock_;
  std::optional<cg::Color> itemNormalColor_, itemSelectedColor_;
  std::weak_ptr<PLWABaseToolBarDelegate> delegate_;
};

class PLWATopToolBar : public PLWABaseToolBar {
 public:
  using PLWABaseToolBar::PLWABaseToolBar;
  static std::shared_ptr<PLWATopToolBar> initWithFrame(const cg::Rect& frame, SelectedBlock block) {
    return makeBar<PLWATopToolBar>(frame, std::move(block));
  }
  std::string className() const override { return "PLWATopToolBar"; }
  void setToolItems(const ns::Array& items) override;
  void selectItem(ui::Button& button) override;
  void setSelectIndex(int64_t index) override;
  // Slides the line under the selected title, marks the buttons, reports.
  void changeShowLineViewLocation();
  const std::shared_ptr<ui::View>& showLineView() const { return showLineView_; }
  void setShowLineView(std::shared_ptr<ui::View> v) { showLineView_ = std::move(v); }

 private:
  std::shared_ptr<ui::View> showLineView_;
};

class PLWABottomToolBar : public PLWABaseToolBar {
 public:
  using PLWABaseToolBar::PLWABaseToolBar;
  static std::shared_ptr<PLWABottomToolBar> initWithFrame(const cg::Rect& frame, SelectedBlock block) {
    return makeBar<PLWABottomToolBar>(frame, std::move(block));
  }
  std::string className() const override { return "PLWABottomToolBar"; }
  void setToolItems(const ns::Array& items) override;
  void selectItem(ui::Button& button) override;
  void setSelectIndex(int64_t index) override;
  // Marks the buttons, reports to the block, then to the delegate when it answers.
  void changeSelectedIndex();
};
