/*
 * Takes a placed order to what the user sees next: its answer text, a share dialog or a hint.
 * kvxChaogenOfferAfterOrder reads stored user values to choose, copies the order into the dialog's
 * public fields and calls show(), which builds the panel from them, so the fields must be filled
 * first. The hint instead builds itself from the first non-empty frame and accepts its message
 * before or after that. Button taps come back as tags to OnBtn or btnClick through weak pointers,
 * and those methods take the view off the window.
 */
#include "kvxChaoGenView.h"

#include <cstdio>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIMessageBox.h"
#include "foundation/Date.h"
#include "foundation/Text.h"
#include "kvxRouterSupport.h"
#include "kvxUICheckButton.h"
#include "kvxUIImagePrivate.h"
#include "kvxUserData.h"
#include "ui/Controls.h"
#include "ui/Window.h"

namespace {

// A value that was never stored counts as off, just like one whose integer value is 0; "1" gives
// true.
bool chaogenFlag(const char* key) {
  auto v = kvxUserSaveDataObj::getShareInstance()->getUserDataValueForKey(key);
  return v && ns::textIntValue(*v) != 0;
}

std::shared_ptr<ui::Label> chaogenLabel(const std::string& text, cg::Rect r, cg::Color colour, double size,
                                        bool bold = false) {
  auto l = std::make_shared<ui::Label>(r);
  l->setText(text);
  l->setTextColor(colour);
  l->setFont(bold ? cg::Font::boldSystemFont(size) : cg::Font::systemFont(size));
  return l;
}

// Three looks: a found picture becomes the background, a missing one gives a grey cross when there
// is no title and a red fill when there is. A title is set in either case, so a picture button can
// carry text as well.
std::shared_ptr<ui::Button> chaogenButton(int64_t tag, cg::Rect r, const std::string& title, const char* image,
                                          std::function<void()> tap) {
  auto b = std::make_shared<ui::Button>(r);
  b->setTag(tag);
  if (!title.empty()) b->setTitle(title, ui::ControlStateNormal);
  b->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  cg::ImagePtr img = image ? imageKvxNamed(image) : nullptr;
  if (img) {
    b->setBackgroundImage(img, ui::ControlStateNormal);
  } else if (title.empty()) {
    // A close button without its picture: a cross.
    b->setTitle(std::string("×"), ui::ControlStateNormal);
    b->setTitleColor(cg::Color::rgb255(128, 128, 128), ui::ControlStateNormal);
  } else {
    // The title is white, so without a picture it needs a coloured ground to be readable.
    b->setBackgroundColor(cg::Color::rgb255(228, 57, 60));
  }
  // The button keeps its own copy of tap for as long as it lives. Callers therefore capture the
  // owning view weakly; a strong pointer would close a cycle from view to button to closure and
  // back.
  b->addTarget(b.get(), [tap](ui::Control&, const ui::Event*) { tap(); }, ui::ControlEventTouchUpInside);
  return b;
}

ui::Window* chaogenKeyWindow() { return ui::Application::shared().keyWindow(); }

}  // namespace

// Code 600001 at 10.20 with type "0" gives "委托买入： 600001|委托价格： 10.20元". The "|" is where
// LoadlayoutViews breaks the text into two lines, so a new wording has to keep it. For other types
// the price is ignored.
std::string kvxChaogenShareText(const kvxChaogenOrder& order) {
  if (order.priceType == "0") return "委托买入： " + order.code + "|委托价格： " + order.price + "元";
  return "委托买入： " + order.code + "|委托类型： 市价委托";
}

