#include "kvxBaseTradeView.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIMessageBox.h"
#include "KVXUIReportGridView.h"
#include "KVXUIToolBarView.h"
#include "KVXUserInfoDeal.h"
#include "dispatch/Queue.h"
#include "foundation/Text.h"
#include "kvxAccountKind.h"
#include "kvxAppRoutes.h"
#include "kvxJYLoginInfo.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIProgressView.h"

bool kvxBaseTradeView::IsExitError(int32_t errorNo) {
  return errorNo == -204009 || errorNo == -204007 || errorNo == -204001 || errorNo == -207001;
}

std::vector<int64_t> kvxBaseTradeView::LogoutBitsForMsgType(int64_t msgType) {
  switch (kvxAccountKindOf(msgType)) {
    case kvxAccountKind::Credit: return {8, 32};
    case kvxAccountKind::Option: return {64};
    case kvxAccountKind::Ordinary:
    case kvxAccountKind::MultiBank: break;
  }
  return {1};
}

std::vector<std::string> kvxBaseTradeView::DetailToolEntries(const std::vector<std::string>& hostEntries,
                                                             bool gpAndZJ) {
  std::vector<std::string> out{"上条|6809", "下条|6810"};
  for (const auto& entry : hostEntries) {
    auto parts = ns::componentsSeparatedByString(entry, "|");
    if (parts.size() < 2) continue;
    int64_t tag = ns::textIntegerValue(parts[1]);
    if (tag == 6808 || tag == 6809 || tag == 6810 || tag == 6802) continue;
    if (gpAndZJ && (tag == 3932 || tag == 3933 || tag == 3822 || tag == 3821)) continue;
    out.push_back(parts[0] + "|" + std::to_string(tag));
  }
  return out;
}

int32_t kvxBaseTradeView::nextReqNo(bool allow65535) {
  int32_t limit = allow65535 ? 65535 : 65534;
  nkvxReqNo = nkvxReqNo >= limit || nkvxReqNo < 0 ? 1 : nkvxReqNo + 1;
  return nkvxReqNo;
}

kvxTradeAnswerVerdict kvxBaseTradeView::FilterOrderAnswer(kvxNewMSParse& answer,
                                                          std::optional<int32_t> quoteCounter) {
  if (bIsSending) return kvxTradeAnswerVerdict::Drop;
  auto reqno = kvxNewReqno::reqnoWithString(answer.GetByName("Reqno"));
  if (reqno->getIphoneKey() != kvxReceiverKey()) return kvxTradeAnswerVerdict::Drop;
  int32_t number = reqno->getReqno();
  bool mine = answer.IsIphoneKey(kvxReceiverKey(), nkvxReqNo) || number == 0 ||
              (quoteCounter && answer.IsIphoneKey(kvxReceiverKey(), *quoteCounter));
  if (!mine) return kvxTradeAnswerVerdict::Drop;
  if (IsExitError(answer.GetErrorNo()) && number != 0) {
    OnNeedLoginOut();
    if (std::string m = answer.GetErrorMessage(); !m.empty()) kvxShowMessage(m);
    return kvxTradeAnswerVerdict::LoggedOut;
  }
  return kvxTradeAnswerVerdict::Dispatch;
}

bool kvxBaseTradeView::OnToolbarMenuClick(int64_t tag) {
  if (tag == 6807)
    if (ui::View* detail = viewWithTag(8995)) kvxTell(detail, "OnToolbarMenuClick:", {ns::Value(tag)});
  return false;
}

void kvxBaseTradeView::setFrame(const cg::Rect& f) {
  ui::View::setFrame(f);
  reloadTheme();
}

void kvxBaseTradeView::reloadTheme() { setBackgroundColor(kvxThemeBackgroundColorJY()); }

void kvxBaseTradeView::removeFromSuperview() {
  if (!kvxIsPadIdiom()) {
    // Not from a destructor: a view that is going has no owner left to unregister.
    if (auto me = selfAsTrade()) {
      if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(me);
      if (auto quote = kvxMoblieStockComm::getInstance(1)) quote->removeObj(me);
    }
  }
  ui::View::removeFromSuperview();
}

std::shared_ptr<kvxBaseTradeView> kvxBaseTradeView::selfAsTrade() {
  auto weak = weak_from_this();
  return std::dynamic_pointer_cast<kvxBaseTradeView>(weak.lock());
}

void kvxBaseTradeView::OnNeedLoginOut() {
  kvxUIProgressView::hidden();
  for (int64_t bit : LogoutBitsForMsgType(nMsgType)) KVXUserInfoDeal::SetTradeLogState(0, bit);
  kvxJYLoginInfo::SetLoginAllOut();
  std::weak_ptr<kvxBaseTradeView> weak = selfAsTrade();
  gcd::after(std::chrono::milliseconds(800), gcd::mainQueue(), [weak] {
    if (auto self = weak.lock()) self->onReturn();
  });
}

