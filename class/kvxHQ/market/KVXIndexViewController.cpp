/*
 * Builds the quote home screen: a title bar in one of three styles over a stack of market pages,
 * with one page shown at a time. A settings list names the pages; LoadLayoutView creates each page
 * once by class name, and later calls only fit the frames again. Pages are driven in two steps,
 * switching their requests on or off and asking with a stock code, through kvxHqBaseView where
 * possible and through selectors otherwise. pagesOff_ carries the state between leaving and
 * returning, so that hidden or left screens stay silent. The classes must be registered before the
 * first layout.
 */
#include "KVXIndexViewController.h"
#include "KVXFundFlowTableView.h"
#include "kvxFundFlowsViewController.h"
#include "kvxUIReportViewController_iphone.h"

#include <algorithm>

#include "KVXCSystermConfig.h"
#include "KVXHSStockTableView.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "kvxAppRoutes.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxSkinNumber.h"
#include "kvxThemeColor.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIImagePrivate.h"
#include "kvxUserStock.h"
#include "kvxStockReportViewNew.h"
#include "ui/Window.h"

namespace {

constexpr const char* kSearchPrompt = "请输入股票代码/首字母";

int64_t idxBadgeNumber() { return ui::Application::shared().applicationIconBadgeNumber(); }

// Settings may hold a number as text or as a number, and both are read. A missing key or a value
// of another type gives 0, which callers treat as "not set".
int64_t idxInt(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = kvxObjectForKey(d, key);
  if (!v) return 0;
  if (v->isText()) return ns::textIntValue(v->text());
  return v->isNumber() ? v->integerValue() : 0;
}

// Same rules as idxInt for fractional values: missing or unusable entries give 0, and callers then
// fall back to their own default or skip the step.
double idxFloat(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = kvxObjectForKey(d, key);
  if (!v) return 0;
  if (v->isText()) return ns::textDoubleValue(v->text());
  return v->isNumber() ? v->doubleValue() : 0;
}

// Only text counts here. A number under the key gives an empty text, just like a missing key.
std::string idxText(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = kvxObjectForKey(d, key);
  return v && v->isText() ? v->text() : std::string();
}

// The pages' first request: the watch-list codes, "1" while the list is empty (a page
// ignores an empty code and would never ask).
std::string idxRequestCode() {
  std::string codes = kvxUserStock::GetNSUserStock();
  return codes.empty() ? "1" : codes;
}

// There is one marked logo for every count from 1 up, so three waiting messages look the same as
// one.
cg::ImagePtr idxLogoImage() { return imageKvxNamed(idxBadgeNumber() >= 1 ? "KVXLogo+1.png" : "KVXLogo.png"); }

// Holds the watch-list page's place until its own screen registers the class: the saved
// codes and names, one a line.
class kvxWatchListPageStandIn : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  // Gives the watch-list name instead of its own, the same name that fadeEditButton tests a page
  // for.
  std::string className() const override { return KVXIndexViewController::kWatchListClass; }
  // The arguments are ignored because the rows come from the saved list. Each ask therefore reads
  // that list afresh.
  void setStockInfo(const kvxStockInfoPtr&, bool) override { rebuild(); }
  void layoutSubviews() override {
    kvxHqBaseView::layoutSubviews();
    setBackgroundColor(kvxThemeBackgroundColorHQ());
    // Rows are 44 points high and inset by 12 on both sides, so the third row starts at y = 88.
    for (size_t i = 0; i < rows_.size(); ++i)
      rows_[i]->setFrame(cg::Rect(12, 44.0 * static_cast<double>(i), bounds().size.width - 24, 44));
  }

