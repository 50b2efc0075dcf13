/*
 * Shows a stock's trade details over a date range as a table with a date bar, the reasons and the
 * branches. A query runs from GetData_StartDate through fetch to apply, which turns the reply into
 * rows with their heights already set and stores them in array_, where the table methods read
 * them. A usable reply leaves two lists there, reasons first, so section n shows list n - 1 and
 * section 0 is the date bar without rows. Date taps go out to the delegate and the choice comes
 * back through ConfirmSelect, which changes the range but starts no query.
 */
#include "CJTJController.h"

#include <cctype>

#include "CJTJCell.h"
#include "KDWString.h"
#include "KORDWEN.h"
#include "ZPrompt.h"
#include "ZRLWinnersSupport.h"
#include "ui/Gesture.h"

namespace {

double tjcS(double n) { return ZRLWinnersS(n); }

bool tjcDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Compares as the platform's numeric search: runs of digits by their value, the rest by
// their bytes. -1, 0 or 1.
int tjcNumericCompare(const std::string& a, const std::string& b) {
  // i and j move separately, since equal numbers can differ in length: "09" and "9" compare as
  // equal.
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (tjcDigit(a[i]) && tjcDigit(b[j])) {
      // Finds the ends of both digit runs. For "2024-9-5" and "2024-10-1" the runs 9 and 10 meet
      // here, and the shorter one makes the first date the earlier, where a plain byte comparison
      // would say the opposite.
      size_t ei = i, ej = j;
      while (ei < a.size() && tjcDigit(a[ei])) ++ei;
      while (ej < b.size() && tjcDigit(b[ej])) ++ej;
      // Leading zeros do not count; then the longer run is the larger value.
      size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      // Comparing lengths and then digits needs no conversion to an integer, so a run of any
      // length cannot overflow. The zero skipping keeps a run's last digit, so "00" still counts
      // as one digit.
      if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
      for (; si < ei; ++si, ++sj)
        if (a[si] != b[sj]) return a[si] < b[sj] ? -1 : 1;
      // The runs are equal in value, so both positions jump past them, zeros included.
      i = ei;
      j = ej;
      continue;
    }
    // Unsigned bytes put the parts of non-ASCII characters after ASCII, whatever the sign of char
    // is on the platform.
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  // One text is the beginning of the other, by value; the one with something left is the larger.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

// A range of one day passes through the equality test. Otherwise the end has to compare as larger:
// "2024-01-10" after "2024-01-05" gives 10 against 5 and is accepted, the reverse is not.
bool CJTJDateOrderAccepted(const std::string& startDate, const std::string& endDate) {
  return startDate == endDate || tjcNumericCompare(endDate, startDate) > 0;
}

// Both ends start as the same date, so the first query covers a single day. The delegate is held
// weakly and may be gone by the time a date is tapped.
std::shared_ptr<CJTJController> CJTJController::shareVCWithHeight(float height,
                                                                  std::weak_ptr<CJTJControllerDelegate> delegate,
                                                                  const std::string& date, const std::string& stockName,
                                                                  const std::string& winCode,
                                                                  std::weak_ptr<ZRLDelegate> zrlDelegate) {
  auto vc = makeTab<CJTJController>(height, stockName, winCode, std::move(zrlDelegate));
  vc->delegate_ = std::move(delegate);
  vc->startDate_ = date;
  vc->endDate_ = date;
  return vc;
}

void CJTJController::viewDidLoad() {
  // Comes first, because attachHeader below dereferences TableView_.
  initUI();
  attachHeader<CJTJController>(*TableView_, [](CJTJController& s) {
    if (!CJTJDateOrderAccepted(s.startDate_, s.endDate_)) {
      s.rejectDateOrder();
      // No fetch starts on this path, so the refresh header is stopped here.
      s.header_->endRefreshing();
      return;
    }
    s.GetData_StartDate(s.startDate_, s.endDate_, s.winCode_, true);
  });
  GetData_StartDate(startDate_, endDate_, winCode_, false);
}

// The names registered here have to match those cellForRowAtIndexPath dequeues with.
void CJTJController::initUI() {
  array_.clear();
  initTab(kNoDataText);
  TableView_->registerClass<CJTJCell_news>("CJTJCell_news");
  TableView_->registerClass<CJTJCell_sales>("CJTJCell_sales");
}

// With isDown true, as on a pull to refresh, the present rows stay on screen until the reply; with
// false the list is emptied and the loading view shown first.
void CJTJController::GetData_StartDate(const std::string& start, const std::string& end, const std::string& winCode,
                                       bool isDown) {
  // Comes before the reload below, which makes numberOfSectionsInTableView decide about the
  // empty-state text while array_ is empty.
  beginFetch();
  if (!isDown) {
    emptyLabel_->setHidden(true);
    load_->show();
    array_.clear();
    TableView_->reloadData();
  }
  // The dates and the code come from replies: as query values they cannot add fields.
  const std::string url = ZNetwork::settings().baseURL +
                          "zrlnews/v1/morv/v7/queryLhDetailAccount?winCode=" + ZNetwork::EncodeQueryValue(winCode) +
                          "&startDate=" + ZNetwork::EncodeQueryValue(start) +
                          "&endDate=" + ZNetwork::EncodeQueryValue(end);
  fetch(url, &CJTJController::apply);
}

// Puts a branch into the general fields of ZNewsModel, whose names do not tell the content: image,
// image2 and image3 carry the buying, selling and net amounts, and url carries the tag's colour.
// CJTJCell_sales reads them back by the same mapping, so a change here needs one there.
std::shared_ptr<ZNewsModel> CJTJController::branchRow(const ns::Value& shop) const {
  auto row = std::make_shared<ZNewsModel>();
  const std::string name = KORDWEN::GetValueWithDict(shop, "name");
  // The name as received is kept beside the shown one, because didSelectRowAtIndexPath opens the
  // branch with it.
  row->setPlateID(name);
  row->setContent(ZRLWinnersShownName(shop, name));
  row->setOrigin_name(KORDWEN::GetValueWithDict(shop, "leader"));
  row->setImage(KORDWEN::GetValueWithDict(shop, "buy"));
  row->setImage2(KORDWEN::GetValueWithDict(shop, "sale"));
  row->setImage3(KORDWEN::GetValueWithDict(shop, "clear"));
  row->setStockCode(KORDWEN::GetValueWithDict(shop, "fundSize"));
  row->setStockCode1(KORDWEN::GetValueWithDict(shop, "optionTimes"));
  row->setStockCode2(ZRLWinnersFlag(shop, "isT") ? "T" : "");
  row->setTag(ZRLWinnersFlag(shop, "isXt") ? "协同" : "");
  row->setUrl(KORDWEN::GetValueWithDict(shop, "xtBGColor"));
  // Has to stay last: the height depends on the content, the tag and the chips set above.
  GetCellH_sales(*row);
  return row;
}

// A reply without a "data" dictionary leaves the lists and dates as they are, but finish still
// runs.
void CJTJController::apply(const ns::Dictionary& reply) {
  const ns::Value* dataValue = reply.find("data");
  if (dataValue && KORDWEN::IsNSDictionary(*dataValue)) {
    const ns::Dictionary& D = dataValue->dictionary();
    array_.clear();
    // Once spaces are gone, "2024-01-02 至 2024-01-05" splits into its two dates. Text without the
    // separator gives one part, and then the present dates stay.
    const std::string range = removeSpacesAndNewline(KORDWEN::GetValueWithDict(D, "range"));
    std::vector<std::string> parts;
    for (size_t from = 0;;) {
      const size_t at = range.find("至", from);
      parts.push_back(range.substr(from, at == std::string::npos ? std::string::npos : at - from));
      if (at == std::string::npos) break;
      // Steps over the whole separator, which takes several bytes in UTF-8.
      from = at + std::string("至").size();
    }
    if (parts.size() == 2) {
      startDate_ = parts[0];
      endDate_ = parts[1];
    }
    // Only texts go to the wheel: anything else in "listDate" is left out.
    const ns::Value* listDate = D.find("listDate");
    if (listDate && listDate->isArray()) {
      std::vector<std::string> days;
      for (const auto& d : listDate->array())
        if (d.isText()) days.push_back(d.stringValue());
      dateStrArray_start_ = std::move(days);
    } else {
      // No list at all is kept apart from an empty one, which the branch above stores as an empty
      // vector.
      dateStrArray_start_.reset();
    }
    dateStrArray_end_ = dateStrArray_start_;

    ZNewsModelArray reasons;
    const ns::Value* ydData = D.find("ydData");
    if (ydData && KORDWEN::IsNSArray(*ydData)) {
      int32_t i = 0;
      for (const auto& e : ydData->array()) {
        // Counts before the type check, so a skipped entry still uses up its index. Of a text, a
        // null and a text, the rows get orders 0 and 2, and with them the first and third dot
        // colours.
        const int32_t index = i++;
        // A reason is a text (a number reads as one); anything else is no reason.
        if (!e.isText() && !e.isNumber()) continue;
        auto row = std::make_shared<ZNewsModel>();
        row->setOrder(std::to_string(index));
        row->setContent(removeWhiteSpacesFromString(e.description()));
        GetCellH_news(*row);
        reasons.push_back(std::move(row));
      }
    }
    // Added even when empty; otherwise the branches would move up into the section of the reasons.
    array_.push_back(std::move(reasons));
    ZNewsModelArray shops;
    const ns::Value* listShop = D.find("listShop");
    if (listShop && KORDWEN::IsNSArray(*listShop))
      for (const auto& e : listShop->array()) shops.push_back(branchRow(e));
    array_.push_back(std::move(shops));
  }
  finish();
}

void CJTJController::GetCellH_news(ZNewsModel& row) const { row.setCell_H(CJTJCellHeight_news(row)); }
void CJTJController::GetCellH_sales(ZNewsModel& row) const { row.setCell_H(CJTJCellHeight_sales(row)); }

// --- choosing the dates ---

void CJTJController::startDateClick() {
  auto d = delegate_.lock();
  if (!d) return;
  // Both flags are set before the delegate is called, so that a date confirmed during that call is
  // already accepted and goes to the right end.
  isSelectDate_ = true;
  operateStartDate_ = true;
  d->CJTJ_DateClick_start();
}

void CJTJController::endDateClick() {
  auto d = delegate_.lock();
  if (!d) return;
  isSelectDate_ = true;
  operateStartDate_ = false;
  d->CJTJ_DateClick_end();
}

// Takes one date per tap: the flag is cleared at once, and a further confirmation without a new
// tap is ignored. The labels are null until the date bar has been built.
void CJTJController::ConfirmSelect(const std::string& date) {
  if (!isSelectDate_) return;
  isSelectDate_ = false;
  if (operateStartDate_) {
    startDate_ = date;
    if (startDateLabel_) startDateLabel_->setText(date);
  } else {
    endDate_ = date;
    if (endDateLabel_) endDateLabel_->setText(date);
  }
}

// The old result was for other dates: it goes, and the list says why it is empty (the
// prompt alone is gone after a second).
void CJTJController::rejectDateOrder() {
  ZPrompt::showInfo(kDateOrderText);
  // Emptied before the reload, since the empty-state text depends on array_ being empty.
  array_.clear();
  emptyLabel_->setText(kDateOrderText);
  TableView_->reloadData();
}

// Checks the order here because ConfirmSelect takes a date without comparing it to the other end.
void CJTJController::queryClick() {
  if (!CJTJDateOrderAccepted(startDate_, endDate_)) {
    rejectDateOrder();
    return;
  }
  GetData_StartDate(startDate_, endDate_, winCode_, false);
}

// --- the table ---

int64_t CJTJController::numberOfSectionsInTableView(ui::TableView&) {
  // The empty-state text shows when there are no lists and nothing is on its way.
  showEmpty(array_.empty());
  // The extra section is the date bar, which stays usable when there are no lists.
  return static_cast<int64_t>(array_.size()) + 1;
}

int64_t CJTJController::numberOfRowsInSection(ui::TableView&, int64_t section) {
  if (section < 1 || static_cast<size_t>(section - 1) >= array_.size()) return 0;
  return static_cast<int64_t>(array_[static_cast<size_t>(section - 1)].size());
}

const ZNewsModel* CJTJController::rowAt(const ui::IndexPath& ip) const { return ZRLWinnersRowAt(array_, ip, 1); }

ui::TableViewCellPtr CJTJController::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  // The direct indexing below relies on this check. It fetches the shared pointer that
  // SetCellWithModel takes, which rowAt does not return.
  if (!rowAt(ip) || ip.section > 2) return ZRLWinnersBlankCell();
  const auto& row = array_[static_cast<size_t>(ip.section - 1)][static_cast<size_t>(ip.row)];
  if (ip.section == 1) {
    auto cell = std::dynamic_pointer_cast<CJTJCell_news>(t.dequeueReusableCellWithIdentifier("CJTJCell_news", ip));
    if (cell) cell->SetCellWithModel(row);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<CJTJCell_sales>(t.dequeueReusableCellWithIdentifier("CJTJCell_sales", ip));
  if (cell) cell->SetCellWithModel(row);
  return cell;
}

std::optional<double> CJTJController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  const ZNewsModel* row = rowAt(ip);
  return row ? row->cell_H() : 0.0;
}

// These heights have to equal those of the bars built in viewForHeaderInSection: 44, 35 and 63
// before scaling.
std::optional<double> CJTJController::heightForHeaderInSection(ui::TableView&, int64_t section) {
  switch (section) {
    case 0:
      return tjcS(44);
    case 1:
      return tjcS(35);
    case 2:
      return tjcS(63);
    default:
      return 0.0001;
  }
}

ui::ViewPtr CJTJController::viewForHeaderInSection(ui::TableView&, int64_t section) {
  switch (section) {
    case 0:
      return dateBar();
    case 1:
      return reasonsHeader();
    case 2:
      return columnsHeader();
    default:
      return std::make_shared<ui::View>(cg::Rect());
  }
}

std::optional<double> CJTJController::heightForFooterInSection(ui::TableView&, int64_t) { return 0.0001; }

ui::ViewPtr CJTJController::viewForFooterInSection(ui::TableView&, int64_t) { return ZRLWinnersSpacer(0.0001); }

// Only branch rows react to a touch, in line with didSelectRowAtIndexPath, which ignores the other
// sections.
bool CJTJController::shouldHighlightRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) { return ip.section == 2; }

