#pragma once
// The list part of the stock search: asks the quote server (32) for the securities whose
// code, name or initials contain the typed text, shows the hot stocks (20191) or the
// user's recent searches while nothing is typed, puts a result on the watch list or takes
// it off, and hands the picked security to its owner. The owner screen keeps the text field
// and passes every change of its text to RequestStock. The option-contract search (a message
// type of the options account, the router's 12035) uses the option watch list, its own
// history file and the option market.
//
// Main thread only. Answers of an older text are dropped (only the latest request counts).
//
//   auto v = kvxHqBaseView::create<kvxUISearchStockViewEx>(frame);
//   v->nMsgType = 12057;
//   v->nShowScheme = 1;
//   v->setKvxdelegate(screen);        // kvxhqView_setStockCode, kvxSearchStockBeginScroll
//   parent->addSubview(v);
//   v->setFrame(frame);               // tabs, then the hot list or the history
//   v->RequestStock("600");
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kvxHqBaseView.h"
#include "kvxUISwitch.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

// Whether a search opened with the message type searches the options account's contracts.
bool kvxIsOptionsSearch(int64_t msgType);

inline constexpr const char* kvxHisStockPlist = "kvxHisStockPlist";
inline constexpr const char* kvxHisStockPlistGGQQ = "kvxHisStockPlistGGQQ";
inline constexpr const char* kvxRecentClearCode = "KVX_MENU_HQRecentClear";
inline constexpr int64_t kvxSearchAddBtnTagBase = 8738;
inline constexpr size_t kvxSearchHistoryMax = 20;

// The owner's scroll hook beside the picks of kvxHqBaseViewDelegate.
class kvxSearchStockOwner {
 public:
  virtual ~kvxSearchStockOwner() = default;
  virtual void kvxSearchStockBeginScroll() {}
};

// The theme colours of the rows of one scheme, looked up once per list refresh.
struct kvxSearchRowColours {
  cg::Color back, balance, grid, cell, cellEx, clearText;
  cg::ImagePtr addImage, delImage;
  static std::shared_ptr<const kvxSearchRowColours> of(int scheme);
};

// One result row: market mark, code, name and (unless hidden) the add/remove image.
class kvxUISearchStockTableCellEx : public ui::TableViewCell {
 public:
  kvxUISearchStockTableCellEx(const std::string& reuseIdentifier, int64_t row, std::function<void(int64_t tag)> action,
                              bool hideAddBtn, int scheme = -1);
  std::string className() const override { return "kvxUISearchStockTableCellEx"; }

  // onList: whether the security is on the cell's watch list (nullopt: looked up here).
  void SetContentText(const kvxStockInfo& stock, std::optional<bool> onList = std::nullopt);
  void SetContentTextColor(const cg::Color& code, const cg::Color& name);
  void layoutSubviews() override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;

  int64_t nBtnTag = 0;
  bool bHidenAddBtn = false;
  int nShowScheme = -1;
  int64_t nMsgType = 0;
  std::function<void(int64_t tag)> kvxAction;
  bool bClearRow = false;
  // The image shows "remove" (the security is on the watch list).
  bool bOnList = false;
  std::shared_ptr<const kvxSearchRowColours> colours;

  std::shared_ptr<ui::Label> marketLabel, codeLabel, nameLabel;
  std::shared_ptr<ui::View> bottomLine;
  std::shared_ptr<ui::ImageView> addButton;
};

class kvxLinkWatch;
class kvxUISearchStockViewEx : public kvxHqBaseView, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit kvxUISearchStockViewEx(const cg::Rect& frame = cg::Rect()) : kvxHqBaseView(frame) {}
  ~kvxUISearchStockViewEx() override;
  std::string className() const override { return "kvxUISearchStockViewEx"; }

  void initdata() override;
  void setFrame(const cg::Rect& f) override;
  void removeFromSuperview() override;

  void RequestStock(const std::string& text);
  void OnRequestHotStock();
  void OnGetHisStock();
  void OnSwitchBtn(int64_t tag);
  void ShowOrHiddenSwitchBtn(bool hide);
  void refreshUI(const std::optional<std::vector<kvxStockInfoPtr>>& stocks);
  // Position of the security in the history file; -1 when absent or not valid.
  int64_t IndexUserStock(const kvxStockInfo& stock) const;
  void OnBtnAddOrDelStock(int64_t tag);
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  std::optional<uint64_t> OnRequestData(uint64_t, uint64_t) override { return 0; }

  // Answers read as the view reads them (also for the overlay).
  static std::vector<kvxStockInfoPtr> StocksOfSearchAnswer(const kvxNewMSParse& answer, bool withPropAndMode);
  static std::vector<kvxStockInfoPtr> StocksOfHotAnswer(const kvxNewMSParse& answer);
  // The history file's name of the kind of search.
  std::string historyFile() const;
  // Puts the security first in the history (the pick's record).
  void RecordHistory(const kvxStockInfo& stock) { RecordHistoryIn(historyFile(), stock); }
  // The same in the named history file: the pick's record is written after the screen that
  // picked may have gone with its view.
  static void RecordHistoryIn(const std::string& file, const kvxStockInfo& stock);
  bool showsTabs() const;

  // Table.
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 40; }
  void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  void scrollViewWillBeginDragging(ui::ScrollView&) override;

  int64_t nMsgType = 0;
  int nShowScheme = -1;
  bool bHidenAddBtn = false;
  std::string nsURL;
  std::shared_ptr<kvxUISwitch> pBtnHotSearch, pBtnHisSearch;
  bool bHidenSwitch = false;
  std::shared_ptr<ui::TableView> pContentView;
  // Shown over the list while the last search answer had no result.
  static constexpr const char* kNoResultText = "无匹配结果";
  std::shared_ptr<ui::Label> pNoResultLabel;
  std::vector<kvxStockInfoPtr> pStockArray;
  std::vector<kvxStockInfoPtr> pStockInfoData;
  // The owner's scroll hook (not retained).
  std::weak_ptr<kvxSearchStockOwner> searchOwner;

 private:
  void colourTabs();
  void tellBeginScroll();
  // Sends the search. One the quote channel could not write is sent once more when the
  // connect comes up; when the connect fails no answer is coming and the list says at once
  // that it has no match.
  void sendSearch(const std::string& text, bool again);
  std::shared_ptr<kvxLinkWatch> unsentWatch_;
  std::string searchText_;
  void layoutList(bool animated);
  bool created_ = false;
  bool registered_ = false;
  std::shared_ptr<const kvxSearchRowColours> colours_;
  // The watch list of the search's kind, read once per list refresh.
  std::optional<ns::Array> watchList_;
  bool watchListRead_ = false;
};

// The analytics event of a watch-list change from the search ("join_optional",
// "cancel_optional").
void kvxSendOptionalEvent(const std::string& id, const kvxStockInfo& stock);
