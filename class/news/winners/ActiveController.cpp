/*
 * Drives a tabbed, paged list in which four periods share one table. shown_ picks the rows the
 * table callbacks read, while listOf and pageOf map a day count to that period's rows and page
 * counter. GetData_Days sends a request from the first load, a tab, the pull-down or the footer,
 * and its callbacks carry the period and page into applyReply or applyFailure. Those two file the
 * result under the period asked for and touch the table only if that period is showing. initUI has
 * to run before a request, because it creates the table and loader that GetData_Days uses.
 */
#include "ActiveController.h"

#include <cstdio>
#include <cstdlib>

#include "ActiveCell.h"
#include "KDWString.h"
#include "KORDWEN.h"
#include "ZNetwork.h"
#include "ZRLHeader.h"
#include "ZRLWinnersSupport.h"
#include "ui/Window.h"

namespace {

// Serves both as the pageSize sent and as the threshold in applyReply that marks a last page, so
// the two stay equal.
constexpr int32_t kActivePageSize = 20;

double atS(double n) { return ZRLWinnersS(n); }

}  // namespace

std::shared_ptr<ActiveController> ActiveController::shareVCWithZRLDelegate(std::weak_ptr<ZRLDelegate> zrlDelegate) {
  return make<ActiveController>(std::move(zrlDelegate));
}

// Folds a day count outside the tabs into the 30-day period: 5 stays 5, 7 becomes 30.
int32_t ActiveController::periodOf(int32_t days) { return days == 1 || days == 5 || days == 10 ? days : 30; }

searchModelArray& ActiveController::listOf(int32_t days) {
  switch (periodOf(days)) {
    case 1: return array_1_;
    case 5: return array_5_;
    case 10: return array_10_;
    default: return array_30_;
  }
}
// Shares the switch in listOf; the const reference returned keeps callers from changing the rows.
const searchModelArray& ActiveController::arrayOf(int32_t days) const {
  return const_cast<ActiveController*>(this)->listOf(days);
}
int32_t& ActiveController::pageOf(int32_t days) {
  switch (periodOf(days)) {
    case 1: return pageNum_1_;
    case 5: return pageNum_5_;
    case 10: return pageNum_10_;
    default: return pageNum_30_;
  }
}
int32_t ActiveController::pageNumOf(int32_t days) const { return const_cast<ActiveController*>(this)->pageOf(days); }

void ActiveController::viewDidLoad() {
  initUI();
  GetData_Days(1, 1, true);
  // A pull-down resets the period's counter before asking, so the next load-more asks for page 2.
  // It passes isLoad as false, so the loader is not shown.
  attachHeader<ActiveController>(*TableView_, [](ActiveController& s) {
    s.pageOf(s.timeNum_) = 1;
    s.pageNum_ = 1;
    s.GetData_Days(s.timeNum_, 1, false);
  });
  loadMore();
}

void ActiveController::initUI() {
  view()->setFrame(ui::Screen::mainScreen().bounds());
  view()->setBackgroundColor(ZRLWinnersHex("ffffff"));
  // The titles come before initContent, which builds one tab per title and divides the screen
  // width by their number.
  timeArr_ = {"当天", "近5天", "近10天", "近1月"};
  array_1_.clear();
  array_5_.clear();
  array_10_.clear();
  array_30_.clear();
  timeNum_ = shown_ = 1;
  pageNum_1_ = pageNum_5_ = pageNum_10_ = pageNum_30_ = pageNum_ = 1;
  addModuleBar("活跃游资", true);
  initContent();
  load_ = ZLoad::loading_Top(static_cast<int32_t>(atS(180)), view().get());
}

void ActiveController::initContent() {
  const double W = ZRLWinnersScreenW(), N = ZRLHeader::GetNaviHeight();
  const double Q = ZRLWinnersScreenH() - N;
  content_ = KORDWEN::GetUIView_X(0, N, W, Q, cg::Color::clear(), 0);
  view()->addSubview(content_);
  tabBar_ = KORDWEN::GetUIView_X(0, 0, W, atS(39), ZRLWinnersHex("ffffff"), 0);
  content_->addSubview(tabBar_);
  tabBar_->addSubview(KORDWEN::GetUIView_X(0, atS(39) - 1, W, 1, ZRLWinnersHex("f6f6f6"), 0));
  const double tw = W / static_cast<double>(timeArr_.size());
  tabs_.clear();
  for (size_t i = 0; i < timeArr_.size(); ++i) {
    auto tab = ZRLWinnersLabel(static_cast<double>(i) * tw, 0, tw, atS(39), atS(16), i == 0 ? "cc8b20" : "666666", 1,
                       timeArr_[i]);
    tab->addGestureRecognizer(
        onTap<ActiveController>([](ActiveController& s, ui::GestureRecognizer& g) { s.timeClick(g); }));
    tabBar_->addSubview(tab);
    tabs_.push_back(tab);
  }
  lineImage_ = KORDWEN::GetUIImageView_X(0, atS(39) - 3, tw, 2, 0);
  lineImage_->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "zixuan_icon4"));
  lineImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
  tabBar_->addSubview(lineImage_);
  TableView_ = KORDWEN::GetUITableView_X(0, atS(39), W, Q - atS(39), 0, selfAs<ActiveController>());
  TableView_->registerClass<ActiveCell>("ActiveCell");
  content_->addSubview(TableView_);
}

