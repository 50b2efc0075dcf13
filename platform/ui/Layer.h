#pragma once
// Layers: the render tree under views. Geometry (bounds, position, anchor point,
// transform), opacity, background, corner radius, border, shadow, masks, sublayers by
// z position, cached content drawn by a delegate or by drawInContext, and shape, text and
// gradient layers. Animations attach to layers by key; rendering reads presentation values
// on the dispatch clock, hit testing and geometry read the model.
//
// Main thread only, with the views above. A layer owns its sublayers, mask and animations;
// its superlayer and delegate (the view) are not owned.
//
//   auto ring = ui::ShapeLayer::layer();
//   cg::Path p;
//   p.addEllipse(cg::Rect(0, 0, 40, 40));
//   ring->path = p;
//   ring->strokeColor = cg::Color::red();
//   view->layer()->addSublayer(ring);
//   auto fade = std::make_shared<ui::BasicAnimation>("opacity");
//   fade->fromValue = 1.0;
//   fade->toValue = 0.0;
//   ring->addAnimation(fade, "fade");
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "foundation/Value.h"
#include "graphics/Context.h"
#include "graphics/Font.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"
#include "graphics/Text.h"

typedef struct _cairo_matrix cairo_matrix_t;

namespace ui {

class Layer;
class ScreenCompositor;

using AnimValue = std::variant<double, cg::Point, cg::Size, cg::Rect, cg::Color, cg::AffineTransform>;
AnimValue interpolate(const AnimValue& a, const AnimValue& b, double t);
AnimValue addValues(const AnimValue& a, const AnimValue& b);

struct TimingFunction {
  double c1x = 0, c1y = 0, c2x = 1, c2y = 1;
  static TimingFunction linear() { return {0, 0, 1, 1}; }
  static TimingFunction easeIn() { return {0.42, 0, 1, 1}; }
  static TimingFunction easeOut() { return {0, 0, 0.58, 1}; }
  static TimingFunction easeInEaseOut() { return {0.42, 0, 0.58, 1}; }
  static TimingFunction defaultTiming() { return {0.25, 0.1, 0.25, 1}; }
  double evaluate(double t) const;
};

class AnimationDelegate {
 public:
  virtual ~AnimationDelegate() = default;
  virtual void animationDidStart(class Animation&) {}
  virtual void animationDidStop(class Animation&, bool /*finished*/) {}
};

enum class FillMode { Removed, Forwards, Backwards, Both };

class Animation : public ns::Object {
 public:
  std::string className() const override { return "CAAnimation"; }
  virtual std::shared_ptr<Animation> copy() const = 0;
  // The value this animation gives its key at local progress p (0..1, before timing),
  // or nothing when it animates no value (transitions).
  virtual std::optional<AnimValue> valueAt(double p, const AnimValue& model) const = 0;
  virtual const std::string& keyPath() const { return keyPath_; }
  // The group this is, asked at every frame of every animation (cheaper than a cast).
  virtual const class AnimationGroup* asGroup() const { return nullptr; }

  double duration = 0.25;
  double beginDelay = 0;  // seconds after being added
  TimingFunction timing = TimingFunction::linear();
  bool removedOnCompletion = true;
  FillMode fillMode = FillMode::Removed;
  double repeatCount = 0;
  bool autoreverses = false;
  std::weak_ptr<AnimationDelegate> delegate;
  std::function<void(bool finished)> onStop;

  // Set while attached.
  double startTime = 0;
  double activeDuration() const;
  // Progress after timing, repeat and reverse at the given time.
  double progressAt(double now) const;

