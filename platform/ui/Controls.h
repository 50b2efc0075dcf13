/*
 * Declares the views a screen is put together from, in two groups. Those that answer touches
 * derive from Control: its overrides of the touch handlers work with the tracking hooks, and a
 * result reaches the app through the actions kept in targets_. Label, ImageView,
 * ActivityIndicatorView and ProgressView derive from View directly and only show something. State
 * behind a setter can bring its own redraw or new layout. The public data fields, such as tints
 * and insets, are plain members whose assignment runs no code, so a change to one on a view
 * already shown has to be followed by setNeedsDisplay or setNeedsLayout.
 */
#pragma once
// Controls: the control base with target-actions per control event and touch tracking,
// label, button, image view, switch, slider, segmented control, page control, activity
// indicator and progress view.
//
// Main thread only. A control holds its actions: capture the screen weakly in them.
//
//   auto ok = ui::Button::buttonWithType(ui::ButtonType::Custom);
//   ok->setTitle("确定", ui::ControlStateNormal);
//   ok->addTarget(this, [weak = weak_from_this()](ui::Control&, const ui::Event*) {
//     if (auto self = weak.lock()) self->confirm();
//   }, ui::ControlEventTouchUpInside);
//   auto title = std::make_shared<ui::Label>(cg::Rect(0, 0, 200, 20));
//   title->setText("委托买入");
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "View.h"
#include "dispatch/Timer.h"
#include "graphics/Image.h"
#include "graphics/Text.h"

namespace ui {

// Bits of one mask, so a single registration can listen for several events. Touch events have bits
// 0 to 11 and editing events bits 16 to 19, which is what the two group masks select.
// ControlEventValueChanged, at bit 12, falls in neither group and is matched only by its own bit
// or by ControlEventAllEvents. A new event needs a free bit inside its group's range, or the group
// mask will miss it.
enum ControlEvents : unsigned {
  ControlEventTouchDown = 1u << 0,
  ControlEventTouchDownRepeat = 1u << 1,
  ControlEventTouchDragInside = 1u << 2,
  ControlEventTouchDragOutside = 1u << 3,
  ControlEventTouchDragEnter = 1u << 4,
  ControlEventTouchDragExit = 1u << 5,
  ControlEventTouchUpInside = 1u << 6,
  ControlEventTouchUpOutside = 1u << 7,
  ControlEventTouchCancel = 1u << 8,
  ControlEventValueChanged = 1u << 12,
  ControlEventEditingDidBegin = 1u << 16,
  ControlEventEditingChanged = 1u << 17,
  ControlEventEditingDidEnd = 1u << 18,
  ControlEventEditingDidEndOnExit = 1u << 19,
  ControlEventAllTouchEvents = 0x00000FFFu,
  ControlEventAllEditingEvents = 0x000F0000u,
  ControlEventAllEvents = 0xFFFFFFFFu,
};

// Flags that combine: highlighted and selected together make 1 + 4 = 5. Normal is 0, the absence
// of flags, so a test with & can never find it; compare with == instead.
enum ControlState : unsigned { ControlStateNormal = 0, ControlStateHighlighted = 1, ControlStateDisabled = 2, ControlStateSelected = 4 };

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
 public:
  using Action = std::function<void(Control& sender, const Event* event)>;
  using View::View;
  std::string className() const override { return "UIControl"; }

  // target identifies the receiver for removal (any address; nullptr for none).
  void addTarget(const void* target, Action action, unsigned events);
  // Takes away just the events named. A target added for touch down and touch up inside, then
  // removed for touch down, still gets touch up inside. The default mask covers the whole
  // registration.
  void removeTarget(const void* target, unsigned events = ControlEventAllEvents);
  // Fires actions from code, with no touch needed. The event defaults to null, so an action has to
  // check its event pointer before reading from it.
  void sendActionsForControlEvents(unsigned events, const Event* e = nullptr);
  size_t targetCount(unsigned events) const;

