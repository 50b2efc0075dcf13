/*
 * Puts picture buttons for the configured emoji on pages and a fixed send button over them, and
 * turns taps into router events. The base class calls getItem to build a cell and item when one is
 * tapped; both work on the entries loaded by initData. The view keeps no text, so whoever receives
 * the events changes the input.
 */
#include "JQIMEmotionView.h"

#include "JQIMColorHelper.h"
#include "JQIMRouterEvent.h"
#include "JQIMSourceHelper.h"

JQIMEmotionView::JQIMEmotionView(const cg::Rect& frame) : JQIMToolBarBottomBaseView(frame) {}

void JQIMEmotionView::initData() {
  drawView(getConfigDataByKey("emotion"));
  const double w = bounds().width(), h = bounds().height();
  // Added after drawView, so it lies above the pages and stays put while they change.
  sendButton_ = std::make_shared<ui::Button>(cg::Rect(w - 80, h - 40, 70, 35));
  sendButton_->setBackgroundColor(JQIMColorHelper::stringToColor(std::string("#157EFB")));
  sendButton_->setTitle(std::string("发送"), ui::ControlStateNormal);
  sendButton_->titleLabel()->setFont(cg::Font::systemFont(15));
  sendButton_->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  sendButton_->setTitleColor(cg::Color::gray(), ui::ControlStateHighlighted);
  sendButton_->layer()->setCornerRadius(5);
  sendButton_->layer()->setShadowColor(cg::Color::gray());
  sendButton_->layer()->setShadowOffset(cg::Size(0, 1));
  sendButton_->layer()->setShadowRadius(1);
  sendButton_->layer()->setShadowOpacity(1);
  sendButton_->addTarget(this, [this](ui::Control&, const ui::Event*) { send(); }, ui::ControlEventTouchUpInside);
  addSubview(sendButton_);
}

ui::ViewPtr JQIMEmotionView::getItem(const ns::Dictionary& entry, const cg::Rect& frame) {
  // A null return stands for a missing picture and leaves that cell empty.
  auto picture = JQIMSourceHelper::getImage(entry.get("value").stringValue());
  if (!picture) return nullptr;
  auto b = std::make_shared<ui::Button>(frame);
  b->setBackgroundColor(cg::Color::clear());
  b->setImage(picture, ui::ControlStateNormal);
  b->imageEdgeInsets = cg::EdgeInsets(8, 8, 8, 8);
  return b;
}

void JQIMEmotionView::item(ui::View&, int64_t index) {
  // An index outside the entries, or an entry that is not a dictionary, raises no event.
  if (index < 0 || index >= static_cast<int64_t>(entries().size())) return;
  const ns::Value& entry = entries()[static_cast<size_t>(index)];
  const ns::Dictionary* d = entry.ifDictionary();
  if (!d) return;
  if (d->get("key").stringValue() == "delete")
    JQIMRouterEvent(*this, "JQIMEmotionDeleteEvent", entry);
  else
    JQIMRouterEvent(*this, "JQIMEmotionClickEvent", entry);
}

void JQIMEmotionView::send() { JQIMRouterEvent(*this, "JQIMEmotionSendEvent"); }
