/*
 * Draws one row of a query list as title and value lines and steps through the rows it was given.
 * The setters only store what the caller hands over; viewWillAppear and LoadLayoutView then build
 * the views, take the row at nCurIndex through GetContent and pass its texts to the detail view.
 * Stepping moves nCurIndex and refills the same view, and the tool bar takes its security from
 * that row too. Callers that work by class and selector names need the registration at the end to
 * have run first.
 */
#include "kvxListDetailView.h"

#include <algorithm>

#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseView.h"
#include "KVXUIMessageBox.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxUIBarButtonItem.h"
#include "kvxUIBaseControlsView.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"

namespace {

// A null cell becomes an empty text rather than being left out, since titles and values are
// matched by position: a dropped cell would move each later value one title up.
std::vector<std::string> detailTexts(const KVXGridRow& row) {
  std::vector<std::string> out;
  for (const auto& c : row) out.push_back(c ? c->text() : std::string());
  return out;
}

// Rows given by name: lists of cells (objects) or of texts.
KVXGridRow detailRowOf(const ns::Value& v) {
  KVXGridRow row;
  if (!v.isArray()) return row;
  for (const auto& cell : v.array()) {
    if (auto data = std::dynamic_pointer_cast<KVXGridData>(cell.object())) row.push_back(data);
    else row.push_back(std::make_shared<KVXGridData>(cell.stringValue(), cg::Color::white()));
  }
  return row;
}

}  // namespace

// The detail view is built on the first frame with a positive width and height, and setFrame does
// not fill it. SetDetailData therefore has to follow setFrame, as in LoadLayoutView; texts set
// earlier are stored but not drawn.
void kvxListDetailView::setFrame(const cg::Rect& f) {
  if (f.size.width <= 0 || f.size.height <= 0) return;
  ui::ScrollView::setFrame(f);
  setBackgroundColor(kvxThemeBackgroundColorJY());
  if (!detailview) {
    detailview = kvxUIBaseControlsView::initWithFrame(bounds());
    detailview->setBackgroundColor(kvxThemeIsWhite() ? cg::Color::white() : kvxThemeBackgroundColorJY());
    detailview->bDetailShow = true;
    detailview->bAutoCalcul = false;
    detailview->setNRadius(0);
    addSubview(detailview);
  }
  detailview->setFrame(bounds());
}

void kvxListDetailView::fill() {
  setContentOffset(cg::Point(0, 0));
  if (!detailview) return;
  detailview->setListViewData(pAyTitle, pAyContent);
  double h = detailview->frame().size.height;
  if (h != bounds().size.height - 20) setContentSize(detailview->frame().size);
}

void kvxListDetailView::SetDetailData(const KVXGridRow& titles, const KVXGridRow& cells) {
  pAyTitle = detailTexts(titles);
  pAyContent = detailTexts(cells);
  fill();
}

void kvxListDetailView::SetDetailData(const KVXGridRow& cells) {
  pAyContent = detailTexts(cells);
  fill();
  setContentOffset(cg::Point(0, 0));
}

void kvxListDetailView::OnReturnBack() {
  if (auto d = kvxdelegate.lock()) kvxperformSelector(d.get(), ns::Value("setToolBarBtn"));
  removeFromSuperview();
}

// --- the screen ------------------------------------------------------------------------------

void kvxUIListDetailViewController::setPAyData(const ns::Value& rows) {
  // The old rows go first, so a value that is not an array leaves the list empty. An entry that is
  // not an array still adds an empty row, which keeps nCurIndex in step with the caller's list.
  pAyData.clear();
  if (rows.isArray())
    for (const auto& r : rows.array()) pAyData.push_back(detailRowOf(r));
}

void kvxUIListDetailViewController::setPAyTitle(const ns::Value& titles) { pAyTitle = detailRowOf(titles); }

void kvxUIListDetailViewController::setPAyToolBar(const ns::Value& entries) {
  pAyToolBar.clear();
  if (!entries.isArray()) return;
  for (const auto& e : entries.array()) {
    if (auto* b = dynamic_cast<ui::Button*>(e.object().get())) {
      int64_t t = b->tag();
      // 6809 and 6810 are dropped because CreateTradeToolBar puts its own pair in front, and 6808
      // because it is this screen. Other buttons become "title|tag", the form used there; plain
      // texts are taken as they come, without this check.
      if (t != 6808 && t != 6809 && t != 6810 && t != 6802) pAyToolBar.push_back(b->currentTitle() + "|" + std::to_string(t));
    } else if (!e.stringValue().empty()) {
      pAyToolBar.push_back(e.stringValue());
    }
  }
}

