/*
 * Shows the options of kvxFuctionListObj as a table and writes changes back to it. A static list
 * pairs the row texts with member pointers to getters and setters; loadFuction turns it into
 * ayData_, dictionaries holding the current values as text, and cellForRowAtIndexPath hands these
 * to the cells. A cell creates its control during layout and reports a change to the screen, which
 * finds the setter again through the cell's row index. That index is a position in both
 * fuctionRows and ayData_, so the two must keep the same order.
 */
#include "kvxFuctionViewController.h"

#include "foundation/Text.h"
#include "kvxFuctionListObj.h"
#include "kvxSelector.h"

namespace {

using Obj = kvxFuctionListObj;

// One row: title, description, and the option it shows (a switch, or a segment with its
// choices).
struct FuctionRow {
  // A row fills either get and set or getStyle, setStyle and choices. The unused pointers are
  // null, and a null get is what marks a segment row.
  const char* title;
  const char* desc;
  bool (Obj::*get)() const;
  void (Obj::*set)(bool);
  int32_t (Obj::*getStyle)() const;
  void (Obj::*setStyle)(int32_t);
  std::vector<const char*> choices;
};

FuctionRow sw(const char* t, const char* d, bool (Obj::*g)() const, void (Obj::*s)(bool)) {
  return {t, d, g, s, nullptr, nullptr, {}};
}

// The position in this list is the row index on the screen. OnSegment handles indexes 2 and 3, so
// the two segment rows must stay third and fourth, and the number of entries has to match
// kRowCount, 22.
const std::vector<FuctionRow>& fuctionRows() {
  static const std::vector<FuctionRow> rows = {
      sw("全球市场国旗显示", "全球市场对应国家国旗", &Obj::bShowCountryFlag, &Obj::setBShowCountryFlag),
      sw("列表背景渐变", "自选股列表根据价格变动,背景色渐变效果", &Obj::bUserCellColorFlush, &Obj::setBUserCellColorFlush),
      {"报价显示风格", "报价显示风格，固定、可伸缩、及其他展示风格", nullptr, nullptr, &Obj::nQuoteShowStyle,
       &Obj::setNQuoteShowStyle, {"默认", "伸缩", "其他"}},
      {"五档标价显示位置", "五档，明细等在分时界面的显示位置", nullptr, nullptr, &Obj::nWuDangPosition,
       &Obj::setNWuDangPosition, {"右侧", "下方"}},
      sw("个股详情截图分享", "个股详情界面可进行截图分享好友操作", &Obj::bSharePic, &Obj::setBSharePic),
      sw("股票叠加", "个股支持股票叠加显示查看", &Obj::bStockOverlay, &Obj::setBStockOverlay),
      sw("分价量表", "是否显示分价量表", &Obj::bSupportFenJia, &Obj::setBSupportFenJia),
      sw("5日分时", "是否支持5日分时", &Obj::bShowFiveTrend, &Obj::setBShowFiveTrend),
      sw("重力感应", "个股详情界面是否支持重力感应", &Obj::bUserOrientation, &Obj::setBUserOrientation),
      sw("AH股显示", "是否显示对应AH股数据", &Obj::bShowAH, &Obj::setBShowAH),
      sw("股转显示", "是否显示对应股转信息", &Obj::bShowGZ, &Obj::setBShowGZ),
      sw("港股冷静期", "港股VCM、CAS状态显示", &Obj::bShowHKCASVCM, &Obj::setBShowHKCASVCM),
      sw("快速委托", "是否支持快速委托,需要H5配合使用", &Obj::bShowQuickTrade, &Obj::setBShowQuickTrade),
      sw("快速委托区分市场", "快速委托根据市场及股票属性区分显示", &Obj::bShowBuyWithStockProp,
         &Obj::setBShowBuyWithStockProp),
      sw("多帐户", "支持多帐户登录操作(需重启软件)", &Obj::bShowMultiAccount, &Obj::setBShowMultiAccount),
      sw("资讯中心新版", "资讯中心使用原生+H5的风格处理(需重启软件)", &Obj::bNativeInfoCenter, &Obj::setBNativeInfoCenter),
      sw("五档标题背景色", "买卖5档文字标题显示背景色", &Obj::bHQWuDangBackColor, &Obj::setBHQWuDangBackColor),
      sw("五档买卖力度显示", "买卖5档买卖力度对比显示", &Obj::bHQWuDangVolumeRate, &Obj::setBHQWuDangVolumeRate),
      sw("画线功能", "K线界面手动画线功能", &Obj::bTechDrawLine, &Obj::setBTechDrawLine),
      sw("持仓线显示", "分时K线界面持仓线显示", &Obj::bShowChiCangLine, &Obj::setBShowChiCangLine),
      sw("标的股显示", "个股期权标的信息显示在报价头", &Obj::bShowGGQQBDStock, &Obj::setBShowGGQQBDStock),
      sw("进度条显示", "请求显示进度框", &Obj::bShowProgress, &Obj::setBShowProgress),
  };
  return rows;
}

}  // namespace

