/*
 * Shows the indicator settings pages from a tree of section and row models in ayTableData.
 * setNViewType rebuilds that tree from the parameter sets held by kvxTechSetting, and the table
 * callbacks only read it back by index path. Edit callbacks take the new values from the row
 * models, SaveData writes them into the sets, and CheckDataHasChanged compares them with the
 * defaults. That comparison drives nCanResumeObjData, the state behind the restore button. The
 * view type has to be set before the view loads, because LoadLayoutViews picks the table's editing
 * mode, header and footer from it once.
 */
#include "kvxTechMASettingViewController.h"
#include "kvxTechDefaults.h"
#include "kvxTechIds.h"

#include <algorithm>

#include "KVXCSystermConfig.h"
#include "device/Device.h"
#include "foundation/NotificationCenter.h"
#include "kvxAppRoutes.h"
#include "kvxHqBaseView.h"
#include "kvxQuoteFormat.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxTechSetting.h"
#include "kvxThemeColor.h"
#include "kvxUIBaseViewDelegate.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIImagePrivate.h"
#include "kvxUITextField.h"
#include "kvxUITextView.h"
#include "kvxUtility.h"

namespace {
constexpr const char* kMAFont = "HelveticaNeue";
// The keys of the price pane's and MACD's sections: their numbers as text.
const std::string kMAKeyPriceMA = std::to_string(kvxTechIdPriceMA);
const std::string kMAKeyMACD = std::to_string(kvxTechIdMACD);
constexpr const char* kMAKeySwitch = "PKLineOpen";
constexpr const char* kMAKeyAdd = "34952";
constexpr const char* kMAKeyAdded = "39321";
// Counts parameter lines only. The section also holds the switch row, so the checks on
// ayRows.size() use kMAMaxLines + 1, that is 6 rows for 5 lines.
constexpr size_t kMAMaxLines = 5;
constexpr double kMACaptionHeaderHeight = 28;

bool maSettingIsPad() { return dev::facts().idiom == dev::InterfaceIdiom::Pad; }

kvxTechCellObjPtr maRow(const std::string& key, uint64_t type) {
  auto r = std::make_shared<kvxTechCellObj>();
  r->nsCellKey = key;
  r->nCellType = type;
  return r;
}

// A parameter row: its working value as text and slider value.
kvxTechCellObjPtr maParamRow(const std::string& key, uint64_t type, int64_t value, kvxTechRange range,
                             const std::string& left, const std::string& right) {
  auto r = maRow(key, type);
  r->nsEditLeft = left;
  r->nsEditRight = right;
  r->nsEditValue = std::to_string(value);
  r->fSlideValue = static_cast<double>(value);
  r->fSlideMinValue = range.least;
  r->fSlideMaxValue = range.most;
  return r;
}

// A section whose header is drawn as a small grey caption. The key may be empty, in which case
// saving, restoring and the change check pass the section by.
kvxTechCellObjPtr maSysHeader(const std::string& key, const std::string& text, double height) {
  auto s = maRow(key, 15);
  s->bSysHeader = true;
  s->nsHeaderText = text;
  s->fHeaderHeight = height;
  return s;
}

int64_t maNumber(const std::string& text) { return ns::textIntegerValue(text); }

std::shared_ptr<kvxTechMASettingViewController> maScreenOf(ns::Object& self) {
  return std::dynamic_pointer_cast<kvxTechMASettingViewController>(self.shared_from_this());
}

// Lets the screen be created and given its view type by name. The selector's argument arrives as a
// generic value, and a call without arguments selects type 0, which loads no sections.
bool maRegisterScreen() {
  kvxRegisterClass("kvxTechMASettingViewController", "UIViewController",
                   [] { return std::make_shared<kvxTechMASettingViewController>(); });
  kvxRegisterSelector("kvxTechMASettingViewController", "setNViewType:", [](ns::Object& self, const ns::Array& a) {
    if (auto vc = maScreenOf(self)) vc->setNViewType(static_cast<uint64_t>(a.empty() ? 0 : a[0].integerValue()));
    return ns::Value();
  });
  return true;
}
}  // namespace

// The function-local static makes the registration run once, however often this is called.
bool kvxTechMASettingViewControllerRegistered() {
  static const bool registered = maRegisterScreen();
  return registered;
}

namespace {
// Runs the registration during static initialisation, so the name is known before any code asks
// for it by name.
[[maybe_unused]] const bool kMASettingScreenClass = kvxTechMASettingViewControllerRegistered();
}  // namespace

// Pushes a new page and returns false when there is no navigation controller to push on. The type
// is set before the push so that the rows and nViewType_ are in place when viewDidLoad lays out
// the table.
bool kvxOpenTechSettingPage(int64_t viewType) {
  auto nav = kvxCurrentNavController();
  if (!nav) return false;
  auto vc = std::make_shared<kvxTechMASettingViewController>();
  vc->setNViewType(static_cast<uint64_t>(viewType));
  vc->hidesBottomBarWhenPushed = true;
  nav->pushViewController(vc, true);
  return true;
}

