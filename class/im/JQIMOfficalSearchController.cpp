/*
 * Searches accounts by keyword and shows them page by page. The search key starts at page 1 and
 * the refresh footer asks for the following pages; both go through
 * searchOfficialAccountWithSearchKeyWord(), whose reply handleReply() merges into dataSource_, the
 * list behind the table. page_ holds the page asked for last, and handleReply() compares it with
 * the reply's own page number to recognise late replies. Changes to dataSource_ are followed by
 * reloadData(), so that the table's rows match the list.
 */
#include "JQIMOfficalSearchController.h"

#include <algorithm>

#include "JQIMColorHelper.h"
#include "JQIMManager.h"
#include "JQIMOfficalInfoViewController.h"
#include "JQIMOfficalSearchCell.h"
#include "JQViewTheme.h"

namespace {
// Used for the bar's height and the table's top, both at creation and at each layout, so the two
// stay adjoining.
constexpr double kSearchBarHeight = 44;
}  // namespace

JQIMOfficalSearchController::JQIMOfficalSearchController() {
  navigationItem()->title = "查找公众号";
  setTitle("查找公众号");
  edgesForExtendedLayout = ui::RectEdgeNone;
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("", nullptr);
}

// Created on the first call and then kept, so that the loading layer shown by a search and hidden
// by its reply belongs to the same object.
const std::shared_ptr<JQIMLayerUtils>& JQIMOfficalSearchController::layerutils() {
  if (!layerutils_) layerutils_ = std::make_shared<JQIMLayerUtils>(view());
  return layerutils_;
}

// Creates the bar on first use and adds it to the view, which owns it; searchBar_ is only a weak
// reference. Later calls return the same bar while it lives.
std::shared_ptr<JQIMSearchBar> JQIMOfficalSearchController::searchBar() {
  auto bar = searchBar_.lock();
  if (!bar) {
    bar = std::make_shared<JQIMSearchBar>(cg::Rect(0, 0, view()->bounds().width(), kSearchBarHeight));
    bar->setPlaceholder("搜索");
    bar->layer()->setBorderColor(JQIMColorHelper::stringToColor("#CCCCCC").value_or(cg::Color::lightGray()));
    bar->layer()->setBorderWidth(0.5);
    bar->setBackgroundColor(JQIMColorHelper::stringToColor("#EFEFF4").value_or(cg::Color::white()));
    bar->setTextFieldBackgroudColor(cg::Color::white());
    bar->followSkin();
    bar->setDelegate(std::dynamic_pointer_cast<JQIMOfficalSearchController>(sharedSelf()));
    view()->addSubview(bar);
    searchBar_ = bar;
  }
  return bar;
}

// Works like searchBar(): created once, owned by the view, weakly referenced here. A view 600 high
// gives a table 556 high, and one lower than the bar gives 0 instead of a negative height.
std::shared_ptr<ui::TableView> JQIMOfficalSearchController::resultTableView() {
  auto table = resultTableView_.lock();
  if (!table) {
    const cg::Rect b = view()->bounds();
    table = std::make_shared<ui::TableView>(
        cg::Rect(0, kSearchBarHeight, b.width(), std::max(0.0, b.height() - kSearchBarHeight)));
    table->setTableFooterView(std::make_shared<ui::View>());
    table->rowHeight = 80;
    table->separatorColor = JQIMColorHelper::stringToColor("#DCDCDC").value_or(table->separatorColor);
    // The table draws no separators because each cell has its own bottom line.
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    addCssClass(table, ".IMBground");
    // The identifier must match the one cellForRowAtIndexPath() dequeues with.
    table->registerClass("Cell", [](const std::string& id) {
      return std::make_shared<JQIMOfficalSearchCell>(ui::TableViewCellStyle::Subtitle, id);
    });
    auto self = std::dynamic_pointer_cast<JQIMOfficalSearchController>(sharedSelf());
    table->setDataSource(self);
    table->setTableDelegate(self);
    view()->addSubview(table);
    resultTableView_ = table;
  }
  return table;
}

void JQIMOfficalSearchController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  layerutils();
  setupUI();
}

void JQIMOfficalSearchController::setupUI() {
  addCssClass(view(), ".IMBground");
  searchBar();
  // The controller owns the footer and the footer keeps this closure, so a strong reference here
  // would form a cycle and neither would be freed.
  std::weak_ptr<JQIMOfficalSearchController> weak =
      std::dynamic_pointer_cast<JQIMOfficalSearchController>(sharedSelf());
  refreshFooter_ = JQIMRefreshFooterView::initWithScrollView(resultTableView(), [weak](JQIMRefreshFooterView&) {
    auto self = weak.lock();
    if (!self) return;
    // The page number moves on before the request is sent; handleReply() sets it back if that page
    // fails.
    self->page_ += 1;
    self->searchOfficialAccountWithSearchKeyWord(self->searchKeyWord_, self->page_);
  });
  refreshFooter_->textLabel()->setText(kFooterText);
}

