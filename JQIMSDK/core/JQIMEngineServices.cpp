/*
 * Keeps one factory for the whole process and makes the engine's service objects from it, falling
 * back to a recording implementation when no factory is set or it gives null. The fallback notes
 * most calls in the call log and answers them from there on the main queue. The base class methods
 * defined here are the defaults for file, image and function calls, and they report failure.
 * Install the factory before make(), since objects made earlier do not change.
 */
#include "JQIMEngineServices.h"

#include <mutex>

#include "JQIMManager.h"
#include "dispatch/Queue.h"

namespace {

// Guards the factory below, which may be set and read from different threads.
std::mutex g_servicesMutex;
JQIMEngineServices::Factory g_servicesFactory;

// Turns an absent string into a null value, so the noted arguments keep their positions and absent
// stays distinct from empty.
ns::Value servicesOptValue(const std::optional<std::string>& s) { return s ? ns::Value(*s) : ns::Value(); }

// Without the HTTP layer: every call is noted and answered with its scripted result. The
// calls the application makes by itself answer 0 unscripted; the rest fail.
class JQIMRecordedServices : public JQIMEngineServices {
 public:
  // Fails inside the call, on the caller's thread, and is not noted in the call log. The other two
  // callbacks are never called.
  void uploadMessageFile(const JQIMMessageRef&, UploadComplete, UploadProcess, UploadFail fail) override {
    if (fail) fail("上传服务不可用");
  }
  void getLoginUserInfo(ResultCallBack cb) override { answer("getLoginUserInfo", {}, -1, std::move(cb)); }
  // The true comes back before the callback and does not depend on the result, which is -1 unless
  // scripted.
  bool modifyPushPreferences(const ns::Dictionary& param, ResultCallBack cb) override {
    answer("modifyPushPreferences", {ns::Value(param)}, -1, std::move(cb));
    return true;
  }
  void uploadPushPreferences(const std::optional<std::string>& userName, const std::optional<std::string>& token,
                             bool isShowContent, bool isOpenSound, bool isOpenNightMode, const ns::Dictionary& param,
                             ResultCallBack cb) override {
    answer("uploadPushPreferences",
           {servicesOptValue(userName), servicesOptValue(token), ns::Value(isShowContent), ns::Value(isOpenSound),
            ns::Value(isOpenNightMode), ns::Value(param)},
           0, std::move(cb));
  }
  void loadConversationsFromServer(ResultCallBack cb) override {
    answer("loadConversationsFromServer", {}, -1, std::move(cb));
  }
  void loadConversationsWithCountFromServer(const ns::Dictionary& extra, ResultCallBack cb) override {
    answer("loadConversationsWithCountFromServer", {ns::Value(extra)}, 0, std::move(cb));
  }
  // The arguments are noted in parameter order, so a script or check finds the target first and
  // the group flag last.
  void loadHisMsgFromServer(const std::string& target, int64_t startIndex, int64_t count, bool isGroup,
                            ResultCallBack cb) override {
    answer("loadHisMsgFromServer", {ns::Value(target), ns::Value(startIndex), ns::Value(count), ns::Value(isGroup)},
           -1, std::move(cb));
  }
  void loadHisMsgFromServerByTime(const std::string& target, double timestamp, int64_t count, bool isGroup,
                                  ResultCallBack cb) override {
    answer("loadHisMsgFromServerByTime",
           {ns::Value(target), ns::Value(timestamp), ns::Value(count), ns::Value(isGroup)}, -1, std::move(cb));
  }
  void syncUserMsgCountToServer(int64_t count, ResultCallBack cb) override {
    answer("syncUserMsgCountToServer", {ns::Value(count)}, 0, std::move(cb));
  }
  void removeMessageById(const std::string& messageId, const std::string& targetId, ResultCallBack cb) override {
    answer("removeMessageById", {ns::Value(messageId), ns::Value(targetId)}, -1, std::move(cb));
  }
  // Takes nothing back: answers already queued still arrive.
  void cancelAll() override {}

