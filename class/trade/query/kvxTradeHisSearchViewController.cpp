/*
 * Asks for past trade records of a date range and shows them in a local page when strURL is set,
 * otherwise in a trade list. viewDidLoad starts with the week, LoadLayoutView builds the bar and
 * the content and sends the first request, and the picker is laid over them last. pBeginDate and
 * pEndDate hold the range for both kinds of content; nCurrentTagIndex names the period they match,
 * or is -1 for a range chosen by hand. A tap or swipe on a period sets the dates and asks at once,
 * while a picked date changes only the bar until 确定 is tapped.
 */
#include "kvxTradeHisSearchViewController.h"
#include "dispatch/Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseView.h"
#include "KVXUIMessageBox.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxLogFile.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIDatePicker.h"
#include "kvxUIImagePrivate.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxTradeSearchView.h"
#include "kvxUITradeWithDrawViewController.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Controls.h"

namespace {

constexpr double kHisChinaOffset = 8 * 3600;

// Tells the screen the picker's value (the picker holds its delegate strongly).
class kvxHisPickerRelay : public ns::Object, public kvxUIDatePickerDelegate {
 public:
  std::string className() const override { return "kvxHisPickerRelay"; }
  void kvxUIDatePicker_selectDate(kvxUIDatePicker&, double date) override {
    if (auto s = screen.lock()) s->shouldDatePickerChanged(date);
  }
  // Weak, because the screen owns the picker and the picker owns this relay; a strong pointer
  // would keep the screen alive and its destructor from taking the list off the channel.
  std::weak_ptr<kvxTradeHisSearchViewController> screen;
};

std::shared_ptr<ui::Button> hisDateButton() {
  auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
  b->setBackgroundColor(kvxThemeBackgroundColorEditor());
  b->layer()->setBorderWidth(1);
  b->layer()->setBorderColor(kvxThemeBorderColorEditor());
  // The editor's text colour: the button colour of the dark theme is white on this white field.
  b->setTitleColor(kvxThemeTextColorEditor(), ui::ControlStateNormal);
  return b;
}

// The range's list: tells the screen whether the answer held any record.
class kvxHisRangeList : public kvxTradeSearchView {
 public:
  static std::shared_ptr<kvxHisRangeList> make() {
    auto list = std::shared_ptr<kvxHisRangeList>(new kvxHisRangeList());
    // Its screen shows the empty range's note.
    list->bShowsEmptyNote = false;
    Register(list);
    return list;
  }
  void DealIndexData(kvxNewMSParse& answer) override {
    // A MaxCount of 0 or less shows the note and 1 or more hides it; askList has hidden it before,
    // so it stays away while an answer is awaited.
    bool empty = ns::textIntegerValue(answer.GetByName("MaxCount").value_or("")) <= 0;
    if (auto label = emptyLabel.lock()) label->setHidden(!empty);
  }
  std::weak_ptr<ui::Label> emptyLabel;
};

}  // namespace

// The channel holds its receivers: the list leaves it with its screen.
kvxTradeHisSearchViewController::~kvxTradeHisSearchViewController() {
  if (pListView)
    if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(pListView);
}

// Three days for index 0, 31 for index 2 and seven for any other index, so an unknown one counts
// as the week.
double kvxTradeHisSearchViewController::PeriodLength(int64_t index) {
  return index == 0 ? 259200 : index == 2 ? 2678400 : 604800;
}

// Both ends are days of the period, so the begin lies one day less than its length before the end.
// For the week at noon on 2026-03-10 this gives 03-03 to 03-09, or 03-04 to 03-10 with today.
std::pair<double, double> kvxTradeHisSearchViewController::PeriodRange(int64_t index, bool includeToday, double now) {
  double l = PeriodLength(index);
  if (includeToday) return {now - (l - kDay), now};
  return {now - l, now - kDay};
}

