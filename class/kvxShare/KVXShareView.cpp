/*
 * Builds the share panel and turns its info dictionary into messages for WeChat, QQ and Weibo.
 * initWithTitle registers the app ids and puts two sibling views, a dimming button and a white
 * part, into the reference view; initShareWhiteView fills the white part, and showShareView and
 * disappear just animate the pair. A button's tap calls its delegate on a later turn of the main
 * queue, and the send methods then read pDictInfo_, so setShareInfo has to come first. A WeChat
 * share may wait for a picture from the network. Because of shared_from_this, the panel must
 * already be owned by a shared_ptr when initWithTitle runs.
 */
#include "KVXShareView.h"

#include "KVXCSystermConfig.h"
#include "dispatch/Queue.h"
#include "foundation/Bundle.h"
#include "foundation/Text.h"
#include "graphics/Context.h"
#include "kvxBase64.h"
#include "kvxLogFile.h"
#include "KVXShareObject.h"
#include "kvxFormatFill.h"

namespace {

constexpr double kShareButtonSide = 50;
// The 50 of the picture plus 15 for the caption under it.
constexpr double kShareButtonHeight = 65;

}  // namespace

// --- pictures ---

ns::Data kvxShareReencodeJPEG(const ns::Data& data, double quality) {
  // Empty data stands for "no picture" in these helpers: what can't be decoded comes back empty
  // and the share goes on without it.
  auto image = cg::Image::fromData(data);
  return image ? image->jpegData(quality) : ns::Data();
}

ns::Data kvxShareJPEGFromBase64(const std::string& base64, double quality) {
  // The bytes are decoded and written again, so whatever format came in leaves as JPEG. Text that
  // isn't base64 gives empty data.
  auto bytes = kvxdataFromBase64String(base64);
  return bytes ? kvxShareReencodeJPEG(*bytes, quality) : ns::Data();
}

ns::Data kvxShareThumbnail(const ns::Data& picture) {
  auto image = cg::Image::fromData(picture);
  if (!image) return {};
  // The strongest compression is tried first because it keeps the full pixel size; exactly 32768
  // bytes still pass.
  ns::Data thumb = image->jpegData(0.01);
  if (thumb.size() <= 32768) return thumb;
  // 0.4 on each side leaves 16 % of the pixels: 1600 x 1600 becomes 640 x 640. Keeping the image's
  // scale makes the pixels shrink in step with the size.
  cg::Size small(image->size().width * 0.4, image->size().height * 0.4);
  cg::BitmapContext ctx(small, image->scale());
  ctx.drawImage(*image, cg::Rect(0, 0, small.width, small.height));
  return ctx.jpegData(0.1);
}

// --- button ---

void KVXShareButton::initWithText(const std::string& text, cg::ImagePtr image) {
  // Both must be stored before setup(), which reads them to fill the picture and the caption.
  text_ = text;
  image_ = std::move(image);
  setup();
}

void KVXShareButton::setup() {
  setFrame(cg::Rect(0, 0, kShareButtonSide, kShareButtonHeight));
  setBackgroundColor(cg::Color::clear());
  imgView_ = std::make_shared<ui::ImageView>(cg::Rect(0, 0, kShareButtonSide, kShareButtonSide));
  imgView_->setImage(image_);
  // The picture covers the upper 50 points, so it has to let touches through for the button under
  // it to get them.
  imgView_->setUserInteractionEnabled(false);
  addSubview(imgView_);
  labelTitle_ = std::make_shared<ui::Label>(cg::Rect(0, kShareButtonSide, kShareButtonSide, 15));
  labelTitle_->setFont(cg::Font::named("HelveticaNeue", 9));
  labelTitle_->setBackgroundColor(cg::Color::clear());
  labelTitle_->setTextAlignment(cg::TextAlignment::Center);
  labelTitle_->setText(text_);
  addSubview(labelTitle_);
  // Drops an earlier handler of this button, so that running the set-up twice doesn't make one tap
  // count as two.
  removeTarget(this);
  addTarget(this, [this](ui::Control&, const ui::Event*) { clickBtn(); }, ui::ControlEventTouchUpInside);
}