 protected:
  std::string keyPath_;
};
using AnimationPtr = std::shared_ptr<Animation>;

class BasicAnimation : public Animation {
 public:
  explicit BasicAnimation(std::string keyPath) { keyPath_ = std::move(keyPath); }
  std::string className() const override { return "CABasicAnimation"; }
  std::shared_ptr<Animation> copy() const override { return std::make_shared<BasicAnimation>(*this); }
  std::optional<AnimValue> valueAt(double p, const AnimValue& model) const override;
  std::optional<AnimValue> fromValue, toValue, byValue;
};

class KeyframeAnimation : public Animation {
 public:
  explicit KeyframeAnimation(std::string keyPath) { keyPath_ = std::move(keyPath); }
  std::string className() const override { return "CAKeyframeAnimation"; }
  std::shared_ptr<Animation> copy() const override { return std::make_shared<KeyframeAnimation>(*this); }
  std::optional<AnimValue> valueAt(double p, const AnimValue& model) const override;
  std::vector<AnimValue> values;
  std::vector<double> keyTimes;  // empty: evenly spread
  std::vector<TimingFunction> timingFunctions;  // per segment; empty: linear
};

enum class TransitionType { Fade, MoveIn, Push, Reveal };
enum class TransitionSubtype { FromRight, FromLeft, FromTop, FromBottom };

// A transition slides (or fades) the layer's new look in; the old look is not kept.
class Transition : public Animation {
 public:
  Transition() { keyPath_ = "transition"; }
  std::string className() const override { return "CATransition"; }
  std::shared_ptr<Animation> copy() const override { return std::make_shared<Transition>(*this); }
  std::optional<AnimValue> valueAt(double, const AnimValue&) const override { return std::nullopt; }
  TransitionType type = TransitionType::Fade;
  TransitionSubtype subtype = TransitionSubtype::FromRight;
};

// Several animations on one clock.
class AnimationGroup : public Animation {
 public:
  AnimationGroup() { keyPath_ = "group"; }
  std::string className() const override { return "CAAnimationGroup"; }
  std::shared_ptr<Animation> copy() const override { return std::make_shared<AnimationGroup>(*this); }
  std::optional<AnimValue> valueAt(double, const AnimValue&) const override { return std::nullopt; }
  const AnimationGroup* asGroup() const override { return this; }
  std::vector<AnimationPtr> animations;
};

class LayerDelegate {
 public:
  virtual ~LayerDelegate() = default;
  // Draws the layer's content in its bounds coordinates; return false when the delegate
  // draws nothing (no backing is kept).
  virtual bool drawLayer(Layer& layer, cg::Context& ctx) = 0;
  // The owning view, for hit testing and the render pass; nullptr for other delegates.
  virtual class View* viewForLayer() { return nullptr; }
  // Cheap to draw again (a plain label's text): the content is drawn at the place within a
  // device pixel where it is shown, copied at whole pixels there, and drawn again when it
  // comes to rest at another such place, so it looks as drawing it in place does. Other
  // content is drawn once at whole pixels and resampled where it is shown.
  virtual bool drawsWhereShown() const { return false; }
};

enum class ContentsGravity { Resize, ResizeAspect, ResizeAspectFill, Center, Top, Bottom, Left, Right,
                             TopLeft, TopRight, BottomLeft, BottomRight };

class Layer : public ns::Object {
 public:
  Layer();
  ~Layer() override;
  std::string className() const override { return "CALayer"; }
  static std::shared_ptr<Layer> layer() { return std::make_shared<Layer>(); }

  // --- geometry (model) ---
  cg::Rect bounds() const { return bounds_; }
  void setBounds(const cg::Rect& b);
  cg::Point position() const { return position_; }
  void setPosition(cg::Point p);
  cg::Point anchorPoint() const { return anchor_; }
  void setAnchorPoint(cg::Point a);
  cg::AffineTransform affineTransform() const { return transform_; }
  void setAffineTransform(const cg::AffineTransform& t);
  cg::Rect frame() const;
  void setFrame(const cg::Rect& f);
  double zPosition() const { return zPosition_; }
  void setZPosition(double z);

