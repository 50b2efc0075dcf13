#pragma once
// The share panel "分享到": a white panel of 169 points that slides up from the bottom of a
// reference view (the key window) under a dimming layer, with a row of target buttons
// (WeChat timeline and friend, QQ zone, QQ friend) and "取消". It builds each target's
// message from the share info and hands it to that app's kit (platform/kits ShareKit.h);
// the kits' answers are kvxShareAnswers'. The panel object itself is never on screen: it
// owns the dimming layer and the panel, both added to the reference view. Made and used
// through KVXShareObject; main queue only.
//
//   auto panel = std::make_shared<KVXShareView>();
//   panel->initWithTitle("分享到", window);
//   panel->setShareInfo(info);                      // "title", "message", "url", "image", ...
//   panel->sendWeixinAppContentwithScene(1);       // to the WeChat timeline
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kvxShareAnswers.h"
#include "net/HttpClient.h"
#include "ui/Controls.h"

class KVXShareButton : public ui::Button {
 public:
  std::string className() const override { return "KVXShareButton"; }
  // Lays the button out: 50 x 65, icon above, caption below.
  void initWithText(const std::string& text, cg::ImagePtr image);
  int32_t kvxShareType() const { return kvxShareType_; }
  void setKvxShareType(int32_t t) { kvxShareType_ = t; }
  const std::string& text() const { return text_; }
  void setShareDelegate(std::weak_ptr<shareDelegate> d) { shareDelegate_ = std::move(d); }
  void setShareInfo(const ns::Dictionary& info) { pDictInfo_ = info; }
  ui::ImageView* imgView() const { return imgView_.get(); }
  ui::Label* labelTitle() const { return labelTitle_.get(); }
  // Queues the call of the button type's operation on the delegate (main queue).
  void clickBtn();

 private:
  void setup();
  int32_t kvxShareType_ = 0;
  std::string text_;
  cg::ImagePtr image_;
  std::weak_ptr<shareDelegate> shareDelegate_;
  std::shared_ptr<ui::ImageView> imgView_;
  std::shared_ptr<ui::Label> labelTitle_;
  ns::Dictionary pDictInfo_;
};

class KVXShareView : public ui::View, public kvxShareAnswers {
 public:
  static constexpr double kPanelHeight = 169;
  static constexpr int64_t kSeparatorTag = 39238;
  std::string className() const override { return "KVXShareView"; }
  // Takes the dimming layer and the panel out of the reference view.
  ~KVXShareView() override;

  // Registers with WeChat and prepares QQ from the app's URL types, keeps the title and,
  // with a reference view, builds the dimming layer and the panel.
  void initWithTitle(const std::string& title, std::shared_ptr<ui::View> referView);
  void initShareWhiteView();
  void shareWhiteViewAdd(std::shared_ptr<KVXShareButton> button);
  void shareWhiteViewRemove(KVXShareButton& button);
  void setShareInfo(const ns::Dictionary& info);
  void clearShareInfo() { pDictInfo_ = ns::Dictionary(); }
  void clearButtons() { btnArray_.clear(); }
  void showShareView();
  void disappear();

  // The share targets.
  bool share2Weibo() override;
  bool share2TCWeiboPic() override;
  bool share2QQZone() override;
  bool sendWeixinAppContentwithScene(int32_t scene) override;
  bool sendQQNewsMessage() override;
  bool sendQQFriendMessage() override;
  void sendQQZoneTopic() override;
  void share2TCWeiboPicContent() override;
  void respAppContent() override;
  kits::WBMessageObject weiboMessageToShare() const;
  void didReceiveWeiboResponse(const kits::WBBaseResponse& response) override;

  const std::string& title() const { return title_; }
  int64_t nShareType() const { return nShareType_; }
  void setNShareType(int64_t t) { nShareType_ = t; }
  const ns::Dictionary& pDictInfo() const { return pDictInfo_; }
  const std::vector<std::shared_ptr<KVXShareButton>>& btnArray() const { return btnArray_; }
  std::shared_ptr<ui::View> referView() const { return referView_; }
  ui::Button* blackBtn() const { return blackBtn_.get(); }
  ui::View* shareWhiteView() const { return shareWhiteView_.get(); }
  ui::Label* titleLabel() const { return titleLabel_.get(); }
  ui::Button* cancelBtn() const { return cancelBtn_.get(); }
  const std::string& weChatAppId() const { return weChatId_; }
  // A picture fetch of "img_url" in flight.
  bool fetchingPicture() const { return fetchTask_ != 0; }

 protected:
  std::shared_ptr<kits::TencentOAuth> tencentOAuth() const override { return tencentOAuth_; }
  std::weak_ptr<ui::AlertViewDelegate> alertDelegate() override;

 private:
  void viewDisplay();
  std::string text(const char* key) const;
  std::string titleOrMainTitle() const;
  void sendWeixinLink(int32_t scene, const std::string& title, const std::string& description, ns::Data picture);
  void sendToWeChat(const kits::SendMessageToWXReq& req);
  std::string title_;
  std::shared_ptr<ui::View> referView_;
  std::shared_ptr<ui::Button> blackBtn_;
  std::shared_ptr<ui::View> shareWhiteView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::View> separator_;
  std::shared_ptr<ui::Button> cancelBtn_;
  std::vector<std::shared_ptr<KVXShareButton>> btnArray_;
  ns::Dictionary pDictInfo_;
  std::shared_ptr<kits::TencentOAuth> tencentOAuth_;
  std::string weChatId_;
  int64_t nShareType_ = 0;
  net::HttpTaskId fetchTask_ = 0;
};

// Picture helpers of the share messages: JPEG of a picture given as base64 text, and the
// re-encoding of JPEG data at another quality; empty for undecodable input.
ns::Data kvxShareJPEGFromBase64(const std::string& base64, double quality);
ns::Data kvxShareReencodeJPEG(const ns::Data& data, double quality);
// The thumbnail of a picture share: JPEG 0.01, or, when that is over 32768 bytes, the
// picture drawn at 40 % as JPEG 0.1.
ns::Data kvxShareThumbnail(const ns::Data& picture);
