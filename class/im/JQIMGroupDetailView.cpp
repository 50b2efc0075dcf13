/*
 * Shows a group as a grid of member tiles above a table of settings. setRoom is the way in: it
 * fills the tile list, the owner flag and the settings rows, then reloads the collection view,
 * whose callbacks read these three. Section 0 holds the tiles and a footer bar that leads to the
 * full member list; section 1 has no items and carries the settings table as its footer. Taps on
 * tiles and bar leave as router events for the screen to handle. An optional notice at the top
 * pushes the grid down.
 */
#include "JQIMGroupDetailView.h"

#include "JQIMAnswerWait.h"
#include "JQIMHelper.h"

#include "JQIMColorHelper.h"
#include "JQIMGroupInformationView.h"
#include "chat/JQIMRouterEvent.h"
#include "JQIMSourceHelper.h"
#include "kits/WebImage.h"
#include "ui/Gesture.h"

namespace {

constexpr const char* kTileId = "JQIMGroupHeaderCell";
// More members than this: one tile fewer, so that the owner's two tiles end the grid.
constexpr size_t kMostTiles = 40;

}  // namespace

JQIMGroupDetailView::JQIMGroupDetailView(const cg::Rect& frame) : ui::View(frame) {}

// Makes the grid on first use. It hands out shared_from_this, so this view must already be owned
// by a shared pointer, which rules out a call from the constructor. Data source and delegate are
// set last, once the tile and footer classes are registered.
const std::shared_ptr<ui::CollectionView>& JQIMGroupDetailView::collectionView() {
  if (collectionView_) return collectionView_;
  ui::CollectionViewFlowLayout layout;
  layout.sectionInset = insets;
  layout.minimumLineSpacing = rowSpace;
  layout.minimumInteritemSpacing = columnSpace;
  layout.itemSize = itemSize;
  collectionView_ = std::make_shared<ui::CollectionView>(cg::Rect(0, 0, bounds().width(), bounds().height()), layout);
  collectionView_->alwaysBounceVertical = true;
  collectionView_->setBackgroundColor(cg::Color::white());
  collectionView_->registerClass(kTileId, [] { return std::make_shared<JQIMGroupHeaderCell>(); });
  // Two reuse names for the same kind keep the settings table and the plain bar apart, so that a
  // dequeued view has the type its section expects.
  collectionView_->registerSupplementaryClass(ui::CollectionElementKindSectionFooter, "footer",
                                              [] { return std::make_shared<JQIMGroupInformationView>(); });
  collectionView_->registerSupplementaryClass(ui::CollectionElementKindSectionFooter, "footer2",
                                              [] { return std::make_shared<ui::CollectionReusableView>(); });
  addSubview(collectionView_);
  // A notice set before the grid was made would now lie under it. The layout that follows also
  // fits the grid below the notice, as it was made at full height.
  if (noticeLabel_) bringSubviewToFront(noticeLabel_.get());
  layoutSubviews();
  auto self = std::static_pointer_cast<JQIMGroupDetailView>(shared_from_this());
  collectionView_->setDataSource(self);
  collectionView_->setFlowDelegate(self);
  return collectionView_;
}

// The label is made with the first text and later hidden, not removed, when the text is empty. The
// layout runs at once, so the grid's frame is right on return.
void JQIMGroupDetailView::setNotice(const std::string& text) {
  if (text.empty() && !noticeLabel_) return;
  if (!noticeLabel_) {
    noticeLabel_ = JQIMMakeNoticeLabel(bounds().width());
    addSubview(noticeLabel_);
  }
  noticeLabel_->setText(text);
  noticeLabel_->setHidden(text.empty());
  setNeedsLayout();
  layoutSubviews();
}

std::string JQIMGroupDetailView::notice() const {
  return noticeLabel_ && !noticeLabel_->isHidden() ? noticeLabel_->text() : std::string();
}

void JQIMGroupDetailView::layoutSubviews() {
  ui::View::layoutSubviews();
  // A hidden label takes no room. A visible one moves the grid's top down and shrinks its height
  // by the same amount, so the bottom edge stays in place.
  const double top = noticeLabel_ && !noticeLabel_->isHidden() ? kJQIMNoticeHeight : 0;
  if (noticeLabel_) noticeLabel_->setFrame(cg::Rect(0, 0, bounds().width(), kJQIMNoticeHeight));
  if (collectionView_) collectionView_->setFrame(cg::Rect(0, top, bounds().width(), bounds().height() - top));
}