kvxTechMASettingViewController::kvxTechMASettingViewController() = default;

// The observer blocks capture a raw this, so they must be gone before the object is; a later
// keyboard notification would otherwise call into a destroyed controller.
kvxTechMASettingViewController::~kvxTechMASettingViewController() {
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

std::string kvxTechMASettingViewController::pageTitle() const {
  if (nViewType_ == 2) return "设置";
  if (nViewType_ == 1) return "均线设置";
  return kvxIndicatorName(static_cast<int>(nViewType_));
}

// Rebuilds the whole page from the stored sets, dropping whatever the row models held. It works
// before the view exists too: titleView, rightBtn and tableView are each tested for null, and
// LoadLayoutViews fills in the title and button state later. Page 2 leaves nCanResumeObjData
// alone, so on a new page it stays 0 and the restore button stays hidden.
void kvxTechMASettingViewController::setNViewType(uint64_t type) {
  nViewType_ = type;
  ayTableData.clear();
  if (type == 2) {
    LoadTechObjData();
  } else if (type == 1) {
    LoadTechMASettingData();
  } else {
    LoadZhiBiaoDetail(static_cast<int64_t>(type));
    CheckDataHasChanged();
  }
  if (titleView) titleView->setText(pageTitle());
  updateRestoreButton();
  reload();
}

// --- views ---

void kvxTechMASettingViewController::viewDidLoad() { LoadLayoutViews(); }

// Runs on each appearance, so the navigation bar is hidden again after returning from another
// screen that showed it.
void kvxTechMASettingViewController::viewWillAppear(bool) {
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true);
}

void kvxTechMASettingViewController::LoadLayoutViews() {
  auto root = view();
  const double W = root->bounds().size.width, H = root->bounds().size.height;
  const double status = kvxStatusBarHeight();
  titleBackView = std::make_shared<ui::View>(cg::Rect(0, 0, W, 44 + status));
  titleBackView->setBackgroundColor(kvxThemeBackgroundColorTitle());
  root->addSubview(titleBackView);
  titleView = std::make_shared<ui::Label>(cg::Rect(50, status, W - 100, 44));
  titleView->setFont(cg::Font(kMAFont, 20));
  titleView->setTextColor(cg::Color::white());
  titleView->setTextAlignment(cg::TextAlignment::Center);
  titleView->setAdjustsFontSizeToFitWidth(true);
  titleView->setText(pageTitle());
  root->addSubview(titleView);

  leftBtn = std::make_shared<ui::Button>();
  auto back = imageKvxNamed("KVXnavbarbackbg.png");
  cg::Size bs = back ? back->size() : cg::Size(44, 44);
  // Scales a tall image down to the bar height with its proportions kept: 66 x 88 becomes 33 x 44.
  // The frame below is still at least 44 wide, so a narrow image keeps a full touch area.
  if (bs.height > 44) bs = cg::Size(bs.width * 44 / bs.height, 44);
  leftBtn->setFrame(cg::Rect(0, status, std::max(bs.width, 44.0), 44));
  leftBtn->setImage(back, ui::ControlStateNormal);
  leftBtn->addTarget(this, [this](ui::Control&, const ui::Event*) { OnLeftItemClick(); }, ui::ControlEventTouchUpInside);
  root->addSubview(leftBtn);

  rightBtn = std::make_shared<ui::Button>(cg::Rect(W - 105, status, 100, 44));
  rightBtn->setTitle("恢复默认", ui::ControlStateNormal);
  rightBtn->titleLabel()->setFont(cg::Font(kMAFont, 13));
  rightBtn->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Right;
  rightBtn->addTarget(this, [this](ui::Control&, const ui::Event*) { OnRightItemClick(); }, ui::ControlEventTouchUpInside);
  root->addSubview(rightBtn);
  updateRestoreButton();

  const double top = 44 + status;
  tableView = std::make_shared<ui::TableView>(cg::Rect(0, top, W, H - top), ui::TableViewStyle::Grouped);
  tableView->allowsSelection = false;
  tableView->setBackgroundColor(colorWithKvxRGBStr("243,243,243"));
  tableView->separatorInset = cg::EdgeInsets{0, 0, 0, 0};
  if (nViewType_ == 2) {
    auto head = std::make_shared<ui::Label>(cg::Rect(0, 0, W, 5));
    head->setText(" ");
    head->setTextColor(cg::Color::gray());
    head->setFont(cg::Font(kMAFont, 13));
    tableView->setTableHeaderView(head);
    // The list page stays in editing mode for good, which is what allows rows to be reordered.
    // Plain selection is off for the table, so a pick needs this separate permission to work while
    // editing.
    tableView->allowsSelectionDuringEditing = true;
    tableView->setEditing(true);
  } else {
    tableView->setTableHeaderView(std::make_shared<ui::View>(cg::Rect(0, 0, W, cg::Font(kMAFont, 13).lineHeight())));
    auto foot = std::make_shared<ui::Label>(cg::Rect(0, 0, W, 30));
    foot->setText("   注：指标说明及用法仅供参考，由此带来的盈亏由投资者自行承担。");
    foot->setTextColor(cg::Color::gray());
    foot->setFont(cg::Font(kMAFont, 13));
    foot->setAdjustsFontSizeToFitWidth(true);
    tableView->setTableFooterView(foot);
  }
  // shared_from_this() yields a base pointer, so it is first cast down to this class and then up
  // to each table interface. The controller must already be owned by a shared_ptr when its view
  // loads.
  auto self = std::static_pointer_cast<kvxTechMASettingViewController>(shared_from_this());
  tableView->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  root->addSubview(tableView);

  auto& nc = ns::NotificationCenter::defaultCenter();
  // Clears earlier registrations first, so running the layout again cannot leave two observers
  // that would each shift the table for one keyboard.
  nc.removeObserver(this);
  nc.addObserver(this, [this](const ns::Notification& n) { keyboardWasShown(n); }, KVX_ShowKeyBoard);
  nc.addObserver(this, [this](const ns::Notification& n) { keyboardWasHidden(n); }, KVX_HideKeyBoard);
  // The table was added last and moves upward when the keyboard shows, so the bar is raised above
  // it. The background goes first, then the title and buttons, or it would cover them.
  root->bringSubviewToFront(titleBackView.get());
  root->bringSubviewToFront(titleView.get());
  root->bringSubviewToFront(leftBtn.get());
  root->bringSubviewToFront(rightBtn.get());
}

