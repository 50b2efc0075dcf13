#include "JQIMService.h"

#include <fstream>
#include <iterator>

#include "JQIMEncryptHelper.h"
#include "JQIMNotificationCenter.h"
#include "JQIMSDKDeviceHelper.h"
#include "JQIMSDKHelper.h"
#include "JQIMSDKUserSet.h"
#include "foundation/Log.h"

namespace {

std::string serviceText(const ns::Dictionary& reply, std::string_view key) {
  const ns::Value& v = reply.get(key);
  return v.isText() ? v.text() : (v.isNumber() ? v.description() : std::string());
}

OptText serviceOptText(const ns::Dictionary& reply, std::string_view key) {
  const ns::Value* v = reply.find(key);
  if (!v || v->isNull()) return std::nullopt;
  return serviceText(reply, key);
}

void serviceFailLater(const JQIMFileFailCallBack& fail, const std::string& text) {
  if (!fail) return;
  gcd::async(gcd::mainQueue(), [fail, text] { fail(JQIMMakeFileError(text)); });
}

std::optional<ns::Data> serviceReadFile(const OptText& path) {
  if (!path || path->empty()) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  return ns::Data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

JQIMService::JQIMService() : fileManager_(std::make_shared<JQIMFileUpDownManager>()) {}

std::string JQIMService::mediaUploadName(const std::string& localPath) {
  return JQIMEncryptHelper::md5(std::string_view(localPath)) + ".mp4";
}

void JQIMService::uploadImage(const std::shared_ptr<JQIMImageMessage>& msg, MessageCallBack complete,
                              JQIMFileLoadingCallBack process, JQIMFileFailCallBack fail) {
  if (!msg) return;
  auto image = msg->originImage();
  if (!image) {
    serviceFailLater(fail, kJQIMUploadFailedText);
    return;
  }
  fileManager_->uploadImageWithURL(
      msg->uploadUrl(), image, ns::Dictionary{}, msg->fileName().value_or(""),
      [msg, complete](const ns::Value& reply) {
        const ns::Dictionary& d = reply.dictionary();
        msg->setRemoteUrl(serviceOptText(d, "file_url"));
        msg->setRemoteThumbUrl(serviceOptText(d, "thumb_url"));
        msg->setSecret(serviceOptText(d, "secret"));
        msg->setThumbSecret(serviceOptText(d, "thumb_secret"));
        if (complete) complete(msg);
      },
      std::move(process), std::move(fail));
}

void JQIMService::uploadMedia(const std::shared_ptr<JQIMMediaMessage>& msg, const std::string& mimeType,
                              const std::string& fileName, bool withSuffix, MessageCallBack complete,
                              JQIMFileLoadingCallBack process, JQIMFileFailCallBack fail) {
  auto data = serviceReadFile(msg->localUrl());
  if (!data) {
    serviceFailLater(fail, kJQIMUploadFailedText);
    return;
  }
  fileManager_->uploadFileWithURL(
      msg->uploadUrl(), *data, mimeType, fileName,
      [msg, complete, withSuffix](const ns::Value& reply) {
        const ns::Dictionary& d = reply.dictionary();
        msg->setSecret(serviceOptText(d, "secret"));
        msg->setRemoteUrl(serviceOptText(d, "file_url"));
        const ns::Value* size = d.find("file_size");
        msg->setFileSize(size ? *size : ns::Value());
        if (withSuffix)
          if (auto file = std::dynamic_pointer_cast<JQIMFileMessage>(msg)) file->setSuffix(serviceOptText(d, "suffix"));
        if (complete) complete(msg);
      },
      std::move(process), std::move(fail));
}

void JQIMService::uploadAudio(const std::shared_ptr<JQIMAudioMessage>& msg, MessageCallBack complete,
                              JQIMFileLoadingCallBack process, JQIMFileFailCallBack fail) {
  if (!msg) return;
  uploadMedia(msg, "video/mp4", mediaUploadName(msg->localUrl().value_or("")), false, std::move(complete),
              std::move(process), std::move(fail));
}

void JQIMService::uploadVideo(const std::shared_ptr<JQIMVideoMessage>& msg, MessageCallBack complete,
                              JQIMFileLoadingCallBack process, JQIMFileFailCallBack fail) {
  if (!msg) return;
  uploadMedia(msg, "video/mp4", mediaUploadName(msg->localUrl().value_or("")), false, std::move(complete),
              std::move(process), std::move(fail));
}

void JQIMService::uploadFile(const std::shared_ptr<JQIMFileMessage>& msg, MessageCallBack complete,
                             JQIMFileLoadingCallBack process, JQIMFileFailCallBack fail) {
  if (!msg) return;
  uploadMedia(msg, "application/octet-stream", msg->displayName(), true, std::move(complete), std::move(process),
              std::move(fail));
}

void JQIMService::downloadImageWithURL(const std::shared_ptr<JQIMImageMessage>& msg, JQIMFileSuccessCallBack complete,
                                       JQIMFileLoadingCallBack process, JQIMFileFailCallBack fail, bool isThumbImage) {
  if (!msg) return;
  const std::string url = isThumbImage ? msg->realThumbUrl() : msg->realOriginUrl();
  const std::string name = (isThumbImage ? msg->remoteThumbUrl() : msg->remoteUrl()).value_or("");
  fileManager_->downloadImageWithURL(url, name, std::move(complete), std::move(process), std::move(fail));
}

void JQIMService::searchUsersHeadImage(const std::string& userNames, JQIMResultCallBack callBack) {
  post(makeRequest({{"funcNo", "1003001"}, {"username", userNames}}), std::move(callBack));
}

void JQIMService::setUserHeadImage(const std::string& userName, const std::string& thumbPic,
                                   const std::string& originalPic, JQIMResultCallBack callBack) {
  post(makeRequest({{"funcNo", "1003002"}, {"thumbpic", thumbPic}, {"originalpic", originalPic}, {"username", userName}}),
       std::move(callBack));
}

void JQIMService::getLoginUserInfo(JQIMResultCallBack callBack) {
  ns::Dictionary fields{{"funcNo", "1003027"}, {"username", JQIMSDKHelper::getLoginUserName().value_or("")}};
  post(makeRequest(std::move(fields)), [callBack](const JQIMResultVo& r) {
    JQIMResultVo reply = r;
    if (reply.errorNo == 0) {
      const ns::Array& rows = reply.rows();
      const ns::Dictionary* row = rows.empty() ? nullptr : rows.back().ifDictionary();
      if (!row) {
        reply.results = ns::Value();
      } else {
        auto set = JQIMSDKUserSet::shareInstance();
        set->setIsShowNotifyContent(row->get("notification_detail").boolValue());
        set->setIsOpenSound(row->get("notification_sound").boolValue());
        const ns::Value* prefs = row->find("notification_preferences");
        if (prefs && !prefs->isNull() && !prefs->isText()) {
          // The server's rows stay as they came; what was read before stays too.
          ns::logLine("JQIMService: notification_preferences is not text: " + prefs->description());
        } else {
          set->setIsOpenHarassMode(!(prefs && prefs->text() == "1"));
          reply.results = ns::Value(*row);
        }
      }
    }
    if (callBack) callBack(reply);
  });
}

void JQIMService::uploadPushPreferences(const std::optional<std::string>& userName,
                                        const std::optional<std::string>& token, bool isShowContent, bool isOpenSound,
                                        bool IsOpenNightMode, const ns::Dictionary& param, JQIMResultCallBack callBack) {
  ns::Dictionary fields = param;
  fields.set("funcNo", "1003004");
  fields.set("username", userName ? ns::Value(*userName) : ns::Value());
  fields.set("type", "2");
  fields.set("token", token ? ns::Value(*token) : ns::Value());
  fields.set("detail", isShowContent ? "1" : "0");
  fields.set("sound", isOpenSound ? "1" : "0");
  fields.set("sdkversion", 2);
  fields.set("modelname", JQIMSDKDeviceHelper::iphoneType());
  fields.set("sysversion", JQIMSDKDeviceHelper::osVersion());
  const char* prefs = !JQIMNotificationCenter::isAllowedNotification() ? "0" : (IsOpenNightMode ? "2" : "1");
  fields.set("preferences", prefs);
  post(makeRequest(std::move(fields)), std::move(callBack));
}

void JQIMService::modifyPushPreferences(const ns::Dictionary& param, JQIMResultCallBack callBack) {
  auto token = JQIMNotificationCenter::shareInstance()->cacheToken();
  if (!token) return;
  auto set = JQIMSDKUserSet::shareInstance();
  uploadPushPreferences(JQIMSDKHelper::getLoginUserName(), token, set->isShowNotifyContent, set->isOpenSound,
                        set->IsOpenHarassMode, param, std::move(callBack));
}

void JQIMService::modifyPushPreferences(JQIMResultCallBack callBack) {
  modifyPushPreferences(ns::Dictionary{}, std::move(callBack));
}

void JQIMService::getEncryPubKey(JQIMResultCallBack callBack) {
  post(makeRequest({{"funcNo", "1003500"}}), std::move(callBack));
}

void JQIMService::cancelAllConnection() {
  if (fileManager_) fileManager_->cancelAllRequets();
  cancelAllRequets();
}
