/*
 * Builds the start screen of the module: two cards that open other screens by name, and below them
 * the stocks listed on one day. viewDidLoad lays out the views, attaches the pull-down and then
 * sends two independent requests, one for the figures on the cards and one for the list. The text
 * of dateLabel_ is the day in use: the list request reads it, a reply or the date sheet writes it,
 * and the details screen receives it. listRound_ numbers the list requests so that a late answer
 * to an older one is dropped. Callbacks hold the controller weakly, so a reply that comes after
 * the screen is gone does nothing.
 */
#include "ZRLWinnersHomeController.h"

#include "KDWString.h"
#include "KDWView.h"
#include "KORDWEN.h"
#include "WinnersListCell.h"
#include "ZNetwork.h"
#include "ZRLHeader.h"
#include "ZRLWinnersSupport.h"
#include "foundation/Text.h"
#include "ui/Gesture.h"
#include "ui/Window.h"

namespace {

constexpr const char* kSalesDateKey = "ZK_WinnersListSalesNewsDate_Key";

double zwhS(double n) { return ZRLWinnersS(n); }

// Runs the action once the tap is recognized and ignores the other states. The view keeps the
// recognizer and the recognizer keeps the action, so an action that held the controller strongly
// would keep the screen alive in a cycle.
std::shared_ptr<ui::TapGestureRecognizer> zwhTap(std::function<void()> action) {
  return std::make_shared<ui::TapGestureRecognizer>([action = std::move(action)](ui::GestureRecognizer& g) {
    if (g.state() == ui::GestureRecognized) action();
  });
}

}  // namespace

std::shared_ptr<ZRLWinnersHomeController> ZRLWinnersHomeController::shareVCWithZRLDelegate(
    std::weak_ptr<ZRLDelegate> zrlDelegate, const std::string& UserID) {
  auto vc = std::make_shared<ZRLWinnersHomeController>();
  vc->hidesBottomBarWhenPushed = true;
  vc->zrlDelegate_ = std::move(zrlDelegate);
  // The user id is stored in the defaults each time the screen is made, not kept in the
  // controller.
  KORDWEN::NSUserDefaults_SetObject_WithObject(ns::Value(UserID), "ZK_SaveUIDKey");
  return vc;
}

// Needs an instance already owned by a shared_ptr, as the factory makes it; it is no use inside a
// constructor.
std::shared_ptr<ZRLWinnersHomeController> ZRLWinnersHomeController::self() {
  return std::static_pointer_cast<ZRLWinnersHomeController>(sharedSelf());
}

// The order matters: refresh() attaches to the scroll view that initUI() makes, and GetData()
// writes to its labels, table and loading view without checking them.
void ZRLWinnersHomeController::viewDidLoad() {
  initUI();
  refresh();
  GetData();
}

void ZRLWinnersHomeController::viewWillAppear(bool) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

// Repeated after the transition, in case the bar was shown again while it ran; this screen draws
// its own bar.
void ZRLWinnersHomeController::viewDidAppear(bool) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

// Lays out icon, title and subtitle for the two cards and the list header. It reads left_, so
// initUI() has to set that first.
void ZRLWinnersHomeController::buildCard(ui::View& card, const char* icon, const char* title, const char* subtitle) {
  const double W = ZRLWinnersScreenW(), L = left_;
  // The text starts 8 points right of the icon, at 15 + 30 + 8 = 53 on 375 points, and keeps the
  // same distance on the right: 375 - 106 = 269 wide.
  const double TX = L + zwhS(30) + zwhS(8), TW = W - 2 * TX;
  auto image = KORDWEN::GetUIImageView_X(L, L, zwhS(30), zwhS(30), 0);
  image->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", icon));
  card.addSubview(image);
  auto t = KORDWEN::GetUILabel_X(TX, L, TW, zwhS(16) + 0.5, zwhS(16), ZRLWinnersHex("2E2E37"), 0, cg::Color::clear(), 0, 1);
  t->setText(title);
  card.addSubview(t);
  if (!*subtitle) return;  // the list header's count is its own label
  // The bottom of the subtitle lines up with the bottom of the icon: 45 - 10.5 = 34.5 is its top.
  auto sub = KORDWEN::GetUILabel_X(TX, L + zwhS(30) - (zwhS(10) + 0.5), TW, zwhS(10) + 0.5, zwhS(10), ZRLWinnersHex("6f6f6f"), 0,
                                   cg::Color::clear(), 0, 1);
  sub->setText(subtitle);
  card.addSubview(sub);
}