void CJTJController::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  ZRLWinnersDeselect(t, ip);
  if (ip.section != 2) return;
  const ZNewsModel* row = rowAt(ip);
  if (!row) return;
  const ns::Value container = ZRLWinnersObjectValue(delegate_);
  pushBranch(row->plateID().value_or(""), &container);
}

// --- headers ---

ui::ViewPtr CJTJController::dateBar() {
  // Keeps a box at 103 to 24: at a scale of 1 it is 103 wide, of which the label takes 88.
  const double B = tjcS(24) * 103 / 24;
  auto bar = KORDWEN::GetUIView_X(0, 0, W_, tjcS(44), ZRLWinnersHex("ffffff"), 0);
  // Builds one date box and stores its label through the reference, so ConfirmSelect can later
  // change the text. Building the bar again points the members at the new labels. The tap handler
  // copies the method pointer, as it outlives this call.
  auto box = [&](double x, std::shared_ptr<ui::Label>& label, const std::string& text, void (CJTJController::*tap)()) {
    auto v = KORDWEN::GetUIView_X(x, (tjcS(44) - tjcS(24)) / 2, B, tjcS(24), cg::Color::clear(), 0);
    auto picture = KORDWEN::GetUIImageView_X(0, 0, B, tjcS(24), 0);
    picture->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "winnersList_riqi"));
    picture->setBackgroundColor(ZRLWinnersHex("f5f5f5"));
    picture->layer()->setBorderWidth(1);
    picture->layer()->setBorderColor(ZRLWinnersHex("ebebeb"));
    v->addSubview(picture);
    label = ZRLWinnersLabel(0, 0, B * 88 / 103, tjcS(24), tjcS(13), "2E2E37", 1, text);
    v->addSubview(label);
    v->addGestureRecognizer(onTap<CJTJController>([tap](CJTJController& s, ui::GestureRecognizer&) { (s.*tap)(); }));
    bar->addSubview(v);
    return v;
  };
  auto start = box(tjcS(22), startDateLabel_, startDate_, &CJTJController::startDateClick);
  auto dash =
      KORDWEN::GetUIView_X(start->frame().maxX() + tjcS(10), tjcS(44) / 2, tjcS(10), 1, ZRLWinnersHex("f4ce46"), 0);
  bar->addSubview(dash);
  auto end = box(dash->frame().minX() + tjcS(10) + tjcS(10), endDateLabel_, endDate_, &CJTJController::endDateClick);
  // The button takes the width left over. At a scale of 1 the boxes span 22 to 125 and 155 to 258,
  // so it starts at 273 and, on a bar of 375, is 80 wide.
  const double qx = end->frame().maxX() + tjcS(15);
  auto query = KORDWEN::GetUILabel_X(qx, end->frame().minY(), bar->frame().width() - qx - tjcS(22), tjcS(24), tjcS(14),
                                     ZRLWinnersHex("191919"), 1, ZRLWinnersHex("f4ce46"), 0, 1);
  query->setText("开始查询");
  query->addGestureRecognizer(onTap<CJTJController>([](CJTJController& s, ui::GestureRecognizer&) { s.queryClick(); }));
  bar->addSubview(query);
  bar->addSubview(KORDWEN::GetUIView_X(0, tjcS(44) - 1, W_, 1, ZRLWinnersHex("f5f5f5"), 0));
  return bar;
}

