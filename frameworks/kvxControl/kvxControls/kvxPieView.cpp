/*
 * Draws a pie whose slices are layers inside a round inner view, with values, colours and texts
 * asked from a data source. reloadData matches new values to the existing slice layers, then
 * starts an animation for both angles of each slice. While animations run, a timer calls
 * updateTimerFired, which rebuilds every path and label position from the angles on screen. Touch
 * handling and selection work on slices_, the slices in data order, and on the paths built there.
 * Selection moves a slice outwards, and reloadData first puts selected slices back.
 */
#include "kvxPieView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/Context.h"
#include "graphics/Text.h"
#include "ui/Window.h"

namespace {

constexpr double kFrame = 1.0 / 60;

std::string format(const char* fmt, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

cg::Size textSize(const std::string& s, const cg::Font& f) { return cg::sizeWithFont(s, f); }

std::shared_ptr<ui::TextLayer> sublayerText(const ui::Layer& l, size_t i) {
  // Gives null when the index is past the end or the sublayer is no text layer, so callers test
  // the result.
  if (i >= l.sublayers().size()) return nullptr;
  return std::dynamic_pointer_cast<ui::TextLayer>(l.sublayers()[i]);
}

}  // namespace

// ---- slice ----

std::shared_ptr<ui::TextLayer> kvxSliceLayer::labelLayer() const { return sublayerText(*this, 0); }

void kvxSliceLayer::createArcAnimationForKey(const std::string& key, double from, double to,
                                             std::weak_ptr<ui::AnimationDelegate> delegate, double duration) {
  auto a = std::make_shared<ui::BasicAnimation>(key);
  // A running animation of the key carries on from where it is on screen.
  if (animationForKey(key)) {
    // Read before the stored value changes below, so a reload in the middle of an animation
    // continues without a jump. The from argument is unused in this case.
    a->fromValue = presentationDouble(key);
  } else {
    a->fromValue = from;
  }
  a->toValue = to;
  a->timing = ui::TimingFunction::defaultTiming();
  a->duration = duration;
  a->delegate = std::move(delegate);
  // The layer's own value is set to the target, so that it rests there once the animation is gone.
  setValueForKey(key, to);
  addAnimation(a, key);
}

std::string kvxSliceLayer::kvxDescription() const {
  char buf[160];
  std::snprintf(buf, sizeof buf, "value:%f, percentage:%0.2f, start:%f, end:%f", value, percentage,
                startAngle() * 180 / M_PI, endAngle() * 180 / M_PI);
  return buf;
}

// ---- arrow ----

cg::Path kvxArrowLayer::arrowPath() const {
  const double w = bounds().size.width, h = bounds().size.height;
  // Taken from the frame, not the bounds, so moving the arrow within its label changes the
  // triangle. With bounds 60 by 20 and frame y -20, case 3 gives the points (5, -20), (30, 20) and
  // (20, -20).
  const double y0 = frame().y();
  cg::Path p;
  auto tri = [&](cg::Point a, cg::Point b, cg::Point c) {
    p.moveTo(a);
    p.lineTo(b);
    p.lineTo(c);
  };
  switch (nPosition) {
    case 0: tri({5, y0}, {w / 2, h - 10}, {w / 2 - 10, y0}); break;
    case 1: tri({w / 2, y0}, {w / 2 - 15, 0}, {w / 2 - 5, h}); break;
    case 2: tri({25, y0}, {w / 2 - 8, 0}, {w / 2 - 13, h}); break;
    case 3: tri({5, y0}, {w / 2, h}, {w / 2 - 10, y0}); break;
    default: break;
  }
  p.close();
  return p;
}

bool kvxArrowLayer::drawInContext(cg::Context& ctx) {
  ui::TextLayer::drawInContext(ctx);
  // Clears what the base class has just drawn, so that only the filled triangle remains.
  ctx.clearRect(bounds());
  ctx.setShouldAntialias(true);
  ctx.setFillColor(drawColor);
  ctx.setStrokeColor(drawColor);
  ctx.beginPath();
  ctx.addPath(arrowPath());
  ctx.drawPath(cg::PathDrawingMode::FillStroke);
  return true;
}

// ---- pie ----

kvxPieView::kvxPieView(const cg::Rect& frame) : ui::View(frame) {
  setBackgroundColor(cg::Color::clear());
  setOpaque(false);
  // Must exist before the radius is set, because setFPieRadius reads its centre.
  pieView_ = std::make_shared<ui::View>(frame);
  pieView_->setBackgroundColor(cg::Color::clear());
  pieView_->setOpaque(false);
  addSubview(pieView_);
  const double W = frame.size.width, H = frame.size.height;
  // Leaves a margin of 10 around the pie. A frame of 300 by 200 gives min(150, 100) - 10 = 90,
  // hence a font size of 9 and a selection offset of 10, its lower limit.
  const double radius = std::min(W / 2, H / 2) - 10;
  labelFont = cg::Font("HelveticaNeue", std::max(radius / 10, 5.0));
  fSelectedSliceOffsetRadius = std::max(radius / 10, 10.0);
  setFPieRadius(radius);
  // The inner view was created with the outer frame, so its centre still includes that frame's
  // origin until this call moves it to the middle of this view.
  setFPieCener(cg::Point(W / 2, H / 2));
}

// The font size and the selection offset still come from the frame, not from the radius passed
// here.
kvxPieView::kvxPieView(const cg::Rect& frame, cg::Point center, double radius) : kvxPieView(frame) {
  setFPieRadius(radius);
  setFPieCener(center);
}

// Resizes the inner view around its present centre. fPieCenter_ is in the inner view's own
// coordinates, so it becomes (r, r) wherever the pie lies, and a corner radius of r makes the
// background round.
void kvxPieView::setFPieRadius(double r) {
  fPieRadius_ = r;
  cg::Point c = pieView_->center();
  pieView_->setFrame(cg::Rect(c.x - r, c.y - r, 2 * r, 2 * r));
  fPieCenter_ = cg::Point(r, r);
  pieView_->layer()->setCornerRadius(r);
}

// The point is in this view's coordinates, while fPieCenter_ remains the middle of the inner
// view's bounds. Slices are drawn around the latter, so moving the pie does not change their
// paths.
void kvxPieView::setFPieCener(cg::Point p) {
  pieView_->setCenter(p);
  cg::Rect b = pieView_->bounds();
  fPieCenter_ = cg::Point(b.midX(), b.midY());
}

void kvxPieView::setPieBackgroudColor(const cg::Color& c) { pieView_->setBackgroundColor(c); }

void kvxPieView::addUserSubView(const ui::ViewPtr& v) {
  if (v) pieView_->addSubview(v);
}

// Uses shared_from_this, so the view must already be owned by a shared_ptr when slices are
// animated.
std::weak_ptr<ui::AnimationDelegate> kvxPieView::selfDelegate() {
  return std::dynamic_pointer_cast<ui::AnimationDelegate>(shared_from_this());
}

// Filters by type because layers of views added through addUserSubView lie among the slices. The
// result is in sublayer order, which can differ from the data order in slices_.
std::vector<kvxSliceLayerPtr> kvxPieView::currentSlices() const {
  std::vector<kvxSliceLayerPtr> out;
  for (const auto& l : pieView_->layer()->sublayers())
    if (auto s = std::dynamic_pointer_cast<kvxSliceLayer>(l)) out.push_back(s);
  return out;
}

kvxSliceLayerPtr kvxPieView::createSliceLayer() {
  auto slice = std::make_shared<kvxSliceLayer>();
  // The slice covers the whole inner view, so its path and label can use fPieCenter_ directly.
  slice->setFrame(pieView_->bounds());
  slice->setBorderWidth(2);
  slice->setBorderColor(cg::Color::clear());
  slice->setZPosition(0);
  slice->strokeColor.reset();
  const double scale = ui::Screen::mainScreen().scale();

  // The set-up is done without implicit animations, so a new label does not drift into place.
  ui::Layer::withoutActions([&] {
    auto label = std::make_shared<ui::TextLayer>();
    label->setContentsScale(scale);
    label->setFont(labelFont);
    label->setAnchorPoint(cg::Point(0.5, 0.5));
    label->setAlignmentMode(ui::TextAlignmentMode::Center);
    label->setForegroundColor(labelColor);
    label->setBackgroundColor(cg::Color(0.5, 0.5, 0.5));
    if (labelShadowColor) {
      label->setShadowColor(labelShadowColor);
      label->setShadowOffset(cg::Size(0, 0));
      label->setShadowOpacity(0);
      label->setShadowRadius(0.5);
    }
    label->setPosition(cg::Point(fPieCenter_.x + fLabelRadius, fPieCenter_.y));
    // labelLayer finds the label by its position as sublayer 0 of the slice, so nothing may be
    // added before it.
    slice->addSublayer(label);

    // Decided when the slice is created: turning bShowInfo on later gives no caption or arrow to
    // slices that already exist.
    if (bShowInfo) {
      // A fixed sample text sets the size of caption and arrow, which therefore does not depend on
      // the text shown later.
      const cg::Size sample = textSize("主力流入", labelFont);
      auto caption = std::make_shared<ui::TextLayer>();
      caption->setContentsScale(scale);
      caption->setFont(labelFont);
      caption->setAnchorPoint(cg::Point(0, 1));
      caption->setAlignmentMode(ui::TextAlignmentMode::Center);
      caption->setBackgroundColor(cg::Color::clear());
      caption->setForegroundColor(cg::Color(0.5, 0.5, 0.5));
      caption->setBounds(cg::Rect(0, 0, sample.width, sample.height));
      caption->setPosition(cg::Point(label->position().x, 0));
      auto arrow = std::make_shared<kvxArrowLayer>();
      arrow->setContentsScale(scale);
      arrow->setFont(labelFont.withSize(12));
      arrow->setAnchorPoint(cg::Point(0, 0));
      arrow->setAlignmentMode(ui::TextAlignmentMode::Center);
      arrow->setBackgroundColor(cg::Color::clear());
      arrow->setForegroundColor(cg::Color(0.5, 0.5, 0.5));
      arrow->setBounds(cg::Rect(0, 0, sample.width, sample.height));
      arrow->setPosition(cg::Point(0, sample.height));
      // The order matters, since reloadData looks up the caption as sublayer 0 and the arrow as
      // sublayer 1.
      label->addSublayer(caption);
      label->addSublayer(arrow);
    }
  });
  return slice;
}

// Reads the slice's percentage, a fraction of 1, so the caller has to store it first. A fraction
// of 0.256 gives "25.6%"; with percentages off, a value of 12.6 gives "13".
void kvxPieView::updateLabelForLayer(kvxSliceLayer& slice, double value) {
  auto label = slice.labelLayer();
  if (!label) return;
  label->setHidden(!bShowLabel);
  if (!bShowLabel) return;
  std::string text = bShowPercentage_ ? format("%.1f", slice.percentage * 100) + "%" : format("%0.0f", value);
  ui::Layer::withoutActions([&] {
    // Shares under one hundredth get an empty text.
    if (value <= 0 || slice.percentage < 0.01) {
      label->setString("");
      label->setHidden(true);
    } else {
      cg::Size s = textSize(text, labelFont);
      label->setString(text);
      label->setBounds(cg::Rect(0, 0, s.width + 10, s.height + 2));
    }
  });
}

void kvxPieView::setBShowPercentage(bool b) {
  bShowPercentage_ = b;
  for (const auto& slice : currentSlices()) {
    auto label = slice->labelLayer();
    if (!label) continue;
    label->setHidden(!bShowLabel);
    if (!bShowLabel) return;
    std::string text = b ? format("%.2f", slice->percentage * 100) + "%" : format("%.2f", slice->value);
    cg::Size s = textSize(text, labelFont);
    // Length of the slice's arc at the label radius; the text is shown only if its longer side
    // fits. With a label radius of 50 and a share of 0.05 the arc is about 15.7, so a text 30 wide
    // is left out.
    const double arc = 2 * M_PI * fLabelRadius * slice->percentage;
    if (arc < std::max(s.width, s.height)) {
      label->setString("");
    } else {
      label->setString(text);
      label->setBounds(cg::Rect(0, 0, s.width, s.height));
    }
  }
}

void kvxPieView::reloadData() {
  auto ds = kvxDataSource.lock();
  if (!ds) return;
  // Keeps the view alive in case a data source call drops the last outside reference to it.
  auto self = shared_from_this();
  std::vector<kvxSliceLayerPtr> old = currentSlices();
  nSelectSliceIndex = -1;
  for (size_t i = 0; i < old.size(); ++i)
    if (old[i]->isSelected) setSliceDeselectedAtIndex(static_cast<int64_t>(i));

  // A negative count is treated as no slices.
  const int64_t n = std::max<int64_t>(0, ds->numberOfSlicesInPieView(this));
  // All values are collected before any slice is laid out, because each angle depends on the
  // total.
  std::vector<double> values(static_cast<size_t>(n));
  double sum = 0;
  for (int64_t i = 0; i < n; ++i) {
    values[static_cast<size_t>(i)] = ds->kvxPieView_valueForSliceAtIndex(this, i);
    sum += values[static_cast<size_t>(i)];
  }
  // Turns a value into its angle: values 1, 1 and 2 give a quarter, a quarter and half a turn. A
  // total of 0 gives 0 instead of a division by zero.
  auto share = [&](size_t i) { return sum == 0 ? 0.0 : 2 * M_PI * values[i] / sum; };
  pieView_->setUserInteractionEnabled(false);
  auto delegate = selfDelegate();

  // With nothing to show, the old slices shrink to the start angle. They stay in the layer tree,
  // so the next load finds and reuses them.
  if (!old.empty() && (n == 0 || sum == 0)) {
    for (const auto& s : old) {
      s->value = 0;
      updateLabelForLayer(*s, 0);
      if (auto label = s->labelLayer()) {
        label->setHidden(true);
        for (const auto& sub : label->sublayers()) sub->setHidden(true);
      }
      s->createArcAnimationForKey("startAngle", s->startAngle(), fStartPieAngle, delegate, fAnimationSpeed);
      s->createArcAnimationForKey("endAngle", s->endAngle(), fStartPieAngle, delegate, fAnimationSpeed);
    }
    slices_ = old;
    return;
  }

  // Tells slices of an empty pie, which open out from the start angle, from slices added to an
  // existing one.
  const bool firstLoad = old.empty();
  std::vector<kvxSliceLayerPtr> working = old;
  std::vector<kvxSliceLayerPtr> reused;
  std::vector<kvxSliceLayerPtr> result;
  // A positive difference is the number of slices still to be added. Old values 10, 20, 30 against
  // new 10, 25, 20, 30 give 1: the first slice matches, a new one goes in before 20, and with the
  // difference at 0 the other two are reused in order.
  int64_t diff = n - static_cast<int64_t>(old.size());
  double start = 0, end = 0;
  auto* root = pieView_->layer().get();
  for (int64_t i = 0; i < n; ++i) {
    const size_t ui = static_cast<size_t>(i);
    const double value = values[ui];
    end = start + share(ui);
    const double toStart = fStartPieAngle + start, toEnd = fStartPieAngle + end;
    kvxSliceLayerPtr slice;
    bool fresh = false;
    if (ui >= working.size()) {
      slice = createSliceLayer();
      root->addSublayer(slice);
      working.push_back(slice);
      fresh = true;
      // The comparison sees the value from the previous load, as the new one is stored further
      // down.
      --diff;
    } else if (diff == 0 || working[ui]->value == value) {
      slice = working[ui];
    } else if (diff > 0) {
      slice = createSliceLayer();
      const auto& at = root->sublayers();
      // Other layers may lie between the slices, so the place is searched for in the real sublayer
      // list instead of using the slice index.
      auto pos = std::find(at.begin(), at.end(), std::static_pointer_cast<ui::Layer>(working[ui]));
      root->insertSublayer(slice, static_cast<size_t>(pos - at.begin()));
      working.insert(working.begin() + static_cast<std::ptrdiff_t>(ui), slice);
      fresh = true;
      --diff;
    } else {
      slice = working[ui];
      slice->removeFromSuperlayer();
      root->addSublayer(slice);
      working.erase(working.begin() + static_cast<std::ptrdiff_t>(ui));
      working.push_back(slice);
      diff = 0;
    }
    if (!fresh) reused.push_back(slice);
    result.push_back(slice);

    double fromStart = slice->startAngle(), fromEnd = slice->endAngle();
    if (fresh) {
      // A slice added to an existing pie begins at its final angles, while its reused neighbours
      // move to make room.
      fromStart = firstLoad ? fStartPieAngle : toStart;
      fromEnd = firstLoad ? fStartPieAngle : toEnd;
      ui::Layer::withoutActions([&] {
        slice->setStartAngle(fromStart);
        slice->setEndAngle(fromEnd);
      });
    }

    slice->value = value;
    // Stored before updateLabelForLayer, which builds the percentage text from it.
    slice->percentage = sum == 0 ? 0 : value / sum;
    // Without a colour from the data source, saturation runs from 0.3 to 1 over eight slices, then
    // the hue moves on by 0.05. Slice 0 has hue 0.02 and slice 8 has 0.07; the colours repeat
    // after 160 slices.
    cg::Color color = ds->kvxPieView_colorForSliceAtIndex(this, i)
                          .value_or(cg::Color::fromHSB(static_cast<double>((i / 8) % 20) / 20 + 0.02,
                                                       static_cast<double>(i % 8 + 3) / 10, 0.91, 1));
    slice->fillColor = color;
    // When the data source gives no text, a reused slice keeps the one it had.
    if (auto text = ds->kvxPieChart_textForSliceAtIndex(this, i)) slice->text = *text;
    updateLabelForLayer(*slice, value);
    auto label = slice->labelLayer();
    const bool hide = sum <= 0 || value <= 0.001;
    if (label) {
      label->setHidden(hide || !bShowLabel);
      for (const auto& sub : label->sublayers()) sub->setHidden(hide);
    }

    if (sum > 0 && bShowLabel && label) {
      auto caption = sublayerText(*label, 0);
      if (caption) caption->setString(slice->text);
      label->setBackgroundColor(color);
      auto arrow = label->sublayers().size() > 1 ? std::dynamic_pointer_cast<kvxArrowLayer>(label->sublayers()[1])
                                                 : nullptr;
      if (bShowInfo && arrow && caption) {
        arrow->ptCenter = fPieCenter_;
        arrow->drawColor = color;
        // These angles leave out fStartPieAngle, so the arrow is chosen by the place within the
        // data, not by the direction on screen.
        const double E = end, S = start;
        const double ah = arrow->bounds().size.height, ch = caption->bounds().size.height;
        ui::Layer::withoutActions([&] {
          // Angles are in radians. A slice from 0.5 to 2.0 gets position 0, from 0.5 to 2.4
          // position 1, from 2 to 4 position 2 and from 4 to 5 position 3. For positions 2 and 3
          // the arrow goes above the label's top edge.
          if (E <= 1.575) {
            arrow->nPosition = 0;
            caption->setPosition(cg::Point(0, 0));
            arrow->setPosition(cg::Point(0, ah));
          } else if (E <= 3.15) {
            arrow->nPosition = S <= 0.7875 ? (E >= 2.3625 ? 1 : 0) : 1;
            caption->setPosition(cg::Point(0, 0));
            arrow->setPosition(cg::Point(0, ah));
          } else {
            if (S <= 1.575) {
              arrow->nPosition = 1;
            } else {
              arrow->nPosition = S <= 3.15 ? 2 : 3;
              arrow->setPosition(cg::Point(0, -ah));
            }
            caption->setPosition(cg::Point(0, 2 * ch));
          }
        });
        // The triangle depends on the position and colour just set, so it has to be drawn again.
        arrow->setNeedsDisplay();
      }
    }
    slice->createArcAnimationForKey("startAngle", fromStart, toStart, delegate, fAnimationSpeed);
    slice->createArcAnimationForKey("endAngle", fromEnd, toEnd, delegate, fAnimationSpeed);
    start = end;
  }

  ui::Layer::withoutActions([&] {
    for (const auto& s : old) {
      // Slices that found no place in the new data lose their animations and leave the tree; the
      // rest have been taken over above.
      if (std::find(reused.begin(), reused.end(), s) != reused.end()) continue;
      s->fillColor = backgroundColor().value_or(cg::Color::clear());
      s->setZPosition(0);
      s->removeAllAnimations();
      s->removeFromSuperlayer();
    }
    // Also undoes the raised position that a touch may have given a slice.
    for (const auto& s : result) s->setZPosition(100);
  });
  slices_ = result;
  pieView_->setUserInteractionEnabled(true);
  // Builds the paths at once, so the slices can be drawn and hit before the first timer tick.
  updateTimerFired();
}

void kvxPieView::animationDidStart(ui::Animation& a) {
  // One timer serves all running animations, so only the first start creates it.
  if (!animationTimer_) {
    // The view owns the timer, so a strong reference in its handler would keep the view alive in a
    // cycle.
    std::weak_ptr<kvxPieView> weak = std::static_pointer_cast<kvxPieView>(shared_from_this());
    animationTimer_ = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(kFrame), gcd::seconds(kFrame), [weak] {
      if (auto self = weak.lock()) self->updateTimerFired();
    });
  }
  // The stored addresses serve only to recognise an animation when it stops.
  animations_.push_back(&a);
}

