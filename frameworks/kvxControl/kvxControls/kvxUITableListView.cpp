#include "kvxUITableListView.h"

#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "kvxResourcePath.h"
#include "kvxThemeColor.h"
#include "kvxUIBaseViewDelegate.h"

namespace {
std::string infoText(const kvxUITableListInfoPtr& item, const char* key) {
  if (!item || !item->cellInfo) return {};
  const ns::Value* v = item->cellInfo->find(key);
  return v ? v->stringValue() : std::string();
}
bool hasInfo(const kvxUITableListInfoPtr& item, const char* key) {
  return item && item->cellInfo && item->cellInfo->find(key) != nullptr;
}
}  // namespace

kvxUITableListView::kvxUITableListView(const cg::Rect& frame) : ui::View(frame) {
  bExpandALL = kvxIsTablet();
  tableview = std::make_shared<ui::TableView>(cg::Rect(cg::Point(), frame.size), ui::TableViewStyle::Plain);
  tableview->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  tableview->bounces = false;
  addSubview(tableview);
  setBackgroundColor(kvxThemeBackgroundColorJY());
  tableview->setBackgroundColor(kvxThemeBackgroundColorJY());
}

std::shared_ptr<kvxUITableListView> kvxUITableListView::initWithFrame(const cg::Rect& frame) {
  auto v = std::make_shared<kvxUITableListView>(frame);
  v->tableview->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(v));
  v->tableview->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(v));
  v->fitTable();
  return v;
}

std::shared_ptr<kvxUITableListViewDelegate> kvxUITableListView::delegate() const {
  return std::dynamic_pointer_cast<kvxUITableListViewDelegate>(kvxdelegate.lock());
}

// --- loading ---------------------------------------------------------------------------

void kvxUITableListView::setAyListInfo(const ns::Array& items) {
  aylist.clear();
  auto hidden = ns::componentsSeparatedByString(nsHiddenMenuID, "|");
  for (const auto& v : items) {
    const ns::Dictionary* d = v.ifDictionary();
    if (!d) continue;
    auto item = std::make_shared<kvxUITableListInfo>();
    item->bLocalTitle = bLocalTitle;
    item->setKvxTableDictionary(*d);
    bool leaveOut = item->cellImageName && std::find(hidden.begin(), hidden.end(), *item->cellImageName) != hidden.end();
    if (leaveOut || !item->cellShow) continue;
    aylist.push_back(item);
  }
  reloadData();
}

void kvxUITableListView::setPlistfile(const std::string& file, const std::string& listname) {
  aylist.clear();
  std::optional<ns::Dictionary> dict = kvxReadDictionaryFromDocuments(file + ".plist");
  if (!dict || dict->empty()) {
    dict.reset();
    if (auto path = kvxPlistResourcePath(file))
      if (auto v = ns::readPlistFile(*path); v && v->isDictionary()) dict = v->dictionary();
  }
  if (dict) {
    ns::Value whole(*dict);
    std::string props = whole["tableproperty"].stringValue();
    if (!props.empty()) {
      tableproperty = kvxReadProperty(props);
      if (const ns::Value* c = tableproperty->find("bordercolor"); c && !c->stringValue().empty()) {
        tableview->layer()->setBorderColor(kvxColorFromText(c->stringValue()));
        tableview->layer()->setBorderWidth(1);
      }
    }
    for (const auto& line : whole[listname].array()) {
      if (!line.isText()) continue;
      auto item = std::make_shared<kvxUITableListInfo>();
      item->bLocalTitle = bLocalTitle;
      item->setPlistfile(file, line.text());
      if (menuShouldHidden(item->cellImageName.value_or("")) || !item->cellShow) continue;
      aylist.push_back(item);
    }
  }
  reloadData();
}