void KVXShareButton::clickBtn() {
  // The queued block takes a weak delegate and a copy of the type, never the button itself, which
  // may be gone with its panel by the time the block runs.
  std::weak_ptr<shareDelegate> weak = shareDelegate_;
  const int32_t type = kvxShareType_;
  gcd::async(gcd::mainQueue(), [weak, type] {
    auto d = weak.lock();
    if (!d) return;
    // 4 and 5 are the same WeChat share with a different scene. 6 sends a link message; the chat
    // with a number, sendQQFriendMessage, is not reached from a button. Other numbers do nothing.
    switch (type) {
      case 1: d->share2Weibo(); break;
      case 2: d->share2TCWeiboPic(); break;
      case 3: d->share2QQZone(); break;
      case 4: d->sendWeixinAppContentwithScene(kits::WXSceneSession); break;
      case 5: d->sendWeixinAppContentwithScene(kits::WXSceneTimeline); break;
      case 6: d->sendQQNewsMessage(); break;
      default: break;
    }
  });
}

// --- panel ---

KVXShareView::~KVXShareView() {
  // The reference view also holds these two views, so they would outlive the panel, and their tap
  // handlers capture it as a bare pointer.
  if (blackBtn_) blackBtn_->removeFromSuperview();
  if (shareWhiteView_) shareWhiteView_->removeFromSuperview();
}

std::weak_ptr<ui::AlertViewDelegate> KVXShareView::alertDelegate() {
  // Throws when no shared_ptr owns the panel; the weak result keeps an alert from prolonging the
  // panel's life.
  return std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this());
}

void KVXShareView::initWithTitle(const std::string& title, std::shared_ptr<ui::View> referView) {
  auto ids = kvxShareAppIds();
  weChatId_ = ids.weChat;
  if (kvxLogEnabled(kvxLogBitTrace)) kvxLogIf(kvxLogBitTrace, "kWechatID" + weChatId_);
  // An empty id is not registered. Without a QQ id tencentOAuth_ likewise stays null, and
  // sendQQZoneTopic then returns early.
  if (!ids.weChat.empty()) kits::WXApi::registerApp(ids.weChat);
  if (!ids.qq.empty())
    tencentOAuth_ = kvxShareTencentOAuth(ids.qq, std::dynamic_pointer_cast<kits::TencentSessionDelegate>(shared_from_this()));
  kvxSharePermissions();
  title_ = title;
  referView_ = std::move(referView);
  // Without a reference view neither part is made. Layout, showing and hiding test for that and
  // return, so the panel can still send.
  if (referView_) viewDisplay();
}

void KVXShareView::viewDisplay() {
  const cg::Rect b = referView_->bounds();
  // Ends where the raised white part begins: in a view 568 high it covers the upper 399 points and
  // leaves 169.
  blackBtn_ = std::make_shared<ui::Button>(cg::Rect(0, 0, b.size.width, b.size.height - kPanelHeight));
  blackBtn_->setBackgroundColor(cg::Color::black());
  blackBtn_->setAlpha(0);
  blackBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) { disappear(); }, ui::ControlEventTouchUpInside);
  referView_->addSubview(blackBtn_);
  // Starts just below the lower edge, so the first showShareView has a way to slide.
  shareWhiteView_ = ui::View::make(cg::Rect(0, b.size.height, b.size.width, kPanelHeight));
  shareWhiteView_->setBackgroundColor(cg::Color::white());
  shareWhiteView_->setAlpha(1);
  referView_->addSubview(shareWhiteView_);
}

