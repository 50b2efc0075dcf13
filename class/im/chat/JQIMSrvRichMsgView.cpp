/*
 * Shows a list of articles as a table inside a chat bubble whose height follows from the number of
 * articles alone. setMessage stores the message, sizes the table and the bubble, reloads the table
 * and writes the resulting size back to the message. The table then asks this view for its row
 * count, heights and cells, and the count and the cells are read from the stored message through
 * articles(). The same height arithmetic stands in setMessage, heightForRow and
 * heightForRowAtIndexPath, so a changed row height has to be carried through all three.
 */
#include "JQIMSrvRichMsgView.h"

#include "JQIMRouterEvent.h"
#include "foundation/Value.h"
#include "kits/WebImage.h"
#include "ui/Window.h"

namespace {

double richScreenWidth() { return ui::Screen::mainScreen().bounds().width(); }

// A message of another type, or one whose item list is null, counts as 0 articles; heightForRow
// then gives 141, the same height setMessage reaches for it.
size_t articleCount(const JQIMMessage& msg) {
  const auto* rich = dynamic_cast<const JQIMSrvRichMessage*>(&msg);
  auto items = rich ? rich->items() : nullptr;
  return items ? items->size() : 0;
}

}  // namespace

// --- an article row ---

JQIMSrvRichMsgCell::JQIMSrvRichMsgCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  const double W = richScreenWidth();
  picView_ = std::make_shared<ui::ImageView>(cg::Rect(10, 10, 0.9 * W - 20, 165));
  picView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  // Aspect fill scales the picture past its frame on one axis; without clipping it would spill
  // over the neighbouring rows.
  picView_->setClipsToBounds(true);
  titleLabel_ = std::make_shared<ui::Label>(cg::Rect(10, 115, 0.9 * W - 20, 60));
  titleLabel_->setBackgroundColor(cg::Color::black());
  titleLabel_->setAlpha(0.8);
  titleLabel_->setNumberOfLines(2);
  titleLabel_->setLineBreakMode(cg::LineBreakMode::CharWrap);
  titleLabel_->setFont(cg::Font::systemFont(16));
  titleLabel_->setTextColor(cg::Color::white());
  contentView()->addSubview(picView_);
  contentView()->addSubview(titleLabel_);
}

// Cells are reused, so both branches set the same properties. One set in a single branch would
// stay on the cell when it next serves the other layout.
void JQIMSrvRichMsgCell::setItem(const JQIMSrvRichItemRef& item, int64_t type) {
  item_ = item;
  const double W = richScreenWidth();
  if (type == 1) {
    titleLabel_->setFrame(cg::Rect(10, 10, 0.9 * W - 70, 40));
    titleLabel_->setBackgroundColor(cg::Color::clear());
    titleLabel_->setAlpha(1);
    titleLabel_->setFont(cg::Font::systemFont(15));
    titleLabel_->setTextColor(cg::Color::black());
    // On a screen 375 wide the title is 337.5 - 70 = 267.5 wide, so the thumbnail runs from 277.5
    // to 317.5.
    picView_->setFrame(cg::Rect(titleLabel_->frame().maxX(), 10, 40, 40));
  } else {
    picView_->setFrame(cg::Rect(10, 10, 0.9 * W - 20, 165));
    // The title strip ends at 115 + 60 = 175, exactly the picture's foot at 10 + 165.
    titleLabel_->setFrame(cg::Rect(picView_->frame().minX(), 115, picView_->frame().width(), 60));
    titleLabel_->setBackgroundColor(cg::Color::black());
    titleLabel_->setAlpha(0.8);
    titleLabel_->setFont(cg::Font::systemFont(16));
    titleLabel_->setTextColor(cg::Color::white());
  }
  titleLabel_->setText(item ? item->title.value_or("") : std::string());
  // Only http and https addresses are fetched; others keep the placeholder.
  kits::WebImage::setImageWithURL(picView_, item ? item->picUrl.value_or("") : std::string(),
                                  cg::Image::named("default_imgbackground"));
}

// --- the article list ---

