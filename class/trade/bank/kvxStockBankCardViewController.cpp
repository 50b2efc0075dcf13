#include "kvxStockBankCardViewController.h"
#include "kvxTradeTabSlide.h"

#include <algorithm>
#include <initializer_list>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseView.h"
#include "foundation/Text.h"
#include "kvxCardBankTransform.h"
#include "kvxMoblieStockComm.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIBarButtonItem.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIVCBaseView.h"
#include "kvxUserStock.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Controls.h"

namespace {

std::vector<std::string> bankCardFields(const std::string& entry) { return ns::componentsSeparatedByString(entry, "|"); }

bool bankCardOneOf(int64_t t, std::initializer_list<int64_t> list) {
  return std::find(list.begin(), list.end(), t) != list.end();
}

// A tab of a class that is not built here: an empty view that still carries the tab's tag.
class kvxBankCardUnbuiltTab : public ui::View {
 public:
  explicit kvxBankCardUnbuiltTab(std::string cls) : cls_(std::move(cls)) {}
  std::string className() const override { return cls_; }

 private:
  std::string cls_;
};

std::string bankCardTitle(int64_t msg, const std::string& builtIn) {
  if (auto t = kvxFunctionTitle(msg); t && !t->empty() && *t != "Fuction:" + std::to_string(msg)) return *t;
  return builtIn;
}

}  // namespace

// --- the tab screen ------------------------------------------------------------------------

kvxStockBankCardViewController::~kvxStockBankCardViewController() {
  auto trade = kvxMoblieStockComm::getInstance(2);
  for (auto& v : ayViews)
    if (trade)
      if (auto t = std::dynamic_pointer_cast<kvxSocketDataDelegate>(v)) trade->removeObj(t);
  ayViews.clear();
}

std::string kvxStockBankCardViewController::SettingsFileOf(int64_t msg) {
  switch (kvxCardBankTransform::AccountClassOf(msg)) {
    case kvxCardBankTransform::AccountClass::MultiBank: return "kvxStockBankDealerTag_MoreSetting";
    case kvxCardBankTransform::AccountClass::Credit: return "kvxStockBankDealerTagRZRQSetting";
    default: return "kvxStockBankDealerTagSetting";
  }
}

std::vector<std::string> kvxStockBankCardViewController::BuiltInTabsOf(int64_t msg) {
  switch (kvxCardBankTransform::AccountClassOf(msg)) {
    case kvxCardBankTransform::AccountClass::MultiBank:
      return {"银行转证券|12510|kvxBankDealerView|", "证券转银行|12511|kvxBankDealerView|",
              "转账流水|12560|kvxTradeSearchView|"};
    case kvxCardBankTransform::AccountClass::Credit:
      return {"银行转证券|15100|kvxBankDealerView|", "证券转银行|15101|kvxBankDealerView|",
              "银行余额|15102|kvxBankDealerView|"};
    default:
      return {"银行转证券|12330|kvxBankDealerView|", "证券转银行|12331|kvxBankDealerView|",
              "银行余额|12332|kvxBankDealerView|"};
  }
}

int64_t kvxStockBankCardViewController::HistoryMsgOf(int64_t msg) {
  return kvxCardBankTransform::AccountClassOf(msg) == kvxCardBankTransform::AccountClass::Credit ? 15202 : 12363;
}

void kvxStockBankCardViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void kvxStockBankCardViewController::LoadLayoutView() {
  auto base = kvxBaseView();
  cg::Rect bounds = kvxBounds();
  if (!base || bounds.size.width <= 0 || bounds.size.height <= 0) return;
  auto me = std::static_pointer_cast<kvxStockBankCardViewController>(shared_from_this());
  onSetKvxTitleView(nsTitle().empty() ? std::string("银证转账") : nsTitle(), 257);
  if (auto t = kvxTitleView()) {
    if (auto& b = t->fourthBtn()) {
      b->setFrame(cg::Rect(t->frame().size.width - 65, b->frame().origin.y, 60, b->frame().size.height));
      b->setImage(nullptr, ui::ControlStateNormal);
      b->setBackgroundImage(nullptr, ui::ControlStateNormal);
      b->setTitle(std::string("转账流水"), ui::ControlStateNormal);
      b->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
      if (auto* l = b->titleLabel()) l->setFont(cg::Font::named("HelveticaNeue", 12));
      b->setTag(3302);
      std::weak_ptr<kvxStockBankCardViewController> weak = me;
      b->removeTarget(nullptr, ui::ControlEventTouchUpInside);
      b->addTarget(b.get(), [weak](ui::Control&, const ui::Event*) {
        if (auto s = weak.lock()) s->OnToolbarMenuTag(3302);
      }, ui::ControlEventTouchUpInside);
      b->setHidden(false);
    }
  }
  base->setBackgroundColor(kvxThemeBackgroundColorJY());
  double titleH = kvxTitleView() ? kvxTitleView()->frame().size.height : 0;

  ns::Dictionary settings;
  double tagH = 35;
  if (ayData.empty()) {
    settings = kvxLoadDictionaryPlist(SettingsFileOf(nMsgType())).value_or(ns::Dictionary());
    if (const ns::Value* l = settings.find("stocklistsetting"); l && l->isArray())
      for (const auto& e : l->array())
        if (!e.stringValue().empty()) ayData.push_back(e.stringValue());
    if (ayData.empty()) ayData = BuiltInTabsOf(nMsgType());
    const ns::Value* h = settings.find("tagheight");
    tagH = h ? h->doubleValue() : 35;
  }
  if (ayData.size() < 2) tagH = 0;
  if (!pLine) {
    pLine = std::make_shared<ui::View>();
    pLine->setBackgroundColor(kvxThemeBorderColorGrid());
    base->addSubview(pLine);
  }
  pLine->setFrame(cg::Rect(0, titleH + tagH, bounds.size.width, 1));
  cg::Rect content(0, titleH + tagH + 3, bounds.size.width, std::max(0.0, bounds.size.height - titleH - tagH - 5));

  int64_t selected = -1;
  for (size_t i = 0; i < ayData.size(); ++i) {
    auto f = bankCardFields(ayData[i]);
    if (f.size() < 3 || f[2].empty()) continue;
    int64_t m = ns::textIntegerValue(f[1]);
    ui::View* view = base->viewWithTag(m + kViewTagOffset);
    if (!view) {
      std::shared_ptr<ui::View> made = std::dynamic_pointer_cast<ui::View>(kvxCreateObject(f[2]));
      if (!made) made = std::make_shared<kvxBankCardUnbuiltTab>(f[2]);
      made->setTag(m + kViewTagOffset);
      if (auto trade = std::dynamic_pointer_cast<kvxBaseTradeView>(made)) {
        if (!kvxperformSelector(made.get(), ns::Value("setNMsgType:"), ns::Value(m))) trade->nMsgType = m;
        trade->delegate = std::dynamic_pointer_cast<kvxBaseTradeViewDelegate>(me);
        if (auto form = std::dynamic_pointer_cast<kvxBankDealerView>(made)) form->bankDelegate = {};
      } else if (f[2] == "kvxWebView") {
        kvxperformSelector(made.get(), ns::Value("setBAddSwipe:"), ns::Value(true));
        if (f.size() > 3 && !f[3].empty()) {
          std::string url = kvxlocalHTTPServer::getLocalHttpUrl(f[3]);
          kvxperformSelector(made.get(), ns::Value(m == nMsgType() ? "setWebURL:" : "setNsURL:"), ns::Value(url));
        }
      }
      base->addSubview(made);
      ayViews.push_back(made);
      view = made.get();
    }
    view->setFrame(content);
    if (m == nMsgType()) {
      selected = static_cast<int64_t>(i);
      nCurrentIndex = static_cast<int64_t>(i);
      view->setHidden(false);
    } else {
      view->setHidden(true);
    }
  }

  bool made = false;
  if (!kvxTagView) {
    kvxTagView = std::make_shared<KVXTagView>();
    kvxTagView->nDefaultSelectIndex = std::max<int64_t>(selected, 0);
    kvxTagView->ayData = ayData;
    if (const ns::Value* v = settings.find("tagselall")) kvxTagView->bSelectAllBack = v->integerValue() > 0;
    if (const ns::Value* c = settings.find("tagselcolor"); c && !c->stringValue().empty())
      kvxTagView->clSelText = colorWithKvxRGBStr(c->stringValue());
    kvxTagView->setDelegate(me);
    base->addSubview(kvxTagView);
    made = true;
  }
  kvxTagView->setFrame(cg::Rect(0, titleH, bounds.size.width, tagH));
  kvxTagView->setHidden(tagH <= 0);
  // No tab of this number: the first one, as if tapped (its form empties and asks the funds).
  if (made && selected < 0) {
    if (!kvxTagView->kvxTagView_setSelectIndex(0) && !ayViews.empty()) {
      ui::View& first = *ayViews.front();
      first.setHidden(false);
      tellShown(first);
    }
  }
  if (auto t = kvxTitleView()) base->bringSubviewToFront(t.get());
}

void kvxStockBankCardViewController::tellShown(ui::View& v) {
  kvxperformSelector(&v, ns::Value("onSetViewRequest:"), ns::Value(true));
  kvxperformSelector(&v, ns::Value("setStockCode:Request:"), ns::Value(kvxUserStock::GetNSUserStock()), ns::Value(true));
  kvxperformSelector(&v, ns::Value("ClearData"));
  kvxperformSelector(&v, ns::Value("closeKeyBoard"));
  kvxperformSelector(&v, ns::Value("doQueryBalance"));
}

