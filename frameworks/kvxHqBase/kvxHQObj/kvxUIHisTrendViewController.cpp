/*
 * Shows one past day's minute chart with a date line and six values, and steps to the neighbouring
 * day through a delegate called by selector name. LoadLayoutView makes the views once and places
 * them again at each appearance; setRequestDate stores the day and the security and asks the chart
 * for data. The labels have two writers: UpdateData fills in the day's values,
 * kvxHqView_SetCursorData those under the cursor. The chart's bTrendDrawCursor decides which of
 * them may write, so it has to be cleared before the day's values can return.
 */
#include "kvxUIHisTrendViewController.h"

#include <cstdio>
#include <cstdlib>

#include "KVXPriceData.h"
#include "KVXStockDetailTittleVeiw.h"
#include "foundation/Text.h"
#include "kvxQuoteFormat.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxUIViewPrivate.h"
#include "ui/Gesture.h"

namespace {

// Null when the object is not this screen; the selectors below then do nothing.
std::shared_ptr<kvxUIHisTrendViewController> hisTrendScreenOf(ns::Object& self) {
  return std::dynamic_pointer_cast<kvxUIHisTrendViewController>(self.shared_from_this());
}

// Made by name: the router opens it for its messages 3400 and 12053.
bool hisTrendRegisterScreen() {
  kvxRegisterClass("kvxUIHisTrendViewController", "UIViewController",
                   [] { return std::make_shared<kvxUIHisTrendViewController>(); });
  kvxRegisterSelector("kvxUIHisTrendViewController", "setNMsgType:", [](ns::Object& self, const ns::Array& a) {
    if (auto vc = hisTrendScreenOf(self)) vc->setNMsgType(a.empty() ? 0 : a[0].integerValue());
    return ns::Value();
  });
  kvxRegisterSelector("kvxUIHisTrendViewController", "setKvxdelegate:", [](ns::Object& self, const ns::Array& a) {
    if (auto vc = hisTrendScreenOf(self)) vc->setKvxdelegate(a.empty() ? nullptr : a[0].object());
    return ns::Value();
  });
  kvxRegisterSelector("kvxUIHisTrendViewController", "setNsHisDate:", [](ns::Object& self, const ns::Array& a) {
    if (auto vc = hisTrendScreenOf(self)) vc->nsHisDate = a.empty() || a[0].isNull() ? "" : a[0].stringValue();
    return ns::Value();
  });
  // A missing or null date becomes an empty string and a missing second argument a null security;
  // setRequestDate runs all the same.
  kvxRegisterSelector("kvxUIHisTrendViewController", "setRequestDate:pStock_:", [](ns::Object& self, const ns::Array& a) {
    auto vc = hisTrendScreenOf(self);
    if (!vc) return ns::Value();
    std::string date = a.empty() || a[0].isNull() ? "" : a[0].stringValue();
    kvxStockInfoPtr stock = a.size() > 1 ? a[1].objectAs<kvxStockInfo>() : nullptr;
    vc->setRequestDate(date, stock);
    return ns::Value();
  });
  return true;
}

}  // namespace

bool kvxUIHisTrendViewControllerRegistered() {
  // A function-local static registers once, whether the first call comes from the constant below
  // or from another file's start-up code that happens to run earlier.
  static const bool registered = hisTrendRegisterScreen();
  return registered;
}

namespace {
[[maybe_unused]] const bool kHisTrendScreenClass = kvxUIHisTrendViewControllerRegistered();
}  // namespace

