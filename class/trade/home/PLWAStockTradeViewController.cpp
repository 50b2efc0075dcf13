/*
 * Builds the trade screen from "|"-separated tab entries and keeps the tab views in step with the
 * shown tab. An entry's number ties everything together: with kViewTagOffset added it is the
 * view's tag, and a bar button carries it bare. LoadLayoutView makes the missing views and places
 * the existing ones, so it can run again after a size change. A tap, or OnRequestData with the bar
 * hidden, ends in kvxTagView_OnButtonClick, which shows one view and stops requests on the others.
 * The screen talks to its views mostly by selector name, so they need no common class.
 */
#include "PLWAStockTradeViewController.h"

#include <algorithm>

#include "KVXInitReportMarketMenu.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseView.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIVCBaseView.h"
#include "kvxUserStock.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Controls.h"
#include "kvxTradeTabBar.h"

namespace {

std::vector<std::string> brokerageFields(const std::string& entry) { return ns::componentsSeparatedByString(entry, "|"); }

// Keys match whatever their case, and the first match wins. The result points into the dictionary
// passed in, so that dictionary must outlive its use; null means the key is absent.
const ns::Value* brokerageOption(const ns::Dictionary& d, const std::string& key) {
  for (const auto& [k, v] : d)
    if (ns::equalsIgnoreCase(k, key)) return &v;
  return nullptr;
}

}  // namespace

PLWAStockTradeViewController::~PLWAStockTradeViewController() {
  ayViews.clear();
  ayData.clear();
}

std::string PLWAStockTradeViewController::TitleText(const std::string& title, const std::string& userLine) {
  if (!title.empty()) return title;
  return "逆回购\\r\\n" + userLine;
}

void PLWAStockTradeViewController::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  // Every appearance restarts the shown tab's requests.
  for (auto& v : ayViews)
    if (!v->isHidden()) tellRequest(*v, true);
}

void PLWAStockTradeViewController::viewDidDisappear(bool animated) {
  KVXUIBaseViewController::viewDidDisappear(animated);
  // Hidden tabs are told to stop as well, not just the shown one.
  for (auto& v : ayViews) {
    kvxperformSelector(v.get(), ns::Value("onSetViewRequest:"), ns::Value(false));
    kvxperformSelector(v.get(), ns::Value("setStockCode:Request:"), ns::Value(kvxUserStock::GetNSUserStock()),
                       ns::Value(false));
  }
  // The holdings may have changed: the market menu asks them again.
  if (auto menu = KVXInitReportMarketMenu::getShareInstance()) menu->RequestTradeCCData();
}

// Passes the account options and the screen's own stock code. A missing option is sent as empty
// text, so the view gets the call either way.
void PLWAStockTradeViewController::tellShown(ui::View& view) {
  const ns::Dictionary& o = dictOption();
  const ns::Value* acc = brokerageOption(o, "wtaccount");
  const ns::Value* type = brokerageOption(o, "wtaccounttype");
  kvxperformSelector(&view, ns::Value("setWTAccount:andAccountType:"), ns::Value(acc ? acc->stringValue() : ""),
                     ns::Value(type ? type->stringValue() : ""));
  kvxperformSelector(&view, ns::Value("setStockCode:"), ns::Value(nsStockCode));
}

// Unlike tellShown, this sends the stock held by kvxUserStock, not nsStockCode.
void PLWAStockTradeViewController::tellRequest(ui::View& view, bool request) {
  kvxperformSelector(&view, ns::Value("onSetViewRequest:"), ns::Value(request));
  kvxperformSelector(&view, ns::Value("setStockCode:Request:"), ns::Value(kvxUserStock::GetNSUserStock()),
                     ns::Value(request));
}

// The entry's fourth field (or the page option "url") is the local page path itself.
void PLWAStockTradeViewController::loadWebTab(ui::View& view, const std::string& entry) {
  auto f = brokerageFields(entry);
  // Other kinds of view are left alone, so callers may pass any tab.
  if (view.className() != "kvxWebView") return;
  std::string path = f.size() > 3 ? f[3] : "";
  // A non-empty "url" option wins over the entry's fourth field. If it cannot be percent-decoded,
  // it is used as it stands.
  if (const ns::Value* u = brokerageOption(dictOption(), "url"); u && !u->stringValue().empty())
    path = ns::percentDecode(u->stringValue()).value_or(u->stringValue());
  if (path.empty()) return;
  // A page that already has an address is not loaded again; it is only asked to run its own
  // GoBackOnLoad script.
  auto shown = kvxperformSelector(&view, ns::Value("nsURL"));
  if (shown && !shown->stringValue().empty()) {
    kvxperformSelector(&view, ns::Value("kvxStringByEvaluatingJavaScriptFromString:"), ns::Value("GoBackOnLoad();"));
    return;
  }
  kvxperformSelector(&view, ns::Value("setWebURL:"), ns::Value(kvxlocalHTTPServer::getLocalHttpUrl(path)));
}