void kvxBaseTradeView::onReturn() {
  if (kvxIsPadIdiom()) {
    if (auto bar = KVXUIToolBarView::shareToolBar()) bar->OnDealToolBarByName("我的自选");
    if (auto app = KVXAppObj::getShareInstance()) app->kvxAppObj_didSelectItemByPageType(0x10004, ns::Value());
    KVXUIBaseVCMsg::OnMsg(kvxAccountKindOf(nMsgType) == kvxAccountKind::Credit ? 4797 : 4799, ns::Value(), ns::Value());
    return;
  }
  if (auto nav = kvxCurrentNavController()) nav->popToRootViewControllerAnimated(false);
  KVXUIBaseVCMsg::OnMsg(nMsgType, ns::Value(), ns::Value());
}

bool kvxBaseTradeView::OnGridNextStock(KVXUIReportGridView& grid) {
  int64_t rows = grid.ayData() ? static_cast<int64_t>(grid.ayData()->size()) : 0;
  if (grid.curIndexRow() + 1 >= rows) {
    kvxShowMessage("当前页最后一条记录!");
    return false;
  }
  grid.setSelectRow(grid.curIndexRow() + 1);
  return true;
}

bool kvxBaseTradeView::OnGridPreStock(KVXUIReportGridView& grid) {
  if (grid.curIndexRow() < 1) {
    kvxShowMessage("当前页第一条记录!");
    return false;
  }
  grid.setSelectRow(grid.curIndexRow() - 1);
  return true;
}

ns::Dictionary kvxBaseTradeView::DetailScreenParams(const KVXUIReportGridView& grid, const ns::Array& titles,
                                                    const std::optional<ns::Dictionary>& dictIndex) const {
  // Columns from the grid's limit on are carried for requests, not shown: the detail leaves
  // them out as the grid does.
  const size_t keep = grid.nMaxColNum > 0 ? static_cast<size_t>(grid.nMaxColNum) : SIZE_MAX;
  ns::Array rows;
  if (grid.ayData())
    for (const auto& row : *grid.ayData()) {
      ns::Array cells;
      for (const auto& cell : row) {
        if (cells.size() >= keep) break;
        cells.push_back(cell ? ns::Value(ns::ObjectRef(cell)) : ns::Value());
      }
      rows.push_back(ns::Value(std::move(cells)));
    }
  ns::Array shownTitles(titles.begin(), titles.begin() + static_cast<std::ptrdiff_t>(std::min(keep, titles.size())));
  ns::Dictionary d{{"GridDATA", ns::Value(std::move(rows))},
                   {"TitleData", ns::Value(std::move(shownTitles))},
                   {"CurIndex", std::to_string(grid.curIndexRow())},
                   {"MaxColNum", std::to_string(grid.nMaxColNum)},
                   {"kvxMsgType", std::to_string(nMsgType)}};
  if (dictIndex) d.set("kvxDictIndex", ns::Value(*dictIndex));
  if (nMsgType == 12342) d.set("kvxToolBarBtn", ns::Value(ns::Array{ns::Value("行情|3300"), ns::Value("卖出|3804")}));
  return d;
}

bool kvxBaseTradeView::OnDetail(KVXUIReportGridView& grid, const ns::Array& titles,
                                const std::optional<ns::Dictionary>& dictIndex) {
  if (grid.ayGriddata.empty() || grid.curIndexRow() < 0) return true;
  if (kvxIsPadIdiom() || nMsgType == 10422)
    KVXUIBaseVCMsg::OnMsg(6808, ns::Value(DetailScreenParams(grid, titles, dictIndex)), ns::Value(int64_t{0}));
  return true;
}

void kvxRegisterTradeViewSelectors(const char* cls) {
  auto view = [](ns::Object& o) -> kvxBaseTradeView* { return dynamic_cast<kvxBaseTradeView*>(&o); };
  kvxRegisterSelector(cls, "setNMsgType:", [view](ns::Object& o, const ns::Array& a) {
    if (auto* v = view(o)) v->nMsgType = a.empty() ? 0 : a[0].integerValue();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setDelegate:", [view](ns::Object& o, const ns::Array& a) {
    if (auto* v = view(o))
      v->delegate = std::dynamic_pointer_cast<kvxBaseTradeViewDelegate>(a.empty() ? nullptr : a[0].object());
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setStockCode:", [view](ns::Object& o, const ns::Array& a) {
    std::string code = a.empty() ? "" : a[0].stringValue();
    if (auto* v = view(o); v && !code.empty()) v->setStockCode(code);
    return ns::Value();
  });
  kvxRegisterSelector(cls, "OnToolbarMenuClick:", [view](ns::Object& o, const ns::Array& a) {
    auto* v = view(o);
    return ns::Value(v && !a.empty() && v->OnToolbarMenuClick(a[0].integerValue()));
  });
}