// Maps nCanResumeObjData to the button: 0 hides it, 1 shows it enabled in white, 2 shows it dimmed
// and disabled because the values already equal the defaults.
void kvxTechMASettingViewController::updateRestoreButton() {
  if (!rightBtn) return;
  rightBtn->setHidden(nCanResumeObjData < 1);
  rightBtn->setEnabled(nCanResumeObjData == 1);
  rightBtn->setTitleColor(nCanResumeObjData == 1 ? cg::Color::white() : cg::Color::white(1, 0.6), ui::ControlStateNormal);
}

void kvxTechMASettingViewController::reload() {
  if (tableView) tableView->reloadData();
}

// --- pages ---

void kvxTechMASettingViewController::LoadTechObjData() {
  auto ma = maRow("1", 389);
  // The single space matters: numberOfRowsInSection gives a section without child rows one row
  // only when its nsCellText is not empty. With an empty text this entry would vanish.
  ma->nsCellText = " ";
  ma->nsEditLeft = "均线设置";
  ayTableData.push_back(ma);
  auto list = maRow("", 0);
  list->bSysHeader = true;
  list->nsHeaderText = "  指标设置";
  for (int32_t n : GetTechObjArray()) {
    // Combines the common bits with the one from GetTechObjType: 261 | 128 is 389 for an indicator
    // with parameter rows, the same type as the moving-average entry above, and 261 | 64 is 325
    // for the rest of the range.
    auto r = maRow(std::to_string(n), 261 | GetTechObjType(n));
    r->nsEditLeft = n == kvxTechIdVOL ? "VOL" : kvxIndicatorName(n);
    r->nsEditRight = kvxIndicatorLongName(n);
    list->ayRows.push_back(r);
  }
  ayTableData.push_back(list);
}

// Builds the price pane's page in order: the switch with its lines, the add button while there is
// room, then the help text. With the lines hidden only the switch row is listed, so shown stays 0
// and the add button appears, though OnAddMAObj ignores it until the switch is on.
void kvxTechMASettingViewController::LoadTechMASettingData() {
  auto set = kvxTechSetting::getInstance()->techParamSettingFor(kvxTechIdPriceMA);
  auto section = maRow(kMAKeyPriceMA, 14);
  auto sw = maRow(kMAKeySwitch, 17);
  sw->nsEditLeft = "K线均线";
  sw->switchOn = set && !set->bHiddenParam;
  section->ayRows.push_back(sw);
  size_t shown = 0;
  if (set && !set->bHiddenParam) {
    // Bounded by both numbers, since ayParams can be longer than valueNums: deleting a line lowers
    // the count but leaves the old value in the tail.
    for (int32_t i = 0; i < set->valueNums && static_cast<size_t>(i) < set->ayParams.size(); ++i) {
      auto r = maParamRow(std::to_string(i), 14, set->ayParams[static_cast<size_t>(i)],
                          kvxTechSliderRange(kvxTechIdPriceMA, static_cast<size_t>(i)), "", "日均线");
      r->bCanDelete = true;
      section->ayRows.push_back(r);
      ++shown;
    }
  }
  ayTableData.push_back(section);
  if (shown < kMAMaxLines) {
    auto add = maRow(kMAKeyAdd, 0);
    add->nsHeaderText = "添加均线";
    add->bButton = true;
    add->bWithHeader = true;
    ayTableData.push_back(add);
  }
  AddZhiBiaoInfoObj(kvxTechIdPriceMA);
  // Set to 2 first because CheckDataHasChanged only adjusts a state above 0; from 0 the restore
  // button would stay hidden even with changed values.
  nCanResumeObjData = 2;
  CheckDataHasChanged();
}