namespace {

// Takes out inner blanks as well as those at the ends, so "60 0000 " becomes "600000". Other white
// space stays.
std::string hisTrendNoBlanks(std::string s) {
  std::erase(s, ' ');
  return s;
}

cg::Color hisTrendColour(int c) {
  return c > 0 ? kvxThemeHQUpColor() : c < 0 ? kvxThemeHQDownColor() : kvxThemeHQBalanceColor();
}

// Compares the leading numbers of two texts: "10.50" against "10.20" gives 1. Text that does not
// start with a number counts as 0.
int hisTrendCompareText(const std::string& a, const std::string& ref) {
  double x = std::strtod(a.c_str(), nullptr), y = std::strtod(ref.c_str(), nullptr);
  return x > y ? 1 : x < y ? -1 : 0;
}

}  // namespace

kvxUIHisTrendViewController::kvxUIHisTrendViewController() { hidesBottomBarWhenPushed = true; }

// The delegate is held weakly and may be gone by now. The true sent here undoes the false from
// kvxUIHisTrendChanged, and is sent even if no other day was ever chosen.
kvxUIHisTrendViewController::~kvxUIHisTrendViewController() {
  // The K-line view refreshes again.
  if (auto d = kvxdelegate()) kvxperformSelector(d.get(), ns::Value("kvxStopRequest:"), ns::Value(true));
  if (pHisTrendView) pHisTrendView->removeFromSuperview();
}

// Works only while a shared_ptr owns the screen, so not in the constructor or destructor.
std::shared_ptr<kvxUIHisTrendViewController> kvxUIHisTrendViewController::selfRef() {
  return std::static_pointer_cast<kvxUIHisTrendViewController>(shared_from_this());
}

void kvxUIHisTrendViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Framework screens draw their own title bar.
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true);
  LoadLayoutView();
}

std::shared_ptr<ui::Label> kvxUIHisTrendViewController::CreateLabel(const std::shared_ptr<ui::Label>& given, double size,
                                                                    cg::TextAlignment alignment, const std::string& text) {
  // An existing label comes back untouched, and the other arguments are ignored. Laying out again
  // therefore keeps the values on show instead of resetting them to "--".
  if (given) return given;
  auto l = std::make_shared<ui::Label>();
  l->setFont(cg::Font("HelveticaNeue", size > 0 ? size : kvxDefaultFontSize));
  l->setTextAlignment(alignment);
  l->setAdjustsFontSizeToFitWidth(true);
  l->setBackgroundColor(cg::Color::clear());
  if (!text.empty()) l->setText(text);
  l->setTextColor(kvxThemeTextColorLabel());
  view()->addSubview(l);
  return l;
}

