/*
 * Runs the screen of one branch: a profile card in section 0 and a paged trade history in section
 * 1. The history is kept in four periods, each with its own rows, page number and flags, and
 * dateType_ says which one the table callbacks show. The profile and the history are requested
 * separately; each answer updates the state and reloads the table, which rebuilds its header and
 * footer from that state. A history answer is filed under the period it was asked for, so
 * switching periods while a request runs does not mix rows. The branch name has to be set before
 * the view loads, since loading sends both requests.
 */
#include "ZRLBusinessHallVController.h"

#include "KDWString.h"
#include "KDWView.h"
#include "KORDWEN.h"
#include "KVXCSystermConfig.h"
#include "LNetWork.h"
#include "WinnersDetailsController.h"
#include "ZFontSize.h"
#include "ZHomeDetailsController.h"
#include "ZRLHeader.h"
#include "ZRLRecordMapper.h"
#include "ZRLWinnersSupport.h"
#include "ZTipViews.h"
#include "foundation/Text.h"
#include "net/Reachability.h"
#include "ui/Window.h"

namespace {

constexpr int32_t kHistoryPageSize = 15;
// A page of this many rows or fewer is the period's last.
constexpr size_t kHistoryLastPage = 14;

double bhS(double n) { return ZRLWinnersS(n); }
double bhF(double n) { return ZFontSize::shareZFontSize()->getFontSize(static_cast<float>(n)); }

// A state not yet known counts as reachable: only a known "not reachable" holds back.
bool bhReachable() { return net::Reachability::reachabilityForInternetConnection()->isReachable(); }

// The same numbers index periods_, go out in the history request and follow the order of kAll in
// the chooser's handler, so these have to change together.
const char* bhTitleOf(int32_t dateType) {
  switch (dateType) {
    case 0: return "当天";
    case 1: return "一个月";
    case 2: return "三个月";
    case 3: return "半年";
    default: return "";
  }
}

// An absent, blank or ineffective setting comes out as the empty text, so callers need to test for
// nothing else.
std::string bhBase(const char* key) {
  std::string v = ns::trimWhitespaceAndNewlines(KVXCSystermConfig::getStringWithKey(key).value_or(""));
  return isEffective(v) ? v : std::string();
}

}  // namespace

// The page's own setting wins. Without it the address is built from the page server, with one
// trailing slash dropped so that the path is not joined with two. The result is empty when neither
// is set.
std::string ZRLBranchDescriptionURL() {
  if (std::string v = bhBase("ZRLBranchDescriptionURL"); !v.empty()) return v;
  std::string server = bhBase("ZRLNewsPageServerURL");
  if (server.empty()) return {};
  if (server.back() == '/') server.pop_back();
  return server + "/description";
}

std::shared_ptr<ZRLBusinessHallVController> ZRLBusinessHallVController::shareVCWithZRLDelegate(
    std::weak_ptr<ZRLDelegate> zrlDelegate) {
  return make<ZRLBusinessHallVController>(std::move(zrlDelegate));
}

// The bounds check for a period number. Outside 0 to 3 it gives null, which the accessors below
// turn into neutral answers: no rows, no dictionary, page 1 and false flags.
ZRLBusinessHallVController::Period* ZRLBusinessHallVController::periodOf(int32_t dateType) {
  return dateType >= 0 && dateType < 4 ? &periods_[static_cast<size_t>(dateType)] : nullptr;
}
const ZRLBusinessHallVController::Period* ZRLBusinessHallVController::periodOf(int32_t dateType) const {
  return dateType >= 0 && dateType < 4 ? &periods_[static_cast<size_t>(dateType)] : nullptr;
}

