/*
 * Splits a push message into fields, lays them out as a card and turns a tap on one of its buttons
 * into an app route. The labels copy the fields while build runs, so the fields must be filled
 * before setFrame; a field changed later shows only after another setFrame with a non-empty
 * rectangle. A tap goes through btnClick, which routes the stock code by button and direction and
 * then takes the card off the screen. The registration at the end makes the same fields settable
 * by selector name.
 */
#include "kvxChaogenSharePush.h"

#include <memory>

#include "foundation/Text.h"
#include "graphics/Font.h"
#include "graphics/Text.h"
#include "kvxAppRoutes.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxUIImagePrivate.h"

namespace {

// Empty parts are kept so that positions stay fixed: "a||b" gives "a", "" and "b". An empty text
// gives one empty part, so the result has at least one element.
std::vector<std::string> chaogenSplit(const std::string& s) {
  std::vector<std::string> out;
  size_t from = 0;
  while (true) {
    size_t at = s.find('|', from);
    out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return out;
}

ui::LabelPtr chaogenLabel(ui::View& parent, const cg::Rect& r, const std::string& text) {
  auto l = std::make_shared<ui::Label>(r);
  l->setText(text);
  l->setBackgroundColor(cg::Color::clear());
  parent.addSubview(l);
  return l;
}

}  // namespace

kvxChaogenSharePush::kvxChaogenSharePush(const cg::Rect& frame) : ui::View(cg::Rect()) {
  // The base gets an empty rectangle first and the real one goes through setFrame, which also
  // builds the content. The text fields are still empty at this point.
  if (frame.size.width > 0 && frame.size.height > 0) setFrame(frame);
}

void kvxChaogenSharePush::fillFromPush(const std::string& summary, const std::string& stockcode) {
  auto s = chaogenSplit(summary), c = chaogenSplit(stockcode);
  // A part beyond the end reads as empty text, which lets a short push fill the leading fields and
  // clear the others.
  auto at = [](const std::vector<std::string>& v, size_t i) { return i < v.size() ? v[i] : std::string(); };
  strBZnr = at(s, 0);
  strDate = at(s, 1);
  strCodeText = at(s, 2);
  strPrice = at(s, 3);
  strCode = at(c, 0);
  buySellType = ns::textIntegerValue(at(c, 1));
}

void kvxChaogenSharePush::setFrame(const cg::Rect& frame) {
  if (frame.size.width <= 0 || frame.size.height <= 0) return;
  ui::View::setFrame(frame);
  build();
}

void kvxChaogenSharePush::build() {
  // The loop runs over a copy of the list, because each removal changes the card's own list of
  // subviews. Clearing first keeps a second setFrame from stacking a new set of labels and buttons
  // on the old one.
  for (auto v : std::vector<ui::ViewPtr>(subviews())) v->removeFromSuperview();
  double W = bounds().size.width;
  setBackgroundColor(cg::Color::rgb255(224, 224, 224));
  const cg::Color grey = cg::Color::rgb255(153, 153, 153);
  auto title = chaogenLabel(*this, cg::Rect(0, 15, W, 30), "炒跟分享");
  title->setFont(cg::Font::systemFont(18));
  title->setTextColor(grey);
  title->setTextAlignment(cg::TextAlignment::Center);
  auto button = [&](const cg::Rect& r, int64_t tag) {
    auto b = std::make_shared<ui::Button>(r);
    b->setTag(tag);
    // The action holds a plain pointer to the card. A shared one would form a cycle, card to
    // button to action to card, and the card would never be freed.
    b->addTarget(this, [this, tag](ui::Control&, const ui::Event*) { btnClick(tag); }, ui::ControlEventTouchUpInside);
    addSubview(b);
    return b;
  };
  auto close = button(cg::Rect(W - 40, 15, 30, 30), kTagClose);
  if (cg::ImagePtr img = imageKvxNamed("KVXStockdetail_landscape_close")) close->setImage(img, ui::ControlStateNormal);
  else {
    close->setTitle("×", ui::ControlStateNormal);
    close->setTitleColor(grey, ui::ControlStateNormal);
  }
  auto line = std::make_shared<ui::View>(cg::Rect(10, 55, W - 20, 1));
  line->setBackgroundColor(grey);
  addSubview(line);
  if (!strBZnr.empty()) chaogenLabel(*this, cg::Rect(20, 66, W - 40, 45), strBZnr)->setNumberOfLines(0);
  chaogenLabel(*this, cg::Rect(15, 121, 82, 20), "分享内容")->setTextColor(cg::Color::red());
  // An empty field still leaves its line, so date, stock and price keep their places. Zero lines
  // means no limit on the line count.
  auto body = chaogenLabel(*this, cg::Rect(102, 116, W - 102, 75), strDate + "\n" + strCodeText + "\n" + strPrice);
  body->setNumberOfLines(0);
  body->setFont(cg::Font::systemFont(17));
  body->setTextColor(cg::Color::rgb255(51, 51, 51));
  body->setTextAlignment(cg::TextAlignment::Left);
  // The 30 is a margin of 10 on each side plus a gap of 10. A width of 335 gives 152.5 per button:
  // the first covers 10 to 162.5, the second 172.5 to 325.
  double half = (W - 30) / 2;
  for (auto [x, text, tag] : {std::tuple{10.0, "跟", kTagFollow}, std::tuple{20.0 + half, "详细", kTagDetail}}) {
    auto b = button(cg::Rect(x, 206, half, 35), tag);
    b->setTitle(text, ui::ControlStateNormal);
    b->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
    cg::ImagePtr bg = imageKvxNamed("KVXRightButtonBg");
    b->setBackgroundImage(bg, ui::ControlStateNormal);
    // Without the themed picture the white titles still need a ground to stand on.
    if (!bg) b->setBackgroundColor(cg::Color::rgb255(214, 60, 50));
  }
}

void kvxChaogenSharePush::btnClick(int64_t tag) {
  // Leaving the superview may release the last other owner of the card, and with it the button
  // whose action is running. This reference keeps both alive until the method returns.
  auto keep = shared_from_this();
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode(strCode);
  ns::Value w(std::static_pointer_cast<ns::Object>(stock));
  if (tag == kTagFollow) {
    // A direction other than 1 or 2 opens no order screen, but the card still closes below.
    if (buySellType == 1) kvxRouterOnMsg(12310, w, ns::Value());
    else if (buySellType == 2) kvxRouterOnMsg(12311, w, ns::Value());
  } else if (tag == kTagDetail) {
    kvxRouterOnMsg(12051, w, ns::Value());
  } else if (tag != kTagClose) {
    // An unknown tag leaves the card where it is.
    return;
  }
  removeFromSuperview();
}

void kvxRegisterFollowTradeViews() {
  kvxRegisterClass("kvxChaogenSharePush", "UIView", [] { return std::make_shared<kvxChaogenSharePush>(); });
  // One helper serves all text fields through a member pointer. A call without arguments empties
  // the field, and the argument is taken by its description, so it need not be text.
  auto text = [](const char* sel, std::string kvxChaogenSharePush::*field) {
    kvxRegisterSelector("kvxChaogenSharePush", sel, [field](ns::Object& self, const ns::Array& a) {
      static_cast<kvxChaogenSharePush&>(self).*field = a.empty() ? std::string() : a[0].description();
      return ns::Value();
    });
  };
  text("setStrBZnr:", &kvxChaogenSharePush::strBZnr);
  text("setStrDate:", &kvxChaogenSharePush::strDate);
  text("setStrCodeText:", &kvxChaogenSharePush::strCodeText);
  text("setStrPrice:", &kvxChaogenSharePush::strPrice);
  text("setStrCode:", &kvxChaogenSharePush::strCode);
  kvxRegisterSelector("kvxChaogenSharePush", "setBuySellType:", [](ns::Object& self, const ns::Array& a) {
    static_cast<kvxChaogenSharePush&>(self).buySellType = a.empty() ? 0 : a[0].integerValue();
    return ns::Value();
  });
}
