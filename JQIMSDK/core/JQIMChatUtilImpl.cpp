/*
 * Runs the requests beside plain messaging: files go through the manager's service object, while
 * session key, score and call requests are stanzas on the XMPP stream. A file transfer ends in
 * closures that hold the manager weakly, update the stored or in-memory record and then tell the
 * caller. A session key or score query parks its callback in a slot under the mutex, and the
 * incoming IQ with the same id and namespace takes it out again. Call requests park nothing: their
 * answers, like invitations from peers, are reported to the manager. The manager must therefore be
 * alive for transfers and reports, and a stream must exist for anything sent over XMPP.
 */
#include "JQIMChatUtilImpl.h"

#include "JQIMDBManager.h"
#include "JQIMElementFactory.h"
#include "JQIMEngineServices.h"
#include "JQIMManager.h"
#include "JQIMMessage.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "dispatch/Queue.h"
#include "foundation/Json.h"
#include "foundation/Text.h"

namespace {

// Each namespace is used twice, to build the request and to recognise its answer, so a changed
// value has to suit both directions.
constexpr const char* kChatUtilAuthNs = "jabber:iq:expand:user:auth";
constexpr const char* kChatUtilScoreNs = "jabber:iq:expand:user:score";
constexpr const char* kChatUtilAudioNs = "jabber:iq:expand:media:audio";
constexpr const char* kChatUtilVideoNs = "jabber:iq:expand:media:video";

std::string chatUtilDomain() { return JQIMSDKConfig::shareInstance()->xmppDomain().value_or(""); }

// A path on the file server: one leading "/", no second one (that would name a host), no
// scheme, no backslash, no control characters or spaces.
bool chatUtilIsRelativePath(const std::string& p) {
  // "/" is too short and "//host/a" starts with two slashes, so both fail; "/a" is the shortest
  // form that passes.
  if (p.size() < 2 || p[0] != '/' || p[1] == '/') return false;
  // Reading the bytes as unsigned char matters: the bytes of a UTF-8 name are 0x80 and above, and
  // as signed values they would be negative and fail the <= 0x20 test.
  for (unsigned char c : p)
    if (c <= 0x20 || c == 0x7f || c == '\\') return false;
  return p.find("://") == std::string::npos;
}

// Gives a name to show in every case: the stored user's remark, or the id itself when there is no
// store or no such user.
std::string chatUtilRemark(const std::string& userId) {
  auto store = JQIMDBManager::shareInstance();
  auto user = store ? store->queryAHisUserByUserId(userId) : nullptr;
  return user ? user->remark() : userId;
}

// Reads the connection details shared by call answers and invitations. A missing key stays nullopt
// rather than becoming empty text, and a value that is not text is turned into its description, so
// a port sent as a number is still accepted. User name and type are left for the caller to set.
JQIMVideoChatRef chatUtilVideoChat(const ns::Dictionary& entry) {
  auto chat = std::make_shared<JQIMVideoChat>();
  auto text = [&entry](const char* k) -> std::optional<std::string> {
    const ns::Value& v = entry.get(k);
    if (v.isNull()) return std::nullopt;
    return v.isText() ? v.text() : v.description();
  };
  chat->setServer(text("server"));
  chat->setPort(text("port"));
  chat->setRoomId(text("room"));
  return chat;
}

}  // namespace

std::string JQIMChatUtilImpl::getIMCacheUrl() { return JQIMSDKHelper::imCacheUrl().value_or(""); }

// ---------------------------------------------------------------- files

void JQIMChatUtilImpl::fetchMessageFile(const std::shared_ptr<JQIMMediaMessage>& msg, MessageComplete complete,
                                        Process process, Fail fail) {
  // The file name is read before the other overload makes its null check, hence the test of msg
  // here.
  fetchMessageFile(msg, msg ? msg->fileName().value_or("") : std::string(), std::move(complete), std::move(process),
                   std::move(fail));
}