void kvxPieView::animationDidStop(ui::Animation& a, bool finished) {
  if (!finished) return;
  animations_.erase(std::remove(animations_.begin(), animations_.end(), &a), animations_.end());
  // Both angles of each slice are animated, so the timer has to run on until the last tracked
  // animation has ended.
  if (animations_.empty() && animationTimer_) {
    updateTimerFired();  // the resting angles
    animationTimer_.cancel();
    animationTimer_ = gcd::TimerSource();
  }
}

void kvxPieView::updateTimerFired() {
  for (const auto& s : currentSlices()) {
    // The angles on screen, not the stored targets, so that path and label follow the animation.
    const double a0 = s->presentationDouble("startAngle"), a1 = s->presentationDouble("endAngle");
    cg::Path p;
    p.moveTo(fPieCenter_);
    p.addArc(fPieCenter_, fPieRadius_, a0, a1, true);
    p.close();
    s->path = p;
    s->setNeedsDisplay();
    if (auto label = s->labelLayer()) {
      const double m = (a0 + a1) / 2;
      ui::Layer::withoutActions([&] {
        // Sits on the line through the middle of the slice. With centre (100, 100), label radius
        // 50 and angles from 0 to a quarter turn, the label lies at about (135.4, 135.4). Implicit
        // animation is off, or the label would trail behind its slice.
        label->setPosition(cg::Point(fPieCenter_.x + fLabelRadius * std::cos(m), fPieCenter_.y + fLabelRadius * std::sin(m)));
      });
    }
  }
}

