// The two archivable records: every field through the archive and back, missing and
// mistyped keys, and the files read back by Python's plistlib with their keys and types.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "JQKeyedArchiver.h"
#include "KORDWEN.h"
#include "NewsTestSupport_test.h"
#include "ZNewsModel.h"
#include "foundation/AppHome.h"
#include "foundation/Json.h"
#include "searchModel.h"

namespace {

// The tests fill a record by decoding a dictionary or through its setters, send it through the
// archiver in memory or to a file, and compare what returns. The key lists are the yardstick for
// both records: they are compared whole with the encoder's output and with the keys Python
// reports, so order counts as well as names. A field added to a record's encoder, or moved in it,
// must be added or moved at the same place here.
const std::vector<std::string> kSearchModelKeys = {
    "lishiCC",    "ID",         "name",          "code",       "type",       "JP",         "ZX_zuixin",
    "ZX_zhangfu", "ZX_zhangdie", "ZX_huanshou",  "ZX_shizhi",  "ZX_shiying", "ZX_shijing", "ZX_kaipan",
    "ZX_zuoshou", "ZX_zhengfu", "ZX_profit",     "status",     "DY_zhangfu", "DY_gailve",  "DY_stock",
    "DY_stock2",  "DY_lihao",   "DY_lihao2",     "DY_zuixin",  "content",    "contentID",  "average",
    "earnsChance", "ranking",   "nowRanking",    "stockCode",  "stockName",  "stockWindCode", "percent",
    "stockCode2", "stockName2", "stockWindCode2", "percent2",  "isAdd",      "isSelect",   "DY_isLongtou",
    "isUpdate",   "time",       "time2",         "reason",     "desc",       "number",     "price"};

// 48 keys in encoding order: three heights and num are numbers, five are flags, and the remaining
// 39 are texts.
const std::vector<std::string> kZNewsModelKeys = {
    "imageBGImage", "imageTitle", "imageTime", "cell_H",      "title_H",   "content_H",  "num",
    "order",        "wuriValue",  "rise",      "winRate",     "ID",        "timestamp",  "plateID",
    "type",         "title",      "content",   "time",        "date",      "contentType", "profitLM",
    "infoType",     "lihaoName",  "lihao",     "lihaoID",     "lihaoName2", "lihao2",    "lihaoID2",
    "stockCode1",   "stockCode2", "stockCode", "stockWindCode", "stockName", "url",      "image",
    "image2",       "image3",     "desc",      "origin_name", "tag",       "tagID",      "tagContent",
    "isAdd",        "isLong",     "isTop",     "select",      "isHuiCe",   "subType"};

// These subsets decide which keys get a boolean and which get a text, so a new flag has to be
// listed both here and in the full key list.
const std::vector<std::string> kSearchModelFlags = {"isAdd", "isSelect", "DY_isLongtou", "isUpdate"};
const std::vector<std::string> kZNewsModelFlags = {"isAdd", "isLong", "isTop", "select", "isHuiCe"};

// Every text of a search record, by key, with "v:<key>" as its value (or absent).
std::shared_ptr<searchModel> fullSearchModel() {
  // The flags are set second, replacing the "v:isAdd" kind of text from the first loop. A text in
  // a flag slot decodes as false, so without that step no flag would be on.
  auto m = std::make_shared<searchModel>();
  ns::Dictionary coder;
  for (const auto& k : kSearchModelKeys) coder.set(k, "v:" + k);
  for (const auto& k : kSearchModelFlags) coder.set(k, true);
  m->initWithCoder(coder);
  return m;
}

// Archives to bytes in memory and decodes them again, with no file involved. It uses EXPECT and
// returns null on failure because gtest's ASSERT macros work only in void functions; callers
// therefore assert on the result before using it.
template <class T>
std::shared_ptr<T> roundTrip(const std::shared_ptr<T>& m) {
  auto data = KORDWEN::Archiver_NSObjectToNSData_WithObject(ns::Value(m));
  EXPECT_TRUE(data);
  if (!data) return nullptr;
  auto back = KORDWEN::Archiver_NSDataToNSObject_WithData(*data);
  EXPECT_TRUE(back);
  return back ? back->objectAs<T>() : nullptr;
}

// Views a record through its own encoder, so whole records can be compared without naming each
// getter. Fields the encoder leaves out, such as Arr, can't be seen this way.
ns::Dictionary fieldsOf(const JQCoding& m) {
  ns::Dictionary d;
  m.encodeWithCoder(d);
  return d;
}

// Takes the full file name, including the ".data" that the archiver adds to the name it is given.
// Error output is merged into the normal output, so a Python failure breaks the JSON parse and its
// text appears in the test message. The path stands in single quotes and must not contain one
// itself.
std::optional<ns::Value> pythonReads(const std::string& fileName) {
  const std::string path = ns::documentsDirectory() + "/" + fileName;
  std::string out = newsRun("python3 '" + std::string(KVX_TEST_DATA_DIR) + "/read_archive.py' '" + path + "' 2>&1");
  auto parsed = ns::parseJson(out);
  EXPECT_TRUE(parsed) << out;
  return parsed.value;
}

TEST(searchModel, FreshRecordHasNoTextsAndNoFlags) {
  searchModel m;
  EXPECT_EQ(m.className(), "searchModel");
  EXPECT_FALSE(m.ID());
  EXPECT_FALSE(m.lishiCC());
  EXPECT_FALSE(m.price());
  EXPECT_FALSE(m.isAdd() || m.isSelect() || m.DY_isLongtou() || m.isUpdate());
  ns::Dictionary d = fieldsOf(m);
  // Unset fields are still encoded, texts as null and flags as false, so even an empty record has
  // the full key list.
  EXPECT_EQ(d.keys(), kSearchModelKeys);
  EXPECT_TRUE(d.get("ID").isNull());
  EXPECT_EQ(d.get("isAdd"), ns::Value(false));
}

TEST(searchModel, EveryFieldSurvivesTheArchive) {
  auto m = fullSearchModel();
  // Checked before archiving: comparing the two encodings alone would also pass if decoding had
  // filled nothing on either side.
  EXPECT_EQ(m->lishiCC(), "v:lishiCC");
  EXPECT_EQ(m->ZX_zuixin(), "v:ZX_zuixin");
  auto back = roundTrip(m);
  ASSERT_TRUE(back);
  EXPECT_EQ(fieldsOf(*back), fieldsOf(*m));
  EXPECT_EQ(back->lishiCC(), "v:lishiCC");
  EXPECT_EQ(back->price(), "v:price");
  EXPECT_TRUE(back->DY_isLongtou());
  // Flags one at a time, so a swapped pair would show.
  for (const auto& flag : kSearchModelFlags) {
    ns::Dictionary coder{{flag, true}};
    searchModel one;
    one.initWithCoder(coder);
    auto again = roundTrip(std::make_shared<searchModel>(one));
    ASSERT_TRUE(again);
    ns::Dictionary f = fieldsOf(*again);
    for (const auto& other : kSearchModelFlags) EXPECT_EQ(f.get(other).boolValue(), other == flag) << flag << other;
  }
}

TEST(searchModel, MissingAndMistypedKeys) {
  searchModel m;
  // A value of the wrong type is dropped, not converted: 600000 does not become the text "600000",
  // and the text "1" does not switch a flag on. The number 1 does.
  m.initWithCoder(ns::Dictionary{{"ID", "7"}, {"name", "半导体"}, {"code", 600000}, {"isAdd", "1"}, {"isUpdate", 1}});
  EXPECT_EQ(m.ID(), "7");
  EXPECT_EQ(m.name(), "半导体");
  EXPECT_FALSE(m.code());    // a number in a text slot
  EXPECT_FALSE(m.isAdd());   // a text in a flag
  EXPECT_TRUE(m.isUpdate());  // a number as a flag
  EXPECT_FALSE(m.type());
  EXPECT_FALSE(m.isSelect());
}

TEST(searchModel, PythonReadsFortyNineKeysWithFlagsAsBooleans) {
  if (!newsHavePython()) GTEST_SKIP() << "no python3";
  auto m = fullSearchModel();
  // One text is cleared and one flag turned off, so the file also holds a null and a false. The
  // false must still read as a boolean.
  m->setType(std::nullopt);
  m->setIsSelect(false);
  ASSERT_TRUE(KORDWEN::Archiver_SetObjectToFile_WithObject(ns::Value(m), "row"));
  auto read = pythonReads("row.data");
  ASSERT_TRUE(read);
  const ns::Value& r = *read;
  EXPECT_EQ(r["class"].text(), "searchModel");
  std::vector<std::string> keys;
  for (const auto& k : r["keys"].array()) keys.push_back(k.text());
  EXPECT_EQ(keys, kSearchModelKeys);
  for (const auto& k : kSearchModelKeys) {
    // Expected types by example: "isAdd" gives bool, "type" gives null since it was cleared above,
    // and "name" gives str.
    bool flag = std::find(kSearchModelFlags.begin(), kSearchModelFlags.end(), k) != kSearchModelFlags.end();
    const char* type = flag ? "bool" : (k == "type" ? "null" : "str");
    EXPECT_EQ(r["types"][k].text(), type) << k;
  }
  EXPECT_EQ(r["values"]["isAdd"], ns::Value(true));
  EXPECT_EQ(r["values"]["isSelect"], ns::Value(false));
  EXPECT_EQ(r["values"]["lishiCC"].text(), "v:lishiCC");
}

TEST(ZNewsModel, FreshRecordEncodesAndDecodesToAFreshRecord) {
  auto back = roundTrip(std::make_shared<ZNewsModel>());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->cell_H(), 0);
  EXPECT_EQ(back->title_H(), 0);
  EXPECT_EQ(back->content_H(), 0);
  EXPECT_EQ(back->num(), 0);
  EXPECT_FALSE(back->ID() || back->title() || back->subType() || back->imageBGImage() || back->tagContent());
  EXPECT_FALSE(back->isAdd() || back->isLong() || back->isTop() || back->isSelect() || back->isHuiCe());
  EXPECT_FALSE(back->Arr());
  EXPECT_EQ(fieldsOf(*back).keys(), kZNewsModelKeys);
}