void kvxUIListDetailViewController::setPDictIndex(const ns::Value& dict) {
  pDictIndex = dict.isDictionary() ? dict.dictionary() : ns::Dictionary();
}

KVXGridRow kvxUIListDetailViewController::GetContent() const {
  // Covers an empty list and an index that "setNCurIndex:" stored unchecked: the result is an
  // empty row.
  if (nCurIndex < 0 || nCurIndex >= static_cast<int64_t>(pAyData.size())) return {};
  return pAyData[static_cast<size_t>(nCurIndex)];
}

void kvxUIListDetailViewController::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  LoadLayoutView();
  // This runs at each appearance, so swipes_ lets the recognizers be added once; a second pair
  // would make one swipe step two rows.
  if (pDetailView && !swipes_) {
    swipes_ = true;
    // The screen owns the view that carries the recognizers, so the handlers hold the screen
    // weakly; a strong pointer would form a ring that is never freed.
    std::weak_ptr<kvxUIListDetailViewController> weak =
        std::static_pointer_cast<kvxUIListDetailViewController>(shared_from_this());
    auto left = std::make_shared<ui::SwipeGestureRecognizer>([weak](ui::GestureRecognizer&) {
      if (auto s = weak.lock()) s->ShowNext();
    });
    left->direction = ui::SwipeLeft;
    auto right = std::make_shared<ui::SwipeGestureRecognizer>([weak](ui::GestureRecognizer&) {
      if (auto s = weak.lock()) s->ShowPrevious();
    });
    right->direction = ui::SwipeRight;
    pDetailView->addGestureRecognizer(left);
    pDetailView->addGestureRecognizer(right);
  }
}

void kvxUIListDetailViewController::LoadLayoutView() {
  if (!kvxBaseView()) return;
  bool pad = kvxIsPadIdiom();
  cg::Rect r = pad && view() ? view()->bounds() : kvxBounds();
  auto t = kvxFunctionTitle(nMsgType());
  // A number without a title can come back as "Fuction:6808"; that placeholder counts as no title
  // and the fixed text is used.
  std::string title = t && !t->empty() && *t != "Fuction:" + std::to_string(nMsgType()) ? *t : "详情显示";
  onSetKvxTitleView(title, 8209);
  double titleH = kvxTitleView() ? kvxTitleView()->frame().size.height : 0;
  // The phone leaves 44 points at the bottom for the tool bar, the tablet none: a height of 667
  // with a title of 64 leaves 559 or 603. The maximum keeps a very low screen from giving a
  // negative height.
  cg::Rect d(r.origin.x, r.origin.y + titleH, r.size.width, std::max(0.0, r.size.height - titleH - (pad ? 0 : 44)));
  if (!pDetailView) {
    pDetailView = std::make_shared<kvxListDetailView>();
    pDetailView->kvxdelegate = shared_from_this();
    pDetailView->setFrame(d);
    kvxBaseView()->addSubview(pDetailView);
  } else {
    pDetailView->setFrame(d);
  }
  pAyContent = GetContent();
  pDetailView->SetDetailData(pAyTitle, pAyContent);
  CreateTradeToolBar();
  if (kvxTitleView()) kvxBaseView()->bringSubviewToFront(kvxTitleView().get());
}

void kvxUIListDetailViewController::CreateTradeToolBar() {
  std::vector<std::string> entries{"上条|6809", "下条|6810"};
  if (kvxIsPadIdiom()) return;  // the tablet's pop-over steps by the title bar's buttons
  entries.insert(entries.end(), pAyToolBar.begin(), pAyToolBar.end());
  std::weak_ptr<kvxUIListDetailViewController> weak =
      std::static_pointer_cast<kvxUIListDetailViewController>(shared_from_this());
  kvxUIBarButtonItem::getTradeBottomItemByArray(entries,
                                                [weak](ui::Button& b) {
                                                  if (auto s = weak.lock()) s->OnToolbarMenuClick(b);
                                                },
                                                kvxBaseView().get());
}

