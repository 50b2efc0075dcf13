#include "foundation/Plist.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "foundation/FileManager.h"
#include "foundation/Json.h"
#include "kvx_testing.h"

namespace {

std::string fixture(const char* name) { return std::string(KVX_TEST_DATA_DIR) + "/" + name; }

// 1970-based seconds of a UTC calendar time (the fixtures' dates are naive UTC).
double utc(int y, int mo, int d, int h, int mi, int s) {
  // days from civil, Howard Hinnant's algorithm
  y -= mo <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long days = era * 146097L + static_cast<long>(doe) - 719468;
  return days * 86400.0 + h * 3600 + mi * 60 + s;
}

ns::Value expectedSample() {
  ns::Data data = {0, 1, 2, 0xFE, 0xFF, 'k', 'v', 'x'};
  return ns::Dictionary{
      {"name", "kvx"},
      {"unicode", "行情 交易 — café ☕ 😀"},
      {"empty", ""},
      {"int_small", 42},
      {"int_negative", -7},
      {"int_big", int64_t{5000000000}},
      {"int_big_negative", int64_t{-5000000000}},
      {"int_max", int64_t{9223372036854775807}},
      {"real", 3.25},
      {"real_tenth", 0.1},
      {"real_negative", -1.5e-10},
      {"yes", true},
      {"no", false},
      {"date", ns::Date{utc(2017, 9, 29, 8, 5, 7)}},
      {"date_old", ns::Date{utc(1990, 1, 2, 3, 4, 5)}},
      {"data", data},
      {"list", ns::Array{1, "two", ns::Array{3.5, ns::Dictionary{{"deep", "值"}}}, ns::Dictionary{},
                         ns::Array{}}},
      {"nested",
       ns::Dictionary{
           {"level1", ns::Dictionary{{"level2", ns::Dictionary{{"items", ns::Array{"a", "b", "c"}},
                                                               {"count", 3}}},
                                     {"flag", true}}},
           {"键", "value with <xml> & \"quotes\""},
       }},
  };
}

// Exact comparison that also checks the kinds (1 and 1.0 compare equal as numbers).
void expectSameKinds(const ns::Value& a, const ns::Value& b, const std::string& where) {
  ASSERT_EQ(a.type(), b.type()) << where;
  if (a.isArray()) {
    ASSERT_EQ(a.count(), b.count()) << where;
    for (size_t i = 0; i < a.count(); ++i) expectSameKinds(a.at(i), b.at(i), where + "[" + std::to_string(i) + "]");
  } else if (a.isDictionary()) {
    ASSERT_EQ(a.count(), b.count()) << where;
    for (const auto& [k, v] : a.dictionary()) {
      ASSERT_TRUE(b.dictionary().contains(k)) << where << "." << k;
      expectSameKinds(v, b[k], where + "." + k);
    }
  } else {
    EXPECT_EQ(a, b) << where << ": " << a.description() << " vs " << b.description();
  }
}

class PlistFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(PlistFixture, ReadsPlistlibFileAndRoundTripsBothFormats) {
  ns::PlistFormat format;
  auto v = ns::readPlistFile(fixture(GetParam()), &format);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(format, std::string(GetParam()).find(".bin.") != std::string::npos ? ns::PlistFormat::Binary
                                                                                  : ns::PlistFormat::Xml);
  expectSameKinds(*v, expectedSample(), "root");
  // Dictionaries keep the order of the file.
  EXPECT_EQ(v->dictionary().keys().front(), "name");
  EXPECT_EQ(v->dictionary().keys().back(), "nested");

  auto xml = ns::plistToXml(*v);
  ASSERT_TRUE(xml.has_value());
  auto fromXml = ns::plistFromBytes(*xml);
  ASSERT_TRUE(fromXml.has_value());
  expectSameKinds(*fromXml, expectedSample(), "xml");

