/*
 * Builds a screen of tabs from "title|number|class|page" strings and keeps the chosen tab's view
 * in front. LoadLayoutView tags each tab view with its number plus kViewTagOffset, and that sum
 * ties together a bar button, an entry in ayData and a view in ayViews. Taps, swipes and selection
 * by number go through the bar to kvxTagView_OnButtonClick, which shows one view and hides the
 * others; a lone tab is handled directly in OnRequestData. Views are addressed by selector name,
 * so the tab classes need no common base. kvxRegisterTradeHomeScreens has to run before the screen
 * or its forms can be made by class name.
 */
#include "kvxStockTradeViewController.h"
#include "kvxTradeTabSlide.h"
#include "kvxSuitableManage.h"

#include <algorithm>

#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseView.h"
#include "KVXUIMessageBox.h"
#include "PLWAStockTradeViewController.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "kvxBaseTradeView.h"
#include "kvxJYLoginInfo.h"
#include "kvxResourcePath.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxStockBuySellViewNew.h"
#include "kvxThemeColor.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIVCBaseView.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Controls.h"
#include "kvxTradeTabBar.h"

namespace {

const char* kHomeLoginStateChanged = "KVXNotifi_ChangeLoginState";

// Empty fields are kept: "丙|20003||" has an empty class field and gets a placeholder, while
// "短|20005" has only two fields and is skipped by the layout.
std::vector<std::string> homeFields(const std::string& entry) { return ns::componentsSeparatedByString(entry, "|"); }

// Keys match without regard to case. The result points into d, so it must not outlive that
// dictionary; null means the key is absent.
const ns::Value* homeOption(const ns::Dictionary& d, const std::string& key) {
  for (const auto& [k, v] : d)
    if (ns::equalsIgnoreCase(k, key)) return &v;
  return nullptr;
}

// A tab of a class that is not built here: an empty view that still carries the tab's tag.
class kvxTradeHomeUnbuiltTab : public ui::View {
 public:
  explicit kvxTradeHomeUnbuiltTab(std::string cls) : cls_(std::move(cls)) {}
  // Answers with the wanted class name, so checks by name, such as isSwapForm, treat this view as
  // the class it replaces.
  std::string className() const override { return cls_; }

 private:
  std::string cls_;
};

}  // namespace

kvxStockTradeViewController::~kvxStockTradeViewController() {
  // The observer was added under this pointer, and only if viewDidLoad ran, hence the flag.
  if (observing_) ns::NotificationCenter::defaultCenter().removeObserver(this);
  ayViews.clear();
  ayData.clear();
}

// The withdraw, position and query tabs are the native lists of those numbers (the hybrid
// site has no pages for them).
std::vector<std::string> kvxStockTradeViewController::OrdinaryTabs() {
  // The number serves both as the message number compared with nMsgType() and as the base of the
  // view's tag: 12310 + 30583 = 42893.
  return {"买入|12310|kvxStockBuySellViewNew", "卖出|12311|kvxStockBuySellViewNew", "撤单|12340|kvxTradeTabListView",
          "持仓|12342|kvxTradeTabListView", "查询|12303|kvxTradeTabListView"};
}

std::vector<std::string> kvxStockTradeViewController::CreditTabs() {
  return {"买入|15010|kvxStockBuySellViewNewRZRQ", "卖出|15011|kvxStockBuySellViewNewRZRQ",
          "撤单|15120|kvxTradeTabListView", "持仓|15001|kvxTradeTabListView"};
}

// Works in both directions: 15012 gives 15013 and 15013 gives 15012. A number outside the table,
// such as 12310, gives nullopt, and callers then keep the number they have.
std::optional<int64_t> kvxStockTradeViewController::SwapPartner(int64_t n) {
  static const std::pair<int64_t, int64_t> pairs[] = {{13010, 13011}, {13014, 13015}, {15010, 15011}, {15012, 15013}};
  for (const auto& [a, b] : pairs) {
    if (n == a) return b;
    if (n == b) return a;
  }
  return std::nullopt;
}

std::string kvxStockTradeViewController::TitleWithUser(const std::string& title, const std::string& userLine) {
  std::string t = title.empty() ? "委托交易" : title;
  // Without a user line the title stays bare, with no separator after it.
  if (userLine.empty()) return t;
  return t + "\\r\\n" + userLine;
}

