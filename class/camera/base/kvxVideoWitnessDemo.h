#pragma once
// The video witness of the demo: queue requests given as a path ("/witness/queue...") go to
// the demo server, and the video kit's far side is a scripted agent: the customer logs in as
// 10001, finds agent 2001 ("示范坐席01") in the room, hears three captions and, 40 s into the
// call, gets the verdict "SYS:0|见证通过" (percent-encoded in the agent's buffer). Nothing
// real is behind it: the agent's picture is the kit's test pattern.
#include <string>

#include "kits/VideoChatKit.h"

namespace kvxVideoWitnessDemo {

kits::VideoChatScript script();
// kvxapp: serviceBase is the demo server's address ("http://127.0.0.1:PORT").
void install(const std::string& serviceBase);

}  // namespace kvxVideoWitnessDemo