 private:
  // Throws all labels away and makes new ones, so a removed or renamed stock leaves nothing
  // behind.
  void rebuild() {
    for (auto& r : rows_) r->removeFromSuperview();
    rows_.clear();
    // The settings' default list while nothing is saved.
    ns::Array list = kvxUserStock::GetUserStockArray();
    // Defaults are used only when the list is empty and the second lookup finds nothing either. If
    // that lookup does return something, the empty list is shown as it is.
    if (list.empty() && !kvxUserStock::GetUserStockArray(true))
      list = KVXCSystermConfig::getShareClass()->defaultUserStockEntries();
    for (const ns::Value& v : list) {
      // An entry is either a dictionary with name and code, shown side by side, or a plain value
      // shown as its text.
      std::string text = v.isDictionary() ? v["Name"].stringValue() + "  " + v["Code"].stringValue() : v.stringValue();
      auto l = std::make_shared<ui::Label>();
      l->setText(text);
      l->setTextColor(kvxThemeTextColorNormal());
      l->setFont(cg::Font("HelveticaNeue", 15));
      addSubview(l);
      rows_.push_back(l);
    }
    // The new labels have no frames yet; layoutSubviews gives them their places.
    setNeedsLayout();
  }
  std::vector<std::shared_ptr<ui::Label>> rows_;
};

}  // namespace

KVXIndexViewController::KVXIndexViewController() {
  // The low four bits matter later: OnLeftItem reads them to decide what the left button does.
  nTitleType = kvxIsPadIdiom() ? 4100 : 258;
  setTitle("行情");
}

KVXIndexViewController::~KVXIndexViewController() {
  // viewDidLoad may never have run, in which case there is nothing to remove.
  if (observing_) ns::NotificationCenter::defaultCenter().removeObserver(this);
}

// Reads entries of the form title|market number|class name, with an optional further part. Entries
// that are not text are dropped, and if none remain, the four built-in pages are used, so the
// result is never empty.
std::vector<std::string> KVXIndexViewController::pageEntries(const ns::Dictionary& setting) {
  std::vector<std::string> out;
  if (const ns::Value* v = kvxObjectForKey(setting, "quotesettings"); v && v->isArray())
    for (const auto& e : v->array())
      if (e.isText()) out.push_back(e.text());
  if (out.empty())
    out = {"沪深|12004|KVXHSStockTableView", "港股|12005|KVXHSStockTableView", "美股|12009|KVXHSStockTableView",
           "更多|12018|kvxWebView|kvxurl_hq_more"};
  return out;
}

// A skin above 0 first tries its own file, for example the usual name followed by "+2" for skin 2.
// If that cannot be loaded, the plain file is used, and failing that an empty dictionary, so
// callers work with their defaults.
ns::Dictionary KVXIndexViewController::loadSetting() const {
  if (kvxCurrentSkinNumber() > 0)
    if (auto d = kvxLoadDictionaryPlist(nsConfigFileName + "+" + std::to_string(kvxCurrentSkinNumber()))) return *d;
  return kvxLoadDictionaryPlist(nsConfigFileName).value_or(ns::Dictionary());
}

void KVXIndexViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  // Guards against registering twice, which would run GetMessage twice for one notification.
  if (!observing_) {
    observing_ = true;
    // The notification centre holds only a weak pointer, so a registered observer does not keep
    // the screen alive, and a notification that arrives after its end does nothing.
    std::weak_ptr<KVXUIBaseViewController> weak = selfPtr();
    ns::NotificationCenter::defaultCenter().addObserver(this, [weak](const ns::Notification&) {
      if (auto vc = std::dynamic_pointer_cast<KVXIndexViewController>(weak.lock())) vc->GetMessage();
    }, "kvxGetPushMessage");
  }
  if (kvxTitleView() && kvxTitleView()->fourthBtn())
    kvxTitleView()->fourthBtn()->setBackgroundColor(cg::Color(1, 0, 0, 1));
  // May do nothing yet if the view has no size. viewDidAppear calls it again for that reason.
  LoadLayoutView();
  // Stays at 1 until viewWillAppear raises it to 2, which tells a first appearance from a return.
  // A value already at 2 is kept.
  if (bFirst <= 1) bFirst = 1;
  showLinkDownStrip(1);  // the quotes shown are not current while their channel is down
}

