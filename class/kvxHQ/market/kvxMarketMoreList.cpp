/*
 * Builds a menu list on the first usable frame, fills it from the shared market menu and turns a
 * picked entry into a router message. setFrame creates the list and then refreshes; a refresh
 * before that only looks up the menu. pCurrentDict is looked up only while unset, so a menu found
 * once or set by the host stays.
 */
#include "kvxMarketMoreList.h"

#include "KVXInitReportMarketMenu.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxSelector.h"
#include "kvxThemeIndex.h"

namespace {

// Every group open, at every level: the list shows the whole tree at once.
void moreListOpenAll(const std::vector<kvxUITableListInfoPtr>& items) {
  for (const auto& item : items) {
    if (!item || item->cellayChild.empty()) continue;
    item->cellExpand = true;
    moreListOpenAll(item->cellayChild);
  }
}

}  // namespace

void kvxMarketMoreList::setFrame(const cg::Rect& frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  ui::View::setFrame(frame);
  // shared_from_this below throws when no shared_ptr owns the view yet, as during construction.
  if (weak_from_this().expired()) return;
  if (pMenuView) {
    pMenuView->setFrame(bounds());
    pMenuView->reloadData();
    return;
  }
  pMenuView = kvxUITableListView::initWithFrame(bounds());
  pMenuView->kvxdelegate = std::static_pointer_cast<ns::Object>(shared_from_this());
  pMenuView->bLocalTitle = false;
  pMenuView->bExpandALL = true;
  pMenuView->isMarketMenu = nFixBackColor != 0;
  pMenuView->setNFixBackColor(nFixBackColor);
  // Square corners in the white scheme; the dark one keeps the list's own.
  if (kvxThemeIsWhite()) pMenuView->bRound = false;
  pMenuView->setFrame(bounds());
  addSubview(pMenuView);
  kvxRefreshData();
}

void kvxMarketMoreList::kvxRefreshData() {
  auto tree = KVXInitReportMarketMenu::getShareInstance();
  if (!tree) tree = KVXInitReportMarketMenu::initShareInstance();
  if (!pCurrentDict) pCurrentDict = tree->GetSubMenuById(std::nullopt, std::string());
  if (!pMenuView) return;
  if (!nsHiddenMenuID.empty()) pMenuView->nsHiddenMenuID = nsHiddenMenuID;
  ns::Array items;
  if (pCurrentDict)
    if (const ns::Value* l = pCurrentDict->find("tradelist"); l && l->ifArray()) items = *l->ifArray();
  pMenuView->setAyListInfo(items);
  // Must follow setAyListInfo, whose items it opens, and precede the reload that shows them.
  moreListOpenAll(pMenuView->aylist);
  pMenuView->reloadData();
  if (!nsMenuID.empty() && pCurrentDict) {
    auto f = ns::componentsSeparatedByString(pCurrentDict->get("MenuData").stringValue(), "|");
    // "3|板块|3201" has three fields and gives "板块"; with fewer the old title stays.
    if (f.size() > 2) title_ = f[1];
  }
}

std::optional<bool> kvxMarketMoreList::kvxUITableListView_withMsgType(kvxUITableListView&, int64_t,
                                                                      const std::optional<std::string>& value) {
  const std::string item = value.value_or(std::string());
  const auto f = ns::componentsSeparatedByString(item, "|");
  // "11|沪深A股|3201|4352" sends "11"; with three fields or fewer the id is "0", but the whole text
  // still goes along.
  kvxRouterOnMsg(12002, ns::Value(f.size() > 3 ? f[0] : std::string("0")), ns::Value(item));
  return true;
}

void kvxRegisterMarketMoreList() {
  kvxRegisterClass("kvxMarketMoreList", "UIView", [] {
    return std::static_pointer_cast<ns::Object>(std::make_shared<kvxMarketMoreList>());
  });
}