// Adding eight hours before gmtime_r gives the China day whatever zone the device is set to:
// 2026-03-09 16:30 UTC is written as 2026-03-10.
std::string kvxTradeHisSearchViewController::StringWithNSDate(double date, bool dashed) {
  auto t = static_cast<std::time_t>(date + kHisChinaOffset);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char b[16];
  std::snprintf(b, sizeof b, dashed ? "%04d-%02d-%02d" : "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return b;
}

std::string kvxTradeHisSearchViewController::PageAddress(const std::string& url, const std::string& begin,
                                                         const std::string& end) {
  return url + (url.find('?') == std::string::npos ? "?" : "&") + "begindate=" + begin + "&enddate=" + end;
}

double kvxTradeHisSearchViewController::nowSeconds() const {
  if (now) return now();
  return gcd::now();
}

void kvxTradeHisSearchViewController::viewDidLoad() {
  // Set before LoadLayoutView, which turns the index into dates: index 1 replaces the thirty days
  // below with the week.
  nCurrentTagIndex = 1;
  double t = nowSeconds();
  pEndDate = t - kDay;
  pBeginDate = t - 30 * kDay;
  KVXUIBaseViewController::viewDidLoad();
  LoadLayoutView();
  // Built after the layout, as it needs the lower edge of pTopView and the bIncludeToday that
  // LoadLayoutView has read. Being added last, it covers the content below the bar and takes the
  // taps there, which close the picker.
  if (!pAlphaView && kvxBaseView()) {
    cg::Rect r = kvxBounds();
    double top = pTopView ? pTopView->frame().maxY() : 0;
    pAlphaView = std::make_shared<ui::View>(cg::Rect(0, top, r.size.width, std::max(0.0, r.size.height - top)));
    pAlphaView->setBackgroundColor(cg::Color::gray().withAlpha(0.5));
    std::weak_ptr<kvxTradeHisSearchViewController> weak =
        std::static_pointer_cast<kvxTradeHisSearchViewController>(shared_from_this());
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
      if (auto s = weak.lock()) s->HidePicker();
    });
    pAlphaView->addGestureRecognizer(tap);
    kvxDatePicker = kvxUIDatePicker::init();
    auto relay = std::make_shared<kvxHisPickerRelay>();
    relay->screen = weak;
    kvxDatePicker->kvxdelegate = relay;
    // The latest day offered: today only when the list includes it.
    latestDate = nowSeconds() - (bIncludeToday ? 0 : kDay);
    if (kvxDatePicker->kvxDatePicker) kvxDatePicker->kvxDatePicker->setMaximumDate(latestDate);
    // The picker ends 100 points above the bottom: in an overlay 500 high it covers 180 to 400.
    kvxDatePicker->setFrame(cg::Rect(0, std::max(0.0, pAlphaView->bounds().size.height - 320), r.size.width, 220));
    pAlphaView->addSubview(kvxDatePicker);
    pAlphaView->setHidden(true);
    kvxBaseView()->addSubview(pAlphaView);
  }
}

