/*
 * Loads one stock's trade details for one day and lays them out as a table with a card on top and
 * a section for each buying or selling list. GetData_Date sends the request and apply turns the
 * reply into arraySection_ and arrayRow_, which the table callbacks read with the same section
 * number, so the two must stay equally long. Section 0 is the card and has no rows. Headers and
 * footers are built from these arrays when the table asks, and weak pointers to the card's labels
 * let apply and ConfirmSelect change the texts on screen. date_ has to be set before a request or
 * a reload, because the card reads it again.
 */
#include "CJMXController.h"

#include <cstdio>

#include "CJMXCell.h"
#include "KDWString.h"
#include "KDWView.h"
#include "KORDWEN.h"
#include "ZCommon.h"
#include "ZHomeDetailsController.h"
#include "ZRLWinnersSupport.h"
#include "ui/Window.h"

namespace {

double cjmxS(double n) { return ZRLWinnersS(n); }

// Turns a fraction into a percentage with two decimals: "0.0136" gives "+1.36%" with sign set and
// "-0.021" gives "-2.10%". The flag only adds the plus; a minus comes from the number itself. An
// empty text gives "--", while "0" is a real value and gives "0.00%".
std::string cjmxPercent(const std::string& text, bool sign) {
  if (text.empty()) return "--";
  const float v = ZRLWinnersFloatValue(text) * 100;
  // Room enough for a float of any size: the largest has 39 digits before the point, and sign,
  // decimals and percent mark add only a few more.
  char buf[64];
  std::snprintf(buf, sizeof buf, sign && v > 0 ? "+%.2f%%" : "%.2f%%", static_cast<double>(v));
  return buf;
}

// An absent value and an empty text look the same to the reader, so a card blanked by GetData_Date
// shows "--" here.
std::string cjmxOr(const std::optional<std::string>& text) {
  return text && !text->empty() ? *text : std::string("--");
}

}  // namespace

std::shared_ptr<CJMXController> CJMXController::shareVCWithHeight(float height,
                                                                  std::weak_ptr<CJMXControllerDelegate> delegate,
                                                                  const std::string& date, const std::string& stockName,
                                                                  const std::string& winCode,
                                                                  std::weak_ptr<ZRLDelegate> zrlDelegate) {
  auto vc = makeTab<CJMXController>(height, stockName, winCode, std::move(zrlDelegate));
  // viewDidLoad takes date_ for the first request, so it is stored before the caller gets the tab
  // and can ask for its view. An empty date is allowed: apply then picks a listing day.
  vc->delegate_ = std::move(delegate);
  vc->date_ = date;
  return vc;
}

void CJMXController::viewDidLoad() {
  // Has to come first, since the next line dereferences TableView_ and the first request touches
  // the empty label.
  initUI();
  // The pull reads date_ when it happens, so after a date change it reloads the day now chosen.
  // Passing true keeps the content on screen.
  attachHeader<CJMXController>(*TableView_, [](CJMXController& s) { s.GetData_Date(s.date_, s.winCode_, true); });
  GetData_Date(date_, winCode_, false);
}

void CJMXController::initUI() {
  arraySection_.clear();
  arrayRow_.clear();
  arrayZhuTi_.clear();
  initTab("暂无上榜数据");
  emptyLabel_->setHidden(true);
  TableView_->registerClass<CJMXCell>("CJMXCell");
}