void JQIMChatUtilImpl::fetchMessageFile(const std::shared_ptr<JQIMMediaMessage>& msg, const std::string& fileSaveName,
                                        MessageComplete complete, Process process, Fail fail) {
  // A null message or a released manager ends the call here, and none of the three callbacks runs.
  auto manager = delegate_.lock();
  if (!msg || !manager) return;
  const std::string remote = msg->remoteUrl().value_or("");
  if (!chatUtilIsRelativePath(remote)) {
    // A peer's address that could point the download at another host.
    if (fail) gcd::async(gcd::mainQueue(), [fail] { fail("文件地址无效"); });
    return;
  }
  // The address is plain joining: base, then the remote path with its leading "/", then the query.
  // The secret is encoded because reserved characters in it would otherwise be read as part of the
  // URL's structure.
  const std::string url = JQIMSDKConfig::shareInstance()->fileUpDownUrl().value_or("") + remote +
                          "?secret=" + ns::percentEncodeReserved(msg->secret().value_or(""));
  const std::string saveName = JQIMSafeFileName(fileSaveName, msg->messageId());
  // The closures hold the manager weakly so that a running download does not prolong its life. The
  // message is held strongly, so its path is still set and stored when the manager has gone.
  std::weak_ptr<JQIMManager> weak = manager;
  auto service = manager->service();
  service->downloadFile(
      url, saveName,
      [weak, msg, complete](const ns::Value& path) {
        // The path is set first, so that both the stored row and the message given to complete
        // carry it. The manager hears 1.0 last, once the file can be found through the message.
        msg->setLocalUrl(path.stringValue());
        if (auto store = JQIMDBManager::shareInstance()) store->updateMsg(msg);
        if (complete) complete(msg);
        if (auto m = weak.lock()) m->didReceiveDownLoadProcess(msg, 1.0);
      },
      [weak, msg, process](int64_t total, int64_t done) {
        if (process) process(total, done);
        // The caller gets the raw numbers, the manager a fraction: 50 of 200 bytes is reported as
        // 0.25. With a total of zero or less there is no fraction to form, and the manager is not
        // told.
        if (auto m = weak.lock(); m && total > 0) m->didReceiveDownLoadProcess(msg, double(done) / double(total));
      },
      std::move(fail));
}

void JQIMChatUtilImpl::uploadUserHeadImage(const std::shared_ptr<cg::Image>& image, UrlComplete complete,
                                           Process process, Fail fail) {
  // The base serves twice, as the start of the upload address and as the prefix for the returned
  // paths.
  const std::string base = JQIMSDKConfig::shareInstance()->fileUpDownUrl().value_or("");
  uploadUserHeadImage(image, base + "/HeadFile", base, std::move(complete), std::move(process), std::move(fail));
}

void JQIMChatUtilImpl::uploadUserHeadImage(const std::shared_ptr<cg::Image>& image, const std::string& uploadUrl,
                                           UrlComplete complete, Process process, Fail fail) {
  uploadUserHeadImage(image, uploadUrl + "/HeadFile", "", std::move(complete), std::move(process), std::move(fail));
}

// Works in two steps: the image is uploaded, then the resulting addresses are registered through
// setUserHeadImage. The caller's complete waits for the second step and receives the thumbnail's
// address, not the full image's.
void JQIMChatUtilImpl::uploadUserHeadImage(const std::shared_ptr<cg::Image>& image, const std::string& uploadUrl,
                                           const std::string& spliceUrl, UrlComplete complete, Process process,
                                           Fail fail) {
  auto manager = delegate_.lock();
  if (!manager) return;
  // Read once and captured, so the file name and the later registration use the same account.
  const std::string user = JQIMSDKHelper::getLoginUserName().value_or("");
  std::weak_ptr<JQIMManager> weak = manager;
  manager->service()->uploadImage(
      uploadUrl, image, user + ".jpg",
      [weak, user, spliceUrl, complete, fail](const ns::Value& reply) {
        auto m = weak.lock();
        if (!m) return;
        const ns::Dictionary d = reply.isDictionary() ? reply.dictionary() : ns::Dictionary();
        const std::string thumb = spliceUrl + d.get("thumb_url").stringValue();
        const std::string full = spliceUrl + d.get("file_url").stringValue();
        // The in-memory login user takes the new addresses before the registration request goes
        // out, so it does not wait for that answer.
        if (auto me = m->loginUser()) {
          me->setThumbPhotoUrl(thumb);
          me->setOriginalPhotoUrl(full);
          m->setLoginUser(me);
        }
        m->service()->setUserHeadImage(user, thumb, full, [thumb, complete, fail](const JQIMResultVoRef& r) {
          // Only errorNo 0 counts as success. A null result or one without errorInfo reaches fail
          // as empty text.
          if (r && r->errorNo == 0) {
            if (complete) complete(thumb);
          } else if (fail) {
            fail(r ? r->errorInfo.value_or("") : std::string());
          }
        });
      },
      // A copy: the completion above keeps its own, and arguments are built in no set order.
      std::move(process), fail);
}

