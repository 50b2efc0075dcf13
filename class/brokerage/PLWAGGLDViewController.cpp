/*
 * Builds the radar table and fills it in two steps. The loader, asked from viewDidLoad or pulled,
 * brings the rows; rowsArrived shows them and asks the quote model for their codes, and the quote
 * block stores its array and reloads once more, so names can appear after the notes. The table
 * methods read the loader's rows afresh on each call and keep no copy. The three blocks hold the
 * screen weakly, because the screen owns the table and both models and a strong capture would form
 * a cycle.
 */
#include "PLWAGGLDViewController.h"

#include <algorithm>

#include "PLWAFinacingGGLDCell.h"
#include "PLWAGGLDDetailViewController.h"
#include "PLWALayout.h"
#include "PLWATheme.h"
#include "kvxSelector.h"
#include "ui/Window.h"

void PLWAGGLDViewController::registerByName() {
  kvxRegisterClass("PLWAGGLDViewController", "UIViewController",
                   [] { return std::make_shared<PLWAGGLDViewController>(); });
  kvxRegisterClass("PLWAGGLDDetailViewController", "PLWABaseViewController",
                   [] { return PLWAGGLDDetailViewController::initWithInfoId(""); });
  kvxRegisterClassSelector("PLWAGGLDDetailViewController", "initWithInfoId:", [](const ns::Array& a) {
    // An empty argument list gives an empty id; otherwise only the first argument is used, as its
    // text.
    return ns::Value(ns::ObjectRef(PLWAGGLDDetailViewController::initWithInfoId(a.empty() ? "" : a[0].description())));
  });
}

void PLWAGGLDViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  const double W = PLWAScreenWidth(), S = PLWAScreenHeight();
  // The table stops short of the screen's foot by this much: 812 - 88 = 724 points high, or 667 -
  // 64 = 603.
  const double D = S == 812 ? 88 : 64;
  std::weak_ptr<PLWAGGLDViewController> weak = selfPtr();
  myTableView_ = PLWARefreshTableView::initWithFrame(cg::Rect(0, 0, W, S - D), [weak](int64_t down) {
    if (auto self = weak.lock()) self->pulled(down);
  });
  myTableView_->setBackgroundColor(PLWAThemeColorOfType(PLWAColorTypeBgColor));
  myTableView_->separatorColor = PLWAThemeColorOfType(PLWAColorTypeCellSeparateColor);
  myTableView_->showsVerticalScrollIndicator = false;
  myTableView_->setTableFooterView(std::make_shared<ui::View>());
  myTableView_->setIsAllowPullUP(true);
  myTableView_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(selfPtr()));
  myTableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(selfPtr()));
  view()->addSubview(myTableView_);

  homeViewModel_ = PLWAFinacingHomeViewModel::initWithBlock([weak](int64_t) {
    if (auto self = weak.lock()) self->rowsArrived();
  });
  page_ = 0;
  size_ = 10;
  // rowsArrived uses myViewModel_ without a check, and that model is made only below, so the reply
  // has to come after viewDidLoad is done.
  homeViewModel_->requestGGLDDataWithPage(page_, size_);

  myViewModel_ = PLWAGGLDDetailViewModel::initWithDataBlock([weak](const ns::Array& quotes) {
    auto self = weak.lock();
    if (!self) return;
    self->myStockDataArray_ = quotes;
    if (self->myTableView_) self->myTableView_->reloadData();
  });
}

void PLWAGGLDViewController::rowsArrived() {
  myTableView_->reloadData();
  myTableView_->endRefresh();
  myViewModel_->requestStockCodeWithCodes(rowCodes());
}

std::vector<std::string> PLWAGGLDViewController::rowCodes() const {
  std::vector<std::string> codes;
  if (!homeViewModel_ || !homeViewModel_->ggldRespond()) return codes;
  for (const auto& row : *homeViewModel_->ggldRespond()) {
    const std::string code = row["stockcode"].description();
    // Rows without a code are skipped and a repeated code is taken once: A, B, A gives A, B. The
    // linear search is enough for a page of ten.
    if (row["stockcode"].isNull() || std::find(codes.begin(), codes.end(), code) != codes.end()) continue;
    codes.push_back(code);
  }
  return codes;
}

void PLWAGGLDViewController::pulled(int64_t isPullDown) {
  if (isPullDown) {
    page_ = 0;
  } else {
    const auto& rows = homeViewModel_->ggldRespond();
    // With size_ 10, ten rows move page_ from 0 to 1, while seven rows, or no answer yet, leave it
    // alone.
    if (rows && static_cast<int64_t>(rows->size()) >= size_) ++page_;
  }
  homeViewModel_->requestGGLDDataWithPage(page_, size_);
}

int64_t PLWAGGLDViewController::numberOfRowsInSection(ui::TableView&, int64_t) {
  // The table has its data source before the loader exists, so a null loader must count as no
  // rows.
  const auto& rows = homeViewModel_ ? homeViewModel_->ggldRespond() : std::nullopt;
  return rows ? static_cast<int64_t>(rows->size()) : 0;
}

ui::TableViewCellPtr PLWAGGLDViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = table.dequeueAs<PLWAFinacingGGLDCell>("Cell");
  if (!cell) cell = std::make_shared<PLWAFinacingGGLDCell>(ui::TableViewCellStyle::Default, "Cell");
  const auto& rows = homeViewModel_->ggldRespond();
  if (rows && ip.row >= 0 && ip.row < static_cast<int64_t>(rows->size())) {
    // Set before the values, because the cell reads it while filling itself in.
    cell->setIsShowZdf(false);
    cell->setGGLCValueWithInfoData((*rows)[static_cast<size_t>(ip.row)].dictionary(), myStockDataArray_);
  }
  return cell;
}

std::optional<double> PLWAGGLDViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return PLWAFinacingGGLDCell::rowHeight();
}

void PLWAGGLDViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  const auto& rows = homeViewModel_->ggldRespond();
  // The rows may have been replaced by a shorter page since the table drew them, so the index is
  // checked again.
  if (!rows || ip.row < 0 || ip.row >= static_cast<int64_t>(rows->size())) return;
  auto detail = PLWAGGLDDetailViewController::initWithInfoId((*rows)[static_cast<size_t>(ip.row)]["id"].description());
  if (auto* nav = navigationController()) nav->pushViewController(detail, true);
}