void KVXIndexViewController::viewDidAppear(bool animated) {
  // On the pad nothing at all happens here, not even the base class's part.
  if (kvxIsPadIdiom()) return;
  KVXUIBaseViewController::viewDidAppear(animated);
  LoadLayoutView();
}

void KVXIndexViewController::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  // On a first appearance the pages have just been started by LoadLayoutView, so the loop is
  // skipped. It does run then if they were made ahead of time and silenced, which pagesOff_
  // records.
  if (bFirst == 2 || pagesOff_)
    for (const auto& page : ayTableViews) {
      tellRequest(*page, !page->isHidden());
      // What the page shows dates from before it was left: current figures at once, not at
      // the next tick.
      if (pagesOff_ && !page->isHidden()) askPage(*page);
    }
  // Cleared only after the loop, because the loop reads it to decide whether the visible page must
  // ask at once.
  pagesOff_ = false;
  bFirst = 2;
}

void KVXIndexViewController::viewWillDisappear(bool animated) {
  KVXUIBaseViewController::viewWillDisappear(animated);
  // Hidden pages are told as well. After this no page has its requests on, and pagesOff_ makes the
  // next appearance undo it.
  for (const auto& page : ayTableViews) tellRequest(*page, false);
  pagesOff_ = true;
}

// Makes a page fetch its data now. Quote pages are called directly; other pages, such as a web
// page, get the same two arguments through a selector, so they need not share a base class.
void KVXIndexViewController::askPage(ui::View& page) {
  if (auto* quote = dynamic_cast<kvxHqBaseView*>(&page)) {
    quote->setStockCode(idxRequestCode(), true);
  } else {
    kvxperformSelectorWithArguments(&page, "setStockCode:Request:", {ns::Value(idxRequestCode()), ns::Value(true)});
  }
}

// Switches a page's own requests on or off without asking for anything. As in askPage, the
// selector is the way in for pages that are not quote views.
void KVXIndexViewController::tellRequest(ui::View& page, bool on) {
  if (auto* quote = dynamic_cast<kvxHqBaseView*>(&page)) quote->onSetViewRequest(on);
  else kvxperformSelector(&page, "onSetViewRequest:", ns::Value(on));
}

// Runs when a push message arrives and also from layoutSwitchTitle. The logo is chosen again
// because the badge number may have changed; pLeftButton exists only in the search title.
void KVXIndexViewController::GetMessage() {
  if (pLeftButton) pLeftButton->setBackgroundImage(idxLogoImage(), ui::ControlStateNormal);
  onSetKvxTitleView(nsTitle(), 258);
}

void KVXIndexViewController::OnSearchStockCode() { kvxRouterOnMsg(12057, ns::Value(), ns::Value()); }
void KVXIndexViewController::OnEditBtn() { kvxRouterOnMsg(3303, ns::Value(), ns::Value()); }

void KVXIndexViewController::OnLeftItem() {
  // Works on the low four bits: 258 is 0x102 and gives 2, so the router gets 5813, whereas the
  // pad's 4100 is 0x1004, gives 4, and goes back to the previous screen.
  if ((nTitleType & 0xF) == 2) kvxRouterOnMsg(5813, ns::Value(), ns::Value());
  else OnReturnBack();
}

void KVXIndexViewController::OnExchangeTheme(ui::Button& button) {
  // Read before the theme command runs. That is why the two images are the other way round than in
  // LoadLayoutView: a dark start ends with the image used there for the light theme.
  const bool dark = ns::UserDefaults::standardUserDefaults()->integerForKey("g_nThemeColor") != 0;
  button.setImage(imageKvxNamed(dark ? "kvxTitleDay.png" : "kvxTitleNeight.png"), ui::ControlStateNormal);
  // A throwaway button that only carries the command number, as the menu handler takes its command
  // from a button's tag.
  ui::Button command;
  command.setTag(3315);
  OnToolbarMenuClick(command);
  // Existing views are kept, but colours that the layout sets on each call, such as the search
  // title's background, are applied again.
  LoadLayoutView();
}

