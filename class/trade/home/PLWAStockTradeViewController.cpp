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

namespace {

std::vector<std::string> brokerFields(const std::string& entry) { return ns::componentsSeparatedByString(entry, "|"); }

const ns::Value* brokerOption(const ns::Dictionary& d, const std::string& key) {
  for (const auto& [k, v] : d)
    if (ns::equalsIgnoreCase(k, key)) return &v;
  return nullptr;
}

}  // namespace

PLWAStockTradeViewController::~PLWAStockTradeViewController() {
  ayViews.clear();
  ayData.clear();
}

std::string PLWAStockTradeViewController::Title(const std::string& userLine) { return "逆回购\\r\\n" + userLine; }

void PLWAStockTradeViewController::tellShown(ui::View& view) {
  const ns::Dictionary& o = dictOption();
  const ns::Value* acc = brokerOption(o, "wtaccount");
  const ns::Value* type = brokerOption(o, "wtaccounttype");
  kvxperformSelector(&view, ns::Value("setWTAccount:andAccountType:"), ns::Value(acc ? acc->stringValue() : ""),
                     ns::Value(type ? type->stringValue() : ""));
  kvxperformSelector(&view, ns::Value("setStockCode:"), ns::Value(nsStockCode));
}

void PLWAStockTradeViewController::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  // Every appearance restarts the shown tab (no first-appearance rule here).
  for (auto& v : ayViews)
    if (!v->isHidden()) {
      kvxperformSelector(v.get(), ns::Value("onSetViewRequest:"), ns::Value(true));
      kvxperformSelector(v.get(), ns::Value("setStockCode:Request:"), ns::Value(kvxUserStock::GetNSUserStock()),
                         ns::Value(true));
    }
}

void PLWAStockTradeViewController::viewDidDisappear(bool animated) {
  KVXUIBaseViewController::viewDidDisappear(animated);
  for (auto& v : ayViews) {
    kvxperformSelector(v.get(), ns::Value("onSetViewRequest:"), ns::Value(false));
    kvxperformSelector(v.get(), ns::Value("setStockCode:Request:"), ns::Value(kvxUserStock::GetNSUserStock()),
                       ns::Value(false));
  }
  if (auto menu = KVXInitReportMarketMenu::getShareInstance()) menu->RequestTradeCCData();
}

void PLWAStockTradeViewController::LoadLayoutView() {
  auto base = kvxBaseView();
  cg::Rect bounds = kvxBounds();
  if (!base || bounds.size.width <= 0 || bounds.size.height <= 0) return;
  auto me = std::static_pointer_cast<PLWAStockTradeViewController>(shared_from_this());
  std::string user;
  user = ns::UserDefaults::standardUserDefaults()->objectForKey("strUserInfo").stringValue();
  onSetKvxTitleView(nsTitle().empty() ? Title(user) : nsTitle(), 1);
  if (const ns::Value* code = brokerOption(dictOption(), "stockcode"); code && !code->stringValue().empty())
    nsStockCode = code->stringValue();
  double titleH = kvxTitleView() ? kvxTitleView()->frame().size.height : 0;

  // Only the bar's look comes from the settings; the tab list is the screen's own.
  ns::Dictionary settings = kvxLoadDictionaryPlist(nsPlistName).value_or(ns::Dictionary());
  ayData = Tabs();
  auto number = [&](const char* key) {
    const ns::Value* v = settings.find(key);
    return v ? v->integerValue() : 0;
  };
  double tagH = ayData.size() >= 2 && !bHiddenTagView ? static_cast<double>(number("tagheight")) : 0;
  cg::Rect tagFrame(0, titleH, bounds.size.width, tagH);
  double top = titleH + tagH + 2;
  cg::Rect content(0, top, bounds.size.width, std::max(0.0, bounds.size.height - top - 44 - 2));
  if (!pLine) {
    pLine = std::make_shared<ui::View>();
    pLine->setBackgroundColor(kvxThemeBorderColorGrid());
    base->addSubview(pLine);
  }
  pLine->setFrame(cg::Rect(0, titleH + tagH, bounds.size.width, 1));

  auto shared = shared_from_this();
  for (size_t i = 0; i < ayData.size(); ++i) {
    auto f = brokerFields(ayData[i]);
    if (f.size() < 3) continue;
    int64_t m = ns::textIntegerValue(f[1]);
    ui::View* view = base->viewWithTag(m + kViewTagOffset);
    if (!view) {
      auto made = std::dynamic_pointer_cast<ui::View>(kvxCreateObject(f[2]));
      if (!made) made = std::make_shared<ui::View>();
      made->setTag(m + kViewTagOffset);
      if (auto trade = std::dynamic_pointer_cast<kvxBaseTradeView>(made)) {
        int64_t type = f[2] == "kvxStockBuySellViewNewRZRQ" && nFuctionID > 0 ? nFuctionID : m;
        if (!kvxperformSelector(made.get(), ns::Value("setNMsgType:"), ns::Value(type))) trade->nMsgType = type;
        // The ordinary form serves the reverse repo; its mode is set before it builds itself.
        if (f[2] == "kvxStockBuySellViewNew")
          kvxperformSelector(made.get(), ns::Value("setFunctionNumber:"), ns::Value(int64_t{13311}));
        trade->delegate = std::dynamic_pointer_cast<kvxBaseTradeViewDelegate>(shared);
      } else if (f[2] == "kvxWebView" && f.size() > 3) {
        // The entry's page path is used as it stands (no lookup in the page table).
        std::string path = f[3];
        if (const ns::Value* u = brokerOption(dictOption(), "url"); u && !u->stringValue().empty()) path = u->stringValue();
        kvxperformSelector(made.get(), ns::Value("setWebURL:"), ns::Value(kvxlocalHTTPServer::getLocalHttpUrl(path)));
      }
      made->setFrame(content);
      base->addSubview(made);
      ayViews.push_back(made);
      view = made.get();
      bool sel = static_cast<int64_t>(i) == nCurrentIndex;
      view->setHidden(!sel);
      if (sel) tellShown(*view);
    } else {
      view->setFrame(content);
    }
  }
  if (!kvxTagView) {
    kvxTagView = std::make_shared<KVXTagView>();
    // One tab: the bar starts on it, index 0.
    kvxTagView->nDefaultSelectIndex = 0;
    kvxTagView->ayData = ayData;
    kvxTagView->bSelectAllBack = number("tagselall") > 0;
    if (const ns::Value* c = settings.find("tagselcolor"); c && !c->stringValue().empty())
      kvxTagView->clSelText = colorWithKvxRGBStr(c->stringValue());
    if (const ns::Value* c = settings.find("tagbackcolor"); c && !c->stringValue().empty())
      kvxTagView->clBackground = colorWithKvxRGBStr(c->stringValue());
    kvxTagView->setDelegate(me);
    base->addSubview(kvxTagView);
  }
  kvxTagView->setFrame(tagFrame);
  kvxTagView->setHidden(tagH <= 0);
  if (auto t = kvxTitleView()) base->bringSubviewToFront(t.get());
}