void kvxStockTradeViewController::setFuctionID(const std::string& n) {
  // Empty text leaves the number as it was; if none was ever set, nFuctionID() goes on falling
  // back to nMsgType().
  if (!n.empty()) nFuctionID_ = ns::textIntegerValue(n);
}

void kvxStockTradeViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  if (!observing_) {
    // The callback holds the controller weakly. A strong reference would keep it alive through the
    // notification center, and the destructor that removes the observer would never run.
    std::weak_ptr<kvxStockTradeViewController> weak =
        std::static_pointer_cast<kvxStockTradeViewController>(shared_from_this());
    ns::NotificationCenter::defaultCenter().addObserver(
        this,
        [weak](const ns::Notification& n) {
          if (auto s = weak.lock()) s->kvxLoginStateChanged(n.object.stringValue());
        },
        kHomeLoginStateChanged);
    observing_ = true;
  }
  bFirstLoad = true;
}

void kvxStockTradeViewController::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  // The first appearance only clears the flag. Later ones, such as coming back from a pushed
  // screen, switch requests on again and refresh the view that is not hidden.
  if (bFirstLoad) {
    bFirstLoad = false;
    return;
  }
  for (auto& v : ayViews)
    if (!v->isHidden()) {
      kvxperformSelector(v.get(), ns::Value("onSetViewRequest:"), ns::Value(true));
      kvxperformSelector(v.get(), ns::Value("setStockCode:Request:"), ns::Value("1"), ns::Value(true));
    }
}

void kvxStockTradeViewController::viewDidDisappear(bool animated) {
  KVXUIBaseViewController::viewDidDisappear(animated);
  // Hidden views are told as well, so no tab is left with requests switched on while the screen is
  // away; viewWillAppear switches on only the shown one.
  for (auto& v : ayViews) {
    kvxperformSelector(v.get(), ns::Value("onSetViewRequest:"), ns::Value(false));
    kvxperformSelector(v.get(), ns::Value("setStockCode:Request:"), ns::Value("1"), ns::Value(false));
  }
}

// Only these forms have their number swapped between partners; the ordinary kvxStockBuySellViewNew
// keeps the number of its entry.
bool kvxStockTradeViewController::isSwapForm(const ui::View& view) const {
  std::string c = view.className();
  return c == "kvxStockBuySellViewNewRZRQ" || c == "kvxSBTradeBuySellViewNew";
}

// Goes back from a view's tag to its entry: tag 42893 finds the entry numbered 12310. With no
// match the result is empty, which loadWebTab ignores because it has fewer than four fields.
std::string kvxStockTradeViewController::entryFor(const ui::View& view) const {
  for (const auto& e : ayData) {
    auto f = homeFields(e);
    if (f.size() >= 3 && ns::textIntegerValue(f[1]) + kViewTagOffset == view.tag()) return e;
  }
  return "";
}

// Web tabs are told by name: the page view comes with the web layer.
void kvxStockTradeViewController::loadWebTab(ui::View& view, const std::string& entry, bool selected, bool reselect) {
  auto f = homeFields(entry);
  // A page needs a fourth field. A tab that is not selected loads nothing, so at layout only the
  // selected web tab fetches its page and the others wait until they are first shown.
  if (view.className() != "kvxWebView" || f.size() < 4 || f[3].empty() || !selected) return;
  auto shown = kvxperformSelector(&view, ns::Value("nsURL"));
  // A page that already has a URL is kept and only runs its go-back script. Loading it again would
  // throw away the page's state.
  if (reselect && shown && !shown->stringValue().empty()) {
    kvxperformSelector(&view, ns::Value("kvxStringByEvaluatingJavaScriptFromString:"), ns::Value("GoBackOnLoad();"));
    return;
  }
  std::string path;
  // A "url" option takes precedence over the entry's own page. It is percent-decoded, or used as
  // given if decoding fails.
  if (const ns::Value* u = homeOption(dictOption(), "url"); u && !u->stringValue().empty())
    path = ns::percentDecode(u->stringValue()).value_or(u->stringValue());
  else
    path = kvxAppHttpString(f[3]);
  kvxperformSelector(&view, ns::Value("setWebURL:"), ns::Value(kvxlocalHTTPServer::getLocalHttpUrl(path)));
}

