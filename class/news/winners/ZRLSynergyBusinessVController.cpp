/*
 * Shows the synergy branches of one branch as a two-section table: section 0 has no rows and
 * carries the explanation in its header, section 1 carries the column titles and one row per
 * model. viewDidLoad builds the views and sends the request. Its reply, its failure and the
 * offline case all end in finish(), which reloads the table and stops the pull-down. The table
 * methods read synergyDataArrays_ and the two state flags afresh on each reload, so these must be
 * set before finish(). The cell reports taps back here, and they either push another screen or
 * fold one row.
 */
#include "ZRLSynergyBusinessVController.h"

#include "KDWView.h"
#include "KORDWEN.h"
#include "LNetWork.h"
#include "NKDW.h"
#include "ZFontSize.h"
#include "ZRLHeader.h"
#include "ZRLWinnersSupport.h"
#include "ZTipViews.h"
#include "graphics/Font.h"
#include "net/Reachability.h"
#include "ui/Window.h"

namespace {

double syS(double n) { return ZRLWinnersS(n); }
double syF(double n) { return ZFontSize::shareZFontSize()->getFontSize(static_cast<float>(n)); }
// Content width between two side margins of 15: on a 375-point screen 375 - 30 = 345. Texts are
// measured and laid out with this same figure.
double syWc() { return ZRLWinnersScreenW() - 2 * syS(15); }

std::shared_ptr<ui::Label> syLabel(double x, double y, double w, double h, double font, const char* hex,
                                   int64_t alignment, int64_t lines, const std::string& text) {
  return ZRLWinnersLabel(x, y, w, h, font, hex, alignment, text, lines);
}

}  // namespace

std::shared_ptr<ZRLSynergyBusinessVController> ZRLSynergyBusinessVController::shareVCWithZRLDelegate(
    std::weak_ptr<ZRLDelegate> zrlDelegate) {
  return make<ZRLSynergyBusinessVController>(std::move(zrlDelegate));
}

// businessName_ and showName_ are read here, once for the title and for the first request, so both
// have to be set before the view loads.
void ZRLSynergyBusinessVController::viewDidLoad() {
  const double W = ZRLWinnersScreenW(), H = ZRLWinnersScreenH();
  const double NH = ZRLHeader::GetNaviHeight();
  view()->setFrame(ui::Screen::mainScreen().bounds());
  view()->setBackgroundColor(cg::Color::white());
  titleL_ = addModuleBar(showName_, false);
  tableView_ = KORDWEN::GetUITableView_X(0, NH, W, H - NH, 0, selfAs<ZRLSynergyBusinessVController>());
  // The class is registered before the request goes out, because the offline path reloads the
  // table at once, inside this method.
  tableView_->registerClass<ZRLSynergyBusinessCell>("SynergyBusinessCellID");
  view()->addSubview(tableView_);
  reqSynergyBusinessData();
  attachHeader<ZRLSynergyBusinessVController>(*tableView_,
                                              [](ZRLSynergyBusinessVController& s) { s.reqSynergyBusinessData(); });
}

// Sent from viewDidLoad and from the pull-down. A failure sets the flag but leaves
// synergyDataArrays_ alone, so rows from an earlier reply stay on screen.
void ZRLSynergyBusinessVController::reqSynergyBusinessData() {
  // With no network nothing goes: the list says it failed rather than load for ever.
  if (!net::Reachability::reachabilityForInternetConnection()->isReachable()) {
    isRequestFailure_ = true;
    finish();
    return;
  }
  using Self = ZRLSynergyBusinessVController;
  LNetWork::shareLNetWork()->getXTBussinessDetailWithTitleName(
      businessName_, whileAlive<Self>([](Self& s, bool, const ns::Dictionary& reply) {
        ++s.replies_;
        const ns::Value* data = reply.find("data");
        // A reply without a "data" dictionary or without "list" is treated as an empty list, not
        // as a failure.
        const ns::Value* list = data && data->isDictionary() ? data->dictionary().find("list") : nullptr;
        s.synergyDataArrays_ = list ? ZRLRecordsWithArray<ZRLSynergyBusinessModel>(*list) : Rows();
        if (s.synergyDataArrays_.empty()) s.isNoData_ = true;
        s.isRequestFailure_ = false;
        s.finish();
      }),
      whileAlive<Self>([](Self& s, bool, const std::string&) {
        ++s.replies_;
        s.isRequestFailure_ = true;
        s.finish();
      }));
}

