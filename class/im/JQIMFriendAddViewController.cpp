/*
 * Builds the add-friend screen: a search bar over a two-row table, with a results overlay and a QR
 * card layer that fades over both. loadView makes the bar first, because the table and the overlay
 * are placed below its frame. The overlay is registered with the engine when the screen appears
 * and taken off when it has disappeared. The header's button leads to showQRCode, which builds the
 * card on first use and keeps it for later shows. Callbacks that can outlast the screen hold it
 * weakly.
 */
#include "JQIMFriendAddViewController.h"

#include <algorithm>

#include "JQIMAddContactViewController.h"
#include "chat/JQIMChatScreens.h"
#include "JQIMColorHelper.h"
#include "JQIMHelper.h"
#include "JQIMManager.h"
#include "JQIMQRScanViewController.h"
#include "JQIMSDKHelper.h"
#include "JQIMSourceHelper.h"
#include "JQViewTheme.h"
#include "chat/UIImageJQIMQRCode.h"
#include "kits/WebImage.h"
#include "ui/Gesture.h"

JQIMFriendAddViewController::JQIMFriendAddViewController() : resultSource_(JQIMHelper::getFriensAddItems()) {
  navigationItem()->title = "添加好友";
  JQIMSetBackItem(*this);
}

std::shared_ptr<JQIMSearchBar> JQIMFriendAddViewController::searchBar() {
  // The member is weak, so until the bar has a superview only the returned pointer keeps it alive;
  // loadView holds that pointer in a local until it adds the bar.
  if (auto bar = searchBar_.lock()) return bar;
  auto bar = std::make_shared<JQIMSearchBar>(cg::Rect(0, 0, view()->bounds().width(), 44));
  bar->setDelegate(std::dynamic_pointer_cast<ui::SearchBarDelegate>(sharedSelf()));
  bar->setPlaceholder("输入要查找的好友");
  bar->setTextFieldBackgroudColor(cg::Color::white());
  // After the field's colour, which clears the bar: the bar's own grey stays behind 取消
  // (the screen's blue would swallow its blue title).
  bar->setBackgroundColor(JQIMColorHelper::stringToColor(std::string("#EFEFF4")).value_or(cg::Color::white()));
  bar->followSkin();
  searchBar_ = bar;
  return bar;
}

void JQIMFriendAddViewController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("");
  auto bar = searchBar();
  const double barH = bar->frame().height();
  // With a 667 high view and a 44 high bar the table gets 667 - 44 - 64 = 559; the max keeps a
  // very low view from giving a negative height.
  const cg::Rect tableFrame(0, barH, view()->bounds().width(), std::max(0.0, view()->bounds().height() - barH - 64));
  searchViewResultCtl_ =
      JQIMFriendSearchViewController::initWithFrame(cg::Rect(0, barH, tableFrame.width(), tableFrame.height()), bar);
  searchViewResultCtl_->setIsShowBottomBorder(false);
  view()->addSubview(bar);
  tableView_ = std::make_shared<ui::TableView>(tableFrame, ui::TableViewStyle::Grouped);
  auto self = std::dynamic_pointer_cast<JQIMFriendAddViewController>(sharedSelf());
  tableView_->setDataSource(self);
  tableView_->setTableDelegate(self);
  addCssClass(tableView_, ".IMBground");
  tableView_->setTableFooterView(std::make_shared<ui::View>());
  tableView_->rowHeight = 55;
  tableView_->separatorColor = JQIMColorHelper::stringToColor(std::string("#cccccc")).value_or(cg::Color::lightGray());
  tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  view()->addSubview(tableView_);
}

void JQIMFriendAddViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  auto im = JQIMManager::shareInstance();
  // Taking the overlay off first keeps it to one registration when the screen appears twice
  // without a disappearance in between.
  im->unRegisterDelegate(searchViewResultCtl_.get());
  im->registerDelegate(searchViewResultCtl_);
}

void JQIMFriendAddViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  JQIMManager::shareInstance()->unRegisterDelegate(searchViewResultCtl_.get());
}

int64_t JQIMFriendAddViewController::numberOfRowsInSection(ui::TableView&, int64_t) {
  return resultSource_ ? resultSource_->itemsCount() : 0;
}

ui::TableViewCellPtr JQIMFriendAddViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = table.dequeueReusableCellWithIdentifier("cell");
  // Fonts, classes and the line are set only on a new cell; a reused one still carries them, and
  // adding the line again would stack views.
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cell");
    cell->accessoryType = ui::TableViewCellAccessoryType::DisclosureIndicator;
    cell->contentView()->setTag(ip.row);
    addCssClass(cell, ".IMCellBground");
    addCssClass(std::static_pointer_cast<ui::Label>(cell->textLabel()->shared_from_this()), ".IMListTitle");
    cell->textLabel()->setFont(cg::Font::systemFont(15.5));
    // The line ends at 54.5 + 0.5 = 55, the bottom edge of the row, and stands in for the table's
    // own separators, which loadView turns off.
    auto line = std::make_shared<ui::View>(cg::Rect(0, 54.5, table.bounds().width(), 0.5));
    line->setBackgroundColor(cg::Color::gray());
    line->setAlpha(0.4);
    cell->contentView()->addSubview(line);
  }
  if (auto item = resultSource_ ? resultSource_->itemAtIndex(ip.row) : nullptr) {
    cell->textLabel()->setText(item->title());
    addCssClass(std::static_pointer_cast<ui::ImageView>(cell->imageView()->shared_from_this()), item->cssClass());
  }
  return cell;
}

ui::ViewPtr JQIMFriendAddViewController::viewForHeaderInSection(ui::TableView& table, int64_t) {
  // Kept after the first call, so its layout follows the table width of that call.
  if (header_) return header_;
  const double W = table.bounds().width();
  header_ = std::make_shared<ui::View>(cg::Rect(0, 0, W, 40));
  addCssClass(header_, ".IMBground");
  // On a 375 wide table the label starts at 152.5 - 20 = 132.5 and ends at 202.5; the button then
  // takes 207.5 to 237.5. The shift to the left makes room for it.
  auto label = std::make_shared<ui::Label>(cg::Rect((W - 70) / 2 - 20, 0, 70, 30));
  label->setBackgroundColor(cg::Color::clear());
  label->setFont(cg::Font::systemFont(14));
  label->setTextColor(cg::Color::gray());
  label->setText("我的二维码");
  header_->addSubview(label);
  auto button = std::make_shared<ui::Button>(cg::Rect(label->frame().maxX() + 5, 0, 30, 30));
  addCssClass(button, ".IMIconQrcode1");
  // The controller owns the header and the header owns the button, so a strong capture here would
  // be a cycle that keeps the screen alive.
  std::weak_ptr<JQIMFriendAddViewController> weak = std::static_pointer_cast<JQIMFriendAddViewController>(sharedSelf());
  button->addTarget(
      this,
      [weak](ui::Control&, const ui::Event*) {
        if (auto s = weak.lock()) s->showQRCode();
      },
      ui::ControlEventTouchUpInside);
  header_->addSubview(button);
  return header_;
}

void JQIMFriendAddViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  std::weak_ptr<JQIMFriendAddViewController> weak = std::static_pointer_cast<JQIMFriendAddViewController>(sharedSelf());
  // Rows are told apart by index alone, so the order of the items in resultSource_ must stay
  // contacts first, scanner second.
  if (ip.row == 0) {
    JQIMAddContactViewController::addressBookIsAuthorized([weak](bool ok) {
      // The answer can come after the screen is gone; then, or when access is refused, nothing is
      // pushed.
      auto s = weak.lock();
      if (!ok || !s) return;
      if (auto* nav = s->navigationController())
        nav->pushViewController(std::make_shared<JQIMAddContactViewController>(), true);
    });
  } else if (ip.row == 1) {
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<JQIMQRScanViewController>(), true);
  }
}

