#include "KVXUIBaseTitleView.h"

#include "device/Device.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "KVXCSystermConfig.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxSize.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIImagePrivate.h"
#include "ui/Layer.h"

namespace {
bool isNewSystem() { return dev::systemVersionNumber() >= 7 || dev::systemVersion().empty(); }
double statusHeight() { return isNewSystem() ? dev::statusBarFrame().height : 0; }
bool searchFuncOn() { return KVXCSystermConfig::currentShareClass() && KVXCSystermConfig::getBoolWithKey("NSearchFunc"); }
int64_t themeChoice() { return ns::UserDefaults::standardUserDefaults()->integerForKey("g_nThemeColor"); }
}  // namespace

double kvxTitleHeight() { return 44 + statusHeight(); }

KVXUIBaseTitleViewOld::KVXUIBaseTitleViewOld(const cg::Rect& frame, int32_t type) : KVXUIBaseView(cg::Rect()), nType_(type) {
  setBackgroundColor(cg::Color::clear());
  setFrame(frame);
}

std::shared_ptr<KVXUIBaseTitleViewDelegate> KVXUIBaseTitleViewOld::titleDelegate() const {
  return std::dynamic_pointer_cast<KVXUIBaseTitleViewDelegate>(pDelegate());
}

void KVXUIBaseTitleViewOld::sendMenu(ui::Button& button) {
  if (auto d = titleDelegate()) d->OnToolbarMenuClick(button);
}

void KVXUIBaseTitleViewOld::sendMenuTag(int64_t tag) {
  ui::Button button(cg::Rect(), ui::ButtonType::Custom);
  button.setTag(tag);
  sendMenu(button);
}

void KVXUIBaseTitleViewOld::setNType(int32_t type) {
  nType_ = type;
  // Only visibility here; positions follow the next frame.
  if (firstBtn_) firstBtn_->setHidden((type & 0xF) == 0);
  int right = (type >> 8) & 0xF;
  if (fourthBtn_) fourthBtn_->setHidden(!(right == 1 || right == 3 || right == 4 || right == 5 || right == 6 || right == 8 || right == 9));
}

void KVXUIBaseTitleViewOld::setFrame(const cg::Rect& frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  KVXUIBaseView::setFrame(frame);
  if (!nsType_.empty()) return;
  setBackgroundColor(kvxThemeBackgroundColorTitle());
  setTitleType(nType_);
  layoutCloseButton();
}

void KVXUIBaseTitleViewOld::layoutCloseButton() {
  if (!bHasCloseBtn_) return;
  if (!closeBtn_) {
    closeBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    closeBtn_->setTag(kTagClose);
    closeBtn_->setBackgroundImage(imageKvxNamed("KVXButtonClose.png"), ui::ControlStateNormal);
    closeBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) {
      if (auto d = titleDelegate()) d->OnBtnClose();
    }, ui::ControlEventTouchUpInside);
    addSubview(closeBtn_);
  }
  closeBtn_->setFrame(cg::Rect(bounds().size.width - 32, bounds().origin.y + 6 + statusHeight(), 32, 32));
  bringSubviewToFront(closeBtn_.get());
}

std::shared_ptr<ui::Button> KVXUIBaseTitleViewOld::makeButton(const std::string& image, cg::Size fallback) {
  auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
  b->showsTouchWhenHighlighted = true;
  auto img = imageKvxNamed(image);
  if (img) b->setBackgroundImage(img, ui::ControlStateNormal);
  b->setFrame(cg::Rect(cg::Point(), img ? img->size() : fallback));
  addSubview(b);
  return b;
}