// Editing makes sense only for the watch list, so the button shows only when the given page is
// visible and of that class. The animation holds its own pointer to the button, which keeps it
// alive until the fade ends.
void KVXIndexViewController::fadeEditButton(const ui::View& page) {
  if (!pBtnEditor) return;
  const bool show = !page.isHidden() && kvxIsKindOfClass(&page, kWatchListClass);
  auto edit = pBtnEditor;
  ui::View::animate(0.3, [edit, show] { edit->setAlpha(show ? 1 : 0); });
}

// Each view is created on the first call and only placed again later, so repeated calls add no
// second copies. The label is added before the search button and so lies under it.
void KVXIndexViewController::layoutSearchTitle(const cg::Rect& t) {
  ui::View* content = kvxBaseView().get();
  if (!pTitleBackView) {
    pTitleBackView = std::make_shared<ui::View>();
    content->addSubview(pTitleBackView);
  }
  pTitleBackView->setFrame(t);
  pTitleBackView->setBackgroundColor(kvxThemeBackgroundColorTitle());
  const double s = ui::Application::shared().statusBarFrame().size.height;
  // Leaves the status bar free and 7 points above and below. With a 375 by 64 title and a 20 point
  // status bar this gives x 72, y 27, width 231 and height 30.
  const cg::Rect area(t.origin.x + 72, t.origin.y + s + 7, t.size.width - 144, t.size.height - 14 - s);
  if (!pLabel) {
    pLabel = std::make_shared<ui::Label>();
    pLabel->setBackgroundColor(cg::Color::white());
    pLabel->layer()->setCornerRadius(5);
    content->addSubview(pLabel);
  }
  // The white rounded box behind the clear search button. It starts 7 points further left, leaving
  // some margin before the text.
  pLabel->setFrame(cg::Rect(t.origin.x + 65, area.origin.y, t.size.width - 140, area.size.height));
  if (!pSearchButton) {
    pSearchButton = std::make_shared<ui::Button>();
    pSearchButton->setBackgroundColor(cg::Color::clear());
    pSearchButton->setTitle(kSearchPrompt, ui::ControlStateNormal);
    pSearchButton->setTitleColor(cg::Color::gray(), ui::ControlStateNormal);
    pSearchButton->titleLabel()->setFont(cg::Font("HelveticaNeue", 11));
    pSearchButton->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
    pSearchButton->titleEdgeInsets = cg::EdgeInsets{0, 30, 0, 0};
    pSearchButton->addTarget(this, [this](ui::Control&, const ui::Event*) { OnSearchStockCode(); },
                             ui::ControlEventTouchUpInside);
    content->addSubview(pSearchButton);
  }
  pSearchButton->setFrame(area);
  if (!pLeftButton) {
    pLeftButton = std::make_shared<ui::Button>();
    pLeftButton->setTitle(std::string(), ui::ControlStateNormal);
    pLeftButton->addTarget(this, [this](ui::Control&, const ui::Event*) { OnLeftItem(); }, ui::ControlEventTouchUpInside);
    pTitleBackView->addSubview(pLeftButton);
  }
  cg::Size logo(45, 44);
  // The size comes from the plain logo even when the marked one is shown, so the button does not
  // jump when a message arrives. Without a usable image it is 45 by 44.
  if (auto img = imageKvxNamed("KVXLogo.png"); img && img->size().width > 0 && img->size().height > 0) logo = img->size();
  // Centres the logo on the title, or on the title view's first button if there is one, so both
  // share a line.
  double centreY = t.size.height / 2;
  if (kvxTitleView() && kvxTitleView()->firstBtn()) centreY = kvxTitleView()->firstBtn()->frame().midY();
  pLeftButton->setFrame(cg::Rect(0, centreY - logo.height / 2, logo.width, logo.height));
  pLeftButton->setBackgroundImage(idxLogoImage(), ui::ControlStateNormal);
  pLeftButton->setHidden(bHiddenLeftIcon);
  // The same member serves both title styles, so whichever layout runs first creates it. It starts
  // fully transparent, and fadeEditButton decides when it shows.
  if (!pBtnEditor) {
    pBtnEditor = std::make_shared<ui::Button>();
    pBtnEditor->setImage(imageKvxNamed("KVXEditUserStock@2x.png"), ui::ControlStateNormal);
    pBtnEditor->setAlpha(0);
    pBtnEditor->addTarget(this, [this](ui::Control&, const ui::Event*) { OnEditBtn(); }, ui::ControlEventTouchUpInside);
    pTitleBackView->addSubview(pBtnEditor);
  }
  // The frame can be copied as it stands, because pTitleBackView covers the same area as the title
  // view.
  if (kvxTitleView() && kvxTitleView()->fourthBtn()) pBtnEditor->setFrame(kvxTitleView()->fourthBtn()->frame());
}

