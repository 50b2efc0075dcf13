/*
 * Checks message records by building them directly, feeding them storage columns through setValue,
 * copying them and comparing what the getters give. Tests that depend on server addresses or
 * configuration call useTestContext first, and those that read cache paths also set the user name
 * in JQIMCacheHelper, because the paths lie under that user's cache folder. The model context and
 * the cache are shared between tests, so a test must set up what it relies on before it builds or
 * reads a record. The cases run from plain initial values through derived fields, threads and
 * copies to media files and the card archives.
 */
#include "JQIMMessage.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "JQIMCacheHelper.h"
#include "JQIMFileHelper.h"
#include "JQIMDataDecoder.h"
#include "JQIMModelTestSupport.h"
#include "foundation/FileManager.h"
#include "graphics/Image.h"

namespace {
// The initializer runs during static initialization, so the hook is registered before a test body
// starts. The bool exists only to give that call a place to run at namespace scope.
const bool kMessageReset = kvx::testing::registerReset("JQIMModel", [] {
  JQIMModelContext::resetShareInstance();
  JQIMQXXmppDecoder::resetKefuUserData();
});
}

// The type is text (0) and the state is sending (2). chatUserType is declared as 0 yet reads 100
// here, so the constructor, not the field's initializer, decides it.
TEST(JQIMMessage, FreshRecordHasItsInitialValues) {
  JQIMMessage m;
  EXPECT_EQ(m.type(), 0);
  EXPECT_EQ(m.state(), 2);
  EXPECT_EQ(m.chatUserType(), 100);
  EXPECT_EQ(m.refId(), "1");
  EXPECT_EQ(m.folder(), "");
  EXPECT_TRUE(m.isPoint());
  EXPECT_TRUE(m.isUpdateSenderInfo());
  EXPECT_TRUE(m.ext().empty());
  EXPECT_EQ(m.channel(), 0);
  // The context has to change before the next record is built: chatUserType and channel are plain
  // stored fields, so a record holds what its constructor took from the context, here 7 and 1.
  useTestContext(false, "default:7");
  JQIMMessage configured;
  EXPECT_EQ(configured.chatUserType(), 7);
  EXPECT_EQ(configured.channel(), 1);
}

TEST(JQIMMessage, DerivedFieldsAreFilledOnceAndShared) {
  useTestContext();
  auto m = std::make_shared<JQIMMessage>();
  // The first read creates the id and stores it; later reads and copies must return that same id,
  // or one message would count as two.
  std::string id = m->messageId();
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(m->messageId(), id);
  auto c = m->copy();
  EXPECT_EQ(c->messageId(), id);

  // Nothing has been read from this record before it is copied. copy() goes through the getters,
  // which fill the source as well, so both sides end up with one id and one time instead of each
  // making its own.
  auto fresh = std::make_shared<JQIMMessage>();
  auto fc = fresh->copy();
  EXPECT_EQ(fc->messageId(), fresh->messageId());
  EXPECT_EQ(fc->time(), fresh->time());

  JQIMMessage g;
  g.setChatUserType(104);
  g.setToUser("G");
  EXPECT_EQ(g.toJid(), "G@conference.d");
  // isSender is false by default, so this counts as a received message and the target is the other
  // side, fromUser "A". With isSender true, as in the next record, the target is toUser "B".
  JQIMMessage u;
  u.setToUser("B");
  u.setFromUser("A");
  EXPECT_EQ(u.toJid(), "B@d");
  EXPECT_EQ(u.fromJid(), "A@d");
  EXPECT_EQ(u.targetId(), "A");
  JQIMMessage sent;
  sent.setToUser("B");
  sent.setFromUser("A");
  sent.setIsSender(true);
  EXPECT_EQ(sent.targetId(), "B");
  JQIMMessage pre;
  // An address set outright wins over the derived one, and a later setToUser does not discard it.
  pre.setToJid("x@y");
  pre.setToUser("B");
  EXPECT_EQ(pre.toJid(), "x@y");
}

