/*
 * Checks PLWAUtils and PLWARegularExpression against tables of inputs and expected answers, and
 * where a call touches files, the network or alerts, against what it leaves behind. The pure
 * helpers run straight through their tables. Digests are compared with those python3 computes over
 * the same bytes, written to files first. The picture tests set a reply on a local peer, fetch
 * from it, then look at the returned image, the documents folder and the number of requests. Order
 * matters there: a reply stays in force until the next one is set, and the asynchronous tests
 * collect results by index in order of arrival.
 */
#include "PLWAUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "PLWATestSupport_test.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "graphics/Context.h"
#include "ui/Alert.h"
#include "ui/TextInput.h"
#include "kvx_test_queues.h"
#include "HttpClient.h"

namespace {

// From 10000 up the value is divided by 1e4 and from 1e8 up by 1e8, and zero decimals are dropped:
// 12345 at unit 2 gives 1.23万, 1e8 gives 1亿. Below 10000 a whole number has no decimals, while a
// fraction keeps its trailing zeros, so 9999.5 at unit 3 is 9999.500. Unit 1 still yields two
// decimals, as 12.5 shows. The sign does not affect the choice of scale: -12345 becomes -1.23万.
TEST(PLWAUtils, MoneyText) {
  struct Case {
    double value;
    uint64_t unit;
    const char* text;
  } cases[] = {
      {123456789, 2, "1.23亿"}, {1e8, 2, "1亿"},          {12345, 2, "1.23万"},  {10000, 2, "1万"},
      {9999.5, 2, "9999.50"},   {-12345, 2, "-1.23万"},    {0, 2, "0"},           {12.5, 1, "12.50"},
      {12345, 3, "1.235万"},    {-5, 3, "-5"},             {123456789, 3, "1.235亿"}, {9999.5, 3, "9999.500"},
      {250000000000, 2, "2500亿"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PLWAUtils::doubleToMoney(c.value, c.unit), c.text) << c.value << " unit " << c.unit;
  }
}

// The match is exact and case-sensitive: lower-case names, an unlisted market and the empty text
// all give an empty code.
TEST(PLWAUtils, MarketCodes) {
  struct Case {
    const char* market;
    const char* code;
  } cases[] = {{"SZ", "4609"}, {"SH", "4353"}, {"sz", ""}, {"sh", ""}, {"HK", ""}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(PLWAUtils::changeMarkrtWithString(c.market), c.code) << c.market;
}

// 2024-01-02 08:58:00 in Beijing.
constexpr double kPLWAUtilsMorning = 1704157080;

TEST(PLWAUtils, TheDailyWindowIsOpenStrictlyBetweenItsBounds) {
  // The test clock replaces the current time, so the results depend neither on when the test runs
  // nor on the real clock moving between two rows.
  gcd::TestClockScope clock(kPLWAUtilsMorning);
  EXPECT_EQ(PLWAUtils::currentDateToString(), "2024-01-02 08:58:00");
  struct Case {
    // Seconds after 08:58:00. For example 6 * 3600 + 6 * 60 + 59 is 6:06:59 later, which is
    // 15:04:59, the last open second.
    double offset;
    bool open;
    const char* what;
  } cases[] = {
      {-1, false, "08:57:59"}, {0, false, "08:58:00"}, {1, true, "08:58:01"},
      {6 * 3600 + 6 * 60 + 59, true, "15:04:59"}, {6 * 3600 + 7 * 60, false, "15:05:00"},
      {10 * 3600, false, "18:58:00"},
  };
  for (const auto& c : cases) {
    clock->setNow(kPLWAUtilsMorning + c.offset);
    EXPECT_EQ(PLWAUtils::checkCurrentTimeIn_OutSetTimeWithStartTime("08:58:00", "15:05:00"), c.open) << c.what;
  }
  // A bound that cannot be parsed leaves the window closed instead of raising an error.
  EXPECT_FALSE(PLWAUtils::checkCurrentTimeIn_OutSetTimeWithStartTime("not a time", "15:05:00"));
  auto d = PLWAUtils::fomatterDateTime("2024-01-02 08:58:00");
  ASSERT_TRUE(d);
  EXPECT_DOUBLE_EQ(d->secondsSince1970, kPLWAUtilsMorning);
  // The date alone is refused; the time of day is a required part of the format.
  EXPECT_FALSE(PLWAUtils::fomatterDateTime("2024-01-02"));
}

// A span is cut together with its markers, and only when a start marker is followed by an end
// marker; otherwise the text comes back unchanged.
TEST(PLWAUtils, CuttingAMarkedSpan) {
  struct Case {
    const char* text;
    const char* start;
    const char* end;
    const char* out;
  } cases[] = {
      {"a<b>x</b>c<b>x</b>d", "<b>", "</b>", "acd"},      // both copies of the span go
      {"head[注]正文[/注]tail", "[注]", "[/注]", "headtail"},
      {"a<b>x c", "<b>", "</b>", "a<b>x c"},              // no end marker
      {"a x</b> c", "<b>", "</b>", "a x</b> c"},          // no start marker
      {"</b>a<b>", "<b>", "</b>", "</b>a<b>"},            // the end comes first
      {"", "<b>", "</b>", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PLWAUtils::cutOutStringWithString(c.text, c.start, c.end), c.out) << c.text;
}

// The accepted range runs from U+4E01 to U+9FFE, with U+4E00 and U+9FFF themselves outside it.
// isChinese asks this of every character, so the empty text passes with nothing to refute it;
// includeChinese needs at least one such character, so the empty text fails. The mixed text 中a
// separates the two.
TEST(PLWAUtils, ChineseCharacters) {
  struct Case {
    const char* text;
    bool isChinese, includes;
  } cases[] = {
      {"", true, false},          {"\u4e00", false, false}, {"\u4e01", true, true}, {"\u9ffe", true, true},
      {"\u9fff", false, false},   {"中文", true, true},     {"中a", false, true},   {"abc", false, false},
      {"😀", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PLWAUtils::isChinese(c.text), c.isChinese) << c.text;
    EXPECT_EQ(PLWAUtils::includeChinese(c.text), c.includes) << c.text;
  }
}

// Digests of every byte, checked against Python's hashlib over the same bytes.
TEST(PLWAUtils, DigestsAgreeWithHashlib) {
  // The explicit length 3 keeps the zero byte and the b after it; built from the bare literal, the
  // string would end at "a". The 1000-byte text spans many 64-byte hash blocks.
  const std::vector<std::string> texts = {"", "abc", "13900000001+QZ57-2941", "中文Ünïcode😀", std::string("a\0b", 3),
                                          std::string(1000, 'x')};
  std::string list;
  for (size_t i = 0; i < texts.size(); ++i) {
    // Each text goes to python3 through a file, because a command-line argument cannot carry a
    // zero byte. The index keeps the file names apart and in the order of the texts.
    std::string path = (kvx::testing::appHome() / ("digest" + std::to_string(i))).string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // python3 reads the file. Binary mode keeps the bytes as they are.
    std::ofstream(path, std::ios::binary) << texts[i];
    list += " '" + path + "'";
  }
  std::string out = (kvx::testing::appHome() / "digests.txt").string();
  // The line breaks and the leading spaces inside the script are Python syntax, so they must
  // survive any reformatting. The double quotes wrap the script for the shell and the single
  // quotes wrap each path.
  std::string cmd = "python3 -c \"import hashlib,sys\nfor p in sys.argv[1:]:\n b=open(p,'rb').read()\n "
                    "print(hashlib.sha1(b).hexdigest(), hashlib.md5(b).hexdigest())\"" +
                    list + " > '" + out + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(out);
  for (size_t i = 0; i < texts.size(); ++i) {
    std::string sha1, md5;
    // Each output line holds the SHA-1 first and the MD5 second, in the order the script prints
    // them, one line per text.
    ASSERT_TRUE(in >> sha1 >> md5) << i;
    EXPECT_EQ(PLWAUtils::sha1(texts[i]), sha1) << i;
    EXPECT_EQ(PLWAUtils::md5HexDigest(texts[i]), md5) << i;
  }
  // A zero byte does not end the text.
  EXPECT_NE(PLWAUtils::md5HexDigest(std::string("a\0b", 3)), PLWAUtils::md5HexDigest("a"));
  // The news user id: SHA-1 over the MD5 text.
  EXPECT_EQ(PLWAUtils::sha1(PLWAUtils::md5HexDigest("13900000001+QZ57-2941")).size(), 40u);
}

TEST(PLWAUtils, Patterns) {
  using P = PLWARegularExpression;
  struct Case {
    // A plain function pointer, so the static checks of both classes can share one table.
    bool (*test)(std::string_view);
    const char* name;
    const char* text;
    bool ok;
  } cases[] = {
      {&PLWAUtils::checkNumberWithString, "number", "1.5", true},
      {&PLWAUtils::checkNumberWithString, "number", "+12", true},
      {&PLWAUtils::checkNumberWithString, "number", "-3.", true},
      {&PLWAUtils::checkNumberWithString, "number", "1x5", false},  // the dot is a dot
      {&PLWAUtils::checkNumberWithString, "number", "1.2.3", false},
      {&PLWAUtils::checkNumberWithString, "number", "", false},
      {&P::checkMoney, "money", "10.25", true},
      {&P::checkMoney, "money", "7", true},
      {&P::checkMoney, "money", "1x5", false},
      {&P::checkMoney, "money", "-1", false},
      {&P::checkPassword, "password", "pass-word1", true},
      {&P::checkPassword, "password", "a+b=c,d.", true},
      {&P::checkPassword, "password", "Ab#@!~%^&*${}()';:/<>`", false},  // 22: too long
      {&P::checkPassword, "password", "Ab#@!~%^&*", true},
      {&P::checkPassword, "password", "short", false},
      {&P::checkPassword, "password", "pass word", false},
      {&P::checkPassword, "password", "quote\"d", false},
      {&P::checkPassword, "password", "back\\slash", false},
      {&P::checkInteger, "integer", "0", true},
      {&P::checkInteger, "integer", "10", true},
      {&P::checkInteger, "integer", "01", false},
      {&P::checkInteger, "integer", "-1", false},
      {&P::checkInteger, "integer", "", false},
      {&P::checkNumber_Dot, "dot", "+1.5", true},
      {&P::checkNumber_Dot, "dot", "-2", true},
      {&P::checkNumber_Dot, "dot", "1.", false},
      {&P::checkNumber_Dot, "dot", ".5", false},
      {&P::checkUserName, "user", "abcd", true},
      {&P::checkUserName, "user", "a_b1", true},
      {&P::checkUserName, "user", "abc", false},
      {&P::checkUserName, "user", "ab-cd", false},
      {&P::checkUserName, "user", "abcdefghijklmnopqrs", false},
      {&P::checkNumber_Line, "line", "a1", true},
      {&P::checkNumber_Line, "line", "1a", false},
      {&P::checkNumber_Line, "line", "", false},
      {&P::isMobile, "mobile", "13800138000", true},
      {&P::isMobile, "mobile", "15912345678", true},
      {&P::isMobile, "mobile", "18612345678", true},
      {&P::isMobile, "mobile", "13491234567", true},
      {&P::isMobile, "mobile", "14712345678", false},
      {&P::isMobile, "mobile", "1380013800", false},
      {&P::isMobile, "mobile", "12345678901", false},
  };
  // The rows for similar checks mark where they differ: "-3." is a number for
  // checkNumberWithString, but "1." fails checkNumber_Dot, which wants digits on both sides of a
  // dot. The name is printed on failure because the same text appears under several checks.
  for (const auto& c : cases) EXPECT_EQ(c.test(c.text), c.ok) << c.name << " " << c.text;
  // A pattern that does not compile counts as no match, so no exception reaches the caller.
  EXPECT_FALSE(P::matches("x", "(unclosed"));
}

// A bundle file needs its extension to be found, yet a further part after the extension does not
// prevent it: homeConfig.json.extra is found and homeConfig is not.
TEST(PLWAUtils, BundleAndDocumentFiles) {
  EXPECT_TRUE(PLWAUtils::getBundleFileWithFilePath("homeConfig.json"));
  EXPECT_TRUE(PLWAUtils::getBundleFileWithFilePath("homeConfig.json.extra"));
  EXPECT_FALSE(PLWAUtils::getBundleFileWithFilePath("homeConfig"));
  EXPECT_FALSE(PLWAUtils::getBundleFileWithFilePath("missing.json"));
  EXPECT_FALSE(PLWAUtils::getBundleFileWithFilePath(""));
  const std::string path = PLWAUtils::getDocumentFilePath("subItemsPlist.plst");
  EXPECT_EQ(path, ns::documentsDirectory() + "/subItemsPlist.plst");
  // Deleting reports false while the file does not exist, so this must come before the write
  // below; the same call after it reports true.
  EXPECT_FALSE(PLWAUtils::deleteDocumentFileWithFileName("subItemsPlist.plst"));
  ASSERT_TRUE(ns::writeFile(path, std::string("x")));
  EXPECT_TRUE(PLWAUtils::deleteDocumentFileWithFileName("subItemsPlist.plst"));
  EXPECT_FALSE(ns::FileManager::fileExists(path));
}

TEST(PLWAUtils, JsonText) {
  ns::Value v = PLWAUtils::jsonToObject(std::string_view(R"({"code":200,"data":[1,"a"]})"));
  EXPECT_EQ(v["code"].integerValue(), 200);
  EXPECT_TRUE(PLWAUtils::jsonToObject(std::string_view("12")).isInteger());  // a fragment, logged
  // Text that does not parse gives a null value, which a caller has to check for before using the
  // result.
  EXPECT_TRUE(PLWAUtils::jsonToObject(std::string_view("{broken")).isNull());
  auto text = PLWAUtils::objectToJson(v);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find('\n'), std::string::npos);  // pretty-printed
  // Compared as values, since the pretty-printed text differs from the compact input.
  EXPECT_EQ(PLWAUtils::jsonToObject(std::string_view(*text)), v);
  // A bare string is not accepted as the top level for writing, although a bare number is accepted
  // when reading.
  EXPECT_FALSE(PLWAUtils::objectToJson(ns::Value("text")));
}

// A PNG the peer serves.
std::string plwaUtilsPNG() {
  // Width and height differ, so a picture decoded with its sides swapped would fail the size
  // checks.
  cg::BitmapContext ctx({3, 2}, 1);
  ctx.setFillColor(cg::Color::red());
  ctx.fillRect(cg::Rect(0, 0, 3, 2));
  auto bytes = ctx.pngData();
  return std::string(bytes.begin(), bytes.end());
}

TEST(PLWAUtils, PicturesFromTheWebGoOnlyIntoTheDocumentsFolder) {
  // The request count is the evidence here: a refused name must be turned down before the address
  // is contacted, not after the download.
  plwatest::RecordingPeer peer;
  peer.reply(200, plwaUtilsPNG(), "image/png");
  auto image = PLWAUtils::getImgFromWebURL(peer.url("/fileapi/displayImage/1"), "1.png");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), cg::Size(3, 2));
  EXPECT_TRUE(ns::FileManager::fileExists(ns::documentsDirectory() + "/1.png"));
  EXPECT_EQ(peer.count(), 1u);
  // Names that climb out of the folder, name a subfolder, are empty or hold a zero byte. The
  // length 7 keeps the part after the zero byte; without it the name would be just "a".
  for (std::string bad : {std::string("../escape.png"), std::string("sub/x.png"), std::string(".."),
                          std::string(""), std::string("a\0b.png", 7)}) {
    EXPECT_FALSE(PLWAUtils::getImgFromWebURL(peer.url("/x"), bad)) << bad;
  }
  EXPECT_EQ(peer.count(), 1u);  // refused names fetch nothing
  EXPECT_FALSE(ns::FileManager::fileExists((kvx::testing::appHome() / "escape.png").string()));
  // Without a file name the picture is fetched and returned. This adds a request, so it has to
  // follow the count check above.
  EXPECT_TRUE(PLWAUtils::getImgFromWebURL(peer.url("/plain")));
  peer.reply(404, "missing", "text/plain");
  // The 404 yields no picture, and its body must not end up in the documents folder under the
  // requested name.
  EXPECT_FALSE(PLWAUtils::getImgFromWebURL(peer.url("/gone"), "2.png"));
  EXPECT_FALSE(ns::FileManager::fileExists(ns::documentsDirectory() + "/2.png"));
}

