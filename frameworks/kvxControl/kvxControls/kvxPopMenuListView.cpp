/*
 * Shows a pop-up list over the whole key window, either beside an anchor rectangle with an arrow
 * or at a fixed place with an optional title and buttons. The static show functions close a menu
 * already open, fill in the new one, lay it out and fade it in. Layout records the anchor, the
 * arrow side and the box frame, and drawRect paints from that record. A row, a button or a touch
 * on the menu itself ends in hideMoreBar, which tells the delegate, fades the view and has it
 * removed when the animation stops.
 */
#include "kvxPopMenuListView.h"

#include <algorithm>

#include "graphics/Context.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxUIBaseViewDelegate.h"
#include "kvxUIViewPrivate.h"
#include "ui/Window.h"

namespace {
// The first three tags let a repeated layout find and remove the title, its line and the button
// box it added before.
constexpr int64_t kTitleTag = 34969;
constexpr int64_t kTitleLineTag = 34968;
constexpr int64_t kButtonsTag = 39304;
// A button's tag is this base plus its index in ayButton; OnButtonClick subtracts it to find the
// entry again.
constexpr int64_t kFirstButtonTag = 4660;
constexpr double kRadius = 4.5;

// A rectangle with either side zero or negative counts as no anchor, which selects the fixed
// placement.
bool emptyRect(const cg::Rect& r) { return r.size.width <= 0 || r.size.height <= 0; }

// Only adds the outline to the current path, so the caller begins the path and paints it. The walk
// starts just right of the top-left corner, and each arc call also draws the straight edge leading
// to it.
void roundedRectPath(cg::Context& c, const cg::Rect& r, double rad) {
  double x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
  c.moveToPoint(x0 + rad, y0);
  c.addArcToPoint(x1, y0, x1, y1, rad);
  c.addArcToPoint(x1, y1, x0, y1, rad);
  c.addArcToPoint(x0, y1, x0, y0, rad);
  c.addArcToPoint(x0, y0, x1, y0, rad);
  c.closePath();
}
}  // namespace

// --- cell ----------------------------------------------------------------------------

kvxPopMenuListTableCell::kvxPopMenuListTableCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
  // The highlight is added before the label so that it lies underneath the text.
  selectedView = std::make_shared<ui::View>();
  selectedView->layer()->setCornerRadius(kRadius);
  selectedView->setHidden(true);
  contentView()->addSubview(selectedView);
  labelData = std::make_shared<ui::Label>();
  labelData->setTextAlignment(cg::TextAlignment::Center);
  labelData->setAdjustsFontSizeToFitWidth(true);
  labelData->setBackgroundColor(cg::Color::clear());
  contentView()->addSubview(labelData);
  pViewLine = std::make_shared<ui::View>();
  // Holds only until the first layout, where layoutSubviews replaces it with clLine.
  pViewLine->setBackgroundColor(kvxColorFromText("240,240,240"));
  contentView()->addSubview(pViewLine);
}

// For a cell of 100 by 45 the highlight becomes (2, 2, 96, 41) and the line takes the last point,
// at y 44. The line colour is applied here too, so a new clLine shows at the next layout.
void kvxPopMenuListTableCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  cg::Rect b = bounds();
  labelData->setFrame(b);
  selectedView->setFrame(b.insetBy(2, 2));
  pViewLine->setFrame(cg::Rect(b.origin.x, b.origin.y + b.size.height - 1, b.size.width, 1));
  pViewLine->setBackgroundColor(clLine);
}

void kvxPopMenuListTableCell::setSelectedBackgroundColor(const cg::Color& c) {
  clSelected = c;
  selectedView->setBackgroundColor(c);
}

void kvxPopMenuListTableCell::setShowData(const std::string& text) { labelData->setText(text); }

// Stores the colours without touching the label; they appear with the next setCellSelected.
void kvxPopMenuListTableCell::setShowTextColor(const cg::Color& text, const cg::Color& selected) {
  clText = text;
  clTextSelect = selected;
}

// Applies the stored colours and fonts, so those must be set first. It has to be called with false
// as well, or a reused cell would keep its highlight.
void kvxPopMenuListTableCell::setCellSelected(bool selected) {
  selectedView->setHidden(!selected);
  labelData->setTextColor(selected ? clTextSelect : clText);
  labelData->setFont(selected ? pFontSel : pFont);
}