void KVXUIBaseTitleViewOld::setTitleType(int32_t type) {
  cg::Rect b = bounds();
  if (b.isNull() || b.isEmpty()) return;
  const double S = statusHeight();
  const double x = b.origin.x, y = b.origin.y + S, W = b.size.width, H = b.size.height - S;

  // Left button.
  int left = type & 0xF;
  if (left == 1 || left == 2 || left == 4 || left == 8) {
    if (!firstBtn_ || firstKind_ != left) {
      if (firstBtn_) firstBtn_->removeFromSuperview();
      static const char* images[] = {"", "KVXnavbarbackbg.png", "KVXLogo.png", "", "KVXNavButtonBG.png", "", "", "", "KVXNavButtonBG.png"};
      firstBtn_ = makeButton(images[left], cg::Size(51, 30));
      firstKind_ = left;
      if (left == 1) {
        firstBtn_->setTag(kTagBack);
        firstBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) {
          if (auto d = pDelegate(); d && d->respondsToOnReturnBack()) d->OnReturnBack();
        }, ui::ControlEventTouchUpInside);
      } else if (left == 2) {
        firstBtn_->addTarget(this, [this](ui::Control& c, const ui::Event*) {
          auto d = titleDelegate();
          if (d && d->respondsToOnContactUS()) d->OnContactUS(static_cast<ui::Button&>(c));
          else sendMenuTag(5813);
        }, ui::ControlEventTouchUpInside);
      } else {
        firstBtn_->setTitle(left == 4 ? "编辑" : "市场", ui::ControlStateNormal);
        firstBtn_->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
        int64_t tag = left == 4 ? 3303 : 3212;
        firstBtn_->addTarget(this, [this, tag](ui::Control&, const ui::Event*) { sendMenuTag(tag); },
                             ui::ControlEventTouchUpInside);
      }
      if (auto* l = firstBtn_->titleLabel()) l->setFont(cg::Font(kvxDefaultFontName, 14));
    }
    cg::Size s = firstBtn_->frame().size;
    if (left == 1 || left == 2) {
      if (auto img = imageKvxNamed(left == 1 ? "KVXnavbarbackbg.png" : "KVXLogo.png")) {
        s = img->size();
        if (s.height > H && s.height > 0) s = cg::Size(s.width * H / s.height, H);
        firstBtn_->setFrame(cg::Rect(10, y + (H - s.height) / 2, s.width, s.height));
      } else {
        firstBtn_->setFrame(cg::Rect(0, y + (H - 30) / 2, 51, 30));
      }
    } else {
      firstBtn_->setFrame(cg::Rect(x, y + 6, 50, 32));
    }
    firstBtn_->setHidden(false);
  } else if (firstBtn_) {
    firstBtn_->setHidden(true);
  }

  // Title.
  if (!titlelabel_) {
    titlelabel_ = std::make_shared<ui::Label>(cg::Rect());
    titlelabel_->setTextAlignment(cg::TextAlignment::Center);
    titlelabel_->setFont(cg::Font(kvxDefaultFontName, 20));
    titlelabel_->setAdjustsFontSizeToFitWidth(true);
    titlelabel_->setTextColor(cg::Color::white());
    titlelabel_->setBackgroundColor(cg::Color::clear());
    addSubview(titlelabel_);
  }
  titlelabel_->setFrame(cg::Rect(x + (W - 160) / 2, y + (H - 35) / 2, 160, 35));
  titlelabel_->setHidden(false);
  if (((type >> 12) & 0xF) == 2) layoutStockTitle();
  else setTitleNormal();

  // Previous and next arrows over the halves of the title.
  int side = (type >> 4) & 0xF;
  cg::Rect T = titlelabel_->frame();
  if (side == 1) {
    auto arrow = [&](std::shared_ptr<ui::Button>& b, const char* image, int64_t tag, bool next) {
      if (!b) {
        b = makeButton(image, cg::Size(20, T.size.height));
        b->setTag(tag);
        b->addTarget(this, [this, next](ui::Control& c, const ui::Event*) {
          auto d = titleDelegate();
          if (!d || !d->respondsToStockSteps()) return;
          if (next) d->OnBtnNextStock(static_cast<ui::Button&>(c));
          else d->OnBtnPreStock(static_cast<ui::Button&>(c));
        }, ui::ControlEventTouchUpInside);
      }
    };
    arrow(leftArrow_, "KVXArrow_Left.png", kTagLeftArrow, false);
    arrow(rightArrow_, "KVXArrow_Right.png", kTagRightArrow, true);
    double w = leftArrow_->frame().size.width;
    leftArrow_->setFrame(cg::Rect(T.origin.x - w, T.origin.y, w, T.size.height));
    rightArrow_->setFrame(cg::Rect(T.origin.x + T.size.width, T.origin.y, w, T.size.height));
    auto area = [&](std::shared_ptr<ui::Button>& b, bool next) {
      if (!b) {
        b = ui::Button::buttonWithType(ui::ButtonType::Custom);
        b->addTarget(this, [this, next](ui::Control& c, const ui::Event*) {
          auto d = titleDelegate();
          if (!d || !d->respondsToStockSteps()) return;
          if (next) d->OnBtnNextStock(static_cast<ui::Button&>(c));
          else d->OnBtnPreStock(static_cast<ui::Button&>(c));
        }, ui::ControlEventTouchUpInside);
        addSubview(b);
      }
    };
    area(secondBtn_, false);
    area(thirdBtn_, true);
    secondBtn_->setFrame(cg::Rect(T.origin.x - w, T.origin.y, w + T.size.width / 2, T.size.height));
    thirdBtn_->setFrame(cg::Rect(T.origin.x + T.size.width / 2, T.origin.y, w + T.size.width / 2, T.size.height));
    secondBtn_->setHidden(false);
    thirdBtn_->setHidden(false);
  } else {
    if (secondBtn_) secondBtn_->setHidden(true);
    if (thirdBtn_) thirdBtn_->setHidden(true);
  }

  // Right button.
  int right = (type >> 8) & 0xF;
  bool shown = right == 1 || right == 3 || right == 4 || right == 5 || right == 6 || right == 8 || right == 9;
  bool skipped = (right == 1 || right == 6 || right == 9) && searchFuncOn();
  if (shown && !skipped) {
    // Settings and function buttons are made again each time; the others are moved.
    if (fourthBtn_ && (fourthKind_ != right || right == 4 || right == 5)) {
      fourthBtn_->removeFromSuperview();
      fourthBtn_.reset();
    }
    if (!fourthBtn_) {
      fourthKind_ = right;
      switch (right) {
        case 1:
          fourthBtn_ = makeButton("KVXnavbarsearch.png", cg::Size(48, 30));
          fourthBtn_->setTag(kTagSearch);
          fourthBtn_->addTarget(this, [this](ui::Control& c, const ui::Event*) { sendMenu(static_cast<ui::Button&>(c)); },
                                ui::ControlEventTouchUpInside);
          break;
        case 3:
          fourthBtn_ = makeButton("KVXNoAccount.png", cg::Size(48, 30));
          fourthBtn_->setTag(kTagAccount);
          fourthBtn_->addTarget(this, [this](ui::Control& c, const ui::Event*) { sendMenu(static_cast<ui::Button&>(c)); },
                                ui::ControlEventTouchUpInside);
          break;
        case 4:
          fourthBtn_ = makeButton("KVXTabButtonBg.png", cg::Size(48, 30));
          fourthBtn_->setTitle("设置", ui::ControlStateNormal);
          fourthBtn_->addTarget(this, [this](ui::Control& c, const ui::Event*) {
            if (auto d = titleDelegate()) d->OnSetButton(static_cast<ui::Button&>(c));
          }, ui::ControlEventTouchUpInside);
          break;
        case 5:
          fourthBtn_ = makeButton("KVXFuncButtonBg.png", cg::Size(45, 44));
          fourthBtn_->setTitle("功能", ui::ControlStateNormal);
          fourthBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) { sendMenuTag(13401); },
                                ui::ControlEventTouchUpInside);
          break;
        case 6:
          fourthBtn_ = makeButton(themeChoice() != 0 ? "kvxTitleNeight.png" : "kvxTitleDay.png",
                                  cg::Size(48, 30));
          fourthBtn_->setTag(kTagSearch);
          fourthBtn_->addTarget(this, [this](ui::Control& c, const ui::Event*) {
            // The icon shows the theme the tap switches to.
            auto img = imageKvxNamed(themeChoice() != 0 ? "kvxTitleDay.png" : "kvxTitleNeight.png");
            if (img) static_cast<ui::Button&>(c).setBackgroundImage(img, ui::ControlStateNormal);
            sendMenuTag(3315);
          }, ui::ControlEventTouchUpInside);
          break;
        case 8:
          fourthBtn_ = makeButton("KVXReturnBack.png", cg::Size(48, 30));
          fourthBtn_->setTag(kTagSearch);
          fourthBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) {
            if (auto d = pDelegate(); d && d->respondsToOnReturnBack()) d->OnReturnBack();
          }, ui::ControlEventTouchUpInside);
          break;
        case 9:
          fourthBtn_ = makeButton("PlwaSao", cg::Size(50, 40));
          fourthBtn_->setTag(kTagScan);
          fourthBtn_->addTarget(this, [this](ui::Control& c, const ui::Event*) { sendMenu(static_cast<ui::Button&>(c)); },
                                ui::ControlEventTouchUpInside);
          break;
      }
    }
    cg::Size s = fourthBtn_->frame().size;
    if (right == 4) fourthBtn_->setFrame(cg::Rect(W - 48, y + (H - 30) / 2, 48, 30));
    else if (right == 5) fourthBtn_->setFrame(cg::Rect(W - 45, y + (H - 44) / 2, 45, 44));
    else if (right == 9) fourthBtn_->setFrame(cg::Rect(W - s.width - 8, y + (H - s.height) / 2, s.width, s.height));
    else fourthBtn_->setFrame(cg::Rect(W - s.width, y + (H - s.height) / 2, s.width, s.height));
    fourthBtn_->setHidden(false);
  } else if (!shown && fourthBtn_) {
    fourthBtn_->setHidden(true);
  }
}

