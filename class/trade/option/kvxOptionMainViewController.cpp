/*
 * Runs the stock options home screen: a title bar, a stack of pages of which one is current, and a
 * tag bar that switches between them. LoadLayoutView builds the pages from "title|id|class|key"
 * entries in a property list, and each page's tag is derived from its entry's id, which is how
 * taps, swipes and requests find it again. The current page is held as a position in ayViews, so
 * nCurrentIndex has to change together with the page on show. While the board is current, request
 * 20410 fetches the underlyings, OnCommNotify puts them into the title's picker, and the picked
 * one is handed to the board. Pages off screen have their requests switched off. Deferred
 * callbacks hold the controller weakly.
 */
#include "kvxOptionMainViewController.h"

#include <algorithm>
#include <utility>

#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseView.h"
#include "KVXUIMessageBox.h"
#include "KVXUserInfoDeal.h"
#include "foundation/NotificationCenter.h"
#include "dispatch/Queue.h"
#include "foundation/Text.h"
#include "kvxAccountKind.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxOptionHQTableView.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIVCBaseView.h"
#include "kvxUIViewPrivate.h"
#include "kvxUserStock.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Controls.h"
#include "ui/Window.h"

namespace {

const char* kOptionHomePushMessage = "kvxGetPushMessage";

// Fields by position: 0 title, 1 numeric id, 2 class name, 3 an optional web address key.
// "行情|12030|kvxOptionHQMainView" gives three fields and so has no key.
std::vector<std::string> optionHomeFields(const std::string& entry) { return ns::componentsSeparatedByString(entry, "|"); }

// Key lookup ignoring case; the first match wins. The pointer refers into the dictionary, so it
// must not outlive the dictionary or a change to it.
const ns::Value* optionHomeSetting(const ns::Dictionary& d, const char* key) {
  for (const auto& [k, v] : d)
    if (ns::equalsIgnoreCase(k, key)) return &v;
  return nullptr;
}

// A page of a class that is not built: an empty view carrying the page's tag.
class kvxOptionHomeEmptyPage : public ui::View {
 public:
  // Callers that ask for the class by name see a plain view, not this placeholder type.
  std::string className() const override { return "UIView"; }
};

// Reaches pages whose C++ type is not known here, by selector name. A null page is ignored.
void optionHomeTell(ui::View* page, const char* selector, const ns::Array& args) {
  if (page) kvxperformSelectorWithArguments(page, selector, args);
}

// Quote pages are called directly, while other pages get the same order as a selector, so callers
// need not know which kind they hold.
void optionHomeRequest(ui::View* page, bool on) {
  if (auto* hq = dynamic_cast<kvxHqBaseView*>(page)) hq->onSetViewRequest(on);
  else optionHomeTell(page, "onSetViewRequest:", {ns::Value(on)});
}

void optionHomeStockCode(ui::View* page, const std::string& code, bool request) {
  if (auto* hq = dynamic_cast<kvxHqBaseView*>(page)) hq->setStockCode(code, request);
  else optionHomeTell(page, "setStockCode:Request:", {ns::Value(code), ns::Value(request)});
}

}  // namespace

// The notification centre knows the observer by its address, so the entry has to go before this
// object's memory does.
kvxOptionMainViewController::~kvxOptionMainViewController() {
  if (observing_) ns::NotificationCenter::defaultCenter().removeObserver(this);
  ayViews.clear();
  ayData.clear();
}

// Used when the configuration names no pages. None of these entries has a fourth field, so
// httpKeyFor gives "" for them and loadWebPage leaves their pages alone.
std::vector<std::string> kvxOptionMainViewController::DefaultItems() {
  return {"交易|17601|kvxWebView", "查询|17603|kvxWebView", "行情|12030|kvxOptionHQMainView",
          "自选|12102|kvxOptionHQUserStockView"};
}

void kvxOptionMainViewController::viewDidLoad() {
  // The base lays the screen out (LoadLayoutView) once its views exist.
  KVXUIBaseViewController::viewDidLoad();
  auto me = std::dynamic_pointer_cast<kvxOptionMainViewController>(shared_from_this());
  // Answers and refresh ticks arrive through this channel. viewWillDisappear leaves it and
  // viewWillAppear joins it again.
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->addObj(me);
  // The flag keeps a repeated viewDidLoad from adding a second observer, and tells the destructor
  // whether there is one to remove.
  if (!observing_) {
    // A strong pointer in the block would keep the screen alive for as long as the notification
    // centre holds the block, and the destructor that removes it would not run.
    std::weak_ptr<kvxOptionMainViewController> weak = me;
    ns::NotificationCenter::defaultCenter().addObserver(
        this,
        [weak](const ns::Notification&) {
          if (auto s = weak.lock()) s->GetMessage();
        },
        kOptionHomePushMessage);
    observing_ = true;
  }
}