// --- menu ----------------------------------------------------------------------------

kvxPopMenuListView::kvxPopMenuListView(const cg::Rect& frame) : ui::View(frame) { initData(); }

kvxPopMenuListView::~kvxPopMenuListView() {
  ayData.clear();
  ayButton.clear();
}

// The box is added before the table and so lies behind it. The colours set here are the general
// theme's; the show functions replace them through applySchemeColours, and a menu constructed
// directly keeps these.
void kvxPopMenuListView::initData() {
  setOpaque(false);
  setClipsToBounds(true);
  setAlpha(0.5);
  setBackgroundColor(cg::Color::clear());
  bgColor = kvxThemeBackgroundColor();
  clSeporater = kvxThemeBorderColorGrid();
  clBorder = kvxThemeBorderColor();
  clSelected = kvxThemeHQTableSelectColor();
  clText = clTextSelected = kvxThemeTextColorLabel();
  pBackView = std::make_shared<ui::View>();
  pBackView->layer()->setCornerRadius(kRadius);
  pBackView->setUserInteractionEnabled(false);
  addSubview(pBackView);
  pTableView = std::make_shared<ui::TableView>(cg::Rect(), ui::TableViewStyle::Plain);
  pTableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  pTableView->layer()->setCornerRadius(kRadius);
  pTableView->setOpaque(true);
  pTableView->setBackgroundColor(cg::Color::white());
  addSubview(pTableView);
}

// Reads the theme once, at the time of the call. Cells copy these colours when they are created,
// so this must run before the table asks for its first cell.
void kvxPopMenuListView::applySchemeColours() {
  int64_t scheme = kvxCurrentThemeIndex();
  bgColor = kvxThemePopMenuListBackgroundColor(scheme);
  clText = kvxThemePopMenuListTextColor(scheme);
  clBorder = kvxThemePopMenuListBorderColor(scheme);
  clSeporater = kvxThemePopMenuListSeporterColor(scheme);
  clSelected = kvxThemePopMenuListBackgroundColorSel(scheme);
  clTextSelected = kvxThemePopMenuListTextColorSelected(scheme);
}

// Removes the first view carrying the menu tag at once, with no fade and no callback to its
// delegate. The result is null when nothing was shown, and also when the removed view was not a
// menu of this class.
std::shared_ptr<kvxPopMenuListView> kvxPopMenuListView::closeShown() {
  ui::Window* window = ui::Application::shared().keyWindow();
  if (!window) return nullptr;
  for (const auto& v : window->subviews())
    if (v->tag() == kvxPopOverTag) {
      // The copy keeps the view alive past its removal, which changes the list being walked;
      // returning straight away avoids going on with that list.
      auto keep = v;
      keep->removeFromSuperview();
      return std::dynamic_pointer_cast<kvxPopMenuListView>(keep);
    }
  return nullptr;
}

// Needs a menu owned by a shared_ptr, because of shared_from_this. Without a key window the view
// is not added anywhere, though the delegate is still stored.
void kvxPopMenuListView::present(std::weak_ptr<ns::Object> delegate) {
  kvxdelegate_ = std::move(delegate);
  if (ui::Window* window = ui::Application::shared().keyWindow()) window->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));
  // Set outside the animation block so that the fade starts from fully transparent; only the
  // change to 1 is animated.
  setAlpha(0);
  ui::View::beginAnimations("ShowPopMenuListView");
  ui::View::setAnimationDuration(0.2);
  setAlpha(1);
  ui::View::commitAnimations();
}

std::shared_ptr<kvxPopMenuListView> kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(
    const cg::Rect& anchor, std::weak_ptr<ns::Object> delegate, const ns::Array& data, int64_t defaultSelect) {
  return kvxPopMenuListViewShowWithArrow(anchor, std::move(delegate), data, defaultSelect, 100, 45, 13);
}

std::shared_ptr<kvxPopMenuListView> kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(
    const cg::Rect& anchor, std::weak_ptr<ns::Object> delegate, const ns::Array& data, int64_t defaultSelect,
    double cellWidth, double cellHeight, double fontSize, const cg::AffineTransform& transform) {
  return kvxPopMenuListViewShowWithArrow(anchor, std::move(delegate), data, defaultSelect, cellWidth, cellHeight,
                                         fontSize, 30600, transform);
}