void kvxStockBankCardViewController::kvxTagView_OnButtonClick(KVXTagView& bar, ui::Button* button, int64_t index) {
  if (&bar != kvxTagView.get() || !button) return;
  int64_t target = button->tag() + kViewTagOffset;
  for (size_t i = 0; i < ayViews.size(); ++i) {
    ui::View& v = *ayViews[i];
    if (v.tag() == target) {
      setNMsgType(button->tag());
      nCurrentIndex = static_cast<int64_t>(i);
      if (v.className() == "kvxWebView")
        if (auto url = kvxperformSelector(&v, ns::Value("nsURL")); url && !url->stringValue().empty())
          kvxperformSelector(&v, ns::Value("setWebURL:"), *url);
      v.setHidden(false);
      tellShown(v);
    } else {
      v.setHidden(true);
      kvxperformSelector(&v, ns::Value("onSetViewRequest:"), ns::Value(false));
    }
  }
  (void)index;
}

void kvxStockBankCardViewController::OnRequestData(int64_t msg) {
  int64_t index = -1;
  for (size_t i = 0; i < ayData.size() && index < 0; ++i) {
    auto f = bankCardFields(ayData[i]);
    if (f.size() >= 2 && ns::textIntegerValue(f[1]) == msg) index = static_cast<int64_t>(i);
  }
  if (kvxTagView) kvxTagView->kvxTagView_setSelectIndex(index);
}

void kvxStockBankCardViewController::kvxOnSwipe(int64_t direction, ui::View& view) {
  if (!kvxTagView || ayViews.empty()) return;
  const int64_t next = kvxTradeSwipeTarget(ayViews, view, direction);
  if (next < 0) return;
  ui::View* target = ayViews[static_cast<size_t>(next)].get();
  if (kvxTagView->kvxTagView_setSelectIndex(next)) showWithAnimation(&view, target, direction, next);
}

void kvxStockBankCardViewController::showWithAnimation(ui::View* oldView, ui::View* newView, int64_t direction,
                                                       int64_t index) {
  if (!oldView || !newView || oldView == newView) return;
  std::vector<std::string> f;
  if (index >= 0 && index < static_cast<int64_t>(ayData.size())) f = bankCardFields(ayData[static_cast<size_t>(index)]);
  kvxTradeSlideTabs(oldView, newView, direction, [f](ui::View& nv) {
    kvxperformSelector(&nv, ns::Value("onSetViewRequest:"), ns::Value(true));
    kvxperformSelector(&nv, ns::Value("setStockCode:Request:"), ns::Value(kvxUserStock::GetNSUserStock()),
                       ns::Value(true));
    if (nv.className() == "kvxWebView" && f.size() > 3) {
      std::string page = kvxAppHttpString(f[3]);
      auto shown = kvxperformSelector(&nv, ns::Value("nsURL"));
      if (page.empty()) return;
      if (shown && !shown->stringValue().empty())
        kvxperformSelector(&nv, ns::Value("kvxStringByEvaluatingJavaScriptFromString:"), ns::Value("GoBackOnLoad();"));
      else kvxperformSelector(&nv, ns::Value("setWebURL:"), ns::Value(kvxlocalHTTPServer::getLocalHttpUrl(page)));
    }
  });
  nCurrentIndex = index;
}

void kvxStockBankCardViewController::OnToolbarMenuTag(int64_t tag) {
  if (tag == 12057 || tag == 3302) {
    KVXUIBaseVCMsg::OnMsg(HistoryMsgOf(nMsgType()), ns::Value(), ns::Value());
    return;
  }
}

