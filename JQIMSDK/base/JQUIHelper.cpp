/*
 * Turns colour texts and 0–255 channels into colours, does the geometry for fitting and dragging,
 * and keeps the looks that bars and segmented controls are drawn with. The looks live in one
 * record made on first use and guarded by its own mutex: setters replace parts of it and the
 * getters at the end read it back. A look set for a single control is stored beside the shared one
 * and lasts only as long as that control. The colour and geometry functions touch none of this
 * state.
 */
#include "JQUIHelper.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "JQImageHelper.h"
#include "JQStringHelper.h"
#include "device/Device.h"
#include "dispatch/TestReset.h"
#include "ui/Controls.h"
#include "ui/View.h"

namespace {

struct Looks {
  std::mutex mu;
  JQNavigationBarLook bar;
  JQSegmentLook segment;
  // Keyed by address; the weak reference tells a control that is gone from a new one there.
  std::map<const ui::SegmentedControl*, std::pair<std::weak_ptr<ns::Object>, JQSegmentLook>> controls;
};
// A function-local static is built on the first call, so the record exists even when another
// file's static initialiser asks for it before this file's globals are ready.
Looks& looks() {
  static Looks l;
  return l;
}

const bool kUIHelperRegistered = gcd::registerTestReset("JQUIHelper", [] { JQUIHelper::resetLooksForTesting(); });

// Expects upper-case text, which colorWithHexString provides. "5A" gives 5 * 16 + 10 = 90; "1G"
// stops after the first digit and gives 1.
int hexPair(const std::string& s) {
  // Reading stops at the first character that is not hexadecimal; no digit reads 0.
  int v = 0;
  for (char c : s) {
    int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (d < 0) break;
    v = v * 16 + d;
  }
  return v;
}

// Takes a for the selected background and the divider, b for the normal background, x for the
// selected title and y for the normal title. The text colours come selected first, so swapping x
// and y would exchange the two titles.
JQSegmentLook makeSegmentLook(const cg::Color& a, const cg::Color& b, const cg::Color& x, const cg::Color& y) {
  JQSegmentLook l;
  l.selectedBackground = JQImageHelper::imageByColor(a, {1, 29});
  l.normalBackground = JQImageHelper::imageByColor(b, {1, 29});
  l.divider = JQImageHelper::imageByColor(a, {1, 29});
  cg::TextAttributes n, s;
  n.foregroundColor = y;
  n.font = cg::Font::systemFont(14);
  s.foregroundColor = x;
  s.font = cg::Font::systemFont(14);
  l.normalTitle = n;
  l.selectedTitle = s;
  return l;
}

}  // namespace

cg::Color JQUIHelper::colorWithHexString(const std::string& text) {
  std::string s = JQStringHelper::stringWithTrim(ns::Value(text));
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Tested before a prefix is stripped: even bare digits need six characters, so "#FFF" is already
  // turned away here.
  if (s.size() <= 5) return cg::Color::clear();
  if (s.rfind("0X", 0) == 0) s = s.substr(2);
  if (s.rfind("#", 0) == 0) s = s.substr(1);
  if (s.size() != 6) return cg::Color::clear();
  // Each pair of digits becomes a fraction in float precision: "E6" is 230, and 230 / 255 is about
  // 0.902. colorWithRed divides in double, so the same channel given as a number can differ in its
  // last digits.
  auto ch = [&](size_t i) { return static_cast<double>(static_cast<float>(hexPair(s.substr(i, 2)) / 255.0f)); };
  return cg::Color(ch(0), ch(2), ch(4), 1);
}

cg::Color JQUIHelper::colorWithRed(double red, double green, double blue) {
  return cg::Color(red / 255.0, green / 255.0, blue / 255.0, 1);
}

cg::Size JQUIHelper::fitSouceSize(cg::Size source, cg::Size target) {
  // The smaller ratio wins, so both sides fit and the proportions stay: 400 x 300 into 200 x 200
  // has ratios 0.5 and 0.667, takes 0.5 and gives 200 x 150. A smaller source is enlarged the same
  // way.
  double f = std::min(target.width / source.width, target.height / source.height);
  return {source.width * f, source.height * f};
}