void ZRLWinnersHomeController::initUI() {
  const double W = ZRLWinnersScreenW(), H = ZRLWinnersScreenH();
  const double NH = ZRLHeader::GetNaviHeight(), TY = ZRLHeader::GetNaviTitle_Y();
  view()->setFrame(ui::Screen::mainScreen().bounds());
  view()->setBackgroundColor(ZRLWinnersHex("ffffff"));
  stockArray_.clear();
  left_ = zwhS(15);
  // Left edge of the arrows, 24 wide and 8 from the right border: 343 on 375 points. The badge and
  // the buying figure end here too.
  const double L = left_, AX = W - zwhS(24) - zwhS(8);
  std::weak_ptr<ZRLWinnersHomeController> weak = self();

  // The module's own bar.
  auto bar = KORDWEN::GetUIView_X(0, 0, W, NH, ZRLWinnersHex("3b3a3e"), 0);
  auto title = KORDWEN::GetUILabel_X(0, TY, W, NH - TY, zwhS(18), ZRLWinnersHex("ffffff"), 1, cg::Color::clear(), 0, 1);
  title->setText("龙虎榜");
  bar->addSubview(title);
  auto back = KORDWEN::GetUIButton_X(0, TY, NH - TY, NH - TY);
  back->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "返回"), ui::ControlStateNormal);
  back->addTarget(
      this, [weak](ui::Control& c, const ui::Event*) {
        if (auto s = weak.lock()) s->back(c);
      },
      ui::ControlEventTouchUpInside);
  bar->addSubview(back);
  view()->addSubview(bar);

  // The content is exactly as large as the frame, so there is nothing more to scroll to; refresh()
  // hangs the pull-down on this view. The list scrolls in its own table.
  ScrollView_ = KORDWEN::GetScrollView_X(0, NH, W, H - NH, cg::Color::clear(), W, H - NH, {}, true, true, false, true,
                                         false, false);
  view()->addSubview(ScrollView_);
  auto content = KORDWEN::GetUIView_X(0, 0, W, H - NH, cg::Color::clear(), 0);
  ScrollView_->addSubview(content);

  // The T-trading card and its badge.
  salesCard_ = KORDWEN::GetUIView_X(0, 0, W, zwhS(60), cg::Color::clear(), 0);
  buildCard(*salesCard_, "winnersList_icon2", "做T营业部", "同一天同时登上同一只个股买入和卖出席位");
  auto arrow = KORDWEN::GetUIImageView_X(AX, 0, zwhS(24), zwhS(60), 0);
  arrow->setContentMode(ui::ContentMode::ScaleAspectFit);
  arrow->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "right"));
  salesCard_->addSubview(arrow);
  // A circle of 22 just left of the arrow, its corner radius being half its side. It stays hidden
  // until setSalesNewsLabel() has a count to show, and that method may widen and move it.
  salesNewsLabel_ = KORDWEN::GetUILabel_X(AX - zwhS(22), (zwhS(60) - zwhS(22)) / 2, zwhS(22), zwhS(22), zwhS(14), ZRLWinnersHex("ffffff"),
                                          1, ZRLWinnersHex("e2666d"), zwhS(22) / 2, 1);
  salesNewsLabel_->setHidden(true);
  salesCard_->addSubview(salesNewsLabel_);
  salesCard_->addSubview(KORDWEN::GetUIView_X(0, zwhS(60) - 1, W, 1, ZRLWinnersHex("ececec"), 0));
  salesCard_->addGestureRecognizer(zwhTap([weak] {
    if (auto s = weak.lock()) s->salesClick();
  }));
  content->addSubview(salesCard_);

  // The active hot-money card and the day's buying.
  activeCard_ = KORDWEN::GetUIView_X(0, zwhS(60), W, zwhS(60), cg::Color::clear(), 0);
  buildCard(*activeCard_, "winnersList_icon3", "活跃游资", "活跃营业部以及该席位的游资");
  auto arrow2 = KORDWEN::GetUIImageView_X(AX, 0, zwhS(24), zwhS(60), 0);
  arrow2->setContentMode(ui::ContentMode::ScaleAspectFit);
  arrow2->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "right"));
  activeCard_->addSubview(arrow2);
  activeNewsLabel_ = KORDWEN::GetUILabel_X(0, (zwhS(60) - zwhS(24)) / 2, AX, zwhS(24), zwhS(13), ZRLWinnersHex("e2666d"), 2,
                                           cg::Color::clear(), zwhS(24) / 2, 1);
  activeCard_->addSubview(activeNewsLabel_);
  activeCard_->addGestureRecognizer(zwhTap([weak] {
    if (auto s = weak.lock()) s->activeClick();
  }));
  content->addSubview(activeCard_);

  // The list of the day.
  const double listH = H - NH - 2 * zwhS(60);
  auto list = KORDWEN::GetUIView_X(0, 2 * zwhS(60), W, listH, cg::Color::clear(), 0);
  content->addSubview(list);
  list->addSubview(KORDWEN::GetUIView_X(0, 0, W, zwhS(10), ZRLWinnersHex("f7f7f7"), 0));
  auto header = KORDWEN::GetUIView_X(0, zwhS(10), W, zwhS(60), cg::Color::clear(), 0);
  buildCard(*header, "winnersList_icon1", "上榜股票", "");
  list->addSubview(header);
  const double TX = L + zwhS(30) + zwhS(8);
  // Sits where buildCard() would put a subtitle, using the same sum, but is kept as a member
  // because the count changes with each list.
  stockDesc_ = KORDWEN::GetUILabel_X(TX, L + zwhS(30) - (zwhS(10) + 0.5), W - 2 * TX, zwhS(10) + 0.5, zwhS(10),
                                     ZRLWinnersHex("6f6f6f"), 0, cg::Color::clear(), 0, 1);
  stockDesc_->setText("当日上榜: --");
  header->addSubview(stockDesc_);
  // The width follows from the height by the picture's ratio of 103 to 24, so at height 24 it is
  // 103.
  const double B = zwhS(24) * 103 / 24;
  dateBox_ = KORDWEN::GetUIView_X(W - B - L, (zwhS(60) - zwhS(24)) / 2, B, zwhS(24), cg::Color::clear(), 0);
  auto datePicture = KORDWEN::GetUIImageView_X(0, 0, B, zwhS(24), 0);
  datePicture->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "winnersList_riqi"));
  datePicture->setBackgroundColor(ZRLWinnersHex("f5f5f5"));
  datePicture->layer()->setBorderWidth(1);
  datePicture->layer()->setBorderColor(ZRLWinnersHex("ebebeb"));
  dateBox_->addSubview(datePicture);
  // The text takes 88 of the 103 parts of the width, which leaves the right end of the picture
  // uncovered.
  dateLabel_ = KORDWEN::GetUILabel_X(0, 0, B * 88 / 103, zwhS(24), zwhS(13), ZRLWinnersHex("2E2E37"), 1, cg::Color::clear(), 0, 1);
  dateBox_->addSubview(dateLabel_);
  dateBox_->addGestureRecognizer(zwhTap([weak] {
    if (auto s = weak.lock()) s->dateClick();
  }));
  header->addSubview(dateBox_);

  const double tableTop = zwhS(10) + zwhS(60);
  stockTableView_ = KORDWEN::GetUITableView_X(0, tableTop, W, listH - tableTop, 0, self());
  stockTableView_->registerClass<WinnersListCell>("WinnersListCell");
  list->addSubview(stockTableView_);

  // Width from height at the ratio 184.5 to 136.5, so the picture is not distorted when the height
  // is changed.
  const double PH = zwhS(136.5), PW = zwhS(136.5) * 184.5 / 136.5;
  // Skips the list header (10 + 60) and the table's column titles (48), so the titles stay visible
  // and the picture is centred in the space below them. The 48 has to agree with
  // heightForHeaderInSection.
  const double below = tableTop + zwhS(48);
  notWinnersImage_ = KORDWEN::GetUIImageView_X((W - PW) / 2, below + (listH - below - PH) / 2, PW, PH, 0);
  notWinnersImage_->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "1.8_NotWinners.jpg"));
  notWinnersImage_->setHidden(true);
  list->addSubview(notWinnersImage_);
  notWinnersLabel_ = KORDWEN::GetUILabel_X(0, notWinnersImage_->frame().maxY() + zwhS(8), W, zwhS(20), zwhS(14),
                                           ZRLWinnersHex("9a9a9a"), 1, cg::Color::clear(), 0, 1);
  notWinnersLabel_->setHidden(true);
  list->addSubview(notWinnersLabel_);
  load_ = ZLoad::loading_Top(static_cast<int32_t>(zwhS(150)), list.get());

  // Last, so that it lies above everything.
  dateSelectView_ = DateSelectView::shareViewWithHeight(static_cast<float>(H), self(), view().get());
}