// Runs at each appearance, so each view is made only if its member is still null, while frames are
// set every time. Going down from the title bar come the date (40 high), a line, the grid (60), a
// line, the chart and the buttons (44).
void kvxUIHisTrendViewController::LoadLayoutView() {
  const cg::Rect B = view()->bounds();
  view()->setBackgroundColor(kvxThemeBackgroundColorHQ());
  const double x = B.origin.x, y = B.origin.y, w = B.size.width, h = B.size.height;
  const double t = kvxTitleHeight();
  const cg::Rect bar(x, y, w, t);
  if (!titleView) {
    titleView = std::make_shared<KVXStockDetailTittleVeiw>(bar);
    view()->addSubview(titleView);
  }
  titleView->setFrame(bar);
  titleView->setPStockInfo(pStockInfo_);
  if (!kvxTitleView) {
    kvxTitleView = std::make_shared<KVXUIBaseTitleView>(bar, 1);
    kvxTitleView->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(selfRef()));
    view()->addSubview(kvxTitleView);
  }
  kvxTitleView->setTitle("");
  kvxTitleView->setFrame(bar);
  kvxTitleView->setBackgroundColor(cg::Color::clear());
  view()->bringSubviewToFront(kvxTitleView.get());  // the security's title shows through

  lbDate = CreateLabel(lbDate, 18, cg::TextAlignment::Center, "");
  lbDate->setFrame(cg::Rect(x, y + t, w, 40));
  auto rule = [this](std::shared_ptr<ui::View>& v) {
    if (!v) {
      v = std::make_shared<ui::View>();
      v->setBackgroundColor(kvxThemeHQGridColor());
      view()->addSubview(v);
    }
  };
  rule(viewLine1);
  rule(viewLine2);
  viewLine1->setFrame(cg::Rect(x, y + t + 41, w, 0.5));

  // Three columns, two rows of title and value.
  const cg::Rect grid(x + 5, y + t + 40 + 4, w - 10, 68 - 8);
  const double col = grid.size.width / 3, row = grid.size.height / 2;
  // Holds the addresses of the label members, so that the loop can store new labels in them. Note
  // the pairing: lbValueRange shows the change in percent and lbValueRatio the change in price,
  // and both writers of these labels follow it.
  struct Cell {
    std::shared_ptr<ui::Label>*title, *value;
    const char* text;
  } cells[6] = {{&lbTitleNewPrice, &lbValueNewPrice, "最新"}, {&lbTitleMax, &lbValueMax, "最高"},
                {&lbTitleRange, &lbValueRange, "涨幅"},       {&lbTitleOpen, &lbValueOpen, "开盘"},
                {&lbTitleMin, &lbValueMin, "最低"},           {&lbTitleRatio, &lbValueRatio, "涨跌"}};
  for (int i = 0; i < 6; ++i) {
    // Fills row by row: i = 4 (the low) gives column 1, row 1, right under the high. In a column
    // 100 wide the title takes 30 and the value starts at 34 with a width of 66.
    double cx = grid.origin.x + (i % 3) * col, cy = grid.origin.y + (i / 3) * row;
    *cells[i].title = CreateLabel(*cells[i].title, 15, cg::TextAlignment::Center, cells[i].text);
    *cells[i].value = CreateLabel(*cells[i].value, 15, cg::TextAlignment::Center, "--");
    (*cells[i].title)->setFrame(cg::Rect(cx, cy, col * 0.3, row));
    (*cells[i].value)->setFrame(cg::Rect(cx + col * 0.3 + 4, cy, col * 0.7 - 4, row));
  }
  viewLine2->setFrame(cg::Rect(x, grid.origin.y + grid.size.height + 1, w, 0.5));

  const double chartTop = grid.origin.y + grid.size.height + 4 + 5;
  // In a view 480 high at y = 0 with a title height of 44, chartTop is 157, so the chart starts at
  // 159, is 275 high and ends 2 above the buttons at 436. A very low view gives height 0, not a
  // negative one.
  cg::Rect chart(x + 4, chartTop + 2, w - 8, std::max(0.0, y + h - 44 - chartTop - 4));
  if (!pHisTrendView) {
    pHisTrendView = kvxHqBaseView::create<kvxHisTrendView>(chart);
    pHisTrendView->bShowTips = false;
    pHisTrendView->bHiddenParams = true;
    pHisTrendView->bIgnorTouch = true;
    pHisTrendView->setKvxdelegate(std::static_pointer_cast<kvxHqBaseViewDelegate>(selfRef()));
    pHisTrendView->bShowLeftPriceInSide = true;
    pHisTrendView->setUserInteractionEnabled(true);
    view()->addSubview(pHisTrendView);
    // Weak because the screen owns the chart and the recogniser. A strong pointer in the handler
    // would keep the screen alive, and its destructor would never restart the delegate's refresh.
    std::weak_ptr<kvxUIHisTrendViewController> weak = selfRef();
    longPress = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& r) {
      if (auto vc = weak.lock()) vc->OnLongPress(r);
    });
    longPress->minimumPressDuration = 0.5;
    pHisTrendView->addGestureRecognizer(longPress);
    pHisTrendView->onSetViewRequest(true);
    // Serves a date set before the chart existed, when setRequestDate could only store it. The
    // security is handed over before the request. Later layouts skip this, so reappearing does not
    // ask again.
    if (!nsHisDate.empty()) {
      pHisTrendView->setStockInfo(pStockInfo_, false);
      pHisTrendView->onRequestHisData(nsHisDate, true);
    }
  }
  pHisTrendView->setFrame(chart);

  auto button = [this](std::shared_ptr<ui::Button>& b, const char* title, void (kvxUIHisTrendViewController::*action)()) {
    // Leaving early also keeps a second handler from being added, which would move two days at one
    // press.
    if (b) return;
    b = std::make_shared<ui::Button>();
    b->setTitle(std::string(title), ui::ControlStateNormal);
    b->setBackgroundColor(kvxThemeBackgroundColorSection());
    b->setTitleColor(kvxThemeTextColorLabel(), ui::ControlStateNormal);
    b->layer()->setBorderWidth(1);
    b->layer()->setBorderColor(kvxThemeHQGridColor());
    std::weak_ptr<kvxUIHisTrendViewController> weak = selfRef();
    b->addTarget(this, [weak, action](ui::Control&, const ui::Event*) {
      if (auto vc = weak.lock()) ((*vc).*action)();
    }, ui::ControlEventTouchUpInside);
    view()->addSubview(b);
  };
  button(btnPreDay, "上一日", &kvxUIHisTrendViewController::OnPreDayBtn);
  button(btnNextDay, "下一日", &kvxUIHisTrendViewController::OnNextDayBtn);
  btnPreDay->setFrame(cg::Rect(x, y + h - 44, w / 2, 44));
  btnNextDay->setFrame(cg::Rect(x + w / 2, y + h - 44, w / 2, 44));
}

