#include "kvxSBTradeHQSelectView.h"

#include "KVXCSystermConfig.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIReportGridView.h"
#include "kvxAppRoutes.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxTradeQueryVariants.h"
#include "kvxUIBarButtonItem.h"
#include "kvxUIButton.h"
#include "kvxUIVCBaseView.h"
#include "ui/Controls.h"
#include "ui/ViewController.h"

namespace {

const std::pair<const char*, const char*> kIntentions[] = {
    {"定价买入", "OB"}, {"定价卖出", "OS"}, {"查询全部", ""}, {"限价买入", "HB"}, {"限价卖出", "HS"}};

}  // namespace

std::vector<std::string> kvxSBTradeHQSelectView::TypesOffered() {
  std::vector<std::string> out;
  for (const auto& [text, code] : kIntentions) out.push_back(text);
  // The edition named by this setting offers the fixed-price intentions only.
  auto config = KVXCSystermConfig::currentShareClass();
  std::string shortEdition = KVXCSystermConfig::getStringWithKey("kvxSBShortHQMainTitle").value_or("");
  if (config && !shortEdition.empty() && config->strMainTitle() == shortEdition) out.resize(2);
  return out;
}

std::optional<std::string> kvxSBTradeHQSelectView::TypeCodeOf(const std::string& text) {
  for (const auto& [t, code] : kIntentions)
    if (text == t) return std::string(code);
  return std::nullopt;
}

std::shared_ptr<kvxSBTradeHQSelectView> kvxSBTradeHQSelectView::make() {
  auto v = std::shared_ptr<kvxSBTradeHQSelectView>(new kvxSBTradeHQSelectView());
  v->ayType = TypesOffered();
  return v;
}

void kvxSBTradeHQSelectView::setFrame(const cg::Rect& f) {
  KVXUIBaseView::setFrame(f);
  if (f.size.width <= 0 || f.size.height <= 0) return;
  if (!kvxTradeView) {
    kvxTradeView = kvxUIVCBaseView::initWithFrame(bounds());
    kvxTradeView->setKvxDelegate(weak_from_this());
    kvxTradeView->setTableConfig("kvxUISBTradeSelectHQ");
    addSubview(kvxTradeView);
    kvxTradeView->setComBoxData(ayType, ayType, 0, 1000);
  }
  kvxTradeView->setFrame(bounds());
}

bool kvxSBTradeHQSelectView::OnToolbarMenuClick(int64_t tag) {
  if (tag != 6803 || !kvxTradeView) return false;
  // Clear keeps the chosen type.
  kvxTradeView->setEditorText("", std::nullopt, 2000, false);
  return true;
}

void kvxSBTradeHQSelectView::OnButtonClick(kvxUIButton& button) {
  std::string tag = button.kvxtagcode().value_or(std::to_string(button.tag()));
  if (tag == "6000") {
    if (onOK) onOK();
  } else if (tag == "6001") {
    if (auto nav = kvxCurrentNavController()) nav->popViewControllerAnimated(true);
  }
}

// --- the selection screen ---------------------------------------------------------------------

void kvxUISBTradeHQSelectViewController::LoadLayoutView() {
  auto base = kvxBaseView();
  cg::Rect bounds = kvxBounds();
  if (!base || bounds.size.width <= 0 || bounds.size.height <= 0) return;
  std::string title = kvxFunctionTitle(nMsgType()).value_or("");
  onSetKvxTitleView(title.empty() ? std::string("股转行情") : title, 257);
  double titleH = kvxTitleView() ? kvxTitleView()->frame().size.height : 0;
  auto config = KVXCSystermConfig::currentShareClass();
  bool tool = config && config->bShowbottomTool();
  cg::Rect frame(0, titleH, bounds.size.width, std::max(0.0, bounds.size.height - titleH - (tool ? 44 : 0)));
  if (!pSelectView) {
    pSelectView = kvxSBTradeHQSelectView::make();
    std::weak_ptr<kvxUISBTradeHQSelectViewController> weak =
        std::static_pointer_cast<kvxUISBTradeHQSelectViewController>(shared_from_this());
    pSelectView->onOK = [weak] {
      if (auto s = weak.lock()) s->OnOK();
    };
    base->addSubview(pSelectView);
  }
  pSelectView->setFrame(frame);
  if (tool && !toolMade_) {
    toolMade_ = true;
    std::weak_ptr<kvxUISBTradeHQSelectViewController> weak =
        std::static_pointer_cast<kvxUISBTradeHQSelectViewController>(shared_from_this());
    kvxUIBarButtonItem::getTradeBottomItemByArray({"确定|6801", "清空|6803"},
                                                  [weak](ui::Button& b) {
                                                    if (auto s = weak.lock()) s->OnToolbarMenuClick(b);
                                                  },
                                                  base.get());
  }
  if (auto t = kvxTitleView()) base->bringSubviewToFront(t.get());
}