TEST(JQIMMessage, DerivedFieldsAreSafeAcrossThreads) {
  int calls = 0;
  // The counter needs no lock of its own: one record exists per round, its lock covers the first
  // read that calls the generator, and the threads are joined before the next round.
  JQIMModelContext::shareInstance().setMsgIdGenerator([&] { return "id" + std::to_string(++calls); });
  for (int round = 0; round < 20; ++round) {
    auto m = std::make_shared<JQIMMessage>();
    m->setFromUser("A");
    m->setToUser("B");
    // Sized up front so that each thread writes only its own slot and no vector grows while the
    // threads run.
    std::vector<std::string> ids(8), targets(8), times(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
      threads.emplace_back([&, i] {
        ids[i] = m->messageId();
        targets[i] = m->targetId();
        times[i] = m->time();
      });
    for (auto& t : threads) t.join();
    for (int i = 1; i < 8; ++i) {
      EXPECT_EQ(ids[i], ids[0]);
      EXPECT_EQ(targets[i], targets[0]);
      EXPECT_EQ(times[i], times[0]);
    }
  }
  // Twenty rounds with one record each must give exactly twenty ids. A higher count would mean
  // that two threads both found the id empty and generated it.
  EXPECT_EQ(calls, 20);
}

TEST(JQIMMessage, FallbacksViewsAndCopy) {
  JQIMMessage m;
  m.setFromUser("A");
  // No value, an empty string and the literal text "null" all count as a missing name, so each one
  // falls back to fromUser.
  for (OptText name : {OptText(), OptText(""), OptText("null")}) {
    m.setSenderName(name);
    EXPECT_EQ(m.senderName(), "A");
  }
  // Without an entry in ext the type reads as 15. Setting 14 stores the word "sms" under
  // "msgtype", so the number is only a view and ext holds the real state.
  EXPECT_EQ(m.msgType(), 15);
  m.setMsgType(14);
  EXPECT_EQ(m.msgType(), 14);
  EXPECT_EQ(m.extValue("msgtype"), ns::Value("sms"));
  // With "0" stored under "SDKDefaultAction", the view stays true even after the setter is given
  // false.
  m.setExtValue("SDKDefaultAction", "0");
  m.setIsNeedOtherManage(false);
  EXPECT_TRUE(m.isNeedOtherManage());

  // A copy does not take over everything: isUpdateSenderInfo returns to its initial true, and the
  // target name is left out, so it falls back to the target id.
  m.setTargetName("T");
  m.setIsUpdateSenderInfo(false);
  m.setToUser("B");
  auto c = m.copy();
  EXPECT_TRUE(c->isUpdateSenderInfo());
  EXPECT_EQ(c->targetName(), c->targetId());
  // The copy has its own ext, so a key added there must not show up in the source.
  c->setExtValue("new", 1);
  EXPECT_FALSE(m.ext().contains("new"));
}

TEST(JQIMMessage, RowLoadingTakesKnownKeys) {
  useTestContext();
  JQIMMessage m;
  // A null column leaves the channel at the 1 it got from the context instead of resetting it to
  // 0.
  m.setValue(ns::Value(), "channel");
  EXPECT_EQ(m.channel(), 1);
  m.setValue("x", "noSuchField");
  // The column name differs from the field: "thumbPhotoUrl" fills photoUrl.
  m.setValue("http://p", "thumbPhotoUrl");
  EXPECT_EQ(m.photoUrl(), "http://p");
  m.setValue(ns::Dictionary{{"a", 1}}, "ext");
  EXPECT_EQ(m.extValue("a"), ns::Value(1));
  JQIMImageMessage img;
  // One text column fills two fields: "{12.5, 30}" gives width 12.5 and height 30.
  img.setValue("{12.5, 30}", "imageSize");
  EXPECT_DOUBLE_EQ(img.imageWidth(), 12.5);
  EXPECT_DOUBLE_EQ(img.imageHeight(), 30);
}

TEST(JQIMMediaMessages, InitialValuesAndDerivedAddresses) {
  useTestContext();
  JQIMCacheHelper::setValue("me", kJQIMUserNameKey);
  JQIMImageMessage img;
  EXPECT_EQ(img.type(), 1);
  EXPECT_EQ(img.text(), "[图片]");
  // The generated name starts with "IMG" and is 43 characters long in all.
  ASSERT_EQ(img.fileName()->size(), 3u + 36 + 4);
  EXPECT_EQ(img.fileName()->substr(0, 3), "IMG");
  ASSERT_TRUE(img.localUrl());
  EXPECT_NE(img.localUrl()->find("/images/" + *img.fileName()), std::string::npos);
  // The "&" inside the application key appears as %26; left raw, it would end the appkey parameter
  // and cut the key short.
  EXPECT_EQ(img.uploadUrl(), "http://files/UploadFile?appkey=k%26y&type=img");
  img.setRemoteThumbUrl("/t");
  img.setSecret("S");
  EXPECT_EQ(img.realThumbUrl(), "http://files/t?secret=S");
  // The thumbnail's own secret once the upload gave one; the picture keeps the other.
  img.setRemoteUrl("/o");
  img.setThumbSecret("TS");
  EXPECT_EQ(img.realThumbUrl(), "http://files/t?secret=TS");
  EXPECT_EQ(img.realOriginUrl(), "http://files/o?secret=S");

  JQIMAudioMessage a;
  EXPECT_EQ(a.uploadUrl(), "http://files/UploadFile?appkey=k%26y&type=audio");
  // For voice, loading the name column also sets the local path. The "localUrl" column that
  // follows must not replace it, whatever path it holds.
  a.setValue("audio/a.mp4", "fileName");
  a.setValue("/etc/passwd", "localUrl");
  ASSERT_TRUE(a.localUrl());
  EXPECT_NE(a.localUrl()->find("/audio/a.mp4"), std::string::npos);

  // Without a file id the save name is just the file name, and the suffix shows only in the
  // display name. With an id, below, folder, name, id and suffix are joined as "file/N|F.S", which
  // keeps two files of the same name apart.
  JQIMFileMessage f;
  f.setFileName("N");
  f.setSuffix("S");
  EXPECT_EQ(f.fileSaveName(), "N");
  EXPECT_EQ(f.displayName(), "N.S");
  JQIMFileMessage withId;
  withId.setFileName("N");
  withId.setSuffix("S");
  withId.setFileID("F");
  EXPECT_EQ(withId.fileSaveName(), "file/N|F.S");

  JQIMSrvRichMessage rich;
  EXPECT_EQ(rich.type(), 6);
  EXPECT_TRUE(rich.items()->empty());
  // Copies share the list object itself, so a card pushed through the copy appears in the source
  // too. The record's lock covers only fetching the pointer, not the push.
  auto rc = std::static_pointer_cast<JQIMSrvRichMessage>(rich.copy());
  rc->items()->push_back(std::make_shared<JQIMSrvRichItem>());
  EXPECT_EQ(rich.items()->size(), 1u);
  JQIMSrvTmplMessage tmpl;
  EXPECT_EQ(tmpl.type(), 7);
  EXPECT_TRUE(tmpl.item());
  JQIMConverseMessage conv;
  EXPECT_EQ(conv.msgCount(), 1);
  conv.setTargetUser("P");
  EXPECT_EQ(conv.targetUserName(), "P");
  // The text "null" is treated as no name here as well, so the read falls back to targetUser.
  conv.setTargetUserName("null");
  EXPECT_EQ(conv.targetUserName(), "P");
}

TEST(JQIMMediaMessages, HostileFileNamesStayInsideTheCacheFolder) {
  useTestContext();
  JQIMCacheHelper::setValue("me", kJQIMUserNameKey);
  // Pairs a given name with the base name expected from it. Both slash styles separate folders,
  // control characters are dropped ("a\x01\nb" gives "ab"), and names with nothing usable left
  // ("..", "" and "/") give the fallback.
  struct Case {
    const char* name;
    const char* base;
  } cases[] = {
      {"../../etc/passwd", "passwd"},
      {"..\\..\\win.ini", "win.ini"},
      {"a\x01\nb", "ab"},
      {"..", "MSGID"},
      {"", "MSGID"},
      {"/", "MSGID"},
      {"ok.txt", "ok.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JQIMSafeFileName(c.name, "MSGID"), c.base) << c.name;
    JQIMFileMessage f;
    f.setMessageId("MSGID");
    f.setFileName(std::string(c.name));
    f.setSuffix(std::string());
    auto path = f.localUrl();
    ASSERT_TRUE(path) << c.name;
    auto cache = JQIMFileHelper::imCacheFolder();
    // rfind with position 0 can match only at the start, so this is a prefix test: the path must
    // begin with the cache folder, not merely contain it.
    EXPECT_EQ(path->rfind(*cache, 0), 0u) << *path;
    EXPECT_EQ(path->find(".."), std::string::npos) << *path;
    JQIMImageMessage img;
    img.setMessageId("MSGID");
    img.setFileName(std::string(c.name));
    ASSERT_TRUE(img.localUrl());
    EXPECT_EQ(img.localUrl()->find(".."), std::string::npos) << *img.localUrl();
    EXPECT_EQ(img.localUrl()->rfind(*cache + "/images/", 0), 0u) << *img.localUrl();
  }
}

TEST(JQIMSrvRichItem, ActionReading) {
  JQIMSrvRichItem item;
  EXPECT_EQ(item.actiontype(), 0);
  EXPECT_EQ(item.actionValue(), ns::Value(""));
  // An ext that is not a dictionary reads like no ext at all: action 0 and an empty value.
  item.ext = ns::Value("url");
  EXPECT_EQ(item.actiontype(), 0);
  EXPECT_EQ(item.actionValue(), ns::Value(""));
  // The match is case-sensitive: "URL" gives 0, whereas "url" gives 1 in the archive test below.
  item.ext = ns::Dictionary{{"actionType", "URL"}};
  EXPECT_EQ(item.actiontype(), 0);
  item.ext = ns::Dictionary{{"actionType", "custom"}, {"actionValue", "v"}, {"actionExt", ns::Dictionary{}}};
  EXPECT_EQ(item.actiontype(), 3);
  EXPECT_EQ(item.actionValue(), ns::Value("v"));
  // An empty dictionary still counts as present; only a missing key would leave the optional
  // without a value.
  EXPECT_TRUE(item.actionExt());
}

TEST(JQIMMediaMessages, PicturesLoadFromTheirFileAndAreWrittenOnce) {
  useTestContext();
  JQIMCacheHelper::setValue("me", kJQIMUserNameKey);
  JQIMImageMessage img;
  EXPECT_FALSE(img.thumbImage());  // no file yet
  auto big = cg::Image::withColor(cg::Color::red(), {40, 20});
  // Setting the full picture does two things: it takes over the size, 40 x 20, and writes the
  // file, since none exists at localUrl yet.
  img.setOriginImage(big);
  EXPECT_EQ(img.imageWidth(), 40);
  EXPECT_EQ(img.imageHeight(), 20);
  auto path = *img.localUrl();
  auto first = ns::FileManager::contentsAtPath(path);
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)[0], 0xFF);  // JPEG
  img.setOriginImage(cg::Image::withColor(cg::Color::blue(), {8, 8}));
  EXPECT_EQ(ns::FileManager::contentsAtPath(path), first);  // not overwritten
  // The size follows whichever picture was set last, so a thumbnail of 4 x 2 replaces the full
  // picture's size.
  img.setThumbImage(cg::Image::withColor(cg::Color::green(), {4, 2}));
  EXPECT_EQ(img.imageWidth(), 4);

  // Another record of the same file reads the picture from it on first read.
  JQIMImageMessage again;
  // The path comes from the file name, so the same name leads to the same file. Both pictures load
  // from it, which is why the thumbnail is 20 high like the full picture and not 2 like the one
  // set above.
  again.setFileName(img.fileName());
  auto loaded = again.originImage();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->pixelWidth(), 40);
  EXPECT_EQ(again.thumbImage()->pixelHeight(), 20);

  // Storage rows carry picture data and the size text; the row size is kept.
  JQIMImageMessage row;
  auto png = big->pngData();
  row.setValue(ns::Value("{12.5, 7}"), "imageSize");
  // Unlike setThumbImage, loading the column leaves the size alone: the picture is 40 wide, but
  // the record keeps 12.5 x 7.
  row.setValue(ns::Value(ns::Data(png.begin(), png.end())), "thumbImage");
  row.setValue(ns::Value(), "originImage");
  EXPECT_EQ(row.imageWidth(), 12.5);
  EXPECT_EQ(row.imageHeight(), 7);
  ASSERT_TRUE(row.thumbImage());
  EXPECT_EQ(row.thumbImage()->pixelWidth(), 40);

  // A copy shares the pictures.
  auto c = std::static_pointer_cast<JQIMImageMessage>(img.copy());
  EXPECT_EQ(c->originImage(), img.originImage());
  EXPECT_EQ(c->imageWidth(), img.imageWidth());
}

