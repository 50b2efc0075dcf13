#include "JQIMHttpEngineServices.h"

#include "JQIMNotificationCenter.h"
#include "JQIMRoomService.h"

namespace {

// The HTTP reply as the engine's record.
JQIMResultVoRef httpServicesResult(const JQIMResultVo& r) {
  return JQIMMakeResult(r.errorNo, r.errorInfo.empty() ? std::nullopt : std::optional<std::string>(r.errorInfo),
                        r.results);
}

JQIMResultCallBack httpServicesAdapt(JQIMEngineServices::ResultCallBack cb) {
  if (!cb) return nullptr;
  return [cb = std::move(cb)](const JQIMResultVo& r) { cb(httpServicesResult(r)); };
}

}  // namespace

JQIMHttpEngineServices::JQIMHttpEngineServices()
    : service_(std::make_shared<JQIMService>()),
      chatService_(std::make_shared<JQIMChatService>()),
      fileManager_(std::make_shared<JQIMFileUpDownManager>()) {}

void JQIMHttpEngineServices::uploadMessageFile(const JQIMMessageRef& msg, UploadComplete complete,
                                               UploadProcess process, UploadFail fail) {
  if (!msg) return;
  auto done = [complete](const std::shared_ptr<JQIMMessage>& m) {
    if (complete) complete(m);
  };
  JQIMFileFailCallBack failed = [fail](const JQIMFileError& e) {
    if (fail) fail(e.errorInfo());
  };
  JQIMFileLoadingCallBack loading = std::move(process);
  if (auto image = std::dynamic_pointer_cast<JQIMImageMessage>(msg))
    service_->uploadImage(image, done, loading, failed);
  else if (auto video = std::dynamic_pointer_cast<JQIMVideoMessage>(msg))
    service_->uploadVideo(video, done, loading, failed);
  else if (auto audio = std::dynamic_pointer_cast<JQIMAudioMessage>(msg))
    service_->uploadAudio(audio, done, loading, failed);
  else if (auto file = std::dynamic_pointer_cast<JQIMFileMessage>(msg))
    service_->uploadFile(file, done, loading, failed);
  else if (fail)
    fail(kJQIMUploadFailedText);  // a media type without its record: nothing to send
}

void JQIMHttpEngineServices::getLoginUserInfo(ResultCallBack callBack) {
  service_->getLoginUserInfo(httpServicesAdapt(std::move(callBack)));
}

bool JQIMHttpEngineServices::modifyPushPreferences(const ns::Dictionary& param, ResultCallBack callBack) {
  if (!JQIMNotificationCenter::shareInstance()->cacheToken()) return false;
  service_->modifyPushPreferences(param, httpServicesAdapt(std::move(callBack)));
  return true;
}

void JQIMHttpEngineServices::uploadPushPreferences(const std::optional<std::string>& userName,
                                                   const std::optional<std::string>& token, bool isShowContent,
                                                   bool isOpenSound, bool isOpenNightMode, const ns::Dictionary& param,
                                                   ResultCallBack callBack) {
  service_->uploadPushPreferences(userName, token, isShowContent, isOpenSound, isOpenNightMode, param,
                                  httpServicesAdapt(std::move(callBack)));
}

void JQIMHttpEngineServices::loadConversationsFromServer(ResultCallBack callBack) {
  chatService_->loadConversationsFromServer(httpServicesAdapt(std::move(callBack)));
}

void JQIMHttpEngineServices::loadConversationsWithCountFromServer(const ns::Dictionary& extra,
                                                                  ResultCallBack callBack) {
  chatService_->loadConversationsWithCountFromServer(extra, httpServicesAdapt(std::move(callBack)));
}

void JQIMHttpEngineServices::loadHisMsgFromServer(const std::string& target, int64_t startIndex, int64_t count,
                                                  bool isGroup, ResultCallBack callBack) {
  chatService_->loadHisMsgFromServer(target, startIndex, count, httpServicesAdapt(std::move(callBack)), isGroup);
}

void JQIMHttpEngineServices::loadHisMsgFromServerByTime(const std::string& target, double timestamp, int64_t count,
                                                        bool isGroup, ResultCallBack callBack) {
  chatService_->loadHisMsgFromServer_timestamp(target, timestamp, count, httpServicesAdapt(std::move(callBack)),
                                               isGroup ? "groupchat" : "chat");
}

void JQIMHttpEngineServices::syncUserMsgCountToServer(int64_t count, ResultCallBack callBack) {
  chatService_->syncUserMsgCountToServer(count, httpServicesAdapt(std::move(callBack)));
}

void JQIMHttpEngineServices::removeMessageById(const std::string& messageId, const std::string& targetId,
                                               ResultCallBack callBack) {
  chatService_->removeMessageById(messageId, targetId, httpServicesAdapt(std::move(callBack)));
}

void JQIMHttpEngineServices::downloadFile(const std::string& url, const std::string& saveName, FileComplete complete,
                                          UploadProcess process, UploadFail fail) {
  fileManager_->downloadFileWithURL(
      url, saveName, "", [complete](const ns::Value& path) { if (complete) complete(path); }, std::move(process),
      [fail](const JQIMFileError& e) { if (fail) fail(e.errorInfo()); });
}

void JQIMHttpEngineServices::uploadImage(const std::string& url, const std::shared_ptr<cg::Image>& image,
                                         const std::string& fileName, FileComplete complete, UploadProcess process,
                                         UploadFail fail) {
  fileManager_->uploadImageWithURL(
      url, image, ns::Dictionary{}, fileName, [complete](const ns::Value& reply) { if (complete) complete(reply); },
      std::move(process), [fail](const JQIMFileError& e) { if (fail) fail(e.errorInfo()); });
}

void JQIMHttpEngineServices::setUserHeadImage(const std::string& userName, const std::string& thumbPic,
                                              const std::string& originalPic, ResultCallBack callBack) {
  service_->setUserHeadImage(userName, thumbPic, originalPic, httpServicesAdapt(std::move(callBack)));
}

void JQIMHttpEngineServices::postFunction(const ns::Dictionary& fields, ResultCallBack callBack) {
  service_->post(JQIMCommonService::makeRequest(fields), httpServicesAdapt(std::move(callBack)));
}

void JQIMHttpEngineServices::setOwnerAuthenticated(std::function<bool()> isAuthenticated) {
  chatService_->setAuthenticated(std::move(isAuthenticated));
}

void JQIMHttpEngineServices::cancelAll() {
  fileManager_->cancelAllRequets();
  service_->cancelAllConnection();
  chatService_->cancelAllRequets();
}

void JQIMInstallHttpServices() {
  JQIMEngineServices::install([] { return std::make_shared<JQIMHttpEngineServices>(); });
  JQIMInstallRoomService();
}