  auto bin = ns::plistToBinary(*v);
  ASSERT_TRUE(bin.has_value());
  ns::PlistFormat binFormat;
  auto fromBin = ns::plistFromBytes(*bin, &binFormat);
  ASSERT_TRUE(fromBin.has_value());
  EXPECT_EQ(binFormat, ns::PlistFormat::Binary);
  expectSameKinds(*fromBin, expectedSample(), "binary");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PlistFixture, ::testing::Values("sample.xml.plist", "sample.bin.plist"));

TEST(Plist, ArrayFixturesAreMutableArrays) {
  for (const char* name : {"array.xml.plist", "array.bin.plist"}) {
    auto v = ns::readPlistFile(fixture(name));
    ASSERT_TRUE(v.has_value()) << name;
    ASSERT_TRUE(v->isArray());
    EXPECT_EQ(*v, ns::Value(ns::Array{"first", 2, ns::Dictionary{{"third", ns::Array{3}}}}));
    v->mutableArray().push_back("more");
    EXPECT_EQ(v->count(), 4u);
  }
}

TEST(Plist, FractionalDatesKeepMicroseconds) {
  ns::Value v = ns::Array{ns::Date{1506672307.25}, ns::Date{-1.5}};
  auto bin = ns::plistToBinary(v);
  ASSERT_TRUE(bin);
  auto back = ns::plistFromBytes(*bin);
  ASSERT_TRUE(back);
  EXPECT_DOUBLE_EQ(back->at(0).date().secondsSince1970, 1506672307.25);
  EXPECT_DOUBLE_EQ(back->at(1).date().secondsSince1970, -1.5);
}

TEST(Plist, MalformedInputIsNoValue) {
  const char* cases[] = {"", "not a plist", "<plist><dict><key>a</key></plist>", "bplist00garbage!!",
                         "<?xml version=\"1.0\"?><plist><integer>1</integer"};
  for (const char* c : cases) EXPECT_FALSE(ns::plistFromBytes(std::string_view(c)).has_value()) << c;
  // A truncated binary list.
  auto bin = ns::plistToBinary(expectedSample());
  ASSERT_TRUE(bin);
  bin->resize(bin->size() / 2);
  EXPECT_FALSE(ns::plistFromBytes(*bin).has_value());
  EXPECT_FALSE(ns::readPlistFile(fixture("no-such-file.plist")).has_value());
}

// A binary list holding one date of 1e300 seconds: far outside what libplist's date
// accessor can express; reading it must not fault.
TEST(Plist, OutOfRangeDateReadsWithoutFault) {
  std::string b = "bplist00";
  b += '\x33';
  const unsigned char be[8] = {0x7E, 0x37, 0xE4, 0x3C, 0x88, 0x00, 0x75, 0x9C};  // 1e300
  b.append(reinterpret_cast<const char*>(be), 8);
  b += '\x08';                     // offset table: the object at offset 8
  b.append(6, '\0');
  b += '\x01';                     // offset size
  b += '\x01';                     // object reference size
  b.append(7, '\0');
  b += '\x01';                     // one object
  b.append(8, '\0');               // the top object is object 0
  b.append(7, '\0');
  b += '\x11';                     // the offset table starts at 17
  auto v = ns::plistFromBytes(b);
  if (v) {
    EXPECT_TRUE(v->isDate());
  }
}

TEST(Plist, NullAndObjectsHaveNoPlistForm) {
  EXPECT_FALSE(ns::plistToXml(ns::Dictionary{{"a", nullptr}}).has_value());
  EXPECT_FALSE(ns::plistToBinary(ns::Array{1, std::make_shared<ns::Object>()}).has_value());
  EXPECT_FALSE(ns::isPlistValue(ns::Value()));
  EXPECT_TRUE(ns::isPlistValue(expectedSample()));
}

TEST(Plist, AtomicWriteReplacesAndLeavesNoTemporaryFiles) {
  const std::string dir = kvx::testing::appHome().string();
  const std::string path = dir + "/out.plist";
  ASSERT_TRUE(ns::writePlistFile(path, ns::Dictionary{{"v", 1}}));
  ASSERT_TRUE(ns::writePlistFile(path, ns::Dictionary{{"v", 2}}, ns::PlistFormat::Binary));
  auto v = ns::readPlistFile(path);
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)["v"].intValue(), 2);
  // A failed write keeps the previous file.
  EXPECT_FALSE(ns::writePlistFile(path, ns::Dictionary{{"bad", nullptr}}));
  EXPECT_FALSE(ns::writePlistFile(dir + "/missing-folder/x.plist", ns::Dictionary{}));
  EXPECT_EQ((*ns::readPlistFile(path))["v"].intValue(), 2);
  auto names = ns::FileManager::contentsOfDirectory(dir);
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, std::vector<std::string>{"out.plist"});
}