void KVXUIBaseTitleViewOld::setTitle(const std::string& title) {
  nsTitle_ = title;
  setTitleNormal();
}

void KVXUIBaseTitleViewOld::setTitleNormal() {
  if (titlelabel_) titlelabel_->setText(nsTitle_);
}

void KVXUIBaseTitleViewOld::setCurrentStockInfo(const std::string& code, const std::string& name) {
  setNsStockCode(code);
  if (!name.empty()) {
    auto dot = name.find('.');
    nsStockName_ = dot == std::string::npos ? name : name.substr(dot + 1);
  }
  setFrame(frame());
}

void KVXUIBaseTitleViewOld::setStockDetailInfo(uint64_t stockType, uint64_t status) {
  nStockType_ = static_cast<int64_t>(stockType);
  nStatus_ = status;
  setFrame(frame());
}

void KVXUIBaseTitleViewOld::layoutStockTitle() {
  ui::Label& T = *titlelabel_;
  const cg::Size ts = T.frame().size;
  auto child = [&](int64_t tag, auto make) {
    ui::View* v = T.viewWithTag(tag);
    if (!v) {
      auto made = make();
      made->setTag(tag);
      T.addSubview(made);
      v = made.get();
    }
    return v;
  };
  auto label = [](const char* font, double size) {
    return [font, size] {
      auto l = std::make_shared<ui::Label>(cg::Rect());
      l->setFont(cg::Font(font, size));
      l->setTextColor(cg::Color::white());
      l->setTextAlignment(cg::TextAlignment::Center);
      l->setBackgroundColor(cg::Color::clear());
      l->setAdjustsFontSizeToFitWidth(true);
      return l;
    };
  };
  auto* name = static_cast<ui::Label*>(child(kTagStockName, label(kvxDefaultFontName, 18)));
  auto* code = static_cast<ui::Label*>(child(kTagStockCode, label(kvxDefaultFontName, 11)));
  auto* mark = static_cast<ui::ImageView*>(child(kTagMark, [] { return std::make_shared<ui::ImageView>(cg::Rect()); }));
  ui::View* back = child(kTagStatusBack, [] {
    auto v = ui::View::make(cg::Rect());
    v->setBackgroundColor(colorWithKvxRGBStr("241,63,75"));
    return v;
  });
  auto* status = static_cast<ui::Label*>(child(kTagStatusText, [&] {
    auto l = label(kvxDefaultBoldFontName, 9)();
    l->layer()->setCornerRadius(2);
    l->setText("可买卖");
    return l;
  }));

  name->setFrame(cg::Rect(0, 0, ts.width, 2 * ts.height / 3));
  const bool hongKong = (nStockType_ >= 110 && nStockType_ <= 112) || ((nStockType_ >> 12) & 0xF) == 2;
  std::string markImage;
  if (nStockType_ >= 1) {
    if (hongKong) {
      markImage = "KVXHKIcon.png";
    } else {
      if (nStatus_ & 0xFF00) markImage = "KVXRZRQIcon.png";
      else if (nStatus_ & 0xF0000) markImage = "KVXFXJSIcon.png";
      else if (nStatus_ & 0xF00000) markImage = "KVXTSZLIcon.png";
      nStatus_ = 0;  // such a security shows no status badge
    }
  }
  const double s = markImage.empty() ? 0 : static_cast<double>(static_cast<int64_t>(std::min(ts.height / 3, 12.0)));
  const double c = static_cast<double>(static_cast<int64_t>(kvxSizeWithFont(nsStockCode(), cg::Font(kvxDefaultFontName, 11)).width));
  const double b = nStatus_ != 0 ? 30 : 0;
  const bool extras = nStatus_ != 0 || s > 0;
  const double L = extras ? s + b + c + 10 : c;
  const double x0 = (ts.width - L) / 2;
  code->setFrame(cg::Rect(extras ? x0 + L : x0, 2 * ts.height / 3, c, ts.height / 3));
  if (nStockType_ >= 1) {
    double m = std::min(s, 9.0);
    cg::Rect mr(code->frame().origin.x - (L + 5), 2 * ts.height / 3 + (ts.height / 3 - m) / 2, std::min(s, 12.0), m);
    mark->setFrame(mr);
    mark->setImage(markImage.empty() ? nullptr : imageKvxNamed(markImage));
    if (nStatus_ != 0) {
      back->setFrame(cg::Rect(mr.maxX() + 5, mr.origin.y, b, m));
      double lineHeight = cg::Font(kvxDefaultBoldFontName, 9).lineHeight();
      status->setFrame(cg::Rect(mr.maxX() + 5, mr.origin.y + (m - lineHeight) / 2, b, m));
      if (nStatus_ & 0xFF) status->setText("可买卖");
      else if (nStatus_ & 0xF00) status->setText("");
    }
  }
  mark->setHidden(nStockType_ < 1);
  status->setHidden(nStatus_ == 0);
  back->setHidden(status->isHidden());
  if (!nsStockName_.empty() || !nsStockCode().empty()) {
    name->setText(nsStockName_);
    code->setText(nsStockCode());
    name->setHidden(false);
    code->setHidden(false);
  } else {
    T.setText(nsTitle_);
    name->setHidden(true);
    code->setHidden(true);
  }
}