// The full list of the current room, by reference. The static empty array stands in when there is
// no room or no list, so callers need no null check.
const ns::Array& JQIMGroupDetailView::members() const {
  static const ns::Array none;
  return room_ && room_->members() ? *room_->members() : none;
}

// room_ must be set first, since members() reads it here and again in ownerName(). A list of 40
// shows 40 tiles, one of 41 shows 39; for the owner the two marker entries follow, giving 42 and
// 41. Without a room both lists end up empty. The reload comes last, because it reads what was set
// here.
void JQIMGroupDetailView::setRoom(const std::shared_ptr<JQIMRoom>& room) {
  dataSource_ = ns::Array();
  room_ = room;
  const ns::Array& all = members();
  const size_t shown = all.size() > kMostTiles ? kMostTiles - 1 : all.size();
  for (size_t i = 0; i < shown; ++i) dataSource_.push_back(all[i]);
  isOwner_ = room_ && JQIMIsGroupOwner(*room_);
  if (isOwner_) {
    dataSource_.push_back(ns::Value("+"));
    dataSource_.push_back(ns::Value("-"));
  }
  if (room_) {
    initTableViewDataSourceWithRoom(*room_);
  } else {
    tbDataSource_.clear();
  }
  collectionView()->reloadData();
}

// The owner by name: the remark the user gave him, his nickname among the members, else the
// name he is known by.
std::string JQIMGroupDetailView::ownerName(const JQIMRoom& room) const {
  const std::string owner = room.roomOwner();
  if (std::string remark = JQIMHelper::remarkOfUserId(owner); !remark.empty()) return remark;
  // The user names compared where they are, not copied: the list holds thousands, and the
  // owner is often none of them.
  for (const auto& member : members()) {
    const ns::Dictionary* d = member.ifDictionary();
    if (!d) continue;
    const ns::Value& name = d->get("username");
    // A name that isn't text is compared through its string form. A match with an empty nickname
    // doesn't end the search.
    if (name.isText() ? name.text() != owner : name.stringValue() != owner) continue;
    const std::string nickname = JQIMMemberField(member, "nickname");
    if (!nickname.empty()) return nickname;
  }
  return JQIMHelper::showNameOfUserId(owner);
}

// The number of rows sets the footer's height: 5 rows, or 6 for the owner. The member row reads as
// count over limit, such as 12/200.
void JQIMGroupDetailView::initTableViewDataSourceWithRoom(const JQIMRoom& room) {
  tbDataSource_ = {
      JQIMSettingItem::initWithTitle("群名称", room.roomName(), JQIMSettingItemTypeButton),
      JQIMSettingItem::initWithTitle("群简介", JQIMSettingItemTypeButton),
      JQIMSettingItem::initWithTitle("群创建者", ownerName(room), JQIMSettingItemTypePlain),
      JQIMSettingItem::initWithTitle("群人数",
                                     std::to_string(room.memberCount()) + "/" + std::to_string(room.maxUsers()),
                                     JQIMSettingItemTypePlain),
      JQIMSettingItem::initWithTitle("群设置", JQIMSettingItemTypeButton),
  };
  if (JQIMIsGroupOwner(room)) tbDataSource_.push_back(JQIMSettingItem::initWithTitle("管理群", JQIMSettingItemTypeButton));
}

int64_t JQIMGroupDetailView::numberOfItemsInSection(ui::CollectionView&, int64_t section) {
  return section == 0 ? static_cast<int64_t>(dataSource_.size()) : 0;
}

ui::CollectionViewCellPtr JQIMGroupDetailView::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                       const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMGroupHeaderCell>(view.dequeueReusableCellWithReuseIdentifier(kTileId, ip));
  if (!cell) return std::make_shared<ui::CollectionViewCell>();
  const int64_t count = static_cast<int64_t>(dataSource_.size());
  // A reused tile may still be loading its former member's picture, which could land on the new
  // content if it weren't cancelled.
  kits::WebImage::cancelImageLoad(*cell->iconView());
  // With 3 members the owner has 5 entries: 0 to 2 are members, 3 adds, 4 removes. These tests
  // come before the member branch, so the markers are not read as members.
  if (isOwner_ && ip.item() == count - 1) {
    cell->setImageName("im_icon_delete_member");
  } else if (isOwner_ && ip.item() == count - 2) {
    cell->setImageName("im_icon_add_member");
  } else if (ip.item() >= 0 && ip.item() < count) {
    const ns::Value& member = dataSource_[static_cast<size_t>(ip.item())];
    const std::string nickname = JQIMMemberField(member, "nickname");
    cell->setName(nickname.empty() ? JQIMMemberField(member, "username") : nickname);
    kits::WebImage::setImageWithURL(cell->iconView(), JQIMMemberField(member, "thumbpic"),
                                    JQIMSourceHelper::getImage("IM_blue_ic_group_1.png"));
  }
  return cell;
}

