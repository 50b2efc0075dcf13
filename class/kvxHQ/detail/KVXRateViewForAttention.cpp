/*
 * Computes the profit rate of a followed security since it was followed and shows it as a face
 * with a percentage, once inside the price header and once as a small strip. Each view keeps its
 * own mood values and calls the same refresh, which reads the shared quote and the followed-stock
 * list, then reports whether to redraw, reset or leave the display alone. Notifications from the
 * panel change the display directly, without a new quote. A tap goes through the login gate first
 * and then hands the current values to the panel. The child views must exist before a refresh can
 * draw: the header makes them in initdata, the strip on its first usable frame.
 */
#include "KVXRateViewForAttention.h"

#include <algorithm>

#include "KVXCSystermConfig.h"
#include "KVXPriceData.h"
#include "KVXUserInfoDeal.h"
#include "device/Device.h"
#include "dispatch/TestReset.h"
#include "foundation/DecimalNumber.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxAttentionStock.h"
#include "kvxAttentionView.h"
#include "kvxDetailSupport.h"
#include "kvxKeyChain.h"
#include "kvxMainViewController.h"
#include "kvxRouterSupport.h"
#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"
#include "kvxUserData.h"
#include "ui/Layer.h"
#include "ui/Window.h"

namespace {

constexpr const char* kMoodFirstFace = "kvxSmile1_small";

// The length is counted in UTF-16 units and must be exactly 11, so a missing user, an empty number
// and a longer one all fail.
bool moodUserRegistered() {
  auto user = kvxUserData::getShareClass();
  return user && ns::utf16Length(user->nsMobileCode()) == 11;
}

// Numbers and other simple values become their description, while null and containers become an
// empty text, which the callers treat as absent.
std::string moodText(const ns::Dictionary& d, const char* key) {
  const ns::Value& v = d.get(key);
  return v.isText() ? v.text() : v.isNull() || v.isDictionary() || v.isArray() || v.isObject() ? std::string() : v.description();
}

// The number at the start of a rate text ("-12.34%" reads -12.34).
std::optional<ns::DecimalNumber> moodNumber(std::string rate) {
  // Only one trailing percent sign is dropped. The parameter is a copy, so the caller's rate text
  // keeps its sign.
  if (!rate.empty() && rate.back() == '%') rate.pop_back();
  return ns::DecimalNumber::fromText(rate);
}

// This static reference keeps the pop-over alive after the gate has returned. It is held until the
// gate replaces it or the test reset clears it.
std::shared_ptr<ui::PopoverController>& moodLoginPopover() {
  static std::shared_ptr<ui::PopoverController> p;
  return p;
}
const bool kMoodPopoverReset = gcd::registerTestReset("kvxAttentionLoginPopover", [] { moodLoginPopover().reset(); });

bool moodIsPad() { return dev::facts().idiom == dev::InterfaceIdiom::Pad; }

// A null stock becomes a null value here, not an object value around a null pointer.
ns::Value moodObject(const kvxStockInfoPtr& s) { return s ? ns::Value(std::static_pointer_cast<ns::Object>(s)) : ns::Value(); }

// The mood button: the face centred at the top, the rate centred under it.
class kvxMoodButton : public ui::Button {
 public:
  kvxMoodButton() : ui::Button(cg::Rect(), ui::ButtonType::Custom) {}
  void layoutSubviews() override {
    // The base layout runs first because the frames set below must have the last word. With a 20 x
    // 20 face in a 60 x 50 button, the face lands at x 20, y 3 and the title takes y 23 with
    // height 27. Without a face the title starts at y 3.
    ui::Button::layoutSubviews();
    const cg::Rect b = bounds();
    cg::ImagePtr face = imageForState(ui::ControlStateNormal);
    const double fw = face ? face->size().width : 0, fh = face ? face->size().height : 0;
    if (imageView()) imageView()->setFrame(cg::Rect((b.size.width - fw) / 2, 3, fw, fh));
    if (titleLabel()) {
      titleLabel()->setTextAlignment(cg::TextAlignment::Center);
      titleLabel()->setFrame(cg::Rect(0, 3 + fh, b.size.width, std::max(0.0, b.size.height - 3 - fh)));
    }
  }
};

}  // namespace

// --- the shared refresh ---------------------------------------------------------------------

