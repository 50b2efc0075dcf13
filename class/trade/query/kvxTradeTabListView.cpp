/*
 * Builds one tab lazily: the first non-empty frame looks up the tab's number and creates either a
 * query menu or a list with a button row beneath it. Data is asked for separately, through the two
 * selectors registered at the end, which both lead to the tab's request method. Button taps come
 * back into the tab, which offers them to the list and passes what is left to the router. The list
 * in turn calls the tab as its delegate to change the row while a detail is open, and the stored
 * entries bring the normal row back afterwards.
 */
#include "kvxTradeTabListView.h"

#include <algorithm>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseView.h"
#include "foundation/Text.h"
#include "kvxMoblieStockComm.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxTradeRouting.h"
#include "kvxTradeSearchView.h"
#include "kvxUIBarButtonItem.h"
#include "kvxUITradeWithDrawViewController.h"

namespace {

// The row detail has no title bar of its own in a tab: the row takes its way back.
constexpr int64_t kTabListBack = 3599;
const char* const kTabListQueryProfile = "kvxUITradeQueryListSetting";

}  // namespace

// An empty result means the number has nothing to show, and the tab then stays a plain background.
// The menu's class name is empty because build() creates that view directly instead of by name.
std::optional<kvxTradeTabListView::Content> kvxTradeTabListView::ContentOf(int64_t tabMsg) {
  const std::vector<std::string> withdraw{"详细|6808", "刷新|6802", "撤单|6807"};
  switch (tabMsg) {
    case kQueryMenu:
      return Content{"", tabMsg, {}};
    case 12340:
      return Content{"kvxTradeWithDrawView", 12340, withdraw};
    case 12342:
      return Content{"kvxTradeSearchView", 12342, kvxUITradeSearchViewController::ToolEntriesOf(12342)};
    case 15120:
      return Content{"kvxRZRQTradeWithDrawView", 15120, withdraw};
    case 13040:
      // The transfer system's open orders.
      return Content{"kvxSBTradeWithDrawView", 13040, withdraw};
    case 15001:
      // The credit positions (the tab keeps the credit menu's number).
      return Content{"kvxRZRQSearchView", 15122, {"详细|6808", "刷新|6802", "卖出|3923"}};
    default:
      // Only numbers with a function of their own get the generic list: 12341 maps to function
      // 113, so it is shown with 详细 and 刷新.
      if (kvxTradeSearchView::BuiltInAction(tabMsg)) return Content{"kvxTradeSearchView", tabMsg, {"详细|6808", "刷新|6802"}};
      return std::nullopt;
  }
}

kvxTradeTabListView::~kvxTradeTabListView() {
  // The channel holds its receivers: the list leaves it with its tab.
  if (list_)
    if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(list_);
}

// Needs the message number set beforehand, since the content is chosen once and later changes of
// nMsgType are not looked at. It also uses shared_from_this(), so it cannot run from the
// constructor.
void kvxTradeTabListView::build() {
  if (built_) return;
  // Set before the lookup, so a number without content or a class that cannot be made is not tried
  // again at every layout.
  built_ = true;
  setBackgroundColor(kvxThemeBackgroundColor());
  auto content = ContentOf(nMsgType);
  if (!content) return;
  auto me = std::static_pointer_cast<kvxTradeTabListView>(shared_from_this());
  if (nMsgType == kQueryMenu) {
    menu_ = kvxUITableListView::initWithFrame(bounds());
    menu_->setPlistfile(kTabListQueryProfile, "KVXTradeGrid");
    menu_->kvxdelegate = std::static_pointer_cast<ns::Object>(me);
    menu_->bExpandALL = true;
    menu_->setBackgroundColor(kvxThemeBackgroundColor());
    addSubview(menu_);
    return;
  }
  // The cast gives null when the named class yields no kvxTradeSearchView. The tab then has
  // neither list nor row, and the methods below test for that.
  list_ = std::dynamic_pointer_cast<kvxTradeSearchView>(kvxCreateObject(content->listClass));
  if (!list_) return;
  list_->delegate = std::static_pointer_cast<kvxBaseTradeViewDelegate>(me);
  list_->setNMsgType(content->listMsg);
  addSubview(list_);
  entries_ = content->entries;
  row_ = std::make_shared<kvxBaseViewUIView>();
  addSubview(row_);
}

