#pragma once
// The bar across the top of every framework screen (phone layout): a centred title, a left
// button, previous/next arrows beside the title, one right button and an optional close
// button, each chosen by a four-bit field of the type word.
//
// Main thread only; the delegate (the screen) is held weakly.
//
//   auto bar = std::make_shared<KVXUIBaseTitleView>();
//   bar->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(screen));
//   bar->setNType(0x001);  // the type word: which buttons the bar shows
//   bar->setTitle("行情");
//   bar->setFrame(cg::Rect(0, 0, 375, kvxTitleHeight()));
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXUIBaseView.h"
#include "foundation/Value.h"
#include "ui/Bars.h"
#include "ui/Controls.h"

// 44 points, plus the status bar from system version 7 on.
double kvxTitleHeight();

// What the bar asks of its screen beyond going back; every operation is optional.
class KVXUIBaseTitleViewDelegate {
 public:
  virtual ~KVXUIBaseTitleViewDelegate() = default;
  // A tag-carrying button: the tag is a page-router message number.
  virtual void OnToolbarMenuClick(ui::Button& /*button*/) {}
  virtual bool respondsToStockSteps() const { return false; }
  virtual void OnBtnPreStock(ui::Button& /*button*/) {}
  virtual void OnBtnNextStock(ui::Button& /*button*/) {}
  virtual bool respondsToOnContactUS() const { return false; }
  virtual void OnContactUS(ui::Button& /*button*/) {}
  virtual void OnSetButton(ui::Button& /*button*/) {}
  virtual void OnBtnClose() {}
  virtual bool respondsToOnBtnSearch() const { return false; }
  // Tablet: the split screen's full-screen button, and a tap into the embedded search field.
  virtual void OnBtnFullScreen(ui::Button& /*button*/) {}
  virtual void OnIpadSearchStock(ui::SearchBar& /*field*/) {}
  virtual void OnBtnSearch(ui::Button& /*button*/) {}
  // The add button of the older report layout (type word 513).
  virtual bool respondsToOnBtnAddStock() const { return false; }
  virtual void OnBtnAddStock(ui::Button& /*button*/) {}
};

class KVXUIBaseTitleViewOld : public KVXUIBaseView, public ui::SearchBarDelegate {
 public:
  // Tags other code finds the bar's views by.
  static constexpr int64_t kTagBack = 4371, kTagLeftArrow = 4372, kTagRightArrow = 4373, kTagClose = 4376,
                           kTagSearch = 3302, kTagEditStock = 3303, kTagAccount = 3313, kTagScan = 2304;

  explicit KVXUIBaseTitleViewOld(const cg::Rect& frame = cg::Rect(), int32_t type = 0);
  ~KVXUIBaseTitleViewOld() override;
  std::string className() const override { return "KVXUIBaseTitleViewOld"; }

  int32_t nType() const { return nType_; }
  // Stores the type word and shows or hides the views made so far; the next frame lays
  // the bar out.
  virtual void setNType(int32_t type);
  const std::string& nsTitle() const { return nsTitle_; }
  virtual void setTitle(const std::string& title);
  // A null or empty rectangle is ignored.
  void setFrame(const cg::Rect& frame) override;

  // 1: a margin account; the title gets the margin mark before it.
  int64_t nTradeTitleType() const { return nTradeTitleType_; }
  static constexpr const char* kMarginIcon = "kvxTitleRZRQIcon.png";
  // The title image of title kind 4 (over the whole bar), or the margin mark inside the
  // title label.
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  void setNTradeTitleType(int64_t t) { nTradeTitleType_ = t; }
  bool bHasCloseBtn() const { return bHasCloseBtn_; }
  void setBHasCloseBtn(bool b) { bHasCloseBtn_ = b; }
  const std::string& nsType() const { return nsType_; }
  void setNsType(std::string t) { nsType_ = std::move(t); }

  const std::shared_ptr<ui::Label>& titlelabel() const { return titlelabel_; }
  const std::shared_ptr<ui::Button>& firstBtn() const { return firstBtn_; }
  const std::shared_ptr<ui::Button>& fourthBtn() const { return fourthBtn_; }