 private:
  // Notes the call, picks its result and sends the reply. For example, removeMessageById without a
  // script replies -1 with an error text, while a scripted 0 replies without one.
  static void answer(const std::string& name, ns::Array args, int64_t unscripted, ResultCallBack cb) {
    // The block owns its arguments because it may run after the caller has returned. It is mutable
    // so that it can move them out, and so it may run only once.
    auto deliver = [name, args = std::move(args), unscripted, cb = std::move(cb)]() mutable {
      JQIMCallLog::note(name, std::move(args));
      const int64_t r = JQIMCallLog::takeResult(name, unscripted);
      // Comes after the log steps, so a call without a callback is still noted and still asks for
      // its scripted result.
      if (!cb) return;
      auto reply = JQIMMakeResult(r, r == 0 ? std::nullopt : std::optional<std::string>("HTTP服务不可用"));
      // Queued even when already on the main thread, so the callback never runs before the service
      // call has returned.
      gcd::async(gcd::mainQueue(), [cb = std::move(cb), reply] { cb(reply); });
    };
    // The call log belongs to the main queue.
    if (gcd::isMainThread())
      deliver();
    else
      gcd::async(gcd::mainQueue(), std::move(deliver));
  }
};

}  // namespace

// Default for services without file transfer: it reports failure later on the main queue, and does
// nothing at all without a fail callback.
void JQIMEngineServices::downloadFile(const std::string&, const std::string&, FileComplete, UploadProcess,
                                      UploadFail fail) {
  if (fail) gcd::async(gcd::mainQueue(), [fail] { fail("文件服务不可用"); });
}

void JQIMEngineServices::uploadImage(const std::string&, const std::shared_ptr<cg::Image>&, const std::string&,
                                     FileComplete, UploadProcess, UploadFail fail) {
  if (fail) gcd::async(gcd::mainQueue(), [fail] { fail("文件服务不可用"); });
}

// Has no separate fail callback, so the failure arrives as a result with error number -1.
void JQIMEngineServices::setUserHeadImage(const std::string&, const std::string&, const std::string&,
                                          ResultCallBack callBack) {
  if (callBack) gcd::async(gcd::mainQueue(), [callBack] { callBack(JQIMMakeResult(-1, std::string("HTTP服务不可用"))); });
}

// Notes only the "funcNo" entry, on the main queue, even when there is no callback. The answer is
// always -1; scripted results are not asked for here.
void JQIMEngineServices::postFunction(const ns::Dictionary& fields, ResultCallBack callBack) {
  gcd::async(gcd::mainQueue(), [fields, callBack] {
    JQIMCallLog::note("postFunction", {fields.get("funcNo")});
    if (callBack) callBack(JQIMMakeResult(-1, std::string("HTTP服务不可用")));
  });
}

// The default ignores the check it is given.
void JQIMEngineServices::setOwnerAuthenticated(std::function<bool()>) {}

// Replaces the factory set before; an empty one brings the fallback back.
void JQIMEngineServices::install(Factory factory) {
  std::lock_guard<std::mutex> l(g_servicesMutex);
  g_servicesFactory = std::move(factory);
}

// Tells only that a factory is set; that factory may still return null.
bool JQIMEngineServices::installed() {
  std::lock_guard<std::mutex> l(g_servicesMutex);
  return static_cast<bool>(g_servicesFactory);
}

std::shared_ptr<JQIMEngineServices> JQIMEngineServices::make() {
  Factory f;
  {
    // Copies the factory under the lock and calls it after release. The mutex is not recursive, so
    // a factory that called install() or installed() under the lock would deadlock.
    std::lock_guard<std::mutex> l(g_servicesMutex);
    f = g_servicesFactory;
  }
  if (f)
    if (auto s = f()) return s;
  // A new object for each call; the fallback keeps no state of its own, as the log is shared.
  return std::make_shared<JQIMRecordedServices>();
}

// Fills in a result as given, without checking that number and text agree; the callers here use 0
// for success and pass no text with it.
JQIMResultVoRef JQIMMakeResult(int64_t errorNo, std::optional<std::string> text, ns::Value results) {
  auto r = std::make_shared<JQIMXmppResultVo>();
  r->errorNo = errorNo;
  r->errorInfo = std::move(text);
  r->results = std::move(results);
  return r;
}
