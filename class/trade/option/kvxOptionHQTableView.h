#pragma once
// The T-shaped option board: the contracts of one underlying for one expiry month, calls on
// the left, puts on the right, the strike in the middle, one row per strike, under the
// captions "购" and "沽" with the month drop-down between them. The host gives it the
// underlying (clearData, setPStockInfo, RequestDate); the board asks for the months (20411),
// takes the first, asks for the contracts (20412, again on every refresh tick) and keeps
// only the answer to its latest request. A tap on a contract opens the contract menu (quick
// order 17609, add to or remove from the option watch list 10111/10112, quote 3300).
//
// Main thread only; answers and the tick reach it there (the base hops to the main queue).
//
//   auto board = kvxHqBaseView::create<kvxOptionHQTableView>(cg::Rect(0, 64, 375, 603));
//   board->clearData();
//   auto underlying = std::make_shared<kvxStockInfo>();
//   underlying->setStockCode("510001");
//   board->setPStockInfo(underlying);
//   board->RequestDate();
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXGridData.h"
#include "foundation/Value.h"
#include "kvxHqBaseView.h"
#include "kvxOptionHQTableCell.h"
#include "kvxPopMenuListView.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class kvxNewMSParse;

class kvxOptionHQTableView : public kvxHqBaseView,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public kvxOptionScrollDelegate,
                             public kvxOptionGridDelegate,
                             public kvxPopMenuListViewDelegate {
 public:
  // The tag of the contract menu; any other tag is the month drop-down.
  static constexpr int64_t kContractMenuTag = 4641;

  using kvxHqBaseView::kvxHqBaseView;
  ~kvxOptionHQTableView() override;
  std::string className() const override { return "kvxOptionHQTableView"; }

  void initdata() override;
  void setFrame(const cg::Rect& f) override;
  void setPStockInfo(const kvxStockInfoPtr& stock) { pStockInfo = stock; }
  void RequestDate();
  void CreateTable();
  void onRequestData(bool show) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void dealReceiveData(const kvxNewMSParse& answer, const ns::Dictionary* sectionDict, int64_t section);
  void clearData();
  void OnSelectDate();
  void kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView& menu, int64_t index, const ns::Value& data) override;
  std::optional<bool> kvxGridView_didSelectRowAtIndex(ui::View* sender, int64_t row, int64_t clicknum,
                                                      const KVXGridRow* gridData) override;
  std::optional<bool> kvxDidScrollCell(cg::Point offset, int64_t type, kvxOptionHQTableCell* source) override;

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(ayDataLeft.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 44.0; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override { return 0.0; }

  // The expiry-month entries' title of a month row ("%@年%@月%@日%@" with the code's suffix).
  static std::string MonthTitle(const std::string& code, const std::string& date);
  // The security of a tapped half (nType 1 call, 2 put) at the row, as the contract menu
  // takes it: its code cell (mirrored for calls), the side's contract name and the kind.
  kvxStockInfoPtr ContractAt(int64_t halfType, int64_t row, const KVXGridRow& drawn) const;
  // The contract menu's entries for a security.
  static ns::Array ContractMenuEntries(const kvxStockInfoPtr& stock);

  double fCellWidth = 0;
  std::shared_ptr<kvxOptionListHeader> kvxHeader;
  std::shared_ptr<ui::TableView> kvxTableView;
  std::vector<KVXGridRows> ayDataLeft, ayDataCenter, ayDataRight;
  std::vector<std::string> ayMarketLeft, ayMarketRight;
  KVXGridRow ayTitleLeft, ayTitleCenter, ayTitleRight;
  std::vector<std::string> ayLeftContactName, ayRightContactName;
  int64_t nCodeIndex = -1, nNameIndex = -1;
  std::shared_ptr<ui::Label> labelRenGou, labelRenGu;
  std::shared_ptr<ui::Button> btnDate;
  ns::Array ayDates;
  int64_t nDateSelectIndex = 0;
  cg::Point ptLeftOffset, ptRightOffset;
  // The last contract menu shown (tests look at it).
  std::weak_ptr<kvxPopMenuListView> contractMenu;

 private:
  void emptyRows(bool titles);
};

void kvxRegisterOptionBoard();