TEST(JQIMMediaMessages, LocationMapPictureFromRows) {
  JQIMLocationMessage loc;
  auto png = cg::Image::withColor(cg::Color::red(), {3, 3})->pngData();
  loc.setValue(ns::Value(ns::Data(png.begin(), png.end())), "addressImage");
  ASSERT_TRUE(loc.addressImage());
  auto c = std::static_pointer_cast<JQIMLocationMessage>(loc.copy());
  EXPECT_EQ(c->addressImage(), loc.addressImage());
  loc.setValue(ns::Value(), "addressImage");
  EXPECT_FALSE(loc.addressImage());
  // Bytes that do not decode to a picture leave the field empty and raise no error.
  loc.setValue(ns::Value(ns::Data{1, 2, 3}), "addressImage");
  EXPECT_FALSE(loc.addressImage());
}

TEST(JQIMMediaMessages, SharedMediaFieldsCopyAlike) {
  useTestContext();
  std::vector<std::shared_ptr<JQIMMediaMessage>> all = {std::make_shared<JQIMImageMessage>(),
                                                        std::make_shared<JQIMVideoMessage>(),
                                                        std::make_shared<JQIMAudioMessage>(),
                                                        std::make_shared<JQIMFileMessage>()};
  // Runs parallel to the list above: entry i is the upload kind of record i, so both must keep the
  // same order.
  const char* kinds[] = {"img", "video", "audio", "file"};
  for (size_t i = 0; i < all.size(); ++i) {
    auto& m = all[i];
    m->setFileName("f");
    m->setValue(ns::Value("/srv/x"), "remoteUrl");
    m->setIsDownloading(true);
    EXPECT_EQ(m->uploadUrl(), std::string("http://files/UploadFile?appkey=k%26y&type=") + kinds[i]);
    // Replaces the derived address with one that could not be derived, so the check on the copy
    // proves the stored value was carried over.
    m->setUploadUrl("http://up");
    auto c = std::dynamic_pointer_cast<JQIMMediaMessage>(m->copy());
    ASSERT_TRUE(c) << kinds[i];
    EXPECT_EQ(c->fileName(), "f");
    EXPECT_EQ(c->remoteUrl(), "/srv/x");
    EXPECT_TRUE(c->isDownloading());
    EXPECT_EQ(c->uploadUrl(), "http://up");
  }
}

