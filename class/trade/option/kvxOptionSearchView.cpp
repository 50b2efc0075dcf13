#include "kvxOptionSearchView.h"

#include <utility>

#include "kvxSelector.h"
#include "kvxTradeListHostController.h"

namespace {

struct OptionDayList {
  int64_t msg;
  const char* action;
  const char* title;
};

// 持仓查询 lists every side the account holds (no "optionside"); 行权查询 the day's
// exercises among its orders; 资金查询 and 资金流水 the options account's money, asked with
// the functions of the ordinary account's lists: where the premiums and an exercise's strike
// are read (the underlying goes to the linked securities account's positions).
constexpr OptionDayList kOptionDayLists[] = {{17620, "5412", "当日委托"}, {17621, "5413", "当日成交"},
                                             {17622, "5410", "持仓查询"}, {17623, "5412", "行权查询"},
                                             {17624, "116", "资金查询"},  {17625, "125", "资金流水"}};

const OptionDayList* optionDayList(int64_t msg) {
  for (const auto& l : kOptionDayLists)
    if (l.msg == msg) return &l;
  return nullptr;
}

}  // namespace

std::shared_ptr<kvxOptionSearchView> kvxOptionSearchView::make() {
  auto list = std::shared_ptr<kvxOptionSearchView>(new kvxOptionSearchView());
  Register(list);
  return list;
}

std::optional<std::string> kvxOptionSearchView::OptionAction(int64_t msg) {
  if (const auto* l = optionDayList(msg)) return std::string(l->action);
  return std::nullopt;
}

std::string kvxOptionSearchView::TitleOf(int64_t msg) {
  const auto* l = optionDayList(msg);
  return kvxTradeScreenTitle(msg, l ? l->title : "");
}

std::string kvxOptionSearchView::GetReqAction(int64_t msg) {
  // A configured function still wins, as for every query list.
  kvxTradeSearchView::GetReqAction(msg);
  if (reqAction.empty())
    if (auto own = OptionAction(msg)) reqAction = *own;
  return reqAction;
}

void kvxOptionSearchView::AddSearchInfo(ns::Dictionary& request) {
  kvxTradeSearchView::AddSearchInfo(request);
  if (nMsgType == 17623) request.set("octype", "X");
}

void kvxRegisterOptionDayLists() {
  // The host screen's operations by name come from the query screens it extends.
  kvxRegisterTradeQueryScreens();
  kvxRegisterClass("kvxOptionSearchView", "kvxTradeSearchView", [] { return kvxOptionSearchView::make(); });
  kvxRegisterTradeQueryViewSelectors("kvxOptionSearchView");
  kvxRegisterClass("kvxOptionSearchViewController", "kvxUITradeSearchViewController",
                   [] { return std::make_shared<kvxOptionSearchViewController>(); });
}
