#pragma once
// The follow-a-stock mood on the detail screen: KVXRateViewForAttention is the price and
// change header with a mood button in its right quarter (the tier's small face over the
// profit rate since following); kvxAttentionViewForHeader a small framed strip with the
// same face over the rate, or "股市心情" while the stock is not followed.
//
// After each quote both recompute the rate from the followed price and the latest price
// (exact decimals, cut to two places), show it without sign in the rise/fall colour, store
// it back into the followed-stock list and post "KVXNotifi_SmileChange" when the tier's
// face changes. They follow the panel's results ("KVXNotifi_AttentionChange"). All this only
// for a user whose registered mobile number has exactly 11 characters. A tap passes the
// phone-number login gate and opens the follow-a-stock panel. Main queue only.
//
//   auto header = kvxHqBaseView::create<KVXRateViewForAttention>(cg::Rect(0, 0, 375, 60));
//   header->setPStockInfo(stock);
//   header->delegate = kvxAttentionView::make(window->bounds());   // shown on a tap
//   header->updateContent();            // after each KVXPriceData::setStockDic
#include <memory>
#include <optional>
#include <string>

#include "KVXRateView.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "kvxStockInfo.h"
#include "ui/Controls.h"
#include "ui/ViewController.h"

class kvxAttentionView;

inline constexpr const char* kvxNotifiSmileChange = "KVXNotifi_SmileChange";

// The follow values of one security, shared by both pieces.
struct kvxAttentionMood {
  std::string attenPrice, nsNewPrice, yingKuiL, oldYingKuiL, attenDate;

  enum class Result { Skipped, NotFollowed, Followed };
  // The refresh of a quote: Skipped for another security's quote, an empty one, a user
  // without an 11-character mobile number or a price of "--"; NotFollowed clears the
  // values; Followed computes, stores and announces the rate.
  Result refresh(const ns::Dictionary& quote, const kvxStockInfoPtr& stock);
  // The dictionary the panel takes: "stockInfo", "attenPrice", "yingKuiL", "newPrice",
  // "date" (empty values left out).
  ns::Dictionary panelDict(const kvxStockInfoPtr& stock) const;

  // The shown text of a rate: without sign, cut to two decimals, with "%".
  static std::string shownText(const std::string& rate);
  static cg::Color shownColour(const std::string& rate);
};

// The phone-number login gate: passes without the "NeedRegist" setting, or with a
// registered number (which it then marks as logged in); otherwise opens the login screen
// and fails. header: the screen is found or made for the page 0x10007 (a 500 x 500
// pop-over on a tablet); otherwise a new one is pushed.
bool kvxAttentionCheckSysLogin(bool header);
// The pop-over the gate shows the login screen in on a tablet (kept while it is up).
std::shared_ptr<ui::PopoverController> kvxAttentionLoginPopover();

class KVXRateViewForAttention : public KVXRateView {
 public:
  using KVXRateView::KVXRateView;
  ~KVXRateViewForAttention() override;
  std::string className() const override { return "KVXRateViewForAttention"; }
  void initdata() override;
  // Ignores an empty or null frame.
  void setFrame(const cg::Rect& frame) override;
  void layoutSubviews() override;
  void updateContent();
  void OnAttentionClick();
  void attentionChange(const ns::Notification& n);
  // The mood display back to "--" with the first face.
  void resetMood();

  ui::ButtonPtr pBtnSmile;
  kvxAttentionMood mood;
  std::shared_ptr<kvxAttentionView> delegate;
};

class kvxAttentionViewForHeader : public ui::View {
 public:
  explicit kvxAttentionViewForHeader(const cg::Rect& frame = cg::Rect());
  ~kvxAttentionViewForHeader() override;
  std::string className() const override { return "kvxAttentionViewForHeader"; }
  static std::shared_ptr<kvxAttentionViewForHeader> make(const cg::Rect& frame);
  void setPStockInfo(const kvxStockInfoPtr& stock) { pStockInfo = stock; }
  // Ignores an empty or null frame.
  void setFrame(const cg::Rect& frame) override;
  void updateContent();
  // Opens a new panel on the key window; the one shown last is kept here.
  void OnAttentionClick();
  void attentionChange(const ns::Notification& n);
  void resetMood();

  kvxStockInfoPtr pStockInfo;
  ui::ButtonPtr pBtnSmile;
  ui::ImageViewPtr imageView;
  ui::LabelPtr labelPrice;
  kvxAttentionMood mood;
  std::shared_ptr<kvxAttentionView> lastPanel;

 private:
  void build();
};