// Can run again on a screen already built: views are made only while they are missing, and a
// request goes out only when the list or the page view is made. Later passes renew the title, the
// frames and the dates.
void kvxTradeHisSearchViewController::LoadLayoutView() {
  if (!kvxBaseView()) return;
  const ns::Dictionary& option = dictOption();
  auto text = [&](const char* k) {
    const ns::Value* v = option.find(k);
    return v ? v->stringValue() : std::string();
  };
  // Read before SetDate is called below, since it moves both ends of each period by a day.
  bIncludeToday = ns::textIntegerValue(text("includetoday")) != 0;
  std::string title = text("title");
  // The first title found wins: the option, the screen's own, the one for its number, then
  // TitleOf. "Fuction:12383" is the placeholder for a number without a title and counts as none.
  if (title.empty()) title = nsTitle();
  if (title.empty()) title = kvxFunctionTitle(nMsgType()).value_or("");
  if (title.empty() || title == "Fuction:" + std::to_string(nMsgType()))
    title = kvxUITradeSearchViewController::TitleOf(nMsgType());
  onSetKvxTitleView(title, 1);
  cg::Rect r = kvxBounds();
  double titleH = kvxTitleView() ? kvxTitleView()->frame().size.height : 0;
  double w = r.size.width;
  if (!pTopView) {
    pTopView = std::make_shared<ui::View>();
    pTopView->setBackgroundColor(kvxThemeBackgroundColorJY());
    kvxBaseView()->addSubview(pTopView);
    kvxTagView = std::make_shared<KVXTagView>();
    kvxTagView->ayData = {"三天|1234", "一周|2234", "一月|3234"};
    kvxTagView->clBackground = kvxThemeBackgroundColorJYHisTag(-1);
    kvxTagView->clNormalText = cg::Color::white();
    kvxTagView->clSelText = cg::Color::white();
    kvxTagView->nsSelectImage = "kvxTagSelectArrow.png";
    kvxTagView->bUseImageSel = true;
    kvxTagView->nDefaultSelectIndex = nCurrentTagIndex;
    kvxTagView->setDelegate(std::dynamic_pointer_cast<kvxTagViewDelegate>(shared_from_this()));
    pTopView->addSubview(kvxTagView);
    std::weak_ptr<kvxTradeHisSearchViewController> weak =
        std::static_pointer_cast<kvxTradeHisSearchViewController>(shared_from_this());
    auto on = [&](ui::Button& b, void (kvxTradeHisSearchViewController::*fn)()) {
      b.addTarget(pTopView.get(), [weak, fn](ui::Control&, const ui::Event*) {
        if (auto s = weak.lock()) ((*s).*fn)();
      }, ui::ControlEventTouchUpInside);
    };
    pBtnBeginDate = hisDateButton();
    pBtnEndDate = hisDateButton();
    on(*pBtnBeginDate, &kvxTradeHisSearchViewController::OnBeginDate);
    on(*pBtnEndDate, &kvxTradeHisSearchViewController::OnEndDate);
    pLabelTxt = std::make_shared<ui::Label>();
    pLabelTxt->setText("\u2194\uFE0E");
    pLabelTxt->setFont(cg::Font::named("HelveticaNeue", 16));
    pLabelTxt->setTextColor(cg::Color::darkGray());
    pLabelTxt->setTextAlignment(cg::TextAlignment::Center);
    pBtnSearch = ui::Button::buttonWithType(ui::ButtonType::Custom);
    pBtnSearch->setBackgroundImage(imageKvxNamed("kvxButtonRed.png"), ui::ControlStateNormal);
    pBtnSearch->setBackgroundColor(cg::Color::rgb255(228, 57, 60));
    pBtnSearch->setTitle("确定", ui::ControlStateNormal);
    pBtnSearch->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
    on(*pBtnSearch, &kvxTradeHisSearchViewController::OnSearch);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{pBtnBeginDate, pLabelTxt, pBtnEndDate, pBtnSearch})
      pTopView->addSubview(v);
  }
  pTopView->setFrame(cg::Rect(0, r.origin.y + titleH, w, 80));
  kvxTagView->setFrame(cg::Rect(0, 0, w, 30));
  // The width is cut to whole points. At 375 wide bw is 119: the begin button covers 4 to 123, the
  // arrow 123 to 156, the end button 156 to 275, and the search button takes 285 to 371.
  double bw = static_cast<double>(static_cast<int64_t>(w * 0.318));
  pBtnBeginDate->setFrame(cg::Rect(4, 37.5, bw, 35));
  pLabelTxt->setFrame(cg::Rect(4 + bw, 37.5, 33, 35));
  pBtnEndDate->setFrame(cg::Rect(4 + bw + 33, 37.5, bw, 35));
  double sx = 4 + bw + 33 + bw + 10;
  pBtnSearch->setFrame(cg::Rect(sx, 37.5, std::max(0.0, w - 4 - sx), 35));
  // Dates picked by hand stay as they were (no period is selected then).
  if (nCurrentTagIndex >= 0) SetDate(nCurrentTagIndex);
  else showDates();
  double top = r.origin.y + titleH + 80;
  cg::Rect page(0, top, w, std::max(0.0, r.maxY() - top));
  // The dates are set by now, which the first request needs. Once a page view exists it stays in
  // use, even if strURL is emptied later.
  if (strURL.empty() && !pWebView) {
    if (!pListView) {
      auto list = kvxHisRangeList::make();
      pEmptyLabel = kvxTradeEmptyNote();
      pEmptyLabel->setHidden(true);
      list->emptyLabel = pEmptyLabel;
      pListView = list;
      pListView->setNMsgType(nMsgType());
      pListView->setFrame(page);
      kvxBaseView()->addSubview(pListView);
      kvxBaseView()->addSubview(pEmptyLabel);
      pEmptyLabel->setFrame(cg::Rect(0, top + 60, w, 30));
      RefreshData();
    } else {
      pListView->setFrame(page);
      pEmptyLabel->setFrame(cg::Rect(0, top + 60, w, 30));
    }
  } else if (!pWebView) {
    pWebView = std::dynamic_pointer_cast<ui::View>(kvxCreateObject("kvxWebView"));
    if (!pWebView) pWebView = std::make_shared<ui::View>();
    kvxperformSelector(pWebView.get(), ns::Value("setBAddSwipe:"), ns::Value(true));
    pWebView->setFrame(page);
    kvxBaseView()->addSubview(pWebView);
    RefreshData();
  } else {
    pWebView->setFrame(page);
  }
  if (kvxTitleView()) kvxBaseView()->bringSubviewToFront(kvxTitleView().get());
}

