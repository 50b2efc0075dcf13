#pragma once
// The tag (tab) selector at the top of multi-page screens. Entries are "|"-separated
// strings: title (or an image name ending ".png"), function number (the button's tag), two
// fields for the host, and an optional fixed width. An indicator slides to the selection;
// the delegate may veto a selection and is told of each one.
//
// Main thread only; the delegate is held weakly.
//
//   auto bar = KVXTagView::init();
//   bar->ayData = {"买入|1", "卖出|2|x|y|80"};  // the second 80 points wide
//   bar->setDelegate(owner);
//   parent->addSubview(bar);
//   bar->setFrame(cg::Rect(0, 100, 320, 40));  // makes and places the buttons
//   bar->DealClickAtIndex(1);                    // as a tap: asks, then tells the delegate
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Color.h"
#include "ui/Controls.h"

class KVXTagView;

class kvxTagViewDelegate {
 public:
  virtual ~kvxTagViewDelegate() = default;
  // false cancels the selection; nullopt: not implemented.
  virtual std::optional<bool> kvxTagView_willSelectOnClick(KVXTagView& /*bar*/, ui::Button* /*button*/,
                                                           int64_t /*current*/) {
    return std::nullopt;
  }
  virtual void kvxTagView_OnButtonClick(KVXTagView& /*bar*/, ui::Button* /*button*/, int64_t /*index*/) {}
};

class KVXTagView : public ui::View {
 public:
  explicit KVXTagView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "KVXTagView"; }
  static std::shared_ptr<KVXTagView> init() { return std::make_shared<KVXTagView>(); }

  // Lays the items out; hosts set the entries and options first.
  void setFrame(const cg::Rect& f) override;
  void OnButtonClick(ui::Button& button);
  bool kvxTagView_setSelectIndex(int64_t index) { return DealClickAtIndex(index); }
  bool DealClickAtIndex(int64_t index);
  // Marks no item (the delegate is not told): what the bar offers no longer names what is
  // shown. A tap on an item selects it again.
  void showNoSelection();
  void setDelegate(std::weak_ptr<kvxTagViewDelegate> d) { delegate_ = std::move(d); }

  std::vector<std::string> ayData;
  std::vector<std::shared_ptr<ui::Button>> ayButton;
  double fFontSize = 16;
  std::optional<cg::Color> clNormalText, clSelText, clBackground;
  int64_t nDefaultSelectIndex = 0;
  int64_t nPreSelectIndex = 0;
  std::string nsSelectImage;
  bool bUseImageSel = false;
  bool bSelectAllBack = false;
  std::shared_ptr<ui::ImageView> selectedSegmentLayer;
  std::shared_ptr<ui::View> imgView, botImgView;
  bool isMarKet = false;

 private:
  cg::Font titleFont() const;
  cg::Size titleSize(const ui::Button& b) const;
  std::weak_ptr<kvxTagViewDelegate> delegate_;
  cg::Size selImageSize_;
  double lastWidth_ = 0;
};