std::shared_ptr<kvxPopMenuListView> kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(
    const cg::Rect& anchor, std::weak_ptr<ns::Object> delegate, const ns::Array& data, int64_t defaultSelect,
    double cellWidth, double cellHeight, double fontSize, int64_t tag, const cg::AffineTransform& transform) {
  return kvxPopMenuListViewShowWithArrow(anchor, std::move(delegate), data, defaultSelect, cellWidth, cellHeight,
                                         fontSize, tag, -1, -1, transform);
}

std::shared_ptr<kvxPopMenuListView> kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(
    const cg::Rect& anchor, std::weak_ptr<ns::Object> delegate, const ns::Array& data, int64_t defaultSelect,
    double cellWidth, double cellHeight, double fontSize, int64_t tag, int64_t showPosition,
    int64_t defaultShowItems, const cg::AffineTransform& transform) {
  // This test comes first, so a call with no data leaves an open menu as it is.
  if (data.empty()) return nullptr;
  // Showing while a menu is open only closes that one, so a control that calls this on every tap
  // opens and closes the menu in turn. Callers must expect null.
  if (closeShown()) return nullptr;
  auto menu = std::make_shared<kvxPopMenuListView>();
  menu->setTag(kvxPopOverTag);
  menu->nTag = tag;
  menu->nSelectedIndex = defaultSelect;
  bool positioned = showPosition >= 0;  // the variant that takes a placement and a row count
  // With a placement of 0 or more the cell is fixed at 120 by 44 whatever sizes were passed; the
  // shorter overloads pass -1 and keep the caller's sizes, with 100 and 30 standing in for values
  // that are not positive.
  menu->fCellWidth = positioned ? 120 : (cellWidth > 0 ? cellWidth : 100);
  menu->fCellHeight = positioned ? 44 : (cellHeight > 0 ? cellHeight : 30);
  menu->fFontSize = fontSize > 0 ? fontSize : 15;
  if (positioned) {
    menu->popMenuPosition = showPosition;
    menu->nShowLines = defaultShowItems;
  }
  menu->applySchemeColours();
  menu->pTableView->setDataSource(std::static_pointer_cast<kvxPopMenuListView>(menu));
  menu->pTableView->setTableDelegate(std::static_pointer_cast<kvxPopMenuListView>(menu));
  menu->setShowData(data);
  // Transform and frame are set before the anchor is converted, because the conversion from window
  // coordinates depends on both.
  menu->setViewTransform(transform);
  menu->setFrame(ui::Screen::mainScreen().bounds());
  ui::Window* window = ui::Application::shared().keyWindow();
  cg::Rect local = window ? menu->convertRectFromView(anchor, window) : anchor;
  menu->kvxPopMenuListViewShowWithArrow(local);
  menu->present(std::move(delegate));
  return menu;
}

// Unlike the anchored variant this accepts empty data, so a menu can consist of a title and
// buttons alone. Position 1 is the top, 2 the bottom, and other values the middle.
std::shared_ptr<kvxPopMenuListView> kvxPopMenuListView::kvxPopMenuListViewShowWithPosition(
    int64_t position, std::weak_ptr<ns::Object> delegate, const ns::Array& data, int64_t defaultSelect,
    double cellWidth, double cellHeight, double fontSize, const std::string& title, int64_t tag,
    const std::vector<ns::Dictionary>& buttons) {
  if (closeShown()) return nullptr;
  auto menu = std::make_shared<kvxPopMenuListView>(ui::Screen::mainScreen().bounds());
  menu->setTag(kvxPopOverTag);
  menu->nTag = tag;
  menu->nSelectedIndex = defaultSelect;
  menu->ayButton = buttons;
  menu->fCellWidth = cellWidth > 0 ? cellWidth : 100;
  menu->fCellHeight = cellHeight > 0 ? cellHeight : 30;
  menu->fFontSize = fontSize > 0 ? fontSize : 15;
  menu->bHasTitle = !title.empty();
  menu->nsTitle = title;
  menu->popMenuPosition = position;
  menu->applySchemeColours();
  menu->pTableView->setDataSource(std::static_pointer_cast<kvxPopMenuListView>(menu));
  menu->pTableView->setTableDelegate(std::static_pointer_cast<kvxPopMenuListView>(menu));
  menu->setShowData(data);
  // The empty rectangle is what selects the placement without an arrow.
  menu->kvxPopMenuListViewShowWithArrow(cg::Rect());
  menu->present(std::move(delegate));
  return menu;
}