// Builds one indicator's page and leaves the table empty for a number outside the range. Row keys
// are indexes into the set's ayParams, and the section key is the indicator number; SaveData
// relies on both to find where a value belongs. The caller runs CheckDataHasChanged afterwards to
// settle the restore state.
void kvxTechMASettingViewController::LoadZhiBiaoDetail(int64_t n) {
  if (n < kvxTechIdVOL || n > kvxTechIdBIAS) return;
  auto set = kvxTechSetting::getInstance()->techParamSettingFor(n == kvxTechIdVOL ? kvxTechIdPriceMA : n);
  const size_t count = set ? std::min<size_t>(static_cast<size_t>(std::max(0, set->valueNums)), set->ayParams.size()) : 0;
  const std::string key = std::to_string(n);
  auto param = [&](size_t i) { return set ? set->param(i) : 0; };
  switch (n) {
    case kvxTechIdVOL:
      // This page has no parameter rows, only the help text, so there is nothing to restore and
      // the button is hidden.
      nCanResumeObjData = 0;
      break;
    case kvxTechIdMACD: {
      if (!set) break;
      // The rows appear in the order 1, 2, 0, split over two sections with the same key. Their
      // keys, not their positions, name the parameter, so code that walks this page must go by the
      // key. The third section is a bare caption with an empty key.
      auto diff = maSysHeader(key, "  DIFF:收盘价短期与长期平滑移动平均值的差", 20);
      diff->ayRows.push_back(maParamRow("1", 15, param(1), kvxTechSliderRange(n, 1), "短期", "日"));
      diff->ayRows.push_back(maParamRow("2", 15, param(2), kvxTechSliderRange(n, 2), "长期", "日"));
      auto dea = maSysHeader(key, "  DEA:DIFF的M日平滑移动平均值", 20);
      dea->ayRows.push_back(maParamRow("0", 15, param(0), kvxTechSliderRange(n, 0), "M", "日"));
      auto macd = maSysHeader("", "  MACD:2倍的(DIFF-DEA)", 20);
      macd->bJustHeader = true;
      ayTableData.push_back(diff);
      ayTableData.push_back(dea);
      ayTableData.push_back(macd);
      nCanResumeObjData = 2;
      break;
    }
    case kvxTechIdRSI:
    case kvxTechIdWR:
    case kvxTechIdKDJ: {
      if (!set) break;
      auto s = maRow(key, 14);
      for (size_t i = 0; i < count; ++i)
        s->ayRows.push_back(maParamRow(std::to_string(i), 14, param(i), kvxTechSliderRange(n, i), "", "日"));
      ayTableData.push_back(s);
      nCanResumeObjData = 2;
      break;
    }
    case kvxTechIdBOLL: {
      if (!set) break;
      auto s = maRow(key, 15);
      // Shows at most two rows, since the captions below exist for index 0 and 1 only.
      for (size_t i = 0; i < count && i < 2; ++i)
        s->ayRows.push_back(maParamRow(std::to_string(i), 15, param(i), kvxTechSliderRange(n, i),
                                       i == 0 ? "标准差" : "宽度", i == 0 ? "日" : ""));
      ayTableData.push_back(s);
      nCanResumeObjData = 2;
      break;
    }
    default:
      break;
  }
  AddZhiBiaoInfoObj(n);
}

// Adds the closing help section. Its empty key keeps it out of saving, restoring and the change
// check, and its cell type 0 makes heightForRowAtIndexPath size the row to the text. An empty help
// text leaves just the header.
void kvxTechMASettingViewController::AddZhiBiaoInfoObj(int64_t n) {
  auto info = maRow("", 0);
  info->bWithHeader = true;
  const int number = static_cast<int>(n);
  info->nsHeaderText = n == kvxTechIdPriceMA ? "K线均线指标说明"
                                             : (n == kvxTechIdVOL ? std::string("VOL") : kvxIndicatorName(number)) +
                                                   "(" + kvxIndicatorLongName(number) + ")";
  info->nsCellText = kvxIndicatorHelpText(number);
  ayTableData.push_back(info);
}

uint64_t kvxTechMASettingViewController::GetTechObjType(int64_t n) {
  switch (n) {
    case kvxTechIdMACD:
    case kvxTechIdRSI:
    case kvxTechIdWR:
    case kvxTechIdKDJ:
    case kvxTechIdBOLL: return 128;
    default: return n >= kvxTechIdVOL && n <= kvxTechIdBIAS ? 64 : 0;
  }
}

// --- edits ---

kvxTechCellObjPtr kvxTechMASettingViewController::sectionWithKey(const std::string& key) const {
  for (const auto& s : ayTableData)
    if (s->nsCellKey == key) return s;
  return nullptr;
}