void KVXIndexViewController::layoutSwitchTitle(const cg::Rect& t, const ns::Dictionary& setting,
                                               const std::vector<std::string>& entries, bool editInTitle) {
  // A switch 150 points wide in the middle of the title: a width of 375 puts its left edge at
  // 112.5.
  const cg::Rect frame(t.origin.x + (t.size.width - 150) / 2, t.origin.y, 150, t.size.height);
  if (!pTitleSwitch) {
    pTitleSwitch = std::make_shared<kvxUINewTitleView>(frame);
    // Clears the plain title text, whose place the switch takes. When kvxTitleType is set,
    // GetMessage follows and puts the title view back to type 258 with its text, so the order
    // decides the result.
    onSetKvxTitleView(std::string(), 257);
    if (kvxTitleType != 0) GetMessage();
    pTitleSwitch->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(selfPtr()));
    kvxBaseView()->addSubview(pTitleSwitch);
    std::vector<std::string> items;
    for (const auto& e : entries) {
      auto parts = ns::componentsSeparatedByString(e, "|");
      // The switch wants the number first, so "沪深|12004|..." becomes "12004|沪深". Entries with
      // fewer than two parts get no segment.
      if (parts.size() >= 2) items.push_back(parts[1] + "|" + parts[0]);
    }
    pTitleSwitch->setSegControlItems(items);
    pTitleSwitch->setSelectSegmentIndex(nSelected);
  }
  pTitleSwitch->setFrame(frame);
  const std::string normal = idxText(setting, "titletextnormalcolor"), selected = idxText(setting, "titletextselectcolor");
  if (!normal.empty() || !selected.empty())
    pTitleSwitch->setTextColor(colorWithKvxRGBStr(std::string_view(normal)), colorWithKvxRGBStr(std::string_view(selected)));
  const std::string off = idxText(setting, "titlebackoff"), on = idxText(setting, "titlebackon");
  // Both colours are needed; with only one of them the switch keeps its own background and
  // separator width.
  if (!off.empty() && !on.empty()) {
    pTitleSwitch->fSepWidth = 0.001;
    pTitleSwitch->setSegBackgroundColor(colorWithKvxRGBStr(std::string_view(off)), colorWithKvxRGBStr(std::string_view(on)));
  }
  double fontOff = idxFloat(setting, "titlefontoff"), fontOn = idxFloat(setting, "titlefonton");
  // Missing, zero or negative sizes fall back to 15 for the unselected and 18 for the selected
  // text.
  pTitleSwitch->setTextFontSize(fontOff > 0 ? fontOff : 15, fontOn > 0 ? fontOn : 18);
  std::string sep = idxText(setting, "titlesepcolor");
  const cg::Color sepColour = sep.empty() ? cg::Color::white() : colorWithKvxRGBStr(std::string_view(sep));
  if (double border = idxFloat(setting, "borderwidth"); border > 0)
    pTitleSwitch->setBackView(border, idxFloat(setting, "cornerradius"), sepColour);
  // A missing setting reads as 0, so the separator image is drawn unless the setting is exactly 1.
  if (idxInt(setting, "titleswitch") != 1) pTitleSwitch->setMidSepImage(kvxCreateImageWithColor(sepColour));
  if (editInTitle && kvxTitleView()) {
    if (!pBtnEditor) {
      pBtnEditor = std::make_shared<ui::Button>();
      pBtnEditor->setImage(imageKvxNamed("KVXEditUserStock_Title@2x.png"), ui::ControlStateNormal);
      pBtnEditor->setTitle(std::string(), ui::ControlStateNormal);
      pBtnEditor->showsTouchWhenHighlighted = true;
      pBtnEditor->setAlpha(0);
      pBtnEditor->addTarget(this, [this](ui::Control&, const ui::Event*) { OnEditBtn(); }, ui::ControlEventTouchUpInside);
      kvxTitleView()->addSubview(pBtnEditor);
    }
    // Done on every layout, since views added to the title later would otherwise lie over the
    // button and take its taps.
    kvxTitleView()->bringSubviewToFront(pBtnEditor.get());
    if (const auto& fourth = kvxTitleView()->fourthBtn()) {
      cg::Rect f = fourth->frame();
      // Moves 44 points left of the fourth button, but not into the switch. With the switch ending
      // at 262.5, a fourth button at 320 gives 276, while one at 300 would give 256 and is held at
      // 262.5.
      f.origin.x = std::max(f.origin.x - 44, frame.maxX());
      pBtnEditor->setFrame(f);
    }
  }
}