// Each kind keeps its own idea of where the file lies (derived for images and files, the
// loaded path for video and voice); a copy must see the same path, size and secret.
TEST(JQIMMediaMessages, CopyKeepsPathSizeAndThumbSecretOfEachKind) {
  useTestContext();
  JQIMCacheHelper::setValue("me", kJQIMUserNameKey);
  std::vector<std::shared_ptr<JQIMMediaMessage>> all = {std::make_shared<JQIMImageMessage>(),
                                                        std::make_shared<JQIMVideoMessage>(),
                                                        std::make_shared<JQIMAudioMessage>(),
                                                        std::make_shared<JQIMFileMessage>()};
  for (auto& m : all) {
    SCOPED_TRACE(m->className());
    // Loaded as a column on purpose: setFileName stores only the name, while for video and voice
    // it is the column load that also fills localUrl.
    m->setValue(ns::Value("clip.bin"), "fileName");
    m->setValue(ns::Value("2048"), "fileSize");
    m->setValue(ns::Value("TS"), "thumbSecret");
    auto path = m->localUrl();
    ASSERT_TRUE(path);
    EXPECT_NE(path->find("clip.bin"), std::string::npos) << *path;
    auto c = std::dynamic_pointer_cast<JQIMMediaMessage>(m->copy());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->className(), m->className());
    EXPECT_EQ(c->localUrl(), path);
    EXPECT_EQ(c->fileSize(), ns::Value("2048"));
    EXPECT_EQ(c->thumbSecret(), "TS");
  }
  // A path set on a video or voice record is its own, and travels with the copy.
  JQIMVideoMessage v;
  v.setLocalUrl("/cache/me/video/own.mp4");
  v.setFileSize(ns::Value(int64_t(99)));
  auto vc = std::static_pointer_cast<JQIMVideoMessage>(v.copy());
  EXPECT_EQ(vc->localUrl(), "/cache/me/video/own.mp4");
  EXPECT_EQ(vc->fileSize(), ns::Value(int64_t(99)));
  // A null name column keeps the image's generated name but clears the others'.
  JQIMImageMessage img;
  auto generated = img.fileName();
  img.setValue(ns::Value(), "fileName");
  EXPECT_EQ(img.fileName(), generated);
  JQIMAudioMessage a;
  a.setValue(ns::Value("audio/a.mp4"), "fileName");
  a.setValue(ns::Value(), "fileName");
  EXPECT_FALSE(a.fileName());
  // Clearing the name clears the path that was derived from it too, so no stale path remains.
  EXPECT_FALSE(a.localUrl());
}

