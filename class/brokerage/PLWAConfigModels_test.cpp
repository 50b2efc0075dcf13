/*
 * Tests the by-name filler, the configuration records built on it and the keyed archive that
 * stores items. A local record with a base class covers the field kinds the configuration records
 * lack, then one sample document is read into nested records and overlaid with a second. The
 * archive is written to a file, read back through the archiver and read again by a Python script,
 * so python3 must be on the path. The last test feeds in broken input and a mix of plain values.
 */
#include "PLWAConfigModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "PLWATestSupport_test.h"
#include "PLWAUtils.h"
#include "foundation/Json.h"
#include "foundation/Plist.h"

namespace {

// A record of the filler's own kinds: scalars, a text, an untyped value, an array without an
// element class, and a base with fields of its own.
class PLWATestBase : public PLWARuntimeObject {
 public:
  std::string className() const override { return "PLWATestBase"; }
  static const PLWAClassFields& fields() {
    using T = PLWATestBase;
    // A static fields() in a derived class hides this one, so code holding only a base reference
    // has to ask runtimeFields for the right table.
    static const PLWAClassFields f{"PLWATestBase", "", {PLWAObjectField<T>("_baseName", "NSString", &T::baseName)}};
    return f;
  }
  const PLWAClassFields* runtimeFields() const override { return &fields(); }
  ns::Value baseName;
};

// The filler has to fill the members declared here and the inherited baseName from one dictionary.
class PLWATestRecord : public PLWATestBase {
 public:
  std::string className() const override { return "PLWATestRecord"; }
  static const PLWAClassFields& fields() {
    using T = PLWATestRecord;
    // The second entry names the base class, which is how the filler reaches _baseName. _anything
    // declares no class and takes any value, _rows has no element class because getModelClass is
    // not overridden, and _child names a record class to be made.
    static const PLWAClassFields f{"PLWATestRecord",
                                   "PLWATestBase",
                                   {PLWAIntegerField<T>("_count", &T::count), PLWADoubleField<T>("_price", &T::price),
                                    PLWABoolField<T>("_open", &T::open), PLWAObjectField<T>("_title", "NSString", &T::title),
                                    PLWAObjectField<T>("_anything", "", &T::anything),
                                    PLWAObjectField<T>("_rows", "NSArray", &T::rows),
                                    PLWAObjectField<T>("_child", "PLWAConfigItemDetail", &T::child)}};
    return f;
  }
  // Without this override the record would report the base's table and its own members would stay
  // unfilled.
  const PLWAClassFields* runtimeFields() const override { return &fields(); }
  // Starts at -1 so that a field left alone can be told from one filled with 0.
  int64_t count = -1;
  double price = -1;
  bool open = false;
  ns::Value title, anything, rows, child;
};

// The && runs the second registration only if the first returns true, so a refused base leaves
// PLWATestRecord unregistered as well.
[[maybe_unused]] const bool kPLWATestModelsRegistered =
    PLWARegisterModelClass(&PLWATestBase::fields(), [] { return std::make_shared<PLWATestBase>(); }) &&
    PLWARegisterModelClass(&PLWATestRecord::fields(), [] { return std::make_shared<PLWATestRecord>(); });

// Text that does not parse gives an empty dictionary, so a typing error in a test's JSON shows up
// as fields that were never filled.
ns::Dictionary plwaJsonDict(const char* text) {
  auto r = ns::parseJson(std::string_view(text));
  return r ? r.value->dictionary() : ns::Dictionary();
}

TEST(PLWARuntime, FieldsFilledByKind) {
  struct Case {
    const char* json;
    int64_t count;
    double price;
    bool open;
    const char* what;
  } cases[] = {
      {R"({"count": 7, "price": 1.5, "open": true})", 7, 1.5, true, "numbers"},
      {R"({"count": "12.7", "price": "0.25", "open": "YES"})", 12, 0.25, true, "numeric text is converted"},
      {R"({"count": null, "other": 3})", -1, -1, false, "a null or an unknown key leaves the field"},
      {R"({})", -1, -1, false, "nothing given"},
  };
  // The text "12.7" gives 12 in the integer field: the fraction is dropped, where rounding would
  // give 13. In the third case count is named but null, and it keeps -1 just like the fields that
  // are not named.
  for (const auto& c : cases) {
    auto r = PLWAObjectWithDict<PLWATestRecord>(plwaJsonDict(c.json));
    EXPECT_EQ(r->count, c.count) << c.what;
    EXPECT_DOUBLE_EQ(r->price, c.price) << c.what;
    EXPECT_EQ(r->open, c.open) << c.what;
  }
  auto r = PLWAObjectWithDict<PLWATestRecord>(plwaJsonDict(
      R"({"baseName": "base", "title": 42, "anything": {"k": 1}, "rows": [{"a": 1}, 2], "child": {"funcId": "9"}})"));
  EXPECT_EQ(r->baseName.text(), "base");               // inherited fields too
  EXPECT_TRUE(r->title.isInteger());                   // a number stays a number
  EXPECT_EQ(r->anything["k"].integerValue(), 1);       // untyped: unchanged
  EXPECT_EQ(r->rows.array().size(), 2u);               // no element class: unchanged
  auto child = r->child.objectAs<PLWAConfigItemDetail>();
  ASSERT_TRUE(child);                                  // a nested record by its class
  EXPECT_EQ(child->funcId().text(), "9");
  // A text where a record is expected is thrown away and the field stays null, so callers of
  // objectAs never meet the raw text.
  auto bad = PLWAObjectWithDict<PLWATestRecord>(plwaJsonDict(R"({"child": "not a record"})"));
  EXPECT_TRUE(bad->child.isNull());
  // An unregistered class name gives a null result, not an empty record.
  EXPECT_FALSE(PLWAObjectWithDict("PLWANoSuchClass", ns::Value(ns::Dictionary())));
  // Two classes: the record and its base.
  EXPECT_EQ(PLWAModelClassChain(*r).size(), 2u);
}

// Gives the same fields both as text and as number ("10005" and 10000, "11" and 13), adds an
// unknown key, and leaves out itemName in one group and items in another. The tests rely on these
// differences, so keep them when editing.
const char* kPLWADocument = R"({
  "configVersion": "2.1",
  "homeConfig": [
    {"itemType": "11", "itemName": "常用", "items": [
      {"funcId": "10005", "funcType": "1", "title": "资讯", "defImg": "plwa_func_news", "linkUrl": "", "unknownKey": "x"},
      {"funcId": 10000, "funcType": 1, "title": "龙虎榜"}]},
    {"itemType": 13, "items": []}],
  "otherConfig": [{"itemName": "其他"}],
  "tradeConfig": {"normalTrade": {"itemList": [{"itemName": "普通", "items": [{"funcId": "1"}]}]},
                  "creditTrade": {"itemList": []}}
})";

