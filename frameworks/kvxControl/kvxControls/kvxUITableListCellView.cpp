/*
 * Lays out a menu row from two dictionaries, one with its content and one with its layout
 * properties, and wraps such a row in a header that can be tapped. Setters store values and mark
 * the row for layout; layoutSubviews then does the work from left to right, creating views on
 * first use and passing the next free x from icon to title. The header forwards node and open
 * state to its inner row, and toggleAction flips that state before telling the delegate.
 */
#include "kvxUITableListCellView.h"

#include "kvxUIImagePrivate.h"
#include "kvxUIColorPrivate.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "KVXOutLineData.h"
#include "device/Device.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxThemeIndex.h"
#include "ui/Gesture.h"

namespace {

bool containsKvx(std::string s) {
  // The unsigned char parameter matters: tolower is undefined for negative values, which UTF-8
  // bytes can give where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s.find("kvx") != std::string::npos;
}

// layoutSubviews centres each part vertically and does not use y; for the right image it does not
// use x either.
struct RectText {
  double x, y, w, h;
};

// "x,y,w,h": an empty field keeps its default; "n%" is a share of the budget (x, w) or of the
// row height (y, h).
RectText readRect(const std::string& text, RectText def, double budget, double H) {
  auto fields = kvxSplitFields(text, ',');
  // The pointers lead into def, the function's own copy, so fields that are missing or empty
  // simply keep their defaults. Fields after the fourth are ignored.
  double* out[] = {&def.x, &def.y, &def.w, &def.h};
  for (size_t i = 0; i < 4 && i < fields.size(); ++i) {
    const std::string& f = fields[i];
    if (f.empty()) continue;
    double v = ns::Value(f).doubleValue();
    // Even positions are x and w, odd ones y and h. With a budget of 290, "50%" as the width gives
    // 145.
    if (f.back() == '%') v = v / 100 * (i % 2 == 0 ? budget : H);
    *out[i] = v;
  }
  return def;
}

}  // namespace

kvxUITableListCellView::kvxUITableListCellView(std::string reuseIdentifier, int64_t nType)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)), nType_(nType) {
  indentationWidth = 20;
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  // setCellproperty replaces this whole dictionary instead of merging into it, so a new one
  // without IconRect or RightRect gives a row without that image.
  cellproperty_ = ns::Dictionary{{"Indentation", "20"}, {"IconRect", ",,26,26"}, {"RightRect", ",,12,12"},
                                 {"CellMargin", "5"}};
}