// Goes through hideMoreBar, so in contrast to closeShown the delegate hears of it and the menu
// fades out.
void kvxPopMenuListView::kvxPopMenuListDisAppear() {
  ui::Window* window = ui::Application::shared().keyWindow();
  if (!window) return;
  for (const auto& v : window->subviews())
    if (v->tag() == kvxPopOverTag)
      if (auto m = std::dynamic_pointer_cast<kvxPopMenuListView>(v)) {
        m->hideMoreBar();
        return;
      }
}

// Reloads the rows but not the geometry. The box height depends on the number of rows, so the
// layout has to run after this.
void kvxPopMenuListView::setShowData(const ns::Array& data) {
  ayData = data;
  pTableView->reloadData();
}

void kvxPopMenuListView::setViewTransform(const cg::AffineTransform& t) {
  viewTransform = t;
  setTransform(t);
}

// Computes the frames of box, table, title and buttons from the data, the cell size and the
// bounds, so all of these must be set beforehand. It can run again, since the views of an earlier
// pass are removed first.
void kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(const cg::Rect& A) {
  rcFrom = A;
  if (fCellWidth <= 30) fCellWidth = 30;
  if (fCellHeight <= 20) fCellHeight = 20;
  const double cw = fCellWidth, ch = fCellHeight;
  const double n = static_cast<double>(ayData.size()), L = static_cast<double>(std::max<int64_t>(nShowLines, 1));
  const double W = bounds().size.width, H = bounds().size.height, X0 = bounds().origin.x;
  // A row limit below 1 counts as 1. When rows are left over, 6 extra points are added: 8 rows of
  // 45 with a limit of 5 give 231.
  double h = ch * std::min(n, L) + (n > L ? 6 : 0);
  double d = 0, x = 0, y = 0;
  anchored_ = !emptyRect(A);
  // The menu's own tag could match one of these, and the comparison with this keeps it from
  // removing itself.
  for (int64_t t : {kTitleTag, kTitleLineTag, kButtonsTag})
    if (ui::View* old = viewWithTag(t); old && old != this) old->removeFromSuperview();
  nPosition = 0;
  if (!anchored_) {
    // Example with a title: 8 rows of 30, limit 5 and height 480 give h 156 and y 162. The title
    // turns that into y 118 and h 194, and the table then starts at 162 with a height of 150,
    // exactly five rows.
    y = popMenuPosition == 1 ? bounds().origin.y : popMenuPosition == 2 ? H - h : (H - h) / 2;
    if (bHasTitle) {
      y -= 44;
      h += 38;
    }
    std::vector<const ns::Dictionary*> buttons;
    for (const auto& b : ayButton)
      if (!b.empty()) buttons.push_back(&b);
    size_t count = buttons.size();
    if (count > 0) {
      // One or two buttons share a single row of 44; from three on each has its own, so three need
      // 132. The box moves up by the amount it grows, which keeps its bottom edge in place.
      d = count <= 2 ? 44 : 44 * static_cast<double>(count);
      y -= d;
      h += d;
    }
    x = (W - cw) / 2;
    if (bHasTitle) {
      auto title = std::make_shared<ui::Label>(cg::Rect(x, y, cw, 44));
      int64_t scheme = kvxCurrentThemeIndex();
      title->setBackgroundColor(kvxThemePopMenuListTitleBackColor(scheme));
      title->setTextColor(kvxThemePopMenuListTitleTextColor(scheme));
      title->setTextAlignment(cg::TextAlignment::Center);
      title->setAdjustsFontSizeToFitWidth(true);
      title->layer()->setCornerRadius(kRadius);
      title->setClipsToBounds(true);
      title->setText(nsTitle);
      title->setTag(kTitleTag);
      addSubview(title);
      auto line = std::make_shared<ui::View>(cg::Rect(x, y + 43, cw, 1));
      line->setBackgroundColor(clSeporater);
      line->setTag(kTitleLineTag);
      addSubview(line);
    }
    if (count > 0) {
      auto box = std::make_shared<ui::View>(cg::Rect(x, y + h - d, cw, d));
      box->setBackgroundColor(cg::Color::clear());
      box->setTag(kButtonsTag);
      double c = static_cast<double>(count);
      // Leaves gaps of 5 around and between the buttons. Two in a width of 100 are 42.5 wide each,
      // at x 5 and 52.5.
      double bw = count <= 2 ? (cw - (5 * c + 5)) / c : cw - 10;
      int64_t shown = 0;
      for (size_t i = 0; i < ayButton.size(); ++i) {
        const ns::Dictionary& info = ayButton[i];
        // Empty entries take no slot, but the tag still uses the index in ayButton. With A, an
        // empty entry and B, B stands in the second slot and has tag 4662.
        if (info.empty()) continue;
        auto b = std::make_shared<ui::Button>();
        b->setTag(kFirstButtonTag + static_cast<int64_t>(i));
        b->setBackgroundColor(kvxThemePopMenuListBottomBackColor(kvxCurrentThemeIndex()));
        setKvxTitle(*b, info.get(kvxPopMenuButtonText).stringValue());
        setKvxTitleColor(*b, kvxColorFromText(info.get(kvxPopMenuButtonColor).stringValue()));
        b->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        // The menu owns the button through its subviews, so a strong capture here would keep the
        // menu alive for good.
        std::weak_ptr<kvxPopMenuListView> weak = std::static_pointer_cast<kvxPopMenuListView>(shared_from_this());
        b->addTarget(this, [weak](ui::Control& ctl, const ui::Event*) {
          if (auto s = weak.lock()) s->OnButtonClick(static_cast<ui::Button&>(ctl));
        }, ui::ControlEventTouchUpInside);
        double k = static_cast<double>(shown++);
        if (count <= 2) b->setFrame(cg::Rect(5 + k * (bw + 5), 4, bw, 36));
        else b->setFrame(cg::Rect(5, 4 + 44 * k, bw, 36));
        box->addSubview(b);
      }
      addSubview(box);
    }
  } else if (popMenuPosition != 3 && popMenuPosition != 4) {
    double ax = A.origin.x, ay = A.origin.y, aw = A.size.width, ah = A.size.height;
    // Centred on the anchor, then kept on screen. An anchor at x 10, 40 wide, with a cell of 100
    // gives -20 and so becomes 18; in a width of 320, one at x 250 gives 220 and is moved to 215.
    x = ax + (aw - cw) / 2;
    if (x < 0) x = ax + 8;
    if (ax + cw + 5 > W) x = W - cw - 5;
    // The gap of 7 is the length of the arrow drawn in drawRect. With height 480, an anchor at y
    // 400 that is 30 high and a box of 225, the bottom would be 662, so the box flips above to y
    // 168.
    y = ay + ah + 7;
    if (y + h > H - 7) {
      y = ay - h - 7;
      nPosition = 1;
      if (y < 7) {
        // Fits neither way: take the side with more room and let the list scroll.
        double below = H - 7 - (ay + ah + 7), above = ay - 7 - 7;
        if (below >= above) {
          y = ay + ah + 7;
          h = std::max(below, 0.0);
          nPosition = 0;
        } else {
          // Example: height 320, anchor at y 200 and 30 high, box of 400. There are 76 points
          // below and 186 above, so the box runs from 7 to 193, still 7 short of the anchor. The
          // lower bound of 0 prevents a negative height.
          y = 7;
          h = std::max(above, 0.0);
        }
      }
    }
  } else {
    double ax = A.origin.x, aw = A.size.width, ah = A.size.height;
    if (popMenuPosition == 3) {
      // The value changes whenever the box changes sides, because drawRect chooses the arrow's
      // side from it alone: 2 points at the anchor's left edge, 3 at its right edge.
      nPosition = 2;
      x = ax - aw - 6;
      if (x < 0) {
        x = ax + aw + 6;
        nPosition = 3;
      } else if (x + cw >= X0 + W) {
        x = ax - cw - 6;
      }
    } else {
      nPosition = 3;
      x = ax + aw + 6;
      if (x + cw >= X0 + W) {
        x = ax - aw - 6 - cw;
        nPosition = 2;
      }
    }
    double m = A.midY();
    // Asks whether a box centred on the anchor would pass H - 5. With height 480, a box of 200 and
    // a middle of 400 it would, so with an anchor 30 high the box starts at 245.
    if (m > H - (h + 10) / 2) {
      y = H - ah - h - 5;
      if (y < 0) {
        y = 5;
        h = H - 5;
      }
    } else {
      // Centred on the anchor but never above 50: a middle of 60 with a box of 200 would give -40
      // and becomes 50.
      y = std::max(m - h / 2, 50.0);
    }
  }
  // The back view spans title, list and buttons together, and the table gets what remains between
  // them. Both d and top are 0 for an anchored menu, so there the table fills the box.
  pBackView->setFrame(cg::Rect(x, y, cw, h));
  pBackView->setBackgroundColor(cg::Color::white());
  double top = bHasTitle && !anchored_ ? 44 : 0;
  pTableView->setFrame(cg::Rect(x, y + top, cw, h - top - d));
  // The outline and arrow are painted from the values just stored, so each layout needs a redraw.
  setNeedsDisplay();
}