void kvxUITableListView::setMarketMenu(const std::string& file) {
  if (file.empty()) return;
  kvxOutlineData = KVXOutLineData::initWithFile(file);
  if (!kvxOutlineData) return;
  for (int64_t i = 0; i < kvxOutlineData->OutlineCount(); ++i) {
    const ns::Dictionary* row = kvxOutlineData->objectAtIndex(i);
    if (!row) continue;
    const ns::Value* img = row->find("Image");
    std::string key = img ? img->stringValue() : std::string();
    if (key == "10" && kvxOutlineData->titleForKey(key) == "场内基金") continue;
    auto item = std::make_shared<kvxUITableListInfo>();
    item->bLocalTitle = bLocalTitle;
    item->cellImageName = "kvximage_" + key;
    item->setMarketMenu(*row, *kvxOutlineData);
    if (item->cellShow) aylist.push_back(item);
  }
  reloadData();
}

bool kvxUITableListView::menuShouldHidden(const std::string& name) const {
  if (name.empty()) return false;
  for (const auto& h : ayHiddenList)
    if (ns::equalsIgnoreCase(h, name)) return true;
  return false;
}

void kvxUITableListView::setNFixBackColor(int64_t v) {
  nFixBackColor = v;
  if (v != 0) {
    setBackgroundColor(kvxThemeBackgroundColorJY());
    tableview->setBackgroundColor(kvxThemeBackgroundColorJY());
  }
}

void kvxUITableListView::setTableCornerRadius(double r) {
  tableview->layer()->setCornerRadius(r);
  bRound = r > 0;
}

// --- display ---------------------------------------------------------------------------

void kvxUITableListView::fitTable() {
  cg::Rect b = bounds();
  if (bRound) {
    tableview->setFrame(cg::Rect(10, 10, b.size.width - 20, b.size.height - 20));
    tableview->layer()->setCornerRadius(10);
  } else {
    tableview->setFrame(b);
    tableview->layer()->setCornerRadius(0);
  }
}

void kvxUITableListView::reloadData() {
  headers_.clear();
  tableview->reloadData();
  fitTable();
}

void kvxUITableListView::setFrame(const cg::Rect& frame) {
  ui::View::setFrame(frame);
  if (!tableview) return;
  fitTable();
  headers_.clear();
  tableview->reloadData();
}

double kvxUITableListView::getShowMaxHeight() const {
  if (aylist.empty()) return 0;
  cg::Rect r = tableview->rectForSection(static_cast<int64_t>(aylist.size()) - 1);
  return r.origin.y + r.size.height;
}

double kvxUITableListView::property(const char* key) const {
  if (!tableproperty) return 0;
  const ns::Value* v = tableproperty->find(ns::lowercaseString(key));
  return v ? v->doubleValue() : 0;
}

int64_t kvxUITableListView::numberOfSectionsInTableView(ui::TableView&) { return static_cast<int64_t>(aylist.size()); }

int64_t kvxUITableListView::numberOfRowsInSection(ui::TableView&, int64_t section) {
  if (section < 0 || section >= static_cast<int64_t>(aylist.size())) return 0;
  const auto& item = aylist[static_cast<size_t>(section)];
  return item->cellExpand ? item->getShowChildCount(0) : 0;
}

ui::TableViewCellPtr kvxUITableListView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  auto cell = t.dequeueAs<kvxUITableListCellView>("kvxTablelistCell");
  if (!cell) cell = std::make_shared<kvxUITableListCellView>("kvxTablelistCell", isMarketMenu ? 1 : 0);
  if (tableproperty) cell->setCellproperty(*tableproperty);
  cell->setBackgroundColor(cg::Color::clear());
  cell->setNType(isMarketMenu ? 1 : 0);
  kvxUITableListInfoPtr item;
  if (ip.section >= 0 && ip.section < static_cast<int64_t>(aylist.size())) {
    int64_t index = ip.row;
    item = aylist[static_cast<size_t>(ip.section)]->childAtIndex(&index);
  }
  cell->indentationLevel = item ? item->cellLevel : 1;
  if (item) {
    item->bLocalTitle = bLocalTitle;
    cell->setCellInfo(item->cellTitle(), item->cellImageName.value_or(""), std::nullopt, item);
  }
  return cell;
}