void kvxTradeHisSearchViewController::showDates() {
  if (pBtnBeginDate) pBtnBeginDate->setTitle(StringWithNSDate(pBeginDate, true), ui::ControlStateNormal);
  if (pBtnEndDate) pBtnEndDate->setTitle(StringWithNSDate(pEndDate, true), ui::ControlStateNormal);
}

void kvxTradeHisSearchViewController::SetDate(int64_t index) {
  HidePicker();
  auto [b, e] = PeriodRange(index, bIncludeToday, nowSeconds());
  pBeginDate = b;
  pEndDate = e;
  showDates();
}

// Compares the days as numbers, not the moments, so the time of day has no say and one day at both
// ends is a valid range. A begin of 20260309 with an end of 20260307 is refused; the message is
// shown here, so callers just stop.
bool kvxTradeHisSearchViewController::datesInOrder() const {
  if (ns::textIntegerValue(StringWithNSDate(pEndDate, false)) < ns::textIntegerValue(StringWithNSDate(pBeginDate, false))) {
    kvxShowMessage("开始日期不能大于结束日期!\r\n请重新选择日期!");
    return false;
  }
  return true;
}

// Needs pListView and dates already checked. The start goes back to 0 because a position in the
// former range means nothing in the new one.
void kvxTradeHisSearchViewController::askList() {
  if (pEmptyLabel) pEmptyLabel->setHidden(true);
  pListView->nsBeginDate = StringWithNSDate(pBeginDate, false);
  pListView->nsEndDate = StringWithNSDate(pEndDate, false);
  pListView->nStartIndex = 0;
  pListView->OnRequestData();
}

// The list is served first. A page is loaded anew with the range in its address, whereas OnSearch
// leaves it loaded and calls its script.
void kvxTradeHisSearchViewController::RefreshData() {
  if (pListView) {
    if (datesInOrder()) askList();
    return;
  }
  if (!pWebView) return;
  if (!datesInOrder()) return;
  if (strURL.empty()) {
    ns::logIf(kvxLogBitErrorRecord, "未指定url");
    return;
  }
  std::string address = PageAddress(strURL, StringWithNSDate(pBeginDate, false), StringWithNSDate(pEndDate, false));
  kvxperformSelector(pWebView.get(), ns::Value("setWebURL:"), ns::Value(kvxlocalHTTPServer::getLocalHttpUrl(address)));
}

void kvxTradeHisSearchViewController::OnBeginDate() {
  if (!pAlphaView) return;
  // 1 sends the picked value to the begin date, 2 to the end date. The mark is set before the
  // picker is touched, so a value it reports lands on the right one.
  nPickerMark = 1;
  if (kvxDatePicker) kvxDatePicker->setCurDate(pBeginDate);
  pAlphaView->setHidden(false);
}

void kvxTradeHisSearchViewController::OnEndDate() {
  if (!pAlphaView) return;
  nPickerMark = 2;
  if (kvxDatePicker) kvxDatePicker->setCurDate(pEndDate);
  pAlphaView->setHidden(false);
}

void kvxTradeHisSearchViewController::HidePicker() {
  if (pAlphaView) pAlphaView->setHidden(true);
}

