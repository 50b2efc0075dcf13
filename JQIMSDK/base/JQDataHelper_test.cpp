/*
 * Checks the conversions of JQDataHelper by round trips and by the inputs they must refuse. Most
 * expectations separate an empty result from an absent one, since the functions use both with
 * different meanings. HolderModel supplies declared properties with attribute texts, so the model
 * conversions can be followed from dictionary to nested object and back. The test using it first
 * registers JQCacheVo, because instances are created by registered name.
 */
#include "JQDataHelper.h"

#include "graphics/Image.h"

#include <gtest/gtest.h>

#include "JQCacheVo.h"

namespace {

TEST(JQDataHelper, EncodingsRoundTrip) {
  auto gb = JQDataHelper::stringToData(std::string("中文"), JQDataHelper::kGB18030);
  ASSERT_TRUE(gb);
  // Each of the two characters takes two bytes in GB 18030, against three in UTF-8, so the size
  // shows that a conversion took place.
  EXPECT_EQ(gb->size(), 4u);
  EXPECT_EQ(JQDataHelper::dataToString(&*gb, JQDataHelper::kGB18030), "中文");
  EXPECT_EQ(JQDataHelper::dataToString(&*gb), std::nullopt);  // not UTF-8
  EXPECT_EQ(JQDataHelper::dataToString(nullptr), "");
  EXPECT_EQ(JQDataHelper::stringToData(std::nullopt), std::nullopt);
}

TEST(JQDataHelper, CharacterBuffers) {
  EXPECT_EQ(JQDataHelper::stringToChars("   "), "");
  EXPECT_EQ(JQDataHelper::stringToChars("ab"), "ab");
  EXPECT_EQ(JQDataHelper::charsToString(nullptr), "");
  // The byte 0xFF cannot occur in UTF-8, so this text is refused and not returned as empty.
  EXPECT_EQ(JQDataHelper::charsToString("\xff"), std::nullopt);
  const char buf[] = {'\0', 'a', 'b'};
  // The explicit length does not help against a leading NUL: the buffer counts as empty although
  // two letters follow.
  EXPECT_TRUE(JQDataHelper::charsToData(buf, 3).empty());
  EXPECT_EQ(JQDataHelper::charsToData("abc", 2), (ns::Data{'a', 'b'}));
  EXPECT_EQ(JQDataHelper::charsToData("abc"), (ns::Data{'a', 'b', 'c'}));
}

TEST(JQDataHelper, JsonOnlyListsAndObjects) {
  // A lone number is valid JSON; it is refused because only lists and objects are accepted at the
  // top level.
  EXPECT_FALSE(JQDataHelper::jsonToObject(ns::Value("5")));
  EXPECT_FALSE(JQDataHelper::jsonToObject(ns::Value("  ")));
  EXPECT_FALSE(JQDataHelper::jsonToObject(ns::Value("{bad")));
  EXPECT_EQ(JQDataHelper::jsonToArray(ns::Value("[1,2]"))->size(), 2u);
  EXPECT_FALSE(JQDataHelper::jsonToDictionary(ns::Value("[1,2]")));
  ns::Dictionary d{{"a", 1}};
  std::string json = JQDataHelper::dictionaryToJson(&d);
  // The line break shows that the output is pretty-printed; the next check shows that it still
  // parses to an equal dictionary.
  EXPECT_NE(json.find('\n'), std::string::npos);
  EXPECT_EQ(*JQDataHelper::jsonToDictionary(ns::Value(json)), d);
  ns::Dictionary empty;
  EXPECT_EQ(JQDataHelper::dictionaryToJson(&empty), "");
  // The list itself is an accepted kind, but the raw bytes inside it have no JSON form, which
  // empties the whole result.
  ns::Value bytes(ns::Array{ns::Value(ns::Data{1})});
  EXPECT_EQ(JQDataHelper::objectToJson(&bytes), "");
}

TEST(JQDataHelper, KeyValueStrings) {
  ns::Dictionary d{{"a", "1"}, {"b", ""}, {"c", "3"}};
  EXPECT_EQ(JQDataHelper::dictionayToString(&d, "&", "="), "a=1&b=&c=3");
  // "bad" splits into one part and "x=y=z" into three, so only a and c survive.
  ns::Dictionary back = JQDataHelper::stringToDictionay(ns::Value("a=1&bad&c=3&x=y=z"), ns::Value("&"), ns::Value("="));
  EXPECT_EQ(back, (ns::Dictionary{{"a", "1"}, {"c", "3"}}));
  EXPECT_TRUE(JQDataHelper::stringToDictionay(ns::Value("a=1"), ns::Value(" "), ns::Value("=")).empty());
}

TEST(JQDataHelper, CopyDictionary) {
  // Both targets start with the same value for b, so the blank source value shows the difference
  // between the two modes.
  ns::Dictionary src{{"a", "1"}, {"b", " "}}, weak{{"b", "keep"}}, strong{{"b", "keep"}};
  JQDataHelper::copyDictionay(&src, &weak, false);
  JQDataHelper::copyDictionay(&src, &strong, true);
  EXPECT_EQ(weak.get("b").text(), "keep");
  EXPECT_EQ(strong.get("b").text(), " ");
  EXPECT_EQ(weak.get("a").text(), "1");
}

TEST(JQDataHelper, Bits) {
  // The set bits stand for 128 and 1, together 129.
  ns::Array bits{1, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(JQDataHelper::bitsToByte(bits), 129);
  EXPECT_EQ(JQDataHelper::byteToBits(129), bits);
  EXPECT_EQ(JQDataHelper::bitsToByte({}), 0);
}

TEST(JQDataHelper, ObjectsAndClassNames) {
  EXPECT_EQ(JQDataHelper::getClassNameFromObjectAttrType("T@\"JQCacheVo\",&,N,V_vo"), "JQCacheVo");
  EXPECT_EQ(JQDataHelper::getClassNameFromObjectAttrType("Tq,N,V_n"), "");
  auto vo = std::make_shared<JQCacheVo>();
  vo->setCacheTime(5);
  // Wrapping the model in a list makes the conversion go through the list first and then through
  // the model inside it.
  ns::Value list(ns::Array{ns::Value(vo)});
  ns::Value plain = JQDataHelper::getObjectInternal(&list);
  EXPECT_EQ(plain.at(0)["cacheTime"], ns::Value(5));
  EXPECT_TRUE(JQDataHelper::getObjectInternal(nullptr).isNull());
}

// A model holding another model, to show that a nested dictionary becomes an instance of
// the class the property declares.
class HolderModel : public DynModel {
 public:
  std::string className() const override { return "HolderModel"; }
  std::vector<JQPropertyInfo> declaredProperties() const override {
    // The quoted class of name is not looked up in this test, because its value is a text; only a
    // dictionary value leads to an instance.
    return {{"name", "T@\"NSString\",C"}, {"vo", "T@\"JQCacheVo\",&"}};
  }
};

TEST(JQDataHelper, ClassesByNameAndObjectDictionaries) {
  // Registration has to come first: otherwise the nested dictionary would be stored as it is and
  // the cast to JQCacheVo further down would give null.
  JQCacheVo::registerArchiveClass();
  EXPECT_TRUE(std::dynamic_pointer_cast<JQCacheVo>(JQDataHelper::getClassInstanceByName("JQCacheVo")));
  EXPECT_FALSE(JQDataHelper::getClassInstanceByName("NoSuchClass"));
  EXPECT_FALSE(JQDataHelper::getClassInstanceByName(""));

  ns::Dictionary d;
  d.set("name", "n1");
  ns::Dictionary inner;
  inner.set("cacheTime", 60);
  inner.set("data", "payload");
  d.set("vo", inner);
  // This key is not among the declared properties, so filling the model must leave it out.
  d.set("ignored", "x");
  HolderModel h;
  JQDataHelper::dictionaryToObject(&d, &h);
  EXPECT_EQ(h.getStringWithKey("name"), "n1");
  auto vo = h.getObjectWithKey("vo")->objectAs<JQCacheVo>();
  ASSERT_TRUE(vo);
  EXPECT_EQ(vo->cacheTime(), 60);
  EXPECT_EQ(vo->data(), ns::Value("payload"));
  EXPECT_EQ(h.getObjectWithKey("ignored"), nullptr);

  auto back = JQDataHelper::objectToDictionary(&h);
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)["name"], ns::Value("n1"));
  EXPECT_EQ((*back)["vo"]["cacheTime"], ns::Value(60));
  EXPECT_EQ((*back)["vo"]["data"], ns::Value("payload"));
  EXPECT_FALSE(JQDataHelper::objectToDictionary(nullptr));
}

TEST(JQDataHelper, ImagesAsBytes) {
  auto img = cg::Image::withColor(cg::Color::red(), {4, 3});
  auto png = JQDataHelper::imageToData(img.get(), 0, 1);
  auto jpeg = JQDataHelper::imageToData(img.get(), 1, 0.5);
  ASSERT_TRUE(png && jpeg);
  // A PNG signature has 'P' as its second byte, and a JPEG stream begins with 0xFF, so these bytes
  // tell the two formats apart.
  EXPECT_EQ((*png)[1], 'P');
  EXPECT_EQ((*jpeg)[0], 0xFF);
  EXPECT_FALSE(JQDataHelper::imageToData(img.get(), 2, 1));
  EXPECT_FALSE(JQDataHelper::imageToData(nullptr, 0, 1));
  auto decoded = JQDataHelper::dataToImage(&*jpeg);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->pixelWidth(), 4);
  ns::Data junk{1, 2, 3};
  EXPECT_FALSE(JQDataHelper::dataToImage(&junk));
  EXPECT_FALSE(JQDataHelper::dataToImage(nullptr));
}

}  // namespace
