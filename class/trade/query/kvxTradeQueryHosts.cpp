#include "kvxTradeQueryHosts.h"

#include <algorithm>
#include <utility>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseView.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxThemeColor.h"
#include "kvxTradeQueryVariants.h"
#include "kvxTradeRouting.h"
#include "kvxTradeSearchView.h"
#include "kvxUIBarButtonItem.h"
#include "kvxUIVCBaseView.h"

namespace {

template <size_t N>
std::string hostTitleIn(const std::pair<int64_t, const char*> (&table)[N], int64_t msg) {
  for (const auto& [n, title] : table)
    if (n == msg) return kvxTradeScreenTitle(msg, title);
  return kvxTradeScreenTitle(msg, "");
}

bool hostIn(int64_t msg, std::initializer_list<int64_t> numbers) {
  return std::find(numbers.begin(), numbers.end(), msg) != numbers.end();
}

// The list first; the screen only when the list did not take the button.
void hostListFirst(kvxTradeListHostController& host, ui::Button& button) {
  auto keep = button.weak_from_this().lock();
  if (host.hostedList() && host.hostedList()->OnToolbarMenuClick(button.tag())) return;
  host.KVXUIBaseViewController::OnToolbarMenuClick(button);
}

}  // namespace

// --- multi-bank depository ---------------------------------------------------------------------

std::string kvxUIDFCGSearchViewController::TitleOf(int64_t msg) {
  static const std::pair<int64_t, const char*> table[] = {{3844, "资金归集"}, {12540, "资金归集"}, {3846, "调拨流水"},
                                                          {12561, "调拨流水"}, {3849, "转账流水"}, {12560, "转账流水"},
                                                          {3851, "计划流水"}, {3852, "当日内转"}, {3853, "历史内转"}};
  return hostTitleIn(table, msg);
}

std::vector<std::string> kvxUIDFCGSearchViewController::ToolEntriesOf(int64_t msg) {
  std::vector<std::string> out{"详细|6808", "刷新|6802"};
  if (msg == 3844 || msg == 12540) out.push_back("归集|6817");
  return out;
}

std::shared_ptr<kvxTradeSearchView> kvxUIDFCGSearchViewController::MakeList() { return kvxDFCGSearchView::make(); }

void kvxUIDFCGSearchViewController::OnToolbarMenuClick(ui::Button& button) { hostListFirst(*this, button); }

// --- quoted repo -------------------------------------------------------------------------------

std::string kvxUITradeBJHGSearchViewController::TitleOf(int64_t msg) {
  static const std::pair<int64_t, const char*> table[] = {
      {13840, "委托查询"}, {50023, "委托查询"},     {13841, "续作终止"},     {50024, "终止续作"},
      {13842, "提前终止"}, {50025, "提前终止"},     {13843, "预约提前购回"}, {50026, "预约提前购回"},
      {13844, "信息查询"}, {13845, "大额预约终止"}, {13846, "委托撤单"},     {13847, "预约终止撤单"},
      {13849, "成交查询"}, {13860, "未到期"},       {50027, "未到期"},       {13861, "质押明细"},
      {50028, "质押明细"}};
  return hostTitleIn(table, msg);
}

std::vector<std::string> kvxUITradeBJHGSearchViewController::ToolEntriesOf(int64_t msg) {
  std::vector<std::string> out{"详细|6808", "刷新|6802"};
  if (hostIn(msg, {13840, 13846, 13847, 50024})) out.push_back("撤单|6807");
  else if (hostIn(msg, {13841, 13845})) out.push_back("终止|6807");
  else if (hostIn(msg, {13842, 13843, 50025, 50026})) out.push_back("购回|6807");
  else if (!hostIn(msg, {13844, 13849, 13860, 13861, 50023, 50027, 50028})) out.clear();
  return out;
}

std::shared_ptr<kvxTradeSearchView> kvxUITradeBJHGSearchViewController::MakeList() { return kvxBJHGSearchView::make(); }

void kvxUITradeBJHGSearchViewController::OnToolbarMenuClick(ui::Button& button) { hostListFirst(*this, button); }