// Follows the document down each branch: arrays of groups, the items in a group, and the trade
// menus inside a record inside a record.
TEST(PLWAConfigModels, ADocumentIsReadIntoNestedRecords) {
  auto respond = PLWAObjectWithDict<PLWABaseConfigRespond>(plwaJsonDict(kPLWADocument));
  EXPECT_EQ(respond->configVersion().text(), "2.1");
  auto home = respond->homeConfig();
  ASSERT_EQ(home.size(), 2u);
  EXPECT_EQ(home[0]->itemName().text(), "常用");
  // Works for 13 as a number here; a group type given as text, like "11", is read through the same
  // call by users of the record.
  EXPECT_EQ(home[1]->itemType().intValue(), 13);
  auto items = home[0]->items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->title().text(), "资讯");
  // The document gives linkUrl as an empty text and does not name iconUrl, so the first is an
  // empty value and the second is null.
  EXPECT_EQ(items[0]->linkUrl().text(), "");
  EXPECT_TRUE(items[0]->iconUrl().isNull());
  EXPECT_TRUE(items[1]->funcId().isInteger());  // numbers stay numbers
  EXPECT_EQ(items[1]->funcId().intValue(), 10000);
  ASSERT_EQ(respond->otherConfig().size(), 1u);
  auto trade = respond->tradeConfig();
  ASSERT_TRUE(trade && trade->normalTrade() && trade->creditTrade());
  ASSERT_EQ(trade->normalTrade()->itemList().size(), 1u);
  EXPECT_EQ(trade->normalTrade()->itemList()[0]->items()[0]->funcId().text(), "1");
  // creditTrade is given with an empty list, so the record exists and its list is empty; a menu
  // that is not named would be a null pointer.
  EXPECT_TRUE(trade->creditTrade()->itemList().empty());
}