void JQUIHelper::moveView(ui::View& view, cg::Point from, cg::Point to) {
  auto parent = view.superview();
  if (!parent) return;
  float dx = static_cast<float>(to.x - from.x), dy = static_cast<float>(to.y - from.y);
  double halfW = view.bounds().size.width / 2, halfH = view.bounds().size.height / 2;
  cg::Point c = view.center();
  // The centre stays half a view away from each edge: a view 60 wide in a parent 320 wide may lie
  // from 30 to 290, so 280 dragged by 40 stops at 290. A view wider than its parent would put the
  // upper limit below the lower one, which std::clamp does not allow; the inner max then pins it
  // to the left edge.
  double x = std::clamp(c.x + dx, halfW, std::max(halfW, parent->bounds().size.width - halfW));
  double y = std::clamp(c.y + dy, halfH, std::max(halfH, parent->bounds().size.height - halfH));
  view.setCenter({x, y});
}

void JQUIHelper::setUINavigationBarAppearance(const cg::Color& color, double fontSize) {
  std::lock_guard lock(looks().mu);
  auto& bar = looks().bar;
  bar.background = JQImageHelper::imageByColor(color, {1, dev::systemVersionNumber() >= 7 ? 50.0 : 44.0});
  // Cleared first, so that no attribute from an earlier call stays beside the colour and font set
  // here.
  bar.titleText = {};
  bar.titleText.foregroundColor = cg::Color::white();
  bar.titleText.font = cg::Font::boldSystemFont(fontSize);
  bar.itemBackground = cg::Image::withColor(cg::Color::clear(), {1, 1});
  bar.backButtonBackground = JQImageHelper::imageByColor(color, {1, 40})->resizableImage({});
  bar.backButtonTitleOffset = {5, 0};
  bar.itemTitleText = {};
  bar.itemTitleText.font = cg::Font::systemFont(17);
}

void JQUIHelper::setAllUISegmentControlAppearance(const cg::Color& selected, const cg::Color& normal,
                                                  const cg::Color& selectedText, const cg::Color& normalText) {
  // Built before the lock is taken, so the pictures are made without holding up other users of the
  // looks.
  auto l = makeSegmentLook(selected, normal, selectedText, normalText);
  std::lock_guard lock(looks().mu);
  looks().segment = l;
}

void JQUIHelper::setUISegmentControlAppearance(ui::SegmentedControl& control, const cg::Color& selected,
                                               const cg::Color& normal, const cg::Color& selectedText,
                                               const cg::Color& normalText) {
  auto l = makeSegmentLook(selected, normal, selectedText, normalText);
  control.segmentTintColor = selected;
  std::lock_guard lock(looks().mu);
  // Entries of controls that are gone are dropped on each call, which keeps the table from growing
  // with every control ever styled.
  std::erase_if(looks().controls, [](const auto& e) { return e.second.first.expired(); });
  // The weak reference comes from the control's shared owner. A control not held by a shared_ptr
  // yields an empty one, which counts as expired, and its look would not be found again.
  looks().controls[&control] = {control.weak_from_this(), l};
}

void JQUIHelper::resetAllUISegmentControlAppearance() {
  // Clears the shared look alone; looks given to single controls stay until they are replaced or
  // their control goes.
  std::lock_guard lock(looks().mu);
  looks().segment = {};
}

// Both getters hand out a reference to the live record, so a later setter changes what a kept
// reference shows; copy the look to hold on to it.
const JQNavigationBarLook& JQUIHelper::navigationBarLook() { return looks().bar; }
const JQSegmentLook& JQUIHelper::segmentControlLook() { return looks().segment; }

std::optional<JQSegmentLook> JQUIHelper::segmentControlLook(const ui::SegmentedControl& control) {
  std::lock_guard lock(looks().mu);
  auto it = looks().controls.find(&control);
  // An expired entry may belong to an earlier control at the same address, so it counts as no
  // look. The result is a copy and outlasts a later purge of the table.
  if (it == looks().controls.end() || it->second.first.expired()) return std::nullopt;
  return it->second.second;
}

void JQUIHelper::resetLooksForTesting() {
  std::lock_guard lock(looks().mu);
  looks().bar = {};
  looks().segment = {};
  looks().controls.clear();
}