// Saves before popping. For the list page this matters most: dragging rows changes only
// ayTableData, and the new order is stored here.
void kvxTechMASettingViewController::OnLeftItemClick() {
  SaveData();
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The check goes first because it compares the number of lines with the stored valueNums, which
// SaveData overwrites. A fourth line against a stored 3 counts as a change; after saving, both
// would be 4.
void kvxTechMASettingViewController::OnSliderControl(const kvxTechCellObjPtr&) {
  CheckDataHasChanged();
  SaveData();
}

// Writes the flag straight into the set instead of calling this class's SaveData. When the switch
// has just been turned on, the section holds no line rows yet, so SaveData would count none and
// store valueNums as 0. The rebuild then brings the stored lines back, or removes them from the
// page.
void kvxTechMASettingViewController::OnSwitchChanged(const kvxTechCellObjPtr& row) {
  if (!row || row->nsCellKey != kMAKeySwitch) return;
  auto tech = kvxTechSetting::getInstance();
  if (auto set = tech->techParamSettingFor(kvxTechIdPriceMA)) set->bHiddenParam = !row->switchOn;
  tech->SaveData();
  ayTableData.clear();
  LoadTechMASettingData();
  updateRestoreButton();
  reload();
}

// Appends a line with value 1 to the row models only; it reaches the set with a later SaveData,
// such as after a slider edit or on leaving. Nothing is added while the switch is off or when five
// lines exist.
void kvxTechMASettingViewController::OnAddMAObj(const kvxTechCellObjPtr&) {
  auto section = sectionWithKey(kMAKeyPriceMA);
  if (!section) return;
  if (!section->ayRows.empty() && section->ayRows.front()->nsCellKey == kMAKeySwitch && !section->ayRows.front()->switchOn)
    return;
  if (section->ayRows.size() >= kMAMaxLines + 1) return;
  auto r = maParamRow(kMAKeyAdded, 14, 1, kvxTechSliderRange(kvxTechIdPriceMA, kMAMaxLines), "", "日均线");
  r->bCanDelete = true;
  r->bFirstResign = true;
  section->ayRows.push_back(r);
  // With the fifth line the section has 6 rows, so the add button's section is taken out. The next
  // rebuild decides anew whether it belongs on the page.
  if (section->ayRows.size() >= kMAMaxLines + 1)
    std::erase_if(ayTableData, [](const kvxTechCellObjPtr& s) { return s->nsCellKey == kMAKeyAdd; });
  reload();
}

// Removes the row, saves, then rebuilds. Saving in between is essential, because the rebuild reads
// the set and would bring the line back. It also renumbers the row keys and returns the add button
// once fewer than five lines are left.
void kvxTechMASettingViewController::OnDeleteMAObj(const kvxTechCellObjPtr& row) {
  auto section = sectionWithKey(kMAKeyPriceMA);
  if (!section || !row) return;
  std::erase(section->ayRows, row);
  SaveData();
  ayTableData.clear();
  LoadTechMASettingData();
  updateRestoreButton();
  reload();
}

// Writes the row models back in one of three ways: the indicator order on page 2, lines by
// position on page 1, and parameters by row key on an indicator's page.
void kvxTechMASettingViewController::SaveData() {
  auto tech = kvxTechSetting::getInstance();
  if (nViewType_ == 2) {
    // Only child rows are collected. The moving-average entry is a section without children, so
    // its key never enters the stored order.
    ns::Array order;
    for (const auto& s : ayTableData)
      for (const auto& r : s->ayRows)
        if (!r->nsCellKey.empty()) order.push_back(ns::Value(r->nsCellKey));
    kvxSaveArrayPlist(order, "kvxZhibiaoOrderFile");
    tech->SaveData();
    return;
  }
  if (nViewType_ == 1) {
    auto section = sectionWithKey(kMAKeyPriceMA);
    auto set = tech->techParamSettingFor(kvxTechIdPriceMA);
    if (!section || !set) return;
    // Starts from the stored count so that a switched-off section, which lists no lines, keeps it:
    // the loop breaks at the switch row with p unchanged, and the lines return when it is turned
    // on. When it is on, p restarts at 0 and counts the rows.
    size_t p = static_cast<size_t>(std::max(0, set->valueNums));
    std::string title = "MA(";
    for (const auto& r : section->ayRows) {
      if (r->nsCellKey == kMAKeySwitch) {
        set->bHiddenParam = !r->switchOn;
        p = static_cast<size_t>(std::max(0, set->valueNums));
        if (!r->switchOn) break;
        p = 0;
        continue;
      }
      if (r->nsCellKey.empty()) continue;
      // A short stored list grows to hold the line.
      if (set->ayParams.size() <= p) set->ayParams.resize(p + 1, 0);
      // Lines are packed by position, whatever their keys. Deleting 10 from 5, 10, 20 stores 5 and
      // 20 in slots 0 and 1, sets valueNums to 2 and names the set "MA(5,20)"; the old 20 in slot
      // 2 remains but is no longer counted.
      set->ayParams[p] = maNumber(r->nsEditValue);
      title += r->nsEditValue + ",";
      ++p;
    }
    if (title.back() == ',') title.pop_back();
    set->kindName = title + ")";
    set->valueNums = static_cast<int32_t>(p);
    tech->SaveData();
    ns::NotificationCenter::defaultCenter().postNotificationName("kvxTechMAChangeNoti");
    return;
  }
  for (const auto& s : ayTableData) {
    if (s->nsCellKey.empty()) continue;
    auto set = tech->techParamSettingFor(maNumber(s->nsCellKey));
    if (!set) continue;
    for (const auto& r : s->ayRows) {
      if (r->nsCellKey.empty()) continue;
      // The row key is the slot, so MACD's rows land correctly despite their display order: the
      // row keyed "0" in the second section goes to ayParams[0]. A negative number is raised to 0
      // before it is used as an index.
      const auto i = static_cast<size_t>(std::max<int64_t>(0, maNumber(r->nsCellKey)));
      if (set->ayParams.size() <= i) set->ayParams.resize(i + 1, 0);
      set->ayParams[i] = maNumber(r->nsEditValue);
    }
  }
  tech->SaveData();
}

// Copies the defaults into the sets of the sections on this page, saves, and rebuilds the rows
// from them. The price pane's set is replaced whole, with three lines shown; the other sets are
// overwritten slot by slot, so entries beyond the defaults keep their values.
void kvxTechMASettingViewController::OnRightItemClick() {
  auto tech = kvxTechSetting::getInstance();
  for (const auto& s : ayTableData) {
    if (s->nsCellKey.empty()) continue;
    std::string lower = s->nsCellKey;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == kMAKeyPriceMA) {
      if (auto set = tech->techParamSettingFor(kvxTechIdPriceMA)) {
        set->valueNums = 3;
        set->bHiddenParam = false;
        set->ayParams = set->ayDefaultParams;
      }
      continue;
    }
    auto set = tech->techParamSettingFor(maNumber(s->nsCellKey));
    if (!set || set->ayDefaultParams.empty()) continue;
    // A working list shorter than the defaults grows to take them.
    if (set->ayParams.size() < set->ayDefaultParams.size()) set->ayParams.resize(set->ayDefaultParams.size(), 0);
    for (size_t j = 0; j < set->ayDefaultParams.size(); ++j) set->ayParams[j] = set->ayDefaultParams[j];
  }
  tech->SaveData();
  // Remembered because the rebuild recalculates the state. A page that offered restoring ends at
  // 2, visible but disabled, while a page at 0 before and after keeps the button hidden.
  const int32_t before = nCanResumeObjData;
  setNViewType(nViewType_);
  if (before > 0 || nCanResumeObjData > 0) {
    nCanResumeObjData = 2;
    updateRestoreButton();
  }
  if (nViewType_ == 1) ns::NotificationCenter::defaultCenter().postNotificationName("kvxTechMAChangeNoti");
  reload();
}

