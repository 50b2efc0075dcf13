#pragma once
// The engine's services over HTTP: uploads and the profile and push calls through
// JQIMService, conversations, history, the unread total and deletions through
// JQIMChatService. JQIMInstallHttpServices makes every later facade and message module
// use them; the application calls it once at start-up, before the engine's first use.
//
//   JQIMInstallHttpServices();
//   JQIMManager::shareInstance()->loginWithUserName("me", pw, done);   // 1003027, 1003004
// Install on the main thread before anything starts the engine; completions come on the
// main queue. The object owns its two services.
#include <memory>

#include "JQIMChatService.h"
#include "JQIMEngineServices.h"
#include "JQIMFileUpDownManager.h"
#include "JQIMService.h"

class JQIMHttpEngineServices : public JQIMEngineServices {
 public:
  JQIMHttpEngineServices();
  const std::shared_ptr<JQIMService>& service() const { return service_; }
  const std::shared_ptr<JQIMChatService>& chatService() const { return chatService_; }

  void uploadMessageFile(const JQIMMessageRef& msg, UploadComplete complete, UploadProcess process,
                         UploadFail fail) override;
  void getLoginUserInfo(ResultCallBack callBack) override;
  bool modifyPushPreferences(const ns::Dictionary& param, ResultCallBack callBack) override;
  void uploadPushPreferences(const std::optional<std::string>& userName, const std::optional<std::string>& token,
                             bool isShowContent, bool isOpenSound, bool isOpenNightMode, const ns::Dictionary& param,
                             ResultCallBack callBack) override;
  void loadConversationsFromServer(ResultCallBack callBack) override;
  void loadConversationsWithCountFromServer(const ns::Dictionary& extra, ResultCallBack callBack) override;
  void loadHisMsgFromServer(const std::string& target, int64_t startIndex, int64_t count, bool isGroup,
                            ResultCallBack callBack) override;
  void loadHisMsgFromServerByTime(const std::string& target, double timestamp, int64_t count, bool isGroup,
                                  ResultCallBack callBack) override;
  void syncUserMsgCountToServer(int64_t count, ResultCallBack callBack) override;
  void removeMessageById(const std::string& messageId, const std::string& targetId, ResultCallBack callBack) override;
  void cancelAll() override;
  void setOwnerAuthenticated(std::function<bool()> isAuthenticated) override;
  void downloadFile(const std::string& url, const std::string& saveName, FileComplete complete, UploadProcess process,
                    UploadFail fail) override;
  void uploadImage(const std::string& url, const std::shared_ptr<cg::Image>& image, const std::string& fileName,
                   FileComplete complete, UploadProcess process, UploadFail fail) override;
  void setUserHeadImage(const std::string& userName, const std::string& thumbPic, const std::string& originalPic,
                        ResultCallBack callBack) override;
  void postFunction(const ns::Dictionary& fields, ResultCallBack callBack) override;

 private:
  std::shared_ptr<JQIMService> service_;
  std::shared_ptr<JQIMChatService> chatService_;
  std::shared_ptr<JQIMFileUpDownManager> fileManager_;
};

void JQIMInstallHttpServices();