// Works only from what the last layout left behind: the box frame and colour, anchored_, rcFrom
// and nPosition.
void kvxPopMenuListView::drawRect(const cg::Rect&) {
  cg::Context* c = cg::currentContext();
  if (!c) return;
  cg::Rect box = pBackView->frame();
  cg::Color fill = pBackView->backgroundColor().value_or(cg::Color::white());
  if (!anchored_) {
    c->beginPath();
    roundedRectPath(*c, box, kRadius);
    c->setFillColor(fill);
    c->setStrokeColor(clBorder);
    c->drawPath(cg::PathDrawingMode::FillStroke);
    return;
  }
  const cg::Rect& A = rcFrom;
  cg::Point b1, b2, tip;
  switch (nPosition) {
    // The box is above the anchor: the base of the arrow is 12 wide on the bottom edge and the tip
    // reaches 7 down, to the anchor's top.
    case 1:
      b1 = {A.midX() + 6, box.origin.y + box.size.height};
      b2 = {A.midX() - 6, b1.y};
      tip = {A.midX(), b1.y + 7};
      break;
    case 2:
      b1 = {A.origin.x - 6, A.midY() - 7};
      b2 = {b1.x, A.midY() + 7};
      tip = {A.origin.x, A.midY()};
      break;
    case 3:
      b1 = {A.origin.x + A.size.width + 6, A.midY() + 7};
      b2 = {b1.x, A.midY() - 7};
      tip = {A.origin.x + A.size.width, A.midY()};
      break;
    default:
      b1 = {A.midX() - 6, box.origin.y};
      b2 = {A.midX() + 6, b1.y};
      tip = {A.midX(), b1.y - 7};
      break;
  }
  c->setLineWidth(1.5);
  c->beginPath();
  roundedRectPath(*c, box, kRadius);
  c->setStrokeColor(clBorder);
  c->strokePath();
  // The arrow, filled with the box colour over the outline so the two read as one shape.
  c->beginPath();
  c->moveToPoint(b1.x, b1.y);
  c->addLineToPoint(tip.x, tip.y);
  c->addLineToPoint(b2.x, b2.y);
  c->closePath();
  c->setFillColor(fill);
  c->fillPath();
  // Filling used up the path, so the points are given again. The path stays open this time;
  // closing it would draw the border back across the base that the fill has just covered.
  c->beginPath();
  c->moveToPoint(b1.x, b1.y);
  c->addLineToPoint(tip.x, tip.y);
  c->addLineToPoint(b2.x, b2.y);
  c->strokePath();
}