TEST(PLWAConfigModels, ASecondDocumentOverlaysTheFirst) {
  auto respond = PLWAObjectWithDict<PLWABaseConfigRespond>(plwaJsonDict(kPLWADocument));
  // The overlay works per named key and does not merge deeper: the empty tradeConfig replaces the
  // whole trade record, and the normalTrade of the first document goes with it.
  PLWARuntimeToModelWithDictionary(*respond, plwaJsonDict(R"({"configVersion": "3", "tradeConfig": {}})"));
  EXPECT_EQ(respond->configVersion().text(), "3");
  EXPECT_EQ(respond->homeConfig().size(), 2u);  // not named: kept
  ASSERT_TRUE(respond->tradeConfig());
  EXPECT_FALSE(respond->tradeConfig()->normalTrade());  // a new, empty trade record

  auto onlyVersion = PLWAObjectWithDict<PLWABaseConfigRespond>(plwaJsonDict(R"({"configVersion": "1"})"));
  EXPECT_TRUE(onlyVersion->homeConfig().empty());
  // The accessor turns a missing array into an empty vector, so only the stored value shows that
  // the key was never given.
  EXPECT_TRUE(onlyVersion->homeConfig_.isNull());
  EXPECT_FALSE(onlyVersion->tradeConfig());
}

// Fills all seven fields, so one lost on the way through the archive fails the comparison. Only
// the values that tell the items apart are parameters.
PLWAConfigItemDetailPtr plwaItem(const char* funcId, const char* title, const char* icon) {
  auto item = std::make_shared<PLWAConfigItemDetail>();
  item->setFuncId(ns::Value(funcId));
  item->setFuncType(ns::Value("2"));
  item->setTitle(ns::Value(title));
  item->setDefImg(ns::Value("plwa_func_news"));
  item->setLinkUrl(ns::Value("/zx/zx_jrtt.html"));
  item->setIconUrl(ns::Value(icon));
  item->setReserve(ns::Value("r"));
  return item;
}

