#pragma once
// The bar across the top of every framework screen (phone layout): a centred title, a left
// button, previous/next arrows beside the title, one right button and an optional close
// button, each chosen by a four-bit field of the type word.
#include <cstdint>
#include <memory>
#include <string>

#include "KVXUIBaseView.h"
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
};

class KVXUIBaseTitleViewOld : public KVXUIBaseView {
 public:
  // Tags other code finds the bar's views by.
  static constexpr int64_t kTagBack = 4371, kTagLeftArrow = 4372, kTagRightArrow = 4373, kTagClose = 4376,
                           kTagSearch = 3302, kTagEditStock = 3303, kTagAccount = 3313, kTagScan = 2304;

  explicit KVXUIBaseTitleViewOld(const cg::Rect& frame = cg::Rect(), int32_t type = 0);
  std::string className() const override { return "KVXUIBaseTitleViewOld"; }

  int32_t nType() const { return nType_; }
  // Stores the type word and shows or hides the views made so far; the next frame lays
  // the bar out.
  virtual void setNType(int32_t type);
  const std::string& nsTitle() const { return nsTitle_; }
  virtual void setTitle(const std::string& title);
  // A null or empty rectangle is ignored.
  void setFrame(const cg::Rect& frame) override;

  int64_t nTradeTitleType() const { return nTradeTitleType_; }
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
  void setTitleNormal();

 protected:
  std::shared_ptr<KVXUIBaseTitleViewDelegate> titleDelegate() const;
  // Hands a new button with the tag to the delegate's OnToolbarMenuClick.
  void sendMenuTag(int64_t tag);
  void sendMenu(ui::Button& button);
  void layoutCloseButton();

 private:
  void layoutStockTitle();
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
class KVXUIBaseTitleView : public KVXUIBaseTitleViewOld {
 public:
  using KVXUIBaseTitleViewOld::KVXUIBaseTitleViewOld;
  std::string className() const override { return "KVXUIBaseTitleView"; }
};
