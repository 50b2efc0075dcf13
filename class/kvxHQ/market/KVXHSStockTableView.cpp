/*
 * Shows a market as a table of collapsible quote sections and keeps it supplied by requests and
 * pushes. The table config holds one record per section with its request, open flag, heights and
 * rows; OnCommNotify writes it and the table callbacks read it. A refresh asks for the open
 * sections on screen and numbers each request by section, and the answer finds its record by that
 * number and its action. Sections that failed or came back empty wait in retry_. Cells and headers
 * are cached by position and dropped when the market changes. The free functions at the end build
 * the same headers and rows for tables whose sections are plain dictionaries.
 */
#include "KVXHSStockTableView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "KVXCSystermConfig.h"
#include "KVXHQHeaderView.h"
#include "KVXInitReportMarketMenu.h"
#include "KVXPriceData.h"
#include "foundation/Text.h"
#include "graphics/Context.h"
#include "kvxAppRoutes.h"
#include "kvxAutoPushObj.h"
#include "kvxFuctionListObj.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxPrivate.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIViewPrivate.h"
#include "kvxUserStock.h"
#include "ui/Gesture.h"

namespace {

// Row classes are looked up by these names at run time, so this code builds and runs without them;
// kvxMakeSwipeQuoteRow and cellForRowAtIndexPath each have a replacement for a class that is not
// registered.
constexpr const char* kSwipeRowClass = "KVXUserStockTableViewCell";
constexpr const char* kSwipeRowMaker =
    "initWithStyle:reuseIdentifier:containingTableView:leftUtilityButtons:rightUtilityButtons:ayColKeys_:bUseSep_:"
    "bHaveCode:withConturyFlag:";
constexpr const char* kIndustryRowClass = "KVXIndustryCell";
// Corner masks for SetCorner: an open header is rounded at the top only, since its rows follow
// below, and a closed one at all corners.
constexpr unsigned kCornerTop = 3;
constexpr int64_t kCornerAll = -1;


// Stands in for the swipe row until its screen registers it: the row's columns as labels.
class kvxHSQuoteRowStandIn : public ui::TableViewCell {
 public:
  // Makes one label per column key. The first is set left and slightly smaller, the others right,
  // and all read "--" until a row arrives.
  kvxHSQuoteRowStandIn(const std::string& id, std::vector<std::string> keys)
      : ui::TableViewCell(ui::TableViewCellStyle::Default, id), keys_(std::move(keys)) {
    for (size_t i = 0; i < keys_.size(); ++i) {
      auto l = std::make_shared<ui::Label>();
      l->setFont(cg::Font("HelveticaNeue", i == 0 ? 15 : 16));
      l->setTextAlignment(i == 0 ? cg::TextAlignment::Left : cg::TextAlignment::Right);
      l->setBackgroundColor(cg::Color::clear());
      contentView()->addSubview(l);
      labels_.push_back(l);
    }
    setContent(nullptr);
  }
  std::string className() const override { return "kvxHSQuoteRowStandIn"; }
  // A null row or an empty value shows "--". The text colour comes from the cell's "color" when
  // that holds a colour object, otherwise from the theme, so a reused row does not keep an old
  // colour.
  void setContent(const ns::Dictionary* row) {
    for (size_t i = 0; i < keys_.size(); ++i) {
      std::string text = row ? kvxMarketCellValue(*row, keys_[i]) : std::string();
      labels_[i]->setText(text.empty() ? "--" : text);
      cg::Color colour = kvxThemeTextColorNormal();
      if (row)
        if (const ns::Value* cell = row->find(keys_[i]); cell && cell->isDictionary())
          if (auto c = cell->dictionary().get("color").objectAs<kvxColorObj>()) colour = c->color;
      labels_[i]->setTextColor(colour);
    }
  }
  void layoutSubviews() override {
    ui::TableViewCell::layoutSubviews();
    const double w = bounds().size.width, h = bounds().size.height;
    // Shares the width less 12 points on either side: 375 with three keys gives columns of 117 at
    // 12, 129 and 246. Without keys the division is skipped.
    const double col = keys_.empty() ? w : (w - 24) / static_cast<double>(keys_.size());
    for (size_t i = 0; i < labels_.size(); ++i) labels_[i]->setFrame(cg::Rect(12 + col * static_cast<double>(i), 0, col, h));
    setBackgroundColor(kvxThemeBackgroundColorHQ());
  }
  void drawRect(const cg::Rect& r) override {
    ui::TableViewCell::drawRect(r);
    if (auto* ctx = cg::currentContext()) {
      ctx->setFillColor(kvxThemeBorderColor());
      ctx->fillRect(cg::Rect(0, bounds().size.height - 0.5, bounds().size.width, 0.5));
    }
  }

 private:
  std::vector<std::string> keys_;
  std::vector<std::shared_ptr<ui::Label>> labels_;
};

// Sends a message by selector name, which lets this code set up cells whose class it does not
// know. The result tells whether the call gave a value back; the callers here ignore it.
bool hsTell(const ui::TableViewCellPtr& cell, std::string_view selector, ns::Array args = {}) {
  return kvxperformSelectorWithArguments(cell.get(), selector, args).has_value();
}

}  // namespace