void kvxOptionMainViewController::setTitle(const std::string& title) {
  KVXUIBaseViewController::setTitle(title);
  onSetKvxTitleView(title, 257);
}

// The picker lies over the middle of the title bar, so the bar's text is blanked while the picker
// shows. Call this after changing the picker's visibility, since it reads that state.
void kvxOptionMainViewController::applyTitleText() {
  bool picker = titleView && !titleView->isHidden();
  std::string text = nsTitle().empty() ? "个股期权" : nsTitle();
  if (auto t = kvxTitleView()) t->setTitle(picker ? std::string() : text);
}

// Finds the configuration entry of a page by undoing the tag arithmetic of LoadLayoutView, for
// real pages and placeholders alike. Entries with fewer than three fields are passed over, and a
// view that matches none gives "".
std::string kvxOptionMainViewController::entryFor(const ui::View& view) const {
  for (const auto& e : ayData) {
    auto f = optionHomeFields(e);
    if (f.size() < 3) continue;
    int64_t id = ns::textIntegerValue(f[1]);
    if (id + kViewTagOffset == view.tag() || id + kPlaceholderTagOffset == view.tag()) return e;
  }
  return "";
}

std::string kvxOptionMainViewController::httpKeyFor(const ui::View& view) const {
  auto f = optionHomeFields(entryFor(view));
  return f.size() >= 4 ? f[3] : std::string();
}

// Loads a web page the first time and afterwards only runs the script in it, so returning to a
// page does not fetch it anew. Without a key nothing happens at all, not even the script.
void kvxOptionMainViewController::loadWebPage(ui::View& view, const std::string& key, const std::string& script) {
  auto* web = dynamic_cast<kvxHTTPWebView*>(&view);
  if (!web || key.empty()) return;
  auto shown = kvxperformSelector(&view, ns::Value("nsURL"));
  if (shown && !shown->stringValue().empty()) {
    web->kvxStringByEvaluatingJavaScriptFromString(script);
    return;
  }
  web->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl(kvxAppHttpString(key)));
}