// Missing options are sent as empty text, so the view gets both calls whenever it is shown.
void kvxStockTradeViewController::tellShown(ui::View& view) {
  const ns::Dictionary& o = dictOption();
  const ns::Value* acc = homeOption(o, "wtaccount");
  const ns::Value* type = homeOption(o, "wtaccounttype");
  kvxperformSelector(&view, ns::Value("setWTAccount:andAccountType:"), ns::Value(acc ? acc->stringValue() : ""),
                     ns::Value(type ? type->stringValue() : ""));
  kvxperformSelector(&view, ns::Value("setStockCode:"), ns::Value(nsStockCode));
}

void kvxStockTradeViewController::tellRequest(ui::View& view, bool request) {
  kvxperformSelector(&view, ns::Value("onSetViewRequest:"), ns::Value(request));
  // Switching requests off sends the first call only; the refresh belongs to switching on.
  if (request) kvxperformSelector(&view, ns::Value("setStockCode:Request:"), ns::Value("1"), ns::Value(true));
}

// May run more than once. Views found by tag are kept, with whatever was typed in them, and only
// get a new frame and visibility; the title, ayData and the positions are worked out afresh.
void kvxStockTradeViewController::LoadLayoutView() {
  auto base = kvxBaseView();
  cg::Rect bounds = kvxBounds();
  // Nothing has been created before this return, so a later call with a real size starts from a
  // clean state.
  if (!base || bounds.size.width <= 0 || bounds.size.height <= 0) return;
  auto me = std::static_pointer_cast<kvxStockTradeViewController>(shared_from_this());

  // Title with the login's user line.
  std::string title = nsTitle().empty() ? "委托交易" : nsTitle();
  std::string user = kvxJYLoginInfo::GetUserNameAndAccount(nStockTradeVCType == 1 ? 1 : 0).value_or("");
  // Saved only when there is a user, so a layout without a login keeps the line stored earlier.
  if (!user.empty()) ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(user), "strUserInfo");
  onSetKvxTitleView(TitleWithUser(title, user), 257);
  if (const ns::Value* code = homeOption(dictOption(), "stockcode"); code && !code->stringValue().empty())
    nsStockCode = code->stringValue();
  double titleH = kvxTitleView() ? kvxTitleView()->frame().size.height : 0;
  if (auto t = kvxTitleView()) {
    if (auto& b = t->fourthBtn()) {
      // The button is 60 wide and ends 5 points from the right edge: in a title 375 wide it spans
      // 310 to 370.
      b->setFrame(cg::Rect(t->frame().size.width - 65, b->frame().origin.y, 60, b->frame().size.height));
      b->setImage(nullptr, ui::ControlStateNormal);
      b->setBackgroundImage(nullptr, ui::ControlStateNormal);
      b->setTitle(std::string("退出登录"), ui::ControlStateNormal);
      if (auto* l = b->titleLabel()) l->setFont(cg::Font::named("HelveticaNeue", 14));
      std::weak_ptr<kvxStockTradeViewController> weak = me;
      // Earlier targets go first. Otherwise each further layout would add one more, and a single
      // tap would ask for the logout several times.
      b->removeTarget(nullptr, ui::ControlEventTouchUpInside);
      b->addTarget(b.get(), [weak](ui::Control&, const ui::Event*) {
        if (auto s = weak.lock()) s->OnRightItem();
      }, ui::ControlEventTouchUpInside);
      b->setHidden(!ShowTitleRightButton());
    }
  }

  // The tab list.
  ns::Dictionary settings = kvxLoadDictionaryPlist(nsPlistName).value_or(ns::Dictionary());
  std::vector<std::string> list;
  if (const ns::Value* l = settings.find("stocklistsetting"); l && l->isArray())
    for (const auto& e : l->array()) list.push_back(e.stringValue());
  if (list.empty()) list = OrdinaryTabs();
  // Function 15012 replaces even a list that came from the settings file.
  if (nFuctionID() == 15012) list = CreditTabs();
  ayData = list;
  auto number = [&](const char* key) {
    const ns::Value* v = settings.find(key);
    return v ? v->integerValue() : 0;
  };
  double tagH = list.size() >= 2 && !bHiddenTagView ? static_cast<double>(number("tagheight")) : 0;
  // The default of 40 applies only when the settings have no "tagheight"; an explicit 0 keeps the
  // bar hidden. A single tab or bHiddenTagView gives no bar either way.
  if (tagH <= 0 && list.size() >= 2 && !bHiddenTagView && !settings.find("tagheight")) tagH = 40;
  cg::Rect tagFrame(0, titleH, bounds.size.width, tagH);
  // With bounds 667 high, a title of 64 and a bar of 40, the tabs start at 104 and are 563 high.
  // The max keeps the height from going negative when the title and bar fill the screen.
  cg::Rect content(0, titleH + tagH, bounds.size.width, std::max(0.0, bounds.size.height - titleH - tagH));
  if (!pLine) {
    pLine = std::make_shared<ui::View>();
    pLine->setBackgroundColor(kvxThemeBorderColorGrid());
    base->addSubview(pLine);
  }
  pLine->setFrame(cg::Rect(0, titleH + tagH, bounds.size.width, 1));
  // A missing setting reads as 0, so the line shows only when the settings ask for it.
  pLine->setHidden(number("hassepline") < 1);

  int64_t selected = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    auto f = homeFields(list[i]);
    if (f.size() < 3) continue;
    int64_t m = ns::textIntegerValue(f[1]);
    const std::string& cls = f[2];
    // An entry without a class still takes a place in ayViews. Its tag uses another offset, 20003
    // + 26232 = 46235, so a lookup for a real tab of that number does not find it.
    if (cls.empty()) {
      if (!base->viewWithTag(m + kPlaceholderTagOffset)) {
        auto p = std::make_shared<ui::View>();
        p->setTag(m + kPlaceholderTagOffset);
        base->addSubview(p);
        ayViews.push_back(p);
      }
      continue;
    }
    bool isSel = m == nMsgType();
    if (isSel) {
      nCurrentIndex = static_cast<int64_t>(i);
      selected = static_cast<int64_t>(i);
    }
    ui::View* view = base->viewWithTag(m + kViewTagOffset);
    if (!view) {
      std::shared_ptr<ui::View> made = std::dynamic_pointer_cast<ui::View>(kvxCreateObject(cls));
      if (!made) made = std::make_shared<kvxTradeHomeUnbuiltTab>(cls);
      made->setTag(m + kViewTagOffset);
      if (auto trade = std::dynamic_pointer_cast<kvxBaseTradeView>(made)) {
        bool swap = isSwapForm(*made);
        int64_t type = m;
        // The selected swap form takes the function number and the other one its partner. With
        // function 15012 and message 15010, the 15010 tab works as 15012 and the 15011 tab as
        // 15013.
        if (swap && nFuctionID() > 0) type = isSel ? nFuctionID() : SwapPartner(nFuctionID()).value_or(m);
        // The setter by name is tried first so that the view can react to its number; the plain
        // field is written only when that call yields nothing.
        if (!kvxperformSelector(made.get(), ns::Value("setNMsgType:"), ns::Value(type))) trade->nMsgType = type;
        trade->delegate = std::dynamic_pointer_cast<kvxBaseTradeViewDelegate>(shared_from_this());
      } else if (cls == "kvxWebView") {
        kvxperformSelector(made.get(), ns::Value("setBAddSwipe:"), ns::Value(true));
      }
      made->setFrame(content);
      base->addSubview(made);
      ayViews.push_back(made);
      view = made.get();
      loadWebTab(*view, list[i], isSel, false);
    } else {
      view->setFrame(content);
    }
    // At layout the selected view gets its account and code, but no request switch; that comes
    // with a tap, a re-selection or a later appearance.
    if (isSel) {
      view->setHidden(false);
      tellShown(*view);
    } else {
      view->setHidden(true);
    }
  }

  if (!kvxTagView) {
    // Made after the loop because it needs the selected index. When no entry matches nMsgType(),
    // selected is still -1 and the bar starts at 0.
    kvxTagView = kvxTradeTabBarMake(settings, list, std::max<int64_t>(selected, 0), me);
    base->addSubview(kvxTagView);
  }
  kvxTagView->setFrame(tagFrame);
  kvxTagView->setHidden(tagH <= 0);
  // Tabs created above were added on top of the title, so it is raised again.
  if (auto t = kvxTitleView()) base->bringSubviewToFront(t.get());
}