  // The security of a stock title (title kind 2): the name loses everything up to its first
  // "."; an empty name keeps the one shown. Both lay the bar out again.
  virtual void setCurrentStockInfo(const std::string& code, const std::string& name);
  void setStockDetailInfo(uint64_t stockType, uint64_t status);
  const std::string& nsStockName() const { return nsStockName_; }
  int64_t nStockType() const { return nStockType_; }
  uint64_t nStatus() const { return nStatus_; }
  static constexpr int64_t kTagStockName = 39030, kTagStockCode = 39029, kTagMark = 39064, kTagStatusText = 39065,
                           kTagStatusBack = 39168;

  // The phone layout of a type word.
  void setTitleType(int32_t type);
  // The tablet layout: left panel title, full-screen button, centred title, arrows and an
  // embedded search field.
  void setTitleType_iPad(int32_t type);
  // The search field never edits: a tap asks the screen to open the stock search.
  bool searchBarShouldBeginEditing(ui::SearchBar& field) override;
  void searchBarSearchButtonClicked(ui::SearchBar&) override {}

  // Fixed layouts screens may call; the bar's own layout does not use them.
  void DealSearchBar(const cg::Rect& r);
  void DealWithReportTitle(const cg::Rect& r);
  void DealWithDefaultTitle(const cg::Rect& r);
  void DealWithDetailTitle(const cg::Rect& r);
  void DealWithReportTitle_iphone(const cg::Rect& r);
  void DealWithDetailTitle_iphone(const cg::Rect& r);
  static constexpr int64_t kTagFixedTitle = 4369, kTagFixedStock = 4370, kTagFixedEdit = 4374;

  double nLeftViewWidth = 0;
  bool bShowSearchBar = true;
  const std::shared_ptr<ui::Label>& leftTitlelabel() const { return leftTitlelabel_; }
  const std::shared_ptr<ui::Button>& fullBtn() const { return fullBtn_; }
  const std::shared_ptr<ui::Button>& secondBtn() const { return secondBtn_; }
  const std::shared_ptr<ui::Button>& thirdBtn() const { return thirdBtn_; }
  const std::shared_ptr<ui::SearchBar>& pSearchBar() const { return pSearchBar_; }
  void setTitleNormal();
  // The message badge on the left button: the application's icon badge number, hidden at 0.
  // The phone bar refreshes it on "REFRESH_MESSAGE_NUMBER".
  void addMassageBut();
  const std::shared_ptr<ui::Button>& redDotBut();
  // The edit button (left kind 4, and the older detail layout's): the screen's menu gets a
  // button tagged 3303.
  void OnEditUserStock();
  // The edit-watch-list icon beside the title (phone): the screen's menu gets the tapped
  // button (tag 4373 for the icon, 3303 for its tap area).
  void OnBtnEditUserStock(ui::Button& button);
  // The older layouts' add button: the screen's OnBtnAddStock with the tapped button.
  void OnBtnAddStock(ui::Button& button);
  // The theme switch button: its icon turns to the theme after the switch, then the
  // screen's menu gets a button tagged 3315.
  void OnExchangeTheme(ui::Button& button);

 protected:
  // Taps on b step to the previous or next security through the title delegate.
  void stepTarget(ui::Button& b, bool next);
  void stepStock(ui::Button& button, bool next);
  std::shared_ptr<KVXUIBaseTitleViewDelegate> titleDelegate() const;
  void setNsStockNameRaw(std::string name) { nsStockName_ = std::move(name); }
  // Hands a new button with the tag to the delegate's OnToolbarMenuClick.
  void sendMenuTag(int64_t tag);
  void sendMenu(ui::Button& button);
  void layoutCloseButton();