// Requests the given day without storing it: callers that change the day set date_ themselves
// first. With isDown false the held card is blanked and the loader shown, so figures of the old
// day do not stand under the new date.
void CJMXController::GetData_Date(const std::string& date, const std::string& winCode, bool isDown) {
  beginFetch();
  if (!isDown) {
    if (!arraySection_.empty()) {
      // Empties the held card in place. The name and the count of listings are left alone, as they
      // belong to the stock and not to the day.
      auto& card = *arraySection_.front();
      for (auto setter : {&ZNewsModel::setWuriValue, &ZNewsModel::setRise, &ZNewsModel::setWinRate,
                          &ZNewsModel::setImage, &ZNewsModel::setImage2, &ZNewsModel::setImage3})
        (card.*setter)(std::string());
      // Without its topics the card header gets shorter, and the next reply that brings topics
      // builds the chips anew.
      arrayZhuTi_.clear();
      // Both arrays are cut to the card before the reload; cutting only one would leave sections
      // without matching rows.
      arraySection_.resize(1);
      arrayRow_.resize(1);
      TableView_->reloadData();
    }
    load_->show();
  }
  emptyLabel_->setHidden(true);
  // The date and the code come from replies: as query values they cannot add fields.
  const std::string url = ZNetwork::settings().baseURL + "zrlnews/v1/morv/v7/queryLhStockDetail?date=" +
                          ZNetwork::EncodeQueryValue(date) + "&winCode=" + ZNetwork::EncodeQueryValue(winCode);
  fetch(url, &CJMXController::apply);
}

// Makes one table row from a branch entry of the reply. The list's own side goes into the first
// pair of figures, so the cell can fill its columns without knowing the reply's keys.
std::shared_ptr<ZNewsModel> CJMXController::branchRow(const ns::Value& b, bool buySide) const {
  auto row = std::make_shared<ZNewsModel>();
  const std::string storeName = KORDWEN::GetValueWithDict(b, "storeName");
  // The store name is kept beside the shown name because the two can differ, and a tap opens the
  // profile by the store name.
  row->setPlateID(storeName);
  row->setTitle(ZRLWinnersShownName(b, storeName));
  row->setID(KORDWEN::GetValueWithDict(b, "id"));
  row->setOrigin_name(KORDWEN::GetValueWithDict(b, "leader"));
  row->setImage(KORDWEN::GetValueWithDict(b, "fundSize"));
  row->setImage2(KORDWEN::GetValueWithDict(b, "optionTimes"));
  // The two flags become the very texts the cell shows, with an empty text for a flag that is off.
  row->setImage3(ZRLWinnersFlag(b, "isT") ? "T" : "");
  row->setTag(ZRLWinnersFlag(b, "isXt") ? "协同" : "");
  row->setUrl(KORDWEN::GetValueWithDict(b, "xtBGColor"));
  const std::string buy = KORDWEN::GetValueWithDict(b, "buy"), buyRate = KORDWEN::GetValueWithDict(b, "buyRate");
  const std::string sale = KORDWEN::GetValueWithDict(b, "sale"), saleRate = KORDWEN::GetValueWithDict(b, "saleRate");
  // In the selling list an entry with buy "12" and sale "300" gets "300" first and "12" second.
  row->setLihao(buySide ? buy : sale);
  row->setLihaoID(buySide ? buyRate : saleRate);
  row->setLihao2(buySide ? sale : buy);
  row->setLihaoID2(buySide ? saleRate : buyRate);
  row->setIsTop(buySide);
  // Comes after the texts are set, because name, tag and chips decide how far the block wraps.
  // heightForRowAtIndexPath later returns this stored value without measuring.
  computeCellHeight(*row);
  return row;
}

void CJMXController::computeCellHeight(ZNewsModel& row) const { row.setCell_H(CJMXCellHeight(row)); }

