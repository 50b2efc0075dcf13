#pragma once
// A label that lays its attributed text out itself so that it can tell which marked link
// a tap hit: links are the runs marked "JQIMAttributedLabelLink" with a
// JQIMAttributedLabelURL record (JQIMAttributedLabelURL::detectLinks marks them), and only a
// text whose first character carries "JQIMHasAttributedLabelLink" reacts to taps (one
// recogniser for the label's life). A tap on a line's glyphs over a link tells the
// delegate: a web link (type 0) with clickedOnLink, a number (type 1) with
// clickedOnPhoneNum; a tap beside a line or on plain text does nothing. The layout is kept
// from the last draw until the text or the size changes. Main thread.
//
//   auto text = cg::AttributedString(plain, attrs);
//   JQIMAttributedLabelURL::detectLinks(text);
//   label->setAttributedText(text);
//   label->setDelegate(self);
#include <memory>
#include <optional>
#include <string>

#include "JQIMRichTextHelper.h"
#include "foundation/Value.h"
#include "graphics/Text.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"

class JQIMAttributedLabelDelegate {
 public:
  virtual ~JQIMAttributedLabelDelegate() = default;
  // Optional: a delegate that does not answer one ignores it.
  virtual void clickedOnLink(const std::string& /*link*/) {}
  virtual void clickedOnPhoneNum(const std::string& /*number*/) {}
};

class JQIMAttributedLabel : public ui::Label {
 public:
  explicit JQIMAttributedLabel(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "JQIMAttributedLabel"; }

  void setAttributedText(const cg::AttributedString& text);
  void setFrame(const cg::Rect& f) override;
  void drawRect(const cg::Rect& rect) override;
  // The link record under the point (view coordinates), or nullptr.
  JQIMAttributedLabelURLRef urlForPoint(cg::Point p);
  void setDelegate(std::weak_ptr<JQIMAttributedLabelDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<JQIMAttributedLabelDelegate> delegate() const { return delegate_.lock(); }
  ns::Array linkLocations;
  bool hasLayout() const { return layout_ != nullptr; }

 private:
  void tapped(ui::GestureRecognizer& g);
  std::unique_ptr<cg::TextLayout> layout_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
  std::weak_ptr<JQIMAttributedLabelDelegate> delegate_;
};
