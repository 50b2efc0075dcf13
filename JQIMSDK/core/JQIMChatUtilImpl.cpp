#include "JQIMChatUtilImpl.h"

#include "JQIMEngineServices.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "dispatch/Queue.h"
#include "foundation/Json.h"

namespace {

constexpr const char* kChatUtilAuthNs = "jabber:iq:expand:user:auth";

}  // namespace

void JQIMChatUtilImpl::getHttpSessionKey(ResultCallBack callBack) {
  auto stream = xmppStream();
  if (!stream) {
    if (callBack) gcd::async(gcd::mainQueue(), [callBack] { callBack(JQIMMakeResult(-1, std::string("IM未登录"))); });
    return;
  }
  {
    std::lock_guard<std::mutex> l(mu_);
    sessionKeyCallBack_ = std::move(callBack);
  }
  auto iq = xmpp::XMLElement::elementWithName("iq");
  iq->addAttribute("type", "get");
  iq->addAttribute("id", "getHttpSessionKey");
  auto query = xmpp::XMLElement::elementWithName("query", kChatUtilAuthNs);
  query->addAttribute("from", JQIMSDKHelper::getLoginUserName().value_or("") + "@" +
                                  JQIMSDKConfig::shareInstance()->xmppDomain().value_or(""));
  iq->addChild(query);
  stream->sendElement(iq);
}

JQIMResultVoRef JQIMChatUtilImpl::parseBody(const xmpp::XMLElementRef& query) {
  auto body = query ? query->elementForName("body") : nullptr;
  auto parsed = body ? ns::parseJson(body->stringValue()) : ns::JsonResult{};
  if (!parsed || !parsed.value->isDictionary()) return JQIMMakeResult(-1, std::string("会话token应答无法读取"));
  const ns::Dictionary& d = parsed.value->dictionary();
  const ns::Value& info = d.get("errorinfo");
  return JQIMMakeResult(d.get("errorno").integerValue(), info.isNull() ? std::nullopt : std::optional(info.stringValue()),
                        d.get("bodies"));
}

bool JQIMChatUtilImpl::xmppStreamDidReceiveIQ(const xmpp::XMPPStreamPtr& stream, const xmpp::XMLElementRef& iq) {
  if (!iq) return false;
  const std::string type = iq->attributeStringValue("type").value_or("");
  if (type != "result" && type != "error") return false;
  auto query = iq->elementForName("query", kChatUtilAuthNs);
  if (!query) return false;
  // Only the server hands out the key: a peer's answer could plant one of its choosing.
  const std::string from = iq->attributeStringValue("from").value_or("");
  const std::string domain = JQIMSDKConfig::shareInstance()->xmppDomain().value_or("");
  auto me = stream ? stream->myJID() : std::nullopt;
  if (!from.empty() && from != domain && !(me && from == me->bare())) return true;
  ResultCallBack cb;
  {
    std::lock_guard<std::mutex> l(mu_);
    cb = std::exchange(sessionKeyCallBack_, nullptr);
  }
  if (!cb) return true;
  auto reply = parseBody(query);
  gcd::async(gcd::mainQueue(), [cb, reply] { cb(reply); });
  return true;
}