const std::shared_ptr<ui::TableView>& JQIMSrvRichMsgView::tableView() {
  if (!tableView_) {
    const double W = richScreenWidth();
    tableView_ = std::make_shared<ui::TableView>(cg::Rect(0.05 * W, 0, 0.9 * W, 10), ui::TableViewStyle::Plain);
    tableView_->layer()->setCornerRadius(5);
    tableView_->layer()->setBorderWidth(0.5);
    tableView_->layer()->setBorderColor(cg::Color::lightGray());
    tableView_->setClipsToBounds(true);
    tableView_->bounces = false;
    tableView_->canCancelContentTouches = false;
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    tableView_->registerClass<JQIMSrvRichMsgCell>(JQIMSrvRichMsgCell::kReuseIdentifier);
    // Needs a view already owned by a shared_ptr, so this must not run from a constructor. The
    // table gets weak references because the view owns the table, and strong ones would form a
    // cycle.
    auto self = std::static_pointer_cast<JQIMSrvRichMsgView>(shared_from_this());
    tableView_->setTableDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  }
  return tableView_;
}

void JQIMSrvRichMsgView::drawView() {
  // No head, name or send state: the base's background spans the bubble behind the table.
  addSubview(backgroundImageView());
  addSubview(tableView());
}

std::vector<JQIMSrvRichItemRef> JQIMSrvRichMsgView::articles() const {
  auto items = richMsg_ ? richMsg_->items() : nullptr;
  return items ? *items : std::vector<JQIMSrvRichItemRef>{};
}

void JQIMSrvRichMsgView::setMessage(const JQIMMessageRef& msg) {
  JQIMBaseMsgView::setMessage(msg);
  auto rich = std::dynamic_pointer_cast<JQIMSrvRichMessage>(msg);
  // A null message or one of another type is replaced by an empty rich message, so richMsg_ is
  // never null here.
  richMsg_ = rich ? rich : std::make_shared<JQIMSrvRichMessage>();
  if (!msg) return;
  auto& table = tableView();
  const double n = static_cast<double>(articles().size());
  cg::Rect t = table->frame();
  // One row of 185 and n - 1 rows of 60 make 60n + 125: three articles give 305.
  table->setFrame(cg::Rect(t.minX(), 0, t.width(), 60 * n + 125));
  setFrame(cg::Rect(frame().origin, cg::Size(table->frame().width(), table->frame().height() + 16)));
  backgroundImageView()->setFrame(cg::Rect(cg::Point(0, 0), frame().size));
  table->reloadData();
  msg->setSize(frame().size);
}

// Must agree with setMessage: the table's 60n + 125 plus 16, so 321 for three articles.
double JQIMSrvRichMsgView::heightForRow(const JQIMMessage& msg) {
  return 60 * static_cast<double>(articleCount(msg)) + 141;
}

int64_t JQIMSrvRichMsgView::numberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(articles().size());
}

ui::TableViewCellPtr JQIMSrvRichMsgView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMSrvRichMsgCell>(
      table.dequeueReusableCellWithIdentifier(JQIMSrvRichMsgCell::kReuseIdentifier, ip));
  if (!cell) return nullptr;
  const auto list = articles();
  // An index outside the list gives a null item, which setItem shows as an empty title and the
  // placeholder.
  const auto item = ip.row >= 0 && static_cast<size_t>(ip.row) < list.size() ? list[static_cast<size_t>(ip.row)] : nullptr;
  // The large first article shows no highlight; list rows do.
  cell->selectionStyle = ip.row == 0 ? ui::TableViewCellSelectionStyle::None : ui::TableViewCellSelectionStyle::Default;
  cell->setItem(item, ip.row == 0 ? 0 : 1);
  return cell;
}

std::optional<double> JQIMSrvRichMsgView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  return ip.row == 0 ? 185 : 60;
}

void JQIMSrvRichMsgView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, false);
  const auto list = articles();
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= list.size() || !list[static_cast<size_t>(ip.row)]) return;
  JQIMRouterEvent(*this, "JQIMSrvTemplOnclick", ns::Value(list[static_cast<size_t>(ip.row)]));
}