ui::ViewPtr CJTJController::reasonsHeader() {
  auto bar = KORDWEN::GetUIView_X(0, 0, W_, tjcS(35), ZRLWinnersHex("ffffff"), 0);
  // Shows what the date bar shows; before that bar exists, the stored dates stand in.
  const std::string start = startDateLabel_ ? startDateLabel_->text() : startDate_;
  const std::string end = endDateLabel_ ? endDateLabel_->text() : endDate_;
  bar->addSubview(
      ZRLWinnersLabel(tjcS(15), 0, W_ - tjcS(15), tjcS(35), tjcS(13), "e2666d", 0, "异动(" + start + " 至 " + end + ")"));
  return bar;
}

// The height of 63 is a grey strip of 10, the titles of 38 and a white strip of 15. The amount
// titles end at the same right edges as the amounts in CJTJCell_sales, so both have to move
// together.
ui::ViewPtr CJTJController::columnsHeader() {
  auto bar = KORDWEN::GetUIView_X(0, 0, W_, tjcS(63), ZRLWinnersHex("ffffff"), 0);
  bar->addSubview(KORDWEN::GetUIView_X(0, 0, W_, tjcS(10), ZRLWinnersHex("f7f7f7"), 0));
  bar->addSubview(ZRLWinnersLabel(tjcS(15), tjcS(10), W_ - tjcS(15), tjcS(38), tjcS(12), "6a6a6a", 0, "营业部"));
  bar->addSubview(ZRLWinnersLabel(0, tjcS(10), W_ - tjcS(147), tjcS(38), tjcS(12), "6a6a6a", 2, "买入(万)"));
  bar->addSubview(ZRLWinnersLabel(0, tjcS(10), W_ - tjcS(78), tjcS(38), tjcS(12), "6a6a6a", 2, "卖出(万)"));
  bar->addSubview(ZRLWinnersLabel(0, tjcS(10), W_ - tjcS(15), tjcS(38), tjcS(12), "6a6a6a", 2, "净额(万)"));
  bar->addSubview(KORDWEN::GetUIView_X(0, tjcS(48) - 1, W_, 1, ZRLWinnersHex("f5f5f5"), 0));
  bar->addSubview(KORDWEN::GetUIView_X(0, tjcS(48), W_, tjcS(15), ZRLWinnersHex("ffffff"), 0));
  return bar;
}
