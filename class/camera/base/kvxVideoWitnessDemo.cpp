#include "kvxVideoWitnessDemo.h"

#include "UQChatSettings.h"

namespace kvxVideoWitnessDemo {

kits::VideoChatScript script() {
  using Kind = kits::VideoChatAgentStep::Kind;
  kits::VideoChatScript s;
  s.loginUserId = 10001;
  s.roomUsers = {2001};
  s.userNames = {{2001, "示范坐席01"}};
  s.agent = {
      {2, Kind::Text, "USR:0:您好，我是见证坐席01，见证现在开始", 0},
      {12, Kind::Text, "USR:0:请将身份证正面对准镜头", 0},
      {24, Kind::Text, "USR:0:请确认：您是否本人自愿开立证券账户？", 0},
      {40, Kind::TransBufferEx, "SYS:0|%E8%A7%81%E8%AF%81%E9%80%9A%E8%BF%87", 0},
  };
  return s;
}

void install(const std::string& serviceBase) {
  uqchat::setServiceBaseURL(serviceBase);
  kits::VideoChatKit::setScriptForTesting(script());
}

}  // namespace kvxVideoWitnessDemo