TEST(PLWAUtils, PicturesFetchedWithoutWaitingComeOnTheMainQueue) {
  plwatest::RecordingPeer peer;
  peer.reply(200, plwaUtilsPNG(), "image/png");
  std::vector<cg::ImagePtr> got;
  std::vector<bool> onMain;
  // Captures the vectors by reference, so no callback may still be due when the test returns; the
  // waits at the end see to that.
  auto keep = [&](cg::ImagePtr image) {
    got.push_back(std::move(image));
    onMain.push_back(gcd::isMainThread());
  };
  PLWAUtils::getImgFromWebURLAsync(peer.url("/a.png"), keep);
  // Even the quickest answer comes through the main queue later, so a caller can finish its own
  // setup after starting a fetch.
  EXPECT_TRUE(got.empty());  // never at once
  ASSERT_TRUE(plwatest::until([&] { return got.size() == 1; }));
  ASSERT_TRUE(got[0]);
  EXPECT_EQ(got[0]->size(), cg::Size(3, 2));
  EXPECT_TRUE(onMain[0]);
  // Failures: a 404, bytes that are no picture, an address of another kind.
  peer.reply(404, "missing", "text/plain");
  PLWAUtils::getImgFromWebURLAsync(peer.url("/gone.png"), keep);
  ASSERT_TRUE(plwatest::until([&] { return got.size() == 2; }));
  // Status and content type both claim a picture, so this failure can come only from decoding the
  // bytes.
  peer.reply(200, "not a picture", "image/png");
  PLWAUtils::getImgFromWebURLAsync(peer.url("/text.png"), keep);
  ASSERT_TRUE(plwatest::until([&] { return got.size() == 3; }));
  // An unsupported scheme is still answered through the callback, with an empty picture, so
  // callers have one path for failures.
  PLWAUtils::getImgFromWebURLAsync("ftp://127.0.0.1/x.png", keep);
  ASSERT_TRUE(plwatest::until([&] { return got.size() == 4; }));
  // Index 0 is the good picture; 1 to 3 are the three failures, in order, because each was waited
  // for before the next began.
  for (size_t i = 1; i < 4; ++i) EXPECT_FALSE(got[i]) << i;
  // A file address, and a stopped fetch that delivers nothing.
  const std::string file = ns::documentsDirectory() + "/f.png";
  ns::FileManager::createDirectory(ns::documentsDirectory());
  const std::string png = plwaUtilsPNG();
  ASSERT_TRUE(ns::writeFile(file, ns::Data(png.begin(), png.end()), true));
  PLWAUtils::getImgFromWebURLAsync("file://" + file, keep);
  // The peer still serves "not a picture" here, so a delivery from this fetch would be an empty
  // picture and would show in got[4] or as a sixth entry.
  const uint64_t stopped = PLWAUtils::getImgFromWebURLAsync(peer.url("/later.png"), keep);
  PLWAUtils::cancelImgFetch(stopped);
  ASSERT_TRUE(plwatest::until([&] { return got.size() == 5; }));
  EXPECT_TRUE(got[4]);
  // No transfer runs any more and the main queue, where answers land, has caught up.
  ASSERT_TRUE(plwatest::until([] { return net::HttpClient::shared().runningCount() == 0; }));
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  // One good picture, three failures and the file: five deliveries and none from the stopped
  // fetch. Checking before the queue had caught up could miss a late sixth.
  EXPECT_EQ(got.size(), 5u);
}