int64_t kvxPopMenuListView::numberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(ayData.size());
}

ui::TableViewCellPtr kvxPopMenuListView::cellForRowAtIndexPath(ui::TableView& tv, const ui::IndexPath& ip) {
  // The identifier contains the row, so a cell is reused only under its own identifier, for
  // instance popMenu03 for row 3. Colours and fonts are therefore set on creation only, while text
  // and selection are set on every call.
  std::string id = "popMenu" + std::to_string(ip.section) + std::to_string(ip.row);
  auto cell = std::dynamic_pointer_cast<kvxPopMenuListTableCell>(tv.dequeueReusableCellWithIdentifier(id));
  if (!cell) {
    cell = std::make_shared<kvxPopMenuListTableCell>(id);
    cell->setBackgroundColor(bgColor);
    cell->setSelectedBackgroundColor(clSelected);
    cell->clLine = clSeporater;
    cell->setShowTextColor(clText, clTextSelected);
    double size = fFontSize > 0 ? fFontSize : 15;
    cell->setShowTextFont(cg::Font("HelveticaNeue", size));
    cell->setShowTextFontSel(cg::Font("HelveticaNeue", size + 2));
  }
  const ns::Value& entry = ayData[static_cast<size_t>(ip.row)];
  // An entry that is not a dictionary still gets its row, with empty text.
  cell->setShowData(entry.isDictionary() ? entry.dictionary().get(kvxPopMenuTitle).stringValue() : "");
  cell->setCellSelected(ip.row == nSelectedIndex);
  return cell;
}