std::string kvxAttentionMood::shownText(const std::string& rate) {
  auto n = moodNumber(rate);
  if (!n) return "--";
  // The number is cut before the sign is removed: "-12.349%" gives -12.34, then 0 - (-12.34) =
  // 12.34, shown as "12.34%". The direction is left to the colour alone.
  ns::DecimalNumber cut = n->truncated(2);
  if (cut.sign() < 0) cut = ns::DecimalNumber().subtract(cut);
  return cut.text() + "%";
}

cg::Color kvxAttentionMood::shownColour(const std::string& rate) {
  auto n = moodNumber(rate);
  // Only the sign is passed on, taken from the uncut number. A rate of -0.004% therefore reads as
  // zero in the text but is still coloured as a loss. No number counts as 0.
  return kvxColorForYingKuiLv(n ? static_cast<float>(n->sign()) : 0.0f);
}

kvxAttentionMood::Result kvxAttentionMood::refresh(const ns::Dictionary& quote, const kvxStockInfoPtr& stock) {
  if (!kvxDetailQuoteIsOf(quote, stock.get())) return Result::Skipped;
  // The price is stored before the next test, so a skipped refresh can leave "--" here while the
  // other values stay from the previous one.
  nsNewPrice = kvxQuoteValueText(quote, "Stock_NewPrice");
  if (!moodUserRegistered() || nsNewPrice == "--") return Result::Skipped;
  // One matching rule for membership and record: the code with blanks removed. A record
  // that cannot be read clears the values; nothing of an earlier security is written back.
  int64_t at = kvxAttentionStock::IndexAttentionStock(*stock);
  ns::Array list = at >= 0 ? kvxAttentionStock::GetAttentionStockArray(true) : ns::Array{};
  // The index and the array come from two separate calls, so the index is checked against the size
  // of this array and the entry's type before it is used.
  if (at < 0 || static_cast<size_t>(at) >= list.size() || !list[static_cast<size_t>(at)].isDictionary()) {
    attenPrice.clear();
    yingKuiL.clear();
    oldYingKuiL.clear();
    attenDate.clear();
    return Result::NotFollowed;
  }
  // This reference points into the local list, so the list must stay in scope until the record's
  // fields have been copied.
  const ns::Dictionary& record = list[static_cast<size_t>(at)].dictionary();
  attenPrice = moodText(record, "attenPrice");
  oldYingKuiL = moodText(record, "YingKuiL");
  attenDate = moodText(record, "date");
  std::string rate = kvxAttentionStock::ratioText(nsNewPrice, attenPrice);
  if (rate == "--") {
    // A follow price of 0 or no number: no rate to show or keep.
    yingKuiL.clear();
    // The follow price and date stay set here, unlike in the branch above, so the panel still
    // receives them. Nothing is written to the list.
    return Result::NotFollowed;
  }
  yingKuiL = rate;
  // Faces are compared, not rates: a rate that moves within one tier posts nothing. The old rate
  // comes from the stored record, not from what this view last showed.
  std::string face = kvxAttentionStock::getAttentionImageWithYingkuilv(yingKuiL, true);
  if (kvxAttentionStock::getAttentionImageWithYingkuilv(oldYingKuiL, true) != face) {
    ns::Dictionary info{{"stockInfo", moodObject(stock)},
                        {"stockType", ns::Value(static_cast<int64_t>(stock->stockType()))},
                        {"stockCode", ns::Value(stock->stockCode())},
                        {"newPrice", ns::Value(nsNewPrice)},
                        {"yingKuiL", ns::Value(yingKuiL)},
                        {"attenPrice", ns::Value(attenPrice)},
                        {"date", ns::Value(attenDate)}};
    ns::NotificationCenter::defaultCenter().postNotificationName(kvxNotifiSmileChange, ns::Value(), info);
  }
  // Storing the new rate makes it the old rate of the next refresh, so one change of tier is not
  // announced again with every quote. The old rate must be read before this call overwrites it.
  kvxAttentionStock::updateAttentionStock(*stock, yingKuiL);
  return Result::Followed;
}