// Rebuilds the tab's state from a reply. If "data" is not a dictionary, what was held before stays
// as it is and only finish() runs.
void CJMXController::apply(const ns::Dictionary& reply) {
  const ns::Value* dataValue = reply.find("data");
  if (dataValue && KORDWEN::IsNSDictionary(*dataValue)) {
    const ns::Dictionary& D = dataValue->dictionary();
    // A usable name given at creation wins: the reply's name is taken, and the container told,
    // only when there was none.
    if (!isEffective(stockName_)) {
      stockName_ = KORDWEN::GetValueWithDict(D, "bondName");
      // Before the first card is drawn there is no label to lock. That does no harm, since
      // cardHeader reads stockName_ itself.
      if (auto l = stockNameLabel_.lock()) l->setText(stockName_);
      if (auto d = delegate_.lock()) d->CJMX_SetTitle(stockName_);
    }
    // Only texts go to the wheel: anything else in "listDate" is left out.
    bool followUp = false;
    {
      std::vector<std::string> days;
      const ns::Value* listDate = D.find("listDate");
      if (listDate && listDate->isArray())
        for (const auto& d : listDate->array())
          if (d.isText()) days.push_back(d.stringValue());
      // Set even when no text was found, so after a reply with data the list is present but may be
      // empty, which differs from absent.
      dateStrArray_ = std::move(days);
      // An empty date follows up once, with the first listing day, and only with a real one.
      if (!dateStrArray_->empty() && date_.empty() && !followedUp_ && isEffective(dateStrArray_->front())) {
        followedUp_ = true;
        date_ = dateStrArray_->front();
        followUp = true;
      }
    }
    // Sent before the arrays below are filled. Sent after them, this call would blank the new card
    // and cut the lists just built. date_ already holds the chosen day, so the card of the present
    // reply shows it on its chip.
    if (followUp) GetData_Date(date_, winCode_, false);

    const ns::Value* topics = D.find("topics");
    // If "topics" does not pass as an array the chips on screen stay.
    if (topics && KORDWEN::IsNSArray(*topics)) {
      const ns::Array& list = topics->array();
      // Topics are compared by count and id, not by order: held 101, 117 against received 117, 101
      // keeps the present records and their order, while 117, 118 replaces them. A chip's tag is
      // an index into this array, so the array and the drawn chips have to change together.
      bool same = list.size() == arrayZhuTi_.size();
      for (size_t k = 0; same && k < list.size(); ++k) {
        const std::string id = KORDWEN::GetValueWithDict(list[k], "topicId");
        bool found = false;
        for (const auto& t : arrayZhuTi_) found = found || t->ID().value_or("") == id;
        same = found;
      }
      if (!same) {
        arrayZhuTi_.clear();
        for (const auto& t : list) {
          auto m = std::make_shared<ZNewsModel>();
          m->setID(KORDWEN::GetValueWithDict(t, "topicId"));
          m->setTitle(KORDWEN::GetValueWithDict(t, "topicName"));
          arrayZhuTi_.push_back(std::move(m));
        }
      }
    }

    // From here the card and the lists are built anew on every reply with data, pulls included.
    arraySection_.clear();
    auto card = std::make_shared<ZNewsModel>();
    const ns::Value* stockValue = D.find("stock");
    // An empty value stands in for a missing "stock", so the lookups below have something to work
    // on.
    const ns::Value S = stockValue ? *stockValue : ns::Value();
    card->setStockName(KORDWEN::GetValueWithDict(D, "bondName"));
    card->setOrder(KORDWEN::GetValueWithDict(D, "upTimes"));
    // The record's field names do not describe what they hold here: wuriValue is the price,
    // winRate the amplitude, image the volume and image2 the turnover. cardHeader reads them back
    // under the same names.
    card->setWuriValue(KORDWEN::GetValueWithDict(S, "zxj"));
    card->setRise(KORDWEN::GetValueWithDict(S, "zdf"));
    card->setWinRate(KORDWEN::GetValueWithDict(S, "zf"));
    card->setImage(KORDWEN::GetValueWithDict(S, "cjl"));
    card->setImage2(KORDWEN::GetValueWithDict(S, "hsl"));
    card->setImage3(KORDWEN::GetValueWithDict(S, "syl"));
    arraySection_.push_back(card);
    arrayRow_.clear();
    // An empty list for the card keeps arrayRow_[k] in line with arraySection_[k].
    arrayRow_.emplace_back();

    const ns::Value* shopData = D.find("shopData");
    if (shopData && KORDWEN::IsNSArray(*shopData)) {
      for (const auto& E : shopData->array()) {
        // Buying comes before selling within a reason, so two reasons with both lists give five
        // sections: card, buy, sale, buy, sale.
        for (bool buySide : {true, false}) {
          const ns::Value list = E[buySide ? "buy" : "sale"];
          // A missing list is skipped before either array grows, so the indexes still match.
          if (!KORDWEN::IsNSArray(list)) continue;
          auto side = std::make_shared<ZNewsModel>();
          side->setIsTop(buySide);
          // Only the buying side carries the reason; the selling section follows it and its header
          // shows none.
          side->setTitle(buySide ? KORDWEN::GetValueWithDict(E, "upReason") : std::string());
          // The totals follow the order of the rows: the buying list takes buySumBuy first and
          // buySumSale second, the selling list saleSumSale first and saleSumBuy second.
          side->setLihao(KORDWEN::GetValueWithDict(E, buySide ? "buySumBuy" : "saleSumSale"));
          side->setLihaoID(KORDWEN::GetValueWithDict(E, buySide ? "buySumBuyRate" : "saleSumSaleRate"));
          side->setLihao2(KORDWEN::GetValueWithDict(E, buySide ? "buySumSale" : "saleSumBuy"));
          side->setLihaoID2(KORDWEN::GetValueWithDict(E, buySide ? "buySumSaleRate" : "saleSumBuyRate"));
          arraySection_.push_back(side);
          ZNewsModelArray rows;
          for (const auto& b : list.array()) rows.push_back(branchRow(b, buySide));
          arrayRow_.push_back(std::move(rows));
        }
      }
    }
  }
  // Stands outside the check on "data", so a reply without it ends the load as well.
  finish();
}