// May run more than once: the picker, buttons, pages and tag bar are created on the first pass and
// found again later, while the configuration is read and the frames are set on each pass. Empty
// bounds end it early, before anything is made.
void kvxOptionMainViewController::LoadLayoutView() {
  auto base = kvxBaseView();
  cg::Rect bounds = kvxBounds();
  if (!base || bounds.size.width <= 0 || bounds.size.height <= 0) return;
  auto me = std::dynamic_pointer_cast<kvxOptionMainViewController>(shared_from_this());
  std::weak_ptr<kvxOptionMainViewController> weak = me;

  onSetKvxTitleView(nsTitle().empty() ? std::string("个股期权") : nsTitle(), 257);
  auto title = kvxTitleView();
  cg::Rect tf = title ? title->frame() : cg::Rect(0, 0, bounds.size.width, 64);
  if (title && title->firstBtn()) title->firstBtn()->setHidden(bHiddenLeftIcon);
  ui::Button* fourth = title ? title->fourthBtn().get() : nullptr;

  if (!titleView) {
    titleView = std::make_shared<kvxOptionTTypeTitle>();
    titleView->setKvxdelegate(std::static_pointer_cast<kvxOptionTTypeTitleDelegate>(me));
    titleView->setHidden(true);
    base->addSubview(titleView);
  }
  // Leaves 60 points free at each end of the bar for its buttons: a bar 375 wide gives a picker
  // 255 wide, starting at 60.
  titleView->setFrame(cg::Rect(tf.origin.x + 60, tf.origin.y, tf.size.width - 120, tf.size.height));

  if (!btnEditUserStock && title) {
    btnEditUserStock = std::make_shared<ui::Button>();
    auto img = imageKvxNamed("KVXEditUserStock_Title.png");
    btnEditUserStock->setImage(img, ui::ControlStateNormal);
    btnEditUserStock->showsTouchWhenHighlighted = true;
    // The controller owns the button and the button owns this block; a strong capture would close
    // the circle and neither would be freed.
    btnEditUserStock->addTarget(btnEditUserStock.get(), [weak](ui::Control&, const ui::Event*) {
      if (auto s = weak.lock()) s->OnEditGGQQUserStock();
    }, ui::ControlEventTouchUpInside);
    cg::Size is = img ? img->size() : cg::Size(24, 24);
    // Without a fourth button the place is reckoned as a 44 by 44 square in the bar's lower right
    // corner: for a 375 by 64 bar that is x 331, y 20. The icon then starts at x 291, and one 24
    // high sits 10 points lower to be centred.
    cg::Rect fb = fourth ? fourth->frame() : cg::Rect(tf.size.width - 44, tf.size.height - 44, 44, 44);
    btnEditUserStock->setFrame(cg::Rect(fb.origin.x - 40, fb.origin.y + (fb.size.height - is.height) / 2, is.width, is.height));
    btnEditUserStock->setHidden(true);
    title->addSubview(btnEditUserStock);
  }
  // Despite its name this is the search button: its tap runs OnBtnSearch. The message menu hangs
  // on the title bar's fourth button below.
  if (!btnMessage) {
    btnMessage = std::make_shared<ui::Button>();
    auto img = imageKvxNamed("KVXnavbarsearch.png");
    btnMessage->setImage(img, ui::ControlStateNormal);
    btnMessage->setTag(3302);
    btnMessage->addTarget(btnMessage.get(), [weak](ui::Control&, const ui::Event*) {
      if (auto s = weak.lock()) s->OnBtnSearch();
    }, ui::ControlEventTouchUpInside);
    cg::Size is = img ? img->size() : cg::Size(24, 24);
    cg::Rect fb = fourth ? fourth->frame() : cg::Rect(tf.size.width - 44, tf.size.height - 44, 44, 44);
    btnMessage->setFrame(cg::Rect(fb.origin.x - is.width + 10, fb.origin.y, is.width, is.height));
    base->addSubview(btnMessage);
  }
  if (fourth) {
    fourth->setBackgroundImage(nullptr, ui::ControlStateNormal);
    fourth->setBackgroundImage(imageKvxNamed("kvxTitleMessage.png"), ui::ControlStateNormal);
    // Clears the touch handlers first, because a second layout pass would otherwise add another
    // and one tap would call OnShowMessage twice.
    fourth->removeTarget(nullptr, ui::ControlEventTouchUpInside);
    fourth->addTarget(fourth, [weak](ui::Control&, const ui::Event*) {
      if (auto s = weak.lock()) s->OnShowMessage();
    }, ui::ControlEventTouchUpInside);
    fourth->setHidden(false);
  }

  // The configuration, the white theme's own first.
  std::string name = nsPlistName;
  // Theme 1 reads the name with "+1" appended and theme 0 the bare name. If the load yields
  // nothing, the settings are empty and the defaults below apply.
  if (kvxCurrentThemeIndex() > 0) name = nsPlistName + "+" + std::to_string(kvxCurrentThemeIndex());
  ns::Dictionary settings = kvxLoadDictionaryPlist(name).value_or(ns::Dictionary());
  // A missing key and an empty string both count as not set and give the default.
  auto number = [&](const char* key, int64_t def) {
    const ns::Value* v = optionHomeSetting(settings, key);
    return v && !v->stringValue().empty() ? v->integerValue() : def;
  };
  std::vector<std::string> items;
  if (const ns::Value* l = optionHomeSetting(settings, "reportsettings"); l && l->isArray())
    for (const auto& e : l->array()) items.push_back(e.stringValue());
  if (items.empty()) items = DefaultItems();
  // Stored before the pages are made, since entryFor and OnRequestData(pageId) look pages up in
  // this list.
  ayData = items;
  fTagHeight = static_cast<double>(number("tagheight", 30));
  // A configured height below 10 becomes 30, so a setting of 0 does not remove the bar. Fewer than
  // two entries does: the height is then 0 and the bar is hidden further down.
  if (fTagHeight < 10) fTagHeight = 30;
  if (items.size() < 2) fTagHeight = 0;
  // This is a position in the entry list counted from 0, not a page id.
  int64_t defaultSelect = number("defaultselect", 0);

  if (!pLine) {
    pLine = std::make_shared<ui::View>();
    pLine->setBackgroundColor(kvxThemeBorderColorGrid());
    base->addSubview(pLine);
  }
  pLine->setFrame(cg::Rect(bounds.origin.x, -1, bounds.size.width, 1));

  double top = tf.origin.y + tf.size.height;
  // The pages fill what is left between title bar and tag bar, less one point: for 375 by 667 with
  // a 64 title and a 30 tag bar the height is 667 - 64 - 30 - 1 = 572. The clamp keeps a very low
  // screen from giving a negative height.
  cg::Rect page(bounds.origin.x, top, bounds.size.width, std::max(0.0, bounds.size.height - top - fTagHeight - 1));
  int64_t shown = -1;
  auto self = std::static_pointer_cast<KVXUIBaseViewController>(me);
  for (size_t i = 0; i < items.size(); ++i) {
    auto f = optionHomeFields(items[i]);
    if (f.size() < 3) continue;
    int64_t id = ns::textIntegerValue(f[1]);
    const std::string& cls = f[2];
    // A page made on an earlier pass is found by its tag and only gets a new frame. Ids must
    // therefore differ between entries: two with the same id would share one view.
    ui::View* view = base->viewWithTag(id + kViewTagOffset);
    if (!view) view = base->viewWithTag(id + kPlaceholderTagOffset);
    if (!view) {
      std::shared_ptr<ui::View> made;
      if (!cls.empty()) made = std::dynamic_pointer_cast<ui::View>(kvxCreateObject(cls));
      if (!made) {
        made = std::make_shared<kvxOptionHomeEmptyPage>();
        made->setTag(id + kPlaceholderTagOffset);
      } else {
        made->setTag(id + kViewTagOffset);
      }
      // Each kind of page has its own way back to this controller: trade pages get the message id
      // and a delegate, web and quote pages a delegate and swiping.
      if (auto trade = std::dynamic_pointer_cast<kvxBaseTradeView>(made)) {
        trade->nMsgType = id;
        trade->delegate = std::static_pointer_cast<kvxBaseTradeViewDelegate>(me);
      } else if (auto web = std::dynamic_pointer_cast<kvxHTTPWebView>(made)) {
        kvxperformSelector(made.get(), ns::Value("setBAddSwipe:"), ns::Value(true));
        web->setKvxDelegate(std::static_pointer_cast<kvxHTTPWebViewDelegate>(me));
      } else if (auto hq = std::dynamic_pointer_cast<kvxHqBaseView>(made)) {
        hq->setKvxdelegate(std::static_pointer_cast<kvxHqBaseViewDelegate>(me));
        hq->setBAddSwipe(true);
        // Quote pages start silent. Requests are switched on when a page is shown or the screen
        // appears, so hidden pages do not ask for data.
        hq->onSetViewRequest(false);
      }
      made->setFrame(page);
      base->addSubview(made);
      ayViews.push_back(made);
      view = made.get();
      // Only the page that opens first loads its address now. The others load when they are first
      // chosen, through loadWebPage.
      if (static_cast<int64_t>(i) == defaultSelect && f.size() >= 4 && !f[3].empty())
        if (auto* web = dynamic_cast<kvxHTTPWebView*>(view))
          web->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl(kvxAppHttpString(f[3])));
    } else {
      view->setFrame(page);
    }
    if (static_cast<int64_t>(i) == defaultSelect) {
      shown = static_cast<int64_t>(i);
      view->setHidden(false);
      // The index is looked up in ayViews rather than taken from i, because skipped entries have
      // no view and the two positions can then differ.
      auto it = std::find_if(ayViews.begin(), ayViews.end(), [&](const auto& v) { return v.get() == view; });
      nCurrentIndex = it == ayViews.end() ? 0 : it - ayViews.begin();
    } else {
      view->setHidden(true);
    }
  }

  // Entries, colours and the first selection are given to the bar once, at its creation. Later
  // passes change its frame and visibility only.
  if (!kvxTagView) {
    kvxTagView = std::make_shared<KVXTagView>();
    // shown is still -1 when the configured default matches no usable entry; the first tag is
    // selected then.
    kvxTagView->nDefaultSelectIndex = std::max<int64_t>(shown, 0);
    kvxTagView->ayData = items;
    kvxTagView->bSelectAllBack = number("tagselall", 0) > 0;
    if (const ns::Value* c = optionHomeSetting(settings, "tagselcolor"); c && !c->stringValue().empty())
      kvxTagView->clSelText = colorWithKvxRGBStr(c->stringValue());
    if (const ns::Value* c = optionHomeSetting(settings, "tagbackcolor"); c && !c->stringValue().empty())
      kvxTagView->clBackground = colorWithKvxRGBStr(c->stringValue());
    kvxTagView->setDelegate(std::static_pointer_cast<kvxTagViewDelegate>(me));
    base->addSubview(kvxTagView);
  }
  kvxTagView->setFrame(cg::Rect(bounds.origin.x, bounds.size.height - fTagHeight, bounds.size.width, fTagHeight));
  kvxTagView->setHidden(fTagHeight <= 0);

  // Pages were added after the title parts and would cover them. The last view brought forward
  // lies on top, so the picker has to follow the title bar.
  if (title) base->bringSubviewToFront(title.get());
  base->bringSubviewToFront(titleView.get());
  // The picker belongs to the board, wherever the board sits among the pages.
  titleView->setHidden(!boardIsCurrent());
  applyTitleText();
  base->bringSubviewToFront(btnMessage.get());
  // Serves a page request that came before the tag bar existed. The value is reset to 0 before the
  // call, so the next layout pass does not switch pages again.
  if (int64_t pending = std::exchange(pendingPage_, 0)) OnRequestData(pending);
}