// --- section header ---------------------------------------------------------------------

KVXHSHeaderView::KVXHSHeaderView(const cg::Rect& frame) : ui::View(frame) {
  btnArrow = std::make_shared<ui::Button>();
  btnArrow->setImage(imageKvxNamed("KVXArrow_RightSection.png"), ui::ControlStateNormal);
  btnTag = std::make_shared<ui::Button>();
  btnTag->titleLabel()->setFont(cg::Font("HelveticaNeue", 14));
  btnTag->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
  btnMore = std::make_shared<ui::Button>();
  btnMore->setTitle("• • •", ui::ControlStateNormal);
  btnMore->titleLabel()->setFont(cg::Font("HelveticaNeue", 14));
  btnMore->titleLabel()->setTextAlignment(cg::TextAlignment::Right);
  btnMore->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Right;
  // The delegate is held weakly and locked at each tap, so a header that outlives its page does
  // nothing. Arrow and title both open the section.
  auto onOpen = [this](ui::Control&, const ui::Event*) {
    if (auto d = delegate.lock()) d->open(*this);
  };
  btnArrow->addTarget(this, onOpen, ui::ControlEventTouchUpInside);
  btnTag->addTarget(this, onOpen, ui::ControlEventTouchUpInside);
  btnMore->addTarget(this, [this](ui::Control&, const ui::Event*) {
    // Passes the button and not the header; its tag must therefore carry the section as well.
    if (auto d = delegate.lock()) d->more(*btnMore);
  }, ui::ControlEventTouchUpInside);
  addSubview(btnArrow);
  addSubview(btnTag);
  addSubview(btnMore);
  applyColours();
}

// Also called from each layout, so a change of theme reaches the titles without a new header.
void KVXHSHeaderView::applyColours() {
  const cg::Color title = kvxThemeTextColorTableSection(kvxCurrentThemeIndex());
  btnTag->setTitleColor(title, ui::ControlStateNormal);
  btnTag->setTitleColor(title, ui::ControlStateSelected);
  btnMore->setTitleColor(kvxThemeTextColorHQMore(kvxCurrentThemeIndex()), ui::ControlStateNormal);
}

void KVXHSHeaderView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double w = bounds().size.width, h = bounds().size.height;
  // Bounds and centre: the arrow may be turned, and a turned view's frame is its outline.
  btnArrow->setBounds(cg::Rect(0, 0, 15, 24));
  btnArrow->setCenter(cg::Point(5 + 7.5, h / 2));
  // Four fifths of the width go to the title and one to "more". At 375 the title runs from 27 to
  // 292 and "more" from 300 to 367.
  btnTag->setFrame(cg::Rect(27, 0, 4 * w / 5 - 35, h));
  btnMore->setFrame(cg::Rect(4 * w / 5, 0, w / 5 - 8, h));
  applyColours();
  layer()->setBorderWidth(0.5);
  layer()->setBorderColor(kvxThemeBorderColor());
}

// The title is set for both states, because setOpen selects the button while the section is open.
void KVXHSHeaderView::setGroupName(const std::string& name) {
  groupName_ = name;
  btnTag->setTitle(name, ui::ControlStateNormal);
  btnTag->setTitle(name, ui::ControlStateSelected);
}

// Changes only the header's look and its own flag. The section's record is updated by the page in
// open(), so calling this alone does not unfold any rows.
void KVXHSHeaderView::setOpen(bool open) {
  open_ = open;
  btnTag->setSelected(open);
  // The animation block keeps the button itself and not the header, so it does not depend on the
  // header's life.
  auto arrow = btnArrow;
  ui::View::animate(0.5, [arrow, open] {
    arrow->setTransform(open ? cg::AffineTransform::rotation(std::numbers::pi / 2) : cg::AffineTransform());
  });
}

// --- page -------------------------------------------------------------------------------

KVXHSStockTableView::~KVXHSStockTableView() = default;

// The page must already be owned by a shared_ptr, so this cannot be used from a constructor or
// destructor.
std::shared_ptr<KVXHSStockTableView> KVXHSStockTableView::selfTable() {
  return std::static_pointer_cast<KVXHSStockTableView>(shared_from_this());
}

void KVXHSStockTableView::initdata() {
  kvxHqBaseView::initdata();
  centerCount = nonCenCount = 0;
  // Writes the field directly, which loads no section records; setNkvxMarket does that.
  nkvxMarket_ = 12004;
  registerOnQuoteChannel();
  setBackgroundColor(kvxThemeBackgroundColor());
}

// Loads the sections of another market. The caches go by section and row and hold views made for
// the old records, so they are emptied before the table reloads, and old retries would name
// sections of the wrong market. The index row is dropped too, since its number of tiles came from
// the old request. Nothing is requested here.
void KVXHSStockTableView::setNkvxMarket(int64_t market) {
  nkvxMarket_ = market;
  tableConfig.initWithConfig(kvxHqTableConfig::configNameForMarket(market));
  cells_.clear();
  headers_.clear();
  retry_.clear();
  pIndexHQView.reset();
  if (pTableView) pTableView->reloadData();
}