// Returns a reference to the live rows, which a later answer may clear or extend; copy what has to
// outlast that. The fallback is static because a reference to it leaves the function.
const ZRLBusinessHallVController::Rows& ZRLBusinessHallVController::investDeatilArrays(int32_t dateType) const {
  static const Rows none;
  const Period* p = periodOf(dateType);
  return p ? p->rows : none;
}
const std::optional<ns::Dictionary>& ZRLBusinessHallVController::investDeatilDic(int32_t dateType) const {
  static const std::optional<ns::Dictionary> none;
  const Period* p = periodOf(dateType);
  return p ? p->dic : none;
}
int64_t ZRLBusinessHallVController::pageNoOf(int32_t dateType) const {
  const Period* p = periodOf(dateType);
  return p ? p->pageNo : 1;
}
bool ZRLBusinessHallVController::isNoDataOf(int32_t dateType) const {
  const Period* p = periodOf(dateType);
  return p && p->isNoData;
}
bool ZRLBusinessHallVController::isRequestFailureOf(int32_t dateType) const {
  const Period* p = periodOf(dateType);
  return p && p->isRequestFailure;
}

// Builds the bar and the table and starts the first load. The load-more footer is not attached
// here: applyHistory() does that once a first page has brought rows.
void ZRLBusinessHallVController::viewDidLoad() {
  const double SW = ZRLWinnersScreenW(), SH = ZRLWinnersScreenH();
  const double NH = ZRLHeader::GetNaviHeight();
  view()->setFrame(ui::Screen::mainScreen().bounds());
  view()->setBackgroundColor(cg::Color::white());
  for (auto& p : periods_) p.pageNo = 1;
  pageNo_ = 1;
  titleL_ = addModuleBar("--", false);
  tableView_ = KORDWEN::GetUITableView_X(0, NH, SW, SH - NH, 0, selfAs<ZRLBusinessHallVController>());
  tableView_->registerClass<ZRLBusinessHallTopCell>("ZRLBusinessHallTopCellID");
  tableView_->registerClass<ZRLInvestDetailCell>("ZRLInvestDetailCellID");
  view()->addSubview(tableView_);
  // Pulling down restarts the period on show from page 1 and asks for the profile again. The other
  // periods keep their rows and pages.
  attachHeader<ZRLBusinessHallVController>(*tableView_, [](ZRLBusinessHallVController& s) {
    if (Period* p = s.periodOf(s.dateType_)) p->pageNo = 1;
    s.pageNo_ = 1;
    s.reqBusinessHallTopData();
    s.reqInvestDetailData(true, 1);
  });
  // The requests come last because their handlers use titleL_ and tableView_ unchecked. Without a
  // network failHistory() runs inside this very call and reloads the table.
  reqBusinessHallTopData();
  reqInvestDetailData(true, 1);
}

void ZRLBusinessHallVController::loadMore() {
  attachFooter<ZRLBusinessHallVController>(*tableView_, [](ZRLBusinessHallVController& s) {
    Period* p = s.periodOf(s.dateType_);
    if (!p) return;
    // Counted up before the request goes out, and taken back by failHistory() if the page does not
    // come: 1 becomes 2, fails, is 1 again, and the next pull asks for 2 once more.
    ++p->pageNo;
    s.pageNo_ = p->pageNo;
    s.reqInvestDetailData(false, s.pageNo_);
  });
}

void ZRLBusinessHallVController::reqBusinessHallTopData() {
  // Offline, the profile already shown stays and replies_ does not count; just the spinner is
  // stopped.
  if (!bhReachable()) {
    if (header_) header_->endRefreshing();
    return;
  }
  LNetWork::shareLNetWork()->getXTBussinessHallDetailTopWithTitleName(
      businessName_,
      whileAlive<ZRLBusinessHallVController>([](ZRLBusinessHallVController& s, bool, const ns::Dictionary& reply) {
        ++s.replies_;
        // A "data" that is no object makes an empty profile: the card shows its blanks.
        const ns::Value* data = reply.find("data");
        auto model = data ? ZRLRecordWithDictionary<ZRLBusinessHallTopModel>(*data) : nullptr;
        // An absent "data" also ends in an empty profile. After a successful answer the pointer is
        // therefore set, and the card's row goes from height 0 to its real height.
        s.businessHallTopModel_ = model ? model : std::make_shared<ZRLBusinessHallTopModel>();
        const auto& name = s.businessHallTopModel_->showName();
        s.titleL_->setText(ZRLBusinessHallMissing(name) ? "--" : *name);
        s.tableView_->reloadData();
        if (s.header_) s.header_->endRefreshing();
      }),
      whileAlive<ZRLBusinessHallVController>([](ZRLBusinessHallVController& s, bool, const std::string&) {
        // A failure keeps the earlier title and profile. If there was none, the card's row stays
        // at height 0.
        ++s.replies_;
        if (s.header_) s.header_->endRefreshing();
      }));
}