// The pull-down repeats both requests, but passes true for the list so that the present rows stay
// visible until the answer comes.
void ZRLWinnersHomeController::refresh() {
  std::weak_ptr<ZRLWinnersHomeController> weak = self();
  header_ = ui::RefreshHeader::attach(*ScrollView_, [weak] {
    if (auto s = weak.lock()) {
      s->GetData_LhStockNum();
      s->GetData_stock_IsDown(true);
    }
  });
}

void ZRLWinnersHomeController::GetData() {
  GetData_LhStockNum();
  GetData_stock_IsDown(false);
}

// Both requests call this when they finish, so the pull-down ends with whichever answers first.
// The check covers a call made while no header is attached.
void ZRLWinnersHomeController::endRefreshing() {
  if (header_) header_->endRefreshing();
}

// Fetches the badge count with its date and the day's buying sum. On a failure, or when "data" is
// not a dictionary, the labels keep what they show.
void ZRLWinnersHomeController::GetData_LhStockNum() {
  std::weak_ptr<ZRLWinnersHomeController> weak = self();
  ZNetwork::GetDataWithURL(
      ZNetwork::settings().baseURL + "zrlnews/v1/morv/v7/queryLhStockNum",
      [weak](bool, const ns::Dictionary& reply) {
        auto s = weak.lock();
        if (!s) return;
        const ns::Value* data = reply.find("data");
        if (data && KORDWEN::IsNSDictionary(*data)) {
          const std::string date = KORDWEN::GetValueWithDict(*data, "date");
          const std::string tNum = KORDWEN::GetValueWithDict(*data, "tNum");
          const std::string sumBuy = KORDWEN::GetValueWithDict(*data, "sumBuy");
          s->setSalesNewsLabel(tNum, date);
          s->activeNewsLabel_->setText("当天买入" + sumBuy + "亿");
        }
        s->endRefreshing();
      },
      [weak](bool, const std::string&) {
        if (auto s = weak.lock()) s->endRefreshing();
      });
}