// Gives null for an index outside the list, for instance before the pages are built; callers must
// check.
ui::View* kvxOptionMainViewController::currentPage() const {
  if (nCurrentIndex < 0 || nCurrentIndex >= static_cast<int64_t>(ayViews.size())) return nullptr;
  return ayViews[static_cast<size_t>(nCurrentIndex)].get();
}

bool kvxOptionMainViewController::boardIsCurrent() const {
  ui::View* page = currentPage();
  return page && page->tag() == kBoardTag;
}

// Returning false refuses the tap.
std::optional<bool> kvxOptionMainViewController::kvxTagView_willSelectOnClick(KVXTagView&, ui::Button* button, int64_t) {
  if (!button) return false;
  int64_t id = button->tag();
  // The options account's pages past its trade page ask its login first.
  if (id <= 17601 || kvxAccountKindOf(id) != kvxAccountKind::Option) return true;
  if (KVXUserInfoDeal::IsHaveTradeLogin(64)) return true;
  auto me = std::dynamic_pointer_cast<ns::Object>(shared_from_this());
  // Either login route ends in false, so this tap does not change the page itself; the id goes
  // along with the login.
  if (KVXUIBaseVCMsg::SystermLogin(id, ns::Value(), ns::Value(), me, false)) return false;
  KVXUIBaseVCMsg::kvxTradeLogin(id, ns::Value(int64_t{0}), ns::Value(int64_t{0}), 8, me);
  return false;
}