void kvxPieView::touchesCancelled(const ui::TouchSet&, const ui::Event&) {
  // Takes back the outline and the raised position that getCurrentSelectedOnTouch gives to a
  // touched slice.
  for (const auto& s : currentSlices()) {
    s->setZPosition(100);
    s->lineWidth = 0;
  }
}

// Finds the slice under the point and also changes its look: a hit is outlined and raised, the
// others are reset. The point is compared with the slice paths, which are built around
// fPieCenter_. Returns -1 if no slice is hit; if several contain the point, the last index wins.
int64_t kvxPieView::getCurrentSelectedOnTouch(cg::Point p) {
  int64_t hit = -1;
  double top = 100;
  // The highest position is found before any slice changes, so that the hit ends up above all of
  // them.
  for (size_t i = 0; i < slices_.size(); ++i) top = std::max(top, slices_[i]->zPosition());
  for (size_t i = 0; i < slices_.size(); ++i) {
    auto& s = slices_[i];
    if (s->path && s->path->contains(p)) {
      s->lineWidth = fSelectedSliceStroke;
      s->strokeColor = cg::Color::white();
      s->lineJoin = cg::LineJoin::Bevel;
      s->setZPosition(top + 1);
      hit = static_cast<int64_t>(i);
    } else {
      s->setZPosition(100);
      s->lineWidth = 0;
    }
  }
  return hit;
}

