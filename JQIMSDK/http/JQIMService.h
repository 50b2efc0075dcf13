#pragma once
// The engine's HTTP service for the login user and for media: uploads a message's picture,
// voice, video or file to the file server and puts the server's addresses into the
// message; downloads a message's picture; asks for head images (1003001) and sets the
// login user's (1003002); fetches the login user's profile with the notification settings
// kept on the server (1003027); uploads the push preferences (1003004); asks for the
// encryption key (1003500). Transfers run on its own file manager; callbacks come on the
// main queue. cancelAllConnection stops every transfer (each reports "请求取消") and every
// pending call (those never answer).
//
//   auto svc = std::make_shared<JQIMService>();
//   svc->uploadImage(msg, [](const JQIMMessageRef& m) { send(m); }, nullptr, onFail);
//   svc->modifyPushPreferences([](const JQIMResultVo& r) { ... });
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "JQIMCommonService.h"
#include "JQIMFileUpDownManager.h"
#include "JQIMMessage.h"

class JQIMService : public JQIMCommonService {
 public:
  using MessageCallBack = std::function<void(const std::shared_ptr<JQIMMessage>&)>;
  std::string className() const override { return "JQIMService"; }
  JQIMService();

  const std::shared_ptr<JQIMFileUpDownManager>& fileManager() const { return fileManager_; }
  void setFileManager(std::shared_ptr<JQIMFileUpDownManager> manager) { fileManager_ = std::move(manager); }

  void uploadImage(const std::shared_ptr<JQIMImageMessage>& msg, MessageCallBack complete,
                   JQIMFileLoadingCallBack process, JQIMFileFailCallBack fail);
  void uploadAudio(const std::shared_ptr<JQIMAudioMessage>& msg, MessageCallBack complete,
                   JQIMFileLoadingCallBack process, JQIMFileFailCallBack fail);
  void uploadVideo(const std::shared_ptr<JQIMVideoMessage>& msg, MessageCallBack complete,
                   JQIMFileLoadingCallBack process, JQIMFileFailCallBack fail);
  void uploadFile(const std::shared_ptr<JQIMFileMessage>& msg, MessageCallBack complete,
                  JQIMFileLoadingCallBack process, JQIMFileFailCallBack fail);
  // The thumbnail is cached under the message's thumbnail path, the full picture under its
  // own path, so the two never share a cache file.
  void downloadImageWithURL(const std::shared_ptr<JQIMImageMessage>& msg, JQIMFileSuccessCallBack complete,
                            JQIMFileLoadingCallBack process, JQIMFileFailCallBack fail, bool isThumbImage);

  void searchUsersHeadImage(const std::string& userNames, JQIMResultCallBack callBack);
  void setUserHeadImage(const std::string& userName, const std::string& thumbPic, const std::string& originalPic,
                        JQIMResultCallBack callBack);
  // On success the results become the profile row and the notification settings are
  // taken from it.
  void getLoginUserInfo(JQIMResultCallBack callBack);
  void uploadPushPreferences(const std::optional<std::string>& userName, const std::optional<std::string>& token,
                             bool isShowContent, bool isOpenSound, bool IsOpenNightMode, const ns::Dictionary& param,
                             JQIMResultCallBack callBack);
  // From the stored settings and the cached device token; nothing at all without a token.
  void modifyPushPreferences(const ns::Dictionary& param, JQIMResultCallBack callBack);
  void modifyPushPreferences(JQIMResultCallBack callBack);
  void getEncryPubKey(JQIMResultCallBack callBack);
  void cancelAllConnection();

  // The name a voice or video file goes up under: MD5 of the path text and ".mp4".
  static std::string mediaUploadName(const std::string& localPath);

 private:
  void uploadMedia(const std::shared_ptr<JQIMMediaMessage>& msg, const std::string& mimeType,
                   const std::string& fileName, bool withSuffix, MessageCallBack complete,
                   JQIMFileLoadingCallBack process, JQIMFileFailCallBack fail);
  std::shared_ptr<JQIMFileUpDownManager> fileManager_;
};