// The counter moves before the request goes out: with page 1 loaded it becomes 2 and page 2 is
// requested. applyFailure undoes that step. The period is read from timeNum_ when the footer
// fires, not when it is attached.
void ActiveController::loadMore() {
  attachFooter<ActiveController>(*TableView_, [](ActiveController& s) {
    int32_t& page = s.pageOf(s.timeNum_);
    ++page;
    s.pageNum_ = page;
    s.GetData_Days(s.timeNum_, page, false);
  });
}

void ActiveController::GetData_Days(int32_t days, int32_t pageNo, bool isLoad) {
  // Only the four exact values switch the table. A request for 7 days would be filed under 30 and
  // leave the shown period as it was.
  if (days == 1 || days == 5 || days == 10 || days == 30) shown_ = days;
  if (pageNo == 1) {
    listOf(days).clear();
    // The table never keeps rows its list no longer holds.
    if (periodOf(days) == shown_ && !isLoad) TableView_->reloadData();
  }
  if (isLoad) {
    TableView_->reloadData();
    load_->show();
  }
  char path[128];
  std::snprintf(path, sizeof path, "zrlnews/v1/morv/v7/listYZ?days=%i&pageNo=%i&pageSize=%li", days, pageNo,
                static_cast<long>(kActivePageSize));
  // The callbacks hold days and pageNo by value, so a tab change while the request runs cannot
  // redirect its result.
  ZNetwork::GetDataWithURL(
      ZNetwork::settings().baseURL + path,
      whileAlive<ActiveController>([days, pageNo](ActiveController& s, bool, const ns::Dictionary& reply) {
        s.applyReply(days, pageNo, reply);
      }),
      whileAlive<ActiveController>(
          [days, pageNo](ActiveController& s, bool, const std::string&) { s.applyFailure(days, pageNo); }));
}

void ActiveController::applyReply(int32_t days, int32_t, const ns::Dictionary& reply) {
  size_t n = 0;
  // The rows belong to the period asked for, whichever shows now.
  searchModelArray& list = listOf(days);
  const bool shown = periodOf(days) == shown_;
  const ns::Value* data = reply.find("data");
  if (data && KORDWEN::IsNSDictionary(*data)) {
    const ns::Value* rows = data->dictionary().find("list");
    if (rows && KORDWEN::IsNSArray(*rows)) {
      n = rows->array().size();
      for (const auto& e : rows->array()) {
        auto row = std::make_shared<searchModel>();
        const std::string name = KORDWEN::GetValueWithDict(e, "name");
        // Keeps the service's own name, since the displayed name set next may differ;
        // didSelectRowAtIndexPath opens the profile with this one.
        row->setContentID(name);
        row->setName(ZRLWinnersShownName(e, name));
        row->setAverage(KORDWEN::GetValueWithDict(e, "leader"));
        row->setPercent(KORDWEN::GetValueWithDict(e, "buy"));
        row->setRanking(KORDWEN::GetValueWithDict(e, "times"));
        // Counted before the row is added, so with 20 rows already held the next one is ranked 21.
        row->setNowRanking(std::to_string(list.size() + 1));
        // Comes after the setters so that the height is computed from a filled row.
        SetCellHeight(*row);
        list.push_back(std::move(row));
      }
      if (shown) TableView_->reloadData();
    }
  }
  if (shown) showFailure(*TableView_, false);
  load_->hidden();
  endRefreshing();
  // n counts this reply's rows, not the whole list: 20 held plus 7 new gives 7, which is below 20
  // and ends paging. A full page of 20 leaves the footer able to ask again. A short reply for a
  // period not showing leaves the footer alone, as it belongs to the visible list.
  if (n < static_cast<size_t>(kActivePageSize) && shown && footer_) footer_->endRefreshingWithNoMoreData();
}

void ActiveController::applyFailure(int32_t days, int32_t pageNo) {
  // A page that did not come is asked for again by the next load-more.
  int32_t& page = pageOf(days);
  // Steps back only if the counter still stands at the failed page. If page 3 fails while the
  // counter is 3, it returns to 2; if a pull-down has meanwhile reset it to 1, it stays 1.
  if (pageNo > 1 && page == pageNo) {
    page = pageNo - 1;
    if (periodOf(days) == shown_) pageNum_ = page;
  }
  // Rows already loaded stay visible without a message after a failed load-more.
  if (periodOf(days) == shown_ && listOf(days).empty()) showFailure(*TableView_, true);
  load_->hidden();
  endRefreshing();
}

