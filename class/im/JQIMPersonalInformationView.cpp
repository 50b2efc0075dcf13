/*
 * Builds the profile's content view and its two-button bar, and turns a friend card into table
 * rows and a header. Both views come from static factories that construct first and wire
 * afterwards, because the wiring needs shared_from_this(). setFriend drives the rest: it stores
 * the card, rebuilds dataSource_, reloads the table and then sizes the header, going through
 * setImpressArray for the types shown with tags. The table callbacks read their rows from
 * dataSource_ alone. Call setIsSelf before setFriend, since the header receives isSelf_ while the
 * card is being applied.
 */
#include "JQIMPersonalInformationView.h"

#include "JQIMColorHelper.h"
#include "JQIMMoreInformationCell.h"
#include "chat/JQIMRouterEvent.h"
#include "JQViewTheme.h"
#include "ui/Window.h"

// dial_ and send_ are weak, so the view tree has to hold both buttons: each is added as a subview
// before its local pointer goes away.
JQIMPersonalBottomView::JQIMPersonalBottomView() : ui::View(cg::Rect(0, 0, 375, 60)) {
  setBackgroundColor(cg::Color::white());
  auto dial = std::make_shared<ui::Button>();
  dial->setTitle(std::string("拨打电话"), ui::ControlStateNormal);
  dial->setTitleColor(cg::Color::darkGray(), ui::ControlStateNormal);
  dial->titleLabel()->setFont(cg::Font::systemFont(16));
  addSubview(dial);
  auto send = std::make_shared<ui::Button>();
  send->setTitle(std::string("发送消息"), ui::ControlStateNormal);
  send->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  send->titleLabel()->setFont(cg::Font::systemFont(16));
  addSubview(send);
  dial_ = dial;
  send_ = send;
}

std::shared_ptr<JQIMPersonalBottomView> JQIMPersonalBottomView::personalBottomView() {
  auto v = std::make_shared<JQIMPersonalBottomView>();
  v->awakeFromNib();
  return v;
}

// Cannot be called from the constructor, as shared_from_this() works only once a shared_ptr owns
// the view. The tap handlers capture a weak pointer, so a button held by this view does not keep
// the view alive in a cycle.
void JQIMPersonalBottomView::awakeFromNib() {
  std::weak_ptr<JQIMPersonalBottomView> weak = std::static_pointer_cast<JQIMPersonalBottomView>(shared_from_this());
  if (auto dial = dial_.lock()) {
    dial->layer()->setBorderWidth(1);
    dial->layer()->setBorderColor(cg::Color::gray());
    dial->layer()->setCornerRadius(5);
    dial->setClipsToBounds(true);
    dial->addTarget(
        this,
        [weak](ui::Control&, const ui::Event*) {
          if (auto self = weak.lock()) self->dialPhoneButtonClicck();
        },
        ui::ControlEventTouchUpInside);
  }
  if (auto send = send_.lock()) {
    send->layer()->setCornerRadius(5);
    send->setClipsToBounds(true);
    send->setBackgroundColor(JQIMColorHelper::stringToColor(std::string("#1199EE")));
    send->addTarget(
        this,
        [weak](ui::Control&, const ui::Event*) {
          if (auto self = weak.lock()) self->sendMessageBtnClick();
        },
        ui::ControlEventTouchUpInside);
  }
}

void JQIMPersonalBottomView::layoutSubviews() {
  const double W = bounds().width(), H = bounds().height();
  // Three gaps of 15 (left, middle, right) come off the width and the rest is halved. At 375 by
  // 60, w is 165: the buttons span x 15 to 180 and 195 to 360, each 40 high.
  const double w = (W - 45) / 2;
  if (auto dial = dial_.lock()) dial->setFrame(cg::Rect(15, 10, w, H - 20));
  if (auto send = send_.lock()) send->setFrame(cg::Rect(30 + w, 10, w, H - 20));
}

void JQIMPersonalBottomView::sendMessageBtnClick() { JQIMRouterEvent(*this, "JQIMPersonalSendMesBtnClick"); }

void JQIMPersonalBottomView::dialPhoneButtonClicck() { JQIMRouterEvent(*this, "JQIMPersonalDailPhoneBtnClick"); }

std::shared_ptr<JQIMPersonalInformationView> JQIMPersonalInformationView::create(const cg::Rect& frame) {
  auto v = std::make_shared<JQIMPersonalInformationView>(frame);
  v->build();
  return v;
}

void JQIMPersonalInformationView::build() {
  const double W = bounds().width(), H = bounds().height();
  // The lowest 60 points are left to the button bar: with a height of 603 the table gets 543 and
  // the bar starts at y 543.
  table_ = std::make_shared<ui::TableView>(cg::Rect(0, 0, W, H - 60), ui::TableViewStyle::Plain);
  table_->showsVerticalScrollIndicator = false;
  table_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  table_->rowHeight = 55;
  table_->sectionHeaderHeight = 10;
  table_->setTableFooterView(std::make_shared<ui::View>());
  table_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  // The identifier must stay the same as the one cellForRowAtIndexPath dequeues with, and the
  // factory must make the class that method casts to.
  table_->registerClass("Cell", [](const std::string& id) {
    auto cell = std::make_shared<JQIMPersonalInformationCell>(ui::TableViewCellStyle::Default, id);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    return cell;
  });
  header_ = JQIMPersonalInfoHeaderView::personalInfoHeaderView();
  header_->setFrame(cg::Rect(0, 0, W, 90));
  table_->setTableHeaderView(header_);
  addSubview(table_);
  addCssClass(std::static_pointer_cast<ui::View>(table_), ".IMBground");
  bottom_ = JQIMPersonalBottomView::personalBottomView();
  bottom_->setFrame(cg::Rect(0, H - 60, W, 60));
  // On a resize the table takes up the change in height, while the bar keeps its 60 points and
  // stays at the bottom edge.
  bottom_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
  addSubview(bottom_);
  auto self = std::static_pointer_cast<JQIMPersonalInformationView>(shared_from_this());
  table_->setDataSource(self);
  table_->setTableDelegate(self);
}

