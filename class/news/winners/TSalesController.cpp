/*
 * Shows branches as table sections and their stocks as rows, loading one day per request.
 * GetData_Date sends a date and apply turns the reply into two parallel lists, arraySection_ and
 * arrayRow_, which share the section index and must change together. dateStr_ carries the paging:
 * the footer sends it back to get the day before. The table callbacks only read these lists, and
 * the taps on names and rows look up their record there before opening a screen.
 */
#include "TSalesController.h"

#include "KDWString.h"
#include "KDWView.h"
#include "KORDWEN.h"
#include "TSalesCell.h"
#include "ZNetwork.h"
#include "ZRLHeader.h"
#include "ZRLWinnersSupport.h"
#include "ZTipViews.h"
#include "ui/Window.h"

namespace {

double tcS(double n) { return ZRLWinnersS(n); }

}  // namespace

std::shared_ptr<TSalesController> TSalesController::shareVCWithZRLDelegate(std::weak_ptr<ZRLDelegate> zrlDelegate) {
  return make<TSalesController>(std::move(zrlDelegate));
}

// The table and the loading view must exist before GetData_Date is called: it reloads the table at
// once, and the reply blocks use both without a null check.
void TSalesController::viewDidLoad() {
  const double SW = ZRLWinnersScreenW(), SH = ZRLWinnersScreenH();
  const double NH = ZRLHeader::GetNaviHeight();
  view()->setFrame(ui::Screen::mainScreen().bounds());
  view()->setBackgroundColor(ZRLWinnersHex("ffffff"));
  left_ = static_cast<float>(tcS(15));
  arraySection_.clear();
  arrayRow_.clear();
  dateStr_.clear();
  addModuleBar("做T营业部", true);

  auto content = KORDWEN::GetUIView_X(0, NH, SW, SH - NH, cg::Color::clear(), 0);
  view()->addSubview(content);
  TableView_ = KORDWEN::GetUITableView_X(0, 0, SW, SH - NH, 1, selfAs<TSalesController>());
  TableView_->registerClass<TSalesCell>("TSalesCell");
  content->addSubview(TableView_);
  load_ = ZLoad::loading_Top(static_cast<int32_t>(tcS(160)), view().get());
  GetData_Date("", true);
  // A pull-down sends the same request as the first load: an empty date with isDown set, which
  // replaces the list.
  attachHeader<TSalesController>(*TableView_, [](TSalesController& s) { s.GetData_Date("", true); });
}

void TSalesController::GetData_Date(const std::string& date, bool isDown) {
  // Only a first-page request empties the list here, and both lists go together so that section
  // indexes stay matched. With a date the old days stay on screen until apply adds to them.
  if (date.empty()) {
    arraySection_.clear();
    arrayRow_.clear();
    TableView_->reloadData();
  }
  // The date comes from a reply: as a query value it cannot add fields.
  const std::string url =
      ZNetwork::settings().baseURL + "zrlnews/v1/morv/v7/listStockByShop?date=" + ZNetwork::EncodeQueryValue(date);
  // The date and the direction are captured by value, because apply has to compare the reply with
  // the date that was sent, not with whatever dateStr_ holds by then.
  ZNetwork::GetDataWithURL(
      url, whileAlive<TSalesController>([date, isDown](TSalesController& s, bool, const ns::Dictionary& reply) {
        s.apply(date, isDown, reply);
      }),
      whileAlive<TSalesController>([](TSalesController& s, bool, const std::string&) {
        s.load_->hidden();
        s.endRefreshing();
        // The failure text is shown only over an empty list. dateStr_ is left alone, so after a
        // failed load-more the footer asks for the same day again.
        s.showFailure(*s.TableView_, s.arraySection_.empty());
      }));
}

