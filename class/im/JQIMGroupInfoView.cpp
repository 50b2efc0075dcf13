/*
 * Lays out a group's preview as a table of three hand-built rows with the join button in the
 * table's footer. setRoom is the entry for data: it stores the group, measures the description,
 * dresses the button and reloads the table, after which the row methods read the stored text and
 * size. The measurement has to precede the reload because both the row's height and the label's
 * frame come from it. The superview chain owns the table and the button, which are held weakly
 * here.
 */
#include "JQIMGroupInfoView.h"

#include <algorithm>

#include "JQIMHelper.h"
#include "chat/JQIMRouterEvent.h"
#include "JQViewTheme.h"
#include "foundation/Text.h"

namespace {

std::shared_ptr<ui::Label> rowLabel(const std::string& text) {
  auto label = std::make_shared<ui::Label>(cg::Rect());
  label->setFont(cg::Font::systemFont(15));
  label->setText(text);
  return label;
}

}  // namespace

std::shared_ptr<JQIMGroupInfoView> JQIMGroupInfoView::initWithFrame(const cg::Rect& frame) {
  auto view = std::make_shared<JQIMGroupInfoView>(frame);
  // Built here and not in the constructor: tableView() calls shared_from_this(), which needs a
  // shared_ptr that already owns the view.
  view->tableView();
  return view;
}

cg::ParagraphStyle JQIMGroupInfoView::getParagraphStyle() {
  cg::ParagraphStyle style;
  style.lineSpacing = 4;
  return style;
}

std::shared_ptr<ui::TableView> JQIMGroupInfoView::tableView() {
  auto table = tableView_.lock();
  if (!table) {
    table = std::make_shared<ui::TableView>(bounds());
    auto self = std::static_pointer_cast<JQIMGroupInfoView>(shared_from_this());
    table->setDataSource(self);
    table->setTableDelegate(self);
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    auto footer = std::make_shared<ui::View>(cg::Rect(0, 0, bounds().width(), 60));
    auto button = std::make_shared<ui::Button>(cg::Rect(20, 20, std::max(0.0, footer->bounds().width() - 40), 40));
    button->layer()->setCornerRadius(5);
    button->setClipsToBounds(true);
    button->addTarget(this, [this](ui::Control&, const ui::Event*) { joinButtonClick(); }, ui::ControlEventTouchUpInside);
    footer->addSubview(button);
    joinButton_ = button;
    table->setTableFooterView(footer);
    addSubview(table);
    tableView_ = table;
  }
  return table;
}

void JQIMGroupInfoView::setRoom(const JQIMRoomRef& room) {
  room_ = room;
  // The two leading characters are measured at 15 points each and so reserve the 30 points by
  // which the first line is indented when drawn. They are present even for a null group, so the
  // cell can cut two characters in every state.
  contentStr_ = "空格" + (room ? room->roomDescription() : std::string());
  const cg::Font font = cg::Font::systemFont(15);
  cg::TextAttributes attrs;
  attrs.font = font;
  // Three quarters of the view less 15: a width of 375 gives 266.25. The rest of the row is left
  // to the title.
  const double width = std::max(0.0, bounds().width() * 3 / 4 - 15);
  introSize_ = cg::boundingSize(cg::AttributedString(contentStr_, attrs, getParagraphStyle()), font, cg::Size(width, 1e7));
  if (auto button = joinButton()) {
    // setRoom runs again for a second answer, so the class set by the previous one is taken off
    // first.
    removeCss(button);
    if (room && room->isJoined()) {
      button->setTitle("已加入", ui::ControlStateNormal);
      addCssClass(button, ".IMBtnEnableBground");
      button->setEnabled(false);
    } else {
      button->setTitle("加入群组", ui::ControlStateNormal);
      addCssClass(button, ".IMBtnBground");
      button->setEnabled(true);
    }
  }
  tableView()->reloadData();
}

std::optional<double> JQIMGroupInfoView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (ip.row == 0) return 80;
  if (ip.row == 1) return 55;
  // A text 18 points high would give 48 and is raised to 55; one of 100 gives 130.
  return std::max(introSize_.height + 30, 55.0);
}

ui::TableViewCellPtr JQIMGroupInfoView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  // Three fixed rows: no reuse.
  auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  const double width = table.bounds().width();
  const double height = heightForRowAtIndexPath(table, ip).value_or(55);
  auto* content = cell->contentView();
  if (ip.row == 0) {
    auto image = std::make_shared<ui::ImageView>(cg::Rect(15, 15, 50, 50));
    addCssClass(image, ".IMIconGroup");
    content->addSubview(image);
    auto name = rowLabel(room_ ? room_->roomName() : "");
    name->setFrame(cg::Rect(image->frame().maxX() + 15, 0, std::max(0.0, width - image->frame().maxX() - 15), height));
    content->addSubview(name);
  } else if (ip.row == 1) {
    auto title = rowLabel("群主");
    title->sizeToFit();
    title->setFrame(cg::Rect(15, 0, title->frame().width(), height));
    content->addSubview(title);
    // The owner by the name he is known by, not his account.
    auto owner = rowLabel(room_ ? JQIMHelper::showNameOfUserId(room_->roomOwner()) : "");
    owner->sizeToFit();
    owner->setFrame(cg::Rect(width - 15 - owner->frame().width(), 0, owner->frame().width(), height));
    content->addSubview(owner);
  } else {
    auto title = rowLabel("群简介");
    title->sizeToFit();
    title->setFrame(cg::Rect(15, 15, title->frame().width(), title->frame().height()));
    content->addSubview(title);
    auto intro = rowLabel("");
    intro->setNumberOfLines(0);
    cg::ParagraphStyle style = getParagraphStyle();
    style.firstLineHeadIndent = 30;
    cg::TextAttributes attrs;
    attrs.font = cg::Font::systemFont(15);
    // The measuring text without its two placeholder characters, which stood for the indent.
    intro->setAttributedText(cg::AttributedString(ns::substringFromIndex(contentStr_, 2), attrs, style));
    // Set by the measured width so that its right edge ends 15 points from the table's; the
    // measured height is the one the row was sized for.
    intro->setFrame(cg::Rect(width - 15 - introSize_.width, 15, introSize_.width, introSize_.height));
    content->addSubview(intro);
  }
  // The table's own separators are off, so each row draws a half-point line along its bottom edge.
  auto line = std::make_shared<ui::View>(cg::Rect(0, height - 0.5, width, 0.5));
  line->setBackgroundColor(cg::Color::gray());
  line->setAlpha(0.4);
  content->addSubview(line);
  return cell;
}

void JQIMGroupInfoView::joinButtonClick() {
  // Without a group the event still goes up, with an empty value.
  JQIMRouterEvent(*this, "JQIMGroupJionButtonClickEvent",
                  room_ ? ns::Value(std::static_pointer_cast<ns::Object>(room_)) : ns::Value());
}