// Shows one page and matches the picker to it, but neither hides the other pages nor sets the
// title text. The caller does both.
void kvxOptionMainViewController::showPage(ui::View& view, bool request) {
  view.setHidden(false);
  if (request) optionHomeRequest(&view, true);
  if (view.tag() == kBoardTag) {
    OnRequestTTypeData(false);
    titleView->setHidden(false);
  } else {
    titleView->setHidden(true);
  }
}

// Walks all pages so that one pass shows the chosen one and hides and silences the rest. Taps from
// another bar or without a button are ignored.
void kvxOptionMainViewController::kvxTagView_OnButtonClick(KVXTagView& bar, ui::Button* button, int64_t index) {
  if (&bar != kvxTagView.get() || !button) return;
  int64_t target = button->tag() + kViewTagOffset;
  for (size_t i = 0; i < ayViews.size(); ++i) {
    ui::View& v = *ayViews[i];
    if (v.tag() == target) {
      // The edit and search buttons take turns: on page 12102 the edit button shows, elsewhere the
      // search button.
      if (btnEditUserStock) btnEditUserStock->setHidden(button->tag() != 12102);
      if (btnMessage) btnMessage->setHidden(button->tag() == 12102);
      // Has to run before nCurrentIndex is updated, as the comparison tells a change of page from
      // a second tap on the same tag, which reloads nothing. The page may name its own script;
      // otherwise "GoBackOnLoad();" is run.
      if (index != nCurrentIndex) loadWebPage(v, httpKeyFor(v), kvxperformSelector(&v, ns::Value("strJsGoBack")).value_or(ns::Value("GoBackOnLoad();")).stringValue());
      nCurrentIndex = static_cast<int64_t>(i);
      showPage(v, true);
      // The board is left out because its security comes from the picker.
      if (v.tag() != kBoardTag) optionHomeStockCode(&v, "1", true);
      applyTitleText();
    } else {
      v.setHidden(true);
      optionHomeRequest(&v, false);
    }
  }
  if (auto base = kvxBaseView()) kvxUIVCBaseView::OnCloseKeybord(*base);
}

// Turns a page id into a position for the tag bar: among the default entries 12030 is position 2.
// Before the bar exists the id is kept, a later call replacing an earlier one. An id that no entry
// has is ignored.
void kvxOptionMainViewController::OnRequestData(int64_t pageId) {
  int64_t index = -1;
  for (size_t i = 0; i < ayData.size() && index < 0; ++i) {
    auto f = optionHomeFields(ayData[i]);
    if (f.size() >= 3 && ns::textIntegerValue(f[1]) == pageId) index = static_cast<int64_t>(i);
  }
  if (!kvxTagView) {
    pendingPage_ = pageId;
    return;
  }
  if (index >= 0) kvxTagView->kvxTagView_setSelectIndex(index);
}

std::optional<bool> kvxOptionMainViewController::kvxOnSwipe(ui::GestureRecognizer& recogniser, ui::View& view) {
  auto* swipe = dynamic_cast<ui::SwipeGestureRecognizer*>(&recogniser);
  // Any other recogniser gives direction 0, which kvxOnSwipeDirection ignores.
  kvxOnSwipeDirection(swipe ? swipe->direction : 0, view);
  return true;
}

std::optional<bool> kvxOptionMainViewController::kvxOnSwipe_andView(ui::SwipeGestureRecognizer& recogniser,
                                                                    kvxHTTPWebView& view) {
  kvxOnSwipeDirection(recogniser.direction, view);
  return true;
}