void KVXHSStockTableView::setFrame(const cg::Rect& frame) {
  kvxHqBaseView::setFrame(frame);
  // The table is created with the first frame; later calls just resize it and take over the
  // theme's corner size.
  if (!pTableView) {
    pTableView = std::make_shared<ui::TableView>(bounds(), ui::TableViewStyle::Plain);
    pTableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    pTableView->directionalLockEnabled = true;
    addSubview(pTableView);
    auto self = selfTable();
    pTableView->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    pTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  }
  pTableView->setFrame(bounds());
  pTableView->layer()->setCornerRadius(kvxViewCornerSize().width);
  pTableView->setBackgroundColor(cg::Color::clear());
  // Guarded so that repeated frame changes do not add further swipe recognisers.
  if (!swipeLeft) {
    auto swiped = kvxMarketSwipeToOwner(selfTable());
    swipeLeft = addSwipe(2, swiped);
    swipeRight = addSwipe(1, swiped);
  }
}

void KVXHSStockTableView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  setBackgroundColor(kvxThemeBackgroundColor());
  if (pTableView) pTableView->setBackgroundColor(cg::Color::clear());
  // The index row reads its theme colours while laying out, so it has to be told to lay out again.
  if (pIndexHQView) pIndexHQView->setNeedsLayout();
  if (pIndustryView) pIndustryView->setNeedsLayout();
  if (pScrollIndexView) pScrollIndexView->setNeedsLayout();
}

void KVXHSStockTableView::onSetViewRequest(bool request) {
  if (pScrollIndexView) pScrollIndexView->onSetViewRequest(request);
  kvxHqBaseView::onSetViewRequest(request);
  // At this point the sections may have no rows yet, so the first subscription names the watch
  // codes. Once answers arrive, OnCommNotify subscribes with a text made from the sections' own
  // rows.
  if (request && bAutoPush)
    kvxAutoPushObj::getShareInstance()->setAutoPushDataWithString(kvxUserStock::GetNSUserStock(),
                                                                  std::static_pointer_cast<kvxAutoPushDelegate>(selfTable()));
}

// Gives the sections with a row on screen, plus those in retry_ whose header is on screen. A
// section without rows is found through retry_ alone, so an empty or failed answer has to be
// entered there or the section is not asked for again.
std::set<int64_t> KVXHSStockTableView::visibleSections() {
  std::set<int64_t> out;
  if (!pTableView) return out;
  // A page asked before its first layout has no rows yet to tell what is visible.
  pTableView->layoutIfNeeded();
  for (const auto& ip : pTableView->indexPathsForVisibleRows()) out.insert(ip.section);
  // A section waiting for a retry has no rows to be seen by: its header counts.
  const cg::Rect shown = pTableView->bounds();
  for (int64_t s : retry_)
    if (pTableView->rectForHeaderInSection(s).intersects(shown)) out.insert(s);
  return out;
}

// Sends one request for each section that is open, visible and has an action. Nothing goes out
// while requesting is off, refreshing is blocked or no section is visible.
void KVXHSStockTableView::onRequestData(bool show) {
  if (!bRequest || bNOFresh) return;
  const std::set<int64_t> visible = visibleSections();
  if (visible.empty()) return;
  auto channel = kvxMoblieStockComm::getSharehqInstance();
  if (!channel) return;
  for (const auto& rec : tableConfig.ayData) {
    if (rec->dictRequest.empty() || !rec->bOpen || !visible.count(rec->nSection)) continue;
    const std::string action = rec->requestField("Action");
    if (action.empty()) continue;
    ns::Dictionary d;
    for (const auto& [k, v] : rec->dictRequest)
      if (!ns::equalsIgnoreCase(k, "Action") && !ns::equalsIgnoreCase(k, "Reqno")) d.set(k, v);
    // Section 2 is sent as the base plus 2, and OnCommNotify takes the base off again to get back
    // to 2. The receiver key in the number keeps answers of other pages apart.
    d.set("Reqno", kvxMakeReqno(kvxReceiverKey(), static_cast<int32_t>(rec->nSection + kvxHQSectionReqBase)));
    channel->onSendDataAction(action, d, show);
  }
}

// The pushed codes are not used: a push is just a signal to ask for the visible sections again.
void KVXHSStockTableView::onRequestDataAutoPush(const std::vector<std::string>&) { onRequestData(false); }

// Empties both targets before parsing, so nothing of an earlier answer remains. ayStockType is
// shared by the whole page and describes the latest parsed answer only, which is why OnCommNotify
// copies it into the section's record at once.
void KVXHSStockTableView::dealRecvData(const kvxNewMSParse& answer, ns::Array& rows) {
  rows.clear();
  ayStockType.clear();
  GetHQRecevData(answer, &rows, &ayStockType);
}