void JQIMChatUtilImpl::uploadGroupAvatarImage(const std::shared_ptr<cg::Image>& image, const JQIMRoomRef& group,
                                              UrlComplete complete, Process process, Fail fail) {
  auto manager = delegate_.lock();
  if (!manager || !group) return;
  const std::string base = JQIMSDKConfig::shareInstance()->fileUpDownUrl().value_or("");
  // The id is copied so that the closure needs only this text and does not hold the caller's room
  // object.
  const std::string roomId = group->roomId();
  std::weak_ptr<JQIMManager> weak = manager;
  manager->service()->uploadImage(
      base + "/HeadFile", image, JQIMSafeFileName(roomId, "group") + ".jpg",
      [weak, base, roomId, complete, fail](const ns::Value& reply) {
        auto m = weak.lock();
        if (!m) return;
        const ns::Dictionary d = reply.isDictionary() ? reply.dictionary() : ns::Dictionary();
        const std::string avatar = base + d.get("file_url").stringValue();
        auto store = JQIMDBManager::shareInstance();
        // The row is updated before it is read back, so the room handed to modifyGroupInfo holds
        // the new avatar together with its other stored fields.
        if (store) store->roomDB()->updateGroupAvatarUrl(roomId, avatar);
        auto stored = store ? store->queryARoom(roomId) : nullptr;
        // With no store or no row for the group, a bare room with just id and avatar is enough to
        // send the change.
        if (!stored) {
          stored = std::make_shared<JQIMRoom>();
          stored->setRoomId(roomId);
          stored->setAvatarUrl(avatar);
        }
        m->roomImpl()->modifyGroupInfo(stored, [avatar, complete, fail](const JQIMResultVoRef& r) {
          if (r && r->errorNo == 0) {
            if (complete) complete(avatar);
          } else if (fail) {
            fail(r ? r->errorInfo.value_or("") : std::string());
          }
        });
      },
      // A copy: the completion above keeps its own, and arguments are built in no set order.
      std::move(process), fail);
}

// ---------------------------------------------------------------- queries

void JQIMChatUtilImpl::sendChatRequest(const char* xmlns, const std::string& userId) {
  // Without a stream the request is dropped silently. An answer arrives in xmppStreamDidReceiveIQ
  // and is matched by namespace alone, not by id.
  if (auto stream = xmppStream()) stream->sendElement(JQIMElementFactory::getVideoVoiceChatElement(xmlns, userId));
}

void JQIMChatUtilImpl::sendVideoRequestTo(const std::string& userId) { sendChatRequest(kChatUtilVideoNs, userId); }
void JQIMChatUtilImpl::sendVoiceRequestTo(const std::string& userId) { sendChatRequest(kChatUtilAudioNs, userId); }

bool JQIMChatUtilImpl::sendQuery(const xmpp::XMLElementRef& iq, ResultCallBack& slot, ResultCallBack callBack) {
  auto stream = xmppStream();
  if (!stream) {
    if (callBack) gcd::async(gcd::mainQueue(), [callBack] { callBack(JQIMMakeResult(-1, std::string("IM未登录"))); });
    return false;
  }
  {
    // The slot is filled before the query is written, so even an immediate answer finds its
    // callback. The lock covers the assignment only and is released before sending. Without a
    // stream this point is not reached, and a callback already waiting stays in place.
    std::lock_guard<std::mutex> l(mu_);
    slot = std::move(callBack);
  }
  stream->sendElement(iq);
  return true;
}