void ZRLBusinessHallVController::reqInvestDetailData(bool isRefresh, int64_t pageNo) {
  // The reply belongs to the period it is asked for, whatever shows when it comes.
  const int32_t type = dateType_;
  // Offline takes the same path as a failed answer, but before this method returns: the period is
  // marked as failed and the spinners stop.
  if (!bhReachable()) {
    failHistory(type, isRefresh, pageNo);
    return;
  }
  using Self = ZRLBusinessHallVController;
  // The failure handler carries pageNo as well, because it has to know which page to step back
  // from.
  LNetWork::shareLNetWork()->getXTBussinessHallDetailInvestDetailWithTitleName(
      businessName_, pageNo, kHistoryPageSize, type,
      whileAlive<Self>(
          [type, isRefresh](Self& s, bool, const ns::Dictionary& reply) { s.applyHistory(type, isRefresh, reply); }),
      whileAlive<Self>(
          [type, isRefresh, pageNo](Self& s, bool, const std::string&) { s.failHistory(type, isRefresh, pageNo); }));
}

// Sets the two totals of the history header. A missing field resets its total, so the header shows
// "--" instead of a figure left from another period.
void ZRLBusinessHallVController::takeTotals(const ns::Dictionary& data) {
  const ns::Value* sum = data.find("sumBuy");
  sumBuy_ = sum ? ZRLRecordTextOf(*sum) : std::nullopt;
  const ns::Value* times = data.find("optTimes");
  optTimes_ = 0;
  // Number and text both go through their textual form, so 12 and "12" are read alike. Other kinds
  // of value leave 0.
  if (times && (times->isNumber() || times->isText())) optTimes_ = ns::Value(times->description()).integerValue();
}

// Files one page under the period it was asked for. The rows and flags of that period change even
// when another one is on show; the totals and the load-more footer are touched only if it was
// still current when the answer came.
void ZRLBusinessHallVController::applyHistory(int32_t type, bool isRefresh, const ns::Dictionary& reply) {
  ++historyReplies_;
  Period* p = periodOf(type);
  if (!p) return;
  const bool current = type == dateType_;
  // A refresh replaces the rows and a load-more appends to them. Clearing waits for the answer, so
  // a failed refresh leaves the old rows in place.
  if (isRefresh) p->rows.clear();
  p->isRequestFailure = false;
  const ns::Value* dataValue = reply.find("data");
  // A "data" that is no dictionary counts as an empty one: the totals are reset and no records are
  // added.
  const ns::Dictionary data = dataValue && dataValue->isDictionary() ? dataValue->dictionary() : ns::Dictionary();
  if (current) takeTotals(data);
  const ns::Value* list = data.find("list");
  const auto records = list ? ZRLRecordsWithArray<ZRLInvestDeatilModel>(*list) : Rows();
  if (!records.empty()) {
    p->rows.insert(p->rows.end(), records.begin(), records.end());
    // Kept for switching back to this period later, when its totals are read from here without a
    // request. An empty page does not overwrite it.
    p->dic = data;
    if (isRefresh && current) loadMore();
  }
  // An empty latest day, before the user chose a period, shows the last month instead.
  if (periods_[0].rows.empty() && type == 0 && dateType_ == 0 && !isClickNowDate_) {
    // dateType_ has to change before the request, which takes its period from it. The three titles
    // are those left over beside "一个月", now the current one.
    dateType_ = 1;
    buttonTextArrays_ = std::vector<std::string>{"当天", "三个月", "半年"};
    reqInvestDetailData(true, 1);
  }
  // Judged by the rows held, not by this page: an empty further page does not mark a period that
  // has rows as having none.
  p->isNoData = p->rows.empty();
  tableView_->reloadData();
  if (header_) header_->endRefreshing();
  if (current && footer_) {
    // The request asks for 15 rows. A full page of 15 leaves load-more open, while 14 or fewer
    // close it. The footer may be idle here, as when the answer belongs to a pull-down refresh,
    // hence the check before ending it.
    if (records.size() <= kHistoryLastPage)
      footer_->endRefreshingWithNoMoreData();
    else if (footer_->isRefreshing())
      footer_->endRefreshing();
  }
}