// --- choosing the date ---

void CJMXController::dateSelectClick() {
  auto d = delegate_.lock();
  if (!d) return;
  // ConfirmSelect ignores a day unless this is set. It is raised before the container is called,
  // so a day confirmed within that call counts too.
  isSelectDate_ = true;
  d->CJMX_DateClick();
}

void CJMXController::ConfirmSelect(const std::string& date) {
  if (!isSelectDate_) return;
  // Every confirmation ends the choice, so a later day chosen for the other tab is not
  // taken for this one.
  isSelectDate_ = false;
  // Choosing the day already shown ends the choice but sends no request.
  if (date == date_) return;
  // Stored before the request, because GetData_Date reloads the table and the new card header
  // reads date_.
  date_ = date;
  if (auto l = dateSelectLabel_.lock()) l->setText(date);
  GetData_Date(date_, winCode_, false);
}

// --- taps ---

void CJMXController::zhutiClick(ui::GestureRecognizer& g) {
  if (!g.view()) return;
  // The tag is the chip's index in arrayZhuTi_. It is signed, so it is checked against zero before
  // the cast.
  const int64_t i = g.view()->tag();
  if (i < 0 || static_cast<size_t>(i) >= arrayZhuTi_.size()) return;
  const auto& T = arrayZhuTi_[static_cast<size_t>(i)];
  if (arrayZhuTi_.size() == 1) {
    WebDetails_Type(39, T->ID().value_or(""), "", "", T->title().value_or(""));
    return;
  }
  // Several topics open the paged form. With three chips and the second tapped, pageNum is 3 and
  // currentNum is 1, as the index counts from zero.
  auto detail = ZHomeDetailsController::shareVCWithZRLDelegate(zrlDelegate_);
  detail->setBannerType(39);
  detail->setID(T->ID().value_or(""));
  detail->setTitleStr(T->title().value_or(""));
  detail->setPageNum(static_cast<int32_t>(arrayZhuTi_.size()));
  detail->setCurrentNum(static_cast<int32_t>(i));
  // A copy of the list, so a later reply that clears arrayZhuTi_ does not empty the pages already
  // open. The records themselves are shared.
  detail->setModelArray(std::make_shared<ZNewsModelArray>(arrayZhuTi_));
  detail->hidesBottomBarWhenPushed = true;
  if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

// Opens one detail page, with the id used as its url too. The third argument is not read.
void CJMXController::WebDetails_Type(int32_t type, const std::string& ID, const std::string&,
                                     const std::string& pageType, const std::string& title) {
  auto detail = ZHomeDetailsController::shareVCWithZRLDelegate(zrlDelegate_);
  detail->setBannerType(type);
  detail->setID(ID);
  detail->setUrl(ID);
  // The literal "PageType" is the default and gives way only to "0", "1" or "2". A topic chip
  // passes an empty text and so keeps it.
  detail->setPageType("PageType");
  detail->setTitleStr(title);
  if (pageType == "2" || pageType == "1" || pageType == "0") detail->setPageType(pageType);
  detail->hidesBottomBarWhenPushed = true;
  if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

void CJMXController::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  ZRLWinnersDeselect(t, ip);
  // Section 0 is the card and has no branch to open; a null row ends the tap after the
  // deselection.
  const ZNewsModel* row = ip.section >= 1 ? ZRLWinnersRowAt(arrayRow_, ip) : nullptr;
  if (!row) return;
  // A local value passed by address, valid only while pushBranch runs.
  const ns::Value container = ZRLWinnersObjectValue(delegate_);
  pushBranch(row->plateID().value_or(""), &container);
}

// --- the table ---

int64_t CJMXController::numberOfSectionsInTableView(ui::TableView&) {
  // The empty-state text shows when not even the card is held and nothing is on its way.
  showEmpty(arraySection_.empty());
  return static_cast<int64_t>(arraySection_.size());
}

int64_t CJMXController::numberOfRowsInSection(ui::TableView&, int64_t section) {
  if (section < 1 || static_cast<size_t>(section) >= arrayRow_.size()) return 0;
  return static_cast<int64_t>(arrayRow_[static_cast<size_t>(section)].size());
}

ui::TableViewCellPtr CJMXController::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<CJMXCell>(t.dequeueReusableCellWithIdentifier("CJMXCell", ip));
  if (cell && ip.section >= 0 && static_cast<size_t>(ip.section) < arrayRow_.size()) {
    const auto& rows = arrayRow_[static_cast<size_t>(ip.section)];
    // An index outside the arrays returns the dequeued cell unfilled instead of reading past the
    // end.
    if (ip.row >= 0 && static_cast<size_t>(ip.row) < rows.size()) cell->SetCellWithModel(rows[static_cast<size_t>(ip.row)]);
  }
  return cell;
}

