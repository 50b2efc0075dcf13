/*
 * Shows a row of text buttons, keeps track of the selected one and reports taps. The segment view
 * holds one button per title and passes a tap to its weak delegate as an index. The section bar
 * owns such a segment view and is itself a segment delegate: it takes the inner report and sends
 * it on with itself as the sender. Screens therefore see the section bar, not the view inside it.
 * Both accept new titles and a new selection at run time.
 */
#pragma once
// A row of side-by-side text segments with a 2-point underline that slides to the selected
// one, and the themed section bar that screens place around it. A title may carry the
// marker "▾", drawn small and raised (segments that open a pop-up menu).
//
// Main thread only; the delegates are held weakly.
//
//   auto bar = KVXSegmentView::initWithFrame(cg::Rect(0, 100, 300, 40), {"分时", "日K", "周K"});
//   bar->setKvxDelegate(owner);  // kvxSegmentView_didSelectAtIndex on a tap
//   bar->setCurrentSelected(1);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "ui/Controls.h"

inline constexpr const char* kvxSegmentMarker = "▾";

class kvxSegmentViewDelegate {
 public:
  virtual ~kvxSegmentViewDelegate() = default;
  // The empty body makes overriding optional. The sender lets one delegate serve several bars.
  virtual void kvxSegmentView_didSelectAtIndex(ui::View& /*sender*/, int64_t /*index*/) {}
};

class KVXSegmentView : public ui::View {
 public:
  KVXSegmentView();
  ~KVXSegmentView() override;
  std::string className() const override { return "KVXSegmentView"; }
  static std::shared_ptr<KVXSegmentView> initWithFrame(const cg::Rect& frame, const std::vector<std::string>& titles);
  static std::shared_ptr<KVXSegmentView> initWithFrame(const cg::Rect& frame);

  // An empty list changes nothing. With an equal count the buttons stay and only get new titles;
  // with another count they are replaced, so button pointers kept from before no longer belong to
  // the view.
  void SetSegmentViewItems(const std::vector<std::string>& titles);
  // An index past the last button is accepted and leaves no button selected.
  void setCurrentSelected(uint64_t index);
  uint64_t currentSelected() const { return currentSelected_; }
  // The button stays owned by btnArray; null when the selected index has no button.
  ui::Button* GetCurrentSelBtn() const;
  // Puts the given titles back on the buttons, undoing a title set directly on one of them.
  void reducedTitle();
  void updateBtnStates(uint64_t index);
  void btnAction(ui::Button& button);
  void layoutSubviews() override;

  void setColor(std::optional<cg::Color> c);
  void setSelectedColor(std::optional<cg::Color> c) { selectedColor = std::move(c); }
  void setTextColor(const cg::Color& c);
  void setSelTextolor(const cg::Color& c);
  void setTextFont(const cg::Font& f);
  void setBorderWidth(double w);
  void setBorderColor(const cg::Color& c);
  void setBtnAttributes(ui::Button& button, const std::string& title);
  void setKvxDelegate(std::weak_ptr<kvxSegmentViewDelegate> d) { kvxDelegate_ = std::move(d); }

  bool bSepLine = false;
  std::shared_ptr<ui::View> selView;
  cg::Font normalFont{"HelveticaNeue", 15};
  cg::Font selectedFont{"HelveticaNeue", 15};
  // One width per segment while the titles fit, empty when they don't. Segments are then equal:
  // two in 40 points get 20 each.
  std::vector<int64_t> ajustWidthArray;
  std::optional<cg::Color> selectedColor, color;
  cg::Color textColor = cg::Color::black();
  cg::Color selTextolor = cg::Color::black();
  cg::Color borderColor = cg::Color::clear();
  double borderWidth = 0;
  std::vector<std::shared_ptr<ui::Button>> btnArray;
  std::vector<std::shared_ptr<ui::View>> sepArray;
  std::vector<std::string> ayTitle;

 private:
  std::shared_ptr<ui::Button> makeButton(const std::string& title, size_t i, double w);
  std::weak_ptr<kvxSegmentViewDelegate> kvxDelegate_;
  uint64_t currentSelected_ = 0;
};

class KVXSegSectionView : public ui::View, public kvxSegmentViewDelegate {
 public:
  KVXSegSectionView() : ui::View(cg::Rect()) {}
  ~KVXSegSectionView() override;
  std::string className() const override { return "KVXSegSectionView"; }
  static std::shared_ptr<KVXSegSectionView> initWithFrame(const cg::Rect& frame, const std::vector<std::string>& items,
                                                          std::weak_ptr<kvxSegmentViewDelegate> delegate);
  void setup();
  void SetSegmentViewItems(const std::vector<std::string>& titles);
  int64_t getCurrentIndex() const;
  // Also resets the segment view's selected text colour, so a custom colour must be set again
  // afterwards.
  void setCurrentSelect(int64_t index);
  ui::Button* GetCurrentSelBtn() const;
  void setFontSize(double size);
  void setBSepLine(bool b);
  // Ignores a sender other than the section's own segControl.
  void kvxSegmentView_didSelectAtIndex(ui::View& sender, int64_t index) override;
  void layoutSubviews() override;
  void setKvxDelegate(std::weak_ptr<kvxSegmentViewDelegate> d) { kvxDelegate_ = std::move(d); }

  bool bSepLine = false;
  std::weak_ptr<ns::Object> kvxID;
  std::shared_ptr<KVXSegmentView> segControl;
  std::optional<cg::Color> pBordColor, clBackColor, clBackColorSel;
  std::vector<std::string> ayItems;
  std::weak_ptr<kvxSegmentViewDelegate> kvxdelegate;

 private:
  std::weak_ptr<kvxSegmentViewDelegate> kvxDelegate_;
};