void kvxPieView::setSliceSelectedAtIndex(int64_t index) {
  // An offset radius of 0 or less turns selection off.
  if (fSelectedSliceOffsetRadius <= 0 || index < 0 || index >= static_cast<int64_t>(slices_.size())) return;
  auto& s = slices_[static_cast<size_t>(index)];
  if (s->isSelected) return;
  // Uses the stored angles, which are the resting ones even while an animation runs. For a slice
  // from 0 to a quarter turn and an offset of 10, the slice moves by about 7.07 in both
  // directions.
  const double m = (s->startAngle() + s->endAngle()) / 2;
  cg::Rect b = pieView_->bounds();
  s->setPosition(cg::Point(b.midX() + fSelectedSliceOffsetRadius * std::cos(m),
                           b.midY() + fSelectedSliceOffsetRadius * std::sin(m)));
  s->isSelected = true;
}

void kvxPieView::setSliceDeselectedAtIndex(int64_t index) {
  // Before slices_ is filled, the index refers to the order of the layers instead.
  std::vector<kvxSliceLayerPtr> list = slices_.empty() ? currentSlices() : slices_;
  if (index < 0 || index >= static_cast<int64_t>(list.size())) return;
  auto& s = list[static_cast<size_t>(index)];
  if (!s->isSelected) return;
  cg::Rect b = pieView_->bounds();
  s->setPosition(cg::Point(b.midX(), b.midY()));
  s->isSelected = false;
}

