#pragma once
// The base of every quote view: a view that shows one security, registers as a receiver on
// the shared quote channel, numbers its requests 1 to 65534 and keeps only the answer to its
// latest one, and refreshes on the channel's tick or, when its host switches it to push,
// from the process-wide push subscription (kvxAutoPushObj). Beside it, the helpers that
// quote lists share: decoding a list answer with its column indexes and colour bytes, the
// title status bits, the indicator order and the user's cost prices.
//
// Main thread only. The channel calls the refresh tick on its own queue; the view hops to
// the main queue before it requests. Answers come on the main queue. A view is made by
// create<T>(frame), which runs initdata once the view is owned by a shared_ptr.
//
//   auto v = kvxHqBaseView::create<kvxDetailView>(cg::Rect(0, 0, 320, 300));
//   v->setKvxdelegate(screen);         // kvxHqBaseViewDelegate, not retained
//   v->onSetViewRequest(true);         // registers on the quote channel
//   v->setStockInfo(stock, true);      // clears and sends the first request
//   ...
//   v->removeFromSuperview();          // unregisters
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KVXGridData.h"
#include "foundation/Value.h"
#include "graphics/Color.h"
#include "kvxQuoteRecords.h"
#include "kvxSocketDataDelegate.h"
#include "kvxStockInfo.h"
#include "ui/Gesture.h"
#include "ui/View.h"

class kvxNewMSParse;

// The receiver of push notices (kvxAutoPushObj). Both operations optional.
class kvxAutoPushDelegate {
 public:
  virtual ~kvxAutoPushDelegate() = default;
  virtual std::optional<bool> didReceiveAutoPushData(const std::vector<std::string>& /*items*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> setAutoPushDataFailed() { return std::nullopt; }
};

// The owner screen of a quote view. Every operation is optional: the default answers
// nullopt ("not implemented") and the view goes on as if nobody had been told. The later
// views add their own operations here.
class kvxHqBaseViewDelegate {
 public:
  virtual ~kvxHqBaseViewDelegate() = default;
  virtual std::optional<bool> UpdateData(ui::View& /*view*/) { return std::nullopt; }
  virtual std::optional<bool> kvxhqViewNeedsDisplay(ui::View& /*view*/) { return std::nullopt; }
  virtual std::optional<bool> kvxHqView_setTitleStatus(ui::View& /*view*/, int64_t /*bits*/, int32_t /*kind*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> kvxOnSwipe(ui::GestureRecognizer& /*recogniser*/, ui::View& /*view*/) {
    return std::nullopt;
  }
  // The price panel's switch between grid and order book: a true answer takes it over.
  virtual std::optional<bool> OnSwitch() { return std::nullopt; }
  // The quote header's add/delete button (a new record of the security) and industry button
  // ({"kvxParams": code, "kvxAction": "20199", "kvxTitle": name}).
  virtual std::optional<bool> kvxhqView_AddOrDelStockCode(ui::View& /*view*/, const kvxStockInfoPtr& /*stock*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> kvxHqView_OnBlcokClick(ui::View& /*view*/, const ns::Dictionary& /*params*/) {
    return std::nullopt;
  }

  // --- K-line charts, ranking list, block header, ranking page and index ticker ---
  // A security picked in the view, or one whose name a chart learnt from an answer
  // (nullptr for the block header, which has no sender).
  virtual std::optional<bool> kvxhqView_setStockCode(ui::View* /*view*/, const kvxStockInfoPtr& /*stock*/) {
    return std::nullopt;
  }
  // The block row of a block ranking: [title cells, row cells, kind text, counts...] where
  // the cells are arrays of KVXGridData objects (kvxBlockIndexInfo reads it).
  virtual std::optional<bool> kvxBlockIndexInfo_updateInfo(ui::View* /*sender*/, const ns::Array& /*info*/) {
    return std::nullopt;
  }
  // The cell rows of every list answer with rows; first: a first page was wanted.
  virtual std::optional<bool> kvxGetAllGridData(ui::View& /*view*/, const KVXGridRows& /*rows*/, bool /*first*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> kvxGridView_showEditUserStockButton(ui::View& /*view*/, bool /*show*/) {
    return std::nullopt;
  }