void kvxStockTradeViewController::kvxTagView_OnButtonClick(KVXTagView& bar, ui::Button* button, int64_t index) {
  if (&bar != kvxTagView.get() || !button) return;
  // The button carries the tab's plain number; adding the offset gives the tag of its view.
  int64_t targetTag = button->tag() + kViewTagOffset;
  for (size_t i = 0; i < ayViews.size(); ++i) {
    ui::View& v = *ayViews[i];
    // After a selection by number, each swap form first gets the partner number, and the target is
    // then set to the function number itself. With 15012 the target ends as 15012 and the other
    // form as 15013.
    if (bNeedUse && isSwapForm(v))
      if (auto p = SwapPartner(nFuctionID())) kvxperformSelector(&v, ns::Value("setNMsgType:"), ns::Value(*p));
    if (v.tag() == targetTag) {
      std::string entry = entryFor(v);
      // Choosing the tab that is already current leaves its web page alone.
      if (index != nCurrentIndex) loadWebTab(v, entry, true, true);
      if (isSwapForm(v) && bNeedUse && nFuctionID() > 0)
        kvxperformSelector(&v, ns::Value("setNMsgType:"), ns::Value(nFuctionID()));
      nCurrentIndex = static_cast<int64_t>(i);
      v.setHidden(false);
      // Requests are switched on before the account and code arrive, so the view can already act
      // on the code when it gets it.
      tellRequest(v, true);
      tellShown(v);
    } else {
      v.setHidden(true);
      kvxperformSelector(&v, ns::Value("onSetViewRequest:"), ns::Value(false));
    }
  }
  // The swap applies to one selection; plain taps afterwards leave the forms' numbers alone.
  bNeedUse = false;
  if (auto base = kvxBaseView()) kvxUIVCBaseView::OnCloseKeybord(*base);
}