// Reports whether the values on the page differ from the defaults, reading the row models rather
// than the stored parameters. It stops at the first difference. Sections without a key or a
// matching set are skipped, and a default missing from the list counts as 0.
bool kvxTechMASettingViewController::CheckDataHasChanged() {
  auto tech = kvxTechSetting::getInstance();
  auto text = [](const kvxTechCellObjPtr& r) { return maNumber(r->nsEditValue); };
  bool changed = false;
  for (const auto& s : ayTableData) {
    if (changed) break;
    if (s->nsCellKey.empty()) continue;
    auto set = tech->techParamSettingFor(maNumber(s->nsCellKey));
    if (!set) continue;
    auto def = [&](size_t j) { return j < set->ayDefaultParams.size() ? set->ayDefaultParams[j] : 0; };
    if (s->nsCellKey == kMAKeyMACD) {
      // Each default is looked up through the row key. The second section has a single row at
      // position 0 with key "0", while position 0 of the first section has key "1", so comparing
      // by position would use the wrong default.
      const size_t n = std::min<size_t>(static_cast<size_t>(std::max(0, set->valueNums)), s->ayRows.size());
      for (size_t j = 0; j < n && !changed; ++j)
        changed = text(s->ayRows[j]) != def(static_cast<size_t>(maNumber(s->ayRows[j]->nsCellKey)));
    } else if (s->nsCellKey == kMAKeyPriceMA) {
      std::vector<kvxTechCellObjPtr> lines;
      for (const auto& r : s->ayRows)
        if (r->nsCellKey != kMAKeySwitch) lines.push_back(r);
      const size_t n = static_cast<size_t>(std::max(0, set->valueNums));
      // A differing count is already a change. With the switch off no lines are listed, so 0
      // against a stored 3 enables the restore button, and restoring shows the lines again.
      if (lines.size() != n) {
        changed = true;
      } else {
        for (size_t j = 0; j < n && !changed; ++j) changed = lines[j]->nsEditValue != std::to_string(def(j));
      }
    } else if (set->valueNums > 0) {
      for (size_t j = 0; j < static_cast<size_t>(set->valueNums) && !changed; ++j) {
        // Here position and parameter index agree. A parameter without a row is taken as 0, so it
        // matches only a default of 0.
        const int64_t shown = j < s->ayRows.size() ? text(s->ayRows[j]) : 0;
        changed = shown != def(j);
      }
    }
  }
  if (nCanResumeObjData > 0) {
    nCanResumeObjData = changed ? 1 : 2;
    updateRestoreButton();
  }
  return changed;
}