// Can be called before or after the layout. The day and the security are stored first, because
// fillDateLabel and UpdateData read them when data arrives.
void kvxUIHisTrendViewController::setRequestDate(const std::string& date, const kvxStockInfoPtr& stock) {
  pStockInfo_ = stock;
  if (titleView) titleView->setPStockInfo(stock);
  nsHisDate = date;
  if (!pHisTrendView) return;  // the layout asks when it makes the chart
  // With the cursor flag still set, UpdateData would return before writing the new day's values.
  pHisTrendView->bTrendDrawCursor = false;
  pHisTrendView->setStockInfo(pStockInfo_, false);
  // Cleared before the request, so that a quick answer is not wiped out again.
  pHisTrendView->onClearData();
  pHisTrendView->onRequestHisData(nsHisDate, false);
}

void kvxUIHisTrendViewController::OnToolbarMenuClick(int64_t tag) {
  if (tag == 6809) kvxUIHisTrendChanged(0);
  else if (tag == 6810) kvxUIHisTrendChanged(1);
}

// Direction 0 is the previous day and 1 the next. Without a delegate that answers
// "GetHisDate:direction:" nothing happens, and the result is true in every case.
std::optional<bool> kvxUIHisTrendViewController::kvxUIHisTrendChanged(int64_t direction) {
  auto d = kvxdelegate();
  if (!d || !kvxRespondsToSelector(d.get(), "GetHisDate:direction:")) return true;
  kvxperformSelector(d.get(), ns::Value("kvxStopRequest:"), ns::Value(false));
  // The delegate is also passed as the first argument. A null or missing date keeps the current
  // day on show, though the delegate has already been told false.
  auto date = kvxperformSelector(d.get(), ns::Value("GetHisDate:direction:"), ns::Value(d), ns::Value(direction));
  if (date && !date->isNull()) setRequestDate(date->stringValue(), pStockInfo_);
  return true;
}

// The text comes from nsHisDate, not from the chart's data. Exactly two parts are swapped, so
// "A\r\nB" becomes "B  A"; any other number of parts is joined in its own order.
void kvxUIHisTrendViewController::fillDateLabel(const cg::Color& colour) {
  if (!lbDate) return;
  std::string text = kvxTrendView::getWeekDayByDate(nsHisDate);
  auto parts = ns::componentsSeparatedByString(text, "\r\n");
  if (parts.size() == 2) {
    lbDate->setText(parts[1] + "  " + parts[0]);
  } else {
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) joined += (i ? "  " : "") + parts[i];
    lbDate->setText(joined);
  }
  lbDate->setTextColor(colour);
}

