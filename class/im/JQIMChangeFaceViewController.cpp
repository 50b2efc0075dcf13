/*
 * Lets the login user choose a head picture, preview it in a single table row and upload it. The
 * chosen photo is held in seleteimage_: the photo source's callback sets it, buildData copies it
 * into the row's model, and saveFace sends it. Choosing only refreshes the preview; the upload
 * runs from the button in the table's footer. viewDidLoad must have run before either path,
 * because both use the table or layerUtils_ without testing for null.
 */
#include "JQIMChangeFaceViewController.h"

#include "JQIMAccountStyle1TableViewCell.h"
#include "JQIMManager.h"
#include "JQIMRecords.h"
#include "JQUIHelper.h"
#include "ui/Window.h"

// The title before the bar first shows the screen.
JQIMChangeFaceViewController::JQIMChangeFaceViewController() { navigationItem()->title = "更换头像"; }

JQIMChangeFaceViewController::~JQIMChangeFaceViewController() = default;

void JQIMChangeFaceViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  edgesForExtendedLayout = ui::RectEdgeNone;
  // buildUI comes first because reloadData needs the table, and buildData before reloadData so
  // that the row has its model.
  buildUI();
  buildData();
  tableView_->reloadData();
  layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
}

void JQIMChangeFaceViewController::buildUI() {
  tableView_ = std::make_shared<ui::TableView>(cg::Rect(cg::Point(0, 0), view()->bounds().size),
                                               ui::TableViewStyle::Grouped);
  auto self = std::dynamic_pointer_cast<JQIMChangeFaceViewController>(sharedSelf());
  tableView_->setDataSource(self);
  tableView_->setTableDelegate(self);
  // footView() creates the footer and, through confimeBtn(), the button inside it on this first
  // call.
  tableView_->setTableFooterView(footView());
  view()->setBackgroundColor(JQUIHelper::colorWithHexString("#444a5a"));
  tableView_->setBackgroundColor(JQUIHelper::colorWithHexString("#F7F7F7"));
  view()->addSubview(tableView_);
}

void JQIMChangeFaceViewController::viewWillLayoutSubviews() {
  // A layout pass may come before buildUI has made the table.
  if (tableView_) tableView_->setFrame(cg::Rect(cg::Point(0, 0), view()->bounds().size));
}

const std::shared_ptr<ui::View>& JQIMChangeFaceViewController::footView() {
  if (!footView_) {
    const double width = ui::Screen::mainScreen().bounds().width();
    footView_ = std::make_shared<ui::View>(cg::Rect(0, 0, width, 64));
    footView_->addSubview(confimeBtn());
  }
  return footView_;
}

const std::shared_ptr<ui::Button>& JQIMChangeFaceViewController::confimeBtn() {
  if (!confimeBtn_) {
    const double width = ui::Screen::mainScreen().bounds().width();
    // On a screen 375 wide the button is 355 wide with a margin of 10 on each side. It ends at 20
    // + 40 = 60, inside the footer's height of 64.
    confimeBtn_ = std::make_shared<ui::Button>(cg::Rect(10, 20, width - 20, 40));
    confimeBtn_->setBackgroundColor(JQUIHelper::colorWithHexString("#26aee1"));
    confimeBtn_->setTitle(std::string("确认"), ui::ControlStateNormal);
    confimeBtn_->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
    confimeBtn_->layer()->setCornerRadius(5);
    confimeBtn_->setClipsToBounds(true);
    confimeBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) { saveFace(); }, ui::ControlEventTouchUpInside);
  }
  return confimeBtn_;
}

// Makes a fresh model each time and doesn't touch the table, so a caller has to reload it
// afterwards. With no login user the picture address is empty; until a photo is chosen imageDta is
// null.
void JQIMChangeFaceViewController::buildData() {
  auto user = JQIMManager::shareInstance()->loginUser();
  auto head = std::make_shared<JQIMAccountModel>();
  head->lefttitle = "头像";
  head->rightimagename = user ? JQIMAccountHeadURL(*user) : std::string();
  head->imageDta = seleteimage_;
  // One section holding one row.
  dataSource_ = {{head}};
}

const std::shared_ptr<JQIMHeadPhotoSource>& JQIMChangeFaceViewController::photoSource() {
  if (!photoSource_) {
    // This object owns the photo source, which holds the callbacks. A strong reference in them
    // would form a cycle and the screen would never be freed.
    std::weak_ptr<JQIMChangeFaceViewController> weak =
        std::dynamic_pointer_cast<JQIMChangeFaceViewController>(sharedSelf());
    photoSource_ = std::make_shared<JQIMHeadPhotoSource>(
        weak,
        [weak](const std::string& text) {
          if (auto self = weak.lock()) self->layerUtils_->showTip(text);
        },
        [weak](const cg::ImagePtr& photo) {
          auto self = weak.lock();
          if (!self) return;
          // The photo is stored first, since buildData reads it from the member; the reload then
          // shows the new model.
          self->seleteimage_ = photo;
          self->buildData();
          self->tableView_->reloadData();
        });
  }
  return photoSource_;
}

void JQIMChangeFaceViewController::uploadImage() { photoSource()->showSheet(view().get()); }

void JQIMChangeFaceViewController::saveFace() {
  // The loading display starts before the check for a photo, so each way out has to end it: the
  // early return, the success callback and the failure callback.
  layerUtils_->showLoading(true, std::string("正在上传..."));
  if (!seleteimage_) {
    layerUtils_->showLoading(false);
    layerUtils_->showTip("上传失败,请选择图片后重试");
    return;
  }
  std::weak_ptr<JQIMChangeFaceViewController> weak =
      std::dynamic_pointer_cast<JQIMChangeFaceViewController>(sharedSelf());
  // The callbacks hold the screen weakly: if it is closed during the upload, the outcome is not
  // shown. seleteimage_ is left set by both outcomes, so another press sends the same photo
  // without choosing again.
  JQIMManager::shareInstance()->utilImpl()->uploadUserHeadImage(
      seleteimage_,
      [weak](const std::string&) {
        if (auto self = weak.lock()) {
          self->layerUtils_->showLoading(false);
          self->layerUtils_->showTip("上传成功");
        }
      },
      nullptr,
      [weak](const std::string&) {
        if (auto self = weak.lock()) {
          self->layerUtils_->showLoading(false);
          self->layerUtils_->showTip("上传失败");
        }
      });
}

int64_t JQIMChangeFaceViewController::numberOfSectionsInTableView(ui::TableView&) {
  return static_cast<int64_t>(dataSource_.size());
}

int64_t JQIMChangeFaceViewController::numberOfRowsInSection(ui::TableView&, int64_t section) {
  // A section outside the data has no rows, and the table has no sections at all until buildData
  // has run.
  if (section < 0 || section >= static_cast<int64_t>(dataSource_.size())) return 0;
  return static_cast<int64_t>(dataSource_[static_cast<size_t>(section)].size());
}

ui::TableViewCellPtr JQIMChangeFaceViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = JQIMAccountStyle1TableViewCell::cellWithTableView(table);
  // Both indexes are checked before the model is fetched. For one out of range the cell is
  // returned without a model being set, so the table still gets a valid cell.
  if (ip.section >= 0 && ip.section < static_cast<int64_t>(dataSource_.size())) {
    const auto& rows = dataSource_[static_cast<size_t>(ip.section)];
    if (ip.row >= 0 && ip.row < static_cast<int64_t>(rows.size())) cell->setDatamodle(rows[static_cast<size_t>(ip.row)]);
  }
  return cell;
}

// The index is ignored because the table has a single row.
void JQIMChangeFaceViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { uploadImage(); }