void ActiveController::timeClick(ui::GestureRecognizer& g) {
  ui::View* tapped = g.view();
  if (!tapped) return;
  for (const auto& tab : tabs_) tab->setTextColor(ZRLWinnersHex(tab.get() == tapped ? "cc8b20" : "666666"));
  const double tw = ZRLWinnersScreenW() / static_cast<double>(timeArr_.size());
  // Finds the tab from its left edge: on a 375-wide screen tabs are 93.75 wide, so an edge at
  // 187.5 gives index 2, the 10 days.
  const int index = static_cast<int>(tapped->frame().minX() / tw);
  timeNum_ = index == 0 ? 1 : index == 1 ? 5 : index == 2 ? 10 : 30;
  // Must change before the reload below, because array() and with it the row callbacks follow
  // shown_.
  shown_ = timeNum_;
  // The failure was the other period's.
  showFailure(*TableView_, false);
  if (listOf(timeNum_).empty()) GetData_Days(timeNum_, 1, true);
  TableView_->reloadData();
  // Attaches the footer anew, so a no-more-data mark left by the previous period does not block
  // paging in this one.
  loadMore();
  const double x = tapped->frame().minX();
  auto line = lineImage_;
  ui::View::animate(0.1, [line, x] {
    cg::Rect f = line->frame();
    line->setFrame(cg::Rect(x, f.minY(), f.width(), f.height()));
  });
}

// Stores the height as text in the row's status, for example 50 as "50.000000", and
// heightForRowAtIndexPath parses it back. Status is therefore not free for other use in these
// rows, and a row without one gets height 0.
void ActiveController::SetCellHeight(searchModel& row) const {
  char text[64];
  std::snprintf(text, sizeof text, "%f", ActiveCellHeight(row));
  row.setStatus(std::string(text));
}

void ActiveController::back(ui::Control&) { popScreen(); }

// --- the table ---

int64_t ActiveController::numberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(array().size());
}

ui::TableViewCellPtr ActiveController::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<ActiveCell>(t.dequeueReusableCellWithIdentifier("ActiveCell", ip));
  const auto& rows = array();
  // The bounds check covers an index path that outlives its rows, as a page-1 request empties the
  // list; the cell is then returned unfilled.
  if (cell && ip.row >= 0 && static_cast<size_t>(ip.row) < rows.size())
    cell->SetCellWithModel(rows[static_cast<size_t>(ip.row)]);
  if (!cell) return ZRLWinnersBlankCell();
  return cell;
}

std::optional<double> ActiveController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  const auto& rows = array();
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows.size()) return 0.0;
  return std::atof(rows[static_cast<size_t>(ip.row)]->status().value_or("0").c_str());
}

std::optional<double> ActiveController::heightForHeaderInSection(ui::TableView&, int64_t) { return atS(38); }

ui::ViewPtr ActiveController::viewForHeaderInSection(ui::TableView&, int64_t) {
  const double W = ZRLWinnersScreenW();
  auto bar = KORDWEN::GetUIView_X(0, 0, W, atS(38), ZRLWinnersHex("ffffff"), 0);
  bar->addSubview(ZRLWinnersLabel(atS(15), 0, W - atS(15), atS(38), atS(12), "6a6a6a", 0, "营业部"));
  // This title's frame ends at W - s(85), exactly where the count column begins.
  bar->addSubview(ZRLWinnersLabel(0, 0, W - atS(70) - atS(15), atS(38), atS(12), "6a6a6a", 2, "买入(亿)"));
  bar->addSubview(ZRLWinnersLabel(W - atS(70) - atS(15), 0, atS(70), atS(38), atS(12), "6a6a6a", 2, "操作次数"));
  bar->addSubview(KORDWEN::GetUIView_X(0, atS(38) - 1, W, 1, ZRLWinnersHex("f6f6f6"), 0));
  return bar;
}

std::optional<double> ActiveController::heightForFooterInSection(ui::TableView&, int64_t) {
  // While the list is empty the footer keeps the load-more control out of sight.
  return array().empty() ? ZRLWinnersScreenH() : 0.0001;
}

// Uses the same condition and heights as heightForFooterInSection; change both together.
ui::ViewPtr ActiveController::viewForFooterInSection(ui::TableView&, int64_t) {
  return ZRLWinnersSpacer(array().empty() ? ZRLWinnersScreenH() : 0.0001);
}

void ActiveController::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  ZRLWinnersDeselect(t, ip);
  if (const searchModel* row = ZRLWinnersRowAt(array(), ip.row)) pushBranch(row->contentID().value_or(""));
}