// The two dates are the user's: picking one leaves the other where it is, so any range can
// be chosen; a begin after the end is refused when the range is asked for.
void kvxTradeHisSearchViewController::shouldDatePickerChanged(double picked) {
  double latest = latestDate > 0 ? latestDate : nowSeconds() - (bIncludeToday ? 0 : kDay);
  // The limit is applied here too, so a later value becomes the latest day whatever the picker let
  // through.
  if (picked > latest) picked = latest;
  if (nPickerMark == 1) pBeginDate = picked;
  else if (nPickerMark == 2) pEndDate = picked;
  else return;
  showDates();
  // The bar names a period only while the dates are that period's.
  int64_t period = -1;
  for (int64_t i = 0; i < 3 && period < 0; ++i) {
    // Days are compared, as a picked moment need not have the hour of now. On 2026-03-10 without
    // today, 03-03 to 03-09 gives 1 again, while 01-29 to 03-09 fits none and leaves -1.
    auto [b, e] = PeriodRange(i, bIncludeToday, nowSeconds());
    if (StringWithNSDate(b, false) == StringWithNSDate(pBeginDate, false) &&
        StringWithNSDate(e, false) == StringWithNSDate(pEndDate, false))
      period = i;
  }
  if (period == nCurrentTagIndex) return;
  nCurrentTagIndex = period;
  if (!kvxTagView) return;
  if (period < 0) {
    kvxTagView->showNoSelection();
    return;
  }
  // Marked without asking: the dates are already the user's.
  for (size_t i = 0; i < kvxTagView->ayButton.size(); ++i)
    kvxTagView->ayButton[i]->setSelected(static_cast<int64_t>(i) == period);
  kvxTagView->nDefaultSelectIndex = period;
  kvxTagView->setFrame(kvxTagView->frame());
  // showNoSelection may have hidden this layer, so it is brought back.
  if (kvxTagView->selectedSegmentLayer) kvxTagView->selectedSegmentLayer->setHidden(false);
}

void kvxTradeHisSearchViewController::OnSearch() {
  HidePicker();
  if (!datesInOrder()) return;
  if (pListView) {
    askList();
    return;
  }
  if (!pWebView) return;
  std::string script = "refreshhistorydata('" + StringWithNSDate(pBeginDate, false) + "','" +
                       StringWithNSDate(pEndDate, false) + "')";
  kvxperformSelector(pWebView.get(), ns::Value("kvxStringByEvaluatingJavaScriptFromString:"), ns::Value(script));
}

void kvxTradeHisSearchViewController::kvxTagView_OnButtonClick(KVXTagView&, ui::Button*, int64_t index) {
  nCurrentTagIndex = index;
  SetDate(index);
  RefreshData();
}

void kvxTradeHisSearchViewController::kvxOnSwipe(int64_t direction) {
  // With no period marked, a left swipe starts at the first and a right swipe at the last: -1
  // gives (-1 + 1) % 3 = 0, and 0 gives (0 + 2) % 3 = 2. Going back adds 2 instead of subtracting
  // 1, as -1 % 3 is -1 in C++.
  int64_t from = nCurrentTagIndex < 0 ? (direction == 1 ? -1 : 0) : nCurrentTagIndex;
  int64_t next = direction == 1 ? (from + 1) % 3 : (from + 2) % 3;
  if (kvxTagView && kvxTagView->kvxTagView_setSelectIndex(next)) return;
  kvxTagView_OnButtonClick(*kvxTagView, nullptr, next);
}

void kvxTradeHisSearchViewController::kvxWebView_withTitle(const std::string& title) {
  if (title.empty()) return;
  setTitle(title);
  onSetKvxTitleView(title, 1);
}

void kvxTradeHisSearchViewController::OnToolbarMenuClick(ui::Button& button) {
  // 3302 is handled here in full: on a screen whose number is not listed it does nothing and does
  // not reach the base class.
  if (button.tag() == 3302) {
    if (nMsgType() == 12361 || nMsgType() == 12383) KVXUIBaseVCMsg::OnMsg(12380);
    else if (nMsgType() == 15302) KVXUIBaseVCMsg::OnMsg(15300);
    return;
  }
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

void kvxRegisterTradeHistoryScreen() {
  const char* cls = "kvxTradeHisSearchViewController";
  kvxRegisterClass(cls, "KVXUIBaseViewController", [] { return std::make_shared<kvxTradeHisSearchViewController>(); });
  kvxRegisterSelector(cls, "setStrURL:", [](ns::Object& o, const ns::Array& a) {
    // Only stored: LoadLayoutView reads it when choosing between page and list, so it belongs
    // before the screen loads its view.
    static_cast<kvxTradeHisSearchViewController&>(o).strURL = a.empty() ? "" : a[0].stringValue();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "kvxWebView:withTitle:", [](ns::Object& o, const ns::Array& a) {
    // The title is the second argument; a shorter call passes an empty one, which leaves the shown
    // title as it is.
    static_cast<kvxTradeHisSearchViewController&>(o).kvxWebView_withTitle(a.size() > 1 ? a[1].stringValue() : "");
    return ns::Value();
  });
}