// --- keyboard ---

void kvxTechMASettingViewController::keyboardWasShown(const ns::Notification& n) {
  if (n.name != KVX_ShowKeyBoard || !tableView) return;
  auto field = n.object.objectAs<ui::View>();
  if (!field || (!std::dynamic_pointer_cast<kvxUITextField>(field) && !std::dynamic_pointer_cast<kvxUITextView>(field)))
    return;
  const double k = maSettingIsPad() ? 350 : 216;
  const double screenH = dev::facts().screenSize.height;
  const cg::Rect inWindow = field->convertRectToView(field->bounds(), nullptr);
  const double bottom = inWindow.origin.y + inWindow.size.height;
  if (bottom <= screenH - k - 44) return;
  const double shift = k + (bottom - screenH) + 44;
  // Shifts add up, because moving from field to field can shift the table again before it is
  // hidden. Each one is measured from the field's current place, so the sum is what a single hide
  // has to undo.
  keyboardHeight += shift;
  auto table = tableView;
  ui::View::animate(0.3, 0, ui::AnimationOptionBeginFromCurrentState, [table, shift] {
    cg::Rect f = table->frame();
    f.origin.y -= shift;
    table->setFrame(f);
  });
}

void kvxTechMASettingViewController::keyboardWasHidden(const ns::Notification& n) {
  if (n.name != KVX_HideKeyBoard || !tableView || keyboardHeight <= 0) return;
  const double shift = keyboardHeight;
  // Cleared before the animation starts, so a second hide notification finds 0 and does not push
  // the table down twice.
  keyboardHeight = 0;
  auto table = tableView;
  ui::View::animate(0.3, [table, shift] {
    cg::Rect f = table->frame();
    f.origin.y += shift;
    table->setFrame(f);
  });
}

// --- table ---

kvxTechCellObjPtr kvxTechMASettingViewController::rowAt(const ui::IndexPath& ip) const {
  if (ip.section < 0 || static_cast<size_t>(ip.section) >= ayTableData.size()) return nullptr;
  const auto& s = ayTableData[static_cast<size_t>(ip.section)];
  if (s->ayRows.empty()) return s;
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= s->ayRows.size()) return nullptr;
  return s->ayRows[static_cast<size_t>(ip.row)];
}

int64_t kvxTechMASettingViewController::numberOfSectionsInTableView(ui::TableView&) {
  return static_cast<int64_t>(ayTableData.size());
}

int64_t kvxTechMASettingViewController::numberOfRowsInSection(ui::TableView&, int64_t section) {
  if (section < 0 || static_cast<size_t>(section) >= ayTableData.size()) return 0;
  const auto& s = ayTableData[static_cast<size_t>(section)];
  // Child rows win. Without them the section is its own single row if it has text, and a
  // caption-only section has none.
  if (!s->ayRows.empty()) return static_cast<int64_t>(s->ayRows.size());
  if (s->nsCellText.empty()) return 0;
  return s->bJustHeader ? 0 : 1;
}

ui::TableViewCellPtr kvxTechMASettingViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto row = rowAt(ip);
  const std::string id = "kLineSetting" + std::to_string(ip.section) + std::to_string(ip.row);
  auto cell = std::dynamic_pointer_cast<kvxTechSettingCell>(table.dequeueReusableCellWithIdentifier(id));
  // A rebuilt page can put another kind of row at the same index path. The cell gets its type when
  // it is constructed, so a reused cell of a different type is replaced rather than refilled.
  if (!cell || (row && cell->cellType != row->nCellType)) {
    cell = std::make_shared<kvxTechSettingCell>(ui::TableViewCellStyle::Default, id, row ? row->nCellType : 0);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setKvxDelegate(std::static_pointer_cast<kvxTechSettingCellDelegate>(
        std::static_pointer_cast<kvxTechMASettingViewController>(shared_from_this())));
  }
  cell->setContentDict(row);
  // Marks the row whose number equals the stored pick. Until a pick has been stored, no row's mark
  // is touched here.
  if (auto last = kvxUserSaveDataObj::getShareInstance()->getUserDataValueForKey("kvxTechLastZhiBiao"); last && row)
    cell->setCellSelected(!row->nsCellKey.empty() && maNumber(row->nsCellKey) == maNumber(*last));
  return cell;
}