void PLWAStockTradeViewController::LoadLayoutView() {
  auto base = kvxBaseView();
  cg::Rect bounds = kvxBounds();
  // Without a base view or a real size nothing is built; a later layout does the work.
  if (!base || bounds.size.width <= 0 || bounds.size.height <= 0) return;
  auto me = std::static_pointer_cast<PLWAStockTradeViewController>(shared_from_this());
  std::string user = ns::UserDefaults::standardUserDefaults()->stringForKey("strUserInfo").value_or("");
  // The title comes first because its height, read below, sets where everything else starts.
  onSetKvxTitleView(TitleText(nsTitle(), user), 1);
  if (const ns::Value* code = brokerageOption(dictOption(), "stockcode"); code && !code->stringValue().empty())
    nsStockCode = code->stringValue();
  double titleH = kvxTitleView() ? kvxTitleView()->frame().size.height : 0;

  // A missing settings file counts as empty, so number() then returns 0 for the bar height.
  ns::Dictionary settings = kvxLoadDictionaryPlist(nsPlistName).value_or(ns::Dictionary());
  ayData = Tabs();
  auto number = [&](const char* key) {
    const ns::Value* v = settings.find(key);
    return v ? v->integerValue() : 0;
  };
  // Tabs() gives one entry, so the height is 0 here and the bar is hidden further down; the
  // content moves up to fill its place.
  double tagH = ayData.size() >= 2 && !bHiddenTagView ? static_cast<double>(number("tagheight")) : 0;
  cg::Rect tagFrame(0, titleH, bounds.size.width, tagH);
  double top = titleH + tagH + 2;
  // With a title 64 high, no bar and a height of 667, top is 66 and the content is 667 - 66 - 44 -
  // 2 = 555 high. The lower limit of 0 keeps a very small screen from giving a negative height.
  cg::Rect content(0, top, bounds.size.width, std::max(0.0, bounds.size.height - top - 44 - 2));
  if (!pLine) {
    pLine = std::make_shared<ui::View>();
    pLine->setBackgroundColor(kvxThemeBorderColorGrid());
    base->addSubview(pLine);
  }
  // The line is 1 high and lies in the gap of 2 left above the content.
  pLine->setFrame(cg::Rect(0, titleH + tagH, bounds.size.width, 1));

  for (size_t i = 0; i < ayData.size(); ++i) {
    auto f = brokerageFields(ayData[i]);
    // An entry without a class name in its third field gets no view.
    if (f.size() < 3 || f[2].empty()) continue;
    int64_t m = ns::textIntegerValue(f[1]);
    bool isSel = m == nMsgType();
    if (isSel) nCurrentIndex = static_cast<int64_t>(i);
    // The tag tells whether this tab was built by an earlier layout: 13311 + 30583 = 43894. A
    // found view only gets its new frame and visibility.
    ui::View* view = base->viewWithTag(m + kViewTagOffset);
    if (!view) {
      auto made = std::dynamic_pointer_cast<ui::View>(kvxCreateObject(f[2]));
      // If the class cannot be made by name, a plain view takes its place, so the tab still has
      // something under its tag.
      if (!made) made = std::make_shared<ui::View>();
      made->setTag(m + kViewTagOffset);
      if (auto trade = std::dynamic_pointer_cast<kvxBaseTradeView>(made)) {
        int64_t type = made->className() == "kvxStockBuySellViewNewRZRQ" ? nFuctionID : m;
        // The setter is tried by name first, and the field is written directly only when that call
        // gives no result.
        if (!kvxperformSelector(made.get(), ns::Value("setNMsgType:"), ns::Value(type))) trade->nMsgType = type;
        trade->delegate = std::dynamic_pointer_cast<kvxBaseTradeViewDelegate>(shared_from_this());
        // The ordinary form in its reverse-repo mode, set before its first frame builds it.
        if (made->className() == "kvxStockBuySellViewNew")
          kvxperformSelector(made.get(), ns::Value("setFunctionNumber:"), ns::Value(int64_t{13311}));
      } else if (f[2] == "kvxWebView") {
        kvxperformSelector(made.get(), ns::Value("setBAddSwipe:"), ns::Value(true));
      }
      made->setFrame(content);
      base->addSubview(made);
      ayViews.push_back(made);
      view = made.get();
      // Only the selected tab loads its page now; another web tab loads when it is switched to.
      if (isSel) loadWebTab(*view, ayData[i]);
    } else {
      view->setFrame(content);
    }
    view->setHidden(!isSel);
    if (isSel) tellShown(*view);
  }

  if (!kvxTagView) {
    // One tab: the bar starts on it, index 0 (index 1 would select nothing).
    kvxTagView = kvxTradeTabBarMake(settings, ayData, 0, me);
    base->addSubview(kvxTagView);
  }
  kvxTagView->setFrame(tagFrame);
  kvxTagView->setHidden(tagH <= 0);
  // Views added after the title lie above it, so it is brought back to the front.
  if (auto t = kvxTitleView()) base->bringSubviewToFront(t.get());
}