ui::ViewPtr JQIMGroupDetailView::viewForSupplementaryElementOfKind(ui::CollectionView& view, const std::string& kind,
                                                                   const ui::IndexPath& ip) {
  if (kind != ui::CollectionElementKindSectionFooter) return nullptr;
  const double width = bounds().width();
  if (ip.section == 1) {
    auto table = std::dynamic_pointer_cast<JQIMGroupInformationView>(
        view.dequeueReusableSupplementaryViewOfKind(kind, "footer", ip));
    if (!table) return nullptr;
    // Must match the height given in referenceSizeForFooterInSection: 5 rows give 55 * 5 + 100 =
    // 375, 6 give 430.
    table->setFrame(cg::Rect(0, 0, width, 55.0 * static_cast<double>(tbDataSource_.size()) + 100));
    table->setRoom(room_);
    table->setDataSource(tbDataSource_);
    return table;
  }
  // The subviews are copied before the loop below, because removing one changes the list being
  // walked.
  auto bar = view.dequeueReusableSupplementaryViewOfKind(kind, "footer2", ip);
  // A reused bar starts empty, so that no second label, line or arrow stacks up.
  for (const auto& sub : std::vector<ui::ViewPtr>(bar->subviews())) sub->removeFromSuperview();
  auto line = std::make_shared<ui::View>(cg::Rect(10, 0, width - 10, 0.5));
  line->setBackgroundColor(JQIMColorHelper::stringToColor(std::string("#E4E4E4")).value_or(cg::Color::gray()));
  bar->addSubview(line);
  auto label = std::make_shared<ui::Label>(cg::Rect(20, 0, width - 20, 40));
  label->setBackgroundColor(cg::Color::clear());
  label->setFont(cg::Font::systemFont(15));
  // Counts the whole list, not the tiles: with 41 members and 39 member tiles it still says 41.
  label->setText("全部群成员(" + std::to_string(members().size()) + ")");
  label->setUserInteractionEnabled(true);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addTarget([this](ui::GestureRecognizer&) { toFriendlist(); });
  label->addGestureRecognizer(tap);
  bar->addSubview(label);
  auto arrow = std::make_shared<ui::ImageView>(JQIMSourceHelper::getImage2("im_icon_rigthArrow"));
  arrow->setFrame(cg::Rect(width - 30, 10, 20, 20));
  bar->addSubview(arrow);
  return bar;
}

std::optional<cg::EdgeInsets> JQIMGroupDetailView::insetForSectionAtIndex(ui::CollectionView&, int64_t section) {
  return section == 0 ? cg::EdgeInsets{15, 20, 10, 20} : cg::EdgeInsets{0, 0, 0, 0};
}

std::optional<cg::Size> JQIMGroupDetailView::referenceSizeForFooterInSection(ui::CollectionView&, int64_t section) {
  const double width = bounds().width();
  if (section == 0) return cg::Size(width, 40);
  return cg::Size(width, 55.0 * static_cast<double>(tbDataSource_.size()) + 100);
}

void JQIMGroupDetailView::didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& ip) {
  const int64_t count = static_cast<int64_t>(dataSource_.size());
  // Without a room the count is 0, so past this check there is a room and a valid index.
  if (ip.section != 0 || ip.item() < 0 || ip.item() >= count) return;
  view.deselectItemAtIndexPath(ip);
  // Raised from the tile, so the event climbs through this view to the screen.
  auto tile = view.cellForItemAtIndexPath(ip);
  ui::Responder& from = tile ? static_cast<ui::Responder&>(*tile) : static_cast<ui::Responder&>(*this);
  const ns::Value group(std::static_pointer_cast<ns::Object>(room_));
  // The two owner tiles send the room, while a member tile sends that member's own record.
  if (isOwner_ && ip.item() == count - 1) {
    JQIMRouterEvent(from, "JQIMDeleteGroupMembersEvent", group);
  } else if (isOwner_ && ip.item() == count - 2) {
    JQIMRouterEvent(from, "JQIMInviteGroupMembersEvent", group);
  } else {
    JQIMRouterEvent(from, "JQIMGroupClickMemberToChatEvent", dataSource_[static_cast<size_t>(ip.item())]);
  }
}

void JQIMGroupDetailView::toFriendlist() { JQIMRouterEvent(*this, "JQIMGroupToAllUserEvent"); }