void kvxPieView::notifyDelegateOfSelectionChangeFrom(int64_t previous, int64_t next) {
  auto d = kvxDelegate.lock();
  if (previous != next) {
    if (d && previous != -1) d->kvxPieView_willDeselectSliceAtIndex(this, previous);
    // Set before the calls about the new slice, so that a delegate reading the index there sees
    // the new one. A next of -1 means that nothing is selected.
    nSelectSliceIndex = next;
    if (next != -1) {
      if (d) d->kvxPieView_willSelectSlictAtIndex(this, next);
      if (d && previous != -1) d->kvxPieView_didDeselectSliceAtIndex(this, previous);
      if (d) d->kvxPieView_didSelectSliceAtIndex(this, next);
      setSliceSelectedAtIndex(next);
    }
    if (previous != -1) {
      setSliceDeselectedAtIndex(previous);
      if (d) d->kvxPieView_didDeselectSliceAtIndex(this, previous);
    }
    return;
  }
  if (next == -1 || fSelectedSliceOffsetRadius <= 0 || next >= static_cast<int64_t>(slices_.size())) return;
  // The same slice again toggles it. Its own isSelected flag decides, because nSelectSliceIndex
  // keeps its value when the slice is deselected this way.
  if (slices_[static_cast<size_t>(next)]->isSelected) {
    if (d) d->kvxPieView_willDeselectSliceAtIndex(this, next);
    setSliceDeselectedAtIndex(next);
    if (d) d->kvxPieView_didDeselectSliceAtIndex(this, next);
  } else {
    if (d) d->kvxPieView_willSelectSlictAtIndex(this, next);
    setSliceSelectedAtIndex(next);
    if (d) d->kvxPieView_didSelectSliceAtIndex(this, next);
  }
}