// Section 0 is fixed: on the list page it holds the moving-average entry, which stays above the
// indicators that can be dragged.
std::optional<bool> kvxTechMASettingViewController::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  return ip.section != 0;
}
std::optional<bool> kvxTechMASettingViewController::canMoveRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  return ip.section != 0;
}

void kvxTechMASettingViewController::moveRowAtIndexPath(ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& to) {
  if (from.section < 0 || static_cast<size_t>(from.section) >= ayTableData.size()) return;
  auto& rows = ayTableData[static_cast<size_t>(from.section)]->ayRows;
  const auto n = static_cast<int64_t>(rows.size());
  if (from.row < 0 || from.row >= n || to.row < 0 || to.row >= n) return;
  auto moved = rows[static_cast<size_t>(from.row)];
  // to.row is the index after the removal, so erasing first and inserting there needs no
  // correction. Moving 0 to 2 in A, B, C, D gives B, C, D and then B, C, A, D.
  rows.erase(rows.begin() + from.row);
  rows.insert(rows.begin() + to.row, moved);
}

std::optional<double> kvxTechMASettingViewController::heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  if (ip.section < 0 || static_cast<size_t>(ip.section) >= ayTableData.size()) return 44.0;
  const auto& s = ayTableData[static_cast<size_t>(ip.section)];
  // Only sections of type 0 are measured, which covers the help text. The text is wrapped to the
  // table width less 10, gets 20 of padding and never makes a row lower than 44.
  if (s->nCellType == 0) {
    auto row = rowAt(ip);
    const double w = table.bounds().size.width - 10;
    const double h = cg::sizeWithFont(row ? row->nsCellText : "", cg::Font(kMAFont, 15), cg::Size(w, 1000),
                                      cg::LineBreakMode::WordWrap).height + 20;
    if (h > 44) return h;
  }
  return 44.0;
}

// An explicit 44 comes first, then the section's own height, then the caption height.
// viewForHeaderInSection repeats this order, and the two must stay in step or the header view will
// not fit its space. Returning no value leaves the height to the table.
std::optional<double> kvxTechMASettingViewController::heightForHeaderInSection(ui::TableView&, int64_t section) {
  if (section < 0 || static_cast<size_t>(section) >= ayTableData.size()) return std::nullopt;
  const auto& s = ayTableData[static_cast<size_t>(section)];
  if (s->bWithHeader) return 44.0;
  if (s->fHeaderHeight > 0) return s->fHeaderHeight;
  // The platform's standard height for a header that shows a caption.
  if (!s->nsHeaderText.empty()) return kMACaptionHeaderHeight;
  return std::nullopt;
}

ui::ViewPtr kvxTechMASettingViewController::viewForHeaderInSection(ui::TableView& table, int64_t section) {
  if (section < 0 || static_cast<size_t>(section) >= ayTableData.size()) return nullptr;
  auto s = ayTableData[static_cast<size_t>(section)];
  if (s->nsHeaderText.empty()) return nullptr;
  const double h = s->bWithHeader ? 44 : (s->fHeaderHeight > 0 ? s->fHeaderHeight : kMACaptionHeaderHeight);
  auto b = std::make_shared<ui::Button>(cg::Rect(0, 0, table.bounds().size.width, h));
  b->setTitle(s->nsHeaderText, ui::ControlStateNormal);
  if (s->bSysHeader) {
    b->setBackgroundColor(cg::Color::clear());
    b->setTitleColor(cg::Color::gray(), ui::ControlStateNormal);
    b->titleLabel()->setFont(cg::Font(kMAFont, 13));
    b->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
    b->contentVerticalAlignment = ui::ContentVerticalAlignment::Top;
  } else {
    b->setBackgroundColor(colorWithKvxRGBStr("255,255,255"));
    b->setTitleColor(cg::Color::black(), ui::ControlStateNormal);
    if (s->bButton) {
      // The button holds the section weakly, so it does not keep a model alive after ayTableData
      // is rebuilt. A tap on a button left from an old table then does nothing.
      std::weak_ptr<kvxTechCellObj> weak = s;
      b->addTarget(this, [this, weak](ui::Control&, const ui::Event*) {
        if (auto row = weak.lock()) OnAddMAObj(row);
      }, ui::ControlEventTouchUpInside);
    }
  }
  return b;
}

// Stores the pick before announcing it, so observers that read the stored value see the new one.
// The reload at the end moves the mark, which cellForRowAtIndexPath sets from that same value.
void kvxTechMASettingViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  if (ip.section == 0) return;
  auto row = rowAt(ip);
  if (!row) return;
  kvxUserSaveDataObj::getShareInstance()->setUserDataValue(row->nsCellKey, "kvxTechLastZhiBiao");
  ns::NotificationCenter::defaultCenter().postNotificationName("kvxTechZhiBiaoChangeNoti");
  table.reloadData();
}