// Works in stages, each of which can end the update: the title is refreshed whenever price data
// comes out, the six values and the date only when the cursor is off, the data belongs to this
// security and the day has prices.
std::optional<bool> kvxUIHisTrendViewController::UpdateData(ui::View& v) {
  auto* chart = dynamic_cast<kvxTrendView*>(&v);
  if (!chart) return true;
  auto dict = KVXPriceData::dealNewPriceData(chart->GetNewPriceData(), pStockInfo_);
  if (!dict) return true;
  // Stored before the title is told to update its content.
  KVXPriceData::setStockDic(*dict);
  if (titleView) titleView->updateContent();
  // While the cursor is on, the labels belong to kvxHqView_SetCursorData.
  if (chart->bTrendDrawCursor) return true;
  std::string code = hisTrendNoBlanks(kvxQuoteValueText(*dict, "Stock_Code"));
  // Keeps data for another security, such as a late answer, out of the labels. Blanks and letter
  // case do not count.
  if (!pStockInfo_ || !ns::equalsIgnoreCase(code, hisTrendNoBlanks(pStockInfo_->stockCode()))) return true;
  const TNewTrendHead& head = *chart->GetNewTrendHead();
  // Four zeros are taken as a day without data, and the labels keep what they show; one price
  // other than zero is enough to go on.
  if (head.lPreClosePrice == 0 && head.lOpenPrice == 0 && head.lMaxPrice == 0 && head.lMinPrice == 0) return true;
  const int64_t pc = head.lPreClosePrice;
  // Only the last minute is looked at; if it is not valid, no earlier one is used in its place.
  const bool haveLast = !chart->ayTrendValues.empty() && chart->ayTrendValues.back()->isVaild();
  const int64_t last = haveLast ? static_cast<int64_t>(chart->ayTrendValues.back()->ulClosePrice) : 0;
  auto price = [&](int64_t v) { return kvxFormatPrice(v, head.cDecimals, 1000); };
  // CompareValue is unsigned, so a negative number would rank as huge. The change can be negative
  // and therefore takes the last price's colour instead of going through here.
  auto against = [&](int64_t v) { return hisTrendColour(CompareValue(static_cast<uint64_t>(v), static_cast<uint64_t>(pc))); };
  auto put = [](const std::shared_ptr<ui::Label>& l, const std::string& text, const cg::Color& c) {
    if (!l) return;
    l->setText(text);
    l->setTextColor(c);
  };
  // Without a minute the change reads "--" and 0.00%, neither coloured as a fall.
  const cg::Color lastColour = haveLast ? against(last) : kvxThemeHQBalanceColor();
  put(lbValueNewPrice, haveLast ? price(last) : "--", lastColour);
  put(lbValueMax, price(head.lMaxPrice), against(head.lMaxPrice));
  put(lbValueMin, price(head.lMinPrice), against(head.lMinPrice));
  put(lbValueOpen, price(head.lOpenPrice), against(head.lOpenPrice));
  const int64_t change = haveLast ? last - pc : 0;
  put(lbValueRatio, price(change), lastColour);
  // A previous close of 10000 and a last price of 9900 give a change of -100 and "-1.00%". With a
  // previous close of 0 there is nothing to divide by, and "--" is shown.
  if (pc != 0) {
    char buf[48];
    double ratio = static_cast<double>(change) * 100 / static_cast<double>(pc);
    // A zero change over a negative close would be -0.0 and print a minus sign; the test replaces
    // it with plain 0.0.
    std::snprintf(buf, sizeof buf, "%.2f%%", ratio == 0 ? 0.0 : ratio);
    put(lbValueRange, buf, lastColour);
  } else {
    put(lbValueRange, "--", kvxThemeHQBalanceColor());
  }
  fillDateLabel(kvxQuoteValueColor(*dict, "Stock_Time").value_or(kvxThemeTextColorLabel()));
  return true;
}

