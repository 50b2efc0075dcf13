/*
 * Builds a small query form on a table-configured trade view, and the result screen that lists
 * what was chosen. The form takes its type texts from one table when it is made, creates its inner
 * view at the first non-empty frame and hands a confirm to its host through onOK. The query screen
 * passes its stock and type on while its list is being made, so both must be set before then. The
 * registration at the end makes both classes reachable by name, with selectors that unpack untyped
 * arguments into their members.
 */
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

// The order matters: TypesOffered keeps the first two rows for the short list, so the fixed-price
// pair has to stay in front.
const std::pair<const char*, const char*> kIntentions[] = {
    {"定价买入", "OB"}, {"定价卖出", "OS"}, {"查询全部", ""}, {"限价买入", "HB"}, {"限价卖出", "HS"}};

}  // namespace

std::vector<std::string> kvxSBTradeHQSelectView::TypesOffered() {
  std::vector<std::string> out;
  for (const auto& [text, code] : kIntentions) out.push_back(text);
  // The edition named by this setting offers the fixed-price intentions only.
  auto config = KVXCSystermConfig::currentShareClass();
  std::string shortEdition = KVXCSystermConfig::getStringWithKey("kvxSBShortHQMainTitle").value_or("");
  // A missing setting reads as an empty string, and the emptiness test stops it from matching an
  // edition whose title is empty too.
  if (config && !shortEdition.empty() && config->strMainTitle() == shortEdition) out.resize(2);
  return out;
}

// Searches the whole table by exact text, whatever the edition offers: "限价买入" gives "HB" even
// where the short list leaves it out.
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

// Later frames only resize the inner view, so a new layout does not reload the combo box over the
// user's choice.
void kvxSBTradeHQSelectView::setFrame(const cg::Rect& f) {
  KVXUIBaseView::setFrame(f);
  if (f.size.width <= 0 || f.size.height <= 0) return;
  if (!kvxTradeView) {
    kvxTradeView = kvxUIVCBaseView::initWithFrame(bounds());
    kvxTradeView->setKvxDelegate(weak_from_this());
    kvxTradeView->setTableConfig("kvxUISBTradeSelectHQ");
    addSubview(kvxTradeView);
    // The same texts go in as both lists and the box gets no codes, so a chosen text still needs
    // TypeCodeOf to become one.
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

// A text tag code wins over the numeric tag, which is turned into text so that both kinds meet the
// same comparisons.
void kvxSBTradeHQSelectView::OnButtonClick(kvxUIButton& button) {
  std::string tag = button.kvxtagcode().value_or(std::to_string(button.tag()));
  if (tag == "6000") {
    if (onOK) onOK();
  } else if (tag == "6001") {
    if (auto nav = kvxCurrentNavController()) nav->popViewControllerAnimated(true);
  }
}

// --- the query screen -------------------------------------------------------------------------

std::string kvxUISBTradeSearchViewController::ScreenTitle() const {
  bool quotes = nMsgType() == 13020 || nMsgType() == 3909;
  return kvxTradeScreenTitle(nMsgType(), quotes ? "股转行情" : "");
}

// An empty stock or type leaves the list's own default in place. The code of "查询全部" is "", so
// choosing all has the same effect here as setting no type.
std::shared_ptr<kvxTradeSearchView> kvxUISBTradeSearchViewController::MakeList() {
  auto list = kvxSBTradeSearchView::make();
  if (!nsStock.empty()) list->nsStock = nsStock;
  if (nsType && !nsType->empty()) list->nsHQType = *nsType;
  return list;
}

void kvxUISBTradeSearchViewController::OnToolbarMenuClick(ui::Button& button) {
  // Holds the button until the handler returns, even if the action tears down the toolbar it
  // belongs to.
  auto keep = button.weak_from_this().lock();
  auto list = hostedList();
  if (button.tag() == 3300 && list) {
    // The trend chart of the selected row's stock.
    auto row = list->pGridView ? list->pGridView->kvxGetCurrent() : std::nullopt;
    // No selected row, an index outside the row and a null cell all come back as "", so the one
    // test on the code below covers them.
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
  // The list gets the first chance at a tag; the base class sees only what the list declines.
  if (list && list->OnToolbarMenuClick(button.tag())) return;
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

void kvxRegisterTransferQuoteScreens() {
  // The selection form, for the query layer's selection screen that makes it by name.
  const char* form = "kvxSBTradeHQSelectView";
  kvxRegisterClass(form, "KVXUIBaseView", [] { return kvxSBTradeHQSelectView::make(); });
  // The cast is unchecked, so these selectors may be registered only under a name whose factory
  // makes this class.
  auto view = [](ns::Object& o) -> kvxSBTradeHQSelectView& { return static_cast<kvxSBTradeHQSelectView&>(o); };
  kvxRegisterSelector(form, "setPDelegate:", [view](ns::Object& o, const ns::Array& a) {
    // The host is held weakly, so the form does not keep it alive; a confirm after the host has
    // gone does nothing. A missing argument or an object of another class ends the same way.
    std::weak_ptr<KVXUIBaseViewController> host =
        std::dynamic_pointer_cast<KVXUIBaseViewController>(a.empty() ? nullptr : a[0].object());
    view(o).onOK = [host] {
      if (auto h = host.lock()) h->OnOK();
    };
    return ns::Value();
  });
  kvxRegisterSelector(form, "setNMsgType:", [](ns::Object&, const ns::Array&) { return ns::Value(); });
  kvxRegisterSelector(form, "OnToolbarMenuClick:", [view](ns::Object& o, const ns::Array& a) {
    return ns::Value(!a.empty() && view(o).OnToolbarMenuClick(a[0].integerValue()));
  });
  kvxRegisterSelector(form, "kvxTradeView", [view](ns::Object& o, const ns::Array&) {
    auto& v = view(o);
    return v.kvxTradeView ? ns::Value(ns::ObjectRef(v.kvxTradeView)) : ns::Value();
  });
  kvxRegisterSelector(form, "ayType", [view](ns::Object& o, const ns::Array&) {
    ns::Array out;
    for (const auto& t : view(o).ayType) out.push_back(ns::Value(t));
    return ns::Value(std::move(out));
  });
  const char* query = "kvxUISBTradeSearchViewController";
  kvxRegisterClass(query, "KVXUIBaseViewController", [] { return std::make_shared<kvxUISBTradeSearchViewController>(); });
  auto screen = [](ns::Object& o) -> kvxUISBTradeSearchViewController& {
    return static_cast<kvxUISBTradeSearchViewController&>(o);
  };
  kvxRegisterSelector(query, "setNsStock:", [screen](ns::Object& o, const ns::Array& a) {
    screen(o).nsStock = a.empty() ? "" : a[0].stringValue();
    return ns::Value();
  });
  kvxRegisterSelector(query, "setNsType:", [screen](ns::Object& o, const ns::Array& a) {
    screen(o).nsType = a.empty() ? std::nullopt : std::optional<std::string>(a[0].stringValue());
    return ns::Value();
  });
}