void kvxStockTradeViewController::OnRequestData(int64_t msg) {
  bNeedUse = true;
  std::vector<ui::View*> tabs;
  // Placeholders normally fall below this offset and so do not count as tabs.
  for (auto& v : ayViews)
    if (v->tag() >= kViewTagOffset) tabs.push_back(v.get());
  // With a single tab there is nothing to choose, so the view is shown and refreshed without the
  // bar, whatever number was asked for.
  if (tabs.size() == 1) {
    ui::View& v = *tabs[0];
    loadWebTab(v, entryFor(v), true, true);
    nCurrentIndex = 0;
    v.setHidden(false);
    tellRequest(v, true);
    tellShown(v);
    return;
  }
  int64_t index = -1;
  // The asked number is tried first, then the screen's own: on a screen opened with 20002, asking
  // for 29999 selects 20002. Entries without a class cannot be selected.
  for (int64_t want : {msg, nMsgType()}) {
    for (size_t i = 0; i < ayData.size() && index < 0; ++i) {
      auto f = homeFields(ayData[i]);
      if (f.size() >= 3 && ns::textIntegerValue(f[1]) == want && !f[2].empty()) index = static_cast<int64_t>(i);
    }
    if (index >= 0) break;
  }
  // The bar calls back into kvxTagView_OnButtonClick, which does the showing and clears bNeedUse.
  if (kvxTagView && index >= 0) kvxTagView->kvxTagView_setSelectIndex(index);
}

void kvxStockTradeViewController::kvxOnSwipe(int64_t direction, ui::View& view) {
  if (bHiddenTagView || !kvxTagView || ayViews.empty()) return;
  const int64_t next = kvxTradeSwipeTarget(ayViews, view, direction);
  if (next < 0) return;
  ui::View* target = ayViews[static_cast<size_t>(next)].get();
  // The selection comes first, so the target is already visible and told of its account and code
  // when the slide starts. If the bar refuses the index, nothing moves.
  if (kvxTagView->kvxTagView_setSelectIndex(next)) showWithAnimation(&view, target, direction, next);
}