// Builds the subscription of the open visible sections that hold rows. Sections count from 1 here:
// a row 600000 of type 4353 in section 0 gives "1=600000|4353;", and further rows of a section are
// joined by commas.
std::string KVXHSStockTableView::subscriptionText(const std::set<int64_t>& visible) const {
  std::string text;
  for (const auto& rec : tableConfig.ayData) {
    if (!rec->bOpen || !visible.count(rec->nSection) || rec->ayAutoPushStock.empty()) continue;
    std::string items;
    for (size_t i = 0; i < rec->ayAutoPushStock.size(); ++i) {
      const ns::Dictionary* row = rec->ayAutoPushStock[i].ifDictionary();
      if (!row) continue;
      // Types are matched to rows by position; a missing or empty one goes out as 0.
      const std::string kind = i < rec->ayStockType.size() && !rec->ayStockType[i].empty() ? rec->ayStockType[i] : "0";
      if (!items.empty()) items += ",";
      items += kvxMarketCellValue(*row, "Code") + "|" + std::to_string(ns::textIntValue(kind));
    }
    text += std::to_string(rec->nSection + 1) + "=" + items + ";";
  }
  return text;
}

// Stores an answer in its section and refreshes what shows it. Returns 0 for an answer that does
// not bear this page's key and 1 for one that does, even if no section takes it.
std::optional<uint64_t> KVXHSStockTableView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  const auto reqno = answer->GetByName("Reqno");
  if (kvxReqnoCallerKey(reqno) != kvxReceiverKey()) return 0;
  const int64_t n = kvxReqnoNumber(reqno) - kvxHQSectionReqBase;
  const std::string action = std::to_string(answer->GetAction());
  const int32_t error = answer->GetErrorNo();
  bool reload = false, any = false;
  for (const auto& rec : tableConfig.ayData) {
    // The section number alone is not enough: after a change of market it may stand for another
    // request, so the action must match too. An answer that fits neither is dropped.
    if (rec->nSection != n || !ns::equalsIgnoreCase(rec->requestField("Action"), action)) continue;
    any = true;
    // A failed answer leaves the rows as they were; the section asks again on the next tick.
    if (error < 0) {
      retry_.insert(n);
      continue;
    }
    ns::Array rows;
    dealRecvData(*answer, rows);
    rec->ayContent = rows;
    // An empty answer is kept as the section's content, but the section is marked to be asked for
    // again; the first answer with rows ends that.
    if (rows.empty()) retry_.insert(n);
    else retry_.erase(n);
    const int64_t count = static_cast<int64_t>(rows.size());
    if (rec->nSectionType == 0 || rec->nSectionType == 1) {
      // An empty answer keeps the header: the section stays visible so it can be asked again.
      if (count != rec->nMembers) rec->nMembers = count;
      rec->fSectionHeight = rec->fSectionHeightEx;
    } else if (count > 0) {
      // Other section types keep their number of rows and vanish by height instead: an empty
      // answer sets the row height to 0 and one with rows brings back the configured heights. A
      // reload is due only if a height really changed.
      if (rec->fSectionHeight != rec->fSectionHeightEx || rec->fRowHeight != rec->fRowHeightEx) {
        rec->fSectionHeight = rec->fSectionHeightEx;
        rec->fRowHeight = rec->fRowHeightEx;
        reload = true;
      }
    } else if (rec->fRowHeight != 0) {
      rec->fRowHeight = 0;
      reload = true;
    }
    // Has to be stored before the subscription text is built below, which reads these rows and
    // types.
    rec->ayAutoPushStock = rows;
    rec->setAyStockType(ayStockType);
    // Industry and index sections sit in one view each that takes the rows directly, so the table
    // need not reload. If that view does not exist yet, the reload creates it.
    if (rec->nSectionType == 3 && pIndustryView) hsTell(pIndustryView, "setContentData:", {ns::Value(rows)});
    else if (rec->nSectionType == 2 && pIndexHQView) pIndexHQView->setContent(&rec->ayContent);
    else reload = true;
  }
  if (any && bAutoPush) {
    // Every open visible section stays subscribed, not only the one that answered.
    std::set<int64_t> visible = visibleSections();
    // The table has not reloaded yet, so the section that just answered may not count as visible;
    // it is added by hand.
    visible.insert(n);
    kvxAutoPushObj::getShareInstance()->setAutoPushDataWithString(subscriptionText(visible),
                                                                  std::static_pointer_cast<kvxAutoPushDelegate>(selfTable()));
  }
  if (reload && pTableView) pTableView->reloadData();
  return 1;
}

ns::Array KVXHSStockTableView::getSendStockArray(const ns::Array& rows) const {
  ns::Array out;
  size_t i = 0;
  for (const auto& v : rows) {
    const ns::Dictionary* d = v.ifDictionary();
    if (!d) continue;
    auto s = std::make_shared<kvxStockInfo>();
    s->setStockName(kvxStringForKey(*d, "Name"));
    s->setStockCode(kvxStringForKey(*d, "Code"));
    // The types come from the page's last parsed answer, so the rows passed in must be from that
    // same answer. The index advances with dictionary rows only.
    if (i < ayStockType.size() && !ayStockType[i].empty()) s->setStockType(ns::textIntValue(ayStockType[i]));
    out.push_back(ns::Value(s));
    ++i;
  }
  return out;
}

// A plain lookup that creates nothing: nullptr until the table has asked for that header.
KVXHSHeaderView* KVXHSStockTableView::headerForSection(int64_t section) const {
  auto it = headers_.find(section);
  return it == headers_.end() ? nullptr : it->second.get();
}

void KVXHSStockTableView::applyHeaderCorners(KVXHSHeaderView& header, bool open) {
  const cg::Size corner = kvxViewCornerSize();
  if (corner.width != 0 || corner.height != 0)
    SetCorner(header, open ? kCornerTop : static_cast<unsigned>(kCornerAll), corner);
}