TEST(ZNewsModel, FieldsThroughTheArchive) {
  auto m = std::make_shared<ZNewsModel>();
  ns::Dictionary texts;
  for (const auto& k : kZNewsModelKeys)
    if (k != "cell_H" && k != "title_H" && k != "content_H" && k != "num" &&
        std::find(kZNewsModelFlags.begin(), kZNewsModelFlags.end(), k) == kZNewsModelFlags.end())
      texts.set(k, "t:" + k);
  // Decoding comes before the setters because it clears imageImage and Arr, as
  // MissingAndMistypedKeys shows.
  m->initWithCoder(texts);
  // No 32-bit float holds 123.456789 exactly; the nearest is about 123.4567871, so the value read
  // back differs from the one set.
  m->setCell_H(123.456789);
  m->setTitle_H(-0.1);
  m->setContent_H(1e300);
  // Written as a subtraction because 2147483648 does not fit an int, so the minimum can't be
  // written as one negated int literal.
  m->setNum(-2147483647 - 1);
  m->setSelect(true);
  m->setIsHuiCe(true);
  m->setImageImage("picture");
  m->setArr(std::make_shared<ZNewsModelArray>(ZNewsModelArray{std::make_shared<ZNewsModel>()}));
  auto back = roundTrip(m);
  ASSERT_TRUE(back);
  // The nearest 32-bit float, widened; past the float range its largest value.
  EXPECT_EQ(back->cell_H(), static_cast<double>(123.456789f));
  EXPECT_NE(back->cell_H(), 123.456789);
  EXPECT_EQ(back->title_H(), static_cast<double>(-0.1f));
  EXPECT_EQ(back->content_H(), static_cast<double>(std::numeric_limits<float>::max()));
  EXPECT_EQ(back->num(), INT32_MIN);
  EXPECT_TRUE(back->isSelect());
  EXPECT_TRUE(back->isHuiCe());
  EXPECT_FALSE(back->isAdd());
  EXPECT_EQ(back->origin_name(), "t:origin_name");
  EXPECT_EQ(back->subType(), "t:subType");
  EXPECT_EQ(back->imageTime(), "t:imageTime");
  // Never archived.
  EXPECT_FALSE(back->imageImage());
  EXPECT_FALSE(back->Arr());
  ns::Dictionary f = fieldsOf(*back);
  EXPECT_FALSE(f.contains("imageImage"));
  EXPECT_FALSE(f.contains("Arr"));
  EXPECT_FALSE(f.contains("isSelect"));
  // The getter is isSelect, but the archive key is "select".
  EXPECT_EQ(f.get("select"), ns::Value(true));
}