std::optional<bool> kvxUIHisTrendViewController::kvxHqView_SetCursorData(ui::View& v, const ns::Dictionary& d) {
  // The counterpart of the cursor test in UpdateData: values from another view, or arriving after
  // the cursor has gone, must not replace the day's values.
  if (&v != pHisTrendView.get() || !pHisTrendView->bTrendDrawCursor) return true;
  // A missing key gives an empty text, which blanks its label.
  auto text = [&](const char* key) { return d.find(key) ? d.find(key)->stringValue() : std::string(); };
  const std::string ref = text("Stock_YesTodayPrice");
  auto colourOf = [&](const std::string& value) { return hisTrendColour(hisTrendCompareText(value, ref)); };
  // The change and its percentage share the latest price's colour, so the three always agree.
  const cg::Color lastColour = colourOf(text("Stock_NewPrice"));
  auto put = [](const std::shared_ptr<ui::Label>& l, const std::string& s, const cg::Color& c) {
    if (!l) return;
    l->setText(s);
    l->setTextColor(c);
  };
  put(lbValueNewPrice, text("Stock_NewPrice"), lastColour);
  put(lbValueMax, text("Stock_MaxPrice"), colourOf(text("Stock_MaxPrice")));
  put(lbValueRange, text("Stock_PriceRange"), lastColour);
  put(lbValueOpen, text("Stock_StartPrice"), colourOf(text("Stock_StartPrice")));
  put(lbValueMin, text("Stock_MinPrice"), colourOf(text("Stock_MinPrice")));
  put(lbValueRatio, text("Stock_UpDown"), lastColour);
  fillDateLabel(kvxThemeHQBalanceColor());
  return true;
}

// The show flag is ignored. With the cursor on, UpdateData refreshes just the title; with it off,
// the day's values as well.
std::optional<bool> kvxUIHisTrendViewController::kvxHqView_ShowCursorTipsView(ui::View& v, bool) {
  UpdateData(v);
  return true;
}

std::optional<bool> kvxUIHisTrendViewController::kvxHqView_setTitleStatus(ui::View&, int64_t bits, int32_t kind) {
  // The order turns round here: kind is passed first, then bits.
  if (titleView) titleView->setStockDetailInfo(static_cast<uint64_t>(kind), static_cast<uint64_t>(bits));
  return true;
}

// Began, changed and any other state that is not an end pass the point on with 1; the three end
// states pass -1 and restore the day's view.
void kvxUIHisTrendViewController::OnLongPress(ui::GestureRecognizer& r) {
  if (!pHisTrendView) return;
  cg::Point p = r.locationInView(pHisTrendView.get());
  auto s = r.state();
  if (s == ui::GestureState::Ended || s == ui::GestureState::Cancelled || s == ui::GestureState::Failed) {
    pHisTrendView->trendTouchMoved(p, -1);
    // The finger is off: the cursor goes and the day's values come back.
    pHisTrendView->bTrendDrawCursor = false;
    if (pHisTrendView->swipeLeftTap) pHisTrendView->swipeLeftTap->setEnabled(true);
    if (pHisTrendView->swipeRightTap) pHisTrendView->swipeRightTap->setEnabled(true);
    pHisTrendView->setNeedsDisplay();
    UpdateData(*pHisTrendView);
    return;
  }
  pHisTrendView->trendTouchMoved(p, 1);
  kvxHqView_ShowCursorTipsView(*pHisTrendView, true);
}

// Pops when the screen is in a navigation stack, otherwise dismisses it if it was presented; with
// neither, nothing happens.
void kvxUIHisTrendViewController::OnReturnBack() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
  else if (presentingViewController()) dismissViewControllerAnimated(true, nullptr);
}