 private:
  void layoutStockTitle();
  void onRightButton(int kind, ui::Button& button);
  // Type words 0x4000 and 0x4100: the main title picture in the middle of the title image.
  void placeMainTitleImage();
  void ensureTitleLabel();
  // Trade title kind 1: the title in the first-line label behind the margin account mark;
  // false when the mark image is missing.
  bool setMarginTitle(const std::vector<std::string>& parts);
  ui::Label* titleLine(int64_t tag, double size);
  ui::Label* showTitleLines(const std::string& first, const std::string* second);
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Button> redDotBut_, editIcon_;
  bool observesBadge_ = false;
  void makeSearchBar();
  cg::Rect searchFrame(double width, double y, double h) const;
  std::shared_ptr<ui::Button> fixedButton(int64_t tag, const std::string& image, cg::Size fallback);
  std::shared_ptr<ui::Label> fixedLabel(int64_t tag);
  void fixedArrows(const cg::Rect& label, double rightOffset);
  void fixedBackButton(const cg::Rect& r);
  std::shared_ptr<ui::Label> leftTitlelabel_;
  std::shared_ptr<ui::Button> fullBtn_;
  std::shared_ptr<ui::SearchBar> pSearchBar_;
  std::shared_ptr<ui::Button> makeButton(const std::string& image, cg::Size fallback);
  int32_t nType_ = 0;
  std::string nsTitle_, nsType_;
  int64_t nTradeTitleType_ = 0;
  std::string nsStockName_;
  int64_t nStockType_ = 0;
  uint64_t nStatus_ = 0;
  bool bHasCloseBtn_ = false;
  std::shared_ptr<ui::Label> titlelabel_;
  std::shared_ptr<ui::Button> firstBtn_, fourthBtn_, leftArrow_, rightArrow_, secondBtn_, thirdBtn_, closeBtn_;
  int32_t firstKind_ = -1, fourthKind_ = -1;
};

// The bar screens create; with an empty configuration string it is the typed bar above.
// On a phone, a configuration string of five codes joined by "|" (left button | previous
// item | title mode | next item | right button) builds the bar from the button table
// "kvxUINavTitleSetting" instead.
class KVXUIBaseTitleView : public KVXUIBaseTitleViewOld {
 public:
  explicit KVXUIBaseTitleView(const cg::Rect& frame = cg::Rect(), int32_t type = 0);
  std::string className() const override { return "KVXUIBaseTitleView"; }

  void setFrame(const cg::Rect& frame) override;
  void setTitle(const std::string& title) override;
  void setCurrentStockInfo(const std::string& code, const std::string& name) override;
  void setTitleWithImage(cg::ImagePtr image);

  void inittitledata();
  void setNewTitleView();
  // Position: 1 right, 2 previous, 3 next, anything else left. True when the button was
  // created by this call.
  bool setTitleBtnView(const std::string& code, int32_t position);
  void setTitleTitleView(const std::string& mode);
  void setTitleViewFrame();

  const ns::Dictionary& dicttitle() const { return dicttitle_; }
  const std::shared_ptr<ui::Button>& firstTitleBtn() const { return firstTitleBtn_; }
  const std::shared_ptr<ui::Button>& secondTitleBtn() const { return secondTitleBtn_; }
  const std::shared_ptr<ui::Button>& preTitleBtn() const { return preTitleBtn_; }
  const std::shared_ptr<ui::Button>& nextTitleBtn() const { return nextTitleBtn_; }
  const std::shared_ptr<ui::Button>& preHideBtn() const { return preHideBtn_; }
  const std::shared_ptr<ui::Button>& nextHideBtn() const { return nextHideBtn_; }
  const std::shared_ptr<ui::Label>& titleLab() const { return titleLab_; }
  const std::shared_ptr<ui::Label>& topLab() const { return topLab_; }
  const std::shared_ptr<ui::Label>& bottomLab() const { return bottomLab_; }
  const std::shared_ptr<ui::ImageView>& titleImage() const { return titleImage_; }
  // Separator lines an owner may place; the bar never makes or lays them out.
  std::shared_ptr<ui::View> pSepLineView1, pSepLineView2;

 private:
  bool configured() const;
  std::shared_ptr<ui::Button>& buttonAt(int32_t position);
  void setHalfButtons(bool active);
  ns::Dictionary dicttitle_;
  std::shared_ptr<ui::Button> firstTitleBtn_, secondTitleBtn_, preTitleBtn_, nextTitleBtn_, preHideBtn_, nextHideBtn_;
  std::shared_ptr<ui::Label> titleLab_, topLab_, bottomLab_;
  std::shared_ptr<ui::ImageView> titleImage_;
};