void JQIMChatUtilImpl::getHttpSessionKey(ResultCallBack callBack) {
  auto iq = xmpp::XMLElement::elementWithName("iq");
  iq->addAttribute("type", "get");
  // This id and the namespace below must equal the pair that xmppStreamDidReceiveIQ passes to
  // answerQuery, or the callback would never be matched.
  iq->addAttribute("id", "getHttpSessionKey");
  auto query = xmpp::XMLElement::elementWithName("query", kChatUtilAuthNs);
  query->addAttribute("from", JQIMSDKHelper::getLoginUserName().value_or("") + "@" + chatUtilDomain());
  iq->addChild(query);
  sendQuery(iq, sessionKeyCallBack_, std::move(callBack));
}

void JQIMChatUtilImpl::sendScoreRequest(const std::string& userId, ResultCallBack callBack) {
  auto iq = xmpp::XMLElement::elementWithName("iq");
  iq->addAttribute("type", "get");
  iq->addAttribute("id", "sendScoreRequest");
  iq->addAttribute("from", JQIMElementFactory::loginUserAddress());
  iq->addAttribute("to", JQIMElementFactory::userAddress(userId));
  iq->addChild(xmpp::XMLElement::elementWithName("query", kChatUtilScoreNs));
  sendQuery(iq, scoreCallBack_, std::move(callBack));
}

// Turns a body such as {"errorno":0,"bodies":[{...}]} into a record with errorNo 0 and the array
// as results. An absent errorinfo stays nullopt, which lets callers put in their own text through
// value_or.
JQIMResultVoRef JQIMChatUtilImpl::parseBody(const xmpp::XMLElementRef& query) {
  auto body = query ? query->elementForName("body") : nullptr;
  auto parsed = body ? ns::parseJson(body->stringValue()) : ns::JsonResult{};
  if (!parsed || !parsed.value->isDictionary()) return JQIMMakeResult(-1, std::string("会话token应答无法读取"));
  const ns::Dictionary& d = parsed.value->dictionary();
  const ns::Value& info = d.get("errorinfo");
  return JQIMMakeResult(d.get("errorno").integerValue(), info.isNull() ? std::nullopt : std::optional(info.stringValue()),
                        d.get("bodies"));
}

// True means the stanza belonged to this query kind and needs no further matching, even if nobody
// was called; false lets the caller try the next kind.
bool JQIMChatUtilImpl::answerQuery(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& iq, const char* id,
                                   const char* xmlns, ResultCallBack& slot) {
  auto query = iq->elementForName("query", xmlns);
  if (!query || iq->attributeStringValue("id") != id) return false;
  const std::string type = iq->attributeStringValue("type").value_or("");
  // A get or set with the same id is a request, not an answer, and must not use up the callback.
  if (type != "result" && type != "error") return false;
  // Only the server answers these: a peer's answer could plant a key or a score.
  const std::string from = iq->attributeStringValue("from").value_or("");
  // Returning before the slot is touched keeps the callback waiting for the server's own answer.
  if (!from.empty() && from != chatUtilDomain()) return true;
  ResultCallBack cb;
  {
    std::lock_guard<std::mutex> l(mu_);
    // Taking the callback out and clearing the slot in one locked step means one answer per
    // request: a duplicate finds the slot empty and stops at the next check.
    cb = std::exchange(slot, nullptr);
  }
  if (!cb) return true;
  auto reply = type == "result" ? parseBody(query) : JQIMMakeResult(-1, std::string("请求失败"));
  gcd::async(gcd::mainQueue(), [cb, reply] { cb(reply); });
  return true;
}

