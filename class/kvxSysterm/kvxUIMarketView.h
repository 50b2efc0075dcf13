#pragma once
// Strips of one market-menu level: a horizontal, scrollable row of two-state buttons, one
// per menu entry whose description ("MenuData": id|title|message|parameter|...|flag) has
// more than nine fields and whose last field is not "F". A tap tells the owner (the view's
// pDelegate, when it is a kvxUIMarketDelegate) which entry was chosen; the owner marks the
// current one with setSelBtIndex. The new strip is the restyled one: its own images, a
// background colour, a fixed step. Main queue only.
//
//   auto strip = ui::View::make<kvxUIMarketView>(cg::Rect(0, 0, 320, 40));
//   strip->setPDelegate(owner);                          // an owner implementing both delegates
//   strip->SetMarketData(*menu->GetSubMenuById(std::nullopt, "1"));
//   strip->setFrame(strip->frame());                     // the buttons appear
//   strip->setSelBtIndex("4352#11");                     // parameter "#" id of the entry
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXUIBaseView.h"
#include "foundation/Value.h"
#include "ui/ScrollView.h"

class kvxUISwitch;
class kvxUIMarketView;

// The owner's side: an optional operation, not implemented by default.
class kvxUIMarketDelegate {
 public:
  virtual ~kvxUIMarketDelegate() = default;
  // The strip, the selection ("kvxTitle", "kvxParam", "kvxMsgType", "kvxMenuData"), the entry.
  virtual std::optional<bool> kvxUIMarket_DidSelectMarket(kvxUIMarketView& /*strip*/, const ns::Dictionary& /*selection*/,
                                                          const ns::Dictionary& /*entry*/) {
    return std::nullopt;
  }
};

class kvxUIMarketView : public KVXUIBaseView, public kvxUIMarketDelegate {
 public:
  explicit kvxUIMarketView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxUIMarketView"; }

  void SetMarketData(const ns::Dictionary& menu);
  void setFrame(const cg::Rect& frame) override;
  // The index of the entry whose parameter "#" id equals the key, -1 for none.
  int64_t setSelBtIndex(const std::string& key);
  void setBtHImage(kvxUISwitch* button);
  void OnButton(kvxUISwitch* button);
  void OnDefaultMenu(int64_t index);
  static cg::Size sizeToContent(const std::string& text);
  std::optional<bool> kvxUIMarket_DidSelectMarket(kvxUIMarketView&, const ns::Dictionary&,
                                                  const ns::Dictionary&) override {
    return true;
  }

  const std::shared_ptr<ui::ScrollView>& pSrcollView() const { return pScrollView; }
  const ns::Array& marketData() const { return ayMarketData; }
  const std::vector<std::shared_ptr<kvxUISwitch>>& buttons() const { return ayBtn; }
  int64_t selectedTag() const { return perBtTag; }
  int64_t stepWidth() const { return nWidth; }
  const std::string& currentSelection() const { return nsCurSel; }

  static constexpr int64_t kFirstTag = 1025;

 protected:
  virtual std::shared_ptr<kvxUISwitch> makeButton(const std::string& title);
  virtual void layoutButtons(const cg::Rect& frame);
  void setUpScrollView(const cg::Rect& frame);
  void addButtonIfNew(const std::shared_ptr<kvxUISwitch>& button);

  std::shared_ptr<ui::ScrollView> pScrollView;
  ns::Array ayMarketData;
  std::vector<std::shared_ptr<kvxUISwitch>> ayBtn;
  int64_t perBtTag = -1;
  int64_t nWidth = 90;
  std::string nsCurSel;
};

class kvxUINewMarketView : public kvxUIMarketView {
 public:
  explicit kvxUINewMarketView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxUINewMarketView"; }

  std::string nsNormalImage = "KVXMarketButtonBackSmall.png";
  std::string nsHightLightImage = "KVXMarketButtonBackSmallH.png";
  std::optional<cg::Color> clBackColor;

 protected:
  std::shared_ptr<kvxUISwitch> makeButton(const std::string& title) override;
  void layoutButtons(const cg::Rect& frame) override;
};
