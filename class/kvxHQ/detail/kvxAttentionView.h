#pragma once
// The follow-a-stock overlay ("关注"): over the key window, a grey layer under the navigation
// bar and a white panel in the middle. A stock not followed gets the entry panel (price and
// date from which it is watched, "确定"/"取消"); a followed one the result panel (the tier's
// large face and message, "盈亏统计", "关注价", "取消关注"). Following (41327) and stopping
// (41328) go on the trade channel with the registered mobile number; only the answer of the
// overlay's current request counts, and only then do the followed-stock store and the
// headers change ("KVXNotifi_AttentionChange"). The overlay stays registered on the channel
// until it is closed with no request waiting, so a late answer is still handled.
// Main queue only.
//
//   auto v = kvxAttentionView::make(window->bounds());
//   window->addSubview(v);
//   v->kvxAttentionShowWithIsAttention(kvxAttentionStock::IndexAttentionStock(*stock),
//                                      ns::Dictionary{{"stockInfo", ns::Value(stock)}, {"newPrice", "10.50"}});
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "kvxSocketDataDelegate.h"
#include "kvxStockInfo.h"
#include "ui/Controls.h"
#include "ui/Picker.h"
#include "ui/TextInput.h"

class kvxUITextField;

inline constexpr const char* kvxNotifiAttentionChange = "KVXNotifi_AttentionChange";

class kvxAttentionView : public ui::View, public kvxSocketDataDelegate, public ui::TextFieldDelegate {
 public:
  enum Tag : int64_t {
    kTagSure = 1, kTagCancel = 2, kTagClose = 11, kTagPriceField = 11, kTagStatistics = 22, kTagMessage = 23,
    kTagFace = 24, kTagAttenPrice = 33, kTagUnfollow = 44, kTagDate = 123,
  };
  static constexpr double kPanelHeight = 165, kEditShift = 65, kEditDuration = 0.3;

  explicit kvxAttentionView(const cg::Rect& frame = cg::Rect());
  ~kvxAttentionView() override;
  std::string className() const override { return "kvxAttentionView"; }
  // Made and registered on the trade channel.
  static std::shared_ptr<kvxAttentionView> make(const cg::Rect& frame);

  // index: the stock's position in the followed list (negative: not followed); dict:
  // "stockInfo", "newPrice", "attenPrice", "yingKuiL", "date" (any may be missing).
  void kvxAttentionShowWithIsAttention(int64_t index, const ns::Dictionary& dict);
  void addAttenViewWithImgName(const std::string& image, const std::string& message);
  void addAttenSetViewWithStock(const kvxStockInfoPtr& stock, const std::string& price,
                                const std::optional<std::string>& date);
  void btnAttenClick(int64_t tag);
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  // "yyyy/MM/dd" in Asia/Shanghai.
  static std::string StringWithNSDate(ns::Date date);
  void shouldDatePickerChanged();
  void textFieldDidBeginEditing(ui::TextField& field) override;
  void textFieldDidEndEditing(ui::TextField& field) override;
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& e) override;
  void attenSetViewHide();
  void attenViewHide();
  void checkInput() {}

  // The statistics page link of a security: the configured format with exactly three
  // placeholders filled, in order, by the percent-encoded name, code and kind code; nullopt
  // for any other format.
  static std::optional<std::string> StatisticsLink(const std::string& format, const kvxStockInfo& stock);

  uint16_t nkvxReqno = 0;
  kvxStockInfoPtr pStockInfo;
  std::string nsNewPrice, oldPrice, attenPrice, nsNewYingkl, attenDate;
  std::optional<ns::Date> pnewDate;
  ui::ViewPtr backView, setView, attenView;
  std::shared_ptr<ui::DatePicker> kvxDatePicker;
  std::shared_ptr<kvxUITextField> pPriceField;
  ui::ButtonPtr pDateButton;
  // Set for an overlay made for one showing: it leaves the window once closed and answered.
  bool bRemoveWhenClosed = false;

 private:
  uint16_t nextReqno();
  void sendFollow();
  void sendUnfollow();
  void moveSetView(double dy);
  // Leaves the window and the channel once closed with nothing awaited.
  void releaseIfDone();
  void endEditingField();
  double navigationBottom() const;
  bool awaiting_ = false;
  bool registered_ = false;
  // Where the entry panel was moved up for editing or picking.
  bool shifted_ = false;
};
