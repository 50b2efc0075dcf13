#pragma once
// The tick list of one security (function 44): a table of time, price and volume, newest
// first, that merges every answer since the last clearing, pages older ticks in when the
// user's scroll ends at the bottom, and refreshes from the first tick on the channel's tick
// or a push notice. Level-2 answers carry the second of each tick in "Level2Bin".
//
// Main thread only. Requests always carry counter 1 with the caller-defined number 44
// (refresh) or 45 (the user's paging); answers for another caller, another kind or another
// security are refused without touching the rows.
//
//   auto ticks = kvxHqBaseView::create<kvxDetailView>(cg::Rect(0, 0, 320, 300));
//   ticks->onSetViewRequest(true);
//   ticks->setStockInfo(stock, true);
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXGridData.h"
#include "graphics/Font.h"
#include "kvxHqBaseView.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

// One decoded tick.
class kvxDetailValue : public ns::Object {
 public:
  std::string className() const override { return "kvxDetailValue"; }
  std::string nstime = "--:--";
  std::string nstimeSec;
  uint64_t ulNewPrice = 0xFFFFFFFFu;
  uint64_t ulPreClose = 0xFFFFFFFFu;  // not filled by the tick lists
  int32_t nHand = INT_MAX;
  uint8_t nFlag = 0;
};
using kvxDetailValuePtr = std::shared_ptr<kvxDetailValue>;

// Decodes the 11-byte tick records; seconds (one signed byte a tick) only when their count
// matches. Any other record length gives no ticks.
std::vector<kvxDetailValuePtr> kvxDecodeDetailRecords(const ns::Data& grid, const ns::Data* seconds, bool showSeconds);
// Sorts the rows (time, price, volume cells) latest first by the time's seconds text, the
// greater volume text first among equals, and drops a row equal in both to the next one.
void kvxSortDetailRows(KVXGridRows& rows);
// Whether the kind counts volumes in shares (k and m suffixes) rather than hands.
bool kvxDetailIsShareCounted(int32_t kind);

class kvxDetailView;

class kvxDetailViewCell : public ui::TableViewCell {
 public:
  kvxDetailViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier, int64_t numOfLine = 1);
  std::string className() const override { return "kvxDetailViewCell"; }
  void setContentData(const std::vector<const KVXGridRow*>& rows, const kvxDetailView& owner);
  void setPFont(const std::optional<cg::Font>& f);
  void setBackgroundColor(std::optional<cg::Color> c) override;
  void layoutSubviews() override;

  struct Group {
    std::shared_ptr<ui::Label> time, price, count;
  };
  const std::vector<Group>& ayViews() const { return ayViews_; }
  double nNumbOfLine = 1;
  bool bGridLines = true;

 private:
  std::vector<Group> ayViews_;
  cg::Font pFont_;
};

class kvxDetailView : public kvxHqBaseView, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit kvxDetailView(const cg::Rect& frame = cg::Rect());
  ~kvxDetailView() override;
  std::string className() const override { return "kvxDetailView"; }

  void initdata() override;
  void onRequestData(bool show) override;
  void requestData(bool automatic, uint64_t start, bool show);
  void onRequestDataAutoPush(const std::vector<std::string>& items) override;
  void onRefreshTick() override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void onClearData() override;
  void ClearGridData() {}
  const TNewPriceData& GetNewPriceData() const { return price_; }
  const TNewDetailHead& head() const { return head_; }
  void layoutSubviews() override;

  void setBScrollEnabled(bool on);
  void setBGridLines(bool on);

  // Table.
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return fCellHeight; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override {
    return bShowTitle ? fTopCellHeight : 0;
  }
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t) override;
  void scrollViewDidEndDecelerating(ui::ScrollView&) override;

  const std::vector<kvxDetailValuePtr>& ayDetailData() const { return ayDetailData_; }
  const KVXGridRows& ayReortData() const { return ayReortData_; }
  const std::vector<KVXGridDataTitlePtr>& ayTitle() const { return ayTitle_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

  int64_t nStartPos = 0, nMaxCount = 50, reqAdd = 50, reqchange = 0, valuecount = 0;
  bool bGridLines = true, bShowSeconds = true, bShowTitle = true, bScrollEnabled = true, bShowArrow = false;
  bool hiddenEquleTime = false;
  double fCellHeight = 30.0, fTopCellHeight = 20.0;
  cg::Font pDrawFont = cg::Font("HelveticaNeue", 14);
  int64_t nNumOfLine = 1;

 private:
  cg::Color timeColor() const;
  TNewDetailHead head_{};
  TNewPriceData price_{};
  std::vector<kvxDetailValuePtr> ayDetailData_;
  KVXGridRows ayReortData_;
  std::vector<KVXGridDataTitlePtr> ayTitle_;
  std::shared_ptr<ui::TableView> tableView_;
};