// Marks the period as failed but keeps its rows; the failure view appears only where there are
// none.
void ZRLBusinessHallVController::failHistory(int32_t type, bool isRefresh, int64_t pageNo) {
  ++historyReplies_;
  if (Period* p = periodOf(type)) {
    p->isRequestFailure = true;
    // A page that did not come is asked for again by the next load-more.
    if (!isRefresh && pageNo > 1 && p->pageNo == pageNo) {
      p->pageNo = pageNo - 1;
      if (type == dateType_) pageNo_ = p->pageNo;
    }
  }
  tableView_->reloadData();
  endRefreshing();
}

// Shows or hides the chooser of the latest header. It is held weakly because the header's view
// tree owns it, and one that is gone is ignored.
void ZRLBusinessHallVController::dateGapBtnClick(ui::Control&) {
  if (auto chooser = dateGapChooseView_.lock()) chooser->setHidden(!chooser->isHidden());
}

// Switches to the picked period. Rows already loaded are shown from memory; a period without rows
// is asked for from page 1.
void ZRLBusinessHallVController::DateGapChooseViewBtnDidClickWithView(ZRLDateGapChooseView&, ui::Button& btn) {
  // From now on an empty "当天" stays on show, since applyHistory() falls back to the month only
  // while this is false.
  isClickNowDate_ = true;
  auto choose = dateChoose_.lock();
  const std::string picked = btn.currentTitle();
  if (choose) {
    // The two buttons swap titles, which is why the picked one was copied first. With "一个月" on
    // show, a tap on "半年" puts "半年" on the date button and "一个月" on the tapped one.
    btn.setTitle(choose->currentTitle(), ui::ControlStateNormal);
    choose->setTitle(picked, ui::ControlStateNormal);
  }
  static const char* const kAll[] = {"当天", "一个月", "三个月", "半年"};
  for (int32_t t = 0; t < 4; ++t) {
    if (picked != kAll[t]) continue;
    dateType_ = t;
    std::vector<std::string> others;
    for (int32_t o = 0; o < 4; ++o)
      if (o != t) others.push_back(kAll[o]);
    // The next header is built with these, in the fixed order and without the current period:
    // after "半年" they are "当天", "一个月", "三个月".
    buttonTextArrays_ = std::move(others);
  }
  // The chooser was open to be tapped, so toggling it closes it.
  if (choose) dateGapBtnClick(*choose);
  Period* p = periodOf(dateType_);
  if (!p) return;
  if (p->rows.empty()) {
    // Drops the earlier "no data" result so that it is not shown while the new request runs.
    p->isNoData = false;
    reqInvestDetailData(true, 1);
    tableView_->reloadData();
    return;
  }
  // No request is made on this path, so the totals come from the data kept with the period.
  takeTotals(p->dic.value_or(ns::Dictionary()));
  // This is only a copy for the screen. Load-more counts on from the period's own page, so a
  // period left at page 3 goes on with 4.
  pageNo_ = 1;
  // The periods share one footer, and the one just left may have closed it.
  if (footer_) footer_->resetNoMoreData();
  tableView_->reloadData();
}

void ZRLBusinessHallVController::backBtnClick(ui::Control&) { popScreen(); }

// --- the table ---