  bool isEnabled() const { return enabled_; }
  // Virtual, like the setters for selected and highlighted, because a subclass may look different
  // in each state: Button overrides all three. The flags are private, so an override can change
  // them only by calling the base version.
  virtual void setEnabled(bool e);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool s);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h);
  unsigned state() const;
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }
  ContentHorizontalAlignment contentHorizontalAlignment = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment contentVerticalAlignment = ContentVerticalAlignment::Center;

  // Tracking hooks, as the platform's control offers them.
  virtual bool beginTracking(Touch& t, const Event& e);
  virtual bool continueTracking(Touch& t, const Event& e);
  // Takes pointers where beginTracking and continueTracking take references, so an override has to
  // allow for a null touch or event. Switch, Slider, SegmentedControl and PageControl each
  // override this hook.
  virtual void endTracking(Touch* t, const Event* e);
  virtual void cancelTracking(const Event* e);

  void touchesBegan(const TouchSet& t, const Event& e) override;
  void touchesMoved(const TouchSet& t, const Event& e) override;
  void touchesEnded(const TouchSet& t, const Event& e) override;
  void touchesCancelled(const TouchSet& t, const Event& e) override;
  View* hitTest(cg::Point p, const Event* e) override;
  bool keepsTapsFromAncestors() const override { return true; }

 private:
  // One registration. The address in target is there to be compared on removal: its type is const
  // void, so nothing can be called through it, and it does not keep the receiver alive. The call
  // itself goes through action, and events holds the mask it answers to.
  struct Target {
    const void* target;
    Action action;
    unsigned events;
  };
  std::vector<Target> targets_;
  bool enabled_ = true, selected_ = false, highlighted_ = false;
  bool tracking_ = false, touchInside_ = false;
};

enum class BaselineAdjustment { AlignBaselines, AlignCenters, None };

class Label : public View {
 public:
  explicit Label(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "UILabel"; }

  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  const std::optional<cg::AttributedString>& attributedText() const { return attributed_; }
  void setAttributedText(std::optional<cg::AttributedString> a);
  const cg::Font& font() const { return font_; }
  void setFont(const cg::Font& f);
  const cg::Color& textColor() const { return textColor_; }
  void setTextColor(const cg::Color& c);
  std::optional<cg::Color> highlightedTextColor;
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e);
  cg::TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(cg::TextAlignment a);
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int n);
  cg::LineBreakMode lineBreakMode() const { return mode_; }
  void setLineBreakMode(cg::LineBreakMode m);
  bool adjustsFontSizeToFitWidth() const { return adjusts_; }
  void setAdjustsFontSizeToFitWidth(bool a);
  double minimumScaleFactor() const { return minScale_; }
  // The floor for shrinking, as a fraction of the font's own size: 0.9 with a 17-point font stops
  // at 15.3, and text still too wide there is truncated. It matters only once
  // adjustsFontSizeToFitWidth is on, since without that the size stays at the font's own.
  void setMinimumScaleFactor(double s);
  double minimumFontSize() const { return minFontSize_; }
  void setMinimumFontSize(double s);
  BaselineAdjustment baselineAdjustment = BaselineAdjustment::AlignBaselines;
  std::optional<cg::Color> shadowColor() const { return shadowColor_; }
  void setShadowColor(std::optional<cg::Color> c);
  cg::Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(cg::Size s);

  // What the last layout of the text gave (the label lays out on demand).
  double actualFontSize() const;
  cg::Size textSize() const;
  int displayedLineCount() const;
  bool isTruncated() const;

  virtual cg::Rect textRectForBounds(const cg::Rect& bounds, int numberOfLines) const;
  virtual void drawTextInRect(const cg::Rect& rect);
  void drawRect(const cg::Rect& rect) override;
  // A plain label's text is cheap to draw again: drawn where it is shown within a pixel.
  bool drawsWhereShown() const override;
  cg::Size sizeThatFits(cg::Size size) const override;

 private:
  // The outcome of fitting the text to a box. The size, line count and truncation hold for this
  // fontSize only, so the four values have to be replaced together and never one by one.
  struct Fit {
    double fontSize;
    cg::Size size;
    int lines;
    bool truncated;
  };
  Fit fit(const cg::Rect& bounds) const;
  // The layout handed back may be one that other labels with the same text, font, box and modes
  // hold as well. Settings therefore have to go in with the request; changing them on the result
  // would alter those labels too.
  std::shared_ptr<cg::TextLayout> makeLayout(const cg::Font& f, double width, double height) const;
  // The layout of the text at a font size in a box, kept until the text or a setting of
  // its layout changes (colours and states only redraw it).
  cg::TextLayout& layoutFor(double fontSize, double width, double height) const;
  // Forgets the kept layouts and fit, and redraws.
  void textLayoutChanged();
  // The three numbers are the key and layout is the value kept under it. A null layout tells a
  // slot that has not been filled yet.
  struct KeptLayout {
    double fontSize = 0, width = 0, height = 0;
    std::shared_ptr<cg::TextLayout> layout;
  };
  // Mutable because the const measuring calls fill them. With two slots, a sizing call at another
  // width does not push out the layout that drawing uses. No lock guards them, so measuring a
  // label is main-thread work just as changing it is.
  mutable KeptLayout kept_[2];  // the drawing's and the last other one (sizing)
  // Keyed by the box size alone. Nothing in the key tells of the text, font, line count or modes,
  // so a setter that changes one of these has to go through textLayoutChanged, or the old measure
  // would be found again for the same box.
  mutable std::optional<std::pair<cg::Size, Fit>> keptFit_;
  std::string text_;
  std::optional<cg::AttributedString> attributed_;
  cg::Font font_ = cg::Font::systemFont(17);
  cg::Color textColor_ = cg::Color::black();
  bool highlighted_ = false, enabled_ = true;
  cg::TextAlignment alignment_ = cg::TextAlignment::Natural;
  // 0 means no limit: the text then wraps onto as many lines as its width needs.
  int lines_ = 1;
  cg::LineBreakMode mode_ = cg::LineBreakMode::TruncateTail;
  bool adjusts_ = false;
  double minScale_ = 0, minFontSize_ = 0;
  std::optional<cg::Color> shadowColor_;
  cg::Size shadowOffset_{0, -1};
};
using LabelPtr = std::shared_ptr<Label>;

