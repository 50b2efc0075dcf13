#pragma once
// The two action numbers a channel treats apart from the server's functions: the keep-alive
// and the file transfer (a page or picture file asked for by name, answered in one piece).
// Neither carries the common request head nor the trade head, and the keep-alive is what a
// channel sends to stay online unless the start-up parameters name another action.
// Constants only; any thread.
//
//   ns::Dictionary file{{"filename", "launch/start.png"}, {"Startpos", "0"}, {"Volume", "0"}};
//   channel->onSendDataAction(kvxActionFile, file);
//   if (answer->IsAction(kvxActionFile)) ...
inline constexpr char kvxActionKeepAlive[] = "46";
inline constexpr char kvxActionFile[] = "255";