// --- pledge repo -------------------------------------------------------------------------------

std::string kvxUITradeZYHGSearchViewController::TitleOf(int64_t msg) {
  static const std::pair<int64_t, const char*> table[] = {{13660, "质押明细查询"},   {50044, "质押明细查询"},
                                                          {13661, "未到期回购查询"}, {50047, "未到期回购查询"},
                                                          {13662, "标准券明细查询"}, {50048, "标准券明细查询"},
                                                          {13664, "出入库查询"}};
  return hostTitleIn(table, msg);
}

std::shared_ptr<kvxTradeSearchView> kvxUITradeZYHGSearchViewController::MakeList() {
  // The pledge-repo list comes with its own layer; until then a plain list stands in (its
  // numbers have no function there, so it stays empty).
  if (auto list = kvxCreateObjectAs<kvxTradeSearchView>("kvxZYHGSearchView")) return list;
  return kvxTradeSearchView::make();
}

void kvxUITradeZYHGSearchViewController::OnToolbarMenuClick(ui::Button& button) { hostListFirst(*this, button); }

// --- the transfer system's quote query form ------------------------------------------------------

std::optional<std::string> kvxUISBTradeHQSelectViewController::QuoteTypeOf(const std::string& text) {
  static const std::pair<const char*, const char*> table[] = {
      {"查询全部", ""}, {"定价买入", "OB"}, {"定价卖出", "OS"}, {"限价买入", "HB"}, {"限价卖出", "HS"}};
  for (const auto& [t, code] : table)
    if (text == t) return std::string(code);
  return std::nullopt;
}

void kvxUISBTradeHQSelectViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void kvxUISBTradeHQSelectViewController::LoadLayoutView() {
  if (!kvxBaseView()) return;
  auto config = KVXCSystermConfig::currentShareClass();
  bool bottom = !config || config->bShowbottomTool();
  cg::Rect r = kvxTradeHostTitled(*this, kvxTradeScreenTitle(nMsgType(), "股转行情"), bottom ? 44 : 0);
  kvxBaseView()->setBackgroundColor(kvxThemeBackgroundColorJY());
  if (!view_) {
    // The form belongs to the transfer system's layer; an empty view holds its place until then.
    view_ = kvxCreateObjectAs<ui::View>("kvxSBTradeHQSelectView");
    if (view_) {
      kvxTell(view_, "setPDelegate:", {ns::Value(ns::ObjectRef(shared_from_this()))});
      kvxTell(view_, "setNMsgType:", {ns::Value(nMsgType())});
    } else {
      view_ = std::make_shared<ui::View>();
    }
    kvxBaseView()->addSubview(view_);
  }
  view_->setFrame(r);
  if (bottom) {
    std::weak_ptr<kvxUISBTradeHQSelectViewController> weak =
        std::static_pointer_cast<kvxUISBTradeHQSelectViewController>(shared_from_this());
    kvxUIBarButtonItem::getTradeBottomItemByArray({"确定|6801", "清空|6803"},
                                                  [weak](ui::Button& b) {
                                                    if (auto s = weak.lock()) s->OnToolbarMenuClick(b);
                                                  },
                                                  kvxBaseView().get());
  }
  if (kvxTitleView()) kvxBaseView()->bringSubviewToFront(kvxTitleView().get());
}