// Fetched into a file of the documents folder: the bytes are there by the time the picture
// comes, on the main queue; a failed fetch leaves no file, a stopped one delivers nothing.
TEST(PLWAUtils, PicturesFetchedIntoTheDocumentsComeOnTheMainQueue) {
  plwatest::RecordingPeer peer;
  const std::string png = plwaUtilsPNG();
  peer.reply(200, png, "image/png");
  std::vector<cg::ImagePtr> got;
  std::vector<std::string> written;
  std::vector<bool> onMain;
  // Makes a callback for one file name. The name is copied into the inner lambda because the
  // parameter is gone by the time the picture arrives; the vectors are still captured by
  // reference.
  auto keep = [&](const std::string& name) {
    return [&, name](cg::ImagePtr image) {
      got.push_back(std::move(image));
      // Read inside the callback, so it shows what is on disk at the moment of delivery. A missing
      // file is recorded as an empty string.
      auto bytes = ns::FileManager::contentsAtPath(ns::documentsDirectory() + "/" + name);
      written.push_back(bytes ? std::string(bytes->begin(), bytes->end()) : std::string());
      onMain.push_back(gcd::isMainThread());
    };
  };
  ns::FileManager::createDirectory(ns::documentsDirectory());
  PLWAUtils::getImgFromWebURLAsync(peer.url("/7.png"), "7.png", keep("7.png"));
  EXPECT_TRUE(got.empty());
  ASSERT_TRUE(plwatest::until([&] { return got.size() == 1; }));
  ASSERT_TRUE(got[0]);
  EXPECT_EQ(got[0]->size(), cg::Size(3, 2));
  EXPECT_EQ(written[0], png);
  EXPECT_TRUE(onMain[0]);
  peer.reply(404, "missing", "text/plain");
  PLWAUtils::getImgFromWebURLAsync(peer.url("/8.png"), "8.png", keep("8.png"));
  ASSERT_TRUE(plwatest::until([&] { return got.size() == 2; }));
  EXPECT_FALSE(got[1]);
  // Nothing was stored for the 404, not even its body "missing".
  EXPECT_EQ(written[1], "");
  EXPECT_TRUE(onMain[1]);
  const uint64_t stopped = PLWAUtils::getImgFromWebURLAsync(peer.url("/9.png"), "9.png", keep("9.png"));
  PLWAUtils::cancelImgFetch(stopped);
  ASSERT_TRUE(plwatest::until([] { return net::HttpClient::shared().runningCount() == 0; }));
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  // The good fetch and the 404 are the two deliveries; the stopped one must add none once
  // transfers and queue are idle.
  EXPECT_EQ(got.size(), 2u);
}