int64_t ZRLBusinessHallVController::numberOfRowsInSection(ui::TableView&, int64_t section) {
  // The card's row is there from the start; its height of 0 hides it until a profile arrives.
  if (section == 0) return 1;
  const auto& rows = investDeatilArrays(dateType_);
  // Done here because the table asks for the row count on reload, so the footer follows the rows
  // of the current period.
  if (footer_) footer_->setHidden(rows.empty());
  return static_cast<int64_t>(rows.size());
}

std::optional<double> ZRLBusinessHallVController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  // The first call for a model also fills its top and middle frames, before the card is laid out
  // with them.
  if (ip.section == 0) return businessHallTopModel_ ? businessHallTopModel_->cellHeight() : 0.0;
  return bhS(34);
}

ui::TableViewCellPtr ZRLBusinessHallVController::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  if (ip.section == 0) {
    auto cell = std::dynamic_pointer_cast<ZRLBusinessHallTopCell>(
        t.dequeueReusableCellWithIdentifier("ZRLBusinessHallTopCellID", ip));
    if (!cell) return ZRLWinnersBlankCell();
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setDelegate(selfAs<ZRLBusinessHallVController>());
    cell->setBusinessHallTopModel(businessHallTopModel_);
    return cell;
  }
  auto cell =
      std::dynamic_pointer_cast<ZRLInvestDetailCell>(t.dequeueReusableCellWithIdentifier("ZRLInvestDetailCellID", ip));
  if (!cell) return ZRLWinnersBlankCell();
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  const auto& rows = investDeatilArrays(dateType_);
  // A row beyond the list gets a cell without a new model instead of reading past the end.
  if (ip.row >= 0 && static_cast<size_t>(ip.row) < rows.size()) cell->setInvestDetailModel(rows[static_cast<size_t>(ip.row)]);
  return cell;
}

std::optional<double> ZRLBusinessHallVController::heightForHeaderInSection(ui::TableView&, int64_t section) {
  return section == 1 ? bhS(112) : 0.000001;
}

ui::ViewPtr ZRLBusinessHallVController::viewForHeaderInSection(ui::TableView&, int64_t section) {
  if (section != 1) return KORDWEN::GetUIView_X(0, 0, ZRLWinnersScreenW(), 0.000001, cg::Color::clear(), 0);
  return historyHeader();
}