TEST(ZNewsModel, MissingAndMistypedKeys) {
  ZNewsModel m;
  // Both are filled first so that the checks at the end prove decoding empties them, even though
  // the dictionary mentions neither.
  m.setImageImage("kept?");
  m.setArr(std::make_shared<ZNewsModelArray>());
  // A text in a height gives 0, while the integer 7 is accepted. For num, 1e12 is beyond 32 bits
  // and gives 0, unlike an oversized height, which the archive brings back as the largest float.
  m.initWithCoder(ns::Dictionary{{"ID", "9"},           {"cell_H", "12"},  {"title_H", 7},   {"num", 1e12},
                                 {"content_H", 2.5},    {"select", true},  {"isTop", "yes"}, {"title", 3},
                                 {"subType", ns::Value()}});
  EXPECT_EQ(m.ID(), "9");
  EXPECT_EQ(m.cell_H(), 0);
  EXPECT_EQ(m.title_H(), 7);
  EXPECT_EQ(m.content_H(), 2.5);
  EXPECT_EQ(m.num(), 0);
  EXPECT_TRUE(m.isSelect());
  EXPECT_FALSE(m.isTop());
  EXPECT_FALSE(m.title());
  EXPECT_FALSE(m.subType());
  EXPECT_FALSE(m.imageImage());
  EXPECT_FALSE(m.Arr());
}