// With false the old list is cleared and the loading view shown, as on first load or after a
// change of day. With true nothing is cleared beforehand, so a failed pull-down leaves the rows
// and the count as they were.
void ZRLWinnersHomeController::GetData_stock_IsDown(bool isDown) {
  if (!isDown) {
    load_->show();
    stockArray_.clear();
    stockTableView_->reloadData();
    stockDesc_->setText("当日上榜: --");
    notWinnersImage_->setHidden(true);
    notWinnersLabel_->setHidden(true);
  }
  std::weak_ptr<ZRLWinnersHomeController> weak = self();
  // Each call takes a new number, and the callbacks keep their own copy. If a day is picked while
  // request 1 is under way, request 2 raises the counter, and the answer to 1 no longer matches.
  const uint64_t round = ++listRound_;
  // Common end of success and failure. The picture and its text depend on whether rows exist, so
  // after a failed pull-down with rows left the failure message is set but stays hidden.
  auto done = [weak](bool failed) {
    auto s = weak.lock();
    if (!s) return;
    s->load_->dismiss();
    s->stockTableView_->reloadData();
    s->notWinnersImage_->setHidden(!s->stockArray_.empty());
    s->notWinnersLabel_->setText(failed ? "加载失败,请稍后再尝试刷新" : "当日无上榜股票");
    s->notWinnersLabel_->setHidden(!s->stockArray_.empty());
    s->endRefreshing();
  };
  // initUI() gives the date label no text, so the first request goes out with whatever the label
  // holds then, and the reply fills in the day.
  ZNetwork::GetData_WinnersList_Date(
      dateLabel_->text(),
      [weak, done, round](bool, const ns::Dictionary& reply) {
        auto s = weak.lock();
        // A dropped answer also leaves the loading view alone: the newer request is still running
        // and will dismiss it.
        if (!s || s->listRound_ != round) return;
        const ns::Value* data = reply.find("data");
        if (data && KORDWEN::IsNSDictionary(*data)) {
          const ns::Value* rows = data->dictionary().find("data");
          if (rows && KORDWEN::IsNSArray(*rows)) {
            // Cleared here as well, since a pull-down skipped the clearing above and the new rows
            // would otherwise be added to the old ones.
            s->stockArray_.clear();
            s->stockDesc_->setText("当日上榜: " + std::to_string(rows->array().size()) + "只");
            std::string date;
            for (const auto& item : rows->array()) {
              // The model's fields are borrowed for this list: average carries "leader", ranking
              // "upTimes", content "topicName" and ZX_profit the row's "date". Whoever reads these
              // rows has to follow the same mapping.
              auto m = std::make_shared<searchModel>();
              m->setName(KORDWEN::GetValueWithDict(item, "stockName"));
              m->setCode(KORDWEN::GetValueWithDict(item, "winCode"));
              m->setAverage(KORDWEN::GetValueWithDict(item, "leader"));
              m->setZX_zhangdie(KORDWEN::GetValueWithDict(item, "zdf"));
              m->setZX_shizhi(KORDWEN::GetValueWithDict(item, "clear"));
              m->setRanking(KORDWEN::GetValueWithDict(item, "upTimes"));
              m->setContent(KORDWEN::GetValueWithDict(item, "topicName"));
              m->setID(KORDWEN::GetValueWithDict(item, "id"));
              m->setZX_profit(KORDWEN::GetValueWithDict(item, "date"));
              const std::string t = KORDWEN::GetValueWithDict(item, "isT");
              // The flag is accepted as "true" or as "1"; other texts, including an empty one,
              // mean false.
              m->setIsUpdate(t == "true" || t == "1");
              // Takes the first date that is not empty, so a leading row without one does not
              // matter. The dereference is fine because the field was set just above.
              if (date.empty()) date = *m->ZX_profit();
              s->stockArray_.push_back(std::move(m));
            }
            if (!date.empty()) s->dateLabel_->setText(date);
          }
        }
        // Also reached when the reply has no usable rows. Whatever stockArray_ holds then stays,
        // and if it is empty the text says that no stock was listed.
        done(false);
      },
      [weak, done, round](bool, const std::string&) {
        if (auto s = weak.lock(); s && s->listRound_ == round) done(true);
      });
}