void KVXShareView::initShareWhiteView() {
  if (!shareWhiteView_) return;
  // Read at each layout, so a reused panel follows a reference view whose width has changed.
  const double w = referView_->bounds().size.width;
  // Title, separator and cancel are made once: a reused panel only lays out its buttons again.
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setTextColor(cg::Color::black());
    titleLabel_->setTextAlignment(cg::TextAlignment::Center);
    titleLabel_->setHidden(true);
    shareWhiteView_->addSubview(titleLabel_);
    separator_ = ui::View::make();
    separator_->setTag(kSeparatorTag);
    separator_->setBackgroundColor(cg::Color(0xE5 / 255.0, 0xE5 / 255.0, 0xE5 / 255.0));
    shareWhiteView_->addSubview(separator_);
    cancelBtn_ = std::make_shared<ui::Button>();
    cancelBtn_->setBackgroundColor(cg::Color::clear());
    cancelBtn_->layer()->setCornerRadius(2.5);
    cancelBtn_->setTitle("取消", ui::ControlStateNormal);
    cancelBtn_->titleLabel()->setFont(cg::Font::named("HelveticaNeue", 25));
    cancelBtn_->setTitleColor(cg::Color(3 / 255.0, 3 / 255.0, 3 / 255.0), ui::ControlStateNormal);
    cancelBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) { disappear(); }, ui::ControlEventTouchUpInside);
    shareWhiteView_->addSubview(cancelBtn_);
  }
  // Centred: in a width of 320 the label starts at 110.
  titleLabel_->setFrame(cg::Rect((w - 100) / 2, 0, 100, 23));
  titleLabel_->setText(title_);
  separator_->setFrame(cg::Rect(0, 108, w, 1));
  cancelBtn_->setFrame(cg::Rect(0, 109, w, 60));
  const double panelWidth = shareWhiteView_->frame().size.width;
  // Four buttons of 50 make 200 and two margins of 28 make 56; the rest is split into three gaps.
  // A width of 320 leaves 64, so a gap is 21.33 and the step 71.33.
  const double step = (panelWidth - 200 - 56) / 3 + 50;
  for (size_t i = 0; i < btnArray_.size(); ++i) {
    // Indexes 0 to 3 form the row at y 15, and 4 to 7 start again at the left margin at y 85.
    const bool firstRow = i <= 3;
    const double x = 28 + step * static_cast<double>(firstRow ? i : i - 4);
    btnArray_[i]->setFrame(cg::Rect(x, firstRow ? 15 : 85, kShareButtonSide, kShareButtonSide));
    shareWhiteView_->addSubview(btnArray_[i]);
  }
}

void KVXShareView::shareWhiteViewAdd(std::shared_ptr<KVXShareButton> button) {
  // Enters the button in the list only; it gets its frame and its place on screen at the next
  // initShareWhiteView. Null is ignored.
  if (button) btnArray_.push_back(std::move(button));
}

// Takes the button off the screen but leaves it in btnArray_, so another layout would bring it
// back.
void KVXShareView::shareWhiteViewRemove(KVXShareButton& button) { button.removeFromSuperview(); }

void KVXShareView::setShareInfo(const ns::Dictionary& info) {
  // Starting afresh keeps a key of an earlier share, such as its "url", from slipping into this
  // one.
  pDictInfo_ = ns::Dictionary();
  for (const auto& [k, v] : info) pDictInfo_.set(k, v);
}

void KVXShareView::showShareView() {
  if (!blackBtn_ || !shareWhiteView_) return;
  blackBtn_->setHidden(false);
  shareWhiteView_->setHidden(false);
  const cg::Rect b = referView_->bounds();
  // Weak pointers, as the animation blocks should not keep the views of a dropped panel alive.
  std::weak_ptr<ui::View> panel = shareWhiteView_, dim = blackBtn_;
  ui::View::animate(0.25, [panel, b] {
    if (auto p = panel.lock()) {
      p->setFrame(cg::Rect(0, b.size.height - kPanelHeight, b.size.width, kPanelHeight));
      p->setAlpha(1);
    }
  });
  // Runs beside the slide with its own time, so the dimming goes on for 0.45 s after the white
  // part has arrived.
  ui::View::animate(0.7, [dim] {
    if (auto d = dim.lock()) d->setAlpha(0.2);
  });
}

void KVXShareView::disappear() {
  if (!blackBtn_ || !shareWhiteView_) return;
  // The target is worked out from the current bounds, so the white part ends below the edge even
  // if the view was resized while it was up.
  const cg::Rect b = referView_->bounds();
  std::weak_ptr<ui::View> panel = shareWhiteView_, dim = blackBtn_;
  ui::View::animate(0.1, [dim] {
    if (auto d = dim.lock()) d->setAlpha(0);
  });
  ui::View::animate(0.25, [panel, b] {
    if (auto p = panel.lock()) {
      p->setFrame(cg::Rect(0, b.size.height, b.size.width, kPanelHeight));
      // Neither view is removed or hidden here; showShareView sets the alpha back to 1 and reuses
      // them.
      p->setAlpha(0.3);
    }
  });
}