void kvxUISBTradeHQSelectViewController::OnToolbarMenuClick(ui::Button& button) {
  auto keep = button.weak_from_this().lock();
  if (auto taken = kvxTell(view_, "OnToolbarMenuClick:", {ns::Value(button.tag())}); taken && taken->boolValue()) return;
  if (button.tag() == 6801) {
    OnOK();
    return;
  }
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

void kvxUISBTradeHQSelectViewController::OnOK() {
  auto form = kvxTell(view_, "kvxTradeView");
  auto inputs = form ? std::dynamic_pointer_cast<kvxUIVCBaseView>(form->object()) : nullptr;
  std::string code = inputs ? inputs->GetEidtorText(2000).value_or("") : "";
  int64_t index = inputs ? inputs->getComBoxSelctedIndex(1000) : -1;
  std::vector<std::string> types;
  if (auto ay = kvxTell(view_, "ayType"))
    if (const ns::Array* list = ay->ifArray())
      for (const auto& v : *list) types.push_back(v.stringValue());
  if (index < 0 || index >= static_cast<int64_t>(types.size())) return;
  auto vc = kvxMakeScreen("kvxUISBTradeSearchViewController");
  if (!vc) return;
  kvxSetScreenMsgType(vc, nMsgType());
  kvxTell(vc, "setNsStock:", {ns::Value(code)});
  if (auto type = QuoteTypeOf(types[static_cast<size_t>(index)])) kvxTell(vc, "setNsType:", {ns::Value(*type)});
  kvxPushOnCurrent(vc, true);
}

// --- order form hosts ----------------------------------------------------------------------------

void kvxTradeFormHostController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void kvxTradeFormHostController::LoadLayoutView() {
  if (!kvxBaseView()) return;
  cg::Rect r = kvxTradeHostTitled(*this, ScreenTitle(), BottomBarHeight());
  if (!view_) {
    view_ = kvxCreateObjectAs<ui::View>(FormClass());
    if (view_) {
      kvxTell(view_, "setDelegate:", {ns::Value(ns::ObjectRef(shared_from_this()))});
      kvxTell(view_, "setNMsgType:", {ns::Value(nMsgType())});
    } else {
      view_ = std::make_shared<ui::View>();
    }
    kvxBaseView()->addSubview(view_);
  }
  view_->setFrame(r);
  if (kvxTitleView()) kvxBaseView()->bringSubviewToFront(kvxTitleView().get());
}

void kvxTradeFormHostController::OnToolbarMenuClick(ui::Button& button) {
  auto keep = button.weak_from_this().lock();
  if (auto taken = kvxTell(view_, "OnToolbarMenuClick:", {ns::Value(button.tag())}); taken && taken->boolValue()) return;
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

std::string kvxUITradeZYHGTradeViewController::TitleOf(int64_t msg) {
  static const std::pair<int64_t, const char*> table[] = {{13610, "质押债券入库"}, {50042, "质押债券入库"},
                                                          {13611, "质押债券出库"}, {50043, "质押债券出库"},
                                                          {13612, "融资回购"},     {50045, "融资回购"},
                                                          {13613, "融券回购"},     {50046, "融券回购"}};
  return hostTitleIn(table, msg);
}

void kvxUITradeZYHGTradeViewController::viewDidLoad() {
  kvxTradeFormHostController::viewDidLoad();
  if (auto stock = std::dynamic_pointer_cast<kvxStockInfo>(pStockInfo()); stock && !stock->stockCode().empty())
    kvxTell(pView(), "setStockCode:", {ns::Value(stock->stockCode())});
}

double kvxUITradeBJHGViewController::BottomBarHeight() const {
  auto config = KVXCSystermConfig::currentShareClass();
  return !config || config->bShowbottomTool() ? 44 : 0;
}

// --- registration ------------------------------------------------------------------------------

void kvxRegisterTradeQueryHosts() {
  kvxRegisterClass("kvxUIDFCGSearchViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUIDFCGSearchViewController>(); });
  kvxRegisterClass("kvxUITradeBJHGSearchViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUITradeBJHGSearchViewController>(); });
  kvxRegisterClass("kvxUITradeZYHGSearchViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUITradeZYHGSearchViewController>(); });
  kvxRegisterClass("kvxUISBTradeHQSelectViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUISBTradeHQSelectViewController>(); });
  kvxRegisterClass("kvxUITradeZYHGTradeViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUITradeZYHGTradeViewController>(); });
  kvxRegisterClass("kvxUITradeBJHGViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUITradeBJHGViewController>(); });
  kvxRegisterSelector("kvxUISBTradeHQSelectViewController", "OnOK", [](ns::Object& o, const ns::Array&) {
    static_cast<kvxUISBTradeHQSelectViewController&>(o).OnOK();
    return ns::Value();
  });
}
