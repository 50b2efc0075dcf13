#include "kvxUITradeWithDrawViewController.h"

#include "KVXCSystermConfig.h"
#include "kvxSelector.h"
#include "kvxListDetailView.h"
#include "kvxTradeHisSearchViewController.h"
#include "kvxTradeQueryHosts.h"
#include "kvxTradeQueryVariants.h"
#include "kvxTradeTabListView.h"
#include "kvxTradeWithDrawView.h"
#include "kvxWebTradeWithDrawViewController.h"

std::string kvxUITradeWithDrawViewController::TitleOf(int64_t msg) {
  if (msg == 3805 || msg == 12340) return kvxTradeScreenTitle(msg, "委托撤单");
  if (msg == 3823 || msg == 12341) return kvxTradeScreenTitle(msg, "当日委托");
  return kvxTradeScreenTitle(msg, "");
}

std::shared_ptr<kvxTradeSearchView> kvxUITradeWithDrawViewController::MakeList() { return kvxTradeWithDrawView::make(); }

std::shared_ptr<kvxTradeWithDrawView> kvxUITradeWithDrawViewController::pWithDrawView() const {
  return std::dynamic_pointer_cast<kvxTradeWithDrawView>(hostedList());
}

void kvxUITradeWithDrawViewController::OnToolbarMenuClick(ui::Button& button) {
  // The list may rebuild the tool bar, and with it this button: read the tag first and hand the
  // base class only a button that still stands.
  const int64_t tag = button.tag();
  auto keep = button.weak_from_this().lock();
  bool taken = hostedList() && hostedList()->OnToolbarMenuClick(tag);
  if (taken && tag != 6807) return;
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

// --- the query menu screen -------------------------------------------------------------------

std::string kvxUITradeSearchViewController::TitleOf(int64_t msg) {
  static const std::pair<int64_t, const char*> table[] = {
      {3805, "委托撤单"},  {12340, "委托撤单"}, {3810, "转账流水"},  {12363, "转账流水"},     {3821, "查询资金"},
      {12360, "查询资金"}, {3822, "查询股票"},  {12342, "查询股票"}, {3823, "当日委托"},     {12341, "当日委托"},
      {3824, "当日成交"},  {12361, "当日成交"}, {3825, "股东资料"},  {12362, "股东资料"},     {3826, "历史成交"},
      {12383, "历史成交"}, {3827, "查询配号"},  {12381, "查询配号"}, {3828, "资金明细"},     {12382, "资金明细"},
      {3829, "查询交割"},  {12380, "查询交割"}, {3880, "对账单查询"}, {3881, "资产总值"},    {12365, "证券出借查询"},
      {12367, "成交汇总"}, {12385, "查询历史委托"}, {13220, "行情查询"}, {50088, "行情查询"}, {13848, "历史委托"},
      {53201, "客户经理"}};
  for (const auto& [n, title] : table)
    if (n == msg) return kvxTradeScreenTitle(msg, title);
  return kvxTradeScreenTitle(msg, "");
}

std::vector<std::string> kvxUITradeSearchViewController::ToolEntriesOf(int64_t msg) {
  auto config = KVXCSystermConfig::currentShareClass();
  bool gpAndZJ = config && config->bGPAndZJ();
  std::vector<std::string> out{"详细|6808", "刷新|6802"};
  if (msg == 3821 || msg == 12360) {
    if (gpAndZJ) out.push_back("股票|3822");
  } else if (msg == 3822 || msg == 12342) {
    if (gpAndZJ) out.push_back("资金|3821");
    else if (!(config && config->bNStockNeedHQ())) out.push_back("行情|3300");
    out.push_back("卖出|12311");
  }
  return out;
}

std::shared_ptr<kvxTradeSearchView> kvxUITradeSearchViewController::MakeList() { return kvxTradeSearchView::make(); }

void kvxUITradeSearchViewController::OnToolbarMenuClick(ui::Button& button) {
  int64_t tag = button.tag();
  if (tag == 3821 || tag == 3822) {
    setNMsgType(tag);
    LoadLayoutView();
    if (hostedList()) hostedList()->OnRequestData();
    return;
  }
  if (hostedList() && hostedList()->OnToolbarMenuClick(tag)) return;
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

// --- the transfer system's withdraw screen and the plain query screen -----------------------

std::vector<std::string> kvxUISBTradeWithDrawViewController::ToolEntries() const {
  if (kvxSBTradeWithDrawView::ListsTrades(nMsgType())) return {"详细|6808", "刷新|6802"};
  return {"详细|6808", "刷新|6802", "撤单|6807"};
}

std::string kvxUISBTradeWithDrawViewController::ScreenTitle() const { return kvxTradeScreenTitle(nMsgType(), ""); }

std::shared_ptr<kvxTradeSearchView> kvxUISBTradeWithDrawViewController::MakeList() {
  return kvxSBTradeWithDrawView::make();
}

void kvxUISBTradeWithDrawViewController::OnToolbarMenuClick(ui::Button& button) {
  bool taken = hostedList() && hostedList()->OnToolbarMenuClick(button.tag());
  if (taken && button.tag() != 6807) return;
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

std::string kvxCommRequstViewController::ScreenTitle() const {
  if (!nsTitle().empty()) return nsTitle();
  auto config = KVXCSystermConfig::currentShareClass();
  return config ? config->strMainTitle() : std::string();
}

std::shared_ptr<kvxTradeSearchView> kvxCommRequstViewController::MakeList() { return kvxTradeSearchView::make(); }

void kvxCommRequstViewController::OnToolbarMenuClick(ui::Button& button) {
  if (hostedList() && hostedList()->OnToolbarMenuClick(button.tag())) return;
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

void kvxRegisterTradeQueryScreens() {
  kvxRegisterClass("kvxUISBTradeWithDrawViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUISBTradeWithDrawViewController>(); });
  kvxRegisterClass("kvxCommRequstViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxCommRequstViewController>(); });
  kvxRegisterTradeHistoryScreen();
  kvxRegisterTradeQueryHosts();
  kvxRegisterWebTradeWithDrawScreen();
  kvxRegisterListDetailScreen();
  kvxRegisterTradeTabListView();
  kvxRegisterClass("kvxTradeSearchView", "kvxBaseTradeView", [] { return kvxTradeSearchView::make(); });
  kvxRegisterClass("kvxTradeWithDrawView", "kvxTradeSearchView", [] { return kvxTradeWithDrawView::make(); });
  kvxRegisterClass("kvxSBTradeWithDrawView", "kvxTradeWithDrawView", [] { return kvxSBTradeWithDrawView::make(); });
  kvxRegisterClass("kvxRZRQSearchView", "kvxTradeSearchView", [] { return kvxRZRQSearchView::make(); });
  kvxRegisterClass("kvxSBTradeSearchView", "kvxTradeSearchView", [] { return kvxSBTradeSearchView::make(); });
  kvxRegisterClass("kvxDFCGSearchView", "kvxTradeSearchView", [] { return kvxDFCGSearchView::make(); });
  kvxRegisterClass("kvxBJHGSearchView", "kvxTradeSearchView", [] { return kvxBJHGSearchView::make(); });
  kvxRegisterSelector("kvxSBTradeSearchView", "setNsStock:", [](ns::Object& o, const ns::Array& a) {
    static_cast<kvxSBTradeSearchView&>(o).nsStock = a.empty() ? "" : a[0].stringValue();
    return ns::Value();
  });
  kvxRegisterSelector("kvxSBTradeSearchView", "setNsHQType:", [](ns::Object& o, const ns::Array& a) {
    static_cast<kvxSBTradeSearchView&>(o).nsHQType = a.empty() ? "" : a[0].stringValue();
    return ns::Value();
  });
  for (const char* cls : {"kvxTradeSearchView", "kvxTradeWithDrawView", "kvxSBTradeWithDrawView", "kvxRZRQSearchView",
                          "kvxSBTradeSearchView", "kvxDFCGSearchView", "kvxBJHGSearchView"})
    kvxRegisterTradeQueryViewSelectors(cls);
  kvxRegisterClass("kvxUITradeWithDrawViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUITradeWithDrawViewController>(); });
  kvxRegisterSelector("kvxUITradeWithDrawViewController", "pWithDrawView", [](ns::Object& o, const ns::Array&) {
    auto view = static_cast<kvxUITradeWithDrawViewController&>(o).pWithDrawView();
    return view ? ns::Value(ns::ObjectRef(view)) : ns::Value();
  });
  const char* cls = "kvxUITradeSearchViewController";
  kvxRegisterClass(cls, "KVXUIBaseViewController", [] { return std::make_shared<kvxUITradeSearchViewController>(); });
  kvxRegisterSelector(cls, "pSearchView", [](ns::Object& o, const ns::Array&) {
    auto view = static_cast<kvxUITradeSearchViewController&>(o).pSearchView();
    return view ? ns::Value(ns::ObjectRef(view)) : ns::Value();
  });
  kvxRegisterSelector(cls, "LoadLayoutView", [](ns::Object& o, const ns::Array&) {
    static_cast<kvxUITradeSearchViewController&>(o).LoadLayoutView();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setNsBeginDate:", [](ns::Object& o, const ns::Array& a) {
    static_cast<kvxUITradeSearchViewController&>(o).nsBeginDate = a.empty() ? "" : a[0].stringValue();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setNsEndDate:", [](ns::Object& o, const ns::Array& a) {
    static_cast<kvxUITradeSearchViewController&>(o).nsEndDate = a.empty() ? "" : a[0].stringValue();
    return ns::Value();
  });
}