// The header flips first and its new state is copied to the record, which row heights and cell
// visibility read. That must happen before the section reloads, or the table would lay it out in
// the old state. A section opened without rows is then asked for at once.
void KVXHSStockTableView::open(KVXHSHeaderView& header) {
  header.setOpen(!header.open());
  const int64_t section = header.tag() - 100;
  auto rec = tableConfig.dictionaryAtIndex(section);
  if (!rec) return;
  rec->bOpen = header.open();
  applyHeaderCorners(header, rec->bOpen);
  if (pTableView) pTableView->reloadSections({section}, ui::TableViewRowAnimation::Fade);
  checkEmptyVisibleSections();
}

// Hands the section's ranking to the router: the stock record carries the request's code and name,
// the parameters carry the menu, the market and the section's own title. Action, AccountIndex and
// Direction are passed on only where the request has them, and Lead only if it is not empty.
void KVXHSStockTableView::more(ui::Button& button) {
  auto rec = tableConfig.dictionaryAtIndex(button.tag() - 100);
  if (!rec) return;
  if (!pStockInfo) pStockInfo = std::make_shared<kvxStockInfo>();
  pStockInfo->setStockCode(rec->requestField("StockCode"));
  pStockInfo->setStockName(rec->requestField("Name"));
  ns::Dictionary params;
  params.set("HQMenuID", rec->nsHQMenuID);
  params.set("Market", rec->nsMarketID);
  params.set("Name", rec->nsSectionName);
  for (const char* key : {"Action", "AccountIndex", "Direction"})
    if (const ns::Value* v = kvxObjectForKey(rec->dictRequest, key)) params.set(key, *v);
  if (std::string lead = rec->requestField("Lead"); !lead.empty()) params.set("Lead", lead);
  kvxRouterOnMsg(kvxHQMoreMessage, ns::Value(pStockInfo), ns::Value(params));
}

// Gives nullptr for a row outside the content, an entry that is no dictionary or a Code cell
// without "value". Rows drawn before the first answer fall under this, so a tap on them opens
// nothing. With full set, the property and trading mode are filled in as well, as the tap on a row
// needs.
kvxStockInfoPtr KVXHSStockTableView::stockForRow(const kvxHQTableDataObj& rec, int64_t row, bool full) const {
  if (row < 0 || row >= static_cast<int64_t>(rec.ayContent.size())) return nullptr;
  const ns::Dictionary* d = rec.ayContent[static_cast<size_t>(row)].ifDictionary();
  if (!d) return nullptr;
  const ns::Value* code = d->find("Code");
  if (!code || !code->isDictionary() || code->dictionary().empty() || !code->dictionary().contains("value")) return nullptr;
  auto s = std::make_shared<kvxStockInfo>();
  s->setStockName(kvxMarketCellValue(*d, "Name"));
  s->setStockCode(kvxMarketCellValue(*d, "Code"));
  if (static_cast<size_t>(row) < rec.ayStockType.size() && !rec.ayStockType[static_cast<size_t>(row)].empty())
    s->setStockType(ns::textIntValue(rec.ayStockType[static_cast<size_t>(row)]));
  if (full) {
    if (std::string prop = kvxStringForKey(*d, "Stock_Prop"); !prop.empty()) s->setStockProp(prop);
    if (const ns::Value* mode = d->find("StockCommMode"))
      s->setStockCommMode(mode->isText() ? ns::textIntValue(mode->text()) : mode->intValue());
  }
  return s;
}

void KVXHSStockTableView::swipeButtonTriggered(ui::TableViewCell& cell, int64_t index) {
  // Stays null when the cell is not in the table or its row has no code, and is handed on in that
  // state.
  kvxStockInfoPtr stock;
  if (pTableView)
    if (auto ip = pTableView->indexPathForCell(&cell))
      if (auto rec = tableConfig.dictionaryAtIndex(ip->section)) stock = stockForRow(*rec, ip->row, false);
  kvxMarketSwipeButton(cell, index, stock, kvxHQBuyMessage, kvxHQSellMessage);
}

void KVXHSStockTableView::HiddenQuickSell(ui::TableViewCell& asking) {
  kvxMarketHideOtherQuickSell(pTableView.get(), asking);
}

std::optional<bool> KVXHSStockTableView::kvxTrendScroll_showOrHiddenWithRect(kvxTrendView_scroll&, const cg::Rect&) {
  kvxRouterOnMsg(12001, ns::Value(), ns::Value());
  return true;
}

// Stops after the first empty section, since one refresh already covers all the open sections on
// screen.
void KVXHSStockTableView::checkEmptyVisibleSections() {
  for (int64_t s : visibleSections())
    if (auto rec = tableConfig.dictionaryAtIndex(s); rec && rec->ayContent.empty()) {
      onRequestData(false);
      return;
    }
}

int64_t KVXHSStockTableView::numberOfSectionsInTableView(ui::TableView&) {
  return static_cast<int64_t>(tableConfig.ayData.size());
}