class ImageView : public View {
 public:
  explicit ImageView(const cg::Rect& frame = cg::Rect());
  explicit ImageView(cg::ImagePtr image);
  std::string className() const override { return "UIImageView"; }
  cg::ImagePtr image() const { return image_; }
  void setImage(cg::ImagePtr img);
  cg::ImagePtr highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(cg::ImagePtr img);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h);
  void setContentMode(ContentMode m) override;
  std::vector<cg::ImagePtr> animationImages;
  double animationDuration = 0;  // 0: 1/30 s per frame
  int animationRepeatCount = 0;  // 0: for ever
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  // The frame shown now (the image when not animating).
  cg::ImagePtr displayedImage() const;
  cg::Size sizeThatFits(cg::Size size) const override;
  void drawRect(const cg::Rect& rect) override;

 private:
  void refresh();
  cg::ImagePtr image_, highlightedImage_;
  bool highlighted_ = false;
  bool animating_ = false;
  size_t frame_ = 0;
  int cycles_ = 0;
  gcd::TimerSource timer_;
};
using ImageViewPtr = std::shared_ptr<ImageView>;

enum class ButtonType { Custom = 0, System = 1, DetailDisclosure = 2, InfoLight = 3, InfoDark = 4, ContactAdd = 5 };

class Button : public Control {
 public:
  explicit Button(const cg::Rect& frame = cg::Rect(), ButtonType type = ButtonType::Custom);
  static std::shared_ptr<Button> buttonWithType(ButtonType t) { return std::make_shared<Button>(cg::Rect(), t); }
  std::string className() const override { return "UIButton"; }
  ButtonType buttonType() const { return type_; }

