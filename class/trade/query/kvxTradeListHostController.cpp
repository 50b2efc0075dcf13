#include "kvxTradeListHostController.h"

#include <algorithm>

#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseView.h"
#include "KVXUIReportGridView.h"
#include "kvxMoblieStockComm.h"
#include "kvxTradeSearchView.h"
#include "kvxUIBarButtonItem.h"

std::string kvxTradeScreenTitle(int64_t msg, const std::string& builtIn) {
  if (auto t = kvxFunctionTitle(msg); t && !t->empty() && *t != "Fuction:" + std::to_string(msg)) return *t;
  return builtIn;
}

cg::Rect kvxTradeHostTitled(KVXUIBaseViewController& host, const std::string& title, double bottomBar) {
  host.setTitle(title);
  host.onSetKvxTitleView(title, 257);
  cg::Rect r = host.kvxBounds();
  double titleH = host.kvxTitleView() ? host.kvxTitleView()->frame().size.height : 0;
  r.origin.y += titleH;
  r.size.height = std::max(0.0, r.size.height - titleH - bottomBar);
  return r;
}

// The channel holds its receivers: the list leaves it with its screen.
kvxTradeListHostController::~kvxTradeListHostController() {
  if (list_)
    if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(list_);
}

void kvxTradeListHostController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  LoadLayoutView();
  if (list_) list_->OnRequestData();
}

void kvxTradeListHostController::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  if (list_ && list_->pGridView && list_->pGridView->curIndexRow() >= 0)
    list_->pGridView->setSelectRow(list_->pGridView->curIndexRow());
}

void kvxTradeListHostController::LoadLayoutView() {
  if (!kvxBaseView()) return;
  cg::Rect r = kvxTradeHostTitled(*this, ScreenTitle(), BottomBarHeight());
  if (!list_) {
    list_ = MakeList();
    list_->delegate = std::dynamic_pointer_cast<kvxBaseTradeViewDelegate>(shared_from_this());
    if (!nsBeginDate.empty()) list_->nsBeginDate = nsBeginDate;
    if (!nsEndDate.empty()) list_->nsEndDate = nsEndDate;
    kvxBaseView()->addSubview(list_);
  }
  list_->setNMsgType(nMsgType());
  list_->setFrame(r);
  CreateTradeToolBar();
  if (kvxTitleView()) kvxBaseView()->bringSubviewToFront(kvxTitleView().get());
}

void kvxTradeListHostController::CreateTradeToolBar() { CreateTradeToolBar(ToolEntries()); }

void kvxTradeListHostController::onSetToolBarBtn(const std::optional<std::vector<std::string>>& entries, bool) {
  CreateTradeToolBar(entries.value_or(ToolEntries()));
}

void kvxTradeListHostController::OnReturnBack() {
  if (list_ && list_->CloseInlineDetail()) return;
  KVXUIBaseViewController::OnReturnBack();
}

void kvxTradeListHostController::CreateTradeToolBar(const std::vector<std::string>& entries) {
  std::weak_ptr<kvxTradeListHostController> weak =
      std::static_pointer_cast<kvxTradeListHostController>(shared_from_this());
  kvxUIBarButtonItem::getTradeBottomItemByArray(entries,
                                                [weak](ui::Button& b) {
                                                  if (auto s = weak.lock()) s->OnToolbarMenuClick(b);
                                                },
                                                kvxBaseView().get());
}

void kvxTradeListHostController::OnBtnNextStock(ui::Button&) {
  if (list_ && list_->pGridView) list_->OnGridNextStock(*list_->pGridView);
}

void kvxTradeListHostController::OnBtnPreStock(ui::Button&) {
  if (list_ && list_->pGridView) list_->OnGridPreStock(*list_->pGridView);
}
