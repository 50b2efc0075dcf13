/*
 * Checks which file of a bundle supplies the configuration, how its raw texts become typed values,
 * and how those reach the message model and the store. Most tests put generated XML into a
 * JQTestBundle and then ask shareInstance for the result. The configuration is read once, so a
 * file changed under an existing instance shows only after resetForTests and a new shareInstance
 * call. The applying test also writes process-wide settings and puts them back at its end.
 */
#include "JQIMSDKConfig.h"

#include <gtest/gtest.h>

#include "JQIMDBManager.h"
#include "JQIMModelContext.h"
#include "JQTestBundle.h"

namespace {

// Keys and values are pasted in unescaped, so they must not hold a single quote, an ampersand or
// an angle bracket. The closing item has no key: reading has to get past it in every file built
// here.
std::string configXml(const std::map<std::string, std::string>& kv) {
  std::string s = "<?xml version='1.0' encoding='UTF-8'?><config>";
  for (const auto& [k, v] : kv) s += "<item key='" + k + "' value='" + v + "'/>";
  return s + "<item value='no key'/></config>";
}

std::string envPlist(const std::string& env) {
  return "<?xml version='1.0' encoding='UTF-8'?><plist version='1.0'><dict><key>environment</key><string>" + env +
         "</string></dict></plist>";
}

TEST(JQIMSDKConfig, EnvironmentChoosesTheFile) {
  JQTestBundle bundle({{"JQIMSDKConfiguration.xml", configXml({{"appkey", "base"}})},
                       {"JQIMSDKConfiguration_uat.xml", configXml({{"appkey", "uat"}})}});
  EXPECT_EQ(JQIMSDKConfig::shareInstance()->appkey(), "base");
  // An empty name and the text "null" both count as no environment, so the file without a suffix
  // stays in use.
  for (const char* env : {"", "null"}) {
    bundle.put("env.plist", envPlist(env));
    JQIMSDKConfig::resetForTests();
    EXPECT_EQ(JQIMSDKConfig::shareInstance()->appkey(), "base") << env;
  }
  bundle.put("env.plist", envPlist("uat"));
  JQIMSDKConfig::resetForTests();
  EXPECT_EQ(JQIMSDKConfig::shareInstance()->appkey(), "uat");
  // No fall-back: an environment without a file gives the defaults.
  bundle.put("env.plist", envPlist("prod"));
  JQIMSDKConfig::resetForTests();
  auto c = JQIMSDKConfig::shareInstance();
  EXPECT_TRUE(c->sets().empty());
  // With no items at all the typed getters still answer: 30 seconds for the ping, 0 for a port
  // that is not known, and switches that each have their own default, so "absent" does not simply
  // mean off.
  EXPECT_EQ(c->keepAliveInterval(), 30.0);
  EXPECT_TRUE(c->isNeedDB());
  EXPECT_TRUE(c->isUploadDeviceToken());
  EXPECT_EQ(c->mode(), 0);
  EXPECT_FALSE(c->xmppHostName());
  EXPECT_EQ(c->xmppPort(), 0);
  EXPECT_TRUE(c->userTypes().empty());
  EXPECT_TRUE(c->xmppRequireTLS());
  EXPECT_FALSE(c->xmppAllowPasswordInClear());
}

TEST(JQIMSDKConfig, KeysAndTheirReadings) {
  struct Case {
    std::map<std::string, std::string> kv;
    std::function<void(JQIMSDKConfig&)> check;
  };
  // The one-line cases below pin two readings: "mode" stays 0 unless a "modeObj" key exists, even
  // an empty one, and the interval is cut to whole seconds (45.9 gives 45), while text that is no
  // number gives 0 and not the default 30.
  const std::vector<Case> cases = {
      {{{"xmppUrl", "im.host:5222"}}, [](JQIMSDKConfig& c) {
         // The text splits at the colon into host and port. Without an "xmppDomain" item the
         // domain is the host, until a setter replaces it.
         EXPECT_EQ(c.xmppHostName(), "im.host");
         EXPECT_EQ(c.xmppPort(), 5222);
         EXPECT_EQ(c.xmppDomain(), "im.host");
         c.setXmppDomain("d.example");
         EXPECT_EQ(c.xmppDomain(), "d.example");
       }},
      {{{"xmppUrl", "5223"}, {"xmppDomain", ""}}, [](JQIMSDKConfig& c) {
         // Without a colon the whole text serves as both host and port. The empty "xmppDomain"
         // counts as absent, so the domain falls back to the host as well.
         EXPECT_EQ(c.xmppHostName(), "5223");
         EXPECT_EQ(c.xmppPort(), 5223);
         EXPECT_EQ(c.xmppDomain(), "5223");
       }},
      {{{"mqttUrl", "a:b:1883"}}, [](JQIMSDKConfig& c) {
         // The first piece is the host and the last one the port: "a:b:1883" gives "a" and 1883,
         // and the middle piece is dropped.
         EXPECT_EQ(c.mqttHostName(), "a");
         EXPECT_EQ(c.mqttPort(), 1883);
       }},
      {{{"mode", "1"}}, [](JQIMSDKConfig& c) { EXPECT_EQ(c.mode(), 0); }},
      {{{"mode", "1"}, {"modeObj", ""}}, [](JQIMSDKConfig& c) { EXPECT_EQ(c.mode(), 1); }},
      {{{"keepAliveInterval", "45.9"}}, [](JQIMSDKConfig& c) { EXPECT_EQ(c.keepAliveInterval(), 45.0); }},
      {{{"keepAliveInterval", "abc"}}, [](JQIMSDKConfig& c) { EXPECT_EQ(c.keepAliveInterval(), 0.0); }},
      {{{"isNeedDB", "NO"}, {"isUploadDeviceToken", "null"}}, [](JQIMSDKConfig& c) {
         // "null" counts as empty, so the upload switch keeps its default of true, while "NO" is a
         // real value and overrides the default.
         EXPECT_FALSE(c.isNeedDB());
         EXPECT_TRUE(c.isUploadDeviceToken());
       }},
      {{{"isUploadDeviceToken", ""}, {"showLog", " +0042"}, {"openMqtt", "yes"}}, [](JQIMSDKConfig& c) {
         EXPECT_TRUE(c.isUploadDeviceToken());
         // A leading blank, a sign and zeros before the first other digit do not stop a number
         // from reading as true.
         EXPECT_TRUE(c.showLog());
         EXPECT_TRUE(c.openMqtt());
       }},
      {{{"userTypes", "default:200|room:300|bad|x:5:9|room:301"}}, [](JQIMSDKConfig& c) {
         // Entries split at "|" and then at ":". "bad" has no colon and is dropped, "x:5:9" takes
         // its second piece, and the later "room:301" replaces 300. A name missing from the table
         // falls back to the built-in one (group is 104), and an unknown name gives 0, not the 200
         // of "default".
         EXPECT_EQ(c.getUserType("default"), 200);
         EXPECT_EQ(c.getUserType("room"), 301);
         EXPECT_EQ(c.getUserType("group"), 104);
         EXPECT_EQ(c.getUserType("x"), 5);
         EXPECT_EQ(c.getUserType("nobody"), 0);
         EXPECT_EQ(c.userTypes().count("bad"), 0u);
       }},
      {{{"appkey", "k"}, {"null", "v"}}, [](JQIMSDKConfig& c) {
         EXPECT_EQ(c.getConfigByKey("appkey"), "k");
         EXPECT_FALSE(c.getConfigByKey(""));
         // The file does hold an item under the key "null"; the key itself is refused before its
         // value matters.
         EXPECT_FALSE(c.getConfigByKey("null"));
         EXPECT_FALSE(c.getConfigByKey("absent"));
       }},
  };
  for (const auto& c : cases) {
    JQTestBundle bundle({{"JQIMSDKConfiguration.xml", configXml(c.kv)}});
    // Each case needs a fresh instance, or it would read the items and cached values of the case
    // before it.
    JQIMSDKConfig::resetForTests();
    c.check(*JQIMSDKConfig::shareInstance());
  }
}

TEST(JQIMSDKConfig, FillsTheModelAndStorageSettings) {
  JQTestBundle bundle({{"JQIMSDKConfiguration.xml",
                        configXml({{"xmppUrl", "h:1"}, {"xmppDomain", "dom"}, {"userTypes", "room:7"},
                                   {"channel", "chat:3"}, {"isNeedDB", "0"}, {"isNeedDBEncrypt", "1"},
                                   {"isNeedMessageReceipt", "1"}, {"fileUpDownUrl", "http://f/"}})}});
  JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
  auto& ctx = JQIMModelContext::shareInstance();
  EXPECT_EQ(ctx.xmppDomain(), "dom");
  EXPECT_EQ(ctx.getUserType("room"), 7);
  // The chat channel comes from the "chat" entry of the "channel" table, "chat:3".
  EXPECT_EQ(ctx.chatChannel(), 3);
  EXPECT_TRUE(ctx.settings().isNeedMessageReceipt);
  EXPECT_EQ(ctx.settings().fileUpDownUrl, "http://f/");
  EXPECT_FALSE(JQIMDBManager::settings().isNeedDB);
  EXPECT_TRUE(JQIMDBManager::settings().isNeedDBEncrypt);
  // Both settings are process-wide. Left as they are, later tests would run with the database
  // switched off.
  JQIMModelContext::resetShareInstance();
  JQIMDBManager::setSettings({});
}

TEST(JQIMSDKConfig, ShippedFileIsTheLoopbackOne) {
  // Built straight from the loader, so neither the shared instance nor items set over the file
  // play a part.
  auto c = std::make_shared<JQIMSDKConfig>(JQIMSDKLoadConfiguration());
  EXPECT_EQ(c->xmppHostName(), "127.0.0.1");
  EXPECT_EQ(c->xmppPort(), 5222);
  EXPECT_EQ(c->xmppDomain(), "im.kvx.test");
  EXPECT_TRUE(c->xmppRequireTLS());
}

}  // namespace