std::string KVXShareView::text(const char* key) const {
  // A missing key and an empty text both give an empty string, and the callers treat them alike.
  const ns::Value* v = pDictInfo_.find(key);
  return v ? v->stringValue() : std::string();
}

std::string KVXShareView::titleOrMainTitle() const {
  std::string t = text("title");
  return t.empty() ? kvxShareMainTitle() : t;
}

bool KVXShareView::sendWeixinAppContentwithScene(int32_t scene) {
  std::string title = titleOrMainTitle();
  const std::string description = text("message");
  // A picture message leaves the method here, so neither the bracketed title nor "img_url" applies
  // to it.
  if (text("contentType") == "1") {
    kits::WXMediaMessage m;
    m.title = title;
    m.description = description;
    const ns::Data picture = kvxShareJPEGFromBase64(text("image"), 0.5);
    m.thumbData = kvxShareThumbnail(picture);
    m.mediaObject = kits::WXImageObject{picture};
    sendToWeChat({false, m, scene});
    disappear();
    return true;
  }
  // For the timeline the message is joined to the title: "t" and "d" become "t【d】". In a chat the
  // title stays as it is.
  if (scene == kits::WXSceneTimeline && text("zttype") == "wd")
    title = kvxFillPlaceholders("%@【%@】", {title, description});
  const std::string address = text("img_url");
  if (address.empty()) {
    sendWeixinLink(scene, title, description, kvxShareJPEGFromBase64(text("image"), 0.5));
    disappear();
    return true;
  }
  // The picture comes from the network: fetched off the main thread, bounded in time and
  // size, and the share goes out without it when the fetch fails.
  std::weak_ptr<KVXShareView> weak = std::static_pointer_cast<KVXShareView>(shared_from_this());
  // A second tap replaces the fetch still running, so that fetchTask_ tracks a single one; 0 means
  // none.
  if (fetchTask_) net::HttpClient::shared().cancel(fetchTask_);
  // The completion is queued on the main queue and cannot run inside this call. So the id is
  // stored first and cleared after, even when a refused address returns 0.
  fetchTask_ = kvxShareFetchPicture(address, [weak, scene, title, description](ns::Data picture) {
    auto self = weak.lock();
    if (!self) return;
    self->fetchTask_ = 0;
    self->sendWeixinLink(scene, title, description, std::move(picture));
  });
  // The panel closes at once while the fetch goes on; the message follows when the picture arrives
  // or fails.
  disappear();
  return true;
}

void KVXShareView::sendWeixinLink(int32_t scene, const std::string& title, const std::string& description,
                                  ns::Data picture) {
  kits::WXMediaMessage m;
  m.title = title;
  m.description = description;
  // A picture that can't be decoded leaves the thumbnail empty.
  m.thumbData = picture.empty() ? ns::Data() : kvxShareReencodeJPEG(picture, 0.1);
  // The link wins; a picture becomes the content only when it came from "img_url". A base64
  // "image" without a link therefore serves just as the thumbnail, and the media object stays
  // unset.
  if (!text("url").empty()) m.mediaObject = kits::WXWebpageObject{text("url")};
  else if (!text("img_url").empty() && !picture.empty()) m.mediaObject = kits::WXImageObject{picture};
  sendToWeChat({false, m, scene});
}

// The kit refuses what it cannot hand to the app (not installed here): the user is told
// rather than left with a panel that closed on nothing.
void KVXShareView::sendToWeChat(const kits::SendMessageToWXReq& req) {
  if (!kits::WXApi::sendReq(req)) showMessage("尚未安装微信");
}

namespace {

// QQ's description: cut to 500 characters when over 512.
std::string shareQQDescription(const std::string& d) {
  // The gap between the two numbers spares texts slightly too long: 510 units stay whole, 513 are
  // cut to 500.
  return ns::utf16Length(d) > 512 ? ns::utf16Substring(d, 0, 500) : d;
}

ns::Data shareIconData() {
  auto icon = cg::Image::named("Icon.png");
  return icon ? icon->pngData() : ns::Data();
}

}  // namespace