void JQIMOfficalSearchController::viewWillLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  if (auto bar = searchBar_.lock()) bar->setFrame(cg::Rect(0, 0, b.width(), kSearchBarHeight));
  // The view starts under the navigation bar, so the table takes the rest of it.
  if (auto table = resultTableView_.lock())
    table->setFrame(cg::Rect(0, kSearchBarHeight, b.width(), std::max(0.0, b.height() - kSearchBarHeight)));
}

void JQIMOfficalSearchController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  view()->endEditing(true);
}

void JQIMOfficalSearchController::searchOfficialAccountWithSearchKeyWord(const std::string& keyword, int64_t pageNo) {
  std::weak_ptr<JQIMOfficalSearchController> weak =
      std::dynamic_pointer_cast<JQIMOfficalSearchController>(sharedSelf());
  // pageNo is captured by value because page_ may have changed by the time the reply comes. The
  // weak reference lets the screen be closed while a request is running.
  JQIMManager::shareInstance()->officialAccountImpl()->searchOfficialAccountsByKey(
      keyword, pageNo, count_, [weak, pageNo](const JQIMResultVoRef& r) {
        if (auto self = weak.lock()) self->handleReply(r, pageNo);
      });
}

// Handles failure first, then success. In both, a reply for page 2 or later that finds page_ at 1
// belongs to an earlier search: if page 3 was asked and a new search reset page_ to 1, the late
// reply changes neither the rows nor the page number.
void JQIMOfficalSearchController::handleReply(const JQIMResultVoRef& r, int64_t pageNo) {
  layerutils()->showLoading(false);
  if (!r || r->errorNo != 0) {
    if (pageNo != 1 && page_ == 1) {
      refreshFooter_->endRefresh();
      return;
    }
    // If page 4 fails, page_ returns to 3, so the next pull adds 1 and asks for page 4 again.
    if (pageNo >= 2) page_ = pageNo - 1;
    JQIMLayerUtils::instance()->showTip(r ? r->errorInfo.value_or("") : std::string());
    refreshFooter_->setHaveMoreData(true);
    refreshFooter_->endRefresh();
    return;
  }
  // Page 1 replaces the old rows; later pages are appended to them.
  if (pageNo == 1) {
    dataSource_.clear();
  } else if (page_ == 1) {
    refreshFooter_->endRefresh();
    return;
  }
  const auto found = JQIMObjectsOf<JQIMUser>(r->results);
  // Only an empty page ends the paging. A page of 7 out of 15 leaves it on, at the cost of one
  // more request that finds nothing.
  refreshFooter_->setHaveMoreData(!found.empty());
  dataSource_.insert(dataSource_.end(), found.begin(), found.end());
  resultTableView()->reloadData();
  refreshFooter_->endRefresh();
}

void JQIMOfficalSearchController::searchBarTextDidBeginEditing(ui::SearchBar& bar) { bar.showsCancelButton = true; }

// The old rows stay visible until page 1 arrives, since handleReply() clears them. page_ has to be
// reset before sending, as it marks later pages still on their way as outdated.
void JQIMOfficalSearchController::searchBarSearchButtonClicked(ui::SearchBar& bar) {
  layerutils()->showLoading(true);
  bar.resignFirstResponder();
  searchKeyWord_ = bar.text();
  page_ = 1;
  // An earlier empty page or a cancel may have switched the paging off, so a new search switches
  // it on again.
  refreshFooter_->setHaveMoreData(true);
  refreshFooter_->endRefresh();
  searchOfficialAccountWithSearchKeyWord(searchKeyWord_, page_);
}

void JQIMOfficalSearchController::searchBarCancelButtonClicked(ui::SearchBar& bar) {
  bar.resignFirstResponder();
  bar.showsCancelButton = false;
  bar.setText("");
  // No request is sent here, so the list is emptied and the table reloaded directly.
  dataSource_.clear();
  resultTableView()->reloadData();
  refreshFooter_->setHaveMoreData(false);
  refreshFooter_->textLabel()->setText(kFooterText);
}

void JQIMOfficalSearchController::scrollViewWillBeginDragging(ui::ScrollView&) {
  if (auto bar = searchBar_.lock()) bar->resignFirstResponder();
}

int64_t JQIMOfficalSearchController::numberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(dataSource_.size());
}

ui::TableViewCellPtr JQIMOfficalSearchController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMOfficalSearchCell>(table.dequeueReusableCellWithIdentifier("Cell", ip));
  // A plain cell is returned if the dequeued one is missing or of another type, so the table does
  // not get a null cell.
  if (!cell) return std::make_shared<ui::TableViewCell>();
  if (ip.row >= 0 && ip.row < static_cast<int64_t>(dataSource_.size()))
    cell->setUser(dataSource_[static_cast<size_t>(ip.row)]);
  return cell;
}

void JQIMOfficalSearchController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  // Done before the range check, so the highlight goes away even when no screen is opened.
  table.deselectRowAtIndexPath(ip, true);
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(dataSource_.size())) return;
  auto info = std::make_shared<JQIMOfficalInfoViewController>();
  info->setUser(dataSource_[static_cast<size_t>(ip.row)]);
  if (auto* nav = navigationController()) nav->pushViewController(info, true);
}