// Tries the two parked queries first, then treats a remaining result as the answer to a call
// request. The return value is false on every path, also for stanzas handled here.
bool JQIMChatUtilImpl::xmppStreamDidReceiveIQ(const xmpp::XMPPStreamPtr& stream, const xmpp::XMLElementRef& iq) {
  if (!iq) return false;
  if (answerQuery(stream, iq, "getHttpSessionKey", kChatUtilAuthNs, sessionKeyCallBack_)) return false;
  if (answerQuery(stream, iq, "sendScoreRequest", kChatUtilScoreNs, scoreCallBack_)) return false;
  if (iq->attributeStringValue("type") != "result") return false;
  // Audio is looked for first; without it the video namespace is tried, and a stanza with neither
  // is left alone.
  const bool audio = iq->elementForName("query", kChatUtilAudioNs) != nullptr;
  auto query = iq->elementForName("query", audio ? kChatUtilAudioNs : kChatUtilVideoNs);
  if (!query) return false;
  auto reply = parseBody(query);
  JQIMVideoChatRef chat;
  JQIMError error;
  const ns::Array& rows = reply->results.array();
  // Only the first row is used. The emptiness test has to come before front(), which is undefined
  // on an empty array.
  if (reply->errorNo == 0 && !rows.empty() && rows.front().isDictionary()) {
    chat = chatUtilVideoChat(rows.front().dictionary());
    // The name set here is the login user's own remark; without a stored record it stays unset.
    if (auto store = JQIMDBManager::shareInstance())
      if (auto me = store->queryAHisUserByUserId(JQIMSDKHelper::getLoginUserName().value_or("")))
        chat->setUserName(me->remark());
  } else {
    // A failed request still reports a chat object, empty but for its type, so the manager can
    // tell from it which kind of call failed.
    chat = std::make_shared<JQIMVideoChat>();
    error = reply->errorInfo.value_or("请求失败");
  }
  // 10 marks audio and 9 video, the same numbers as for invitations below.
  chat->setType(audio ? 10 : 9);
  if (auto m = delegate_.lock()) m->didReceiveVideoVoiceChatRequestResult(chat, error);
  return false;
}

// Picks call invitations out of ordinary messages: the body must be a JSON object whose first
// "bodies" entry has type "audio_chat" or "video_chat". Anything else is ignored without a report.
void JQIMChatUtilImpl::xmppStreamDidReceiveMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& message) {
  auto body = message ? message->elementForName("body") : nullptr;
  if (!body) return;
  auto parsed = ns::parseJson(body->stringValue());
  if (!parsed || !parsed.value->isDictionary()) return;
  const ns::Value& bodies = parsed.value->dictionary().get("bodies");
  if (!bodies.isArray() || bodies.array().empty() || !bodies.array().front().isDictionary()) return;
  const ns::Dictionary& entry = bodies.array().front().dictionary();
  const std::string type = entry.get("type").stringValue();
  if (type != "audio_chat" && type != "video_chat") return;
  auto chat = chatUtilVideoChat(entry);
  const std::string from = message->attributeStringValue("from").value_or("");
  // Keeps the part before "@": "bob@host/phone" gives "bob". Without an "@", find returns npos and
  // the whole text is used.
  chat->setUserName(chatUtilRemark(from.substr(0, from.find('@'))));
  chat->setType(type == "audio_chat" ? 10 : 9);
  if (auto m = delegate_.lock()) m->didReceiveVideoVoiceChatRequest(chat);
}

// ---------------------------------------------------------------- cache and status

void JQIMChatUtilImpl::cleanCache(ResultCallBack callBack) {
  // The chat module is fetched on the caller's thread and held strongly by the closure, so the
  // clearing completes even if the manager is released meanwhile.
  auto m = delegate_.lock();
  auto chat = m ? m->chatImpl() : nullptr;
  gcd::async(gcd::globalQueue(), [chat, callBack] {
    if (chat) chat->cleanAllConverse();
    // The reported result depends on the file cache alone; the outcome of clearing the
    // conversations is not looked at.
    const bool cleaned = JQIMSDKHelper::cleanFileCache();
    auto result = cleaned ? JQIMMakeResult(0, std::string("缓存已经清除")) : JQIMMakeResult(-1, std::string("清除缓存失败"));
    gcd::async(gcd::mainQueue(), [callBack, result] {
      if (callBack) callBack(result);
    });
  });
}

void JQIMChatUtilImpl::didReceiveServerStatus(const JQIMStatusRef& status) {
  if (!status) return;
  const int32_t code = status->statusCode();
  // Just these three codes cancel the service's requests; any other status leaves running
  // transfers untouched.
  if (code != 102 && code != 106 && code != 107) return;
  if (auto m = delegate_.lock())
    if (auto s = m->service()) s->cancelAll();
}