  void setTitle(std::optional<std::string> title, unsigned state);
  std::optional<std::string> titleForState(unsigned state) const;
  std::string currentTitle() const;
  void setTitleColor(std::optional<cg::Color> c, unsigned state);
  std::optional<cg::Color> titleColorForState(unsigned state) const;
  cg::Color currentTitleColor() const;
  void setTitleShadowColor(std::optional<cg::Color> c, unsigned state);
  void setAttributedTitle(std::optional<cg::AttributedString> t, unsigned state);
  void setImage(cg::ImagePtr img, unsigned state);
  cg::ImagePtr imageForState(unsigned state) const;
  cg::ImagePtr currentImage() const;
  void setBackgroundImage(cg::ImagePtr img, unsigned state);
  cg::ImagePtr backgroundImageForState(unsigned state) const;
  cg::ImagePtr currentBackgroundImage() const;

  // Made on first use, as subviews of the button.
  Label* titleLabel();
  // The pointer does not own the view. The button keeps it in imageView_, as it keeps the label in
  // titleLabel_, so the pointer must not be used after the button is gone.
  ImageView* imageView();
  // A left title inset of 20 on a button 120 wide leaves 20 to 120 for the title, so its centre
  // moves from 60 to 70: by half the inset, not all of it. On a button already laid out, call
  // setNeedsLayout after a change.
  cg::EdgeInsets contentEdgeInsets, titleEdgeInsets, imageEdgeInsets;
  bool adjustsImageWhenHighlighted = true;
  bool adjustsImageWhenDisabled = true;
  bool showsTouchWhenHighlighted = false;

  void setEnabled(bool e) override;
  void setSelected(bool s) override;
  void setHighlighted(bool h) override;
  void layoutSubviews() override;
  void drawRect(const cg::Rect& rect) override;
  cg::Size sizeThatFits(cg::Size size) const override;
  cg::Rect titleRectForContentRect(const cg::Rect& content) const;
  cg::Rect imageRectForContentRect(const cg::Rect& content) const;

 private:
  // Finds the entry for a state and returns a pointer into the map, so the result must not be kept
  // across a change to that map. A state without an entry falls back to the normal one, and each
  // attribute does so by itself: a selected button can take its title from the selected entry and
  // its colour from the normal one.
  template <class T>
  static const T* lookup(const std::map<unsigned, T>& m, unsigned state);
  void refresh();
  ButtonType type_;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, cg::Color> titleColors_, shadowColors_;
  std::map<unsigned, cg::AttributedString> attributed_;
  std::map<unsigned, cg::ImagePtr> images_, backgrounds_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  // What its own drawing was last asked for with: the background picture and whether the
  // highlight's shade goes over it.
  struct Drawn {
    cg::ImagePtr background;
    bool shaded = false;
    friend bool operator==(const Drawn&, const Drawn&) = default;
  };
  // Empty until something has been asked for, so the first request always differs from it. After
  // that, an equal value means that the background and shade are the same as last time.
  std::optional<Drawn> drawn_;
};
using ButtonPtr = std::shared_ptr<Button>;

class Switch : public Control {
 public:
  explicit Switch(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "UISwitch"; }
  bool isOn() const { return on_; }
  void setOn(bool on, bool animated = false);
  std::optional<cg::Color> onTintColor, tintColorOff, thumbTintColor;
  void endTracking(Touch* t, const Event* e) override;
  void drawRect(const cg::Rect& rect) override;
  // The offered size is ignored because a switch has one size. A switch built with a 0 by 0 frame
  // ends up 51 by 31 as well.
  cg::Size sizeThatFits(cg::Size) const override { return {51, 31}; }

 private:
  bool on_ = false;
};

class Slider : public Control {
 public:
  explicit Slider(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "UISlider"; }
  double value() const { return value_; }
  void setValue(double v, bool animated = false);
  double minimumValue() const { return min_; }
  void setMinimumValue(double v);
  double maximumValue() const { return max_; }
  void setMaximumValue(double v);
  bool continuous = true;
  std::optional<cg::Color> minimumTrackTintColor, maximumTrackTintColor, thumbTintColor;
  bool beginTracking(Touch& t, const Event& e) override;
  bool continueTracking(Touch& t, const Event& e) override;
  void endTracking(Touch* t, const Event* e) override;
  void drawRect(const cg::Rect& rect) override;