// Shows the count in the badge, or hides it when the count is not a whole number or not above
// zero. The date is remembered so that salesClick() can mark it as seen.
void ZRLWinnersHomeController::setSalesNewsLabel(const std::string& count, const std::string& date) {
  if (!IsPureInt(count)) {
    salesNewsLabel_->setHidden(true);
    return;
  }
  // This date was already seen, so the badge is left in its present state and no new date is
  // remembered.
  if (date == KORDWEN::NSUserDefaults_GetObject_ForKey(kSalesDateKey).stringValue()) return;
  const long long n = std::strtoll(count.c_str(), nullptr, 10);
  if (n <= 0) {
    salesNewsLabel_->setHidden(true);
    return;
  }
  salesNewsDate_ = date;
  salesNewsLabel_->setHidden(false);
  salesNewsLabel_->setText(count);
  cg::Rect f = salesNewsLabel_->frame();
  // Numbers of 20 and more whose last digit is not 1, and all above 91, get a width measured from
  // their text plus 10. So 25 is measured, while 8, 15 and 21 keep the width the label has.
  if (n > 91 || (n >= 20 && n % 10 != 1))
    f.size.width = GetWidth_WithHeight(count, 16, static_cast<float>(zwhS(14))) + 10;
  // Keeps the right edge at the arrow, 24 + 8 = 32 from the border, so a wider badge grows to the
  // left.
  f.origin.x = ZRLWinnersScreenW() - zwhS(32) - f.size.width;
  salesNewsLabel_->setFrame(f);
}

// Accepts null, so a screen that could not be made by name is simply not opened.
void ZRLWinnersHomeController::push(const ui::ViewControllerPtr& vc) {
  if (!vc) return;
  if (auto nav = navigationController()) nav->pushViewController(vc, true);
}

void ZRLWinnersHomeController::salesClick() {
  // Only a date of ten characters is stored as seen. From then on setSalesNewsLabel() returns
  // early for that date, so the badge does not come back until the service reports another one.
  if (ns::utf16Length(salesNewsDate_) == 10) {
    KORDWEN::NSUserDefaults_SetObject_WithObject(ns::Value(salesNewsDate_), kSalesDateKey);
    salesNewsDate_.clear();
  }
  push(ZRLWinnersMakeScreen("TSalesController", zrlDelegate_));
  // An empty count is no whole number, so this call just hides the badge.
  setSalesNewsLabel("", "");
}