std::optional<double> CJMXController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (ip.section < 0 || static_cast<size_t>(ip.section) >= arrayRow_.size()) return 0.0;
  const auto& rows = arrayRow_[static_cast<size_t>(ip.section)];
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows.size()) return 0.0;
  return rows[static_cast<size_t>(ip.row)]->cell_H();
}

// Measures with the width, font size and line spacing that buyHeader gives its label. If one side
// changes alone, the reason is cut off or leaves a gap.
double CJMXController::reasonHeight(const ZNewsModel& side) const {
  return GetTextHeight_Width("上榜理由: " + side.title().value_or(""), W_ - 2 * cjmxS(15), cjmxS(14), cjmxS(3));
}

std::optional<double> CJMXController::heightForHeaderInSection(ui::TableView&, int64_t section) {
  if (section == 0) return cjmxS(164) + (arrayZhuTi_.empty() ? 0 : ZCommon::GetHeight_SSZT_ZTArray(arrayZhuTi_));
  if (section < 0 || static_cast<size_t>(section) >= arraySection_.size()) return 0.0;
  const auto& side = *arraySection_[static_cast<size_t>(section)];
  return side.isTop() ? reasonHeight(side) + cjmxS(68) : cjmxS(58);
}

ui::ViewPtr CJMXController::viewForHeaderInSection(ui::TableView&, int64_t section) {
  if (section == 0) return cardHeader();
  if (section < 0 || static_cast<size_t>(section) >= arraySection_.size()) return nullptr;
  const auto& side = *arraySection_[static_cast<size_t>(section)];
  return side.isTop() ? buyHeader(side) : sellHeader();
}

std::optional<double> CJMXController::heightForFooterInSection(ui::TableView&, int64_t section) {
  // The card has no totals, so its footer is a sliver; viewForFooterInSection draws it at the same
  // height.
  return section == 0 ? 0.0001 : cjmxS(38);
}