// Empty values are omitted, so the panel can tell an unknown value from a known one by the missing
// key.
ns::Dictionary kvxAttentionMood::panelDict(const kvxStockInfoPtr& stock) const {
  ns::Dictionary d;
  if (stock) d.set("stockInfo", moodObject(stock));
  if (!attenPrice.empty()) d.set("attenPrice", attenPrice);
  if (!yingKuiL.empty()) d.set("yingKuiL", yingKuiL);
  if (!nsNewPrice.empty()) d.set("newPrice", nsNewPrice);
  if (!attenDate.empty()) d.set("date", attenDate);
  return d;
}

// --- the gate -------------------------------------------------------------------------------

bool kvxAttentionCheckSysLogin(bool header) {
  // Returns true only when the caller may go on at once. When it opens the login screen it returns
  // false without waiting for the result, so the tap that led here is not resumed.
  auto config = KVXCSystermConfig::currentShareClass();
  if (!config || !config->bNeedRegist()) return true;
  std::string stored = kvxKeyChain::load("com.kvx.logmobile").stringValue();
  // Anything under 11 UTF-16 units, an empty text included, counts as no stored number.
  if (ns::utf16Length(stored) < 11) {
    auto nav = kvxCurrentNavController();
    if (header) {
      // The lookup receives the address of this flag and may change it; the screen is pushed only
      // if it is still true afterwards.
      bool push = true;
      auto vc = kvxFindOrCreateViewController("kvxUISysLoginViewController", 0x10007, "10401", &push, true);
      if (!vc) return false;
      if (moodIsPad()) {
        ui::ViewControllerPtr top = nav ? nav->topViewController() : nullptr;
        if (top && top->view()) {
          auto& pop = moodLoginPopover();
          // An earlier pop-over is dismissed before its pointer is replaced, since afterwards
          // nothing here could reach it.
          if (pop) pop->dismissPopoverAnimated(false);
          pop = std::make_shared<ui::PopoverController>(vc);
          pop->popoverContentSize = cg::Size(500, 500);
          cg::Rect b = top->view()->bounds();
          // The anchor is a 1 x 1 rectangle at the middle of the top screen, so the pop-over is
          // placed from the centre and not from the tapped button.
          pop->presentPopoverFromRect(cg::Rect(b.midX(), b.midY(), 1, 1), top->view().get(), 0, true);
        }
      } else if (push && nav) {
        vc->hidesBottomBarWhenPushed = true;
        nav->pushViewController(vc, true);
      }
    } else if (auto vc = kvxMakeScreen("kvxUISysLoginViewController"); vc && nav) {
      vc->hidesBottomBarWhenPushed = true;
      nav->pushViewController(vc, true);
    }
    return false;
  }
  // Once the mobile login bit is set, the writes below are skipped.
  if (KVXUserInfoDeal::IsHaveTradeLogin(KVXUserInfoDeal::kMobileLoginBit)) return true;
  // Copying the stored number into the user data is what lets moodUserRegistered succeed on the
  // next refresh.
  if (auto user = kvxUserData::getShareClass()) user->setNsMobileCode(stored);
  kvxKeyChain::save("com.kvx.logmobile", ns::Value(stored));
  KVXUserInfoDeal::SetTradeLogState(1, KVXUserInfoDeal::kMobileLoginBit);
  return true;
}

std::shared_ptr<ui::PopoverController> kvxAttentionLoginPopover() {
  (void)kMoodPopoverReset;
  return moodLoginPopover();
}

// --- the header -----------------------------------------------------------------------------

KVXRateViewForAttention::~KVXRateViewForAttention() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

void KVXRateViewForAttention::initdata() {
  // Tested before the base call, because that call creates the price button. A repeated initdata
  // runs the base part only and adds no second mood button or observer.
  bool first = !btnPrice;
  KVXRateView::initdata();
  if (!first) return;
  btnPrice->titleLabel()->setFont(kvxDetailFont(38));
  lbRatio->setFont(kvxDetailFont(14));
  lbRange->setFont(kvxDetailFont(14));
  lbBlockName->setFont(kvxDetailFont(14));
  lbBlcokRange->setFont(kvxDetailFont(14));
  pBtnSmile = std::make_shared<kvxMoodButton>();
  pBtnSmile->titleLabel()->setFont(cg::Font::systemFont(13));
  pBtnSmile->layer()->setBorderWidth(2);
  pBtnSmile->layer()->setBorderColor(cg::Color::rgb255(60, 160, 210));
  pBtnSmile->layer()->setCornerRadius(5);
  pBtnSmile->setClipsToBounds(true);
  pBtnSmile->addTarget(this, [this](ui::Control&, const ui::Event*) { OnAttentionClick(); }, ui::ControlEventTouchUpInside);
  addSubview(pBtnSmile);
  resetMood();
  // The mood header follows the panel, not the watch lists.
  auto& nc = ns::NotificationCenter::defaultCenter();
  // This drops what the base class registered for this object. It has to come before addObserver,
  // or it would remove the new registration too.
  nc.removeObserver(this);
  // shared_from_this needs an owning shared pointer, so initdata cannot run from a constructor.
  // The weak pointer keeps the notification centre from holding the view alive.
  std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(shared_from_this());
  nc.addObserver(this, [weak](const ns::Notification& n) {
    if (auto v = weak.lock()) static_cast<KVXRateViewForAttention&>(*v).attentionChange(n);
  }, kvxNotifiAttentionChange);
}

