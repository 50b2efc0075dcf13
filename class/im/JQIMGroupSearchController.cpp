/*
 * Runs a paged group search: appearing, the search key and a footer pull each end in
 * searchPublicGroupWithSearchKeyWord, whose reply goes through handleAnswer into dataSource_,
 * which the table reads. page_ and searchKeyWord_ hold the point from which the next pull goes on.
 * Each request carries a copy of generation_, so its reply can be matched with the search on
 * screen. viewDidLoad has to run before the first request, because showLoading and handleAnswer
 * use layerutils_ without a check.
 */
#include "JQIMGroupSearchController.h"

#include <algorithm>

#include "JQIMColorHelper.h"
#include "JQIMEngineServices.h"
#include "JQIMGroupInfoController.h"
#include "JQIMManager.h"
#include "JQIMUITableViewCell.h"
#include "JQViewTheme.h"

JQIMGroupSearchController::JQIMGroupSearchController() {
  navigationItem()->title = "公开群";
  edgesForExtendedLayout = ui::RectEdgeNone;
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("", nullptr);
}

void JQIMGroupSearchController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // Over the screen's view, made with it (the view does not exist before the screen is shared).
  layerutils_ = std::make_shared<JQIMLayerUtils>(view());
  searchBar();
  resultTableView();
  refreshFooter();
}

// Only a weak reference is kept here, so the local pointer must hold a new bar until addSubview
// has taken it.
std::shared_ptr<JQIMSearchBar> JQIMGroupSearchController::searchBar() {
  auto bar = searchBar_.lock();
  if (!bar) {
    bar = std::make_shared<JQIMSearchBar>(cg::Rect(0, 0, view()->bounds().width(), 44));
    bar->setDelegate(std::dynamic_pointer_cast<JQIMGroupSearchController>(sharedSelf()));
    bar->setPlaceholder("搜索");
    // stringToColor gives an optional; light gray stands in when the string yields no color.
    bar->layer()->setBorderColor(JQIMColorHelper::stringToColor(std::string("#CCCCCC")).value_or(cg::Color::lightGray()));
    bar->layer()->setBorderWidth(0.5);
    bar->setBackgroundColor(JQIMColorHelper::stringToColor(std::string("#EFEFF4")).value_or(cg::Color::lightGray()));
    bar->setTextFieldBackgroudColor(cg::Color::white());
    bar->followSkin();
    view()->addSubview(bar);
    searchBar_ = bar;
  }
  return bar;
}

std::shared_ptr<ui::TableView> JQIMGroupSearchController::resultTableView() {
  auto table = resultTableView_.lock();
  if (!table) {
    const cg::Rect bar = searchBar()->frame();
    // The height is what the bar and 64 more points leave: a view 667 high gives 667 - 44 - 64 =
    // 559. The max keeps a view lower than 108 from giving a negative height.
    table = std::make_shared<ui::TableView>(cg::Rect(0, bar.maxY(), view()->bounds().width(),
                                                     std::max(0.0, view()->bounds().height() - bar.height() - 64)));
    table->setTableFooterView(std::make_shared<ui::View>());
    auto self = std::dynamic_pointer_cast<JQIMGroupSearchController>(sharedSelf());
    table->setDataSource(self);
    table->setTableDelegate(self);
    table->rowHeight = 55;
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    addCssClass(table, ".IMBground");
    view()->addSubview(table);
    resultTableView_ = table;
  }
  return table;
}

const std::shared_ptr<JQIMRefreshFooterView>& JQIMGroupSearchController::refreshFooter() {
  if (!refreshFooter_) {
    // The controller owns the footer and the footer owns this block, so a strong capture would
    // keep both alive for good.
    std::weak_ptr<JQIMGroupSearchController> weak = std::dynamic_pointer_cast<JQIMGroupSearchController>(sharedSelf());
    refreshFooter_ = JQIMRefreshFooterView::initWithScrollView(resultTableView(), [weak](JQIMRefreshFooterView&) {
      auto self = weak.lock();
      if (!self) return;
      // The page moves on before its request: from page 1 a pull sets 2 and asks for 2. If that
      // fails, handleAnswer sets it back to 1.
      self->page_ += 1;
      self->searchPublicGroupWithSearchKeyWord(self->searchKeyWord_, self->page_);
    });
  }
  return refreshFooter_;
}

// Call it after raising generation_. With the old number noted, the reply would not match in
// handleAnswer and the indicator would stay up.
void JQIMGroupSearchController::showLoading() {
  loadingGeneration_ = generation_;
  layerutils_->showLoading(true);
}

void JQIMGroupSearchController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Each appearance starts over unfiltered: later pages must not use an earlier keyword.
  ++generation_;
  // dataSource_ is left alone, so on a return to this screen the earlier rows stay visible until
  // page 1 answers.
  page_ = 1;
  searchKeyWord_ = "";
  searchBar()->setText("");
  showLoading();
  searchPublicGroupWithSearchKeyWord("", 1);
}

void JQIMGroupSearchController::searchBarTextDidBeginEditing(ui::SearchBar& bar) {
  bar.showsCancelButton = true;
  bar.setNeedsLayout();
}

