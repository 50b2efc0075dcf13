#pragma once
// The program's scripted run: taps, drags, long presses, typing, pastes, waits and the outputs (a
// screenshot, the texts on screen) given on the command line, done in order by a
// performer: the headless one, or the desktop window through its SDL events. Both take
// the same steps and write the same outputs, so a route can be checked either way.
//
// An output among the steps is written at its place; when touches, typing or router
// messages came since the last output, the screen settles first: what they started
// (fades, bounces, pushes, the answers they asked for) runs its course, until the screen
// is still or kvxStepSettleSeconds pass.
//
//   std::vector<kvxAppStep> steps;
//   for (int i = 1; i < argc; ++i) kvxParseStep(argc, argv, i, steps, error);
//   kvxHeadlessPerformer headless(*window);
//   bool ok = kvxRunSteps(steps, headless);
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Geometry.h"

namespace cg {
class Image;
}
namespace ui {
class Window;
}

// How long a step waits for the text it needs on screen before the run fails, unless
// --within after it gives its own (kvxAppStep::textWait).
constexpr double kvxStepTextWaitSeconds = 30;
// The most a settle after touches waits for the screen to be still; a screen that never is
// (a request nobody answers) costs the route that much and no more.
constexpr double kvxStepSettleSeconds = 3;

struct kvxAppStep {
  enum class Kind {
    Tap,
    Type,
    Paste,
    Key,
    Wait,
    Drag,
    LongPress,
    Press,
    Move,
    Lift,
    Wheel,
    Screenshot,
    DumpText,
    WaitFor,
    WaitGone,
    WaitFile,
    WaitInk
  };
  Kind kind = Kind::Wait;
  // The edit keys of a --key step (ctrl+a, ctrl+c, ctrl+x, ctrl+v, delete).
  enum class Key { SelectAll, Copy, Cut, Paste, Delete };
  Key key = Key::Paste;
  cg::Point at, to;  // points of the 375 x 667 screen (a --wait-ink area: its corner, its size)
  // A tap or press given as @TEXT: at the middle of the view showing TEXT, once it shows;
  // as X,@TEXT at x X, level with it.
  std::string atText;
  std::optional<double> atX;
  double seconds = 0;  // a wait, a drag's, a move's or a long press's duration; a wheel's notches
  // typed text, the output file, the text waited for (or waited away), or the file waited for
  std::string text;
  // Waited away as @TEXT: a view whose whole text it is (a table's cell), so a longer text
  // quoting it (an alert naming the row) stays out of it.
  bool wholeText = false;
  double textWait = kvxStepTextWaitSeconds;
};

// When argv[i] is a step option, appends the step, moves i past its argument and returns
// true; a step option with a bad or missing argument sets error (and returns true).
bool kvxParseStep(int argc, char** argv, int& i, std::vector<kvxAppStep>& steps, std::string& error);

class kvxStepPerformer {
 public:
  virtual ~kvxStepPerformer() = default;
  virtual void tap(cg::Point p) = 0;
  virtual void drag(cg::Point from, cg::Point to, double seconds) = 0;
  virtual void longPress(cg::Point p, double seconds) = 0;
  // A finger put down at the point and kept there while the next steps run (a screenshot of
  // what a held press shows), until lift() takes it away where it is; move() takes it, still
  // down, to another point over the seconds (an item dragged after a long press).
  virtual void press(cg::Point p) = 0;
  virtual void move(cg::Point to, double seconds) = 0;
  virtual void lift() = 0;
  // A mouse wheel turned that many notches (positive away from the user) at the point.
  virtual void wheel(cg::Point p, double steps) = 0;
  // Into the focused field, as typed on a keyboard.
  virtual void type(const std::string& text) = 0;
  // The pasteboard's text into the focused field, as its paste puts it.
  virtual void paste() = 0;
  // An edit key on the focused field (the window: its Ctrl key or Delete).
  virtual void key(kvxAppStep::Key k) = 0;
  // Runs the app that long (answers arrive, animations run).
  virtual void wait(double seconds) = 0;
  virtual bool screenshot(const std::string& path) = 0;
  // What a screenshot would hold now (nullptr when there is nothing to read).
  virtual std::shared_ptr<cg::Image> picture() { return nullptr; }
  // Runs the app until the screen is still (kvxScreenStill), at most capSeconds; this one
  // waits the whole cap.
  virtual void settleScreen(double capSeconds) { wait(capSeconds); }
  // False once the performer cannot go on (its window was closed).
  virtual bool alive() { return true; }
};

// Does the steps in order (messagesSent: router messages went before them); false when an
// output could not be written or a text waited for never appeared (said on stderr; the
// steps after a missing text are not done, since they would land on the wrong screen).
bool kvxRunSteps(const std::vector<kvxAppStep>& steps, kvxStepPerformer& performer, bool messagesSent = false);

// Whether the screen is still: nothing left on the main queue (what was there has run), the
// layout pass done, no finite animation or transition before its end in a visible window
// (a spinner that turns for ever does not count), no HTTP transfer running, no request of
// the quote or trade channels waiting for its answer, no web view on screen loading and no
// scroll view or picker wheel on screen dragged, gliding, bouncing back or turning to rest.
bool kvxScreenStill();
// Whether a view of a shown window takes the keys: the typing steps wait for one, as a person
// waits for the caret (a page's field has it once the web process answered the tap that
// focused it, in its own time).
bool kvxKeyTakerShown();

// The texts of the views on screen, one a line, in the order of the view tree (labels,
// buttons' titles and the badges they hold, text fields, text views, rich labels, rich text
// inputs, the titles of the pages web views show); hidden views and views wholly outside what
// their clipping ancestors show (a paging strip's neighbours) are left out. The file appears
// only once whole (written aside, then renamed).
bool kvxWriteScreenTexts(const std::string& path);

// Where the view that shows text on screen is (window points): the first view in the order
// above whose whole text it is (whole; a preview that quotes it is another view), or whose
// text contains it; false when none does.
bool kvxFindScreenText(const std::string& text, cg::Rect& where, bool whole);

// Headless: touches through the ui test driver, time on the real clock.
class kvxHeadlessPerformer : public kvxStepPerformer {
 public:
  explicit kvxHeadlessPerformer(std::shared_ptr<ui::Window> window, double scale)
      : window_(std::move(window)), scale_(scale) {}
  void tap(cg::Point p) override;
  void drag(cg::Point from, cg::Point to, double seconds) override;
  void longPress(cg::Point p, double seconds) override;
  void press(cg::Point p) override;
  void move(cg::Point to, double seconds) override;
  void lift() override;
  void wheel(cg::Point p, double steps) override;
  void type(const std::string& text) override;
  void paste() override;
  void key(kvxAppStep::Key k) override;
  void wait(double seconds) override;
  bool screenshot(const std::string& path) override;
  std::shared_ptr<cg::Image> picture() override;
  void settleScreen(double capSeconds) override;

 private:
  std::shared_ptr<ui::Window> window_;
  double scale_;
  std::shared_ptr<void> held_;  // the finger a press put down (a ui::Touch)
  cg::Point heldAt_;
};