  // --- appearance ---
  bool isHidden() const { return hidden_; }
  void setHidden(bool h);
  double opacity() const { return opacity_; }
  void setOpacity(double o);
  std::optional<cg::Color> backgroundColor() const { return background_; }
  void setBackgroundColor(std::optional<cg::Color> c);
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double r);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double w);
  cg::Color borderColor() const { return borderColor_; }
  void setBorderColor(const cg::Color& c);
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool m);
  std::optional<cg::Color> shadowColor() const { return shadowColor_; }
  void setShadowColor(std::optional<cg::Color> c);
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double o);
  cg::Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(cg::Size s);
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double r);
  const std::optional<cg::Path>& shadowPath() const { return shadowPath_; }
  void setShadowPath(std::optional<cg::Path> p);
  // The mask's alpha (its background, content and sublayers) masks this layer.
  std::shared_ptr<Layer> mask() const { return mask_; }
  void setMask(std::shared_ptr<Layer> m);
  cg::ImagePtr contents() const { return contents_; }
  void setContents(cg::ImagePtr img);
  ContentsGravity contentsGravity() const { return gravity_; }
  void setContentsGravity(ContentsGravity g);
  double contentsScale() const { return contentsScale_; }
  void setContentsScale(double s) {
    contentsScale_ = s > 0 ? s : 1;
    noteOwnChange();
  }
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  // --- tree ---
  Layer* superlayer() const { return superlayer_; }
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  void addSublayer(std::shared_ptr<Layer> l);
  void insertSublayer(std::shared_ptr<Layer> l, size_t index);
  void insertSublayerBelow(std::shared_ptr<Layer> l, const Layer* sibling);
  void insertSublayerAbove(std::shared_ptr<Layer> l, const Layer* sibling);
  void removeFromSuperlayer();

  void setDelegate(LayerDelegate* d) {
    delegate_ = d;
    noteOwnChange();
  }
  LayerDelegate* delegate() const { return delegate_; }

  // --- content ---
  void setNeedsDisplay();
  // Lets go of the drawn pixels and the kept frame (a layer out of every window): the next
  // render draws the content again.
  void releaseDrawnPixels();
  bool needsDisplay() const { return needsDisplay_; }
  // Redraw when the size changes (the view's redraw content mode).
  bool needsDisplayOnBoundsChange = false;
  // Custom layers draw here (in bounds coordinates); the default asks the delegate.
  // Return false when nothing was drawn.
  virtual bool drawInContext(cg::Context& ctx);
  // Drawing that follows presentation values every frame (shape and gradient layers).
  virtual void renderDynamicContent(cg::Context&) {}
  // True when what renderDynamicContent draws may differ from what it drew last (its
  // public fields changed since): a kept frame of the tree is then drawn afresh.
  virtual bool dynamicContentChanged() const { return false; }
  // Called after each renderDynamicContent: remembers what was drawn.
  virtual void dynamicContentDrawn() {}
  // What it draws follows fields that change without telling the layer (dynamicContentChanged
  // says when): a compositor looks at such a layer every frame.
  virtual bool hasDynamicContent() const { return false; }

  // Every change to what a layer shows (geometry, appearance, content, tree, animations)
  // moves one counter; a kept frame is good while the counter stands.
  static void noteVisualChange();
  static uint64_t visualChangeCount();

  // Renders the layer and its sublayers (as the platform's renderInContext:), at the
  // context's current transform, which maps the superlayer's bounds coordinates.
  // A tree rendered again, at the same place of the same kind of target, after nothing in
  // any layer changed and with nothing animating in it, is not drawn again: its last
  // frame, kept from the second such render on, is laid over the target instead.
  void renderInContext(cg::Context& ctx);
  // Nothing under this layer animates or draws differently from its last frame (hidden
  // layers left out): a host that drew the tree may keep showing that frame.
  bool treeIsStill() const;
  // What the tree's running animations show now, as a signature quantised to what can
  // differ on screen: geometry to the device pixel at `scale`, the rest (opacity, colours,
  // fractions) to 1/255. Two moments with one signature look the same, so a host need not
  // draw the second; nullopt when something besides animations may have changed (content
  // drawn afresh each frame).
  std::optional<uint64_t> animatedTreeSignature(double scale) const;
  // What one animated value of the key adds to such a signature, quantised alike: a host
  // that samples an animation ahead finds when it next shows differently.
  static uint64_t animatedValueSignature(const std::string& key, const AnimValue& v, double scale);
  // Renders this layer alone into a new bitmap of its bounds size.
  std::shared_ptr<cg::BitmapContext> renderToBitmap(double scale);

  // --- key-value access used by animations ---
  // Built-in keys: "bounds", "bounds.size", "position", "position.x", "position.y",
  // "anchorPoint", "transform", "transform.scale", "transform.rotation", "opacity",
  // "backgroundColor", "cornerRadius", "borderWidth", "borderColor", "shadowOpacity",
  // "shadowOffset", "shadowRadius", "zPosition"; subclasses add theirs; any other key
  // is a custom property kept in a table.
  virtual std::optional<AnimValue> valueForKey(const std::string& key) const;
  virtual void setValueForKey(const std::string& key, const AnimValue& v);
  double doubleForKey(const std::string& key, double fallback = 0) const;

  // --- animations ---
  void addAnimation(AnimationPtr anim, const std::string& key);
  void removeAnimation(const std::string& key);
  void removeAllAnimations();
  AnimationPtr animationForKey(const std::string& key) const;
  std::vector<std::string> animationKeys() const;
  // Each attached animation with its key, in the order added (no copy of the keys: asked a
  // dozen times a frame while a layer moves).
  template <class F>
  void forEachAnimation(F&& f) const {
    for (const auto& a : animations_) f(a.key, a.anim);
  }
  bool hasAnimations() const { return !animations_.empty(); }
  // A finite animation whose end has not been delivered yet (its stop and the block's
  // completion still to come): its time may be up while the timer that ends it waits.
  bool hasAnimationsToEnd() const;
  // The value the screen shows now: the model value with running animations applied.
  std::optional<AnimValue> presentationValue(const std::string& key) const;
  double presentationDouble(const std::string& key) const;
  cg::Rect presentationFrame() const;
  // A copy of the model with the presentation values (geometry and appearance).
  std::shared_ptr<Layer> presentationLayer() const;

  // Implicit animations of the view layer's animation blocks: set while a block is open.
  struct ActionContext {
    double duration = 0.25;
    double delay = 0;
    TimingFunction timing = TimingFunction::easeInEaseOut();
    bool beginFromCurrentState = true;
    double repeatCount = 0;
    bool autoreverses = false;
    std::function<void(AnimationPtr)> added;  // the block's completion bookkeeping
  };
  static ActionContext* currentActionContext();
  static void pushActionContext(ActionContext* c);
  static void popActionContext();
  // Runs fn with implicit animations off (the platform's transaction with actions disabled).
  static void withoutActions(const std::function<void()>& fn);

 protected:
  // Records an implicit animation for key from old to the new model value when an
  // animation block is open.
  void willChange(const std::string& key, const AnimValue& oldValue);
  // Where the layer's own drawing may reach, in its bounds coordinates: the bounds, and for
  // drawing that follows its own fields (a shape's path) what those fields cover.
  virtual cg::Rect paintExtent(const cg::Rect& bounds) const { return bounds; }
  // Where a path the layer's own drawing strokes may reach, in its bounds coordinates
  // (nothing when it strokes none): the compositor draws a box it reaches with a margin.
  virtual std::optional<cg::Rect> strokeExtent() const { return std::nullopt; }
  // Hook for subclasses that keep the copy semantics of presentationLayer.
  virtual std::shared_ptr<Layer> makeEmptyCopy() const { return std::make_shared<Layer>(); }
  // Held by one layer only: a copy (a presentation layer) starts without.
  template <class T>
  struct Own {
    std::shared_ptr<T> p;
    Own() = default;
    Own(const Own&) {}
    Own& operator=(const Own&) { return *this; }
    T* operator->() const { return p.get(); }
    T& operator*() const { return *p; }
    explicit operator bool() const { return p != nullptr; }
  };
  // This layer or one above it animates: it moves or changes on screen from frame to frame.
  bool movingOnScreen() const;
  // A running animation moves it or what it holds (its position, bounds or a translation).
  bool placedByAnimation() const;

 private:
  friend class View;
  friend class ScreenCompositor;
  struct Attached {
    std::string key;
    AnimationPtr anim;
    bool finished = false;
    uint64_t serial = 0;
  };
  void finishAnimation(uint64_t serial);
  bool signAnimatedTree(double scale, uint64_t& hash) const;
  // A change to what this layer itself shows (besides the tree-wide counter).
  void noteOwnChange();
  cg::Rect contentsRect(const cg::Rect& b) const;
  void renderTree(cg::Context& ctx);
  bool renderFromKeptFrame(cg::Context& ctx);
  void renderBody(cg::Context& ctx, double opacity);
  void paintBacking(cg::Context& ctx, const cg::Rect& b);
  void drawContents(cg::Context& ctx, const cg::Rect& b);
  bool transitionOffset(cg::Point& offset, double& alpha) const;

  cg::Rect bounds_;
  cg::Point position_;
  cg::Point anchor_{0.5, 0.5};
  cg::AffineTransform transform_;
  double zPosition_ = 0;
  // Whether the sublayers share one z (drawn as they stand, not sorted), found again after
  // the list or a sublayer's z changed: asked for each layer a frame walks.
  mutable bool subZKnown_ = false, subZShared_ = true;
  bool sublayersShareZ() const;
  bool hidden_ = false;
  double opacity_ = 1;
  std::optional<cg::Color> background_;
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  cg::Color borderColor_ = cg::Color::black();
  bool masksToBounds_ = false;
  std::optional<cg::Color> shadowColor_ = cg::Color::black();
  double shadowOpacity_ = 0;
  cg::Size shadowOffset_{0, -3};
  double shadowRadius_ = 3;
  std::optional<cg::Path> shadowPath_;
  std::shared_ptr<Layer> mask_;
  cg::ImagePtr contents_;
  ContentsGravity gravity_ = ContentsGravity::Resize;
  double contentsScale_ = 1;
  std::string name_;
  Layer* superlayer_ = nullptr;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  LayerDelegate* delegate_ = nullptr;
  std::map<std::string, AnimValue> custom_;

  bool needsDisplay_ = true;
  bool drawsContent_ = true;  // false once drawInContext reported that it draws nothing
  // The drawn content: its pixels are redrawn in place while the size and scale stay.
  Own<cg::BitmapContext> backingContext_;
  std::shared_ptr<cg::Image> backing_;
  // Where within a device pixel the content's corner was drawn (for a delegate that
  // drawsWhereShown); 0 for content drawn at whole pixels.
  double backingPhaseX_ = 0, backingPhaseY_ = 0;
  // The box of the backing's pixels that show (not wholly transparent), in its pixels: a
  // frame whose changed box misses it draws nothing of it (a cell's separator under the
  // line rolling in its middle).
  int backingInk_[4] = {0, 0, 0, 0};
  // Drawn straight into a target since its last change; its pixels are made when it is drawn
  // again unchanged.
  bool drawnStraight_ = false;
  struct KeptFrame;
  Own<KeptFrame> keptFrame_;
  // The contents image resampled to the device size it is shown at: while that size stays,
  // the image is moved, not resampled again.
  struct ScaledContents;
  Own<ScaledContents> scaledContents_;
  bool drawScaledContents(cg::Context& ctx, const cg::Rect& r);
  std::vector<Attached> animations_;
  uint64_t nextSerial_ = 1;
  // For ScreenCompositor: who the layer is across frames (an address may be reused), the
  // last of its own changes, the last change of any layer in its tree (or one taken out of
  // it), and the device box its tree covers, set by the compositor whose key it holds.
  uint64_t id_ = 0;
  uint64_t ownChanges_ = 0;
  uint64_t treeChanges_ = 0;
  uint64_t cullFrame_ = 0;
  int cullBox_[4] = {0, 0, 0, 0};
  // The compositor's walk that last found it shown (its cull box and the box its background
  // covers stand while that walk's key is the compositor's) and that cover box.
  uint64_t coverStamp_ = 0;
  int coverBox_[4] = {0, 0, 0, 0};
  static uint64_t ownChangeCount();
};
using LayerPtr = std::shared_ptr<Layer>;