// A frame without area is ignored, so nothing is built until the tab has a real size. Every later
// call lays out the same views again.
void kvxTradeTabListView::setFrame(const cg::Rect& f) {
  kvxBaseTradeView::setFrame(f);
  if (f.size.width <= 0 || f.size.height <= 0) return;
  build();
  const cg::Rect b = bounds();
  if (menu_) {
    menu_->setFrame(b);
    if (menu_->tableview) {
      menu_->tableview->setBackgroundColor(kvxThemeBackgroundColor());
      menu_->tableview->setFrame(menu_->bounds());
    }
    menu_->setTableCornerRadius(0);
    menu_->reloadData();
  }
  if (list_) {
    const double rowH = entries_.empty() ? 0 : kRowHeight;
    // In a tab 400 high with buttons the list gets 356 and the row starts at 356. The lower bound
    // keeps the list's height from going negative in a tab shorter than the row.
    list_->setFrame(cg::Rect(0, 0, b.size.width, std::max(0.0, b.size.height - rowH)));
    row_->setFrame(cg::Rect(0, b.size.height - rowH, b.size.width, rowH));
    // Comes after the row's frame is set, because the buttons take their height from the row's
    // bounds.
    placeRow(entries_);
  }
}

void kvxTradeTabListView::placeRow(const std::vector<std::string>& entries) {
  if (!row_) return;
  // The buttons live in the row, which this view owns: a strong pointer in their handler would
  // form a cycle and keep the tab and its list alive.
  std::weak_ptr<kvxTradeTabListView> weak = std::static_pointer_cast<kvxTradeTabListView>(shared_from_this());
  kvxUIBarButtonItem::getTradeBottomItemByArray(entries,
                                                [weak](ui::Button& b) {
                                                  if (auto s = weak.lock()) s->OnToolbarMenuClick(b.tag());
                                                },
                                                row_.get(), row_->bounds().size.height);
}

void kvxTradeTabListView::OnRequestData() {
  requested_ = true;
  if (list_) list_->OnRequestData();
  if (menu_) menu_->reloadData();
}

// Returns false only when the tab has no list, as with the query menu. The back tag is answered
// here first and reaches neither the list nor the router.
bool kvxTradeTabListView::OnToolbarMenuClick(int64_t tag) {
  if (!list_) return false;
  if (tag == kTabListBack) {
    list_->CloseInlineDetail();
    return true;
  }
  const bool taken = list_->OnToolbarMenuClick(tag);
  // A withdraw from the row detail comes back to the list.
  if (tag == 6807) list_->CloseInlineDetail();
  // These three tags belong to the list and its row detail, so they stop here even if the list
  // declines them. Any other declined tag is a message number for the router.
  if (taken || tag == 6807 || tag == 6809 || tag == 6810) return true;
  KVXUIBaseVCMsg::OnMsg(tag, ns::Value(), ns::Value());
  return true;
}

std::optional<std::vector<std::string>> kvxTradeTabListView::kvxTradeToolBarEntries() { return entries_; }

void kvxTradeTabListView::onSetToolBarBtn(const std::optional<std::vector<std::string>>& entries, bool bDetail) {
  // Without entries from the list the tab's own row is used. It is copied, so the back button
  // added for a detail never ends up in entries_.
  std::vector<std::string> row = entries.value_or(entries_);
  if (bDetail) row.push_back("返回|" + std::to_string(kTabListBack));
  placeRow(row);
}

std::optional<bool> kvxTradeTabListView::kvxUITableListView_withMsgType(kvxUITableListView& list, int64_t type,
                                                                       const std::optional<std::string>& value) {
  if (&list != menu_.get()) return true;
  if (type == 1234) {
    // A sub-list opens as the function list screen does it.
    auto fields = ns::componentsSeparatedByString(value.value_or(""), "|");
    auto screen = kvxMakeScreen("kvxUIFuctionListViewController");
    if (!screen) return true;
    if (fields.size() >= 4) kvxTell(screen, "setProfileName:", {ns::Value(fields[3])});
    kvxTell(screen, "SetTitle:", {ns::Value(fields.size() >= 2 ? fields[1] : std::string("查询"))});
    kvxPushOnCurrent(screen, true);
    return true;
  }
  KVXUIBaseVCMsg::OnMsg(type, ns::Value(), ns::Value());
  return true;
}

void kvxRegisterTradeTabListView() {
  const char* cls = "kvxTradeTabListView";
  kvxRegisterClass(cls, "kvxBaseTradeView", [] { return std::make_shared<kvxTradeTabListView>(); });
  kvxRegisterTradeViewSelectors(cls);
  // The cast is unchecked and holds because these selectors are registered for this class alone.
  auto tab = [](ns::Object& o) -> kvxTradeTabListView& { return static_cast<kvxTradeTabListView&>(o); };
  // A true argument asks again each time the tab is shown, whereas the account selector below is
  // held back by requested(). A missing or false argument sends nothing.
  kvxRegisterSelector(cls, "onSetViewRequest:", [tab](ns::Object& o, const ns::Array& a) {
    if (!a.empty() && a[0].boolValue()) tab(o).OnRequestData();
    return ns::Value();
  });
  // The trade home tells the tab it opens on only this: the list asks then, once.
  kvxRegisterSelector(cls, "setWTAccount:andAccountType:", [tab](ns::Object& o, const ns::Array&) {
    if (!tab(o).requested()) tab(o).OnRequestData();
    return ns::Value();
  });
}