ui::ViewPtr CJMXController::viewForFooterInSection(ui::TableView&, int64_t section) {
  if (section == 0) return KORDWEN::GetUIView_X(0, 0, W_, 0.0001, cg::Color::clear(), 0);
  if (section < 0 || static_cast<size_t>(section) >= arraySection_.size()) return nullptr;
  const auto& side = *arraySection_[static_cast<size_t>(section)];
  // Red for buying and green for selling, so the pair swaps with the side of the list.
  const cg::Color red = ZRLWinnersHex("e2666d"), green = ZRLWinnersHex("4a9a69");
  auto v = KORDWEN::GetUIView_X(0, 0, W_, cjmxS(38), cg::Color::clear(), 0);
  v->addSubview(KORDWEN::GetUIView_X(0, 0, W_, 1, ZRLWinnersHex("f5f5f5"), 0));
  v->addSubview(ZRLWinnersLabel(cjmxS(15), 0, W_ - cjmxS(15), cjmxS(38), cjmxS(14), "2E2E37", 0, "合计"));
  // The totals as received: unlike the rows, an empty total stays empty. They are longer than
  // a row's figures: the first takes room from 合计's side, and both shrink rather than cut.
  auto first = ZRLWinnersLabel(W_ - 2 * cjmxS(100) - cjmxS(15) - cjmxS(30), 0, cjmxS(130), cjmxS(38), cjmxS(16), "2E2E37",
                               2, "");
  CJMXAmountText(*first, side.lihao().value_or(""), side.lihaoID().value_or(""), side.isTop() ? red : green);
  // Starts at 260 like its column but reaches to 371, past the heading's end at 360, to gain room
  // for a longer total.
  auto second = ZRLWinnersLabel(W_ - cjmxS(100) - cjmxS(15), 0, cjmxS(100) + cjmxS(15) - cjmxS(4), cjmxS(38), cjmxS(16),
                                "2E2E37", 2, "");
  CJMXAmountText(*second, side.lihao2().value_or(""), side.lihaoID2().value_or(""), side.isTop() ? green : red);
  for (const auto& total : {first, second}) {
    total->setAdjustsFontSizeToFitWidth(true);
    v->addSubview(total);
  }
  return v;
}