// An empty title is replaced by 温馨提示, a given one is kept. Two alerts can be up together, and
// confirming one leaves the other.
TEST(PLWAUtils, TheAlertHasATitleAndOneButton) {
  plwatest::Screen screen;
  PLWAShowAlert("", "网络异常");
  PLWAShowAlert("提示", "已保存");
  // Lets the alerts come up before they are counted and searched for the button.
  screen.driver.settle();
  auto alerts = ui::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0]->title, "温馨提示");
  EXPECT_EQ(alerts[0]->message, "网络异常");
  EXPECT_EQ(alerts[1]->title, "提示");
  ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
  EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "确定");
  auto* ok = screen.driver.findByText("确定");
  ASSERT_TRUE(ok);
  screen.driver.tap(ok);
  // Gives the dismissal time to finish before counting again.
  screen.driver.advance(1);
  EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
}

TEST(PLWAUtils, TextMeasurementAndColouredText) {
  const cg::Font font = cg::Font::systemFont(14);
  cg::Size one = PLWAUtils::getSizeWithString("价格", font);
  EXPECT_GT(one.width, 0);
  // The narrow width is 0.4 of the one-line width and is expected to give exactly three line
  // heights; twice the width gives one.
  EXPECT_NEAR(PLWAUtils::calculateHeightWithString("价格", font, one.width * 0.4), one.height * 3, 1e-6);
  EXPECT_NEAR(PLWAUtils::calculateHeightWithString("价格", font, one.width * 2), one.height, 1e-6);
  ui::TextView view(cg::Rect(0, 0, 300, 40));
  view.setFont(font);
  view.setText(std::string(40, 'w'));
  // The same 40 letters need more lines at width 80 than at 400, so the height must grow as the
  // width shrinks.
  EXPECT_GT(PLWAUtils::getTextViewHeightWithUITextView(view, 80), PLWAUtils::getTextViewHeightWithUITextView(view, 400));
  EXPECT_DOUBLE_EQ(view.frame().width(), 300);  // measured apart from the view

  // 2 and 1 are the characters left in the first colour at the front and the back. Of the six
  // characters, 2 to 4 (100) turn red, while 0, 1 and 5 stay black. Positions count characters,
  // not UTF-8 bytes.
  auto text = PLWAUtils::attributeAbleBuyLabelWithString("可买100股", 2, 1, cg::Color::black(), cg::Color::red());
  EXPECT_EQ(text.attributesAt(0).foregroundColor, cg::Color::black());
  EXPECT_EQ(text.attributesAt(2).foregroundColor, cg::Color::red());
  EXPECT_EQ(text.attributesAt(4).foregroundColor, cg::Color::red());
  EXPECT_EQ(text.attributesAt(5).foregroundColor, cg::Color::black());
  // Lengths past the text colour nothing (the platform would raise).
  auto none = PLWAUtils::attributeAbleBuyLabelWithString("可买", 2, 1, cg::Color::black(), cg::Color::red());
  EXPECT_EQ(none.attributesAt(1).foregroundColor, cg::Color::black());
  auto spaced = PLWAUtils::attributedStringWithString("正文", 6, 28, cg::Color::blue(), font);
  EXPECT_DOUBLE_EQ(spaced.paragraphStyle().lineSpacing, 6);
  EXPECT_DOUBLE_EQ(spaced.paragraphStyle().firstLineHeadIndent, 28);
  EXPECT_EQ(spaced.attributesAt(1).foregroundColor, cg::Color::blue());
}

}  // namespace