// The header is checked because the first request starts before attachHeader: offline, this runs
// while there is no pull-down yet.
void ZRLSynergyBusinessVController::finish() {
  tableView_->reloadData();
  if (header_) header_->endRefreshing();
}

void ZRLSynergyBusinessVController::backBtnClick(ui::Control&) { popScreen(); }

// Measures the explanation with the font size, width and line spacing of 4 that
// viewForHeaderInSection gives its label. Change one of them in one place only and the text no
// longer fits its box.
double ZRLSynergyBusinessVController::definitionHeight() const {
  return getText(kZRLSynergyDefinition, cg::Font::systemFont(syF(14)), syWc(), ZRLWinnersHex("3b3a3e"), 4).height;
}

// --- the table ---

int64_t ZRLSynergyBusinessVController::numberOfRowsInSection(ui::TableView&, int64_t section) {
  return section == 1 ? static_cast<int64_t>(synergyDataArrays_.size()) : 0;
}

ui::TableViewCellPtr ZRLSynergyBusinessVController::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  auto cell =
      std::dynamic_pointer_cast<ZRLSynergyBusinessCell>(t.dequeueReusableCellWithIdentifier("SynergyBusinessCellID", ip));
  // A failed dequeue or cast still has to give the table a cell, so it gets a blank one.
  if (!cell) return ZRLWinnersBlankCell();
  // Set at each dequeue, since a reused cell may have served another row before.
  cell->setDelegate(selfAs<ZRLSynergyBusinessVController>());
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  if (ip.section == 1 && ip.row >= 0 && static_cast<size_t>(ip.row) < synergyDataArrays_.size())
    cell->setSynergyModel(synergyDataArrays_[static_cast<size_t>(ip.row)]);
  return cell;
}

// Uses the same bounds as cellForRowAtIndexPath. An index outside the current rows gets height 0
// instead of reading past the vector.
std::optional<double> ZRLSynergyBusinessVController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (ip.section != 1 || ip.row < 0 || static_cast<size_t>(ip.row) >= synergyDataArrays_.size()) return 0.0;
  return synergyDataArrays_[static_cast<size_t>(ip.row)]->cellHeight();
}

std::optional<double> ZRLSynergyBusinessVController::heightForHeaderInSection(ui::TableView&, int64_t section) {
  // For section 0 the parts add up as 15 + 12 + 10 + text + 15 + 10 = text + 62, and the last 10
  // stay white below the grey strip. viewForHeaderInSection builds its view with the same sum, so
  // the two must change together.
  return section == 0 ? definitionHeight() + syS(62) + syS(10) : syS(39);
}

ui::ViewPtr ZRLSynergyBusinessVController::viewForHeaderInSection(ui::TableView&, int64_t section) {
  const double W = ZRLWinnersScreenW(), Wc = syWc();
  if (section == 0) {
    const double E0 = definitionHeight();
    auto v = KORDWEN::GetUIView_X(0, 0, W, E0 + syS(62) + syS(10), cg::Color::white(), 0);
    auto question = syLabel(syS(15), syS(15), Wc, syS(12), syF(12), "#e2666d", 0, 1, "什么是协同营业部?");
    v->addSubview(question);
    auto definition =
        syLabel(syS(15), question->frame().maxY() + syS(10), Wc, E0, syF(14), "#6c6c6c", 0, 0, kZRLSynergyDefinition);
    SetJustified_LineSpacing(*definition, 4.0f, false);
    v->addSubview(definition);
    v->addSubview(KORDWEN::GetUIView_X(0, definition->frame().maxY() + syS(15), W, syS(10), ZRLWinnersHex("#f7f7f7"), 0));
    return v;
  }
  auto v = KORDWEN::GetUIView_X(0, 0, W, syS(39), cg::Color::white(), 0);
  // The columns split the content width as half, quarter, quarter. On 375 points they start at 15,
  // 187.5 and 273.75, and the last ends at 360.
  auto a = syLabel(syS(15), 0, Wc / 2, syS(38), syF(12), "#6a6a6a", 0, 1, "协同营业部");
  v->addSubview(a);
  auto b = syLabel(a->frame().maxX(), 0, Wc / 4, syS(38), syF(12), "#6a6a6a", 1, 2, "出现次数");
  v->addSubview(b);
  v->addSubview(syLabel(b->frame().maxX(), 0, Wc / 4, syS(38), syF(12), "#6a6a6a", 1, 1, "参与个股"));
  v->addSubview(KORDWEN::GetUIView_X(0, syS(38), W, 0.5, ZRLWinnersHex("#ececec"), 0));
  return v;
}