// What libplist writes is read back by the other tool too.
TEST(Plist, PlistlibReadsWhatWeWrite) {
  if (std::system("python3 -c 'import plistlib' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  auto v = ns::readPlistFile(fixture("sample.xml.plist"));
  ASSERT_TRUE(v);
  const std::string dir = kvx::testing::appHome().string();
  for (auto format : {ns::PlistFormat::Xml, ns::PlistFormat::Binary}) {
    const std::string path = dir + (format == ns::PlistFormat::Xml ? "/w.xml.plist" : "/w.bin.plist");
    ASSERT_TRUE(ns::writePlistFile(path, *v, format));
    std::string cmd = "python3 " + fixture("check_plist.py") + " " + path;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ASSERT_EQ(::pclose(p), 0) << out;
    auto parsed = ns::parseJson(out);
    ASSERT_TRUE(parsed) << parsed.error << out;
    const ns::Value& r = *parsed.value;
    EXPECT_EQ(r["unicode"].text(), "行情 交易 — café ☕ 😀");
    EXPECT_EQ(r["int_big_negative"].integerValue(), -5000000000);
    EXPECT_EQ(r["int_max"].integerValue(), INT64_MAX);
    EXPECT_TRUE(r["int_max"].isInteger());
    EXPECT_DOUBLE_EQ(r["real_tenth"].doubleValue(), 0.1);
    EXPECT_TRUE(r["yes"].isBool());
    EXPECT_EQ(r["date"]["date"].doubleValue(), utc(2017, 9, 29, 8, 5, 7));
    EXPECT_EQ(r["data"]["data"].text(), "AAEC/v9rdng=");
    EXPECT_EQ(r["nested"]["level1"]["level2"]["count"].intValue(), 3);
  }
}

// libplist's own tree of a value, as a peer to compare the files with.
plist_t plistTestTree(const ns::Value& v) {
  switch (v.type()) {
    case ns::Value::Type::Bool: return plist_new_bool(v.boolValue() ? 1 : 0);
    case ns::Value::Type::Integer: return plist_new_uint(static_cast<uint64_t>(v.integerValue()));
    case ns::Value::Type::Double: return plist_new_real(v.doubleValue());
    case ns::Value::Type::Text: return plist_new_string(v.text().c_str());
    case ns::Value::Type::Data:
      return plist_new_data(reinterpret_cast<const char*>(v.data().data()), v.data().size());
    case ns::Value::Type::Date: {
      const double t = v.date().secondsSince1970 - ns::kReferenceDateOffset, whole = std::trunc(t);
      return plist_new_date(static_cast<int32_t>(whole), static_cast<int32_t>(std::llround((t - whole) * 1e6)));
    }
    case ns::Value::Type::Array: {
      plist_t a = plist_new_array();
      for (const auto& item : v.array()) plist_array_append_item(a, plistTestTree(item));
      return a;
    }
    case ns::Value::Type::Dictionary: {
      plist_t d = plist_new_dict();
      for (const auto& [k, item] : v.dictionary()) plist_dict_set_item(d, k.c_str(), plistTestTree(item));
      return d;
    }
    default: return nullptr;
  }
}
std::string plistTestXml(plist_t p) {
  char* xml = nullptr;
  uint32_t len = 0;
  plist_to_xml(p, &xml, &len);
  std::string out(xml ? xml : "", len);
  plist_to_xml_free(xml);
  return out;
}

// Values at the edges of the XML layout: reals, blocks of data at every depth, dates on
// both sides of the reference date, texts that need escaping, empty containers, keys cut
// at a NUL that meet.
ns::Value plistTestEdges() {
  ns::Array reals{0.1, 10.01, -1.5e-10, 3.0, 1e300, 0.0, -0.0, INFINITY, -INFINITY, NAN, 123456789012345678.0, 5e-324};
  ns::Value nested = ns::Array{};
  ns::Data block;
  for (int i = 0; i < 200; ++i) block.push_back(static_cast<uint8_t>(i * 7));
  for (int depth = 0; depth < 11; ++depth) {
    ns::Data part(block.begin(), block.begin() + depth * 17 % 200);
    nested = ns::Array{part, nested, ns::Data{}};
  }
  ns::Dictionary cut;
  cut.set(std::string("k\0one", 5), 1);
  cut.set("other", 2);
  cut.set(std::string("k\0two", 5), 3);
  return ns::Dictionary{
      {"reals", reals},
      {"ints", ns::Array{0, 255, 256, 65535, 65536, int64_t{4294967295}, int64_t{4294967296}, -1, INT64_MIN, INT64_MAX}},
      {"data", nested},
      {"dates", ns::Array{ns::Date{1506672307.25}, ns::Date{-1.5}, ns::Date{978307200.0 - 0.25}, ns::Date{978307200.0}}},
      {"texts", ns::Array{"a<b>&\"c' \t\x01z", "", "行情 😀", std::string("cut\0here", 8), "]]>"}},
      {"empty", ns::Array{ns::Array{}, ns::Dictionary{}}},
      {"cut", cut},
      {"a<&>", true},
  };
}

TEST(Plist, XmlIsWrittenAsLibplistWritesIt) {
  auto sample = ns::readPlistFile(fixture("sample.xml.plist"));
  ASSERT_TRUE(sample);
  for (const ns::Value& v : {*sample, plistTestEdges(), ns::Value(ns::Data(100, 1)), ns::Value("top")}) {
    plist_t tree = plistTestTree(v);
    ASSERT_NE(tree, nullptr);
    auto ours = ns::plistToXml(v);
    ASSERT_TRUE(ours);
    EXPECT_EQ(*ours, plistTestXml(tree));
    plist_free(tree);
  }
}

// Each side reads the other's binary lists: libplist's reading of ours writes the same XML
// as we do, and ours of libplist's gives the values back.
TEST(Plist, BinaryListsReadTheSameByLibplistAndUs) {
  auto sample = ns::readPlistFile(fixture("sample.xml.plist"));
  ASSERT_TRUE(sample);
  for (const ns::Value& v : {*sample, plistTestEdges()}) {
    auto ours = ns::plistToBinary(v);
    ASSERT_TRUE(ours);
    plist_t read = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(ours->data()), static_cast<uint32_t>(ours->size()), &read);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(plistTestXml(read), *ns::plistToXml(v));
    plist_free(read);

    plist_t tree = plistTestTree(v);
    char* bin = nullptr;
    uint32_t len = 0;
    plist_to_bin(tree, &bin, &len);
    plist_free(tree);
    ASSERT_NE(bin, nullptr);
    auto back = ns::plistFromBytes(std::string_view(bin, len));
    plist_to_bin_free(bin);
    ASSERT_TRUE(back);
    EXPECT_EQ(*ns::plistToXml(*back), *ns::plistToXml(v));
  }
  expectSameKinds(*ns::plistFromBytes(*ns::plistToBinary(*sample)), expectedSample(), "binary");
}

// A moment in the second before the reference date reads back as written (not mirrored
// after it), and microseconds stay.
TEST(Plist, DatesJustBeforeTheReferenceDateReadAsWritten) {
  ns::Value v = ns::Array{ns::Date{978307200.0 - 0.25}, ns::Date{978307200.0 + 12.000001}};
  auto back = ns::plistFromBytes(*ns::plistToBinary(v));
  ASSERT_TRUE(back);
  EXPECT_DOUBLE_EQ(back->at(0).date().secondsSince1970, 978307200.0 - 0.25);
  EXPECT_NEAR(back->at(1).date().secondsSince1970, 978307200.0 + 12.000001, 1e-7);
}

// Binary lists made by hand: objects, an offset table of one-byte offsets and the trailer.
std::string plistTestBinary(const std::vector<std::string>& objects, uint8_t top = 0) {
  std::string b = "bplist00";
  std::vector<uint8_t> offsets;
  for (const auto& o : objects) {
    offsets.push_back(static_cast<uint8_t>(b.size()));
    b += o;
  }
  const size_t table = b.size();
  for (uint8_t o : offsets) b += static_cast<char>(o);
  b.append(6, '\0');
  b += '\x01';  // offset size
  b += '\x01';  // reference size
  b.append(7, '\0');
  b += static_cast<char>(objects.size());
  b.append(7, '\0');
  b += static_cast<char>(top);
  b.append(7, '\0');
  b += static_cast<char>(table);
  return b;
}

TEST(Plist, BinaryListsThatNeverEndOrExplodeAreNoValue) {
  // An array holding itself, and a dictionary holding itself under a key.
  EXPECT_FALSE(ns::plistFromBytes(plistTestBinary({std::string("\xA1\x00", 2)})));
  EXPECT_FALSE(ns::plistFromBytes(plistTestBinary({std::string("\xD1\x01\x00", 3), "\x51k"})));
  // Forty arrays, each holding the next one twice: 2^40 arrays once expanded.
  std::vector<std::string> chain;
  for (int i = 0; i < 40; ++i) chain.push_back(std::string("\xA2") + static_cast<char>(i + 1) + static_cast<char>(i + 1));
  chain.push_back("\x10\x07");
  EXPECT_FALSE(ns::plistFromBytes(plistTestBinary(chain)));
  // Sharing that stays small is fine.
  auto shared = ns::plistFromBytes(plistTestBinary({"\xA3\x01\x01\x01", "\xA1\x02", "\x10\x07"}));
  ASSERT_TRUE(shared);
  EXPECT_EQ(*shared, ns::Value(ns::Array{ns::Array{7}, ns::Array{7}, ns::Array{7}}));
  // A reference past the objects, a length past the end, a key that is no string.
  EXPECT_FALSE(ns::plistFromBytes(plistTestBinary({"\xA1\x05"})));
  EXPECT_FALSE(ns::plistFromBytes(plistTestBinary({std::string("\x5F") + "abc"})));
  EXPECT_FALSE(ns::plistFromBytes(plistTestBinary({"\xD1\x01\x01", "\x10\x07"})));
  // Null has no value here.
  EXPECT_FALSE(ns::plistFromBytes(plistTestBinary({std::string(1, '\0')})));
}

}  // namespace