void kvxUISBTradeHQSelectViewController::OnToolbarMenuClick(ui::Button& button) {
  auto keep = button.weak_from_this().lock();
  if (pSelectView && pSelectView->OnToolbarMenuClick(button.tag())) return;
  if (button.tag() == 6801) {
    OnOK();
    return;
  }
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

void kvxUISBTradeHQSelectViewController::OnOK() {
  if (!pSelectView || !pSelectView->kvxTradeView) return;
  auto& form = *pSelectView->kvxTradeView;
  std::string code = form.GetEidtorText(2000).value_or("");
  int64_t i = form.getComBoxSelctedIndex(1000);
  if (i < 0 || i >= static_cast<int64_t>(pSelectView->ayType.size())) return;
  auto vc = std::make_shared<kvxUISBTradeSearchViewController>();
  vc->setNMsgType(nMsgType());
  vc->nsStock = code;
  vc->nsType = kvxSBTradeHQSelectView::TypeCodeOf(pSelectView->ayType[static_cast<size_t>(i)]);
  vc->hidesBottomBarWhenPushed = true;
  if (auto nav = kvxCurrentNavController()) nav->pushViewController(vc, true);
}

// --- the query screen -------------------------------------------------------------------------

std::string kvxUISBTradeSearchViewController::ScreenTitle() const {
  bool quotes = nMsgType() == 13020 || nMsgType() == 3909;
  return kvxTradeScreenTitle(nMsgType(), quotes ? "股转行情" : "");
}

std::shared_ptr<kvxTradeSearchView> kvxUISBTradeSearchViewController::MakeList() {
  auto list = kvxSBTradeSearchView::make();
  if (!nsStock.empty()) list->nsStock = nsStock;
  if (nsType && !nsType->empty()) list->nsHQType = *nsType;
  return list;
}

void kvxUISBTradeSearchViewController::OnToolbarMenuClick(ui::Button& button) {
  auto keep = button.weak_from_this().lock();
  auto list = hostedList();
  if (button.tag() == 3300 && list) {
    // The trend chart of the selected row's stock.
    auto row = list->pGridView ? list->pGridView->kvxGetCurrent() : std::nullopt;
    auto cell = [&](int64_t i) {
      return row && i >= 0 && i < static_cast<int64_t>(row->size()) && (*row)[static_cast<size_t>(i)]
                 ? (*row)[static_cast<size_t>(i)]->text()
                 : std::string();
    };
    std::string code = cell(list->nStockCodeIndex);
    if (code.empty()) return;
    auto stock = std::make_shared<kvxStockInfo>();
    stock->setStockCode(code);
    stock->setStockName(cell(list->nStockNameIndex));
    KVXUIBaseVCMsg::OnMsg(3300, ns::Value(std::static_pointer_cast<ns::Object>(stock)), ns::Value());
    return;
  }
  if (list && list->OnToolbarMenuClick(button.tag())) return;
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

void kvxRegisterTransferQuoteScreens() {
  kvxRegisterClass("kvxUISBTradeHQSelectViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUISBTradeHQSelectViewController>(); });
  kvxRegisterClass("kvxUISBTradeSearchViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUISBTradeSearchViewController>(); });
}