// Safe to repeat: it runs on load, on appearance and after a theme change. Title first, then
// pages, because the pages start where the title ends.
void KVXIndexViewController::LoadLayoutView() {
  const cg::Rect content = kvxBaseView() ? kvxBaseView()->bounds() : cg::Rect();
  if (content.size.width <= 0 || content.size.height <= 0) return;
  const ns::Dictionary setting = loadSetting();
  nNewTitle = idxInt(setting, "titletypenew");
  const std::vector<std::string> entries = pageEntries(setting);
  const int64_t wanted = idxInt(setting, "defaultselect");
  // An index outside the list falls back to the first page, so with four entries both -1 and 4
  // become 0. It affects only pages being created; those already there keep their shown or hidden
  // state.
  nSelected = wanted >= 0 && wanted < static_cast<int64_t>(entries.size()) ? wanted : 0;
  if (!kvxTitleView()) onSetKvxTitleView(nsTitle(), static_cast<int32_t>(nTitleType));
  const cg::Rect t = kvxTitleView() ? kvxTitleView()->frame() : cg::Rect(0, 0, content.size.width, 64);
  // The two settings are joined by "or" and the search title is tested first, so it wins if one
  // says 1 and the other 2.
  if (kvxTitleType == 1 || nNewTitle == 1) {
    layoutSearchTitle(t);
  } else if (kvxTitleType == 2 || nNewTitle == 2) {
    layoutSwitchTitle(t, setting, entries, idxInt(setting, "showeditintitle") > 0);
  } else {
    onSetKvxTitleView(nsTitle(), static_cast<int32_t>(nTitleType));
    if (kvxTitleView() && kvxTitleView()->firstBtn()) kvxTitleView()->firstBtn()->setHidden(bHiddenLeftIcon);
  }
  const double top = t.origin.y + t.size.height;
  // The rest of the height below the title, never negative: a view 667 high with a title ending at
  // 64 leaves 603.
  const cg::Rect pageFrame(content.origin.x, top, content.size.width, std::max(0.0, content.size.height - top));
  for (size_t i = 0; i < entries.size(); ++i) {
    auto parts = ns::componentsSeparatedByString(entries[i], "|");
    // Without a class name there is nothing to create.
    if (parts.size() < 3 || parts[2].empty()) continue;
    const int64_t number = ns::textIntValue(parts[1]);
    // The market number identifies a page. An entry that repeats a number finds the page of the
    // first one and only sets its frame.
    const int64_t tag = number + kPageTagBase;
    if (ui::View* existing = kvxBaseView()->viewWithTag(tag)) {
      existing->setFrame(pageFrame);
      continue;
    }
    auto page = kvxCreateObjectAs<ui::View>(parts[2]);
    // A class name that cannot be created skips its entry. Positions in ayTableViews therefore
    // count the pages made, not the entries.
    if (!page) continue;
    page->setTag(tag);
    if (auto quote = std::dynamic_pointer_cast<kvxHqBaseView>(page)) {
      quote->bAutoPush = true;
      quote->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
    }
    // Set before the page is asked for the first time, because the number decides which market it
    // shows.
    kvxperformSelector(page.get(), "setNkvxMarket:", ns::Value(number));
    const bool selected = static_cast<int64_t>(i) == nSelected;
    page->setHidden(!selected);
    page->setFrame(pageFrame);
    kvxBaseView()->addSubview(page);
    // A hidden page asks nothing until it is shown.
    if (!selected) tellRequest(*page, false);
    ayTableViews.push_back(page);
    if (selected) {
      // Only the selected page is switched on and asked here. The others wait for showPage, which
      // asks each one as it is opened.
      if (auto quote = std::dynamic_pointer_cast<kvxHqBaseView>(page)) quote->onSetViewRequest(true);
      askPage(*page);
      // Made ahead of its tab's first opening: the first ask fills the page, but nobody sees
      // it, so its ticks stay silent until the screen appears.
      if (appearance() == ui::ViewController::Appearance::Disappeared) {
        tellRequest(*page, false);
        // bFirst is still 1 on the coming appearance, so without this flag viewWillAppear would
        // skip its loop and the page would stay silent.
        pagesOff_ = true;
      }
      // Only the plain title shows the page's name; the other two styles have no room for it.
      if (kvxTitleType == 0 && !(nNewTitle == 1 || nNewTitle == 2)) onSetKvxTitleView(parts[0], 257);
    }
    fadeEditButton(*page);
  }
  if (!pLeftView) {
    pLeftView = std::make_shared<ui::View>();
    pLeftView->setBackgroundColor(cg::Color::clear());
    // The strip lies over the left 15 points of the pages. With interaction off, touches there go
    // on to the page underneath.
    pLeftView->setUserInteractionEnabled(false);
    kvxBaseView()->addSubview(pLeftView);
  }
  pLeftView->setFrame(cg::Rect(0, 0, 15, content.size.height));
  if (!btnTheme && kvxTitleView()) {
    btnTheme = std::make_shared<ui::Button>();
    const bool dark = ns::UserDefaults::standardUserDefaults()->integerForKey("g_nThemeColor") != 0;
    auto img = imageKvxNamed(dark ? "kvxTitleNeight.png" : "kvxTitleDay.png");
    btnTheme->setImage(img, ui::ControlStateNormal);
    btnTheme->showsTouchWhenHighlighted = true;
    const cg::Size size = img ? img->size() : cg::Size(22, 22);
    // Placed 8 points to the right of the first button's origin plus one image width: origin 0 and
    // width 22 give x = 30.
    const double x = kvxTitleView()->firstBtn() ? kvxTitleView()->firstBtn()->frame().origin.x + size.width + 8 : size.width + 8;
    btnTheme->setFrame(cg::Rect(x, pBtnEditor ? pBtnEditor->frame().origin.y : 0, size.width, size.height));
    btnTheme->addTarget(this, [this](ui::Control& c, const ui::Event*) { OnExchangeTheme(static_cast<ui::Button&>(c)); },
                        ui::ControlEventTouchUpInside);
    kvxTitleView()->addSubview(btnTheme);
  }
}