void KVXRateViewForAttention::resetMood() {
  if (!pBtnSmile) return;
  pBtnSmile->setImage(imageKvxNamed(kMoodFirstFace), ui::ControlStateNormal);
  pBtnSmile->setTitle("--", ui::ControlStateNormal);
  pBtnSmile->setTitleColor(cg::Color::red(), ui::ControlStateNormal);
}

void KVXRateViewForAttention::setFrame(const cg::Rect& frame) {
  if (frame.isEmpty() || frame.isNull()) return;
  // Calls the grandparent on purpose of layout: KVXRateView::setFrame is bypassed and every child
  // is placed below. Before initdata only the frame itself is kept.
  kvxHqBaseView::setFrame(frame);
  if (!btnPrice || !pBtnSmile) return;
  const double W = bounds().size.width, H = bounds().size.height;
  const int32_t kind = pStockInfo ? pStockInfo->stockType() : 0;
  const bool exchange = IsExchangeStock(kind), block = bBlockReportHeader;
  // U is a whole number, so the fifths below are integer divisions that drop the remainder. For a
  // width of 375 outside the block header U is 350, giving P = 140 for an exchange stock and 210
  // otherwise.
  const int64_t U = static_cast<int64_t>(block ? W - 15 : W - 25);
  const double P = static_cast<double>(exchange ? U * 2 / 5 : U * 3 / 5 + (block ? 20 : 0));
  btnPrice->setFrame(cg::Rect(5, 0, P, 42));
  pViewBack->setFrame(cg::Rect(5, 0, P, 42));
  const double bw = block ? 0 : 60;
  pBtnUserStock->setFrame(cg::Rect(P + 5, 0, bw, H));
  pBtnUserStock->setHidden(block);
  pImageView->setHidden(block);
  cg::ImagePtr img = pImageView->image();
  const double iw = img ? img->size().width : 0, ih = img ? img->size().height : 0;
  pImageView->setFrame(cg::Rect(P + 5 + (bw - iw) / 2 - (block ? 0 : 10), (H - ih) / 2, iw, ih));
  // A is the common width of the change, rate and industry columns. With U = 350 it is 70 + 7 - 15
  // = 62 for an exchange stock, and min(370, 95) - 15 = 80 otherwise.
  const double A = (exchange ? static_cast<double>(U / 5 + 7) : std::min(W - 5, static_cast<double>(U * 2 / 5 - 45))) - 15;
  lbRatio->setFrame(cg::Rect(5, 42, A, 18));
  lbRange->setFrame(cg::Rect(5 + A + 5, 42, A, 18));
  const cg::Rect im = pImageView->frame();
  // The industry column starts 20 points after the watch-list image. In the block header that
  // image is hidden, so its width is not counted.
  const double x = im.origin.x + (block ? 0 : im.size.width) + 20;
  pBtnBlock->setFrame(cg::Rect(x, 0, A, H));
  lbBlockName->setFrame(cg::Rect(x, 5, A, 18));
  lbBlcokRange->setFrame(cg::Rect(x, 28, A, 18));
  pSepView->setFrame(cg::Rect(0.75 * W, 5, 0.5, H - 10));
  pSepView->setHidden(block);
  // The button is as wide as the header is high and centred in the right quarter. At 375 x 60 the
  // quarter starts at 281.25 and is 93.75 wide, so the button sits at x 298.125 and measures 60 x
  // 50.
  pBtnSmile->setFrame(cg::Rect(0.75 * W + (0.25 * W - H) / 2, 5, H, H - 10));
  bringSubviewToFront(pBtnSmile.get());
  pBtnSmile->setNeedsLayout();
}