void kvxChaogenOfferAfterOrder(const std::shared_ptr<ns::Object>& form, const kvxChaogenOrder& order) {
  auto* window = chaogenKeyWindow();
  // Tested before the sharing switch, so a non-participant gets no dialog even when that switch is
  // on. This path does not use the window pointer.
  if (!chaogenFlag("kvxisChaogenRegist")) {
    if (!order.message.empty()) kvxShowMessage(order.message);
    return;
  }
  if (chaogenFlag("kvxIsOpenChaogenShare")) {
    auto dialog = kvxChaoGenView::initWithDelegate(form, nullptr);
    // With the tag the open dialog can be found again through the window's viewWithTag.
    dialog->setTag(kvxChaoGenView::kTag);
    dialog->nsWTMsg = order.message;
    dialog->nsNeiRong = kvxChaogenShareText(order);
    dialog->ayData = ns::Dictionary{{"Account", order.account},
                                    {"Code", order.code},
                                    {"Price", order.price},
                                    {"Amount", order.amount},
                                    {"Name", order.name}};
    // Comes last because the panel copies the texts into labels while it is built; a field changed
    // later would not reach the screen.
    dialog->show();
    return;
  }
  auto store = kvxUserSaveDataObj::getShareInstance();
  auto tips = store->getUserDataValueForKey("kvxIsHaveChaogenShareTips");
  // A missing value and "0" both mean that the hint is still due. Without a key window it is
  // neither shown nor marked, so it stays due for a later order.
  if ((!tips || *tips == "0") && window) {
    auto hint = kvxChaogenShareSet::initWithFrame(window->bounds());
    hint->setContentMessage(order.message);
    window->addSubview(hint);
    store->setUserDataValue(std::string("1"), "kvxIsHaveChaogenShareTips");
    return;
  }
  if (!order.message.empty() && window) showMessageBox(*window, order.message, 0, 0);
}

// --- share dialog ---

std::shared_ptr<kvxChaoGenView> kvxChaoGenView::initWithDelegate(std::weak_ptr<ns::Object> delegate,
                                                                 std::function<void(int64_t)> block) {
  // The view has no frame yet; show() takes it from the key window. It must be owned by a
  // shared_ptr, since show() and the layout call shared_from_this().
  auto v = std::make_shared<kvxChaoGenView>();
  v->kvxdelegate = std::move(delegate);
  v->blockcomple = std::move(block);
  v->setBackgroundColor(cg::Color(0, 0, 0, 0.7));
  return v;
}

// Without a key window nothing is built or shown. Otherwise the window takes a strong reference,
// so the caller may drop its own.
void kvxChaoGenView::show() {
  auto* window = chaogenKeyWindow();
  if (!window) return;
  setFrame(window->bounds());
  LoadlayoutViews(window->bounds());
  window->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));
}