void kvxOptionMainViewController::kvxOnSwipeDirection(unsigned direction, ui::View& view) {
  if (!kvxTagView || ayViews.empty()) return;
  auto it = std::find_if(ayViews.begin(), ayViews.end(), [&](const auto& v) { return v.get() == &view; });
  if (it == ayViews.end()) return;
  // Wraps at both ends. With four pages, left from 3 gives (3 + 1) % 4 = 0 and right from 0 gives
  // (0 - 1 + 4) % 4 = 3; without the added n the remainder would be -1.
  int64_t n = static_cast<int64_t>(ayViews.size()), i = it - ayViews.begin(), next;
  if (direction == ui::SwipeLeft) next = (i + 1) % n;
  else if (direction == ui::SwipeRight) next = (i - 1 + n) % n;
  else return;
  // The position in ayViews is used as the tag position here, so both lists must run in step. The
  // slide starts only if the bar accepts the selection.
  if (kvxTagView->kvxTagView_setSelectIndex(next))
    showWithAnimation(&view, ayViews[static_cast<size_t>(next)].get(), direction, next);
}

// Slides the new page in from the side the finger came from while the old one leaves the other
// way: on a swipe left at width 375 the new page moves from 375 to 0 and the old one from 0 to
// -375. With a single page both are the same view and nothing moves.
void kvxOptionMainViewController::showWithAnimation(ui::View* oldView, ui::View* newView, unsigned direction,
                                                    int64_t index) {
  if (!oldView || !newView || oldView == newView) return;
  bool left = direction == ui::SwipeLeft;
  cg::Rect place = newView->frame(), oldPlace = oldView->frame();
  double w = place.size.width;
  newView->setFrame(cg::Rect(place.origin.x + (left ? w : -w), place.origin.y, w, place.size.height));
  newView->setHidden(false);
  // Both pages must be visible during the slide; the old one is hidden when it ends.
  oldView->setHidden(false);
  optionHomeRequest(oldView, false);
  // The blocks run after this function has returned, when the pages or the screen may be gone, so
  // each is locked again before use.
  std::weak_ptr<ui::View> oldWeak = std::static_pointer_cast<ui::View>(oldView->shared_from_this());
  std::weak_ptr<ui::View> newWeak = std::static_pointer_cast<ui::View>(newView->shared_from_this());
  std::weak_ptr<kvxOptionMainViewController> weak =
      std::dynamic_pointer_cast<kvxOptionMainViewController>(shared_from_this());
  ui::View::animate(
      0.2,
      [=] {
        if (auto n = newWeak.lock()) n->setFrame(place);
        if (auto o = oldWeak.lock())
          o->setFrame(cg::Rect(oldPlace.origin.x + (left ? -w : w), oldPlace.origin.y, w, oldPlace.size.height));
      },
      [=](bool) {
        auto s = weak.lock();
        if (auto o = oldWeak.lock()) {
          // Puts the old page back in its normal place before hiding it, or it would still lie off
          // screen when shown next. This happens even if the controller is gone.
          o->setFrame(oldPlace);
          o->setHidden(true);
        }
        auto n = newWeak.lock();
        if (!s || !n) return;
        // Requests start after the slide, not during it.
        optionHomeRequest(n.get(), true);
        if (n->tag() == kBoardTag) {
          s->OnRequestTTypeData(false);
          s->titleView->setHidden(false);
        } else {
          optionHomeStockCode(n.get(), kvxUserStock::GetNSGGQQUserStock(), true);
          s->titleView->setHidden(true);
        }
        // Follows the change of the picker's visibility above, which decides whether the title
        // text shows.
        s->applyTitleText();
        std::string key = s->httpKeyFor(*n);
        if (dynamic_cast<kvxHTTPWebView*>(n.get()) && !key.empty()) s->loadWebPage(*n, key, "GoBackOnLoad();");
      });
  // Set without waiting for the completion block, so code that asks for the current page during
  // the slide gets the new one.
  nCurrentIndex = index;
}

// First load and refresh differ in their request number, which OnCommNotify reads back from the
// answer. Each caller here needs a page to exist, and the picker is made before the pages, so it
// is there when the answer comes.
void kvxOptionMainViewController::OnRequestTTypeData(bool refresh) {
  ns::Dictionary d = kvxOptionUnderlyingRequest(*this, refresh ? kvxOptionUnderlyingRefresh : kvxOptionUnderlyingFirstLoad);
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("20410", d);
}