std::optional<double> ZRLSynergyBusinessVController::heightForFooterInSection(ui::TableView&, int64_t section) {
  // Practically no height, yet not zero; viewForFooterInSection makes its clear view with the same
  // number.
  if (section == 0) return 0.000001;
  // With no rows the footer grows to 300 to hold the tip view, otherwise it is a margin of 20.
  return synergyDataArrays_.empty() ? syS(300) : syS(20);
}

ui::ViewPtr ZRLSynergyBusinessVController::viewForFooterInSection(ui::TableView&, int64_t section) {
  const double W = ZRLWinnersScreenW();
  if (section == 0) return KORDWEN::GetUIView_X(0, 0, W, 0.000001, cg::Color::clear(), 0);
  if (!synergyDataArrays_.empty()) return KORDWEN::GetUIView_X(0, 0, W, syS(20), view()->backgroundColor(), 0);
  // Both flags are still false before the first reply, which is the loading state of the tip.
  return ZListTipView(isRequestFailure_, isNoData_, cg::Rect(0, 0, W, syS(300)));
}

void ZRLSynergyBusinessVController::SynergyBusinessCellSynergyLDidClickWithView(ZRLSynergyBusinessCell& cell) {
  const auto& m = cell.synergyModel();
  if (!m) return;
  // The profile goes by the name the service knows, not the one shown.
  pushBranch(m->name().value_or(""));
}

// Both stock taps come through here, so a stock index is checked against the model in one place.
void ZRLSynergyBusinessVController::openStock(const ZRLSynergyBusinessModel& m, size_t index) {
  if (index >= m.stockCount()) return;
  pushStock(m.stockName(index), m.stockWinCode(index), "");
}

void ZRLSynergyBusinessVController::SynergyBusinessCellStockDidClickWithView(ZRLSynergyBusinessCell& cell) {
  if (const auto& m = cell.synergyModel()) openStock(*m, 0);
}

void ZRLSynergyBusinessVController::SynergyBusinessCellSingelStockDidClickWithView(ZRLSynergyBusinessCell& cell,
                                                                                ui::Label& label) {
  // The tag is the index of the stock in the model. A negative one is refused before the cast,
  // which would turn it into a huge unsigned number.
  if (const auto& m = cell.synergyModel(); m && label.tag() >= 0) openStock(*m, static_cast<size_t>(label.tag()));
}

void ZRLSynergyBusinessVController::SynergyBusinessCellDownFoldDidClickWithView(ZRLSynergyBusinessCell& cell) {
  const auto& m = cell.synergyModel();
  if (!m) return;
  for (size_t i = 0; i < synergyDataArrays_.size(); ++i) {
    // Rows are matched by pointer, not by name, so two branches with equal names stay apart, and a
    // model that a newer reply has replaced matches nothing.
    if (synergyDataArrays_[i] != m) continue;
    // The height stored for the old fold state is reset to 0 before the reload asks for it again.
    // In the tests a row of five stocks goes from 20 to 98 points plus its name height.
    m->setCellHeight(0);
    m->setUnFold(!m->isUnFold());
    tableView_->reloadRowsAtIndexPaths({ui::IndexPath{1, static_cast<int64_t>(i)}}, ui::TableViewRowAnimation::None);
    return;
  }
}
