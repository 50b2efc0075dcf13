#pragma once
// The index strip of the market home, the watch list and the stock detail screens: a paging
// row of the three main indexes (name, last value, change percent) and the minute chart of
// the selected one. A tap selects an index and loads its chart; a tap on the chart, or on the
// selected cell while the strip is collapsed ("trendscrollHidden" set), opens the index's
// quote screen (router message 12051 with the three indexes, so it can page through them);
// swipes move the selection round; the arrow button asks the host to collapse or expand.
// It asks for the quote list (function 60) of "1A0001,2A01,399006" itself.
//
// Main thread only. The quote channel's refresh tick may come on another queue; the strip
// hops to the main queue before it requests. An answer without securities empties the row
// and leaves the selection and the chart as they were.
//
//   auto strip = std::make_shared<kvxTrendView_scroll>(cg::Rect(0, 0, 375, 170));
//   strip->initdata();
//   strip->hasHiddenBtn = true;
//   strip->kvxDelegate = host;                 // kvxTrendScrollDelegate
//   screen->addSubview(strip);
//   strip->RequestReportData();
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "kvxHqBaseView.h"
#include "kvxSocketDataDelegate.h"

class kvxTrendView;
class kvxTrendView_scroll;
class kvxUISwitch;
namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class SwipeGestureRecognizer;
}  // namespace ui

// The host of the strip: collapse or expand on the arrow button.
class kvxTrendScrollDelegate {
 public:
  virtual ~kvxTrendScrollDelegate() = default;
  virtual std::optional<bool> kvxTrendScroll_showOrHiddenWithRect(kvxTrendView_scroll& /*strip*/, const cg::Rect& /*frame*/) {
    return std::nullopt;
  }
};

// The codes the strip asks for.
inline constexpr const char* kvxTrendScrollCodes = "1A0001,2A01,399006";
// The message that opens a security's quote screen.
inline constexpr int64_t kvxTrendScrollOpenMessage = 12051;

class kvxTrendScrollCell : public ui::View {
 public:
  explicit kvxTrendScrollCell(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxTrendScrollCell"; }
  void setFrame(const cg::Rect& frame) override;
  // Dictionaries of three entries or fewer are ignored.
  void setData(const ns::Dictionary& stock, uint32_t kind);
  void setBSelected(bool selected);
  bool bSelected() const { return bSelected_; }
  void layoutSubviews() override;
  std::string getStockCode() const;
  std::string getStockName() const;
  uint32_t getStockType() const { return nStockType; }
  void initdata() {}

  std::shared_ptr<ui::Label> nameLabel, priceLabel, ratioLabel, codeLabel;
  std::shared_ptr<ui::ImageView> imageLabel;
  uint32_t nStockType = 0;
  int32_t nShowType = 0;

 private:
  bool bSelected_ = false;
};

class kvxTrendView_scroll : public ui::View, public kvxSocketDataDelegate, public kvxHqBaseViewDelegate {
 public:
  static constexpr int64_t kFirstButtonTag = 4096;
  explicit kvxTrendView_scroll(const cg::Rect& frame = cg::Rect()) : ui::View(frame) {}
  ~kvxTrendView_scroll() override;
  std::string className() const override { return "kvxTrendView_scroll"; }

  // Once owned by a shared_ptr: no selection yet, registered on the quote channel.
  void initdata();
  void onSetViewRequest(bool request);
  void RequestReportData();
  void onRequestData(bool show);
  std::optional<uint64_t> OnRequestData(uint64_t wParam, uint64_t lParam) override;
  void onRequestDataAutoPush(const std::vector<std::string>& items);
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void FixStockData(const kvxNewMSParse& answer);
  void setAyScrollData(const ns::Value& ignored = ns::Value());
  void DealWithSelect(int64_t index, bool first = false);
  void OnClick(ui::View& button);
  void JumpStock(int64_t index);
  void InsideTrend();
  void OnMoveLeftRight(bool left);
  void OnBtnHiden();
  void setHiddButtonArrow();
  ns::Array getSendStockArray(ns::Array stocks) const;

  void setFrame(const cg::Rect& frame) override;
  void layoutSubviews() override;
  void removeFromSuperview() override;

  bool bRequest() const { return bRequest_; }
  uint16_t requestNumber() const { return nReqno_; }
  int64_t nCurSel() const { return nCurSel_; }
  bool bFlag() const { return bFlag_; }

  ns::Array dataArray;
  std::vector<std::string> ayStockType;
  std::shared_ptr<ui::ScrollView> pScrollView;
  std::vector<std::shared_ptr<kvxUISwitch>> pAyButton;
  std::vector<std::shared_ptr<kvxTrendScrollCell>> pAyData;
  std::shared_ptr<kvxTrendView> pTrendView;
  std::shared_ptr<ui::Button> trendButton, pHiddenBtn;
  int32_t nShowTop = 0;
  bool hasHiddenBtn = false;
  int32_t nHiddenBtnWidth = 0;
  bool ishidden = false;
  std::shared_ptr<ui::SwipeGestureRecognizer> pSwipeLeft, pSwipeRight;
  std::weak_ptr<kvxTrendScrollDelegate> kvxDelegate;

 private:
  std::shared_ptr<kvxTrendView_scroll> selfStrip();
  kvxStockInfoPtr selectedStock(int64_t index, bool withName) const;
  bool bRequest_ = false;
  uint16_t nReqno_ = 0;
  int64_t nCurSel_ = -1;
  bool bFlag_ = false;
};