// Unlike an appearance, this empties the list at once, so no rows of the last search stand under
// the new keyword. The text is stored because later footer pulls take it from searchKeyWord_, not
// from the bar.
void JQIMGroupSearchController::searchBarSearchButtonClicked(ui::SearchBar& bar) {
  ++generation_;
  showLoading();
  page_ = 1;
  searchKeyWord_ = bar.text();
  dataSource_.clear();
  resultTableView()->reloadData();
  bar.resignFirstResponder();
  searchPublicGroupWithSearchKeyWord(searchKeyWord_, 1);
}

void JQIMGroupSearchController::searchBarCancelButtonClicked(ui::SearchBar& bar) {
  // Makes replies still on their way stale. loadingGeneration_ stays as it was, so the interrupted
  // search's reply can still take its indicator down.
  ++generation_;
  bar.resignFirstResponder();
  bar.showsCancelButton = false;
  bar.setNeedsLayout();
  bar.setText("");
  page_ = 1;
  searchKeyWord_ = "";
  dataSource_ = firstPageData_;
  // The search left behind may have ended on an empty page and switched this off; page 2 of the
  // unfiltered list must be pullable again.
  refreshFooter()->setHaveMoreData(true);
  refreshFooter()->textLabel()->setText("");
  resultTableView()->reloadData();
}

void JQIMGroupSearchController::searchPublicGroupWithSearchKeyWord(const std::string& keyWord, int64_t pageNo) {
  // The reply may come after the screen is gone, hence the weak pointer. keyWord is captured as a
  // copy because callers pass searchKeyWord_ by reference, and it can change before the reply.
  std::weak_ptr<JQIMGroupSearchController> weak = std::dynamic_pointer_cast<JQIMGroupSearchController>(sharedSelf());
  const uint64_t generation = generation_;
  JQIMManager::shareInstance()->roomImpl()->searchGroupListByKey(
      keyWord, pageNo, count_, [weak, keyWord, pageNo, generation](const JQIMResultVoRef& r) {
        auto self = weak.lock();
        if (!self || !r) return;
        self->handleAnswer(*r, keyWord, pageNo, generation);
      });
}

void JQIMGroupSearchController::handleAnswer(const JQIMXmppResultVo& r, const std::string& keyWord, int64_t pageNo,
                                             uint64_t generation) {
  // Stands before the stale check on purpose: if search 2 is cancelled, making the current
  // generation 3, reply 2 still hides the indicator but leaves the list alone.
  if (generation == loadingGeneration_) layerutils_->showLoading(false);
  auto footer = refreshFooter();
  if (generation != generation_) {
    // An earlier search's answer: only a footer load waits for it.
    if (pageNo > 1) footer->endRefresh();
    return;
  }
  if (r.errorNo != 0) {
    // The next pull asks for the failed page again.
    if (pageNo > 1) page_ = pageNo - 1;
    footer->setHaveMoreData(true);
    footer->endRefresh();
    JQIMLayerUtils::instance()->showTip(r.errorInfo.value_or(""));
    return;
  }
  const JQIMRoomList rooms = JQIMObjectsOf<JQIMRoom>(r.results);
  // Only an empty page ends the paging. A short one, say 4 groups of 15, still allows a pull,
  // which then brings the empty page.
  footer->setHaveMoreData(!rooms.empty());
  if (pageNo == 1) {
    // A keyword's first page must not be stored here, or cancel would bring back filtered rows.
    if (keyWord.empty()) firstPageData_ = rooms;
    dataSource_ = rooms;
  } else {
    dataSource_.insert(dataSource_.end(), rooms.begin(), rooms.end());
  }
  resultTableView()->reloadData();
  footer->endRefresh();
}

ui::TableViewCellPtr JQIMGroupSearchController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMUITableViewCell>(table.dequeueReusableCellWithIdentifier("Cell"));
  if (!cell) {
    cell = std::make_shared<JQIMUITableViewCell>(ui::TableViewCellStyle::Default, "Cell");
    cell->followSkin();
  }
  addCssClass(std::static_pointer_cast<ui::View>(cell->imageView()->shared_from_this()), ".IMIconGroup");
  const auto row = static_cast<size_t>(ip.row);
  // A negative row turns into a huge size_t and fails the bounds check, so a bad index or a null
  // entry gives an empty title.
  cell->title()->setText(row < dataSource_.size() && dataSource_[row] ? dataSource_[row]->roomName() : "");
  return cell;
}

void JQIMGroupSearchController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  const auto row = static_cast<size_t>(ip.row);
  if (row >= dataSource_.size() || !dataSource_[row]) return;
  auto info = std::make_shared<JQIMGroupInfoController>();
  info->setRoom(dataSource_[row]);
  // Without a navigation controller the tap does no more than deselect the row.
  if (auto* nav = navigationController()) nav->pushViewController(info, true);
}

void JQIMGroupSearchController::scrollViewWillBeginDragging(ui::ScrollView&) { searchBar()->resignFirstResponder(); }
