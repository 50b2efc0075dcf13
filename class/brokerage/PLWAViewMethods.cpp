/*
 * Changes views, buttons and tables through free functions that hold no state of their own, apart
 * from one wobble delegate shared by the whole process. Most take effect at once and return. The
 * wobble has two halves: PLWAViewShakeMe starts an animation with the view as its context, and
 * when it stops the delegate hands that context to PLWAViewWobbleEnded, which straightens the
 * view.
 */
#include "PLWAViewMethods.h"

#include <algorithm>
#include <cmath>

#include "graphics/Context.h"
#include "graphics/Geometry.h"
#include "ui/Controls.h"
#include "ui/Layer.h"
#include "ui/TableView.h"
#include "ui/View.h"

namespace {

// The wobble's delegate: one for the process, told of the end with the view as context.
class PLWAWobbleDelegate : public ui::ViewAnimationDelegate {
 public:
  // The cast back from void* is valid because beginAnimations was given exactly a ui::View*;
  // passing a pointer of another type there would break it.
  void animationDidStop(const std::string& id, bool finished, void* context) override {
    PLWAViewWobbleEnded(id, finished, static_cast<ui::View*>(context));
  }
};

// The static pointer keeps the delegate alive beyond any animation. It holds no data, so wobbles
// of several views can share it.
std::shared_ptr<PLWAWobbleDelegate> plwaWobbleDelegate() {
  static auto d = std::make_shared<PLWAWobbleDelegate>();
  return d;
}

constexpr double kPLWAWobbleAngle = M_PI / 36;  // 5 degrees

}  // namespace

void PLWAViewRemoveSubviews(ui::View& view) {
  while (!view.subviews().empty()) view.subviews().back()->removeFromSuperview();
}

// With tags {1, 2, 2} and a host showing buttons 2 and 3, the result is a new 1, the old 2 and a
// new 2, and button 3 is removed. The result follows the order of the tags; the host's own order
// may not, since new buttons are added after the kept ones.
std::vector<std::shared_ptr<ui::Button>> PLWAViewButtonsWithTags(ui::View& host, const std::vector<int64_t>& tags,
                                                                 const std::function<std::shared_ptr<ui::Button>()>& make) {
  std::vector<std::shared_ptr<ui::Button>> shown;
  for (const auto& v : host.subviews())
    if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) shown.push_back(std::move(b));
  std::vector<std::shared_ptr<ui::Button>> kept(tags.size());
  for (size_t i = 0; i < tags.size(); ++i) {
    // The null test skips buttons already taken by an earlier tag, so a repeated tag cannot get
    // the same button twice.
    auto it = std::find_if(shown.begin(), shown.end(), [&](const auto& b) { return b && b->tag() == tags[i]; });
    if (it == shown.end()) continue;
    kept[i] = std::move(*it);
    it->reset();
  }
  // A copy, because each removal changes the host's own list during the loop.
  const std::vector<ui::ViewPtr> before = host.subviews();
  for (auto it = before.rbegin(); it != before.rend(); ++it)
    if (std::find(kept.begin(), kept.end(), *it) == kept.end()) (*it)->removeFromSuperview();
  // Runs after the removal, so new buttons are not mistaken for leftovers. `make` must not return
  // null: its result is used at once.
  for (size_t i = 0; i < tags.size(); ++i) {
    if (kept[i]) continue;
    kept[i] = make();
    kept[i]->setTag(tags[i]);
    host.addSubview(kept[i]);
  }
  return kept;
}

ui::TableViewCell* PLWAViewGetTableViewCellWithView(ui::View* view) {
  for (ui::View* v = view; v; v = v->superviewPtr())
    if (auto* cell = dynamic_cast<ui::TableViewCell*>(v)) return cell;
  return nullptr;
}

void PLWAViewShakeMe(ui::View& view) {
  // Set outside the animation block, so the view jumps to -5 degrees and the swing starts there.
  view.setTransform(cg::AffineTransform::rotation(-kPLWAWobbleAngle));
  // The view is kept alive by its owner; a view gone before the end is not told (its
  // animations go with it).
  ui::View::beginAnimations("wobble", &view);
  // Each repeat is a swing out and one back, so 3 repeats of 2 swings at 0.1 seconds take 0.6
  // seconds.
  ui::View::setAnimationRepeatAutoreverses(true);
  ui::View::setAnimationRepeatCount(3);
  ui::View::setAnimationDuration(0.1);
  ui::View::setAnimationDelegate(plwaWobbleDelegate());
  view.setTransform(cg::AffineTransform::rotation(kPLWAWobbleAngle));
  ui::View::commitAnimations();
}

void PLWAViewWobbleEnded(const std::string& /*animationID*/, bool finished, ui::View* context) {
  if (finished && context) context->setTransform(cg::AffineTransform::identity());
}

void PLWAViewCornerWithRadius(ui::View& view, double radius, double borderWidth,
                              std::optional<cg::Color> boardColor) {
  view.setClipsToBounds(true);
  view.layer()->setCornerRadius(radius);
  // A width of 0 does not clear a border set earlier; it leaves it as it was. The same holds for a
  // colour not given.
  if (borderWidth > 0) view.layer()->setBorderWidth(borderWidth);
  if (boardColor) view.layer()->setBorderColor(*boardColor);
}

void PLWAViewDrawDashLine(ui::View& view, int32_t lineLength, int32_t lineSpacing, const cg::Color& lineColor) {
  const cg::Rect b = view.bounds();
  auto shape = ui::ShapeLayer::layer();
  shape->setBounds(b);
  // With the layer's anchor at its middle, a 60 by 2 view puts the layer's top edge, and with it
  // the path, at y = 1. A stroke 2 wide then covers y 0 to 2, the full height.
  shape->setPosition(cg::Point(b.width() / 2, b.height()));
  shape->fillColor = cg::Color::clear();
  shape->strokeColor = lineColor;
  shape->lineWidth = b.height();
  shape->lineJoin = cg::LineJoin::Round;
  shape->lineDashPattern = {static_cast<double>(lineLength), static_cast<double>(lineSpacing)};
  cg::Path path;
  path.moveTo(cg::Point(0, 0));
  path.lineTo(cg::Point(b.width(), 0));
  shape->path = path;
  // Adds a layer on each call, sized to the bounds at that moment; a later resize does not adjust
  // it.
  view.layer()->addSublayer(shape);
}

void PLWAButtonSetNormalTitle(ui::Button& button, const std::string& title, std::optional<cg::Color> titleColor) {
  button.setTitle(title, ui::ControlStateNormal);
  // Without a colour the button keeps the one it has for this state.
  if (titleColor) button.setTitleColor(*titleColor, ui::ControlStateNormal);
}

void PLWAButtonSetSelectedTitle(ui::Button& button, const std::string& title, std::optional<cg::Color> titleColor) {
  button.setTitle(title, ui::ControlStateSelected);
  if (titleColor) button.setTitleColor(*titleColor, ui::ControlStateSelected);
}

void PLWATableReloadSectionWithSection(ui::TableView& table, int64_t section) {
  table.reloadSections({section}, ui::TableViewRowAnimation::Fade);
}