void TSalesController::apply(const std::string& asked, bool isDown, const ns::Dictionary& reply) {
  bool branches = false, stop = false;
  const ns::Value* data = reply.find("data");
  if (data && KORDWEN::IsNSDictionary(*data)) {
    const ns::Value* list = data->dictionary().find("list");
    const std::string date = KORDWEN::GetValueWithDict(*data, "date");
    // A day that does not go back from the one sent would wipe the list or repeat a day:
    // the paging ends there instead.
    const bool progress = !date.empty() && (asked.empty() || date < asked);
    // With "2017-03-22" sent, a reply for "2017-03-21" is progress, while the same day again or no
    // date is not. The comparison is by text, so it relies on fixed-width dates with the year
    // first. A first page is accepted even without a date.
    if (list && KORDWEN::IsNSArray(*list) && (isDown || progress)) {
      branches = true;
      if (isDown) {
        arraySection_.clear();
        arrayRow_.clear();
        // The footer is attached by a first page, so there is none before that. Its block reads
        // dateStr_ when it fires, not when it is attached, so each load-more continues from the
        // latest accepted reply.
        attachFooter<TSalesController>(*TableView_, [](TSalesController& s) { s.GetData_Date(s.dateStr_, false); });
      }
      // Set before the loop, which copies it into the records.
      dateStr_ = date;
      size_t i = 0;
      for (const auto& shop : list->array()) {
        auto branch = std::make_shared<searchModel>();
        const std::string storeName = KORDWEN::GetValueWithDict(shop, "storeName");
        branch->setName(ZRLWinnersShownName(shop, storeName));
        // The shown name may be a shortened one. The full "storeName" is kept apart in contentID,
        // because nameClick opens the profile with it.
        branch->setContentID(storeName);
        // Only the first branch of a reply gets the date; an empty ranking is what tells the
        // header methods to leave out the pill.
        branch->setRanking(i++ == 0 ? dateStr_ : std::string());
        Rows rows;
        // A shop that is no dictionary, or has no stock list, still becomes a section with zero
        // rows. Skipping its rows entry would shift the later sections against their stocks.
        const ns::Value* stocks = shop.isDictionary() ? shop.dictionary().find("list") : nullptr;
        if (stocks && KORDWEN::IsNSArray(*stocks))
          for (const auto& st : stocks->array()) {
            auto row = std::make_shared<searchModel>();
            row->setName(KORDWEN::GetValueWithDict(st, "name"));
            row->setCode(KORDWEN::GetValueWithDict(st, "winCode"));
            row->setPercent(KORDWEN::GetValueWithDict(st, "zdf"));
            row->setZX_shizhi(KORDWEN::GetValueWithDict(st, "buy"));
            row->setZX_shiying(KORDWEN::GetValueWithDict(st, "sale"));
            row->setZX_shijing(KORDWEN::GetValueWithDict(st, "clear"));
            // Each stock keeps its own day, since the list holds several days and dateStr_ names
            // just the latest one loaded.
            row->setRanking(dateStr_);
            rows.push_back(std::move(row));
          }
        arraySection_.push_back(std::move(branch));
        arrayRow_.push_back(std::move(rows));
      }
      TableView_->reloadData();
      // A first page without a date is shown, but it leaves nothing to page back from, so the
      // footer is closed below.
      stop = !progress;
    }
  }
  load_->hidden();
  endRefreshing();
  showFailure(*TableView_, false);
  // This comes after endRefreshing so that "no more" is the state the footer is left in. footer_
  // is still null if the very first reply brought no list.
  if ((!branches || stop) && footer_) footer_->endRefreshingWithNoMoreData();
}

void TSalesController::nameClick(ui::GestureRecognizer& g) {
  if (!g.view()) return;
  // The tag is the section index given to the name label when its header was built. The list may
  // have been emptied or shortened since then, so it is checked again; the test for negative
  // values must precede the cast to size_t.
  const int64_t tag = g.view()->tag();
  if (tag < 0 || static_cast<size_t>(tag) >= arraySection_.size()) return;
  pushBranch(arraySection_[static_cast<size_t>(tag)]->contentID().value_or(""));
}

void TSalesController::back(ui::Control&) { popScreen(); }

// --- the table ---

int64_t TSalesController::numberOfSectionsInTableView(ui::TableView&) {
  return static_cast<int64_t>(arraySection_.size());
}

int64_t TSalesController::numberOfRowsInSection(ui::TableView&, int64_t section) {
  if (section < 0 || static_cast<size_t>(section) >= arrayRow_.size()) return 0;
  return static_cast<int64_t>(arrayRow_[static_cast<size_t>(section)].size());
}

// The pointer is borrowed from arrayRow_ and holds only until the list changes; null means there
// is no such row.
const searchModel* TSalesController::rowAt(const ui::IndexPath& ip) const { return ZRLWinnersRowAt(arrayRow_, ip); }

ui::TableViewCellPtr TSalesController::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<TSalesCell>(t.dequeueReusableCellWithIdentifier("TSalesCell", ip));
  if (!cell) return ZRLWinnersBlankCell();
  // rowAt serves as the bounds check here. The cell takes the shared record itself, because it may
  // write "0.00%" into it.
  if (rowAt(ip)) cell->SetCellWithModel(arrayRow_[static_cast<size_t>(ip.section)][static_cast<size_t>(ip.row)]);
  return cell;
}

std::optional<double> TSalesController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return tcS(45);
}

// Measures with the width, font size and line spacing that the name label is drawn with; changing
// one side alone would cut off or pad long names. The section is not checked here, so callers do
// that first.
double TSalesController::nameHeight(size_t section) const {
  const float CW = static_cast<float>(ZRLWinnersScreenW() - 2 * left_);
  return GetTextHeight_Width(arraySection_[section]->name().value_or(""), CW, tcS(14), tcS(2));
}