bool kvxUIListDetailViewController::ShowPrevious() {
  if (!pDetailView) return false;
  if (nCurIndex <= 0) {
    nCurIndex = 0;
    kvxShowMessage("当前页第一条记录!");
    return false;
  }
  --nCurIndex;
  pAyContent = GetContent();
  pDetailView->SetDetailData(pAyContent);
  return true;
}

bool kvxUIListDetailViewController::ShowNext() {
  if (!pDetailView) return false;
  int64_t last = static_cast<int64_t>(pAyData.size()) - 1;
  // With three rows last is 2: from 1 the step goes to 2, from 2 it is refused. With no rows last
  // is -1, so the step is refused as well and the index is held at 0.
  if (nCurIndex + 1 > last) {
    nCurIndex = std::max<int64_t>(last, 0);
    kvxShowMessage("当前页最后一条记录!");
    return false;
  }
  ++nCurIndex;
  pAyContent = GetContent();
  pDetailView->SetDetailData(pAyContent);
  return true;
}

void kvxUIListDetailViewController::OnBtnPreStock(ui::Button&) { ShowPrevious(); }
void kvxUIListDetailViewController::OnBtnNextStock(ui::Button&) { ShowNext(); }

// An absent or empty entry gives -1, so it cannot pass for column 0; the range check in
// OnToolbarMenuClick then rejects it.
int64_t kvxUIListDetailViewController::dictIndex(const char* key) const {
  const ns::Value* v = pDictIndex.find(key);
  if (!v || v->stringValue().empty()) return -1;
  return ns::textIntegerValue(v->stringValue());
}

void kvxUIListDetailViewController::OnToolbarMenuClick(ui::Button& button) {
  if (pDetailView && pDetailView->OnToolbarMenuClick(button.tag())) return;
  int64_t tag = button.tag();
  KVXGridRow row = GetContent();
  auto in = [&](int64_t i) { return i >= 0 && i < static_cast<int64_t>(row.size()) && row[static_cast<size_t>(i)]; };
  int64_t code = dictIndex("StockCodeIndex"), name = dictIndex("StockNameIndex");
  switch (tag) {
    case 3300:
    case 3804:
    case 12311: {
      if (!in(code)) return;
      auto info = std::make_shared<kvxStockInfo>();
      info->setStockCode(row[static_cast<size_t>(code)]->text());
      if (tag == 3300 && in(name) && !row[static_cast<size_t>(name)]->text().empty())
        info->setStockName(row[static_cast<size_t>(name)]->text());
      // 12311 goes out as 3804; only 3300 keeps its number and carries the name as well as the
      // code.
      KVXUIBaseVCMsg::OnMsg(tag == 3300 ? 3300 : 3804, ns::Value(ns::ObjectRef(info)), ns::Value());
      return;
    }
    case 6809:
      ShowPrevious();
      return;
    case 6810:
      ShowNext();
      return;
    default:
      KVXUIBaseViewController::OnToolbarMenuClick(button);
  }
}

void kvxRegisterListDetailScreen() {
  const char* cls = "kvxUIListDetailViewController";
  kvxRegisterClass(cls, "KVXUIBaseViewController", [] { return std::make_shared<kvxUIListDetailViewController>(); });
  // The cast is unchecked and holds only because these selectors are registered under this class
  // name. The setters do not redraw, so a screen already shown takes new data through a
  // LoadLayoutView call.
  auto vc = [](ns::Object& o) -> kvxUIListDetailViewController& { return static_cast<kvxUIListDetailViewController&>(o); };
  auto arg = [](const ns::Array& a) { return a.empty() ? ns::Value() : a[0]; };
  kvxRegisterSelector(cls, "setPAyData:", [=](ns::Object& o, const ns::Array& a) {
    vc(o).setPAyData(arg(a));
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setNCurIndex:", [=](ns::Object& o, const ns::Array& a) {
    vc(o).nCurIndex = arg(a).integerValue();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setPAyTitle:", [=](ns::Object& o, const ns::Array& a) {
    vc(o).setPAyTitle(arg(a));
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setPAyToolBar:", [=](ns::Object& o, const ns::Array& a) {
    vc(o).setPAyToolBar(arg(a));
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setPDictIndex:", [=](ns::Object& o, const ns::Array& a) {
    vc(o).setPDictIndex(arg(a));
    return ns::Value();
  });
  kvxRegisterSelector(cls, "LoadLayoutView", [=](ns::Object& o, const ns::Array&) {
    vc(o).LoadLayoutView();
    return ns::Value();
  });
}