std::optional<double> kvxUITableListView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  double h = property("CellHeight");
  return h > 0 ? h : 44;
}

std::optional<double> kvxUITableListView::heightForHeaderInSection(ui::TableView&, int64_t) {
  double h = property("SectionHeight");
  sectionheight = h > 0 ? h : 44;
  return sectionheight;
}

ui::ViewPtr kvxUITableListView::viewForHeaderInSection(ui::TableView& t, int64_t section) {
  if (section < 0 || section >= static_cast<int64_t>(aylist.size())) return nullptr;
  // One header per section and reload: the table asks again on every layout pass.
  if (auto it = headers_.find(section); it != headers_.end()) return it->second;
  auto header = kvxUITableListSectionView::initWithFrame(cg::Rect(0, 0, bounds().size.width, sectionheight),
                                                         isMarketMenu ? 1 : 0);
  if (tableproperty) header->setSectionProperty(*tableproperty);
  header->setListInfo(aylist[static_cast<size_t>(section)], section,
                      std::dynamic_pointer_cast<kvxUITableListSectionDelegate>(shared_from_this()));
  if (auto bg = t.backgroundColor()) header->cellview()->setBackgroundColor(*bg);
  headers_[section] = header;
  return header;
}

// --- selection -------------------------------------------------------------------------

void kvxUITableListView::clearAllSelections() {
  for (auto& s : aylist) CancelSelected(s);
}

void kvxUITableListView::select(const kvxUITableListInfoPtr& item, bool reload) {
  clearAllSelections();
  if (item) item->bSelected = true;
  if (reload) reloadData();
}

std::string kvxUITableListView::marketKey(const kvxUITableListInfoPtr& item) const { return infoText(item, "Image"); }

void kvxUITableListView::dealWithMenu(const kvxUITableListInfoPtr& item) {
  auto d = delegate();
  if (!d) return;
  std::string key = marketKey(item);
  int64_t type = kvxOutlineData ? kvxOutlineData->msgTypeForKey(key) : 0;
  std::string param = kvxOutlineData ? kvxOutlineData->nsParamForKey(key) : std::string();
  d->DealWithMenu(type, param, kvxOutlineData ? kvxOutlineData->arrayForKey(key) : nullptr);
}

bool kvxUITableListView::handledMessage(const kvxUITableListInfoPtr& item) {
  auto d = delegate();
  if (!d || !hasInfo(item, "kvxiconmsgtype") || !hasInfo(item, "kvxiconinit")) return false;
  auto answer = d->kvxUITableListView_withMsgType(*this, ns::textIntegerValue(infoText(item, "kvxiconmsgtype")),
                                                  infoText(item, "kvxiconinit"));
  return answer.value_or(false);
}

void kvxUITableListView::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  auto keep = shared_from_this();
  if (ip.section < 0 || ip.section >= static_cast<int64_t>(aylist.size())) return;
  int64_t index = ip.row;
  auto item = aylist[static_cast<size_t>(ip.section)]->childAtIndex(&index);
  if (item) nsSelectedTitle = item->cellTitle();
  if (!item) return;
  if (bExpandALL) {
    bool had = item->getShowChildCount(0) > 0;
    item->cellExpand = !item->cellExpand;
    if (had || item->getShowChildCount(0) > 0) {
      reloadData();
      return;
    }
  }
  auto d = delegate();
  if (isMarketMenu && d && d->respondsToDealWithMenu()) {
    dealWithMenu(item);
    select(item, true);
    return;
  }
  if (!d) return;
  if (handledMessage(item)) {
    select(item, true);
    return;
  }
  d->kvxUITableListView_didSelectCell(*this, item);
}