void PLWAStockTradeViewController::kvxTagView_OnButtonClick(KVXTagView& bar, ui::Button* button, int64_t index) {
  if (&bar != kvxTagView.get() || !button) return;
  // The view is found by the button's number and not by index, as skipped entries would shift the
  // positions in ayViews against ayData.
  int64_t targetTag = button->tag() + kViewTagOffset;
  for (size_t i = 0; i < ayViews.size(); ++i) {
    ui::View& v = *ayViews[i];
    if (v.tag() == targetTag) {
      // A second tap on the current tab does not go through loadWebTab again, but the requests and
      // the refresh below still run.
      if (index != nCurrentIndex)
        for (const auto& e : ayData)
          if (auto f = brokerageFields(e); f.size() >= 3 && ns::textIntegerValue(f[1]) + kViewTagOffset == v.tag())
            loadWebTab(v, e);
      nCurrentIndex = static_cast<int64_t>(i);
      v.setHidden(false);
      // The order matters: tellRequest sends the user's stock, then tellShown sends nsStockCode,
      // so the screen's own code is the last one the view receives.
      tellRequest(v, true);
      tellShown(v);
      kvxperformSelector(&v, ns::Value("kvxRefreshWeb"));
    } else {
      v.setHidden(true);
      kvxperformSelector(&v, ns::Value("onSetViewRequest:"), ns::Value(false));
    }
  }
  // The keyboard may belong to a field in the view just hidden, so it is closed on every switch.
  if (auto base = kvxBaseView()) kvxUIVCBaseView::OnCloseKeybord(*base);
}

void PLWAStockTradeViewController::OnRequestData(int64_t msg) {
  // Stays -1 when no view carries the number; 13311 finds the view tagged 43894 at index 0.
  int64_t index = -1;
  for (size_t i = 0; i < ayViews.size() && index < 0; ++i)
    if (ayViews[i]->tag() == msg + kViewTagOffset) index = static_cast<int64_t>(i);
  if (bHiddenTagView) {
    // No bar to tap: a button of that number goes to the switch as if it had been tapped.
    tabButton_ = std::make_shared<ui::Button>();
    // The bare number is right here, as the click handler adds the offset itself.
    tabButton_->setTag(msg);
    if (kvxTagView) kvxTagView_OnButtonClick(*kvxTagView, tabButton_.get(), index);
    return;
  }
  if (kvxTagView) kvxTagView->kvxTagView_setSelectIndex(index);
}

void kvxRegisterBrokerageTradeScreen() {
  const char* cls = "PLWAStockTradeViewController";
  kvxRegisterClass(cls, "KVXUIBaseViewController", [] { return std::make_shared<PLWAStockTradeViewController>(); });
  auto vc = [](ns::Object& o) -> PLWAStockTradeViewController& { return static_cast<PLWAStockTradeViewController&>(o); };
  auto text = [](const ns::Array& a) { return a.empty() ? std::string() : a[0].stringValue(); };
  // The name is read during LoadLayoutView, so it has to be set before the layout to affect it.
  kvxRegisterSelector(cls, "setNsPlistName:", [=](ns::Object& o, const ns::Array& a) {
    vc(o).nsPlistName = text(a);
    return ns::Value();
  });
  // Both names write the same field. A non-empty "stockcode" option replaces the value at the next
  // layout.
  for (const char* s : {"setNsStockCode:", "setStockCode:"})
    kvxRegisterSelector(cls, s, [=](ns::Object& o, const ns::Array& a) {
      vc(o).nsStockCode = text(a);
      return ns::Value();
    });
  // A call without arguments counts as false, so the bar is not hidden by it.
  kvxRegisterSelector(cls, "setBHiddenTagView:", [=](ns::Object& o, const ns::Array& a) {
    vc(o).bHiddenTagView = !a.empty() && a[0].boolValue();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setNFuctionID:", [=](ns::Object& o, const ns::Array& a) {
    vc(o).nFuctionID = a.empty() ? 0 : a[0].integerValue();
    return ns::Value();
  });
  // Lets other screens switch the tab by name, without knowing this class.
  kvxRegisterSelector(cls, "OnRequestData:", [=](ns::Object& o, const ns::Array& a) {
    vc(o).OnRequestData(a.empty() ? 0 : a[0].integerValue());
    return ns::Value();
  });
}