// Builds the history header anew from the totals, dateType_ and the chooser titles. A change of
// these therefore shows after a table reload, and the members pointing at its controls move to the
// new ones.
ui::ViewPtr ZRLBusinessHallVController::historyHeader() {
  const double SW = ZRLWinnersScreenW();
  // Two columns of a quarter and three of a sixth fill the width exactly: on 375 it is 345, made
  // of 2 x 86.25 and 3 x 57.5.
  const double CW = SW - 2 * bhS(15), Q = CW / 4, S = CW / 6;
  auto root = KORDWEN::GetUIView_X(0, 0, SW, bhS(97), cg::Color::white(), 0);
  // Parts hang below the s(97) root: on 375 the column strip's band ends at 107 and the open
  // chooser at 113.5. Clipping would cut them off.
  root->setClipsToBounds(false);
  auto top = KORDWEN::GetUIView_X(0, 0, SW, bhS(59), cg::Color::clear(), 0);
  root->addSubview(top);
  auto icon = KORDWEN::GetUIImageView_X(bhS(15), bhS(15), bhS(29), bhS(29), 0);
  icon->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "winnersList_icon5"));
  icon->setContentMode(ui::ContentMode::ScaleAspectFit);
  top->addSubview(icon);
  auto title = ZRLWinnersLabel(icon->frame().maxX() + bhS(10), bhS(15), SW - bhS(75), bhS(16), bhF(16), "3b3a3e", 0, "投资明细");
  top->addSubview(title);
  const std::string times = optTimes_ == 0 ? "操作次数:  --次" : "操作次数:  " + std::to_string(optTimes_) + "次";
  auto opt = ZRLWinnersLabel(title->frame().minX(), title->frame().maxY() + bhS(4), bhS(100), bhS(10), bhF(10), "e2666d", 0, times);
  // The first five characters are the caption with its colon, turned grey; the figure after it
  // keeps the red of the label.
  SetPrefixTextColor(*opt, ZRLWinnersHex("6f6f6f"), 5);
  top->addSubview(opt);
  const std::string sum = ZRLInvestBlank(sumBuy_) ? "买入合计: --亿" : "买入合计: " + *sumBuy_ + "亿";
  auto buy = ZRLWinnersLabel(opt->frame().maxX(), title->frame().maxY() + bhS(4), bhS(150), bhS(10), bhF(10), "e2666d", 0, sum);
  SetPrefixTextColor(*buy, ZRLWinnersHex("6f6f6f"), 5);
  top->addSubview(buy);
  optTimesL_ = opt;
  sumBuyL_ = buy;

  const cg::Rect boxFrame(SW - bhS(85), bhS(16), bhS(70), bhS(24));
  auto box = KORDWEN::GetUIImageView_X(boxFrame.minX(), boxFrame.minY(), boxFrame.width(), boxFrame.height(), 0);
  box->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "winnersList_riqi2"));
  box->setContentMode(ui::ContentMode::ScaleAspectFit);
  box->setBackgroundColor(ZRLWinnersHex("f5f5f5"));
  box->layer()->setBorderWidth(1);
  box->layer()->setBorderColor(ZRLWinnersHex("ebebeb"));
  top->addSubview(box);
  // Lies on the same frame as the image and is added after it: the image draws the box, the button
  // carries the title and takes the taps.
  auto choose = KORDWEN::GetUIButton_X(boxFrame.minX(), boxFrame.minY(), boxFrame.width(), boxFrame.height());
  choose->setTitle(std::string(bhTitleOf(dateType_)), ui::ControlStateNormal);
  choose->setTitleColor(ZRLWinnersHex("3b3a3e"), ui::ControlStateNormal);
  choose->titleLabel()->setFont(cg::Font::systemFont(bhF(14)));
  choose->setContentMode(ui::ContentMode::Center);
  choose->addTarget(this,
                    whileAlive<ZRLBusinessHallVController>(
                        [](ZRLBusinessHallVController& s, ui::Control& c, const ui::Event*) { s.dateGapBtnClick(c); }),
                    ui::ControlEventTouchUpInside);
  top->addSubview(choose);
  dateChoose_ = choose;

  auto band = KORDWEN::GetUIView_X(0, top->frame().maxY(), SW, bhS(48), cg::Color::white(), 0);
  root->addSubview(band);
  auto strip = KORDWEN::GetUIView_X(0, 0, SW, bhS(38), ZRLWinnersHex("f2f2f2"), 0);
  band->addSubview(strip);
  double x = bhS(15);
  // Each call moves x on by its width, so the order of the calls is the order of the columns.
  auto column = [&](double w, int64_t alignment, const char* text) {
    strip->addSubview(ZRLWinnersLabel(x, bhS(13), w, bhS(12), bhF(12), "6a6a6a", alignment, text));
    x += w;
  };
  column(Q, 0, "日期");
  column(Q, 1, "股票名称");
  column(S, 1, "涨跌幅");
  column(S, 1, "类别");
  column(S, 2, "金额(万)");

  // Nil titles until the first period change: the chooser shows its own three.
  auto chooser = std::make_shared<ZRLDateGapChooseView>(
      cg::Rect(boxFrame.minX(), boxFrame.maxY(), boxFrame.width(), 3 * (boxFrame.height() + 0.5)),
      buttonTextArrays_.value_or(std::vector<std::string>{}));
  chooser->setHidden(true);
  chooser->setDelegate(selfAs<ZRLBusinessHallVController>());
  // Added after the band, so that the open chooser lies over the column titles.
  root->addSubview(chooser);
  dateGapChooseView_ = chooser;
  return root;
}