void kvxStockBankCardViewController::OnToolbarMenuClick(ui::Button& button) {
  int64_t tag = button.tag();
  if (tag == 12057 || tag == 3302) return OnToolbarMenuTag(tag);
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

// --- the single-form screens ---------------------------------------------------------------

kvxUIBankDealerViewController::~kvxUIBankDealerViewController() {
  if (pBankDealerView)
    if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(pBankDealerView);
}

std::string kvxUIBankDealerViewController::DefaultTitleOf(int64_t msg) {
  if (bankCardOneOf(msg, {3808, 3950, 12330, 15100, 3847})) return "银行转证券";
  if (bankCardOneOf(msg, {3809, 3951, 12331, 15101, 3848})) return "证券转银行";
  if (bankCardOneOf(msg, {3811, 3953, 12332, 15102, 3850})) return "银行余额";
  return "";
}

std::string kvxUIDFCGBankDealerViewController::DefaultTitleOf(int64_t msg) {
  switch (msg) {
    case 3847: case 12510: return "卡转证券";
    case 3848: return "证券转卡";
    case 3850: return "查询余额";
    case 3845: return "资金内转";
    default: return "";
  }
}

std::vector<std::string> kvxUIDFCGBankDealerViewController::ToolEntries() const {
  auto config = KVXCSystermConfig::currentShareClass();
  if (config && !config->bShowbottomTool()) return {};
  return {"确定|6801", "取消|3599"};
}

void kvxUIBankDealerViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void kvxUIBankDealerViewController::LoadLayoutView() {
  auto base = kvxBaseView();
  cg::Rect bounds = kvxBounds();
  if (!base || bounds.size.width <= 0 || bounds.size.height <= 0) return;
  std::string title = nsTitle();
  if (title.empty()) title = bankCardTitle(nMsgType(), DefaultTitle());
  setTitle(title);
  onSetKvxTitleView(title, 257);
  double titleH = kvxTitleView() ? kvxTitleView()->frame().size.height : 0;
  std::vector<std::string> entries = ToolEntries();
  double bottom = entries.empty() ? 0 : 44;
  cg::Rect r(0, titleH, bounds.size.width, std::max(0.0, bounds.size.height - titleH - bottom));
  if (!pBankDealerView) {
    pBankDealerView = MakeForm();
    if (nMsgType() != 0) pBankDealerView->nMsgType = nMsgType();
    pBankDealerView->delegate = std::dynamic_pointer_cast<kvxBaseTradeViewDelegate>(shared_from_this());
    base->addSubview(pBankDealerView);
  }
  pBankDealerView->setFrame(r);
  auto config = KVXCSystermConfig::currentShareClass();
  if (auto t = kvxTitleView()) {
    if (entries.empty() && className() == "kvxUIBankDealerViewController" && config && config->bNSearchFuncJY())
      if (auto& b = t->fourthBtn()) b->setHidden(true);
    base->bringSubviewToFront(t.get());
  }
  if (!entries.empty()) {
    std::weak_ptr<kvxUIBankDealerViewController> weak =
        std::static_pointer_cast<kvxUIBankDealerViewController>(shared_from_this());
    kvxUIBarButtonItem::getTradeBottomItemByArray(entries,
                                                  [weak](ui::Button& b) {
                                                    if (auto s = weak.lock()) s->OnToolbarMenuClick(b);
                                                  },
                                                  base.get());
  }
}

void kvxUIBankDealerViewController::OnToolbarMenuClick(ui::Button& button) {
  if (pBankDealerView && pBankDealerView->OnToolbarMenuClick(button.tag())) return;
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

// --- registration --------------------------------------------------------------------------

void kvxRegisterBankDealerViewSelectors(const char* cls) {
  auto form = [](ns::Object& o) -> kvxBankDealerView& { return static_cast<kvxBankDealerView&>(o); };
  kvxRegisterSelector(cls, "setNMsgType:", [form](ns::Object& o, const ns::Array& a) {
    form(o).nMsgType = a.empty() ? 0 : a[0].integerValue();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "ClearData", [form](ns::Object& o, const ns::Array&) {
    form(o).ClearData();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "closeKeyBoard", [form](ns::Object& o, const ns::Array&) {
    form(o).closeKeyBoard();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "doQueryBalance", [form](ns::Object& o, const ns::Array&) {
    form(o).doQueryBalance();
    return ns::Value();
  });
}

void kvxRegisterTradeBankScreens() {
  kvxRegisterClass("kvxBankDealerView", "kvxBaseTradeView", [] { return kvxBankDealerView::make(); });
  kvxRegisterClass("kvxDFCGBankDealerView", "kvxBankDealerView", [] { return kvxDFCGBankDealerView::make(); });
  kvxRegisterBankDealerViewSelectors("kvxBankDealerView");
  kvxRegisterBankDealerViewSelectors("kvxDFCGBankDealerView");
  kvxRegisterClass("kvxStockBankCardViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxStockBankCardViewController>(); });
  kvxRegisterSelector("kvxStockBankCardViewController", "OnRequestData:", [](ns::Object& o, const ns::Array& a) {
    static_cast<kvxStockBankCardViewController&>(o).OnRequestData(a.empty() ? 0 : a[0].integerValue());
    return ns::Value();
  });
  kvxRegisterSelector("kvxStockBankCardViewController", "kvxOnSwipe:andView_:", [](ns::Object& o, const ns::Array& a) {
    if (a.size() < 2) return ns::Value();
    if (auto v = std::dynamic_pointer_cast<ui::View>(a[1].object()))
      static_cast<kvxStockBankCardViewController&>(o).kvxOnSwipe(a[0].integerValue(), *v);
    return ns::Value();
  });
  kvxRegisterClass("kvxUIBankDealerViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUIBankDealerViewController>(); });
  kvxRegisterClass("kvxUIDFCGBankDealerViewController", "kvxUIBankDealerViewController",
                   [] { return std::make_shared<kvxUIDFCGBankDealerViewController>(); });
}