void PLWAStockTradeViewController::switchTo(int64_t index, int64_t tag) {
  int64_t targetTag = tag + kViewTagOffset;
  for (size_t i = 0; i < ayViews.size(); ++i) {
    ui::View& v = *ayViews[i];
    if (v.tag() == targetTag) {
      nCurrentIndex = index >= 0 ? index : static_cast<int64_t>(i);
      v.setHidden(false);
      kvxperformSelector(&v, ns::Value("onSetViewRequest:"), ns::Value(true));
      kvxperformSelector(&v, ns::Value("setStockCode:Request:"), ns::Value(kvxUserStock::GetNSUserStock()),
                         ns::Value(true));
      tellShown(v);
      kvxperformSelector(&v, ns::Value("kvxRefreshWeb"));
    } else {
      v.setHidden(true);
      kvxperformSelector(&v, ns::Value("onSetViewRequest:"), ns::Value(false));
    }
  }
  if (auto base = kvxBaseView()) kvxUIVCBaseView::OnCloseKeybord(*base);
}

void PLWAStockTradeViewController::kvxTagView_OnButtonClick(KVXTagView& bar, ui::Button* button, int64_t index) {
  if (&bar != kvxTagView.get() || !button) return;
  switchTo(index, button->tag());
}

void PLWAStockTradeViewController::OnRequestData(int64_t msg) {
  int64_t index = -1;
  for (size_t i = 0; i < ayViews.size(); ++i)
    if (ayViews[i]->tag() == msg + kViewTagOffset) index = static_cast<int64_t>(i);
  if (bHiddenTagView || !kvxTagView) {
    // No bar to tap: the switch runs as if a button of that number had been tapped.
    switchTo(index, msg);
    return;
  }
  if (index >= 0) kvxTagView->kvxTagView_setSelectIndex(index);
}

void kvxRegisterBrokerageTradeScreen() {
  const char* cls = "PLWAStockTradeViewController";
  kvxRegisterClass(cls, "KVXUIBaseViewController", [] { return std::make_shared<PLWAStockTradeViewController>(); });
  auto vc = [](ns::Object& o) -> PLWAStockTradeViewController& { return static_cast<PLWAStockTradeViewController&>(o); };
  auto text = [](const ns::Array& a) { return a.empty() ? std::string() : a[0].stringValue(); };
  kvxRegisterSelector(cls, "setNsPlistName:", [=](ns::Object& o, const ns::Array& a) {
    vc(o).nsPlistName = text(a);
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setNsStockCode:", [=](ns::Object& o, const ns::Array& a) {
    vc(o).nsStockCode = text(a);
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setStockCode:", [=](ns::Object& o, const ns::Array& a) {
    vc(o).nsStockCode = text(a);
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setBHiddenTagView:", [=](ns::Object& o, const ns::Array& a) {
    vc(o).bHiddenTagView = !a.empty() && a[0].boolValue();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setNFuctionID:", [=](ns::Object& o, const ns::Array& a) {
    vc(o).nFuctionID = a.empty() ? 0 : a[0].integerValue();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "OnRequestData:", [=](ns::Object& o, const ns::Array& a) {
    vc(o).OnRequestData(a.empty() ? 0 : a[0].integerValue());
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setNsTitle:", [](ns::Object& o, const ns::Array& a) {
    static_cast<KVXUIBaseViewController&>(o).setTitle(a.empty() ? "" : a[0].stringValue());
    return ns::Value();
  });
}