void kvxPopMenuListView::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  // The callback may release the last outside reference to the menu; this one keeps it alive until
  // the method ends.
  auto keep = shared_from_this();
  // Stored before the callback, so GetCurrentSelectData called from there already returns the new
  // row.
  nSelectedIndex = ip.row;
  if (auto d = kvxDelegateAs<kvxPopMenuListViewDelegate>(kvxdelegate_))
    d->kvxPopMenuListView_didSelectAtIndex(*this, ip.row, ns::Value());
  hideMoreBar();
}

// A button is reported as row -1 together with its dictionary from ayButton. The selected row
// stays unchanged, so the disappearance callback that follows still carries the earlier selection.
void kvxPopMenuListView::OnButtonClick(ui::Button& button) {
  auto keep = shared_from_this();
  int64_t index = button.tag() - kFirstButtonTag;
  ns::Value data;
  if (index >= 0 && index < static_cast<int64_t>(ayButton.size())) data = ayButton[static_cast<size_t>(index)];
  if (auto d = kvxDelegateAs<kvxPopMenuListViewDelegate>(kvxdelegate_))
    d->kvxPopMenuListView_didSelectAtIndex(*this, -1, data);
  hideMoreBar();
}

// A touch that ends on the menu itself dismisses it without a selection callback; the delegate
// hears only of the disappearance.
void kvxPopMenuListView::touchesEnded(const ui::TouchSet&, const ui::Event&) { hideMoreBar(); }

void kvxPopMenuListView::hideMoreBar() {
  auto keep = shared_from_this();
  if (auto d = kvxDelegateAs<kvxPopMenuListViewDelegate>(kvxdelegate_))
    d->kvxPopMenuListView_didDisappearAtnIndex(*this, nSelectedIndex, ns::Value());
  // A second call during the 0.2 second fade finds no delegate and reports nothing.
  kvxdelegate_.reset();  // one disappearance per menu
  ui::View::beginAnimations("hideSelectionView");
  ui::View::setAnimationDuration(0.2);
  // Needed for the removal: animationDidStop compares the name given above and takes the view out
  // of the window. The fade-in uses another name and sets no delegate.
  ui::View::setAnimationDelegate(std::static_pointer_cast<kvxPopMenuListView>(keep));
  setAlpha(0);
  ui::View::commitAnimations();
}

// The finished flag is ignored, so an interrupted fade removes the menu as well.
void kvxPopMenuListView::animationDidStop(const std::string& animationID, bool, void*) {
  if (animationID == "hideSelectionView") RemoveView();
}

void kvxPopMenuListView::RemoveView() { removeFromSuperview(); }

// Returns a null value when the index is outside the data, such as -1 for no selection; with three
// rows, 0 to 2 are valid.
ns::Value kvxPopMenuListView::GetCurrentSelectData() const {
  if (nSelectedIndex < 0 || nSelectedIndex >= static_cast<int64_t>(ayData.size())) return ns::Value();
  return ayData[static_cast<size_t>(nSelectedIndex)];
}