void KVXRateViewForAttention::layoutSubviews() {
  KVXRateView::layoutSubviews();
  // Theme colours are applied again on each layout pass, so a changed theme shows after the next
  // one. The null checks below allow a pass before initdata.
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  if (lbBlockName) lbBlockName->setTextColor(kvxThemeTextColorLabel());
  if (pSepView) pSepView->setBackgroundColor(kvxThemeBorderColorGrid());
}

void KVXRateViewForAttention::updateContent() {
  const ns::Dictionary& q = KVXPriceData::stockDic();
  if (kvxQuoteValueText(q, "Stock_Code").empty()) return;
  KVXRateView::updateContent();
  switch (mood.refresh(q, pStockInfo)) {
    // A skipped refresh keeps the face and rate already on screen; only NotFollowed resets them.
    case kvxAttentionMood::Result::Skipped: return;
    case kvxAttentionMood::Result::NotFollowed: resetMood(); return;
    case kvxAttentionMood::Result::Followed: break;
  }
  pBtnSmile->setImage(imageKvxNamed(kvxAttentionStock::getAttentionImageWithYingkuilv(mood.yingKuiL, true)),
                      ui::ControlStateNormal);
  pBtnSmile->setTitle(kvxAttentionMood::shownText(mood.yingKuiL), ui::ControlStateNormal);
  pBtnSmile->setTitleColor(kvxAttentionMood::shownColour(mood.yingKuiL), ui::ControlStateNormal);
}

void KVXRateViewForAttention::attentionChange(const ns::Notification& n) {
  std::string r = moodText(n.userInfo, "newnewYKL");
  if (r.empty() || !pBtnSmile) return;
  mood.yingKuiL = r;
  // This tests for a prefix: "--" at the very start means no rate, while a loss such as "-3.20%"
  // has a single minus and goes on to be drawn. The followed-stock list is not written here.
  if (r.rfind("--", 0) == 0) {
    resetMood();
    return;
  }
  pBtnSmile->setImage(imageKvxNamed(kvxAttentionStock::getAttentionImageWithYingkuilv(r, true)), ui::ControlStateNormal);
  pBtnSmile->setTitle(kvxAttentionMood::shownText(r), ui::ControlStateNormal);
  pBtnSmile->setTitleColor(kvxAttentionMood::shownColour(r), ui::ControlStateNormal);
}

void KVXRateViewForAttention::OnAttentionClick() {
  if (!kvxAttentionCheckSysLogin(true)) return;
  if (!delegate || !pStockInfo) return;
  // The same panel serves every tap, so it is added to the key window only while it has no parent.
  if (!delegate->superview())
    if (ui::Window* key = ui::Application::shared().keyWindow()) {
      delegate->setFrame(key->bounds());
      key->addSubview(delegate);
    }
  delegate->kvxAttentionShowWithIsAttention(kvxAttentionStock::IndexAttentionStock(*pStockInfo), mood.panelDict(pStockInfo));
}

// --- the strip ------------------------------------------------------------------------------

kvxAttentionViewForHeader::kvxAttentionViewForHeader(const cg::Rect& frame) : ui::View(frame) {}

kvxAttentionViewForHeader::~kvxAttentionViewForHeader() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<kvxAttentionViewForHeader> kvxAttentionViewForHeader::make(const cg::Rect& frame) {
  // The observer needs a weak pointer to a shared object, so it is registered here and not in the
  // constructor. A strip constructed directly gets no panel notifications.
  auto v = std::make_shared<kvxAttentionViewForHeader>();
  std::weak_ptr<kvxAttentionViewForHeader> weak = v;
  ns::NotificationCenter::defaultCenter().addObserver(v.get(), [weak](const ns::Notification& n) {
    if (auto s = weak.lock()) s->attentionChange(n);
  }, kvxNotifiAttentionChange);
  v->setFrame(frame);
  return v;
}