bool KVXShareView::sendQQNewsMessage() {
  const std::string title = titleOrMainTitle();
  const std::string description = shareQQDescription(text("message"));
  kits::SendMessageToQQReq req;
  // The QQ methods read this key in lower case; the WeChat method reads "contentType".
  if (text("contenttype") == "1") {
    const ns::Data picture = kvxShareJPEGFromBase64(text("image"), 0.5);
    // The picture goes at quality 0.5, and its preview is encoded from that result again at 0.1.
    req.message = kits::QQApiImageObject{picture, kvxShareReencodeJPEG(picture, 0.1), title, description};
  } else {
    req.message = kits::QQApiNewsObject{text("url"), title, description, shareIconData()};
  }
  handleSendResult(kits::QQApiInterface::sendReq(req));
  return true;
}

bool KVXShareView::share2QQZone() {
  const std::string title = titleOrMainTitle();
  const std::string description = shareQQDescription(text("message"));
  kits::SendMessageToQQReq req;
  if (text("contenttype") == "1") {
    const ns::Data picture = kvxShareJPEGFromBase64(text("image"), 0.5);
    // The zone's message takes a list, here with one entry: the picture compressed once more at
    // 0.1.
    req.message = kits::QQApiImageArrayForQZoneObject{{kvxShareReencodeJPEG(picture, 0.1)}, title};
  } else {
    // Only the zone's address is escaped; sendQQNewsMessage passes "url" as it stands.
    req.message = kits::QQApiNewsObject{ns::percentEncodeQuery(text("url")), title, description, shareIconData()};
  }
  handleSendResult(kits::QQApiInterface::SendReqToQZone(req));
  return true;
}

bool KVXShareView::sendQQFriendMessage() {
  kits::SendMessageToQQReq req;
  // "url" holds the QQ number to talk to. Title and text go as given, with no main title in place
  // of an empty one and no cut.
  req.message = kits::QQApiWPAObject{text("url")};
  req.title = text("title");
  req.text = text("message");
  handleSendResult(kits::QQApiInterface::sendReq(req));
  return true;
}

kits::WBMessageObject KVXShareView::weiboMessageToShare() const {
  std::string t = text("message");
  if (t.empty()) t = kvxShareMainTitle();
  // Over 140 units the text is cut to 130, so 150 become 130 while 140 stay. The fallback title
  // passes the same test.
  if (ns::utf16Length(t) > 140) t = ns::utf16Substring(t, 0, 130);
  return {t, shareIconData()};
}

bool KVXShareView::share2Weibo() {
  kits::WeiboSDK::sendRequest({weiboMessageToShare(), kvxShareWeiboUserInfo()});
  return true;
}

// The Tencent Weibo interface object is never made: its target does nothing.
bool KVXShareView::share2TCWeiboPic() { return true; }
void KVXShareView::share2TCWeiboPicContent() {}

void KVXShareView::sendQQZoneTopic() {
  if (!tencentOAuth_) return;
  const std::string title = titleOrMainTitle();
  // A false result is taken as a login that no longer holds, and the user gets the message for
  // that.
  if (tencentOAuth_->addShareWithParams({title, title, text("message"), {}, text("url")})) showMessage("分享成功");
  else showInvalidTokenOrOpenIDMessage();
}

void KVXShareView::respAppContent() {
  kits::WXMediaMessage m;
  m.title = titleOrMainTitle();
  m.description = text("message");
  auto icon = cg::Image::named("Icon");
  m.thumbData = icon ? icon->pngData() : ns::Data();
  m.mediaObject = kits::WXAppExtendObject{"<xml>extend info</xml>", text("url"), ns::Data(102400, 0)};
  // Goes out as a response rather than a request, so there is no scene to choose; its content is
  // the current info.
  kits::WXApi::sendResp({false, m});
}

void KVXShareView::didReceiveWeiboResponse(const kits::WBBaseResponse& response) {
  // The test comes first so that the text is not put together when tracing is off.
  if (kvxLogEnabled(kvxLogBitTrace)) kvxLogIf(kvxLogBitTrace, "Weibo response: " + response.description);
}