bool kvxUITableListView::sectionHeaderView_sectionClosed(kvxUITableListSectionView*, int64_t section) {
  auto keep = shared_from_this();
  if (section < 0 || section >= static_cast<int64_t>(aylist.size())) return false;
  auto item = aylist[static_cast<size_t>(section)];
  if (bExpandALL) {
    bool had = item->getShowChildCount(0) > 0;
    item->cellExpand = !item->cellExpand;
    // As on opening: only a section with rows folds; a leaf's header (a menu entry) is chosen
    // again, or every second tap on it would do nothing.
    if (had || item->getShowChildCount(0) > 0) {
      reloadData();
      return true;
    }
  }
  auto d = delegate();
  if (!d) return true;
  if (handledMessage(item)) {
    select(item, true);
    return true;
  }
  d->kvxUITableListView_didSelectSection(*this, item);
  return true;
}

bool kvxUITableListView::sectionHeaderView_sectionOpened(kvxUITableListSectionView*, int64_t section) {
  auto keep = shared_from_this();
  if (section < 0 || section >= static_cast<int64_t>(aylist.size())) return false;
  auto item = aylist[static_cast<size_t>(section)];
  nsSelectedTitle = item->cellTitle();
  if (bExpandALL) {
    bool had = item->getShowChildCount(0) > 0;
    item->cellExpand = !item->cellExpand;
    if (had || item->getShowChildCount(0) > 0) {
      reloadData();
      if (numberOfRowsInSection(*tableview, section) > 0)
        tableview->scrollToRowAtIndexPath(ui::IndexPath{section, 0}, ui::TableViewScrollPosition::Middle, true);
      return true;
    }
  }
  auto d = delegate();
  if (isMarketMenu && d && d->respondsToDealWithMenu()) {
    select(item, kvxIsTablet());
    dealWithMenu(item);
    return true;
  }
  if (!d) return true;
  if (handledMessage(item)) {
    select(item, kvxIsTablet());
    return true;
  }
  d->kvxUITableListView_didSelectSection(*this, item);
  return true;
}

void kvxUITableListView::CancelSelected(const kvxUITableListInfoPtr& item) {
  if (!item) return;
  if (item->cellayChild.empty()) {
    item->bSelected = false;
    return;
  }
  for (auto& c : item->cellayChild) CancelSelected(c);
}

void kvxUITableListView::CancelSelectedWithID(int64_t type) {
  for (auto& s : aylist)
    if (auto found = searchTableListInfo(s, type)) {
      CancelSelected(found);
      return;
    }
}

kvxUITableListInfoPtr kvxUITableListView::searchTableListInfo(const kvxUITableListInfoPtr& item, int64_t type) {
  if (!item) return nullptr;
  auto value = [this](const kvxUITableListInfoPtr& i) {
    return ns::textIntegerValue(infoText(i, isMarketMenu ? "Image" : "kvxiconmsgtype"));
  };
  if (bExpandALL && !item->cellayChild.empty()) {
    for (auto& c : item->cellayChild) {
      kvxUITableListInfoPtr match;
      if (!c->cellayChild.empty()) match = searchTableListInfo(c, type);
      else if (value(c) == type) match = c;
      if (match) {
        item->cellExpand = true;
        return match;
      }
    }
    return nullptr;
  }
  return value(item) == type ? item : nullptr;
}

void kvxUITableListView::SetMsgType(int64_t type) {
  auto keep = shared_from_this();
  clearAllSelections();
  kvxUITableListInfoPtr found;
  for (auto& s : aylist)
    if ((found = searchTableListInfo(s, type))) break;
  if (found) {
    CancelSelected(found);
    found->bSelected = true;
    nsSelectedTitle = found->cellTitle();
  }
  auto d = delegate();
  if (d) d->kvxUITableListView_withMsgType(*this, type, std::nullopt);
  if (isMarketMenu && d && d->respondsToDealWithMenu()) dealWithMenu(found);
  reloadData();
}
