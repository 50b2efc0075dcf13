/*
 * Lays out a message's text, sizes the label to it and routes taps on it. setMessage and
 * heightForRow both measure within textContainer, so its width governs row heights as well as
 * wrapping. Taps come back through the delegate set on the shared rich-text helper and become a
 * link event or a call offer.
 */
#include "JQIMTxtMsgView.h"

#include <cmath>
#include <limits>

#include "JQIMLayerUtils.h"

#include "JQIMRouterEvent.h"
#include "ui/Pasteboard.h"
#include "ui/Window.h"

// On a screen 375 wide this gives 243.75; the huge height lets long text be measured whole.
kits::RichTextContainer JQIMTxtMsgView::textContainer() {
  kits::RichTextContainer c;
  c.size = cg::Size(0.65 * ui::Screen::mainScreen().bounds().width(), std::numeric_limits<float>::max());
  return c;
}

const std::shared_ptr<kits::RichTextLabel>& JQIMTxtMsgView::label() {
  if (!label_) {
    label_ = makeTextLabel(cg::Color::clear());
  }
  return label_;
}

void JQIMTxtMsgView::drawView() {
  JQIMBaseMsgView::drawView();
  backgroundImageView()->addSubview(label());
}

void JQIMTxtMsgView::setMessage(const JQIMMessageRef& msg) {
  JQIMBaseMsgView::setMessage(msg);
  // A null message leaves the label's text and frame as they were.
  if (!msg) return;
  JQIMTextStyle style;
  style.attributes.font = cg::Font::systemFont(15);
  style.attributes.foregroundColor = msg->isSender() ? cg::Color::white() : receivedLook().text;
  style.paragraph.lineSpacing = 4;
  auto helper = JQIMRichTextHelper::shareInstance();
  auto text = helper->processCommentContent(msg->text().value_or(""), style);
  helper->setDelegate(std::static_pointer_cast<JQIMTxtMsgView>(shared_from_this()));
  auto layout = kits::RichTextLayout::layoutWithContainer(textContainer(), *text);
  // A right-to-left line is placed from the container's right edge, which lies beyond a
  // bubble narrower than the container: laid out again as wide as the bubble's text, every
  // line starts inside the bubble.
  const cg::Size fit = layout->textBoundingSize();
  // Rounding up keeps a line that just fitted from wrapping. With a container of 243.75, text 80.3
  // wide is laid out again at 81, while text 243.2 wide rounds to 244 and keeps the first layout.
  if (std::ceil(fit.width) < textContainer().size.width) {
    kits::RichTextContainer narrow = textContainer();
    narrow.size.width = std::ceil(fit.width);
    layout = kits::RichTextLayout::layoutWithContainer(narrow, *text);
  }
  label()->setTextLayout(layout);
  label()->setFrame(getMsgFrame(msg, layout->textBoundingSize()));
}

// Static, so a row can be measured before its bubble exists: text 20 high gives 20 + 16 + 28 = 64.
double JQIMTxtMsgView::heightForRow(const JQIMMessage& msg) {
  auto text = JQIMRichTextHelper::shareInstance()->processCommentContent(msg.text().value_or(""), std::nullopt);
  return kits::RichTextLayout::layoutWithContainer(textContainer(), *text)->textBoundingSize().height + 16 + 28;
}

// Type 1 raises the link event; any other value is treated as a telephone number.
void JQIMTxtMsgView::clickedOnLink(const std::string& text, int64_t clickType) {
  if (clickType == 1) {
    JQIMRouterEvent(*this, "JQIMLinkOnClick", ns::Value(text));
    return;
  }
  JQIMOfferCall(text);
}

void JQIMOfferCall(const std::string& number) {
  // The system offers the call for a telephone address.
  ui::URLOpener::shared().openURL("tel:" + number);
  JQIMLayerUtils::instance()->showTip("本机不能拨打电话：" + number);
}

void JQIMTxtMsgView::clickedOnLink(const std::string& text) { JQIMRouterEvent(*this, "JQIMLinkOnClick", ns::Value(text)); }