int64_t KVXHSStockTableView::numberOfRowsInSection(ui::TableView&, int64_t section) {
  auto rec = tableConfig.dictionaryAtIndex(section);
  // A closed section still reports its rows. It is folded by giving them height 0 and hiding their
  // cells, so the row count does not change with opening.
  return rec ? std::max<int64_t>(0, rec->nMembers) : 0;
}

std::optional<double> KVXHSStockTableView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  auto rec = tableConfig.dictionaryAtIndex(ip.section);
  if (!rec || !rec->bOpen || rec->nMembers <= 0) return 0.0;
  return rec->fRowHeight;
}

// The height comes from the record, where OnCommNotify may change it with an answer.
std::optional<double> KVXHSStockTableView::heightForHeaderInSection(ui::TableView&, int64_t section) {
  auto rec = tableConfig.dictionaryAtIndex(section);
  return rec ? rec->fSectionHeight : 0.0;
}

std::optional<double> KVXHSStockTableView::heightForFooterInSection(ui::TableView&, int64_t) {
  return kvxViewCornerSize().height;
}

ui::ViewPtr KVXHSStockTableView::viewForHeaderInSection(ui::TableView& table, int64_t section) {
  auto rec = tableConfig.dictionaryAtIndex(section);
  if (!rec) return nullptr;
  const double width = table.bounds().size.width;
  if (rec->nSectionType == 1) {
    // A type 1 section shows the trend strip in place of a header. One strip serves the page: it
    // is made on the first demand and asks for its own data right then.
    if (!pScrollIndexView) {
      pScrollIndexView = std::make_shared<kvxTrendView_scroll>(cg::Rect(0, 0, width, rec->fSectionHeight));
      pScrollIndexView->initdata();
      pScrollIndexView->nShowTop = 0;
      pScrollIndexView->hasHiddenBtn = false;
      pScrollIndexView->kvxDelegate = std::static_pointer_cast<kvxTrendScrollDelegate>(selfTable());
      pScrollIndexView->RequestReportData();
    }
    return pScrollIndexView;
  }
  auto& header = headers_[section];
  if (!header) {
    header = std::make_shared<KVXHSHeaderView>(cg::Rect(0, 0, width, rec->fSectionHeight));
    // Header and "more" button both carry the section plus 100, and open() and more() subtract it
    // again: section 2 has tag 102.
    header->setTag(section + 100);
    header->btnMore->setTag(section + 100);
    header->setBackgroundColor(kvxThemeIsWhite() ? colorWithKvxRGBStr(std::string_view("249,249,249"))
                                                 : colorWithKvxRGBStr(std::string_view("32,32,32")));
    header->delegate = std::static_pointer_cast<KVXHSHeaderDelegate>(selfTable());
    applyHeaderCorners(*header, rec->bOpen);
  }
  // Set on every call, because the cached header may have been made under another name.
  header->setGroupName(rec->nsSectionName);
  // Compared first, since setOpen starts the arrow's half-second animation even if nothing
  // changes.
  if (header->open() != rec->bOpen) header->setOpen(rec->bOpen);
  return header;
}

ui::TableViewCellPtr kvxMakeSwipeQuoteRow(const std::string& id, const std::vector<std::string>& keys,
                                          const std::shared_ptr<ui::TableView>& table, const ns::ObjectRef& owner,
                                          int64_t cornerType, int64_t row, bool flag) {
  ns::Array cols;
  for (const auto& k : keys) cols.push_back(ns::Value(k));
  ui::TableViewCellPtr cell;
  // The values must follow the nine parts of the selector in number and order. The two empty
  // arrays are the left and right buttons.
  if (auto made = kvxperformClassSelector(kSwipeRowClass, kSwipeRowMaker,
                                          {ns::Value(3), ns::Value(id), ns::Value(table), ns::Value(ns::Array()),
                                           ns::Value(ns::Array()), ns::Value(cols),
                                           ns::Value(KVXCSystermConfig::getBoolWithKey("kvxHQTableUseGrid")),
                                           ns::Value(true), ns::Value(flag)}))
    cell = made->objectAs<ui::TableViewCell>();
  if (!cell) cell = kvxCreateObjectAs<ui::TableViewCell>(kSwipeRowClass);
  if (!cell) return std::make_shared<kvxHSQuoteRowStandIn>(id, keys);
  auto self = ns::Value(owner);
  hsTell(cell, "setCornerType:", {ns::Value(cornerType)});
  hsTell(cell, "setDelegate:", {self});
  hsTell(cell, "setSwipeDelegate:", {self});
  hsTell(cell, "setNRow:", {ns::Value(row)});
  return cell;
}

void kvxShowSwipeQuoteRow(ui::TableViewCell& cell, const std::string& section, const ns::Dictionary* row) {
  if (auto* standIn = dynamic_cast<kvxHSQuoteRowStandIn*>(&cell)) {
    standIn->setContent(row);
    return;
  }
  kvxperformSelector(&cell, "setNsSection:", ns::Value(section));
  kvxperformSelector(&cell, "setContent:", row ? ns::Value(*row) : ns::Value());
}