void kvxAttentionViewForHeader::build() {
  // setFrame calls this each time, and the existing button marks the children as already built.
  if (pBtnSmile) return;
  setBackgroundColor(cg::Color::clear());
  layer()->setBorderWidth(1);
  layer()->setBorderColor(kvxThemeBorderColorGrid());
  layer()->setCornerRadius(4);
  setClipsToBounds(true);
  pBtnSmile = ui::Button::buttonWithType(ui::ButtonType::Custom);
  pBtnSmile->addTarget(this, [this](ui::Control&, const ui::Event*) { OnAttentionClick(); }, ui::ControlEventTouchUpInside);
  addSubview(pBtnSmile);
  imageView = std::make_shared<ui::ImageView>();
  // The image and the label lie on top of the button, so both refuse touches to let taps reach it.
  imageView->setUserInteractionEnabled(false);
  pBtnSmile->addSubview(imageView);
  labelPrice = std::make_shared<ui::Label>();
  labelPrice->setTextAlignment(cg::TextAlignment::Center);
  labelPrice->setFont(kvxDetailFont(13));
  labelPrice->setAdjustsFontSizeToFitWidth(true);
  labelPrice->setUserInteractionEnabled(false);
  pBtnSmile->addSubview(labelPrice);
  resetMood();
}

void kvxAttentionViewForHeader::resetMood() {
  if (!imageView) return;
  imageView->setImage(imageKvxNamed(kMoodFirstFace));
  labelPrice->setText("股市心情");
  labelPrice->setTextColor(kvxThemeHQUpColor());
}

void kvxAttentionViewForHeader::setFrame(const cg::Rect& frame) {
  if (frame.isEmpty() || frame.isNull()) return;
  ui::View::setFrame(frame);
  build();
  const double w = std::max(0.0, bounds().size.width - 2), h = std::max(0.0, bounds().size.height - 2);
  pBtnSmile->setFrame(cg::Rect(1, 1, w, h));
  // The face takes two thirds of the inner height less 4 points. For a 60 x 44 strip, w is 58 and
  // h is 42, so s = 2 * (14 - 2) = 24, and the label runs from 26.5 to 40.5. Below an inner height
  // of 6 the face size is held at 0.
  const double s = std::max(0.0, 2 * (h / 3 - 2));
  imageView->setFrame(cg::Rect((w - s) / 2, 2, s, s));
  labelPrice->setFrame(cg::Rect(1, 1 + s + 1.5, w, h / 3));
}

void kvxAttentionViewForHeader::updateContent() {
  // Until a usable frame has been set there are no children to draw into, and the mood values are
  // not refreshed either.
  if (!pBtnSmile) return;
  switch (mood.refresh(KVXPriceData::stockDic(), pStockInfo)) {
    case kvxAttentionMood::Result::Skipped: return;
    case kvxAttentionMood::Result::NotFollowed: resetMood(); return;
    case kvxAttentionMood::Result::Followed: break;
  }
  imageView->setImage(imageKvxNamed(kvxAttentionStock::getAttentionImageWithYingkuilv(mood.yingKuiL, true)));
  labelPrice->setText(kvxAttentionMood::shownText(mood.yingKuiL));
  labelPrice->setTextColor(kvxAttentionMood::shownColour(mood.yingKuiL));
}

void kvxAttentionViewForHeader::attentionChange(const ns::Notification& n) {
  std::string r = moodText(n.userInfo, "newnewYKL");
  if (r.empty() || !imageView) return;
  mood.yingKuiL = r;
  if (r.rfind("--", 0) == 0) {
    resetMood();
    return;
  }
  imageView->setImage(imageKvxNamed(kvxAttentionStock::getAttentionImageWithYingkuilv(r, true)));
  labelPrice->setText(kvxAttentionMood::shownText(r));
  labelPrice->setTextColor(kvxAttentionMood::shownColour(r));
}

void kvxAttentionViewForHeader::OnAttentionClick() {
  // The gate runs before the stock is tested, so a tap can open the login screen even when no
  // stock is set.
  if (!kvxAttentionCheckSysLogin(false) || !pStockInfo) return;
  ui::Window* key = ui::Application::shared().keyWindow();
  if (!key) return;
  auto panel = kvxAttentionView::make(key->bounds());
  // Each tap makes a new panel, so a closed one has to leave the window or they would pile up
  // there.
  panel->bRemoveWhenClosed = true;
  key->addSubview(panel);
  lastPanel = panel;
  panel->kvxAttentionShowWithIsAttention(kvxAttentionStock::IndexAttentionStock(*pStockInfo), mood.panelDict(pStockInfo));
}