// Passing true drops the bar and gives its space to the table. Passing false only records the
// flag; it does not put a removed bar back.
void JQIMPersonalInformationView::setIsSelf(bool isSelf) {
  isSelf_ = isSelf;
  if (!isSelf) return;
  bottom_->removeFromSuperview();
  table_->setFrame(bounds());
}

void JQIMPersonalInformationView::setFriend(const std::shared_ptr<JQIMFriend>& card) {
  // Stored before anything else because setupDataWithUniqueType and setImpressArray read friend_,
  // not the argument. A null card is stored too, but the rows and header on screen stay as they
  // were.
  friend_ = card;
  if (!card) return;
  setupDataWithUniqueType(card->uniquetype);
  table_->reloadData();
  switch (card->uniquetype) {
    case 1:
    case 2:
    case 5:
    case 6:
      setImpressArray(card->labels);
      break;
    default:
      // Types without tags get a fresh header at the plain height of 90, so a tag area sized for
      // an earlier card does not linger.
      header_ = JQIMPersonalInfoHeaderView::personalInfoHeaderView();
      header_->setFrame(cg::Rect(0, 0, table_->bounds().width(), 90));
      header_->setIsSelf(isSelf_);
      header_->setFriend(card);
      table_->setTableHeaderView(header_);
  }
}

void JQIMPersonalInformationView::setImpressArray(const std::vector<Item>& tags) {
  impress_ = tags;
  // A throwaway view, never added to the tree, lays the tags out just to learn their height. With
  // a result of 60 the header becomes 60 + 140 = 200 high.
  auto measure = std::make_shared<JQIMPersonImperssView>(
      cg::Rect(0, 0, ui::Screen::mainScreen().bounds().width() - 10, 0));
  measure->setHorizontalSpace(10);
  measure->setVerticalSpace(10);
  const double h = measure->settingLabel(tags, true);
  header_->setFrame(cg::Rect(0, 0, table_->bounds().width(), h + 140));
  // Set again after the frame change, so that the table works with the header's new height.
  table_->setTableHeaderView(header_);
  header_->setImpressHeight(h);
  header_->setFriend(friend_);
  header_->setImpressArray(tags, isSelf_);
}

// Replaces the rows but does not reload the table; setFriend does that right after. Without a
// friend it does nothing.
void JQIMPersonalInformationView::setupDataWithUniqueType(int64_t uniquetype) {
  if (!friend_) return;
  const JQIMFriend& f = *friend_;
  auto row = [](const char* title, const std::string& value) { return JQIMSettingItem::initWithTitle(title, value); };
  switch (uniquetype) {
    case 1:
    case 5:
      dataSource_ = {{row("电话", f.telephone), row("员工编号", f.staffno), row("一般证券业务证书编号", f.rcertificatenumber)},
                     {row("营销人员角色", f.personnelrole), row("营业部名称", f.deptname), row("执业地域范围", f.regionrange)}};
      break;
    case 2:
    case 6:
      dataSource_ = {{row("营业部", f.adviserdept), row("学历", f.education), row("电话", f.telephone)},
                     {row("执业岗位", f.professionalpost), row("从业年限", f.workinglife),
                      row("执业证书编号", f.certificatenumber)}};
      break;
    case 4:
      dataSource_ = {{row("性别", f.sex), row("电话", f.telephone)},
                     {row("签约时间", f.signingtime), row("签约级别", f.customerlevel),
                      row("投资风格类型", f.customerrisktype), row("开户日期", f.dateofaccount),
                      row("开户营业部", f.customerdept)}};
      break;
    case 3:
      dataSource_ = {{row("性别", f.sex), row("电话", f.telephone)},
                     {row("签约时间", f.signingtime), row("开户日期", f.dateofaccount), row("开户营业部", f.customerdept)}};
      break;
    default:
      break;
  }
}

int64_t JQIMPersonalInformationView::numberOfSectionsInTableView(ui::TableView&) {
  return static_cast<int64_t>(dataSource_.size());
}

int64_t JQIMPersonalInformationView::numberOfRowsInSection(ui::TableView&, int64_t section) {
  // An index outside the sections gives 0 rows. With type 4, section 0 has 2 rows, section 1 has 5
  // and section 2 yields 0.
  if (section < 0 || section >= static_cast<int64_t>(dataSource_.size())) return 0;
  return static_cast<int64_t>(dataSource_[static_cast<size_t>(section)].size());
}

ui::TableViewCellPtr JQIMPersonalInformationView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMPersonalInformationCell>(table.dequeueReusableCellWithIdentifier("Cell", ip));
  if (!cell) return std::make_shared<ui::TableViewCell>();
  // Both indexes are checked while still signed: -1 cast to size_t would turn into a huge index.
  if (ip.section >= 0 && ip.section < static_cast<int64_t>(dataSource_.size())) {
    const auto& rows = dataSource_[static_cast<size_t>(ip.section)];
    if (ip.row >= 0 && ip.row < static_cast<int64_t>(rows.size())) cell->setItem(rows[static_cast<size_t>(ip.row)]);
  }
  return cell;
}