void ZRLWinnersHomeController::activeClick() { push(ZRLWinnersMakeScreen("ActiveController", zrlDelegate_)); }

void ZRLWinnersHomeController::dateClick() {
  // The sheet opens on the day the list shows (the newest list is not today's before the
  // close, nor on a day without trading).
  if (dateSelectView_->isHidden()) dateSelectView_->showDay(dateLabel_->text());
  dateSelectView_->showOrHidden();
}

void ZRLWinnersHomeController::ConfirmSelect(const std::string& date) {
  // The label comes first because the request reads the day from it.
  dateLabel_->setText(date);
  GetData_stock_IsDown(false);
}

void ZRLWinnersHomeController::back(ui::Control&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// --- the table ---

int64_t ZRLWinnersHomeController::numberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(stockArray_.size());
}

ui::TableViewCellPtr ZRLWinnersHomeController::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<WinnersListCell>(t.dequeueReusableCellWithIdentifier("WinnersListCell", ip));
  // The row may lie outside the list if the array has changed since the table asked for its size;
  // the cell is then returned without new content.
  if (cell && ip.row >= 0 && static_cast<size_t>(ip.row) < stockArray_.size())
    cell->SetCellWithModel(stockArray_[static_cast<size_t>(ip.row)]);
  return cell;
}

std::optional<double> ZRLWinnersHomeController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  // The last row is 20 points taller, as room below the list. On 375 points it is 70 instead of
  // 50, and a single row counts as the last.
  const bool last = ip.row + 1 == static_cast<int64_t>(stockArray_.size());
  return zwhS(50) + (last ? 20 : 0);
}

std::optional<double> ZRLWinnersHomeController::heightForHeaderInSection(ui::TableView&, int64_t) { return zwhS(48); }

ui::ViewPtr ZRLWinnersHomeController::viewForHeaderInSection(ui::TableView&, int64_t) {
  const double W = ZRLWinnersScreenW(), L = left_;
  auto v = KORDWEN::GetUIView_X(0, 0, W, zwhS(48), ZRLWinnersHex("f2f2f2"), 0);
  const cg::Color grey = ZRLWinnersHex("6a6a6a");
  auto name = KORDWEN::GetUILabel_X(L, 0, W - L, zwhS(48), zwhS(12), grey, 0, cg::Color::clear(), 0, 1);
  name->setText("股票名称");
  v->addSubview(name);
  auto topic = KORDWEN::GetUILabel_X(0, 0, W - L, zwhS(48), zwhS(12), grey, 2, cg::Color::clear(), 0, 1);
  topic->setText("所属主题");
  v->addSubview(topic);
  // Makes a column title of two lines, a quarter of the width each. The first starts at W / 3 and
  // ends at W / 3 + W / 4 = 7W / 12, exactly where the second begins: 125, then 218.75 on 375
  // points.
  auto twoLines = [&](double x, const char* text) {
    auto l = KORDWEN::GetUILabel_X(x, 0, W / 4, zwhS(48), zwhS(12), grey, 0, cg::Color::clear(), 0, 2);
    l->setText(text);
    SetJustified_LineSpacing(*l, static_cast<float>(zwhS(2)), false);
    v->addSubview(l);
  };
  twoLines(W / 3, "涨跌幅/\n净买入(万)");
  twoLines(7 * W / 12, "近1个月\n上榜次数");
  return v;
}

void ZRLWinnersHomeController::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  // The highlight is removed before the checks, so the row does not stay selected when no screen
  // can be opened.
  if (auto cell = t.cellForRowAtIndexPath(ip)) cell->setSelected(false);
  t.deselectRowAtIndexPath(ip, false);
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= stockArray_.size()) return;
  const auto& row = stockArray_[static_cast<size_t>(ip.row)];
  auto vc = ZRLWinnersMakeScreen("WinnersDetailsController", zrlDelegate_);
  if (!vc) return;
  // The values are handed over by setter name before the push, so that they are in place when the
  // new view loads.
  ZRLWinnersTell(vc, "setStockName:", ns::Value(row->name().value_or("")));
  ZRLWinnersTell(vc, "setStockWinCode:", ns::Value(row->code().value_or("")));
  // Passes the day shown above the list, not the date of the row itself.
  ZRLWinnersTell(vc, "setDateStr:", ns::Value(dateLabel_->text()));
  push(vc);
}