 private:
  // Turns the touch's place into a value. The thumb's centre runs from 14 points inside one end to
  // 14 points inside the other, so a slider 228 wide has 200 points of travel. With a range of 0
  // to 100, a touch 114 points from the left gives (114 - 14) / 200 * 100 = 50.
  void track(Touch& t);
  double value_ = 0, min_ = 0, max_ = 1;
  bool changedWhileTracking_ = false;
};

class SegmentedControl : public Control {
 public:
  // Lies outside the segment indexes, so it cannot be mistaken for segment 0. Check for it before
  // passing the selected index to the calls that take size_t: converted, -1 becomes the largest
  // size_t.
  static constexpr int64_t NoSegment = -1;
  explicit SegmentedControl(const std::vector<std::string>& items = {});
  std::string className() const override { return "UISegmentedControl"; }
  size_t numberOfSegments() const { return titles_.size(); }
  void insertSegment(const std::string& title, size_t index, bool animated = false);
  void removeSegment(size_t index, bool animated = false);
  void removeAllSegments();
  void setTitle(const std::string& title, size_t index);
  std::string titleForSegment(size_t index) const;
  void setImage(cg::ImagePtr img, size_t index);
  void setEnabledForSegment(bool e, size_t index);
  bool isEnabledForSegment(size_t index) const;
  int64_t selectedSegmentIndex() const { return selected_; }
  void setSelectedSegmentIndex(int64_t i);
  bool momentary = false;
  std::optional<cg::Color> segmentTintColor;
  void endTracking(Touch* t, const Event* e) override;
  void drawRect(const cg::Rect& rect) override;

 private:
  // These three vectors share one index per segment, while the count is read from titles_ alone.
  // An insert or removal has to change all three, or the images and enabled flags slide onto the
  // wrong segments.
  std::vector<std::string> titles_;
  std::vector<cg::ImagePtr> images_;
  std::vector<bool> enabled_;
  // Separate from the flag of the same name in Control, which is private there: isSelected() still
  // reports that flag and says nothing of which segment is chosen. The same goes for enabled_
  // above.
  int64_t selected_ = NoSegment;
};

class PageControl : public Control {
 public:
  explicit PageControl(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "UIPageControl"; }
  int64_t numberOfPages() const { return pages_; }
  void setNumberOfPages(int64_t n);
  int64_t currentPage() const { return current_; }
  // Keeps the page within the count: with three pages, 9 becomes 2. Set the number of pages first,
  // or the page is cut to the old count.
  void setCurrentPage(int64_t p);
  bool hidesForSinglePage = false;
  cg::Color pageIndicatorTintColor = cg::Color::white(1, 0.3);
  cg::Color currentPageIndicatorTintColor = cg::Color::white();
  cg::Size sizeForNumberOfPages(int64_t n) const;
  // A tap steps by one page and does not jump to the place touched: with three pages on a control
  // 200 wide, a tap at 190 takes page 0 to 1, not to 2.
  void endTracking(Touch* t, const Event* e) override;
  void drawRect(const cg::Rect& rect) override;

 private:
  int64_t pages_ = 0, current_ = 0;
};

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
 public:
  // A new indicator is hidden, since it is not animating and hidesWhenStopped starts out true.
  // startAnimating shows it and stopAnimating hides it again.
  explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
  std::string className() const override { return "UIActivityIndicatorView"; }
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped = true;
  ActivityIndicatorStyle style;
  std::optional<cg::Color> color;
  void drawRect(const cg::Rect& rect) override;

 private:
  bool animating_ = false;
};

class ProgressView : public View {
 public:
  explicit ProgressView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "UIProgressView"; }
  double progress() const { return progress_; }
  // A ratio that overshoots is cut to the full bar: 1.5 is kept as 1.
  void setProgress(double p, bool animated = false);
  cg::Color progressTintColor = cg::Color(0, 0.478, 1);
  cg::Color trackTintColor = cg::Color::white(0.9);
  void drawRect(const cg::Rect& rect) override;

 private:
  double progress_ = 0;
};

}  // namespace ui