void kvxChaoGenView::LoadlayoutViews(const cg::Rect& w) {
  // Walks a copy of the list, because each removal changes the original. Clearing first keeps a
  // repeated layout from stacking a second panel.
  for (auto& s : std::vector<ui::ViewPtr>(subviews())) s->removeFromSuperview();
  double width = 284, height = 270;
  // In a window 667 high this gives (667 - 270) / 2 + 20 = 218.5; on a pad 1024 high it gives 377
  // - 100 = 277.
  double top = (w.size.height - height) / 2 + (kvxIsPadIdiom() ? -100 : 20);
  auto panel = std::make_shared<ui::ImageView>(imageKvxNamed("KVXNiceBack.png"));
  panel->setFrame(cg::Rect((w.size.width - width) / 2, top, width, height));
  panel->setBackgroundColor(cg::Color::white());
  // The buttons and the check box are children of the panel, so it has to let touches through to
  // them.
  panel->setUserInteractionEnabled(true);
  addSubview(panel);
  auto title = chaogenLabel("  炒跟分享", cg::Rect(0, 0, width, 44), cg::Color::rgb255(128, 128, 128), 16, true);
  title->setBackgroundColor(cg::Color::rgb255(224, 224, 224));
  panel->addSubview(title);
  std::weak_ptr<kvxChaoGenView> weak = std::static_pointer_cast<kvxChaoGenView>(shared_from_this());
  panel->addSubview(chaogenButton(kTagClose, cg::Rect(224, 7, 30, 30), "", "KVXStockdetail_landscape_close", [weak] {
    if (auto s = weak.lock()) s->OnBtn(kTagClose);
  }));
  auto line = std::make_shared<ui::View>(cg::Rect(0, 44, width, 1));
  line->setBackgroundColor(cg::Color::rgb255(167, 167, 167));
  panel->addSubview(line);
  panel->addSubview(chaogenLabel("  委托情况 ", cg::Rect(0, 52, 84, 20), cg::Color::red(), 15));
  auto msg = chaogenLabel(nsWTMsg, cg::Rect(84, 52, 200, 60), cg::Color::black(), 15);
  msg->setNumberOfLines(0);
  panel->addSubview(msg);
  panel->addSubview(chaogenLabel("  分享内容 ", cg::Rect(0, 116, 84, 20), cg::Color::red(), 15));
  // The time shown is that of building the dialog; the order itself carries none.
  auto now = ns::dateComponents(ns::dateNow());
  char when[64];
  std::snprintf(when, sizeof when, "%d年%d月%d日 %d:%d", now.year, now.month, now.day, now.hour, now.minute);
  auto parts = ns::componentsSeparatedByString(nsNeiRong, "|");
  // A part missing from the text leaves its line empty. The three lines start at 116, 138 and 160,
  // and the last ends at 180, just above the separator at 184.
  std::string lines[3] = {when, parts.size() > 0 ? parts[0] : "", parts.size() > 1 ? parts[1] : ""};
  for (int i = 0; i < 3; ++i)
    panel->addSubview(chaogenLabel(lines[i], cg::Rect(84, 116 + i * 22, 200, 20), cg::Color::black(), 14));
  auto line2 = std::make_shared<ui::View>(cg::Rect(0, 184, width, 1));
  line2->setBackgroundColor(cg::Color::rgb255(167, 167, 167));
  panel->addSubview(line2);
  // The two property texts differ only in the final text=1, which starts the box ticked.
  bool preset = kvxUserData::getShareClass()->bCGFenXiang();
  pShareBox = kvxUICheckButton::initWithProperty(preset ? "tag=5000|notitle=分享|yestitle=分享|textcolor=0,0,0|text=1|"
                                                        : "tag=5000|notitle=分享|yestitle=分享|textcolor=0,0,0");
  pShareBox->setFrame(cg::Rect(20, 192, 120, 30));
  // The check callback is empty in this class; the box's state is read when the user confirms.
  pShareBox->setKvxdelegate(weak_from_this());
  panel->addSubview(pShareBox);
  panel->addSubview(chaogenButton(kTagConfirm, cg::Rect((width - 130) / 2, 230, 130, 30), "确定", "KVXRightButtonBg.png",
                                  [weak] {
                                    if (auto s = weak.lock()) s->OnBtn(kTagConfirm);
                                  }));
}

// The block runs while the dialog is still in the window. The removal may drop the last reference
// to the view, so the caller has to hold one.
void kvxChaoGenView::finish() {
  if (blockcomple) blockcomple(0);
  removeFromSuperview();
}

void kvxChaoGenView::OnBtn(int64_t tag) {
  // Keeps the object alive to the end of the method, as finish() may release the window's
  // reference, which can be the last.
  auto keep = shared_from_this();
  if (tag == kTagClose) return finish();
  if (tag != kTagConfirm) return;
  if (pShareBox && pShareBox->isSelected()) {
    // Null both when the form is gone and when it does not implement the share interface.
    auto d = std::dynamic_pointer_cast<kvxChaoGenShareDelegate>(kvxdelegate.lock());
    // Without a share operation the dialog stays open.
    if (!d) return;
    d->OnFenXiang(nsLYMsg, ayData);
  }
  finish();
}

// --- hint ---

std::shared_ptr<kvxChaogenShareSet> kvxChaogenShareSet::initWithFrame(const cg::Rect& frame) {
  // The frame is set last because setFrame builds the content. That needs shared_from_this(),
  // which works only once a shared_ptr owns the object, so the constructor could not do it.
  auto v = std::make_shared<kvxChaogenShareSet>();
  v->setBackgroundColor(cg::Color(0, 0, 0, 0.7));
  v->setFrame(frame);
  return v;
}

// An empty frame puts the build off until a real size arrives. After the build a new frame resizes
// the dimmed background, while the panel keeps the size and place it was given.
void kvxChaogenShareSet::setFrame(const cg::Rect& f) {
  ui::View::setFrame(f);
  if (!built_ && f.size.width > 0 && f.size.height > 0) build();
}

