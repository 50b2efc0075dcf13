#include "kvxUITradeWithDrawViewController.h"

#include <algorithm>

#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseView.h"
#include "kvxMoblieStockComm.h"
#include "kvxSelector.h"
#include "kvxTradeWithDrawView.h"
#include "kvxUIBarButtonItem.h"

kvxUITradeWithDrawViewController::~kvxUITradeWithDrawViewController() {
  if (pWithDrawView)
    if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(pWithDrawView);
}

std::string kvxUITradeWithDrawViewController::TitleOf(int64_t msg) {
  if (auto t = kvxFunctionTitle(msg); t && !t->empty() && *t != "Fuction:" + std::to_string(msg)) return *t;
  if (msg == 3805 || msg == 12340) return "委托撤单";
  if (msg == 3823 || msg == 12341) return "当日委托";
  return "";
}

void kvxUITradeWithDrawViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  LoadLayoutView();
  if (pWithDrawView) pWithDrawView->OnRequestData();
}

void kvxUITradeWithDrawViewController::LoadLayoutView() {
  if (!kvxBaseView()) return;
  std::string title = TitleOf(nMsgType());
  setTitle(title);
  onSetKvxTitleView(title, 257);
  cg::Rect r = kvxBounds();
  double titleH = kvxTitleView() ? kvxTitleView()->frame().size.height : 0;
  r.origin.y += titleH;
  r.size.height = std::max(0.0, r.size.height - titleH - 44);
  if (!pWithDrawView) {
    pWithDrawView = kvxTradeWithDrawView::make();
    pWithDrawView->delegate = std::dynamic_pointer_cast<kvxBaseTradeViewDelegate>(shared_from_this());
    kvxBaseView()->addSubview(pWithDrawView);
    std::weak_ptr<kvxUITradeWithDrawViewController> weak =
        std::static_pointer_cast<kvxUITradeWithDrawViewController>(shared_from_this());
    kvxUIBarButtonItem::getTradeBottomItemByArray({"详细|6808", "刷新|6802", "撤单|6807"},
                                                  [weak](ui::Button& b) {
                                                    if (auto s = weak.lock()) s->OnToolbarMenuClick(b);
                                                  },
                                                  kvxBaseView().get());
  }
  pWithDrawView->setNMsgType(nMsgType());
  pWithDrawView->setFrame(r);
  if (kvxTitleView()) kvxBaseView()->bringSubviewToFront(kvxTitleView().get());
}

void kvxUITradeWithDrawViewController::OnToolbarMenuClick(ui::Button& button) {
  bool taken = pWithDrawView && pWithDrawView->OnToolbarMenuClick(button.tag());
  if (taken && button.tag() != 6807) return;
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

void kvxUITradeWithDrawViewController::OnBtnNextStock(ui::Button&) {
  if (pWithDrawView && pWithDrawView->pGridView) pWithDrawView->OnGridNextStock(*pWithDrawView->pGridView);
}

void kvxUITradeWithDrawViewController::OnBtnPreStock(ui::Button&) {
  if (pWithDrawView && pWithDrawView->pGridView) pWithDrawView->OnGridPreStock(*pWithDrawView->pGridView);
}

void kvxRegisterTradeQueryScreens() {
  kvxRegisterClass("kvxTradeSearchView", "kvxBaseTradeView", [] { return kvxTradeSearchView::make(); });
  kvxRegisterClass("kvxTradeWithDrawView", "kvxTradeSearchView", [] { return kvxTradeWithDrawView::make(); });
  kvxRegisterClass("kvxSBTradeWithDrawView", "kvxTradeWithDrawView", [] { return kvxSBTradeWithDrawView::make(); });
  for (const char* cls : {"kvxTradeSearchView", "kvxTradeWithDrawView", "kvxSBTradeWithDrawView"})
    kvxRegisterTradeQueryViewSelectors(cls);
  const char* cls = "kvxUITradeWithDrawViewController";
  kvxRegisterClass(cls, "KVXUIBaseViewController", [] { return std::make_shared<kvxUITradeWithDrawViewController>(); });
  kvxRegisterSelector(cls, "pWithDrawView", [](ns::Object& o, const ns::Array&) {
    auto& vc = static_cast<kvxUITradeWithDrawViewController&>(o);
    return vc.pWithDrawView ? ns::Value(ns::ObjectRef(vc.pWithDrawView)) : ns::Value();
  });
}