TEST(JQIMSrvRichItem, KeyedArchiveRoundTrip) {
  auto item = std::make_shared<JQIMSrvRichItem>();
  item->title = "T";
  item->contentDescription = "D";
  item->attrDescription = "<b>D</b>";
  item->url = "http://u";
  item->picUrl = "http://p";
  ns::Dictionary action;
  action.set("actionType", "url");
  action.set("actionValue", "http://v");
  item->ext = ns::Value(action);
  auto data = JQKeyedArchiver::archivedDataWithRootObject(ns::Value(std::static_pointer_cast<ns::Object>(item)));
  ASSERT_TRUE(data);
  auto back = JQKeyedArchiver::unarchiveObjectWithData(*data)->objectAs<JQIMSrvRichItem>();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->title, "T");
  EXPECT_EQ(back->contentDescription, "D");
  EXPECT_EQ(back->attrDescription, "<b>D</b>");
  EXPECT_EQ(back->url, "http://u");
  EXPECT_EQ(back->picUrl, "http://p");
  EXPECT_EQ(back->actiontype(), 1);

  // Only the title is set. Fields absent from the archive must come back without a value, not as
  // empty strings.
  auto bare = std::make_shared<JQIMSrvRichItem>();
  bare->title = "only";
  auto bareData = JQKeyedArchiver::archivedDataWithRootObject(ns::Value(std::static_pointer_cast<ns::Object>(bare)));
  auto bareBack = JQKeyedArchiver::unarchiveObjectWithData(*bareData)->objectAs<JQIMSrvRichItem>();
  EXPECT_FALSE(bareBack->ext);
  EXPECT_FALSE(bareBack->url);

  // The message table's "srvTmpl" column round-trips through the two card messages.
  JQIMSrvRichMessage rich;
  rich.items()->push_back(item);
  rich.items()->push_back(bare);
  JQIMSrvRichMessage richRow;
  richRow.setValue(ns::Value(*rich.archivedItems()), "srvTmpl");
  ASSERT_EQ(richRow.items()->size(), 2u);
  // Index 1 is the card pushed second, so the archive keeps the order of the list.
  EXPECT_EQ((*richRow.items())[1]->title, "only");
  JQIMSrvTmplMessage tmpl;
  tmpl.setItem(item);
  JQIMSrvTmplMessage tmplRow;
  tmplRow.setValue(ns::Value(*tmpl.archivedItem()), "srvTmpl");
  EXPECT_EQ(tmplRow.item()->url, "http://u");
  tmplRow.setValue(ns::Value(ns::Data{1, 2}), "srvTmpl");  // not an archive: kept
  EXPECT_EQ(tmplRow.item()->url, "http://u");
}
