#pragma once
// What the engine needs of the messaging HTTP layer: media uploads, the login user's
// profile, the device-token upload, the conversation and history calls, the unread total
// and server deletions. The HTTP library links this one, so it fills the slot at start-up
// (JQIMInstallHttpServices); until then a recording stand-in answers, noting each call in
// JQIMCallLog with a scripted result (0 for the calls the application makes on its own,
// -1 "HTTP服务不可用" for the rest unless scripted).
//
// Each facade takes one services object when it is made; its message module uses the same.
// Completions come on the main queue unless an operation says otherwise.
//
//   JQIMEngineServices::install([] { return std::make_shared<MyServices>(); });
//   auto svc = JQIMEngineServices::make();
//   svc->getLoginUserInfo([](const JQIMResultVoRef& r) { /* r->results: the profile row */ });
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "JQIMMsgDB.h"
#include "JQIMXmppRequestHelper.h"
#include "foundation/Value.h"

namespace cg {
class Image;
}

class JQIMEngineServices {
 public:
  using ResultCallBack = std::function<void(const JQIMResultVoRef&)>;
  using UploadComplete = std::function<void(const JQIMMessageRef&)>;
  using UploadProcess = std::function<void(int64_t expected, int64_t written)>;
  using UploadFail = std::function<void(const std::string& error)>;
  using Factory = std::function<std::shared_ptr<JQIMEngineServices>()>;

  virtual ~JQIMEngineServices() = default;

  // The picture, voice, video or file of the message to the file server; on completion the
  // message carries the server's addresses and secrets.
  virtual void uploadMessageFile(const JQIMMessageRef& msg, UploadComplete complete, UploadProcess process,
                                 UploadFail fail) = 0;
  // 1003027; on success results is the profile row (a dictionary) or null.
  virtual void getLoginUserInfo(ResultCallBack callBack) = 0;
  // 1003004 from the stored settings and the kept device token; false (nothing sent, no
  // completion) while no token is known.
  virtual bool modifyPushPreferences(const ns::Dictionary& param, ResultCallBack callBack) = 0;
  virtual void uploadPushPreferences(const std::optional<std::string>& userName, const std::optional<std::string>& token,
                                     bool isShowContent, bool isOpenSound, bool isOpenNightMode,
                                     const ns::Dictionary& param, ResultCallBack callBack) = 0;
  // 1003040: results are the new messages (JQIMMessage objects), on the main queue.
  virtual void loadConversationsFromServer(ResultCallBack callBack) = 0;
  // 1003047: results are [messages, conversation rows with the server's unread counts].
  virtual void loadConversationsWithCountFromServer(const ns::Dictionary& extra, ResultCallBack callBack) = 0;
  // 1003041 by sequence range, or from the store when it holds the range.
  virtual void loadHisMsgFromServer(const std::string& target, int64_t startIndex, int64_t count, bool isGroup,
                                    ResultCallBack callBack) = 0;
  // 1003050 by time.
  virtual void loadHisMsgFromServerByTime(const std::string& target, double timestamp, int64_t count, bool isGroup,
                                          ResultCallBack callBack) = 0;
  // 1003046.
  virtual void syncUserMsgCountToServer(int64_t count, ResultCallBack callBack) = 0;
  // 1003051.
  virtual void removeMessageById(const std::string& messageId, const std::string& targetId,
                                 ResultCallBack callBack) = 0;
  // Stops every running upload and download (each fails) and every pending request (those
  // never answer).
  virtual void cancelAll() = 0;

  // The side services' file transfers; without the HTTP layer each fails with
  // "文件服务不可用". A download completes with the local path (text), an image upload with
  // the file server's reply (a dictionary).
  using FileComplete = std::function<void(const ns::Value&)>;
  virtual void downloadFile(const std::string& url, const std::string& saveName, FileComplete complete,
                            UploadProcess process, UploadFail fail);
  virtual void uploadImage(const std::string& url, const std::shared_ptr<cg::Image>& image,
                           const std::string& fileName, FileComplete complete, UploadProcess process, UploadFail fail);
  // The new head image's addresses to the IM server.
  virtual void setUserHeadImage(const std::string& userName, const std::string& thumbPic,
                                const std::string& originalPic, ResultCallBack callBack);
  // One call of the messaging server's API with these fields ("funcNo" among them); results
  // are the reply's rows. Without the HTTP layer it fails with "HTTP服务不可用".
  virtual void postFunction(const ns::Dictionary& fields, ResultCallBack callBack);
  // Whether the facade that owns these services is logged in; the range history asks it
  // rather than the shared facade, which may be another one (or made anew by the asking).
  virtual void setOwnerAuthenticated(std::function<bool()> isAuthenticated);

  // The factory of later facades; nullptr goes back to the recording stand-in.
  static void install(Factory factory);
  static bool installed();
  // A services object from the installed factory, or the recording stand-in.
  static std::shared_ptr<JQIMEngineServices> make();
};

// A reply record for the engine's completions.
JQIMResultVoRef JQIMMakeResult(int64_t errorNo, std::optional<std::string> text = std::nullopt,
                               ns::Value results = ns::Value());
// Lists of records (messages, conversation rows) as reply results, and back (entries of
// another kind are left out).
template <class T>
ns::Value JQIMObjectsValue(const std::vector<std::shared_ptr<T>>& list) {
  ns::Array out;
  for (const auto& m : list) out.push_back(ns::Value(ns::ObjectRef(m)));
  return ns::Value(std::move(out));
}
template <class T>
std::vector<std::shared_ptr<T>> JQIMObjectsOf(const ns::Value& results) {
  std::vector<std::shared_ptr<T>> out;
  for (const auto& v : results.array())
    if (auto m = v.objectAs<T>()) out.push_back(m);
  return out;
}
inline ns::Value JQIMMessagesValue(const JQIMMessageList& list) { return JQIMObjectsValue(list); }
inline JQIMMessageList JQIMMessagesOf(const ns::Value& results) { return JQIMObjectsOf<JQIMMessage>(results); }