ui::TableViewCellPtr KVXHSStockTableView::makeQuoteRow(const std::string& id, const kvxHQTableDataObj& rec,
                                                        int64_t, int64_t row) {
  const bool flag = nkvxMarket_ == 12009 && kvxFuctionListObj::getShareInstance()->bShowCountryFlag();
  return kvxMakeSwipeQuoteRow(id, rec.ayShowColKeys, pTableView,
                              std::static_pointer_cast<ns::Object>(std::static_pointer_cast<ui::View>(selfTable())),
                              row + 1 == rec.nMembers ? 12 : 0, row, flag);
}

ui::TableViewCellPtr KVXHSStockTableView::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  auto rec = tableConfig.dictionaryAtIndex(ip.section);
  if (!rec) return std::make_shared<ui::TableViewCell>();
  // A reference to the cache slot, so the assignments below store the cell. Every position keeps
  // its own cell and none is handed to another row.
  auto& cell = cells_[{ip.section, ip.row}];
  const std::string id = "cellId" + std::to_string(ip.section) + std::to_string(ip.row);
  if (!cell) {
    if (rec->nSectionType == 3) {
      cell = kvxCreateObjectAs<ui::TableViewCell>(kIndustryRowClass);
      if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, id);
      hsTell(cell, "setNTotalCount:", {ns::Value(6)});
      hsTell(cell, "setBGrid:", {ns::Value(rec->bIndexUseBackColor)});
      hsTell(cell, "setBTopStock:", {ns::Value(!rec->bIndexUseArrow)});
      hsTell(cell, "setCornerType:", {ns::Value(12)});
      pIndustryView = cell;
    } else if (rec->nSectionType == 2) {
      if (!pIndexHQView) {
        // The index row gets one tile per code in the request's "Grid" field. "1A0001,2A01,"
        // counts 2, since empty pieces are skipped; a count of 0 makes KVXHQHeaderView fall back
        // to 3.
        int64_t count = 0;
        for (const auto& code : ns::componentsSeparatedByString(rec->requestField("Grid"), ","))
          if (!code.empty()) ++count;
        pIndexHQView = std::make_shared<KVXHQHeaderView>(id, count, rec->bIndexUseBackColor, rec->bIndexUseArrow,
                                                         rec->nHQHeaderShowType, rec->fCornerRadius);
        // Read by the row's layout, which rounds its corners with the theme's size.
        pIndexHQView->nCornerType = kCornerAll;
      }
      cell = pIndexHQView;
    } else {
      cell = makeQuoteRow(id, *rec, ip.section, ip.row);
    }
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  } else if (rec->nSectionType != 2 && rec->nSectionType != 3) {
    // The country flag setting can change after a row was cached, so it is sent again each time
    // the row is reused.
    hsTell(cell, "setConturyFlag:",
           {ns::Value(nkvxMarket_ == 12009 && kvxFuctionListObj::getShareInstance()->bShowCountryFlag())});
  }
  // Goes with the zero row height: without hiding, the content of a folded row could still be
  // drawn.
  cell->setHidden(!rec->bOpen);
  if (rec->nSectionType == 3) cell->setBackgroundColor(kvxThemeBackgroundColorHQ());
  return cell;
}

void KVXHSStockTableView::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& ip) {
  auto rec = tableConfig.dictionaryAtIndex(ip.section);
  if (!rec) return;
  if (rec->nSectionType == 3) {
    kvxperformSelector(&cell, "setContentData:", ns::Value(rec->ayContent));
  } else if (rec->nSectionType == 2) {
    if (auto* header = dynamic_cast<KVXHQHeaderView*>(&cell)) header->setContent(&rec->ayContent);
  } else {
    // The table may hold more rows than the last answer delivered; those get a null row and show
    // no data.
    const ns::Dictionary* row = ip.row < static_cast<int64_t>(rec->ayContent.size())
                                    ? rec->ayContent[static_cast<size_t>(ip.row)].ifDictionary() : nullptr;
    kvxShowSwipeQuoteRow(cell, rec->nsOrderKey, row);
  }
}

void KVXHSStockTableView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  // A tap that closes an open quick-sell row is used up by that and must not open a security as
  // well.
  if (kvxMarketTapClosesQuickSell(table, ip)) return;
  auto cell = table.cellForRowAtIndexPath(ip);
  auto rec = tableConfig.dictionaryAtIndex(ip.section);
  if (!rec) return;
  if (auto stock = stockForRow(*rec, ip.row, true)) {
    // In market 12013 a row under action 20196 stands for a group, so the tap opens a further list
    // with action 20199 instead of the detail screen.
    if (nkvxMarket_ == 12013 && rec->requestField("Action") == "20196") {
      ns::Dictionary params;
      params.set("Action", "20199");
      kvxRouterOnMsg(kvxHQMoreMessage, ns::Value(stock), ns::Value(params));
    } else {
      kvxRouterOnMsg(kvxHQOpenStockMessage, ns::Value(stock), ns::Value(rec->ayContent));
    }
  }
  // Reached for rows without a security too, so the highlight is also taken off when nothing was
  // opened.
  if (cell) kvxperformSelector(cell.get(), "CancelSelected");
}

void KVXHSStockTableView::scrollViewDidScroll(ui::ScrollView& sv) {
  kvxMarketFollowTopInset(sv);
}

