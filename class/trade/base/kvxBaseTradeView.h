#pragma once
// The base view of every trade form and trade query list: the message number that says
// which menu entry the view serves, the request counter that numbers its requests (a view
// keeps only answers to its latest one), the rule for a trade session the server ended
// (logout by account kind, then back to the trade entry 0.8 s later), the previous/next
// row messages of a row detail and the tool list of the inline detail.
//
// Promises: main queue only; the 0.8 s return runs on the dispatch clock. The base sends
// nothing itself; subclasses register on the trade channel and send from OnRequestData.
// Leaving the screen (removeFromSuperview on a phone) unregisters the view from the trade
// and quote channels, so no answer reaches a view that is not shown.
//
//   class MyQuery : public kvxBaseTradeView {
//     void OnRequestData() override {
//       ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, nextReqNo())}};
//       kvxMoblieStockComm::getShareInstance()->onSendDataAction("117", d, false);
//     }
//     std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& a, int64_t) override {
//       if (!a || !a->IsIphoneKey(kvxReceiverKey(), nkvxReqNo)) return 0;
//       if (a->GetErrorNo() < 0 && IsExitError(a->GetErrorNo())) OnNeedLoginOut();
//       ...
//     }
//   };
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "kvxSocketDataDelegate.h"
#include "ui/View.h"

class kvxNewMSParse;
class KVXUIReportGridView;

// What the host controller of a trade view may offer (all optional).
class kvxBaseTradeViewDelegate {
 public:
  virtual ~kvxBaseTradeViewDelegate() = default;
  // Tool-bar buttons, as "title|tag" entries; nullopt when the host offers none.
  virtual std::optional<std::vector<std::string>> kvxTradeToolBarEntries() { return std::nullopt; }
  // Entries of a temporary tool bar (detail shown), or nullopt to restore the normal one.
  virtual void onSetToolBarBtn(const std::optional<std::vector<std::string>>& /*entries*/, bool /*bDetail*/) {}
  virtual void kvxOnSwipe(ui::View& /*view*/) {}
};

// What an order form does with an answer after the filter.
enum class kvxTradeAnswerVerdict { Drop, LoggedOut, Dispatch };

class kvxBaseTradeView : public ui::View, public kvxSocketDataDelegate {
 public:
  std::string className() const override { return "kvxBaseTradeView"; }

  // The four error numbers of a session the server ended.
  static bool IsExitError(int32_t errorNo);
  // The logged-in bits a session end clears for a message number, in order.
  static std::vector<int64_t> LogoutBitsForMsgType(int64_t msgType);
  // The tool list of the inline row detail, from the host's "title|tag" entries.
  static std::vector<std::string> DetailToolEntries(const std::vector<std::string>& hostEntries, bool gpAndZJ);

  // The next request number: n + 1, or 1 once n reached 65534 (65535 when allowed).
  int32_t nextReqNo(bool allow65535 = false);

  // The order forms' filter: drop while sending or for another caller; accept the current
  // counter, request number 0 or the quote counter; a session end on a non-zero request
  // number logs out (and shows the message).
  kvxTradeAnswerVerdict FilterOrderAnswer(kvxNewMSParse& answer, std::optional<int32_t> quoteCounter);

  // Hooks.
  virtual void OnRequestData() {}
  virtual void SetDefaultData() {}
  virtual void OnRefresh() {}
  virtual void ClearData() {}
  virtual void ClearDataWithOutCode() {}
  virtual void setStockCode(const std::string& /*code*/) {}
  virtual void OnSignSuitableProtocol() {}
  virtual bool OnToolbarMenuClick(int64_t tag);

  void setFrame(const cg::Rect& f) override;
  void removeFromSuperview() override;
  void reloadTheme();

  // Session end: hide the ring, clear the bits of the kind, log every account out, and
  // 0.8 s later onReturn.
  virtual void OnNeedLoginOut();
  // Phone: pop to the root, then open this view's number again (the gate asks for the
  // login). Tablet: the trade tab and 4797/4799.
  virtual void onReturn();

  // Row detail stepping over a grid (the inline detail is shown by the host's detail view).
  // Answers whether the row moved; at an end it shows the page's first/last record message.
  bool OnGridNextStock(KVXUIReportGridView& grid);
  bool OnGridPreStock(KVXUIReportGridView& grid);

  // The row detail of the grid's current row. On a tablet, or for 10422, the detail screen
  // (router 6808 with DetailScreenParams); the phone's inline detail comes with the row
  // detail view. Nothing for an empty grid or without a selected row. Always YES.
  bool OnDetail(KVXUIReportGridView& grid, const ns::Array& titles,
                const std::optional<ns::Dictionary>& dictIndex = std::nullopt);
  ns::Dictionary DetailScreenParams(const KVXUIReportGridView& grid, const ns::Array& titles,
                                    const std::optional<ns::Dictionary>& dictIndex) const;

  bool isEqualMsgType(int64_t type) const { return type == nMsgType; }

  int64_t nMsgType = 0;
  int32_t nkvxReqNo = 0;
  bool bRequest = false;
  bool bIsSending = false;
  ns::Dictionary dictOption;
  std::weak_ptr<kvxBaseTradeViewDelegate> delegate;

 private:
  std::shared_ptr<kvxBaseTradeView> selfAsTrade();
};

// Registers, for a trade form class made by name, the calls a host screen of a lower layer
// makes on it: "setNMsgType:", "setDelegate:", "setStockCode:" and "OnToolbarMenuClick:".
void kvxRegisterTradeViewSelectors(const char* className);
