#include "kvxUITradeToolBarView.h"

#include <initializer_list>
#include <utility>

#include "foundation/Text.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIViewPrivate.h"

namespace {
using Ranges = std::initializer_list<std::pair<int64_t, int64_t>>;

bool inRanges(int64_t t, Ranges ranges) {
  for (auto [a, b] : ranges)
    if (t >= a && t <= b) return true;
  return false;
}

const Ranges kConfirmRefreshClear = {
    {3803, 3804}, {3901, 3906}, {3922, 3927}, {3929, 3930}, {4001, 4006}, {4021, 4021}, {4049, 4051},
    {4301, 4302}, {12310, 12311}, {12710, 12712}, {12720, 12722}, {13010, 13015}, {14011, 14011},
    {50002, 50004}, {50022, 50022}, {50042, 50043}, {50045, 50046}, {50082, 50087}, {50102, 50103},
    {50172, 50177}};
const Ranges kRefreshWithdraw = {
    {3805, 3805}, {3823, 3823}, {3907, 3908}, {4007, 4008}, {4057, 4057}, {4348, 4348}, {12340, 12341},
    {12800, 12801}, {12806, 12806}, {13040, 13041}, {13440, 13440}, {50005, 50005}, {50024, 50024},
    {50068, 50068}, {50071, 50071}, {50105, 50105}, {50125, 50126}};
const Ranges kConfirm = {
    {3808, 3809}, {3811, 3811}, {3845, 3845}, {3847, 3848}, {3850, 3850}, {4014, 4015}, {4058, 4060},
    {12330, 12332}, {12715, 12715}, {12740, 12742}, {18001, 18002}, {50122, 50124}, {50132, 50133},
    {50202, 50205}};
const Ranges kRefresh = {
    {3810, 3810}, {3821, 3822}, {3824, 3829}, {3846, 3846}, {3849, 3849}, {3851, 3853}, {3880, 3881},
    {3909, 3909}, {3932, 3933}, {3935, 3940}, {3942, 3947}, {3952, 3952}, {3957, 3963}, {3965, 3971},
    {3973, 3974}, {4010, 4013}, {4020, 4020}, {4023, 4023}, {4025, 4025}, {4027, 4027}, {4030, 4030},
    {4038, 4038}, {4053, 4053}, {4063, 4063}, {4066, 4067}, {12336, 12336}, {12342, 12342},
    {12360, 12362}, {12366, 12366}, {12380, 12383}, {12802, 12802}, {12823, 12823}, {12840, 12843},
    {13020, 13020}, {13220, 13220}, {15202, 15202}, {15206, 15206}, {15218, 15218}, {15260, 15261},
    {15305, 15305}, {19100, 19100}, {50023, 50023}, {50027, 50028}, {50044, 50044}, {50047, 50048},
    {50069, 50070}, {50072, 50073}, {50088, 50088}, {50106, 50107}, {50128, 50129}, {50137, 50137},
    {50178, 50179}, {50206, 50206}, {50208, 50208}};
}  // namespace

std::vector<std::string> kvxUITradeToolBarView::buttonsForPageType(int64_t t) {
  if (inRanges(t, kConfirmRefreshClear)) return {"确定|6801", "刷新|6802", "清空|6803"};
  if (inRanges(t, kRefreshWithdraw)) return {"刷新|6802", "撤单|6807"};
  if (inRanges(t, kConfirm)) return {"确定|6801"};
  if (inRanges(t, kRefresh)) return {"刷新|6802"};
  if (t == 3844) return {"刷新|6802", "归集|6817"};
  if (t >= 50025 && t <= 50026) return {"购回|6807"};
  if (t >= 50062 && t <= 50065) return {"确定|6801", "刷新|6802"};
  return {};
}

kvxUITradeToolBarView::kvxUITradeToolBarView(const cg::Rect& frame) : KVXUIBaseView(cg::Rect()) { setFrame(frame); }

void kvxUITradeToolBarView::setFrame(const cg::Rect& frame) {
  KVXUIBaseView::setFrame(frame);
  if (!background_) {
    background_ = std::make_shared<ui::ImageView>(cg::Rect());
    background_->setBackgroundColor(cg::Color::clear());
    addSubview(background_);
  }
  background_->setFrame(cg::Rect(0, 0, frame.size.width, frame.size.height));
}

void kvxUITradeToolBarView::SetBtnArrayByPageType(int64_t pageType) {
  pBtnArray_ = buttonsForPageType(pageType);
  GreatBtnArray();
}

void kvxUITradeToolBarView::GreatBtnArray() {
  for (auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  const auto n = static_cast<double>(pBtnArray_.size());
  const double x0 = static_cast<double>(static_cast<int64_t>((bounds().size.width - 60 * n - (20 * n - 20)) / 2));
  for (size_t i = 0; i < pBtnArray_.size(); ++i) {
    auto f = ns::componentsSeparatedByString(pBtnArray_[i], "|");
    if (f.size() < 2) continue;
    auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
    b->setTitle(f[0], ui::ControlStateNormal);
    b->setBackgroundImage(imageKvxNamed("KVXButton.png"), ui::ControlStateNormal);
    b->setTag(ns::textIntegerValue(f[1]));
    b->setFrame(cg::Rect(x0 + 80 * static_cast<double>(i), 4, 60, 28));
    b->addTarget(this, [this](ui::Control& c, const ui::Event*) { OnButton(static_cast<ui::Button&>(c)); },
                 ui::ControlEventTouchUpInside);
    addSubview(b);
    buttons_.push_back(b);
  }
}

void kvxUITradeToolBarView::OnButton(ui::Button& button) {
  if (auto d = tradeDelegate_.lock()) d->OnToolbarMenuClick(button);
}