  // --- the side panels' tick and price-volume panes ---
  // The display rows of each answer that brought some (time, price, volume cells; price,
  // empty, volume cells).
  virtual std::optional<bool> updateDetailArray(ui::View& /*view*/, const KVXGridRows& /*rows*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> updateFenjiaArray(ui::View& /*view*/, const KVXGridRows& /*rows*/) {
    return std::nullopt;
  }
};

// The process-wide push failure flag: set, every pushed view refreshes on the tick.
bool kvxAutoPushFailed();
void kvxSetAutoPushFailedFlag(bool failed);

class kvxHqBaseView : public ui::View,
                      public kvxSocketDataDelegate,
                      public kvxAutoPushDelegate,
                      public ui::GestureRecognizerDelegate {
 public:
  explicit kvxHqBaseView(const cg::Rect& frame = cg::Rect());
  ~kvxHqBaseView() override;
  std::string className() const override { return "kvxHqBaseView"; }

  template <class T = kvxHqBaseView>
  static std::shared_ptr<T> create(const cg::Rect& frame = cg::Rect()) {
    auto v = std::make_shared<T>(frame);
    v->initdata();
    return v;
  }

  // Subclasses extend it and call it first.
  virtual void initdata();
  virtual void onSetViewRequest(bool request);
  virtual void setStockInfo(const kvxStockInfoPtr& stock, bool request);
  void setStockCode(const std::string& code, bool request);
  kvxStockInfoPtr GetCurrentStock() const { return pStockInfo; }

  // Hooks of the subclasses.
  virtual void onClearData() {}
  virtual void onRequestData(bool /*show*/) {}
  virtual void onRequestDataAutoPush(const std::vector<std::string>& /*items*/) {}
  virtual bool OnToolbarMenuClick(int64_t /*tag*/) { return false; }

  // The channel's refresh tick (any queue): on the main queue, a request without progress
  // indicator unless push drives the view. Always 1.
  std::optional<uint64_t> OnRequestData(uint64_t wParam, uint64_t lParam) override;
  // The main-queue half of the tick.
  virtual void onRefreshTick();
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

  std::optional<bool> didReceiveAutoPushData(const std::vector<std::string>& items) override;
  std::optional<bool> setAutoPushDataFailed() override;
  void setAutoPushFailed();

  bool bAddSwipe() const { return bAddSwipe_; }
  void setBAddSwipe(bool on);
  void SwipeLeftOrRight(ui::GestureRecognizer& recogniser);

  void layoutSubviews() override;
  void removeFromSuperview() override;

  std::shared_ptr<kvxHqBaseViewDelegate> kvxdelegate() const { return kvxdelegate_.lock(); }
  void setKvxdelegate(std::weak_ptr<kvxHqBaseViewDelegate> d) { kvxdelegate_ = std::move(d); }

  // Advances the request counter: 1 after 65534 (and after 0), never 0.
  uint16_t nextRequestNumber();
  uint16_t requestNumber() const { return nReqno_; }
  void setRequestNumber(uint16_t n) { nReqno_ = n; }
  // Whether the answer carries this view's key and current counter.
  bool isOwnAnswer(const std::shared_ptr<kvxNewMSParse>& answer);
  // Registration on the shared quote channel.
  void registerOnQuoteChannel();
  void unregisterFromQuoteChannel();
  // The answer's request number's caller-defined value (0 when none).
  static int64_t answerReqdef(const kvxNewMSParse& answer);
  // The owner's UpdateData / needs-display calls.
  void tellUpdateData();
  void tellNeedsDisplay();

  bool bRequest = false;
  bool bSendReq = true;
  bool bAutoPush = false;
  std::string nsBackColor = "0";
  kvxStockInfoPtr pStockInfo;

 protected:
  std::shared_ptr<kvxHqBaseView> selfPtr() { return std::static_pointer_cast<kvxHqBaseView>(shared_from_this()); }
  // A swipe recogniser of the direction on this view, the view its delegate; the action gets
  // the view while it lives.
  std::shared_ptr<ui::SwipeGestureRecognizer> addSwipe(unsigned direction,
                                                      std::function<void(kvxHqBaseView&, ui::GestureRecognizer&)> action);

 private:
  uint16_t nReqno_ = 0;
  bool bAddSwipe_ = false;
  std::weak_ptr<kvxHqBaseViewDelegate> kvxdelegate_;
  std::shared_ptr<ui::SwipeGestureRecognizer> swipeLeft_, swipeRight_;
};