TEST(ZNewsModel, PythonReadsHeightsAsFloatsAndNumAsInteger) {
  if (!newsHavePython()) GTEST_SKIP() << "no python3";
  ZNewsModelArray items;
  for (int i = 0; i < 2; ++i) {
    auto m = std::make_shared<ZNewsModel>();
    m->setID("T" + std::to_string(i));
    m->setOrder(std::to_string(i + 1));
    m->setCell_H(123.456789);
    m->setNum(42);
    // Only the second record is added, so the two rows differ and isAdd is read both as false and
    // as true.
    m->setIsAdd(i == 1);
    m->setSelect(true);
    m->setImageImage("never");
    m->setArr(std::make_shared<ZNewsModelArray>());
    items.push_back(m);
  }
  ns::Array list;
  for (auto& m : items) list.push_back(ns::Value(m));
  ASSERT_TRUE(KORDWEN::Archiver_SetObjectToFile_WithObject(ns::Value(list), "ZK_CacheFileName_ReMenFKList"));
  auto read = pythonReads("ZK_CacheFileName_ReMenFKList.data");
  ASSERT_TRUE(read && read->isArray());
  ASSERT_EQ(read->array().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const ns::Value& r = read->array()[i];
    EXPECT_EQ(r["class"].text(), "ZNewsModel");
    std::vector<std::string> keys;
    for (const auto& k : r["keys"].array()) keys.push_back(k.text());
    EXPECT_EQ(keys, kZNewsModelKeys);
    // title_H and content_H were never set, yet their zeros must be stored as floats, not
    // integers.
    for (const char* h : {"cell_H", "title_H", "content_H"}) EXPECT_EQ(r["types"][h].text(), "float") << h;
    EXPECT_EQ(r["values"]["cell_H"].doubleValue(), static_cast<double>(123.456789f));
    EXPECT_EQ(r["types"]["num"].text(), "int");
    EXPECT_EQ(r["values"]["num"], ns::Value(42));
    for (const auto& k : kZNewsModelFlags) EXPECT_EQ(r["types"][k].text(), "bool") << k;
    EXPECT_EQ(r["values"]["isAdd"], ns::Value(i == 1));
    EXPECT_EQ(r["values"]["select"], ns::Value(true));
    EXPECT_EQ(r["types"]["ID"].text(), "str");
    EXPECT_EQ(r["values"]["ID"].text(), "T" + std::to_string(i));
    // An unset text is present in the file and its type reads as the word "null". A field that is
    // not archived has no entry at all, so looking up its type gives a null value.
    EXPECT_EQ(r["types"]["title"].text(), "null");
    EXPECT_TRUE(r["types"]["imageImage"].isNull());
    EXPECT_TRUE(r["types"]["Arr"].isNull());
  }
}

}  // namespace