// A null type becomes an empty string, which layoutSubviews takes as a cell without a control.
kvxFuctionTableCell::kvxFuctionTableCell(const std::string& reuseIdentifier, const ns::Value& type, ns::Value content)
    : ui::TableViewCell(ui::TableViewCellStyle::Subtitle, reuseIdentifier),
      nsType(type.isNull() ? std::string() : type.stringValue()),
      dataContent(std::move(content)) {}

// Can run many times for one cell: the control is created on the first pass, while its frame and
// value are set again on each pass from dataContent.
void kvxFuctionTableCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  if (nsType.empty()) return;
  const cg::Rect b = bounds();
  if (ns::equalsIgnoreCase(nsType, "switch")) {
    if (!switch_) {
      switch_ = std::make_shared<ui::Switch>();
      switch_->setTag(kvxFuctionSwitchTag);
      switch_->addTarget(
          this,
          [this](ui::Control& c, const ui::Event*) {
            // The cell holds its screen weakly, so a change that comes after the screen is gone
            // does nothing.
            if (auto d = kvxDelegate.lock()) d->OnSwitch(static_cast<ui::Switch&>(c), *this);
          },
          ui::ControlEventValueChanged);
      addSubview(switch_);
    }
    // Leaves 5 points at the right edge and centres vertically: a cell 320 wide and 50 high puts
    // the switch at x 255, y 5.
    switch_->setFrame(cg::Rect(b.size.width - 65, b.origin.y + (b.size.height - 40) * 0.5, 60, 40));
    switch_->setOn(dataContent.isText() && ns::textIntValue(dataContent.text()) > 0);
  } else if (ns::equalsIgnoreCase(nsType, "segment")) {
    if (!segment_) {
      segment_ = std::make_shared<ui::SegmentedControl>();
      segment_->setTag(kvxFuctionSegmentTag);
      segment_->addTarget(
          this,
          [this](ui::Control& c, const ui::Event*) {
            if (auto d = kvxDelegate.lock()) d->OnSegment(static_cast<ui::SegmentedControl&>(c), *this);
          },
          ui::ControlEventValueChanged);
      addSubview(segment_);
    }
    // The same 5 point margin with a wider control: in a 320 by 50 cell it sits at x 195, y 10.
    segment_->setFrame(cg::Rect(b.size.width - 125, b.origin.y + (b.size.height - 30) * 0.5, 120, 30));
    // Emptied first, or each layout pass would add the choices once more. The selection is set
    // after the titles are in, when the index has a segment to refer to.
    segment_->removeAllSegments();
    if (dataContent.isDictionary()) {
      size_t i = 0;
      for (const auto& title : dataContent["data"].array()) segment_->insertSegment(title.stringValue(), i++, false);
      segment_->setSelectedSegmentIndex(ns::textIntValue(dataContent["index"].stringValue()));
    }
  }
}

void kvxFuctionViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void kvxFuctionViewController::LoadLayoutView() {
  setTitle("功能列表");
  onSetKvxTitleView(std::string("功能列表"), 1);
  loadFuction();
  cg::Rect b = kvxBounds();
  // The table starts below the title bar if there is one, and its height can't go below zero when
  // the bar reaches past the bounds.
  double top = kvxTitleView() ? kvxTitleView()->frame().maxY() : b.origin.y;
  cg::Rect frame(b.origin.x, top, b.size.width, std::max(0.0, b.maxY() - top));
  // The table is created once; a later call only gives it the new frame and reloads the rows that
  // loadFuction has just rebuilt.
  if (!tableView_) {
    tableView_ = std::make_shared<ui::TableView>(frame, ui::TableViewStyle::Plain);
    auto self = std::static_pointer_cast<kvxFuctionViewController>(shared_from_this());
    tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    kvxBaseView()->addSubview(tableView_);
  }
  tableView_->setFrame(frame);
  tableView_->reloadData();
}