ui::ViewPtr CJMXController::cardHeader() {
  const double CW = W_ - 2 * cjmxS(15);
  const double T = arrayZhuTi_.empty() ? 0 : ZCommon::GetHeight_SSZT_ZTArray(arrayZhuTi_);
  // With no card held an empty record takes its place, and the figures below show "--".
  const auto card = arraySection_.empty() ? std::make_shared<ZNewsModel>() : arraySection_.front();
  auto container = KORDWEN::GetUIView_X(0, 0, W_, cjmxS(164) + T, ZRLWinnersHex("ffffff"), 0);
  auto box = KORDWEN::GetUIView_X(cjmxS(15), cjmxS(15), CW, cjmxS(164) + T - 2 * cjmxS(15), ZRLWinnersHex("fefefe"), 0);
  container->addSubview(box);
  auto icon = KORDWEN::GetUIImageView_X(0, 0, cjmxS(30), cjmxS(30), 0);
  icon->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "winnersList_icon1"));
  box->addSubview(icon);
  const double TX = cjmxS(30) + cjmxS(8);
  auto name = ZRLWinnersLabel(TX, 0, CW - TX, cjmxS(16), cjmxS(16), "2E2E37", 0, stockName_);
  // The view tree owns the label and this pointer only follows the latest one, so a discarded
  // header leaves nothing dangling.
  stockNameLabel_ = name;
  box->addSubview(name);
  box->addSubview(ZRLWinnersLabel(TX, cjmxS(30) - cjmxS(10), CW - TX, cjmxS(10), cjmxS(10), "6f6f6f", 0,
                            "最近半年上榜次数: " + card->order().value_or("") + "次"));

  // Keeps the picture's proportion of 103 to 24. The date label below takes 88 of the 103 and
  // leaves the right end of the picture free.
  const double B = cjmxS(24) * 103 / 24;
  auto chip = KORDWEN::GetUIView_X(CW - B, (cjmxS(30) - cjmxS(24)) / 2, B, cjmxS(24), cg::Color::clear(), 0);
  auto picture = KORDWEN::GetUIImageView_X(0, 0, B, cjmxS(24), 0);
  picture->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "winnersList_riqi"));
  picture->setBackgroundColor(ZRLWinnersHex("f5f5f5"));
  picture->layer()->setBorderWidth(1);
  picture->layer()->setBorderColor(ZRLWinnersHex("ebebeb"));
  chip->addSubview(picture);
  auto dateLabel = ZRLWinnersLabel(0, 0, B * 88 / 103, cjmxS(24), cjmxS(13), "2E2E37", 1, date_);
  dateSelectLabel_ = dateLabel;
  chip->addSubview(dateLabel);
  chip->addGestureRecognizer(
      onTap<CJMXController>([](CJMXController& s, ui::GestureRecognizer&) { s.dateSelectClick(); }));
  box->addSubview(chip);
  container->addSubview(KORDWEN::GetUIView_X(0, cjmxS(60) - 1, W_, 1, ZRLWinnersHex("f5f5f5"), 0));

  // The figures: a title over its value, "--" for an empty source text.
  auto figure = [&](ui::View& row, double x, double w, const char* title, const std::string& value, const char* hex) {
    row.addSubview(ZRLWinnersLabel(x, 0, w, cjmxS(12), cjmxS(12), "6f6f6f", 0, title));
    row.addSubview(ZRLWinnersLabel(x, cjmxS(12) + 0.5 + cjmxS(4), w, cjmxS(16), cjmxS(16), hex, 0, value));
  };
  const double y1 = cjmxS(30) + cjmxS(25);
  auto row1 = KORDWEN::GetUIView_X(0, y1, CW, cjmxS(47), cg::Color::clear(), 0);
  // The price takes the colour of its change: a rise red, a fall green.
  const std::string rise = card->rise().value_or("");
  const float riseValue = ZRLWinnersFloatValue(rise);
  // No change and no data both take the neutral colour. A change of "-0.021" turns the price and
  // the change green.
  const char* moveHex = rise.empty() ? "2E2E37" : riseValue > 0 ? "fd4d4d" : riseValue < 0 ? "4a9a69" : "2E2E37";
  figure(*row1, 0, CW, "股价", cjmxOr(card->wuriValue()), moveHex);
  figure(*row1, cjmxS(130), CW - cjmxS(130), "涨跌幅", cjmxPercent(rise, true), moveHex);
  figure(*row1, CW - cjmxS(86), cjmxS(86), "振幅", cjmxPercent(card->winRate().value_or(""), false), "2E2E37");
  box->addSubview(row1);
  auto row2 = KORDWEN::GetUIView_X(0, y1 + cjmxS(47), CW, cjmxS(47), cg::Color::clear(), 0);
  // The volume is shown as received, since its text can carry a unit, as in "35.6万"; the turnover
  // beside it is a fraction and is converted.
  figure(*row2, 0, CW, "成交量", cjmxOr(card->image()), "2E2E37");
  figure(*row2, cjmxS(130), CW - cjmxS(130), "换手率", cjmxPercent(card->image2().value_or(""), false), "2E2E37");
  box->addSubview(row2);

  if (!arrayZhuTi_.empty()) {
    auto topics = ZCommon::GetView_SSZT_ZTArray(arrayZhuTi_);
    cg::Rect f = topics->frame();
    // The chips start at 55 + 2 * 47 = 149 inside the box, right under the second row of figures.
    topics->setFrame(cg::Rect(0, y1 + 2 * cjmxS(47), f.size.width, f.size.height));
    for (const auto& chipView : topics->subviews()) {
      // Subviews tagged above 998 get no tap; for the others zhutiClick reads the tag as the
      // topic's index.
      if (chipView->tag() > 998) continue;
      chipView->setUserInteractionEnabled(true);
      chipView->addGestureRecognizer(
          onTap<CJMXController>([](CJMXController& s, ui::GestureRecognizer& g) { s.zhutiClick(g); }));
    }
    box->addSubview(topics);
  }
  return container;
}

