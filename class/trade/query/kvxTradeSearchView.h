#pragma once
// The generic trade query list: a message number becomes a function number ("Action:%ld"
// in the strings table first, then the built-in table), the list asks for windows of
// records ("StartPos", "MaxCount"; the first window's first row is the header), shows
// them in a report grid and pages through them. Position lists colour rows by profit,
// withdrawable flags read "是"/"否", operation answers show their message and query again
// 0.5 s later. Subclasses (withdraw lists, variants) replace the table and the hooks.
//
// Promises: main queue only; keeps only answers to its latest request (and to its open
// operation); registered on the trade channel from make() until it goes.
//
//   auto list = kvxTradeSearchView::make();
//   list->setNMsgType(12342);           // positions (function 117)
//   host->addSubview(list);
//   list->setFrame(cg::Rect(0, 64, 375, 559));
//   list->OnRequestData();
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXGridData.h"
#include "kvxBaseTradeView.h"
#include "kvxGridViewDelegate.h"
#include "ui/Controls.h"

class KVXUIReportGridView;
class kvxListDetailView;

// The host's optional answer to a single tap on a row.
class kvxUIRightSearchDelegate {
 public:
  virtual ~kvxUIRightSearchDelegate() = default;
  virtual void DealSelectRow(const KVXGridRow& row, int64_t stockCodeIndex) = 0;
};

class kvxTradeSearchView : public kvxBaseTradeView, public kvxGridViewDelegate {
 public:
  static constexpr int32_t kOperationTimerMs = 500;
  std::string className() const override { return "kvxTradeSearchView"; }
  static std::shared_ptr<kvxTradeSearchView> make();
  ~kvxTradeSearchView() override;

  // The built-in function number of a message number; nullopt outside the table.
  static std::optional<std::string> BuiltInAction(int64_t msg);
  // The withdrawable column's text as shown: "是" or "否".
  static std::string DrawText(const std::string& cell);
  // Functions whose answer is an operation's result (message, then query again).
  static bool IsOperationFunction(int32_t action);

  void initdata();
  void setNMsgType(int64_t type);
  void setFrame(const cg::Rect& f) override;
  void removeFromSuperview() override;

  virtual std::string GetReqAction(int64_t msg);
  void OnRequestData() override;
  virtual void AddSearchInfo(ns::Dictionary& request);
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  std::optional<uint64_t> OnRecvMessage(int64_t event, const ns::Data& data) override;
  virtual void DealIndexData(kvxNewMSParse& /*answer*/) {}
  virtual void DealOtherRequest(kvxNewMSParse& /*answer*/) {}
  virtual void SendOtherRequest() {}

  // Grid delegate.
  bool kvxGridView_didSelectRowAtIndex(KVXUIReportGridView* grid, int64_t row, int64_t clicknum,
                                       const KVXGridRow* gridData) override;
  std::optional<int64_t> kvxGridView_pageRefreshAtPage(KVXUIReportGridView* grid, int64_t page) override;
  std::optional<int64_t> kvxGridView_pageBackAtPage(KVXUIReportGridView* grid, int64_t page) override;
  std::optional<int64_t> kvxGridView_pageNextAtPage(KVXUIReportGridView* grid, int64_t page) override;

  bool OnToolbarMenuClick(int64_t tag) override;
  // The row detail: on a phone laid over the list with the host's bar turned into "上条",
  // "下条" and its own buttons; on a tablet (and for 10422) the detail screen.
  bool ShowRowDetail();
  // Takes the inline detail away and gives the host its bar back; false when none is shown.
  bool CloseInlineDetail();
  const std::shared_ptr<kvxListDetailView>& inlineDetail() const { return inlineDetail_; }
  void OnSendGuiJi();
  void onRequestZQ(const std::string& contactID);
  // Sends an operation of this list (withdraw, repo, collection): its answer is let through
  // the latest-request filter and ends with a query 0.5 s later.
  void SendOperation(const std::string& function, ns::Dictionary request);
  bool OperationOutstanding() const { return operationReqNo_ != 0 || operationUnknown_; }

  // The grid's selected row (empty when none).
  KVXGridRow SelectedRow() const;
  int64_t SelectedRowIndex() const;
  ns::Array TitleArray() const;
  static bool InRow(int64_t index, const KVXGridRow& row) { return index >= 0 && index < static_cast<int64_t>(row.size()); }
  static std::string CellText(const KVXGridRow& row, int64_t index);
  // The confirmation of withdrawing a row: the question, then the order it is about (number
  // in the contact column, security, direction, quantity and price, each where the list has
  // its column).
  std::string WithdrawQuestion(const KVXGridRow& row, int64_t contactIndex) const;

  std::shared_ptr<KVXUIReportGridView> pGridView;
  std::string reqAction;
  int64_t nStartIndex = 0, nMaxCount = 10, reqAdd = 0, reqchange = 0, valuecount = 0;
  std::string nsBeginDate, nsEndDate;
  KVXGridRow ayTitle;
  int64_t nStockCodeIndex = -1, nStockNameIndex = -1, nAccountIndex = -1, nDrawIndex = -1, nYKIndex = -1,
          nContactIndex = -1, nMarketIndexx = -1;
  std::vector<std::string> marketArray;
  std::weak_ptr<kvxUIRightSearchDelegate> searchDelegate;
  // On a phone, the bar under the column titles when the columns run past the screen: its
  // length is the part in view, it moves as the columns are dragged; hidden when all fit.
  const ui::View* columnHint() const { return columnHint_.get(); }
  // "查无记录!" over the grid while the list has no row: its answer brought none, or the
  // number has no query of its own. A host that tells it otherwise turns it off.
  bool bShowsEmptyNote = true;
  const ui::Label* emptyNote() const { return emptyNote_.get(); }

 protected:
  kvxTradeSearchView() = default;
  // Registers a made list on the trade channel.
  static void Register(const std::shared_ptr<kvxTradeSearchView>& list);
  // The account's token kind ("0" ordinary) and whether a number asks for its whole list.
  virtual std::string TokenType() const { return "0"; }
  virtual bool AsksWholeList(int64_t msg) const;
  // The configurable "Action:%ld" entry; nullopt when none is set.
  static std::optional<std::string> ConfiguredAction(int64_t msg);
  // The lost answer of an operation: what the user is told.
  virtual std::string UnknownOperationText() const;
  // An operation's answer (or its loss) arrived.
  virtual void OperationEnded(bool known) { (void)known; }

 private:
  void fillList(kvxNewMSParse& answer);
  std::optional<int64_t> pageTo(int64_t wanted);
  void requeryLater();
  void refreshInlineDetail();
  KVXGridRow shownColumns(const KVXGridRow& row) const;
  void watchColumns();
  void placeColumnHint();
  void showEmptyNote(bool empty);
  std::shared_ptr<kvxListDetailView> inlineDetail_;
  std::shared_ptr<ui::Label> emptyNote_;
  std::shared_ptr<ui::View> columnHint_;
  bool watchingColumns_ = false;
  bool registered_ = false;
  int32_t operationReqNo_ = 0;
  bool operationUnknown_ = false;
};

// The note an empty list shows, "查无记录!", centred in the label colour.
std::shared_ptr<ui::Label> kvxTradeEmptyNote();

// The selectors by which hosts tell a list class (message number, request, dates).
void kvxRegisterTradeQueryViewSelectors(const char* cls);