// The archive is the platform's keyed archive: Python's plistlib reads it, and the fields sit
// under their storage names.
TEST(PLWAConfigModels, TheItemArchiveReadsBackHereAndInPlistlib) {
  std::vector<PLWAConfigItemDetailPtr> items = {plwaItem("10301", "今日头条", ""), plwaItem("10302", "行情", "https://x/i.png")};
  // One field set and six left null, to show what the archive does with fields that have no value.
  auto sparse = std::make_shared<PLWAConfigItemDetail>();
  sparse->setFuncId(ns::Value(int64_t(99)));  // a number stays a number
  items.push_back(sparse);
  const std::string path = PLWAUtils::getDocumentFilePath("subItemsPlist.plst");
  ASSERT_TRUE(PLWAKeyedArchiver::archiveRootObject(PLWAModelArray(items), path));

  auto back = PLWAKeyedArchiver::unarchiveObjectWithFile(path);
  ASSERT_TRUE(back);
  auto read = PLWAModelsOf<PLWAConfigItemDetail>(*back);
  ASSERT_EQ(read.size(), 3u);
  for (size_t i = 0; i < 2; ++i) {
    // Walks the field table instead of naming members, so a field added to the record is compared
    // without a change here.
    for (const auto& f : PLWAConfigItemDetail::fields().fields)
      EXPECT_EQ(f.get(*read[i]), f.get(*items[i])) << i << " " << f.name;
  }
  EXPECT_EQ(read[0]->iconUrl().text(), "");  // empty stays empty
  EXPECT_EQ(read[2]->funcId().integerValue(), 99);
  // The title was not written, and initWithCoder leaves a member alone when its key is missing.
  EXPECT_TRUE(read[2]->title().isNull());

  const std::string out = (kvx::testing::appHome() / "archive.json").string();
  // In a keyed archive the values are UIDs, which are indexes into $objects, and get() follows
  // one. The script starts at the root array, follows each item and its class, and writes flat
  // rows as JSON. A failed assert ends Python with a nonzero status, which the ASSERT on
  // std::system catches.
  const std::string script =
      "import json, plistlib, sys\n"
      "a = plistlib.load(open(sys.argv[1], 'rb'))\n"
      "assert a['$archiver'] == 'NSKeyedArchiver' and a['$version'] == 100000\n"
      "o = a['$objects']\n"
      "def get(u): return o[u.data]\n"
      "root = get(a['$top']['root'])\n"
      "rows = []\n"
      "for u in root['NS.objects']:\n"
      "    item = get(u)\n"
      "    cls = get(item['$class'])\n"
      "    rows.append({'$classname': cls['$classname'], **{k: get(v) for k, v in item.items() if k != '$class'}})\n"
      "json.dump(rows, open(sys.argv[2], 'w'), ensure_ascii=False)\n";
  const std::string scriptPath = (kvx::testing::appHome() / "read.py").string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Python opens it.
  std::ofstream(scriptPath) << script;
  // The single quotes keep paths with spaces in one piece for the shell.
  ASSERT_EQ(std::system(("python3 '" + scriptPath + "' '" + path + "' '" + out + "'").c_str()), 0);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  auto rows = ns::parseJson(text.str());
  ASSERT_TRUE(rows);
  // A reference into rows, which must stay alive while the checks below use it.
  const ns::Value& first = rows.value->at(0);
  EXPECT_EQ(first["$classname"].text(), "PLWAConfigItemDetail");
  EXPECT_EQ(first["_funcId"].text(), "10301");
  EXPECT_EQ(first["_title"].text(), "今日头条");
  EXPECT_EQ(first["_iconUrl"].text(), "");
  EXPECT_EQ(first["_linkUrl"].text(), "/zx/zx_jrtt.html");
  EXPECT_EQ(rows.value->at(1)["_iconUrl"].text(), "https://x/i.png");
  const ns::Value& third = rows.value->at(2);
  EXPECT_EQ(third["_funcId"].integerValue(), 99);
  // Asks for the key itself, as reading a value would not clearly tell a missing key from a stored
  // null.
  EXPECT_FALSE(third.dictionary().contains("_title"));  // a field without value is not written
}

TEST(PLWAConfigModels, BrokenArchivesGiveNothing) {
  // Six bytes that begin like a binary property list and then stop.
  EXPECT_FALSE(PLWAKeyedArchiver::unarchiveObjectWithData(ns::Data{'b', 'p', 'l', 'i', 's', 't'}));
  // A missing file gives the same empty result as a broken one, so callers need a single check.
  EXPECT_FALSE(PLWAKeyedArchiver::unarchiveObjectWithFile(PLWAUtils::getDocumentFilePath("none.plst")));
  // A plain property list is no keyed archive.
  auto plain = ns::plistToBinary(ns::Value(ns::Dictionary{{"a", 1}}));
  // Makes sure the refusal below comes from the missing archive structure and not from a failed
  // conversion.
  ASSERT_TRUE(plain);
  EXPECT_FALSE(PLWAKeyedArchiver::unarchiveObjectWithData(*plain));
  // Values of every kind survive, a record of an unknown class does not.
  ns::Value mixed(ns::Array{ns::Value(), true, int64_t(-5), 2.5, "t", ns::Data{1, 2},
                            ns::Dictionary{{"k", ns::Array{1, 2}}}, ns::Date{1704067200}});
  // The leading null keeps its place in the array, unlike a null field of a record, which
  // encodeWithCoder leaves out.
  auto data = PLWAKeyedArchiver::archivedDataWithRootObject(mixed);
  ASSERT_TRUE(data);
  auto back = PLWAKeyedArchiver::unarchiveObjectWithData(*data);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, mixed);
  // NaN makes the whole archive fail: the caller gets no data, not an archive with a gap.
  EXPECT_FALSE(PLWAKeyedArchiver::archivedDataWithRootObject(ns::Value(std::nan(""))));
}

}  // namespace
