/*
 * Runs a search from the events of a search bar whose delegate it becomes in attach, which must
 * come before any editing. When editing begins it hides the navigation bar and lays itself, a dim
 * layer, over the screen; the result table covers that layer while there is text to search for.
 * realTimeSearch_ decides whether each change of text searches or only the search key does.
 * hideKeyboard and resetView both take the view away and bring the navigation bar back.
 */
#include "JQIMSearchView.h"

#include <algorithm>
#include <utility>

#include "JQIMColorHelper.h"
#include "JQViewTheme.h"
#include "ui/Gesture.h"

JQIMSearchView::JQIMSearchView(const cg::Rect& frame) : ui::View(frame) {}

// Kept apart from the constructor because shared_from_this works only once a shared_ptr owns the
// view. Call it once: each call adds another dim layer.
void JQIMSearchView::attach(const std::shared_ptr<ui::SearchBar>& bar,
                            const std::shared_ptr<ui::ViewController>& containCtrl) {
  searchBar_ = bar;
  containCtrl_ = containCtrl;
  realTimeSearch_ = true;
  auto self = std::static_pointer_cast<JQIMSearchView>(shared_from_this());
  if (searchBar_) searchBar_->setDelegate(self);
  dimView_ = std::make_shared<ui::View>(cg::Rect(0, 0, bounds().width(), bounds().height()));
  dimView_->setBackgroundColor(cg::Color::black());
  dimView_->setAlpha(0.5);
  dimView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  // The view owns the dim layer and so its recognizer; a strong capture would be a cycle that
  // keeps all of them alive.
  std::weak_ptr<JQIMSearchView> weak = self;
  dimView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto s = weak.lock()) s->hideKeyboard();
  }));
  addSubview(dimView_);
}

const std::shared_ptr<ui::Label>& JQIMSearchView::line() {
  if (!line_) {
    const cg::Rect bar = searchBar_ ? searchBar_->frame() : cg::Rect();
    // Placed from the bar's frame at first use, so attach and size the bar before: a bar 44 high
    // puts the line at 43.5.
    line_ = std::make_shared<ui::Label>(cg::Rect(0, bar.height() - 0.5, bar.width(), 0.5));
    addCssClass(line_, ".IMListBottomLine");
  }
  return line_;
}

void JQIMSearchView::setIsShowBottomBorder(bool show) { line()->setHidden(!show); }

const std::shared_ptr<ui::Label>& JQIMSearchView::tipLabel() {
  if (!tipLabel_) {
    // The label stops 150 points short to lift the text: in a view 600 high its middle is at 225,
    // not 300. A view lower than 150 gets height 0 instead of a negative one.
    tipLabel_ = std::make_shared<ui::Label>(cg::Rect(0, 0, bounds().width(), std::max(0.0, bounds().height() - 150)));
    tipLabel_->setBackgroundColor(cg::Color::clear());
    tipLabel_->setTextAlignment(cg::TextAlignment::Center);
    tipLabel_->setTextColor(cg::Color::gray());
  }
  return tipLabel_;
}

const std::shared_ptr<ui::TableView>& JQIMSearchView::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<ui::TableView>(cg::Rect(0, 0, bounds().width(), bounds().height()));
    tableView_->rowHeight = 70;
    tableView_->separatorColor = JQIMColorHelper::stringToColor(std::string("#DCDCDC")).value_or(cg::Color::gray());
    tableView_->separatorInset = {0, 70, 0, 0};
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    // Under the results too: the rows' colour, from the skin.
    addCssClass(tableView_, ".IMCellBground");
    // As a sub-view of the table, the tip comes and goes with it.
    tableView_->addSubview(tipLabel());
    auto self = std::static_pointer_cast<JQIMSearchView>(shared_from_this());
    tableView_->setTableDelegate(self);
    tableView_->setDataSource(self);
  }
  return tableView_;
}

void JQIMSearchView::showNavigationBar(bool show) {
  auto ctrl = containCtrl_.lock();
  if (!ctrl) return;
  if (auto* nav = ctrl->navigationController()) nav->setNavigationBarHidden(!show, true);
}

bool JQIMSearchView::searchBarShouldBeginEditing(ui::SearchBar& bar) {
  bar.showsCancelButton = true;
  bar.setNeedsLayout();
  showNavigationBar(false);
  // Editing can begin again while the view is still up, and then it stays where it is. The
  // controller's view is preferred, then the bar's parent; with neither, editing starts without
  // the dim layer.
  if (!superview()) {
    auto self = std::static_pointer_cast<ui::View>(shared_from_this());
    if (auto ctrl = containCtrl_.lock()) {
      ctrl->view()->addSubview(self);
    } else if (auto parent = bar.superview()) {
      parent->addSubview(self);
    }
  }
  return true;
}

void JQIMSearchView::showTable() {
  // tableView() builds the table if need be, so tableView_ is set by the time it is added. Added
  // after the dim layer, it lies on top of it.
  if (tableView()->superview().get() != this) addSubview(tableView_);
}

void JQIMSearchView::hideTable() {
  // Tests the field and not the accessor, so that hiding doesn't build a table.
  if (tableView_ && tableView_->superview()) tableView_->removeFromSuperview();
}

void JQIMSearchView::setResults(Results results) {
  resultSource_ = std::move(results);
  tableView()->reloadData();
  tipLabel()->setText(resultSource_.empty() ? "无搜索结果" : "");
}

void JQIMSearchView::searchBarSearchButtonClicked(ui::SearchBar& bar) {
  // With live search the rows already follow the text, so the key only puts the keyboard away.
  if (realTimeSearch_) {
    bar.resignFirstResponder();
    return;
  }
  showTable();
  const std::string text = bar.text();
  if (text.empty()) {
    resultSource_.clear();
    hideTable();
    return;
  }
  searchResult(text);
}

void JQIMSearchView::textDidChange(ui::SearchBar&, const std::string& text) {
  if (!realTimeSearch_) return;
  showTable();
  // Empty text goes back to the dim layer; it is not a search that found nothing, so no "无搜索结果"
  // appears.
  if (text.empty()) {
    resultSource_.clear();
    hideTable();
    return;
  }
  std::optional<Results> found = searchText(text);
  // No answer is no result: the rows of the last text go too.
  setResults(found ? std::move(*found) : Results{});
}

ui::TableViewCellPtr JQIMSearchView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath&) {
  if (auto cell = table.dequeueReusableCellWithIdentifier("cell")) return cell;
  return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cell");
}

void JQIMSearchView::hideKeyboard() {
  // Leaving the superview may release the last owner, and showNavigationBar still needs the view
  // afterwards.
  auto keep = shared_from_this();
  if (searchBar_) {
    searchBar_->resignFirstResponder();
    // Comes after resigning, because a JQIMSearchBar enables and relabels its buttons at that
    // point. The text and the table are left alone here, unlike in resetView.
    searchBar_->showsCancelButton = false;
    searchBar_->setNeedsLayout();
  }
  if (superview()) removeFromSuperview();
  showNavigationBar(true);
}

void JQIMSearchView::resetView() {
  auto keep = shared_from_this();
  if (searchBar_) {
    searchBar_->setText("");
    searchBar_->resignFirstResponder();
    searchBar_->showsCancelButton = false;
    searchBar_->setNeedsLayout();
  }
  if (superview()) removeFromSuperview();
  hideTable();
  showNavigationBar(true);
}

// Ends the whole search, clearing the text and removing the view, not just the keyboard focus.
bool JQIMSearchView::resignFirstResponder() {
  resetView();
  return true;
}