TEST(JQIMSDKConfig, ItemsOverTheFile) {
  JQTestBundle bundle({{"JQIMSDKConfiguration.xml", configXml({{"appkey", "base"}, {"xmppUrl", "file.host:5222"}})}});
  // Given before the first read: the file's item gives way, the others stay.
  JQIMSDKConfig::setItemsOverFile(ns::Dictionary{{"xmppUrl", "127.0.0.1:6001"}});
  auto c = JQIMSDKConfig::shareInstance();
  EXPECT_EQ(c->xmppHostName(), "127.0.0.1");
  EXPECT_EQ(c->xmppPort(), 6001);
  EXPECT_EQ(c->appkey(), "base");
  // Given after it: merged into the configuration read, whose derived values follow.
  JQIMSDKConfig::setItemsOverFile(ns::Dictionary{{"xmppUrl", "127.0.0.2:6002"}, {"generalUrl", "http://127.0.0.1:7/fn"}});
  EXPECT_EQ(c->xmppHostName(), "127.0.0.2");
  EXPECT_EQ(c->xmppPort(), 6002);
  EXPECT_EQ(c->getConfigByKey("generalUrl"), "http://127.0.0.1:7/fn");
  // The user type table read once follows a merge too.
  EXPECT_EQ(c->getUserType("room"), 103);
  JQIMSDKConfig::setItemsOverFile(ns::Dictionary{{"userTypes", "room:9|sys:12"}});
  EXPECT_EQ(c->getUserType("room"), 9);
  EXPECT_EQ(c->getUserType("sys"), 12);
  EXPECT_EQ(c->getUserType("group"), 104);
  // A reset forgets them: the file's items come back.
  bundle.put("JQIMSDKConfiguration.xml", configXml({{"appkey", "again"}, {"xmppUrl", "file.host:5222"}}));
  // The pointer c keeps the old configuration after a reset, hence the fresh shareInstance calls.
  // The changed "appkey" shows that the file was really read again.
  JQIMSDKConfig::resetForTests();
  EXPECT_EQ(JQIMSDKConfig::shareInstance()->xmppHostName(), "file.host");
  EXPECT_EQ(JQIMSDKConfig::shareInstance()->appkey(), "again");
}