void KVXHSStockTableView::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) {
  // If the table still glides, the sections on screen are not settled yet and
  // scrollViewDidEndDecelerating makes the check.
  if (!willDecelerate) checkEmptyVisibleSections();
}

void KVXHSStockTableView::scrollViewDidEndDecelerating(ui::ScrollView&) { checkEmptyVisibleSections(); }

// Registered so that the swipe row and the hosts can reach the page by name.
void kvxRegisterHSStockTableView() {
  kvxRegisterMarketTablePage<KVXHSStockTableView>("KVXHSStockTableView", 12004);
}

// --- collapsible sections of member rows -------------------------------------------------------

bool kvxMarketSectionFlag(const ns::Value& v) {
  // Text counts by its number: "1" is set and "0" is not. Other kinds of value go through
  // boolValue.
  if (v.isText()) return ns::textIntValue(v.text()) != 0;
  return v.boolValue();
}

// A lookup under a parent re-points the shared tree's outline at that parent; it is put back
// so that the next lookup by id finds the whole menu.
std::optional<ns::Dictionary> kvxMarketSubMenu(const std::optional<ns::Dictionary>& parent, const std::string& id) {
  // The tree may not have been created yet; it is then made here, so the lookup has one to work
  // on.
  auto tree = KVXInitReportMarketMenu::getShareInstance();
  if (!tree) tree = KVXInitReportMarketMenu::initShareInstance();
  auto out = tree->GetSubMenuById(parent, id);
  if (parent && tree->pReportMenu()) tree->initMarketData(*tree->pReportMenu());
  return out;
}

// Gives 44 points to rows of an open section with members and 0 otherwise. As in the page above, a
// section is folded by height, and an index outside the sections is answered with 0.
double kvxMarketMemberRowHeight(const ns::Array& sections, const ui::IndexPath& ip) {
  if (ip.section < 0 || ip.section >= static_cast<int64_t>(sections.size())) return 0.0;
  const ns::Dictionary& d = sections[static_cast<size_t>(ip.section)].dictionary();
  const ns::Value* members = d.find("memberList");
  const bool hasMembers = members && members->ifArray() && !members->ifArray()->empty();
  return kvxMarketSectionFlag(d.get("open")) && hasMembers ? 44.0 : 0.0;
}

// Uses the page's tagging, section plus 100, so a delegate can find the section from either the
// header or its button. The caller owns the cache; a section out of range gives nullptr and adds
// no entry to it.
std::shared_ptr<KVXHSHeaderView> kvxMarketSectionHeader(std::map<int64_t, std::shared_ptr<KVXHSHeaderView>>& headers,
                                                        ui::TableView& table, const ns::Array& sections, int64_t section,
                                                        const std::shared_ptr<KVXHSHeaderDelegate>& delegate) {
  if (section < 0 || section >= static_cast<int64_t>(sections.size())) return nullptr;
  const ns::Dictionary& d = sections[static_cast<size_t>(section)].dictionary();
  auto& header = headers[section];
  if (!header) {
    header = std::make_shared<KVXHSHeaderView>(cg::Rect(0, 0, table.bounds().size.width, 30));
    header->setTag(section + 100);
    header->btnMore->setTag(section + 100);
    header->delegate = delegate;
  }
  // Colour, name and open state are refreshed on every call, as the cached header may be older
  // than the data or the theme.
  header->setBackgroundColor(kvxHQTableSectionBackgroundColor(-1));
  header->setGroupName(d.get("sectionName").stringValue());
  if (const bool open = kvxMarketSectionFlag(d.get("open")); header->open() != open) header->setOpen(open);
  return header;
}

// Makes the row for a position once, with three fixed columns, and afterwards only shows or hides
// it. The values are not filled in here; kvxShowSwipeQuoteRow does that for a given row.
ui::TableViewCellPtr kvxMarketMemberRow(std::map<std::pair<int64_t, int64_t>, ui::TableViewCellPtr>& cells,
                                        const ns::Array& sections, const ui::IndexPath& ip,
                                        const std::shared_ptr<ui::TableView>& table, const ns::ObjectRef& owner) {
  auto& cell = cells[{ip.section, ip.row}];
  if (!cell) {
    const std::string id = "cellId" + std::to_string(ip.section) + std::to_string(ip.row);
    cell = kvxMakeSwipeQuoteRow(id, {"Name", "NewPrice", "Range"}, table, owner, 0, ip.row, false);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  }
  // A section index outside the data counts as closed, so its row stays hidden.
  const bool open = ip.section >= 0 && ip.section < static_cast<int64_t>(sections.size()) &&
                    kvxMarketSectionFlag(sections[static_cast<size_t>(ip.section)].dictionary().get("open"));
  cell->setHidden(!open);
  return cell;
}

// Returns the text of a cell dictionary's "value" or of a plain text. A missing key, a dictionary
// without "value" and a plain number all give an empty text, and the choice of a placeholder is
// left to the caller.
std::string kvxMarketCellValue(const ns::Dictionary& row, std::string_view key) {
  const ns::Value* v = row.find(key);
  if (!v) return {};
  if (const ns::Dictionary* d = v->ifDictionary()) {
    const ns::Value* value = d->find("value");
    return value ? value->stringValue() : std::string();
  }
  return v->isText() ? v->text() : std::string();
}
