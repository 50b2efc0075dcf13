#include "JQIMFriendSearchView.h"

#include <utility>

#include "JQIMHelper.h"
#include "JQIMSourceHelper.h"
#include "JQIMUITableViewCell.h"
#include "JQViewTheme.h"
#include "kits/WebImage.h"

std::shared_ptr<JQIMFriendSearchView> JQIMFriendSearchView::initWithFrame(const cg::Rect& frame,
                                                                          const std::shared_ptr<ui::SearchBar>& bar) {
  auto view = std::make_shared<JQIMFriendSearchView>(frame);
  view->attach(bar, nullptr);
  return view;
}

std::optional<JQIMSearchView::Results> JQIMFriendSearchView::searchText(const std::string& text) {
  auto owner = searchDelegate_.lock();
  if (!owner) return std::nullopt;
  std::optional<JQIMUserList> found = owner->textDidChange(text);
  if (!found) return std::nullopt;
  Results out;
  out.reserve(found->size());
  for (JQIMUserRef& user : *found)
    if (user) out.push_back(std::move(user));
  return out;
}

JQIMUserRef JQIMFriendSearchView::userAt(int64_t row) const {
  if (row < 0 || row >= static_cast<int64_t>(resultSource().size())) return nullptr;
  return std::dynamic_pointer_cast<JQIMUser>(resultSource()[static_cast<size_t>(row)]);
}

ui::TableViewCellPtr JQIMFriendSearchView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMUITableViewCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) {
    cell = std::make_shared<JQIMUITableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->followSkin();
    cell->title()->setFont(cg::Font::systemFont(15.5));
  }
  cell->contentView()->setTag(ip.row);
  JQIMUserRef user = userAt(ip.row);
  cell->title()->setText(user ? JQIMHelper::getShowNameWithUser(*user) : std::string());
  kits::WebImage::setImageWithURL(cell->headView(), user ? user->thumbPhotoUrl() : std::string(),
                                  JQIMSourceHelper::getImage("im_icon_userDefault"));
  return cell;
}

void JQIMFriendSearchView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  // Taken before the base closes the overlay: emptying the text empties the results.
  JQIMUserRef user = userAt(ip.row);
  JQIMSearchView::didSelectRowAtIndexPath(table, ip);
  table.deselectRowAtIndexPath(ip, true);
  auto owner = searchDelegate_.lock();
  if (user && owner) owner->toChat(user);
}