void kvxChaogenShareSet::build() {
  built_ = true;
  cg::Rect b = bounds();
  double w = b.size.width - 60, h = 250;
  auto panel = std::make_shared<ui::View>(cg::Rect(30, (b.size.height - h) / 2, w, h));
  panel->setBackgroundColor(cg::Color::rgb255(224, 224, 224));
  addSubview(panel);
  auto title = chaogenLabel("交易分享设置", cg::Rect(0, 15, w, 24), cg::Color::rgb255(153, 153, 153), 18);
  title->setTextAlignment(cg::TextAlignment::Center);
  panel->addSubview(title);
  std::weak_ptr<kvxChaogenShareSet> weak = std::static_pointer_cast<kvxChaogenShareSet>(shared_from_this());
  // Makes one closure per tag, each with its own weak pointer, so a button does not keep the hint
  // alive.
  auto tap = [weak](int64_t tag) {
    return [weak, tag] {
      if (auto s = weak.lock()) s->btnClick(tag);
    };
  };
  panel->addSubview(chaogenButton(kTagClose, cg::Rect(w - 40, 10, 30, 30), "", "KVXStockdetail_landscape_close",
                                  tap(kTagClose)));
  auto line = std::make_shared<ui::View>(cg::Rect(0, 55, w, 1));
  line->setBackgroundColor(cg::Color::rgb255(153, 153, 153));
  panel->addSubview(line);
  panel->addSubview(chaogenLabel("委托情况", cg::Rect(20, 66, 100, 20), cg::Color::red(), 15));
  // The lower bound keeps the width from going negative in a panel narrower than 132.
  pMessage = chaogenLabel("", cg::Rect(122, 66, std::max(0.0, w - 132), 40), cg::Color::black(), 14);
  pMessage->setNumberOfLines(2);
  panel->addSubview(pMessage);
  auto text = chaogenLabel("亲，把您的私房股分享给好友吧，立即去炒跟分享设置里打开分享开关吧。",
                           cg::Rect(20, 108, w - 40, 80), cg::Color::rgb255(51, 51, 51), 18);
  text->setNumberOfLines(0);
  panel->addSubview(text);
  // In a window 375 wide the panel is 315 and each button 142.5: one spans 10 to 152.5, the other
  // 162.5 to 305, which leaves 10 at both edges and between them.
  double bw = w / 2 - 15;
  panel->addSubview(chaogenButton(kTagSet, cg::Rect(10, 203, bw, 35), "设置", "KVXRightButtonBg", tap(kTagSet)));
  auto cancel = chaogenButton(kTagCancel, cg::Rect(w / 2 + 5, 203, bw, 35), "取消", "kvxBtnCancel", tap(kTagCancel));
  // chaogenButton has already filled the button red if the picture is missing; grey keeps it
  // distinct from the settings button.
  if (!imageKvxNamed("kvxBtnCancel")) cancel->setBackgroundColor(cg::Color::rgb255(160, 160, 160));
  panel->addSubview(cancel);
  // Applies a message that was set before the label existed.
  setContentMessage(strErrorr);
}

// "委托成功,合同号:1001" becomes two lines split at the comma. Parts after the second are not shown, as
// the label holds two lines; a text without a comma is shown whole.
void kvxChaogenShareSet::setContentMessage(const std::string& message) {
  strErrorr = message;
  if (!pMessage) return;
  auto parts = ns::componentsSeparatedByString(message, ",");
  pMessage->setText(parts.size() >= 2 ? parts[0] + "\n" + parts[1] : message);
}

// Each of the three known tags closes the hint, and the settings tag first sends the router
// message with the configured page address. Other tags leave it open.
void kvxChaogenShareSet::btnClick(int64_t tag) {
  auto keep = shared_from_this();
  if (tag == kTagSet) KVXUIBaseVCMsg::OnMsg(3100, ns::Value(kvxAppHttpValue("kvxurl_chaogen_shareset")), ns::Value());
  if (tag == kTagSet || tag == kTagClose || tag == kTagCancel) removeFromSuperview();
}