// Shows one page and hides the rest, switching the hidden ones off so that only the visible one
// makes requests. An index beyond the end hides every page and leaves the edit button alone.
void KVXIndexViewController::showPage(size_t index) {
  for (size_t i = 0; i < ayTableViews.size(); ++i) {
    auto& page = ayTableViews[i];
    if (i == index) {
      page->setHidden(false);
      // Asked on every switch, because a page's figures may date from the last time it was shown.
      askPage(*page);
      tellRequest(*page, true);
    } else {
      page->setHidden(true);
      tellRequest(*page, false);
    }
  }
  if (index < ayTableViews.size()) fadeEditButton(*ayTableViews[index]);
}

// The switch has two states, so it reaches the first two pages only: on is index 1, off is index
// 0.
void KVXIndexViewController::kvxNewTitleClick(kvxUINewTitleView& bar, int32_t, const std::string&) {
  showPage(bar.on() ? 1 : 0);
  ShowHelperImageView();
}

std::optional<bool> KVXIndexViewController::kvxhqView_setStockCode(ui::View* view, const kvxStockInfoPtr& stock) {
  // With no stock there is nothing to open; the answer is still true and the router is not called.
  if (!stock) return true;
  if (view) {
    // With a view, the view itself goes along as the second argument. It must be owned by a shared
    // pointer for this, as the pages made in LoadLayoutView are.
    kvxRouterOnMsg(3300, ns::Value(stock), ns::Value(std::static_pointer_cast<ns::Object>(view->shared_from_this())));
  } else {
    ns::Dictionary row;
    // Without a view, a list of one row stands in for it, in the form the table rows use: code and
    // name wrapped under "value".
    row.set("Code", ns::Dictionary{{"value", stock->stockCode()}});
    row.set("Name", ns::Dictionary{{"value", stock->stockName()}});
    row.set("StockType", std::to_string(stock->stockType()));
    kvxRouterOnMsg(3300, ns::Value(stock), ns::Value(ns::Array{ns::Value(row)}));
  }
  return true;
}