// Takes an answer only if action, receiver key and request number all belong to this screen's
// underlying request. Others are left alone, and the return value is 1 in either case.
std::optional<uint64_t> kvxOptionMainViewController::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || answer->GetAction() != 20410) return 1;
  auto reqno = answer->GetByName("Reqno");
  int32_t number = kvxReqnoNumber(reqno);
  if (kvxReqnoCallerKey(reqno) != kvxReceiverKey() ||
      (number != kvxOptionUnderlyingFirstLoad && number != kvxOptionUnderlyingRefresh) ||
      !answer->IsIphoneKey(kvxReceiverKey(), number))
    return 1;
  auto shown = kvxOptionUnderlyingRowsShown(*answer, bStopHqRequest);
  if (!shown) return 1;
  ns::Array rows = std::move(*shown);
  // Must be read before the new rows go in. A refresh of a filled picker then just updates its
  // rows, while a first load or the first data also passes the selection on to the page.
  bool had = titleView->isHaveData();
  titleView->setStockData(rows);
  if (!had || number == kvxOptionUnderlyingFirstLoad) kvxSetOptionHQListStockCode();
  return 1;
}

// The refresh tick, not the page switch of the same name. Bit 0 of wParam decides: 3 refreshes, 2
// does not.
std::optional<uint64_t> kvxOptionMainViewController::OnRequestData(uint64_t wParam, uint64_t) {
  if (!(wParam & 1)) return 1;
  std::weak_ptr<kvxOptionMainViewController> weak =
      std::dynamic_pointer_cast<kvxOptionMainViewController>(shared_from_this());
  // The tick may come on the channel's queue; the board, not a page index, is refreshed.
  gcd::async(gcd::mainQueue(), [weak] {
    if (auto s = weak.lock(); s && s->boardIsCurrent() && !s->bStopHqRequest) s->OnRequestTTypeData(true);
  });
  return 1;
}

std::optional<bool> kvxOptionMainViewController::kvxOptionTTypeTitle_didSelectWithData(kvxOptionTTypeTitle&,
                                                                                       const ns::Dictionary&) {
  kvxSetOptionHQListStockCode();
  return true;
}

// Hands the picked underlying to the current page. Nothing happens without a selection or a page.
void kvxOptionMainViewController::kvxSetOptionHQListStockCode() {
  auto entry = titleView ? titleView->GetCurrentSelectData() : std::nullopt;
  if (!entry) return;
  std::string code;
  if (const ns::Value* v = optionHomeSetting(*entry, "Stock_Code")) code = v->stringValue();
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode(code);
  ui::View* page = currentPage();
  if (!page) return;
  std::string own;
  if (auto s = std::dynamic_pointer_cast<kvxStockInfo>(pStockInfo())) own = s->stockCode();
  auto* hq = dynamic_cast<kvxHqBaseView*>(page);
  // A page that is not a quote page, or has no security yet, always gets the code. One that has a
  // security is skipped when the picked code equals the screen's own, ignoring case.
  bool noCode = !hq || !hq->pStockInfo || hq->pStockInfo->stockCode().empty();
  if (!noCode && ns::equalsIgnoreCase(code, own)) return;
  if (auto* board = dynamic_cast<kvxOptionHQTableView*>(page)) {
    // The order matters: old rows go first, then the security is set, and RequestDate comes last
    // because it asks for the months of the security just set.
    board->clearData();
    board->setPStockInfo(stock);
    board->RequestDate();
    return;
  }
  // The same three steps in the same order for other page classes, by selector.
  optionHomeTell(page, "clearData", {});
  optionHomeTell(page, "setPStockInfo:", {ns::Value(std::static_pointer_cast<ns::Object>(stock))});
  optionHomeTell(page, "RequestDate", {});
}

// Opens the menu of risk notices below the message button. The "kvxValue" of each entry comes back
// in kvxPopMenuListView_didSelectAtIndex, where it picks the address, so a new entry needs a key
// there too.
void kvxOptionMainViewController::OnShowMessage() {
  auto title = kvxTitleView();
  ui::Button* fourth = title ? title->fourthBtn().get() : nullptr;
  if (!fourth) return;
  auto entry = [](const char* t, int64_t v) {
    ns::Dictionary d;
    d.set(kvxPopMenuTitle, t);
    d.set("kvxValue", v);
    return ns::Value(std::move(d));
  };
  ns::Array items{entry("今日风险提醒", 17668), entry("合约变更提醒", 17669), entry("历史风险提醒", 17670)};
  cg::Rect anchor(getkvxwindowx(*fourth, nullptr), getkvxwindowy(*fourth, nullptr) - 10, fourth->frame().size.width,
                  fourth->frame().size.height);
  kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(anchor, weak_from_this(), items, -1, 150, 44, 15);
}