void kvxStockTradeViewController::showWithAnimation(ui::View* oldView, ui::View* newView, int64_t direction,
                                                    int64_t index) {
  if (!oldView || !newView || oldView == newView) return;
  kvxTradeSlideTabs(oldView, newView, direction);
  nCurrentIndex = index;
}

void kvxStockTradeViewController::OnRightItem() {
  OnCloseKeybord();
  if (!ShowTitleRightButton()) return;
  int logintype = nStockTradeVCType == 1 ? 2 : 1;
  // The callback captures only the login type by value, so it works even if the screen is gone
  // before the box is answered. Index 0 is the confirm button; any other answer keeps the login.
  kvxShowMessageBox("确定退出当前登录账号？", "", {"确定", "取消"}, 3, [logintype](int64_t index) {
    if (index != 0) return;
    KVXUIBaseVCMsg::OnMsg(3100, ns::Value("10402/?&&url=&&logintype=" + std::to_string(logintype)), ns::Value());
  });
}

void kvxStockTradeViewController::kvxLoginStateChanged(const std::string& text) {
  auto f = homeFields(text);
  int64_t bits = f.empty() ? 0 : ns::textIntegerValue(f[0]);
  bool flag = f.size() < 2 || ns::textIntegerValue(f[1]) != 0;
  // The text is "bits|flag". "1|0" hides the logout button; "1" alone counts as flag set and
  // changes nothing, and so does "4|0", which has neither bit 1 nor bit 8.
  if (!flag && (bits & (1 | 8))) {
    bShowLogout_ = false;
    if (auto t = kvxTitleView())
      if (auto& b = t->fourthBtn()) b->setHidden(true);
  }
}

void kvxRegisterTradeHomeScreens() {
  kvxRegisterSuitableManage();
  // The tab views it makes by name.
  kvxRegisterOrderForms();
  kvxRegisterBrokerageTradeScreen();
  const char* cls = "kvxStockTradeViewController";
  kvxRegisterClass(cls, "KVXUIBaseViewController", [] { return std::make_shared<kvxStockTradeViewController>(); });
  // The cast is unchecked, so these selectors suit only objects of this class or derived from it.
  auto home = [](ns::Object& o) -> kvxStockTradeViewController& { return static_cast<kvxStockTradeViewController&>(o); };
  auto text = [](const ns::Array& a) { return a.empty() ? std::string() : a[0].stringValue(); };
  // A call without arguments reads as 0, or as empty text in the helper above.
  auto integer = [](const ns::Array& a) { return a.empty() ? int64_t{0} : a[0].integerValue(); };
  kvxRegisterSelector(cls, "setNStockTradeVCType:", [=](ns::Object& o, const ns::Array& a) {
    home(o).nStockTradeVCType = integer(a);
    return ns::Value();
  });
  kvxRegisterSelector(cls, "nStockTradeVCType", [=](ns::Object& o, const ns::Array&) {
    return ns::Value(home(o).nStockTradeVCType);
  });
  kvxRegisterSelector(cls, "setNsPlistName:", [=](ns::Object& o, const ns::Array& a) {
    home(o).nsPlistName = text(a);
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setNsStockCode:", [=](ns::Object& o, const ns::Array& a) {
    home(o).setStockCode(text(a));
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setStockCode:", [=](ns::Object& o, const ns::Array& a) {
    home(o).setStockCode(text(a));
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setBHiddenTagView:", [=](ns::Object& o, const ns::Array& a) {
    home(o).bHiddenTagView = !a.empty() && a[0].boolValue();
    return ns::Value();
  });
  // Sets the number even when it is 0, which ends the fallback to nMsgType(); the text form below
  // ignores empty input instead.
  kvxRegisterSelector(cls, "setNFuctionID:", [=](ns::Object& o, const ns::Array& a) {
    home(o).setNFuctionID(integer(a));
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setFuctionID:", [=](ns::Object& o, const ns::Array& a) {
    home(o).setFuctionID(text(a));
    return ns::Value();
  });
  kvxRegisterSelector(cls, "OnRequestData:", [=](ns::Object& o, const ns::Array& a) {
    home(o).OnRequestData(integer(a));
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setNsTitle:", [](ns::Object& o, const ns::Array& a) {
    static_cast<kvxStockTradeViewController&>(o).setTitle(a.empty() ? "" : a[0].stringValue());
    return ns::Value();
  });
}