ui::ViewPtr CJMXController::buyHeader(const ZNewsModel& side) {
  // Q is the reason plus 20. With a reason 40 high the band ends at 60, the column bar at 98 and
  // the white strip at 103 of a header 108 high; the last 5 stay clear. The sum must match
  // heightForHeaderInSection.
  const double TH = reasonHeight(side), Q = TH + cjmxS(68) - cjmxS(48);
  auto v = KORDWEN::GetUIView_X(0, 0, W_, TH + cjmxS(68), cg::Color::clear(), 0);
  auto band = KORDWEN::GetUIView_X(0, 0, W_, Q, ZRLWinnersHex("f7f7f7"), 0);
  auto reason = KORDWEN::GetUILabel_X(cjmxS(15), 1, W_ - 2 * cjmxS(15), Q - 1, cjmxS(14), ZRLWinnersHex("2E2E37"), 0,
                                      cg::Color::clear(), 0, 0);
  reason->setText("上榜理由: " + side.title().value_or(""));
  reason->setShadowColor(ZRLWinnersHex("2E2E37"));
  reason->setShadowOffset(cg::Size(0, 0));
  SetJustified_LineSpacing(*reason, static_cast<float>(cjmxS(3)), false);
  band->addSubview(reason);
  v->addSubview(band);
  auto bar = KORDWEN::GetUIView_X(0, Q, W_, cjmxS(38), ZRLWinnersHex("ffffff"), 0);
  bar->addSubview(ZRLWinnersLabel(cjmxS(15), 0, W_ - cjmxS(15), cjmxS(38), cjmxS(12), "6a6a6a", 0, "买入前5"));
  // On a screen 375 wide the columns start at 160 and 260, the same places as the cell's amount
  // labels, which sit at 145 and 245 in a panel inset by 15. Move them together.
  bar->addSubview(ZRLWinnersLabel(W_ - 2 * cjmxS(100) - cjmxS(15), 0, cjmxS(100), cjmxS(38), cjmxS(12), "6a6a6a", 2, "买入(万)/占比"));
  bar->addSubview(ZRLWinnersLabel(W_ - cjmxS(100) - cjmxS(15), 0, cjmxS(100), cjmxS(38), cjmxS(12), "6a6a6a", 2, "卖出(万)/占比"));
  bar->addSubview(KORDWEN::GetUIView_X(0, cjmxS(38) - 1, W_, 1, ZRLWinnersHex("f5f5f5"), 0));
  v->addSubview(bar);
  v->addSubview(KORDWEN::GetUIView_X(0, Q + cjmxS(38), W_, cjmxS(5), ZRLWinnersHex("ffffff"), 0));
  return v;
}

// Needs no record, as the selling side has no reason to show. Its parts take 10 + 38 + 5 = 53 of
// the 58 that heightForHeaderInSection returns.
ui::ViewPtr CJMXController::sellHeader() {
  auto v = KORDWEN::GetUIView_X(0, 0, W_, cjmxS(58), cg::Color::clear(), 0);
  v->addSubview(KORDWEN::GetUIView_X(0, 0, W_, cjmxS(10), ZRLWinnersHex("f7f7f7"), 0));
  auto bar = KORDWEN::GetUIView_X(0, cjmxS(10), W_, cjmxS(38), ZRLWinnersHex("ffffff"), 0);
  bar->addSubview(ZRLWinnersLabel(cjmxS(15), 0, W_ - cjmxS(15), cjmxS(38), cjmxS(12), "6a6a6a", 0, "卖出前5"));
  // Selling is named first here, because the rows and totals of this list hold their sale figures
  // in the first pair.
  bar->addSubview(ZRLWinnersLabel(W_ - 2 * cjmxS(100) - cjmxS(15), 0, cjmxS(100), cjmxS(38), cjmxS(12), "6a6a6a", 2, "卖出(万)/占比"));
  bar->addSubview(ZRLWinnersLabel(W_ - cjmxS(100) - cjmxS(15), 0, cjmxS(100), cjmxS(38), cjmxS(12), "6a6a6a", 2, "买入(万)/占比"));
  bar->addSubview(KORDWEN::GetUIView_X(0, cjmxS(38) - 1, W_, 1, ZRLWinnersHex("f5f5f5"), 0));
  v->addSubview(bar);
  v->addSubview(KORDWEN::GetUIView_X(0, cjmxS(10) + cjmxS(38), W_, cjmxS(5), ZRLWinnersHex("ffffff"), 0));
  return v;
}