// --- answer helpers (UIView(kvxHQReceve)) -----------------------------------------------

// The text after the first separator; the whole text when either is empty, when the
// separator does not occur, or when it occurs only at the very end.
std::string GetStringAfterSeperator(std::string_view text, std::string_view separator);

// Decodes a list answer into row dictionaries {"Name": {"value", "color"}, ...} and the
// kinds list. Nothing happens unless both outputs are given; both are emptied first.
// Colour bytes are read only as far as "BinData" reaches; cells beyond get no colour.
void GetHQRecevData(const kvxNewMSParse& answer, ns::Array* stocks, std::vector<std::string>* types);

// The title status bits of a price record (nullptr: none), property string and kind code.
int64_t GetStockTitleType(const TNewPriceData* record, std::string_view prop, int32_t kind = 0);

// The indicator order: "kvxZhibiaoOrderFile", else the setting "kvxTechObjs", else the 18
// built-in numbers.
std::vector<int32_t> GetTechObjArray();
inline constexpr const char* kvxUserSetPriceFile = "kvxUserSetPrice.plist";
// The user's cost price records in "kvxUserSetPrice.plist" under "code+kind".
void kvxSetUserPriceData(const ns::Value& record, const kvxStockInfo& stock);
std::optional<ns::Value> kvxGetUserPriceDataByStock(const kvxStockInfo& stock);

// --- the minute chart's and the fund-flow chart's owner messages -------------------------
// Appended so that the views of each chart keep their own block; all optional as above.
class kvxTrendOwnerDelegate {
 public:
  virtual ~kvxTrendOwnerDelegate() = default;
  // An answer's axis length and the price axis width.
  virtual std::optional<bool> kvxhqView_MaxCount(ui::View& /*view*/, int64_t /*maxCount*/, int64_t /*leftWidth*/) {
    return std::nullopt;
  }
  // The security (its name changed).
  virtual std::optional<bool> kvxhqView_setStockCode(ui::View& /*view*/, const kvxStockInfoPtr& /*stock*/) {
    return std::nullopt;
  }
  // A second tap near the first.
  virtual std::optional<bool> kvxHqView_clickAction(ui::View& /*view*/, int64_t /*taps*/) { return std::nullopt; }
  // Whether the landscape view was opened.
  virtual std::optional<bool> showHorizenView(ui::View& /*view*/) { return std::nullopt; }
  virtual std::optional<bool> ShowZJLXCurLine(bool /*cursor*/, cg::Point /*p*/) { return std::nullopt; }
  virtual std::optional<bool> MoveZJLXCurLine(cg::Point /*p*/) { return std::nullopt; }
  virtual std::optional<bool> kvxHqView_ShowCursorTipsView(ui::View& /*view*/, bool /*show*/) { return std::nullopt; }
  virtual std::optional<bool> kvxHqView_SetCursorData(ui::View& /*view*/, const ns::Dictionary& /*values*/) {
    return std::nullopt;
  }
  // The fund-flow chart's cursor.
  virtual std::optional<bool> MoveFenshiCurLine(cg::Point /*p*/) { return std::nullopt; }
  virtual std::optional<bool> ShowFenshiCurLine(bool /*cursor*/, cg::Point /*p*/) { return std::nullopt; }
};