// With rows the footer shrinks to almost nothing. Without them it takes up screen height for a
// notice, and viewForFooterInSection() has to work out the same height for the views it puts
// there.
std::optional<double> ZRLBusinessHallVController::heightForFooterInSection(ui::TableView&, int64_t section) {
  if (section != 1) return 0.000001;
  if (!investDeatilArrays(dateType_).empty()) return 0.0000001;
  const float sum = ZRLHeader::GetNaviHeight() + 112.0f;
  return ZRLWinnersScreenH() - bhS(sum);
}

ui::ViewPtr ZRLBusinessHallVController::viewForFooterInSection(ui::TableView&, int64_t section) {
  const double SW = ZRLWinnersScreenW();
  if (section != 1 || !investDeatilArrays(dateType_).empty())
    return KORDWEN::GetUIView_X(0, 0, SW, 0.0000001, cg::Color::clear(), 0);
  const Period* p = periodOf(dateType_);
  const float sum = ZRLHeader::GetNaviHeight() + 112.0f;
  const double h = ZRLWinnersScreenH() - bhS(sum);
  // The order decides when both flags are set: a failed refresh of an empty period shows the
  // failure, not "no data". With neither flag set no answer has come yet, and the loading view
  // shows.
  if (p && p->isRequestFailure) return std::make_shared<RequestOverTimeView>(cg::Rect(0, 0, SW, h));
  if (p && p->isNoData) return ZListTipView(false, true, cg::Rect(0, 0, SW, h));
  return std::make_shared<InfoNewsLoadingTipView>(cg::Rect(0, 0, SW, bhS(300)));
}

// Opens the stock of the tapped row, going back to a screen already in the stack where there is
// one, so that moving between branch and stock does not pile up screens.
void ZRLBusinessHallVController::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  t.deselectRowAtIndexPath(ip, false);
  if (ip.section != 1) return;
  const auto& rows = investDeatilArrays(dateType_);
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows.size()) return;
  const ZRLInvestDeatilModel& r = *rows[static_cast<size_t>(ip.row)];
  auto nav = navigationController();
  if (!nav) return;
  const std::string code = r.winCode().value_or("");
  // If bsckVC_ holds the tapped code already, one step back is enough.
  if (bsckVC_ && bsckVC_->stockWinCode() == code) {
    nav->popViewControllerAnimated(false);
    return;
  }
  for (const auto& vc : nav->viewControllers())
    if (auto container = std::dynamic_pointer_cast<WinnersDetailsController>(vc)) {
      // The stock is set before popping, so the screen has its new subject when it shows again.
      // Popping to it drops the screens above, this one included.
      container->setStockName(r.name().value_or(""));
      container->setStockWinCode(code);
      container->setDateStr(r.date().value_or(""));
      nav->popToViewController(container, false);
      return;
    }
  pushStock(r.name().value_or(""), code, r.date().value_or(""));
}

// Opens the synergy branches by screen name and hands the values over by selector. The business
// name and the display name travel separately; a display name not known yet goes as the empty
// text. Without a screen of that name nothing opens.
void ZRLBusinessHallVController::BusinessHallTopCellLookDetailBtnDidClickWithView(ZRLBusinessHallTopCell&) {
  auto vc = ZRLWinnersMakeScreen("ZRLSynergyBusinessVController", zrlDelegate_);
  if (!vc) return;
  ZRLWinnersTell(vc, "setBusinessName:", ns::Value(businessName_));
  const auto& show = businessHallTopModel_ ? businessHallTopModel_->showName() : std::nullopt;
  ZRLWinnersTell(vc, "setShowName:", ns::Value(show.value_or("")));
  if (auto nav = navigationController()) nav->pushViewController(vc, true);
}

void ZRLBusinessHallVController::BusinessHallTopCellLookQuestionBtnDidClickWithView(ZRLBusinessHallTopCell&) {
  auto detail = ZHomeDetailsController::shareVCWithZRLDelegate(zrlDelegate_);
  detail->setBannerType(-1);
  // Worked out at each tap, not kept from an earlier one.
  detail->setUrl(ZRLBranchDescriptionURL());
  if (auto nav = navigationController()) nav->pushViewController(detail, true);
}