// Needs qrImageView_, so qrview() calls it only after making that view. It runs once with the
// default head and again for a downloaded one, replacing the whole image each time.
void JQIMFriendAddViewController::drawCode(const cg::ImagePtr& logo) {
  const std::string name = JQIMSDKHelper::getLoginUserName().value_or("");
  qrImageView_->setImage(qrImageWithContent(name, logo, 200, 0, 0, 0));
}

const std::shared_ptr<ui::View>& JQIMFriendAddViewController::qrview() {
  if (qrview_) return qrview_;
  const cg::Rect all = view()->bounds();
  qrview_ = std::make_shared<ui::View>(all);
  auto dim = std::make_shared<ui::View>(cg::Rect(0, 0, all.width(), all.height()));
  dim->setBackgroundColor(cg::Color::black());
  dim->setAlpha(0.5);
  qrview_->addSubview(dim);
  auto card = std::make_shared<ui::View>(cg::Rect((all.width() - 250) / 2, (all.height() - 250) / 2, 250, 250));
  card->setBackgroundColor(cg::Color::white());
  card->layer()->setCornerRadius(5);
  qrview_->addSubview(card);
  // The code sits at x 25, y 20 in the 250 card, so it ends at y 220 and the 20 high tip below it
  // still fits.
  qrImageView_ = std::make_shared<ui::ImageView>(cg::Rect(250.0 / 2 - 100, 250.0 / 2 - 105, 200, 200));
  card->addSubview(qrImageView_);
  // Drawn before the download starts, so the card has a code at once, even when there is no head
  // picture or it never arrives.
  drawCode(JQIMSourceHelper::getImage("im_icon_userDefault"));
  if (auto me = JQIMManager::shareInstance()->loginUser(); me && !me->thumbPhotoUrl().empty()) {
    std::weak_ptr<JQIMFriendAddViewController> weak =
        std::static_pointer_cast<JQIMFriendAddViewController>(sharedSelf());
    kits::WebImage::loadImage(me->thumbPhotoUrl(), [weak](cg::ImagePtr image, const std::string& error) {
      auto s = weak.lock();
      // A failed download keeps the default head in the middle.
      if (s && image && error.empty()) s->drawCode(image);
    });
  }
  auto tip = std::make_shared<ui::Label>(cg::Rect(0, qrImageView_->frame().maxY(), 250, 20));
  tip->setText("扫一扫上面的二维码图案，加我好友");
  tip->setTextColor(cg::Color::gray());
  tip->setFont(cg::Font::systemFont(12));
  tip->setTextAlignment(cg::TextAlignment::Center);
  card->addSubview(tip);
  std::weak_ptr<JQIMFriendAddViewController> weak = std::static_pointer_cast<JQIMFriendAddViewController>(sharedSelf());
  // The recognizer is on the full-size layer, so a tap on the card closes it just as a tap beside
  // it does.
  qrview_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto s = weak.lock()) s->hideQRCode();
  }));
  return qrview_;
}

void JQIMFriendAddViewController::showQRCode() {
  const auto& layer = qrview();
  // Made transparent before it joins the view, so it does not flash at full strength ahead of the
  // fade.
  layer->setAlpha(0);
  if (!layer->superview()) view()->addSubview(layer);
  ui::View::animate(0.25, [layer] { layer->setAlpha(1); });
}

void JQIMFriendAddViewController::hideQRCode() {
  if (!qrview_ || !qrview_->superview()) return;
  // The copy is shared with both blocks, so the layer lives until the fade ends. It leaves its
  // superview only then, and qrview_ keeps it for the next show.
  auto layer = qrview_;
  layer->setAlpha(1);
  ui::View::animate(
      0.25, [layer] { layer->setAlpha(0); }, [layer](bool) { layer->removeFromSuperview(); });
}