void kvxFuctionViewController::loadFuction() {
  auto obj = kvxFuctionListObj::getShareInstance();
  // Cleared first so that a repeated call replaces the rows instead of appending a second set.
  ayData_.clear();
  for (const auto& r : fuctionRows()) {
    ns::Dictionary row{{"kvxTitle", ns::Value(r.title)}, {"kvxDesc", ns::Value(r.desc)}};
    if (r.get) {
      row.set("kvxCellType", ns::Value("switch"));
      // Values travel as text because the cell parses them: "1" is on, "0" is off. A segment row
      // carries a dictionary with its titles under "data" and the chosen position under "index".
      row.set("kvxCellTypeContent", ns::Value(((*obj).*r.get)() ? "1" : "0"));
    } else {
      ns::Array data;
      for (const char* c : r.choices) data.push_back(ns::Value(c));
      row.set("kvxCellType", ns::Value("segment"));
      row.set("kvxCellTypeContent", ns::Value(ns::Dictionary{{"data", ns::Value(data)},
                                                             {"index", ns::Value(std::to_string(((*obj).*r.getStyle)()))}}));
    }
    ayData_.push_back(ns::Value(row));
  }
}

int64_t kvxFuctionViewController::numberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(ayData_.size());
}

ui::TableViewCellPtr kvxFuctionViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  // An index outside the rows gets a plain empty cell, so the table still receives a valid object.
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(ayData_.size())) return std::make_shared<ui::TableViewCell>();
  const ns::Value& row = ayData_[static_cast<size_t>(ip.row)];
  // A new cell is made for each request, so no control or value from another row can show up in
  // it.
  auto cell = std::make_shared<kvxFuctionTableCell>("cellIndex", row["kvxCellType"], row["kvxCellTypeContent"]);
  cell->kvxDelegate = std::static_pointer_cast<kvxFuctionViewController>(shared_from_this());
  // OnSwitch and OnSegment find the option through this number; left at its default 0, a change
  // would go to the first row.
  cell->nRowIndex = ip.row;
  cell->textLabel()->setText(row["kvxTitle"].stringValue());
  if (auto* detail = cell->detailTextLabel()) {
    detail->setText(row["kvxDesc"].stringValue());
    detail->setTextColor(cg::Color::darkGray());
  }
  return cell;
}

void kvxFuctionViewController::OnSwitch(ui::Switch& control, kvxFuctionTableCell& cell) {
  auto obj = kvxFuctionListObj::getShareInstance();
  const auto& rows = fuctionRows();
  if (cell.nRowIndex >= 0 && cell.nRowIndex < static_cast<int64_t>(rows.size()))
    if (const auto& r = rows[static_cast<size_t>(cell.nRowIndex)]; r.set) ((*obj).*r.set)(control.isOn());
  // Layout sets the switch from dataContent, so without this line the next pass would put it back
  // to its old state.
  cell.dataContent = ns::Value(control.isOn() ? "1" : "0");
  obj->Save();
}

void kvxFuctionViewController::OnSegment(ui::SegmentedControl& control, kvxFuctionTableCell& cell) {
  auto obj = kvxFuctionListObj::getShareInstance();
  const auto& rows = fuctionRows();
  // These are the two rows with a setStyle; in the switch rows that pointer is null and must not
  // be called. Choosing "下方" in row 3 passes 1 to setNWuDangPosition.
  if (cell.nRowIndex == 2 || cell.nRowIndex == 3) {
    const auto& r = rows[static_cast<size_t>(cell.nRowIndex)];
    ((*obj).*r.setStyle)(static_cast<int32_t>(control.selectedSegmentIndex()));
    if (cell.dataContent.isDictionary()) {
      // Works on a copy of the dictionary and stores it back, so the titles stay and only the
      // index changes for the next layout.
      ns::Dictionary d = cell.dataContent.dictionary();
      d.set("index", ns::Value(std::to_string(control.selectedSegmentIndex())));
      cell.dataContent = ns::Value(d);
    }
  }
  obj->Save();
}

void kvxRegisterFuctionViewController() {
  // Registers a factory under the class name, so the screen can be created from its name as text.
  kvxRegisterClass("kvxFuctionViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxFuctionViewController>(); });
}