std::optional<double> TSalesController::heightForHeaderInSection(ui::TableView&, int64_t section) {
  if (section < 0 || static_cast<size_t>(section) >= arraySection_.size()) return 0.0001;
  const bool dated = !arraySection_[static_cast<size_t>(section)]->ranking().value_or("").empty();
  // 104 is the sum of the header's parts: 40 for the pill band, 21 around the name, 28 for the
  // column strip and 15 of white below. Without the pill the band is 10, which gives 74.
  // viewForHeaderInSection has to add up to the same.
  return nameHeight(static_cast<size_t>(section)) + tcS(dated ? 104 : 74);
}

ui::ViewPtr TSalesController::viewForHeaderInSection(ui::TableView&, int64_t section) {
  const double SW = ZRLWinnersScreenW();
  if (section < 0 || static_cast<size_t>(section) >= arraySection_.size())
    return KORDWEN::GetUIView_X(0, 0, SW, 0.0001, cg::Color::clear(), 0);
  const auto& branch = *arraySection_[static_cast<size_t>(section)];
  const std::string date = branch.ranking().value_or("");
  const double H = nameHeight(static_cast<size_t>(section));
  const float CW = static_cast<float>(SW - 2 * left_), Q = CW / 4;
  auto root = KORDWEN::GetUIView_X(0, 0, SW, H + tcS(date.empty() ? 74 : 104), ZRLWinnersHex("f7f7f7"), 0);
  if (!date.empty()) {
    const double w = GetWidth_WithHeight(date, 20, static_cast<float>(tcS(12))) + tcS(10);
    // Centred across the screen and within the 40-point band: (40 - 20) / 2 leaves 10 above and
    // below. The width is that of the text plus 10.
    auto pill = KORDWEN::GetUILabel_X((SW - w) / 2, (tcS(40) - tcS(20)) / 2, w, tcS(20), tcS(12),
                                      ZRLWinnersHex("fefefe"), 1, ZRLWinnersHex("83839d"), 0, 1);
    pill->setText(date);
    root->addSubview(pill);
  }
  const double D = date.empty() ? tcS(10) : tcS(40);
  auto panel = KORDWEN::GetUIView_X(0, D, SW, H + tcS(21), ZRLWinnersHex("ffffff"), 0);
  root->addSubview(panel);
  auto name = KORDWEN::GetUILabel_X(left_, 0, CW, H + tcS(21), tcS(14), ZRLWinnersHex("4694f4"), 0,
                                    cg::Color::clear(), 0, 0);
  name->setText(branch.name().value_or(""));
  SetJustified_LineSpacing(*name, static_cast<float>(tcS(2)), false);
  // nameClick finds the branch by this tag, so it must be the section index.
  name->setTag(section);
  name->setUserInteractionEnabled(true);
  name->addGestureRecognizer(
      onTap<TSalesController>([](TSalesController& s, ui::GestureRecognizer& g) { s.nameClick(g); }));
  panel->addSubview(name);
  auto strip = KORDWEN::GetUIView_X(0, panel->frame().maxY(), SW, tcS(28), ZRLWinnersHex("f2f2f2"), 0);
  // The titles sit on the same quarters as the labels of TSalesCell, starting from the same left
  // inset, so each one stands over its figures.
  strip->addSubview(ZRLWinnersLabel(left_, 0, Q + 100, tcS(28), tcS(12), "6b6b6b", 0, "股票/涨跌幅"));
  strip->addSubview(ZRLWinnersLabel(left_ + Q, 0, Q, tcS(28), tcS(12), "6b6b6b", 2, "买入(万)"));
  strip->addSubview(ZRLWinnersLabel(left_ + 2 * Q, 0, Q, tcS(28), tcS(12), "6b6b6b", 2, "卖出(万)"));
  strip->addSubview(ZRLWinnersLabel(left_ + 3 * Q, 0, Q, tcS(28), tcS(12), "6b6b6b", 2, "净额(万)"));
  root->addSubview(strip);
  root->addSubview(KORDWEN::GetUIView_X(0, strip->frame().maxY(), SW, tcS(15), ZRLWinnersHex("ffffff"), 0));
  return root;
}

std::optional<double> TSalesController::heightForFooterInSection(ui::TableView&, int64_t) { return 0.0001; }

ui::ViewPtr TSalesController::viewForFooterInSection(ui::TableView&, int64_t) {
  return KORDWEN::GetUIView_X(0, 0, ZRLWinnersScreenW(), 0.0001, cg::Color::clear(), 0);
}

void TSalesController::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  // Deselecting comes before the row check, so the selection is cleared even when there is no
  // record to open.
  ZRLWinnersDeselect(t, ip);
  const searchModel* row = rowAt(ip);
  if (!row) return;
  // The day comes from the row, so a stock from an older page opens with its own day.
  pushStock(row->name().value_or(""), row->code().value_or(""), row->ranking().value_or(""));
}