// Makes the screen and its pages known by name. LoadLayoutView creates pages from the class names
// in the settings, so this has to run before the screen is first laid out.
void kvxRegisterQuoteHomeScreens() {
  kvxRegisterClass("KVXIndexViewController", "KVXUIBaseViewController",
                   [] { return std::static_pointer_cast<ns::Object>(std::make_shared<KVXIndexViewController>()); });
  // Lets the title style be set by selector name from outside. A call without arguments resets it
  // to 0, the plain style unless the settings say otherwise.
  kvxRegisterSelector("KVXIndexViewController", "setKvxTitleType:", [](ns::Object& self, const ns::Array& a) {
    static_cast<KVXIndexViewController&>(self).kvxTitleType = a.empty() ? 0 : static_cast<uint32_t>(a.at(0).integerValue());
    return ns::Value();
  });
  kvxRegisterSelector("KVXIndexViewController", "setNTitleType:", [](ns::Object& self, const ns::Array& a) {
    // Without arguments the title type returns to 258, the value used outside the pad.
    static_cast<KVXIndexViewController&>(self).nTitleType = a.empty() ? 258 : a.at(0).integerValue();
    return ns::Value();
  });
  kvxRegisterHSStockTableView();
  kvxRegisterStockReportView();
  kvxRegisterReportListScreen();
  kvxRegisterFundFlowsScreen();
  kvxRegisterFundFlowTableView();
  if (!kvxClassIsRegistered(KVXIndexViewController::kWatchListClass))
    kvxRegisterClass(KVXIndexViewController::kWatchListClass, "kvxHqBaseView", [] {
      return std::static_pointer_cast<ns::Object>(kvxHqBaseView::create<kvxWatchListPageStandIn>());
    });
}