// An exact key wins; otherwise the first key that differs only in case is used. A missing key
// gives an empty text, which callers treat as not set.
std::string kvxUITableListCellView::property(std::string_view key) const {
  if (const ns::Value* v = cellproperty_.find(key)) return v->stringValue();
  for (const auto& k : cellproperty_.keys()) {
    // std::equal reads as many characters from key as k has, so the lengths must match first.
    if (k.size() != key.size()) continue;
    bool same = std::equal(k.begin(), k.end(), key.begin(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    if (same) return cellproperty_.get(k).stringValue();
  }
  return "";
}

void kvxUITableListCellView::setCellInfo(const std::optional<std::string>& title,
                                         const std::optional<std::string>& icon,
                                         const std::optional<std::string>& right, const kvxUITableListInfoPtr& info) {
  // An empty text is not the same as nullopt: it replaces the stored entry, which is how a reused
  // row loses its old icon.
  if (title) cellinfo_.set("Title", *title);
  if (icon) cellinfo_.set("IconImage", *icon);
  if (right) cellinfo_.set("RightImage", *right);
  if (info) {
    node_ = info;
    cellinfo_.set("CellInfo", ns::Value(std::static_pointer_cast<ns::Object>(info)));
  }
  // Marking and laying out at once means the frames and texts are current when this returns.
  setNeedsLayout();
  layoutIfNeeded();
}

void kvxUITableListCellView::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double W = bounds().size.width, H = bounds().size.height;
  std::string ind = property("Indentation");
  if (!ind.empty() && ns::Value(ind).doubleValue() > 0) indentationWidth = ns::Value(ind).doubleValue();
  const double i = indentationWidth * static_cast<double>(indentationLevel);
  std::string marginText = property("CellMargin");
  double m = marginText.empty() ? 5 : ns::Value(marginText).doubleValue();
  if (m < 0) m = 5;
  // A top-level row starts at two margins, a deeper one at its indentation. With a width of 320,
  // margin 5 and level 0, g is 10 and l is 320 - 10 - 10 - 10 = 290.
  const double g = i == 0 ? 2 * m : i;
  double l = std::trunc(W - g - 2 * m - 10);
  const double titleRectBudget = l;
  // A part taller than the row is cut to the row height; otherwise it is centred, so 26 in a row
  // of 44 starts at 9.
  auto centreY = [&](double h, double& y, double& hh) {
    if (h > H) {
      y = 0;
      hh = H;
    } else {
      y = std::trunc((H - h) / 2);
      hh = h;
    }
  };

  double next = g;
  const std::string iconRect = property("IconRect");
  if (!iconRect.empty()) {
    if (!icon_) {
      icon_ = std::make_shared<ui::ImageView>();
      addSubview(icon_);
    }
    std::string name = cellinfo_.get("IconImage").stringValue();
    if (name.empty()) {
      icon_->setImage(nullptr);
    } else if (containsKvx(name)) {
      icon_->setImage(imageKvxNamed(name));
    } else if (auto img = imageKvxNamed("kvximage_" + name)) {
      icon_->setImage(img);
    } else if (node_ && node_->cellLevel == 0) {
      icon_->setImage(imageKvxNamed("kvx_hqmenu_default.png"));
    }
    RectText r = readRect(iconRect, {0, 0, 32, 24}, titleRectBudget, H);
    // Without an image the title moves left into the icon's place: at the sizes above it starts at
    // 15 instead of 10 + 26 + 5 = 41.
    if (icon_->image()) {
      double y, h;
      centreY(r.h, y, h);
      icon_->setFrame(cg::Rect(std::trunc(g + r.x), y, r.w, h));
      icon_->setHidden(false);
      next = std::trunc(g + r.x + r.w + m);
    } else {
      icon_->setHidden(true);
      next = std::trunc(g + m);
    }
  } else {
    if (icon_) icon_->setHidden(true);
    next = icon_ ? std::trunc(g + m) : g;
  }

  const std::string rightRect = property("RightRect");
  if (!rightRect.empty()) {
    if (!right_) {
      right_ = std::make_shared<ui::ImageView>();
      addSubview(right_);
    }
    RectText r = readRect(rightRect, {0, 0, 32, 24}, titleRectBudget, H);
    // The arrow keeps to the right edge but never starts before the icon's end. With a width of
    // 12, x is 320 - 20 - 12 - 10 = 278, and the title is left 278 - 41 - 5 = 232.
    const double x = std::max(next, W - 20 - r.w - 2 * m);
    std::string name = cellinfo_.get("RightImage").stringValue();
    right_->setImage(imageKvxNamed(name.empty() ? "KVXTableArrorRight.png" : name));
    // A frame is only meaningful under the identity transform, so the old rotation is removed
    // before the frame is set and the new one applied after it.
    right_->setTransform(cg::AffineTransform());
    double y, h;
    centreY(r.h, y, h);
    right_->setFrame(cg::Rect(x, y, r.w, h));
    // A node without children keeps the closed angle even when opened_ is true.
    const bool open = opened_ && node_ && !node_->cellayChild.empty();
    right_->setTransform(cg::AffineTransform::rotation(open ? M_PI / 2 : M_PI / 180));
    right_->setHidden(false);
    l = std::trunc(x - next - m);
  } else if (right_) {
    right_->setHidden(true);
  }

  std::string titleRect = property("TitleRect");
  RectText r = readRect(titleRect.empty() ? ",,," : titleRect, {0, 0, titleRectBudget, 24}, titleRectBudget, H);
  if (!title_) {
    title_ = std::make_shared<ui::Label>();
    title_->setFont(cg::Font(kvxDefaultBoldFontName, 15));
    title_->setBackgroundColor(cg::Color::clear());
    title_->setAdjustsFontSizeToFitWidth(true);
    addSubview(title_);
  }
  double ty, th;
  centreY(r.h, ty, th);
  // The title never starts before next and is never wider than l: in the example it runs from 41
  // to 273, one margin short of the arrow.
  title_->setFrame(cg::Rect(std::max(next, r.x), ty, std::min(r.w, l), th));
  title_->setText(cellinfo_.get("Title").stringValue());

  std::string bg = property("Background");
  const bool pad = dev::facts().idiom == dev::InterfaceIdiom::Pad;
  // On a tablet the selected node's background takes precedence over the Background property.
  if (pad && node_ && node_->bSelected) bg = "KVXMenuSelect.png";
  if (!bg.empty())
    setBackground(bg);
  else if (background_)
    background_->setHidden(true);
  reloadTheme();
}

void kvxUITableListCellView::setGridLine(const std::optional<std::string>& image, const std::string& color) {
  if (!line_) {
    cg::Rect b = bounds();
    line_ = std::make_shared<ui::View>(cg::Rect(0, b.size.height - 1, b.size.width, 1));
    line_->setAlpha(0.5);
    line_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    addSubview(line_);
  }
  cg::ImagePtr img = image ? imageKvxNamed(*image) : nullptr;
  if (img)
    line_->setBackgroundColor(cg::Color::withPatternImage(img));
  else
    line_->setBackgroundColor(colorWithKvxRGBStr(color.empty() ? kvxThemeGridColorString() : color));
}

void kvxUITableListCellView::setBackground(const std::string& image) {
  if (!background_) {
    background_ = std::make_shared<ui::ImageView>(bounds());
    background_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // Index 0 puts the background behind the icon, title and arrow, whichever was created first.
    insertSubview(background_, 0);
  }
  background_->setImage(imageKvxNamed(image));
  if (!background_->image()) background_->setBackgroundColor(cg::Color::clear());
  background_->setHidden(false);
}

// layoutSubviews calls this last because the white theme's arrow replaces the image chosen there.
// The title and arrow do not exist before the first layout, hence the null checks.
void kvxUITableListCellView::reloadTheme() {
  setGridLine(std::nullopt, "");
  const bool menu = nType_ <= 0;
  setBackgroundColor(menu ? kvxThemeBackgroundColor() : kvxThemeBackgroundColorHQ());
  if (title_) title_->setTextColor(menu ? kvxThemeTextColorLabel() : kvxThemeHQFixTextColor());
  if (right_ && kvxThemeIsWhite()) right_->setImage(imageKvxNamed("KVXTableArrorRight_white.png"));
}

// ---- header ----

kvxUITableListSectionView::kvxUITableListSectionView(const cg::Rect& frame, int64_t nType)
    : ui::View(frame), nType_(nType) {
  cellview_ = std::make_shared<kvxUITableListCellView>("kvxtablesection", nType);
  cellview_->setFrame(bounds());
  cellview_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  // Touches pass the inner row and land on the header, which has the tap recognizer.
  cellview_->setUserInteractionEnabled(false);
  addSubview(cellview_);
}

std::shared_ptr<kvxUITableListSectionView> kvxUITableListSectionView::initWithFrame(const cg::Rect& frame,
                                                                                    int64_t nType) {
  auto v = std::make_shared<kvxUITableListSectionView>(frame, nType);
  // The view owns the recognizer and the recognizer owns this handler, so a strong capture would
  // form a cycle. A header built by the constructor alone has no tap handling.
  std::weak_ptr<kvxUITableListSectionView> weak = v;
  v->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->toggleAction();
  }));
  return v;
}