void kvxOptionMainViewController::kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView& menu, int64_t index,
                                                                      const ns::Value& data) {
  // The cancel button reports a negative index.
  if (index < 0) return;
  // A row of the list comes without data: the chosen entry is the menu's selection.
  const ns::Value entry = data.isNull() ? menu.GetCurrentSelectData() : data;
  int64_t value = 0;
  if (const ns::Dictionary* d = entry.ifDictionary())
    if (const ns::Value* v = d->find("kvxValue")) value = v->integerValue();
  const char* key = value == 17668 ? "kvxurl_ggqq_todayrisk"
                    : value == 17669 ? "kvxurl_ggqq_contactrisk"
                    : value == 17670 ? "kvxurl_ggqq_hisrisk"
                                     : "";
  std::string path = *key ? kvxAppHttpString(key) : std::string();
  // The number and the address travel in one string: 17669 gives "17669/?url=" with the path
  // behind it, then "&&fullscreen=1&&secondtype=9".
  KVXUIBaseVCMsg::OnMsg(3102, ns::Value(std::to_string(value) + "/?url=" + path + "&&fullscreen=1&&secondtype=9"),
                        ns::Value());
}

// Runs on a push notification and only swaps the button's picture. A badge of 1 and one of 5 both
// show "kvxTitleMessage+1.png".
void kvxOptionMainViewController::GetMessage() {
  auto title = kvxTitleView();
  ui::Button* fourth = title ? title->fourthBtn().get() : nullptr;
  if (!fourth) return;
  bool badge = ui::Application::shared().applicationIconBadgeNumber() > 0;
  fourth->setBackgroundImage(imageKvxNamed(badge ? "kvxTitleMessage+1.png" : "kvxTitleMessage.png"),
                             ui::ControlStateNormal);
}

void kvxOptionMainViewController::OnBtnSearch() { KVXUIBaseVCMsg::OnMsg(12035, ns::Value(""), ns::Value("")); }

void kvxOptionMainViewController::OnToolbarMenuClick(ui::Button& button) {
  // The same tag as the search button made in LoadLayoutView, so a tool bar button carrying it
  // acts alike.
  if (button.tag() == 3302) OnBtnSearch();
}

void kvxOptionMainViewController::OnEditGGQQUserStock() {
  KVXUIBaseVCMsg::OnMsg(10110, ns::Value(""), ns::Value(""));
}

void kvxOptionMainViewController::OnRightItem() { KVXUIBaseVCMsg::OnMsg(12330, ns::Value(""), ns::Value("")); }

void kvxOptionMainViewController::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  auto me = std::dynamic_pointer_cast<kvxOptionMainViewController>(shared_from_this());
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->addObj(me);
  cg::Rect b = kvxBounds();
  double titleH = kvxTitleView() ? kvxTitleView()->frame().size.height : 0;
  for (auto& v : ayViews) {
    // Hidden pages keep their old frame and stay silent; the visible one is refitted between the
    // bars and asked for fresh data.
    if (v->isHidden()) continue;
    v->setFrame(cg::Rect(b.origin.x, b.origin.y + titleH, b.size.width,
                         std::max(0.0, b.size.height - titleH - fTagHeight - 1)));
    optionHomeRequest(v.get(), true);
    if (v->tag() == kBoardTag) OnRequestTTypeData(false);
    else optionHomeStockCode(v.get(), kvxUserStock::GetNSGGQQUserStock(), true);
  }
}

void kvxOptionMainViewController::viewWillDisappear(bool animated) {
  KVXUIBaseViewController::viewWillDisappear(animated);
  auto me = std::dynamic_pointer_cast<kvxOptionMainViewController>(shared_from_this());
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->removeObj(me);
  // Hidden pages are stopped too, so none goes on requesting while the screen is covered. Pages
  // other than the board also get the current user list, with the request flag off.
  for (auto& v : ayViews) {
    optionHomeRequest(v.get(), false);
    if (v->tag() != kBoardTag) optionHomeStockCode(v.get(), kvxUserStock::GetNSGGQQUserStock(), false);
  }
}

// Makes the screen available by class name, with the setters a caller needs when it knows only
// that name.
void kvxRegisterOptionHome() {
  const char* cls = "kvxOptionMainViewController";
  kvxRegisterClass(cls, "KVXUIBaseViewController", [] { return std::make_shared<kvxOptionMainViewController>(); });
  auto home = [](ns::Object& o) -> kvxOptionMainViewController& { return static_cast<kvxOptionMainViewController&>(o); };
  // The name is read in LoadLayoutView, so it has to be set before the layout that should use it.
  kvxRegisterSelector(cls, "setNsPlistName:", [=](ns::Object& o, const ns::Array& a) {
    home(o).nsPlistName = a.empty() ? "" : a[0].stringValue();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setNsTitle:", [=](ns::Object& o, const ns::Array& a) {
    home(o).setTitle(a.empty() ? "" : a[0].stringValue());
    return ns::Value();
  });
  // May be sent before the screen is laid out; the page id then waits in pendingPage_. A call
  // without an argument passes 0, which there means that nothing is waiting.
  kvxRegisterSelector(cls, "OnRequestData:", [=](ns::Object& o, const ns::Array& a) {
    home(o).OnRequestData(a.empty() ? int64_t{0} : a[0].integerValue());
    return ns::Value();
  });
}