// A screen's frame kept between renders and drawn again only where it changed: before each
// frame the layer trees that changed, animate or draw fields afresh are walked (their device
// boxes after transforms and the clips of masksToBounds, and what each layer shows:
// presentation geometry, opacity, colours, its own changes, drawn content; a still tree
// reached as before keeps what the last walk found), the boxes of the layers that changed,
// came or went make the damage, and only the damage is drawn, skipping the trees outside it,
// from the last opaque background that fills a box (cleared first where none does). A layer
// whose content did not change is neither redrawn nor laid over the frame again.
//
//   ui::ScreenCompositor screen;
//   std::vector<ui::ScreenCompositor::Box> damage;
//   auto frame = screen.render({window->layer().get()}, {375, 667}, 2, damage);
//   for (auto& b : damage) upload(frame, b);
class ScreenCompositor {
 public:
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // device pixels, end exclusive
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
  };
  // The trees lowest first; hidden ones are left out. The frame is the compositor's own
  // (drawn in place); damage gets the boxes drawn this time, the whole frame at the first
  // render or after the size or scale changed, nothing when nothing changed.
  std::shared_ptr<cg::BitmapContext> render(const std::vector<Layer*>& trees, cg::Size size, double scale,
                                            std::vector<Box>& damage);
  // The next render draws the whole frame.
  void invalidate() { nodes_.clear(), roots_.clear(), liveRoots_.clear(), frame_.reset(); }

 private:
  // What the last frames found of a layer shown: kept while nothing in its tree changed and
  // it sits where it sat, so a frame walks only the trees that changed or move.
  struct Node {
    uint64_t sig = 0;  // what the layer shows, from its state
    Box box;           // where its own drawing reaches
    Box tree;          // and its tree's
    // Where its background hides all that was drawn before it (whole pixels of an opaque
    // fill, no group or animation above): a box inside is drawn from this layer on.
    Box cover;
    bool live = false;  // something in its tree changes without a note (animations, masks, fields)
    // Where it was walked from: its superlayer's node, transform, clip and opacity.
    uint64_t parent = 0;
    cg::AffineTransform at;
    Box clip, solid;
    double opacity = 1;
    uint64_t walked = 0;             // the frame that last reached it
    std::vector<uint64_t> children;  // the nodes of its sublayers shown, in order
  };
  struct Walked {
    bool shown = false;
    bool live = false;
  };
  // solid: the whole pixels the superlayers' clips surely leave to the layer (empty where
  // no background of the layer's can cover what is under it).
  Walked collect(Layer& l, const cg::AffineTransform& parent, const Box& clip, const Box& solid, double opacity,
                 uint64_t parentId, Box& cover, std::vector<Box>& damage);
  // A frame in which no layer changed: only the trees that change without a note (the
  // outermost layers animating, masked or drawing fields afresh) are walked again, from where
  // the last walk reached them. False when that does not serve (one is no longer shown, or
  // reaches past what its superlayer's tree covered): the whole walk follows.
  bool collectLive(std::vector<Box>& damage);
  // The last layer, in drawing order, whose background covers the box; nullptr when none.
  const Layer* coverOf(const std::vector<Layer*>& trees, const Box& box) const;
  // A layer with the transform of where its superlayer puts it, as the last walks found it.
  struct Placed {
    const Layer* layer;
    cg::AffineTransform at;
  };
  // Whether a box the cover covers is drawn as the windows would draw it by the layers
  // drawn: the cover, then those drawn after its tree that reach the box (in drawing order),
  // then the trees from laterTrees on. False when a superlayer draws there after its
  // sublayers (a border) or fields of its own, or a layer drawn after is not known.
  bool drawnFromCover(const std::vector<Layer*>& trees, const Layer& cover, const Box& box, std::vector<Placed>& drawn,
                      size_t& laterTrees) const;
  // Calls f with each sublayer of l in the order they are drawn (by z, as they stand).
  template <class F>
  static void inDrawingOrder(const Layer& l, F&& f);
  // The steps of render. A new frame when there is none or its size or scale changed (true:
  // it is drawn whole); the frame's number counted.
  bool startFrame(cg::Size size, double scale);
  // The walk of what changed since the last frame (only the live trees when nothing did):
  // the boxes to draw again, the whole frame when whole.
  void collectDamage(const std::vector<Layer*>& trees, const cg::AffineTransform& baseT, const Box& all, bool whole,
                     std::vector<Box>& damage);
  // Boxes inside another go; many boxes become their common box.
  static void mergeDamage(std::vector<Box>& damage);
  // A box no stroked outline reaches: cleared and drawn in the frame, clipped to it, from the
  // last opaque background that covers it.
  void drawInFrame(const std::vector<Layer*>& trees, const Box& d, const cairo_matrix_t& base);
  // A box a stroked outline reaches (or the whole frame): drawn with kStrokeMargin around it
  // into pixels of its own, and only the box copied into the frame.
  void drawWithMargin(const std::vector<Layer*>& trees, const Box& d, const cairo_matrix_t& base, bool everything);
  static constexpr int kStrokeMargin = 32;
  // The node's tree is gone from the screen (unless another superlayer reached it this frame):
  // its boxes are damage.
  void drop(uint64_t id, uint64_t parentId, std::vector<Box>& damage);
  std::shared_ptr<cg::BitmapContext> frame_;
  // Where a damaged box is drawn, with a margin, before it is copied into the frame.
  struct SurfaceRelease {
    void operator()(cairo_surface_t* s) const;
  };
  std::unique_ptr<cairo_surface_t, SurfaceRelease> scratch_;
  std::unordered_map<uint64_t, Node> nodes_;
  std::vector<uint64_t> roots_;
  // The trees given to the last render, shown or not.
  std::vector<uint64_t> givenTrees_;
  // The outermost layers whose trees change without a note, as the last whole walk found
  // them. Alive while no layer changed since (a layer goes only after it left its tree).
  struct LiveRoot {
    Layer* layer;
    uint64_t id;
  };
  std::vector<LiveRoot> liveRoots_;
  int liveDepth_ = 0;  // while a whole walk is under such a layer
  // The key of the last whole walk, set in the layers it found shown.
  uint64_t walkKey_ = 0;
  // The last box whose cover was sought since that walk, and the cover found. It stands
  // while only animated trees move (none of them has a cover).
  Box coverSought_;
  const Layer* coverFound_ = nullptr;
  uint64_t coverSoughtIn_ = 0;
  bool liveTreesAnimate_ = false;
  std::vector<Placed> drawnFromCover_;  // what a box drawn from its cover draws, in order
  // The layers' changes the last frame saw.
  uint64_t seenChanges_ = 0;
  // The device boxes of the stroked outlines shown (drawn with a margin where damaged).
  std::unordered_map<uint64_t, Box> strokeBoxes_;
  uint64_t frameNumber_ = 0;
  // Set in the layers' cull boxes: unique to this compositor and its nodes.
  uint64_t cullKey_ = 0;
  bool redrawing_ = false;  // drawing again after cairo refused a frame
};