void kvxUITableListSectionView::layoutSubviews() { cellview_->setFrame(bounds()); }

void kvxUITableListSectionView::setSectionProperty(const ns::Dictionary& p) {
  cellview_->setCellproperty(p);
  cellview_->layoutIfNeeded();
}

void kvxUITableListSectionView::setListInfo(const kvxUITableListInfoPtr& info, int64_t section,
                                            std::weak_ptr<kvxUITableListSectionDelegate> delegate) {
  tableinfo_ = info;
  section_ = section;
  kvxdelegate_ = std::move(delegate);
  opened_ = info && info->cellExpand;
  // The open state goes in before setCellInfo, which lays the row out at once and so draws the
  // arrow for it. Without a node, the row keeps its earlier content.
  cellview_->setOpened(opened_);
  if (info) cellview_->setCellInfo(info->cellTitle(), info->cellImageName.value_or(""), std::nullopt, info);
}

// Changes only the header's own state and its row's; the node's cellExpand, which decides the
// visible rows, is not written here.
void kvxUITableListSectionView::toggleAction() {
  const bool wasOpen = opened_;
  opened_ = !opened_;
  cellview_->setOpened(opened_);
  if (auto d = kvxdelegate_.lock()) {
    if (wasOpen)
      d->sectionHeaderView_sectionClosed(this, section_);
    else
      d->sectionHeaderView_sectionOpened(this, section_);
  }
}
