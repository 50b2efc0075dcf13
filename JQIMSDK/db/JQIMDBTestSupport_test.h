#pragma once
// Shared set-up of the storage tests: a login user, the model context, a built facade,
// the sqlcipher command line and records made the way the engine makes them.
// The test's own thread: loginAs and useContext set process-wide state, so each case calls
// them first.
// Example:
//   loginAs("me");
//   useContext();
//   auto store = JQIMDBManager::shareInstance();
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "JQIMCacheHelper.h"
#include "JQIMDBManager.h"
#include "JQIMModelContext.h"
#include "kvx_testing.h"

inline void loginAs(const std::string& name) { JQIMCacheHelper::setValue(ns::Value(name), kJQIMUserNameKey); }

inline void useContext() {
  JQIMModelContext::Settings s;
  s.xmppDomain = "d";
  s.channels = {{"chat", 1}, {"news", 2}};
  s.loginUserName = "me";
  JQIMModelContext::shareInstance().setSettings(s);
}

// Runs the sqlcipher command line on the file with the script on its input.
inline std::string sqlcipher(const std::string& path, const std::string& script) {
  std::string cmd = "printf '%s' \"$KVX_SQL\" | sqlcipher -batch '" + path + "' 2>&1";
  ::setenv("KVX_SQL", script.c_str(), 1);
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    std::array<char, 256> buf{};
    while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    ::pclose(p);
  }
  ::unsetenv("KVX_SQL");
  return out;
}

// A message time text of the given milliseconds since 1970, in the local zone.
std::string timeText(int64_t ms);

// A text message from one user to another.
inline JQIMMessageRef textMsg(const std::string& id, const std::string& from, const std::string& to,
                              const std::string& text, int64_t ms, bool isSender = false) {
  auto m = std::make_shared<JQIMMessage>();
  m->setMessageId(id);
  m->setFromUser(from);
  m->setToUser(to);
  m->setText(text);
  m->setIsSender(isSender);
  m->setSenderName(from + "-name");
  m->setTime(timeText(ms));
  return m;
}

// A text message whose time text is given as written (any zone).
inline JQIMMessageRef textMsgAt(const std::string& id, const std::string& from, const std::string& time) {
  auto m = textMsg(id, from, "me", "text " + id, 0);
  m->setTime(time);
  return m;
}

// The partners of a conversation list, in its order.
inline std::vector<std::string> targetsOf(const JQIMConverseList& rows) {
  std::vector<std::string> out;
  for (auto& r : rows) out.push_back(r->targetUser().value_or(""));
  return out;
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useContext();
    loginAs("me");
    db = JQIMDBManager::shareInstance();
    ASSERT_TRUE(db) << JQIMDBManager::lastOpenError();
  }
  std::shared_ptr<JQIMDBManager> db;
};