enum class LineCapStyle { Butt, Round, Square };

class ShapeLayer : public Layer {
 public:
  std::string className() const override { return "CAShapeLayer"; }
  static std::shared_ptr<ShapeLayer> layer() { return std::make_shared<ShapeLayer>(); }
  void renderDynamicContent(cg::Context& ctx) override;
  bool drawInContext(cg::Context&) override { return false; }
  std::optional<AnimValue> valueForKey(const std::string& key) const override;
  void setValueForKey(const std::string& key, const AnimValue& v) override;

  std::optional<cg::Path> path;
  std::optional<cg::Color> fillColor = cg::Color::black();
  std::optional<cg::Color> strokeColor;
  double lineWidth = 1;
  std::vector<double> lineDashPattern;
  double lineDashPhase = 0;
  cg::LineCap lineCap = cg::LineCap::Butt;
  cg::LineJoin lineJoin = cg::LineJoin::Miter;
  bool evenOddFill = false;
  double strokeStart = 0, strokeEnd = 1;

  bool dynamicContentChanged() const override;
  void dynamicContentDrawn() override;
  bool hasDynamicContent() const override { return true; }

 protected:
  std::shared_ptr<Layer> makeEmptyCopy() const override { return std::make_shared<ShapeLayer>(*this); }
  cg::Rect paintExtent(const cg::Rect& bounds) const override;
  std::optional<cg::Rect> strokeExtent() const override;

 private:
  void drawShape(cg::Context& ctx);
  // The shape drawn at rest into pixels of its own, kept while its fields, their
  // presentation values and its place (up to whole device pixels) stay: laid over the
  // target, they give what stroking and filling it there gives.
  struct KeptPixels;
  Own<KeptPixels> keptPixels_;
  bool drawKeptPixels(cg::Context& ctx);
  // The fields as the last frame drew them.
  struct Drawn {
    std::optional<cg::Path> path;
    std::optional<cg::Color> fillColor, strokeColor;
    double lineWidth = 0, lineDashPhase = 0, strokeStart = 0, strokeEnd = 0;
    std::vector<double> lineDashPattern;
    cg::LineCap lineCap = cg::LineCap::Butt;
    cg::LineJoin lineJoin = cg::LineJoin::Miter;
    bool evenOddFill = false;
  };
  Drawn fields() const;
  bool sameFields(const Drawn& d) const;
  std::optional<Drawn> drawn_;
};

enum class TextAlignmentMode { Natural, Left, Right, Center, Justified };
enum class TruncationMode { None, Start, End, Middle };

class TextLayer : public Layer {
 public:
  std::string className() const override { return "CATextLayer"; }
  static std::shared_ptr<TextLayer> layer() { return std::make_shared<TextLayer>(); }
  bool drawInContext(cg::Context& ctx) override;
  void setString(std::string s) {
    string_ = std::move(s);
    setNeedsDisplay();
  }
  const std::string& string() const { return string_; }
  void setAttributedString(std::optional<cg::AttributedString> a) {
    attributed_ = std::move(a);
    setNeedsDisplay();
  }
  void setFont(const cg::Font& f) {
    font_ = f;
    setNeedsDisplay();
  }
  const cg::Font& font() const { return font_; }
  void setFontSize(double s) {
    font_ = font_.withSize(s);
    setNeedsDisplay();
  }
  void setForegroundColor(const cg::Color& c) {
    foreground_ = c;
    setNeedsDisplay();
  }
  const cg::Color& foregroundColor() const { return foreground_; }
  void setAlignmentMode(TextAlignmentMode m) {
    alignment_ = m;
    setNeedsDisplay();
  }
  void setWrapped(bool w) {
    wrapped_ = w;
    setNeedsDisplay();
  }
  void setTruncationMode(TruncationMode m) {
    truncation_ = m;
    setNeedsDisplay();
  }

 private:
  std::string string_;
  std::optional<cg::AttributedString> attributed_;
  cg::Font font_{"HelveticaNeue", 36};
  cg::Color foreground_ = cg::Color::white();
  TextAlignmentMode alignment_ = TextAlignmentMode::Natural;
  bool wrapped_ = false;
  TruncationMode truncation_ = TruncationMode::None;
};

class GradientLayer : public Layer {
 public:
  std::string className() const override { return "CAGradientLayer"; }
  static std::shared_ptr<GradientLayer> layer() { return std::make_shared<GradientLayer>(); }
  void renderDynamicContent(cg::Context& ctx) override;
  bool drawInContext(cg::Context&) override { return false; }
  std::optional<AnimValue> valueForKey(const std::string& key) const override;
  void setValueForKey(const std::string& key, const AnimValue& v) override;
  std::vector<cg::Color> colors;
  std::vector<double> locations;
  cg::Point startPoint{0.5, 0};  // unit coordinates of the bounds
  cg::Point endPoint{0.5, 1};

  bool dynamicContentChanged() const override;
  void dynamicContentDrawn() override;
  bool hasDynamicContent() const override { return true; }

 protected:
  std::shared_ptr<Layer> makeEmptyCopy() const override { return std::make_shared<GradientLayer>(*this); }

 private:
  struct Drawn {
    std::vector<cg::Color> colors;
    std::vector<double> locations;
    cg::Point startPoint, endPoint;
  };
  std::optional<Drawn> drawn_;
};

// The clock animations run on: the dispatch clock's monotonic seconds.
double animationTime();

}  // namespace ui
