/*
 * Checks the property-list reader and writer by sending values through both forms and comparing
 * what comes back, against hand-built bytes, fixture files, libplist and Python's plistlib.
 * Expected values are built in code; helpers turn them into libplist trees or assemble binary
 * lists byte by byte, so that malformed input can be made on purpose. Tests on malformed or
 * unsupported input look for a refusal and, in many cases, its exact reason or place. The last
 * test runs the one-pass XML reading beside the tree reading and demands the same answer from
 * both. Tests that write files work in the folder kvx::testing::appHome() gives, and those that
 * need python3 skip themselves when it is absent.
 */
#include "foundation/Plist.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "foundation/FileManager.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "kvx_testing.h"

namespace {

// KVX_TEST_DATA_DIR is a macro, so the fixtures' folder is fixed when the test is compiled.
std::string fixture(const char* name) { return std::string(KVX_TEST_DATA_DIR) + "/" + name; }

// 1970-based seconds of a UTC calendar time (the fixtures' dates are naive UTC).
double utc(int y, int mo, int d, int h, int mi, int s) {
  // days from civil, Howard Hinnant's algorithm
  y -= mo <= 2;
  // Years are counted from March, so that a leap day falls at the end of its year, and grouped
  // into eras of 400. Integer division rounds towards zero, so negative years are shifted by 399
  // first: y = -1 gives -400 / 400 = -1 and not 0, which utc(0, 1, 1, ...) relies on.
  const int era = (y >= 0 ? y : y - 399) / 400;
  // The year within the era is 0 to 399 even for negative years: y = -1 in era -1 gives -1 + 400 =
  // 399.
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // March is month 0 and February month 11. The term (153 * m + 2) / 5 is the number of days
  // before month m: 0 for March, 31 for April, 61 for May.
  const unsigned doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  // No term for the 400-year leap day is needed, since yoe stays below 400 and that day is the
  // last of the era.
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 is the count from 0000-03-01 to 1970-01-01. For 2001-01-01
  // the year becomes 2000, era 5, yoe 0, doy 306, so days = 730485 + 306 - 719468 = 11323, and
  // 11323 * 86400 = 978307200, the value of kReferenceDateOffset.
  const long days = era * 146097L + static_cast<long>(doe) - 719468;
  return days * 86400.0 + h * 3600 + mi * 60 + s;
}

// The content that sample.xml.plist and sample.bin.plist are held to, so a change here needs the
// same change in both fixtures. "name" must stay first and "nested" last, because the fixture test
// checks the order of keys by those two.
ns::Value expectedSample() {
  // These eight bytes are "AAEC/v9rdng=" in base64, which the plistlib test compares with.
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
  // ASSERT leaves only this call of the function, not the callers further up, so after a mismatch
  // in one branch the walk still goes on to its siblings. The type is checked first because the
  // accessors used below depend on it.
  ASSERT_EQ(a.type(), b.type()) << where;
  if (a.isArray()) {
    ASSERT_EQ(a.count(), b.count()) << where;
    // The path grows on the way down, so a failure names its place, for example
    // "root.list[2][1].deep".
    for (size_t i = 0; i < a.count(); ++i) expectSameKinds(a.at(i), b.at(i), where + "[" + std::to_string(i) + "]");
  } else if (a.isDictionary()) {
    // Equal counts together with every key of a being found in b mean that the key sets are the
    // same. The order of keys is not compared here.
    ASSERT_EQ(a.count(), b.count()) << where;
    for (const auto& [k, v] : a.dictionary()) {
      ASSERT_TRUE(b.dictionary().contains(k)) << where << "." << k;
      expectSameKinds(v, b[k], where + "." + k);
    }
  } else {
    EXPECT_EQ(a, b) << where << ": " << a.description() << " vs " << b.description();
  }
}

// The parameter is the name of a fixture file, and each test of this suite runs once for every
// name listed in INSTANTIATE_TEST_SUITE_P.
class PlistFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(PlistFixture, ReadsPlistlibFileAndRoundTripsBothFormats) {
  // Left unset here and filled by the read, so it may be looked at only after the assertion that a
  // value came back.
  ns::PlistFormat format;
  auto v = ns::readPlistFile(fixture(GetParam()), &format);
  ASSERT_TRUE(v.has_value());
  // The form expected comes from the file name: ".bin." stands for binary and any other name for
  // XML. The reader itself is given no hint and detects the form from the bytes.
  EXPECT_EQ(format, std::string(GetParam()).find(".bin.") != std::string::npos ? ns::PlistFormat::Binary
                                                                                  : ns::PlistFormat::Xml);
  // After this line *v is known to equal the sample, so both round trips below are compared with
  // the sample again and not with *v.
  expectSameKinds(*v, expectedSample(), "root");
  // Dictionaries keep the order of the file.
  EXPECT_EQ(v->dictionary().keys().front(), "name");
  EXPECT_EQ(v->dictionary().keys().back(), "nested");

  auto xml = ns::plistToXml(*v);
  ASSERT_TRUE(xml.has_value());
  auto fromXml = ns::plistFromBytes(*xml);
  ASSERT_TRUE(fromXml.has_value());
  expectSameKinds(*fromXml, expectedSample(), "xml");

  // The binary form is written from the value read from the fixture, not from the XML round trip,
  // so a fault in one writer cannot hide in the other.
  auto bin = ns::plistToBinary(*v);
  ASSERT_TRUE(bin.has_value());
  ns::PlistFormat binFormat;
  auto fromBin = ns::plistFromBytes(*bin, &binFormat);
  ASSERT_TRUE(fromBin.has_value());
  EXPECT_EQ(binFormat, ns::PlistFormat::Binary);
  expectSameKinds(*fromBin, expectedSample(), "binary");
}

// A TEST_P body runs only through this list. A further file can be added if it holds the value of
// expectedSample() and has ".bin." in its name exactly when it is binary.
INSTANTIATE_TEST_SUITE_P(Fixtures, PlistFixture, ::testing::Values("sample.xml.plist", "sample.bin.plist"));

TEST(Plist, ArrayFixturesAreMutableArrays) {
  // Both forms of the fixture hold the same three items, so one expected value serves for the two.
  for (const char* name : {"array.xml.plist", "array.bin.plist"}) {
    auto v = ns::readPlistFile(fixture(name));
    ASSERT_TRUE(v.has_value()) << name;
    ASSERT_TRUE(v->isArray());
    EXPECT_EQ(*v, ns::Value(ns::Array{"first", 2, ns::Dictionary{{"third", ns::Array{3}}}}));
    // Appending has to work on the value just read, without first making a mutable copy; three
    // items become four.
    v->mutableArray().push_back("more");
    EXPECT_EQ(v->count(), 4u);
  }
}

TEST(Plist, FractionalDatesKeepMicroseconds) {
  // Both fractions, .25 and .5, are exact in binary and stay exact when the reference offset is
  // taken off: 1506672307.25 becomes 528365107.25. A difference after the round trip would
  // therefore come from the code and not from rounding.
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
  // The view takes its length from the terminating NUL, which is why inputs that hold a NUL are
  // built as std::string elsewhere.
  for (const char* c : cases) EXPECT_FALSE(ns::plistFromBytes(std::string_view(c)).has_value()) << c;
  // A truncated binary list.
  auto bin = ns::plistToBinary(expectedSample());
  ASSERT_TRUE(bin);
  // A binary list ends in a 32-byte trailer that says where the offset table and the top object
  // are. Cutting the file in half removes it, so the reader has no place to start from.
  bin->resize(bin->size() / 2);
  EXPECT_FALSE(ns::plistFromBytes(*bin).has_value());
  EXPECT_FALSE(ns::readPlistFile(fixture("no-such-file.plist")).has_value());
}

// A binary list holding one date of 1e300 seconds: far outside what libplist's date
// accessor can express; reading it must not fault.
TEST(Plist, OutOfRangeDateReadsWithoutFault) {
  // The header takes 8 bytes, so the single object is at offset 8. Its marker and eight bytes of
  // double end at offset 16, which puts the offset table at 17, the 0x11 written last.
  std::string b = "bplist00";
  b += '\x33';
  const unsigned char be[8] = {0x7E, 0x37, 0xE4, 0x3C, 0x88, 0x00, 0x75, 0x9C};  // 1e300
  b.append(reinterpret_cast<const char*>(be), 8);
  b += '\x08';                     // offset table: the object at offset 8
  // The 32-byte trailer starts here: six unused bytes, the two sizes, then the object count, the
  // top object and the table's offset as eight-byte big-endian numbers. Each of the three is
  // written as seven zeros and one low byte, or as eight zeros for object 0.
  b.append(6, '\0');
  b += '\x01';                     // offset size
  b += '\x01';                     // object reference size
  b.append(7, '\0');
  b += '\x01';                     // one object
  b.append(8, '\0');               // the top object is object 0
  b.append(7, '\0');
  b += '\x11';                     // the offset table starts at 17
  auto v = ns::plistFromBytes(b);
  // Either outcome passes, a refusal or a date; what fails is a crash or a value of another kind.
  // That this date is really kept is demanded by ValuesComeBackAsWrittenInEachForm.
  if (v) {
    EXPECT_TRUE(v->isDate());
  }
}

TEST(Plist, NullAndObjectsHaveNoPlistForm) {
  // A single null deep inside makes the whole serialisation nullopt. This differs from
  // writePlistFile, which leaves such an item out and writes the rest.
  EXPECT_FALSE(ns::plistToXml(ns::Dictionary{{"a", nullptr}}).has_value());
  EXPECT_FALSE(ns::plistToBinary(ns::Array{1, std::make_shared<ns::Object>()}).has_value());
  EXPECT_FALSE(ns::isPlistValue(ns::Value()));
  EXPECT_TRUE(ns::isPlistValue(expectedSample()));
}

TEST(Plist, AtomicWriteReplacesAndLeavesNoTemporaryFiles) {
  const std::string dir = kvx::testing::appHome().string();
  const std::string path = dir + "/out.plist";
  ASSERT_TRUE(ns::writePlistFile(path, ns::Dictionary{{"v", 1}}));
  // The second write puts a binary list over an XML one at the same path, so the read below must
  // detect the form from the new bytes.
  ASSERT_TRUE(ns::writePlistFile(path, ns::Dictionary{{"v", 2}}, ns::PlistFormat::Binary));
  auto v = ns::readPlistFile(path);
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)["v"].intValue(), 2);
  // A failed write keeps the previous file.
  EXPECT_FALSE(ns::writePlistFile(path, ns::Value()));
  EXPECT_FALSE(ns::writePlistFile(dir + "/missing-folder/x.plist", ns::Dictionary{}));
  EXPECT_EQ((*ns::readPlistFile(path))["v"].intValue(), 2);
  auto names = ns::FileManager::contentsOfDirectory(dir);
  ASSERT_TRUE(names);
  // The exact list of names is compared, so a temporary file left by any write above, the failed
  // ones included, would show. It also means the folder must be empty when the test starts.
  EXPECT_EQ(*names, std::vector<std::string>{"out.plist"});
}

// What libplist writes is read back by the other tool too.
TEST(Plist, PlistlibReadsWhatWeWrite) {
  // A machine without python3 or its plistlib skips the test instead of failing it.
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
    // The loop above reads until the script closes its output, and pclose then waits for it and
    // gives its exit status. Anything but 0 means plistlib or the script refused the file, and the
    // text read so far is shown.
    ASSERT_EQ(::pclose(p), 0) << out;
    auto parsed = ns::parseJson(out);
    ASSERT_TRUE(parsed) << parsed.error << out;
    const ns::Value& r = *parsed.value;
    EXPECT_EQ(r["unicode"].text(), "行情 交易 — café ☕ 😀");
    // This and the next value do not fit 32 bits, so a reader or writer that narrows integers
    // fails here.
    EXPECT_EQ(r["int_big_negative"].integerValue(), -5000000000);
    EXPECT_EQ(r["int_max"].integerValue(), INT64_MAX);
    // 2^63 - 1 has no exact double; as a real it would become 2^63. The kind is checked as well as
    // the number for that reason.
    EXPECT_TRUE(r["int_max"].isInteger());
    EXPECT_DOUBLE_EQ(r["real_tenth"].doubleValue(), 0.1);
    EXPECT_TRUE(r["yes"].isBool());
    // JSON has neither dates nor bytes, so the script's output wraps them in a dictionary, with
    // the date's seconds under "date" and the base64 text under "data".
    EXPECT_EQ(r["date"]["date"].doubleValue(), utc(2017, 9, 29, 8, 5, 7));
    EXPECT_EQ(r["data"]["data"].text(), "AAEC/v9rdng=");
    EXPECT_EQ(r["nested"]["level1"]["level2"]["count"].intValue(), 3);
  }
}

// libplist's own tree of a value, as a peer to compare the files with.
plist_t plistTestTree(const ns::Value& v) {
  switch (v.type()) {
    case ns::Value::Type::Bool: return plist_new_bool(v.boolValue() ? 1 : 0);
    // A negative number goes in by its two's complement bits: -7 becomes 2^64 - 7.
    case ns::Value::Type::Integer: return plist_new_uint(static_cast<uint64_t>(v.integerValue()));
    case ns::Value::Type::Double: return plist_new_real(v.doubleValue());
    // The text is passed as a C string and ends at its first NUL, so values given to this function
    // must have no NUL in texts or keys.
    case ns::Value::Type::Text: return plist_new_string(v.text().c_str());
    case ns::Value::Type::Data:
      return plist_new_data(reinterpret_cast<const char*>(v.data().data()), v.data().size());
    case ns::Value::Type::Date: {
      // libplist takes a date as whole seconds from 2001 and microseconds. Truncating towards zero
      // gives both parts the same sign: 0.25 s before the reference date is 0 seconds and -250000
      // microseconds.
      const double t = v.date().secondsSince1970 - ns::kReferenceDateOffset, whole = std::trunc(t);
      // The seconds are narrowed to 32 bits, so only dates within 2^31 seconds of 2001-01-01,
      // about 1932 to 2069, can be compared through this tree.
      return plist_new_date(static_cast<int32_t>(whole), static_cast<int32_t>(std::llround((t - whole) * 1e6)));
    }
    case ns::Value::Type::Array: {
      plist_t a = plist_new_array();
      // The array takes over the node appended to it, as the dictionary below does, so the caller
      // frees the root alone.
      for (const auto& item : v.array()) plist_array_append_item(a, plistTestTree(item));
      return a;
    }
    case ns::Value::Type::Dictionary: {
      plist_t d = plist_new_dict();
      for (const auto& [k, item] : v.dictionary()) plist_dict_set_item(d, k.c_str(), plistTestTree(item));
      return d;
    }
    // Null, objects and UIDs end here. The result is meant for a top value; the samples passed in
    // hold none of these kinds.
    default: return nullptr;
  }
}
std::string plistTestXml(plist_t p) {
  char* xml = nullptr;
  uint32_t len = 0;
  plist_to_xml(p, &xml, &len);
  // The text is copied before libplist's buffer is released on the next line. When libplist gives
  // no buffer, len is still 0 and the result is empty.
  std::string out(xml ? xml : "", len);
  plist_to_xml_free(xml);
  return out;
}

// Values at the edges of the XML layout: reals, blocks of data at every depth, whole-second
// dates on both sides of the reference date, texts that need escaping, empty containers.
ns::Value plistTestEdges() {
  // The list covers numbers with no exact binary form, a whole number that must stay a real, the
  // infinities and NaN, and 5e-324, the smallest double above zero.
  ns::Array reals{0.1, 10.01, -1.5e-10, 3.0, 1e300, 0.0, INFINITY, -INFINITY, NAN, 123456789012345678.0, 5e-324};
  ns::Value nested = ns::Array{};
  ns::Data block;
  for (int i = 0; i < 200; ++i) block.push_back(static_cast<uint8_t>(i * 7));
  for (int depth = 0; depth < 11; ++depth) {
    // The part has depth * 17 bytes, from 0 in the innermost array to 170 in the outermost; the
    // remainder by 200 keeps the length inside the block should more depths be added. Lengths and
    // depths vary together because the layout of base64 lines depends on both.
    ns::Data part(block.begin(), block.begin() + depth * 17 % 200);
    nested = ns::Array{part, nested, ns::Data{}};
  }
  // The integers stand on both sides of the steps where a wider form is needed: 255 and 256, 65535
  // and 65536, 2^32 - 1 and 2^32, and the two ends of the signed range. Dates are whole seconds
  // and no UIDs appear, so plistTestTree can express everything here.
  return ns::Dictionary{
      {"reals", reals},
      {"ints", ns::Array{0, 255, 256, 65535, 65536, int64_t{4294967295}, int64_t{4294967296}, -1, INT64_MIN, INT64_MAX}},
      {"data", nested},
      {"dates", ns::Array{ns::Date{1506672307.0}, ns::Date{-1.0}, ns::Date{978307200.0 - 1}, ns::Date{978307200.0}}},
      {"texts", ns::Array{"a<b>&\"c' \tz", "", "行情 😀", "]]>"}},
      {"empty", ns::Array{ns::Array{}, ns::Dictionary{}}},
      {"a<&>", true},
  };
}

TEST(Plist, XmlIsWrittenAsLibplistWritesIt) {
  auto sample = ns::readPlistFile(fixture("sample.xml.plist"));
  ASSERT_TRUE(sample);
  // Besides the two dictionaries, a block of data and a text stand as the top value, where no
  // container around them sets the indentation.
  for (const ns::Value& v : {*sample, plistTestEdges(), ns::Value(ns::Data(100, 1)), ns::Value("top")}) {
    plist_t tree = plistTestTree(v);
    ASSERT_NE(tree, nullptr);
    auto ours = ns::plistToXml(v);
    ASSERT_TRUE(ours);
    // The comparison is byte by byte, so header, indentation, number format and line breaks all
    // count, not just the values.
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
    // libplist's tree cannot be compared with an ns::Value directly, so both are turned into XML
    // text first. That the two XML writers agree is established by the test above.
    EXPECT_EQ(plistTestXml(read), *ns::plistToXml(v));
    plist_free(read);

    plist_t tree = plistTestTree(v);
    char* bin = nullptr;
    uint32_t len = 0;
    plist_to_bin(tree, &bin, &len);
    // The serialised bytes are a separate buffer, so the tree can go as soon as they exist.
    plist_free(tree);
    ASSERT_NE(bin, nullptr);
    auto back = ns::plistFromBytes(std::string_view(bin, len));
    plist_to_bin_free(bin);
    ASSERT_TRUE(back);
    // Comparing the XML text also makes the NaN among the edge reals equal to itself, which a
    // comparison of numbers would not.
    EXPECT_EQ(*ns::plistToXml(*back), *ns::plistToXml(v));
  }
  // XML text alone was compared in the loop, so the sample is checked once more kind by kind.
  expectSameKinds(*ns::plistFromBytes(*ns::plistToBinary(*sample)), expectedSample(), "binary");
}

// A moment in the second before the reference date reads back as written (not mirrored
// after it), and microseconds stay.
TEST(Plist, DatesJustBeforeTheReferenceDateReadAsWritten) {
  ns::Value v = ns::Array{ns::Date{978307200.0 - 0.25}, ns::Date{978307200.0 + 12.000001}};
  auto back = ns::plistFromBytes(*ns::plistToBinary(v));
  ASSERT_TRUE(back);
  EXPECT_DOUBLE_EQ(back->at(0).date().secondsSince1970, 978307200.0 - 0.25);
  // Doubles near 978307200 are 2^-23, about 1.2e-7, apart. A tolerance of 1e-7 is smaller than
  // that, so in effect the very same double must come back.
  EXPECT_NEAR(back->at(1).date().secondsSince1970, 978307200.0 + 12.000001, 1e-7);
}

// Binary lists made by hand: objects, an offset table of one-byte offsets and the trailer.
std::string plistTestBinary(const std::vector<std::string>& objects, uint8_t top = 0) {
  // Offsets, references, the object count and the table's place are one byte each here, so objects
  // and header together must stay below 256 bytes. Objects refer to one another by their index in
  // the vector. For deeper lists there is plistTestDeepBinary.
  std::string b = "bplist00";
  std::vector<uint8_t> offsets;
  for (const auto& o : objects) {
    // The offset is taken before the object is appended, since it is the object's first byte that
    // the table points to.
    offsets.push_back(static_cast<uint8_t>(b.size()));
    b += o;
  }
  const size_t table = b.size();
  for (uint8_t o : offsets) b += static_cast<char>(o);
  // The trailer's counts are eight-byte big-endian numbers, so each is seven zeros followed by its
  // low byte. The seven zeros after the reference size belong to the object count, and so on for
  // the two that follow.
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
  // 0xD1 is a dictionary of one entry with the key references first: key 1 is the text "k", value
  // 0 is the dictionary itself. The length is passed to std::string because the literal holds a
  // NUL.
  EXPECT_FALSE(ns::plistFromBytes(plistTestBinary({std::string("\xD1\x01\x00", 3), "\x51k"})));
  // Forty arrays, each holding the next one twice: 2^40 arrays once expanded.
  std::vector<std::string> chain;
  // Object i is 0xA2, an array of two, and both references name object i + 1. The file stays tiny
  // while its expansion doubles at every step, so a reader has to bound the work and not only
  // watch for cycles.
  for (int i = 0; i < 40; ++i) chain.push_back(std::string("\xA2") + static_cast<char>(i + 1) + static_cast<char>(i + 1));
  // Object 40, the end of the chain, is the integer 7 in one byte.
  chain.push_back("\x10\x07");
  EXPECT_FALSE(ns::plistFromBytes(plistTestBinary(chain)));
  // Sharing that stays small is fine.
  auto shared = ns::plistFromBytes(plistTestBinary({"\xA3\x01\x01\x01", "\xA1\x02", "\x10\x07"}));
  ASSERT_TRUE(shared);
  // Object 1 is referred to three times and expands to three equal arrays, so sharing alone must
  // not be taken for a cycle.
  EXPECT_EQ(*shared, ns::Value(ns::Array{ns::Array{7}, ns::Array{7}, ns::Array{7}}));
  // A reference past the objects, a length past the end, a key that is no string.
  EXPECT_FALSE(ns::plistFromBytes(plistTestBinary({"\xA1\x05"})));
  // 0x5F says that the length follows as an integer object, but the next byte is 'a', 0x61, which
  // is no integer marker.
  EXPECT_FALSE(ns::plistFromBytes(plistTestBinary({std::string("\x5F") + "abc"})));
  // The entry's key and value both refer to object 1, the integer 7, and a dictionary key has to
  // be a text.
  EXPECT_FALSE(ns::plistFromBytes(plistTestBinary({"\xD1\x01\x01", "\x10\x07"})));
  // Null has no value here.
  EXPECT_FALSE(ns::plistFromBytes(plistTestBinary({std::string(1, '\0')})));
}

// A binary list of arrays nested `levels` deep around a true, with two-byte offsets and
// references so that any depth fits.
std::string plistTestDeepBinary(int levels) {
  std::string b = "bplist00";
  std::vector<size_t> offsets;
  // Appends the low 16 bits, high byte first. Offsets and references must therefore stay below
  // 65536, and 600 levels need offsets of only about 1800.
  auto be16 = [&b](size_t v) { b += static_cast<char>(v >> 8 & 0xFF), b += static_cast<char>(v & 0xFF); };
  for (int i = 0; i < levels; ++i) {
    // Object i is an array of one item, and that item is object i + 1. Each takes three bytes, so
    // object i starts at 8 + 3 * i.
    offsets.push_back(b.size());
    b += '\xA1';
    be16(static_cast<size_t>(i + 1));
  }
  offsets.push_back(b.size());
  // The last object is true, at index levels, which is the innermost array's only item.
  b += '\x09';
  const size_t table = b.size();
  for (size_t o : offsets) be16(o);
  b.append(6, '\0');
  b += '\x02';  // offset size
  b += '\x02';  // reference size
  auto be64 = [&b](uint64_t v) {
    for (int k = 7; k >= 0; --k) b += static_cast<char>(v >> (8 * k) & 0xFF);
  };
  // The count is levels + 1, as the true is an object too. The top object is 0, the outermost
  // array.
  be64(offsets.size());
  be64(0);
  be64(table);
  return b;
}

ns::Value plistTestNested(int levels) {
  ns::Value v = true;
  // Each round wraps the value so far in one more array: levels 2 gives [[true]].
  for (int i = 0; i < levels; ++i) v = ns::Array{v};
  return v;
}

// Both forms read as deep as the other reads and writes: what is read from one is written
// in the other and read back, and a value deeper than that is refused on writing with the
// reason, never written as a file nothing reads.
TEST(Plist, BothFormsReadAndWriteToTheSameDepth) {
  // With 255 arrays the top one is level 0 and the true inside is at level 255, the deepest place
  // allowed.
  auto deepest = ns::plistFromBytes(plistTestDeepBinary(255));
  ASSERT_TRUE(deepest);
  EXPECT_TRUE(ns::plistIdentical(*deepest, plistTestNested(255)));
  std::string error;
  auto xml = ns::plistToXml(*deepest, &error);
  ASSERT_TRUE(xml) << error;
  auto back = ns::plistFromBytes(*xml, nullptr, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_TRUE(ns::plistIdentical(*back, *deepest));
  auto bin = ns::plistToBinary(*back);
  ASSERT_TRUE(bin);
  EXPECT_TRUE(ns::plistFromBytes(*bin));

  for (int levels : {256, 400, 600}) {
    SCOPED_TRACE(levels);
    // error is used again for each call, so it is emptied first; otherwise the text of an earlier
    // refusal could satisfy the comparison.
    error.clear();
    EXPECT_FALSE(ns::plistFromBytes(plistTestDeepBinary(levels), nullptr, &error));
    EXPECT_EQ(error, "binary: nested too deeply");
    const ns::Value tooDeep = plistTestNested(levels);
    // The first item too deep is at level 256, and its place has one index for each level: "0" and
    // 255 times "/0". Level 256 is the true itself for 256 arrays and another array for 400 and
    // 600, so the place is the same in the three cases.
    std::string place = "0";
    for (int i = 1; i < 256; ++i) place += "/0";
    error.clear();
    EXPECT_FALSE(ns::plistToXml(tooDeep, &error));
    EXPECT_EQ(error, place + ": nested more than 255 levels deep");
    error.clear();
    EXPECT_FALSE(ns::plistToBinary(tooDeep, &error));
    EXPECT_EQ(error, place + ": nested more than 255 levels deep");
    // Written to a file, the deep branch is left out with that reason and the rest kept.
    const std::string path = kvx::testing::appHome().string() + "/deep.plist";
    for (auto format : {ns::PlistFormat::Xml, ns::PlistFormat::Binary}) {
      std::vector<std::string> leftOut;
      ASSERT_TRUE(ns::writePlistFile(path, ns::Dictionary{{"kept", 1}, {"deep", tooDeep}}, format, true, &leftOut));
      // The branch is cut once, at the limit, and what lies below the cut is not listed again item
      // by item.
      ASSERT_EQ(leftOut.size(), 1u);
      // Only the ending is compared, because the place now starts with the key "deep" and that key
      // takes up one level of the depth.
      EXPECT_TRUE(leftOut[0].ends_with(": nested more than 255 levels deep")) << leftOut[0];
      auto read = ns::readPlistFile(path, nullptr, &error);
      ASSERT_TRUE(read) << error;
      EXPECT_EQ((*read)["kept"].intValue(), 1);
      // The arrays above the limit are still written, so "deep" remains an array and does not
      // disappear as a whole.
      EXPECT_TRUE((*read)["deep"].isArray());
    }
  }
}

// --- every value the formats hold --------------------------------------------------------

int plistTestRun(const std::string& cmd, std::string* out = nullptr) {
  // Error output is joined to normal output, so a Python traceback reaches the failure message of
  // the caller.
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  if (out) *out = text;
  // The output is read to its end before the wait, so the command cannot block on a full pipe. The
  // result is 0 only when the command exited with 0.
  return ::pclose(p);
}

// What plist_edges.py writes, as our values: UIDs in both forms (a CF$UID dictionary in XML
// reads as one), the text with a NUL only in the binary form.
ns::Value plistEdgesExpected(bool binary) {
  ns::Array texts{"", "a\tb\nc", "行情 😀", "<&>]]>"};
  // The length is given because the literal would otherwise end at its NUL: 3 letters, the NUL and
  // 6 letters make 10.
  if (binary) texts.push_back(std::string("nul\0inside", 10));
  // 1932-12-13T20:45:51 lies one second before, and 2069-01-19T03:14:08 one second after, what
  // signed 32-bit seconds from 2001 can hold. The first two integers, 2^64 - 1 and 2^63, are above
  // the signed range and so have to come back as unsigned.
  return ns::Dictionary{
      {"dates", ns::Array{ns::Date{utc(1901, 1, 1, 0, 0, 0)}, ns::Date{utc(2100, 12, 31, 23, 59, 59)},
                          ns::Date{utc(1, 1, 1, 0, 0, 0)}, ns::Date{utc(9999, 12, 31, 23, 59, 59)},
                          ns::Date{utc(1932, 12, 13, 20, 45, 51)}, ns::Date{utc(2069, 1, 19, 3, 14, 8)},
                          ns::Date{-1.0}, ns::Date{utc(2000, 2, 29, 12, 0, 0)}}},
      {"ints", ns::Array{ns::Value::unsignedInteger(UINT64_MAX), ns::Value::unsignedInteger(uint64_t{1} << 63),
                         INT64_MAX, INT64_MIN, -1, 0, 255, 256, int64_t{4294967296}}},
      {"uids", ns::Array{ns::Value::uid(0), ns::Value::uid(255), ns::Value::uid(256), ns::Value::uid(4294967295u)}},
      {"texts", texts},
      {"reals", ns::Array{0.1, -0.0, INFINITY, -INFINITY, 1e308, 5e-324}},
      {"data", ns::Data{0, 1, 2, 0xFF}},
      {"empty", ns::Array{ns::Array{}, ns::Dictionary{}}},
  };
}

// plistlib's files are read as what it wrote, and what we write back from them plistlib reads
// as the same values, in each form; the binary values written as XML leave out (and name)
// only the text XML cannot carry.
TEST(Plist, PlistlibEdgeFilesReadWrittenBackAndReadByPlistlib) {
  if (std::system("python3 -c 'import plistlib' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  const std::string dir = kvx::testing::appHome().string();
  std::string out;
  // One run of the script makes both edge files, edges.xml.plist and edges.bin.plist, in the
  // folder.
  ASSERT_EQ(plistTestRun("python3 " + fixture("plist_edges.py") + " make " + dir, &out), 0) << out;
  for (bool binary : {false, true}) {
    const std::string name = binary ? "/edges.bin.plist" : "/edges.xml.plist";
    std::string error;
    auto v = ns::readPlistFile(dir + name, nullptr, &error);
    ASSERT_TRUE(v) << name << ": " << error;
    EXPECT_TRUE(ns::plistIdentical(*v, plistEdgesExpected(binary))) << name << ": " << v->description();
    EXPECT_TRUE(v->at(0).isDictionary() || (*v)["uids"].at(0).uidValue()) << name;
    const std::string back = dir + name + ".back";
    ASSERT_TRUE(ns::writePlistFile(back, *v, binary ? ns::PlistFormat::Binary : ns::PlistFormat::Xml));
    // The script judges our output with plistlib, so a mistake made alike by our writer and our
    // reader is still found.
    EXPECT_EQ(plistTestRun("python3 " + fixture("plist_edges.py") + " check " + back, &out), 0) << name << out;
    auto again = ns::readPlistFile(back);
    ASSERT_TRUE(again);
    EXPECT_TRUE(ns::plistIdentical(*again, *v)) << name;
  }
  auto fromBinary = ns::readPlistFile(dir + "/edges.bin.plist");
  ASSERT_TRUE(fromBinary);
  // plistToXml is all or nothing: the one text with a NUL refuses the whole value, while
  // writePlistFile below drops that text and goes on.
  EXPECT_FALSE(ns::plistToXml(*fromBinary));
  std::vector<std::string> leftOut;
  ASSERT_TRUE(ns::writePlistFile(dir + "/cross.xml.plist", *fromBinary, ns::PlistFormat::Xml, true, &leftOut));
  // Four texts stand before the one with the NUL, so its index is 4.
  EXPECT_EQ(leftOut, std::vector<std::string>{"texts/4: text XML cannot carry"});
  EXPECT_EQ(plistTestRun("python3 " + fixture("plist_edges.py") + " check " + dir + "/cross.xml.plist", &out), 0) << out;
}

// Written and read back in each form that can carry it, the value is the same, bit for bit.
TEST(Plist, ValuesComeBackAsWrittenInEachForm) {
  // What both forms must carry, with the traps of each. A raw carriage return would be turned into
  // a line feed by any XML parser, so it survives only when escaped. A CF$UID dictionary with a
  // negative number, or with a second key, has to stay a dictionary and not become a UID.
  const ns::Value both = ns::Array{
      ns::Date{utc(1901, 12, 13, 20, 45, 51)}, ns::Date{utc(0, 1, 1, 0, 0, 0)}, ns::Date{utc(9999, 12, 31, 23, 59, 59) + 0.5},
      ns::Date{1506672307.25}, ns::Date{-1.5}, ns::Date{978307200.0 - 0.25}, ns::Date{0.125}, ns::Date{-62135596800.000001},
      ns::Value::unsignedInteger(UINT64_MAX), INT64_MIN, -0.0, NAN, "carriage\rreturn\r\n", "tab\tand\nline",
      ns::Value::uid(7), ns::Dictionary{{"CF$UID", -1}}, ns::Dictionary{{"CF$UID", "text"}, {"other", 1}},
      ns::Array{ns::Value::uid(UINT64_MAX)}};
  // Each item has a binary form and no XML form. The dates one second outside the years 0000 to
  // 9999 mark the limits of XML. The two keys differ only after their NUL, so code that cut them
  // there would merge the entries. A dictionary with CF$UID 3 alone would come back from XML as a
  // UID.
  const ns::Value binaryOnly = ns::Array{
      ns::Date{1e300}, ns::Date{-1e300}, ns::Date{INFINITY}, ns::Date{NAN}, ns::Date{utc(10000, 1, 1, 0, 0, 0)},
      ns::Date{utc(-1, 12, 31, 23, 59, 59)}, std::string("nul\0inside", 10), std::string("\0", 1), "\x01\x1f",
      ns::Dictionary{{std::string("k\0a", 3), 1}, {std::string("k\0b", 3), 2}}, ns::Dictionary{{"CF$UID", 3}}};
  for (const ns::Value& v : {both, binaryOnly}) {
    auto bin = ns::plistToBinary(v);
    ASSERT_TRUE(bin);
    std::string error;
    auto back = ns::plistFromBytes(*bin, nullptr, &error);
    ASSERT_TRUE(back) << error;
    // Counts are compared first so that at(i) below stays in range for both values.
    ASSERT_EQ(back->count(), v.count());
    for (size_t i = 0; i < v.count(); ++i)
      EXPECT_TRUE(ns::plistIdentical(back->at(i), v.at(i))) << i << ": " << back->at(i).description();
  }
  // Dates of a binary file, whatever their bits, stay the dates read through a write.
  for (double secs : {0.1, 1e-300, -978307200.1, 123456789.123456789}) {
    uint64_t bits;
    // The bits are copied out and then appended from the highest byte down, because the format
    // stores its doubles big-endian.
    std::memcpy(&bits, &secs, 8);
    std::string date = "\x33";
    for (int i = 7; i >= 0; --i) date += static_cast<char>(bits >> (8 * i));
    auto read = ns::plistFromBytes(plistTestBinary({date}));
    ASSERT_TRUE(read);
    auto again = ns::plistFromBytes(*ns::plistToBinary(*read));
    ASSERT_TRUE(again);
    // The file counts from 2001 and the value from 1970, so adding the offset can round: 1e-300 +
    // 978307200 is simply 978307200. The test therefore compares the two values read, not the
    // second file with the first.
    EXPECT_TRUE(ns::plistIdentical(*again, *read)) << secs;
  }
  auto xml = ns::plistToXml(both);
  ASSERT_TRUE(xml);
  std::string error;
  auto back = ns::plistFromBytes(*xml, nullptr, &error);
  ASSERT_TRUE(back) << error << *xml;
  EXPECT_TRUE(ns::plistIdentical(*back, both)) << *xml;
  // The items are tried one at a time, since in a single array the first refusal would hide the
  // others.
  for (const ns::Value& item : binaryOnly.array()) EXPECT_FALSE(ns::plistToXml(item)) << item.description();
  // A moment a hair before 1970 is written as 1970 itself, not a second earlier.
  EXPECT_NE(ns::plistToXml(ns::Date{-1e-300})->find("<date>1970-01-01T00:00:00Z</date>"), std::string::npos);
  EXPECT_NE(xml->find("<date>1901-12-13T20:45:51Z</date>"), std::string::npos);
  // The half second is written after the seconds, while the whole-second date checked above has no
  // fraction at all.
  EXPECT_NE(xml->find("<date>9999-12-31T23:59:59.5Z</date>"), std::string::npos);
  EXPECT_NE(xml->find("<integer>18446744073709551615</integer>"), std::string::npos);
  EXPECT_NE(xml->find("<key>CF$UID</key>"), std::string::npos);
}

// What the formats forbid is refused on reading, with the reason, never altered.
TEST(Plist, ForbiddenBytesAreRefusedWithTheReason) {
  auto xmlOf = [](const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + body + "</plist>";
  };
  // Among the texts are a lead byte without its continuation, an encoded surrogate (ED BC 80 is
  // U+DF00), overlong forms (E0 9E 8D is U+078D, which fits two bytes) and a code point above
  // U+10FFFF. The two long integers are 2^64 and -2^63 - 1, each one past its end of the range.
  // The rest are impossible dates, bad numbers and data, and misplaced elements or text.
  const std::vector<std::string> xml = {
      xmlOf("<string>bad \xC3\x28 byte</string>"), xmlOf("<string>\xED\xBC\x80</string>"),
      xmlOf("<string>\xE0\x9E\x8D</string>"), xmlOf("<string>\xC0\x80</string>"),
      xmlOf("<string>\xF4\x90\x80\x80</string>"), xmlOf("<string>cut \xE4\xB8</string>"),
      xmlOf("<dict><key>\xFF</key><true/></dict>"), xmlOf("<string>a&#0;b</string>"),
      xmlOf("<string>a\x01</string>"), xmlOf(std::string("<string>a\0b</string>", 20)),
      xmlOf("<integer>18446744073709551616</integer>"), xmlOf("<integer>-9223372036854775809</integer>"),
      xmlOf("<integer>12abc</integer>"), xmlOf("<date>2017-02-30T00:00:00Z</date>"),
      xmlOf("<date>2017-13-01T00:00:00Z</date>"), xmlOf("<date>2017-01-01T24:00:00Z</date>"),
      xmlOf("<date>17-01-01T00:00:00Z</date>"), xmlOf("<data>!!</data>"), xmlOf("<real>one</real>"),
      xmlOf("<dict><key>a</key></dict>"), xmlOf("<array><string>a</string>text</array>"), xmlOf("<nope/>"),
      xmlOf("<true>x</true>"), xmlOf("<string>a<b/></string>"), xmlOf("<string>a</string><string>b</string>")};
  for (const auto& bytes : xml) {
    std::string error;
    EXPECT_FALSE(ns::plistFromBytes(bytes, nullptr, &error)) << bytes;
    // Only that a reason is given is checked here, not its wording.
    EXPECT_FALSE(error.empty()) << bytes;
  }
  // Binary: a one-byte string that is no UTF-8, an unpaired surrogate, a key likewise, an
  // integer beyond 64 bits, a UID of nine bytes.
  const std::vector<std::string> binary = {
      plistTestBinary({"\x52\xC3\x28"}), plistTestBinary({std::string("\x61\xDC\x00", 3)}),
      plistTestBinary({std::string("\x62\xD8\x3D\x00\x41", 5)}),
      plistTestBinary({std::string("\xD1\x01\x02", 3), "\x51\xFF", "\x09"}),
      plistTestBinary({std::string("\x14\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00", 17)}),
      plistTestBinary({std::string("\x88\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10)})};
  // In the fifth case 0x14 marks a 16-byte integer whose upper half is 1 and lower half 0, which
  // is 2^64. In the last, 0x88 is a UID whose low four bits give its length less one, so nine
  // bytes.
  for (const auto& bytes : binary) {
    std::string error;
    EXPECT_FALSE(ns::plistFromBytes(bytes, nullptr, &error));
    EXPECT_NE(error.find("binary"), std::string::npos) << error;
  }
  // What reads: a 16-byte -1, a pair of surrogates, a key and a string with a NUL.
  auto minus = ns::plistFromBytes(plistTestBinary(
      {std::string("\x14\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 17)}));
  ASSERT_TRUE(minus);
  // Sixteen bytes of 0xFF are -1 in two's complement. Reading the lower eight as unsigned would
  // give 2^64 - 1.
  EXPECT_TRUE(ns::plistIdentical(*minus, ns::Value(-1)));
  // 0x62 is a text of two UTF-16 units. D83D and DE00 combine to 0x10000 + (0x3D << 10) + 0x200 =
  // 0x1F600, one character.
  auto pair = ns::plistFromBytes(plistTestBinary({std::string("\x62\xD8\x3D\xDE\x00", 5)}));
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->text(), "😀");
}

// The writer leaves out what the format cannot carry, names it, and writes the rest: one bad
// value never stops the file from being saved.
TEST(Plist, AValueWithoutAFormIsLeftOutAndTheRestWritten) {
  const std::string path = kvx::testing::appHome().string() + "/partial.plist";
  ns::Value v = ns::Dictionary{
      {"kept", 1},
      {"nul", std::string("a\0b", 3)},
      {"far", ns::Date{1e300}},
      {"list", ns::Array{"x", nullptr, "\xFF", "y"}},
      {"uidlike", ns::Dictionary{{"CF$UID", 4}}},
      {"object", std::make_shared<ns::Object>()},
      {"also", "kept"}};
  std::vector<std::string> leftOut;
  ASSERT_TRUE(ns::writePlistFile(path, v, ns::PlistFormat::Xml, true, &leftOut));
  // Places use the indices of the value passed in: "\xFF" is reported as list/2 although the null
  // before it was dropped already. The entries follow the order of the walk.
  EXPECT_EQ(leftOut, (std::vector<std::string>{"nul: text XML cannot carry", "far: a date outside the years 0000-9999",
                                               "list/1: null", "list/2: text XML cannot carry",
                                               "uidlike: a dictionary XML would read as a UID", "object: an object"}));
  auto back = ns::readPlistFile(path);
  ASSERT_TRUE(back);
  // In the file the remaining items close up, so "y", index 3 before, is now index 1.
  EXPECT_TRUE(ns::plistIdentical(*back, ns::Dictionary{{"kept", 1}, {"list", ns::Array{"x", "y"}}, {"also", "kept"}}));
  // The binary form carries more of it.
  ASSERT_TRUE(ns::writePlistFile(path, v, ns::PlistFormat::Binary, true, &leftOut));
  // The same vector is passed again and holds only the new entries, so writePlistFile replaces its
  // content and does not append to it.
  EXPECT_EQ(leftOut, (std::vector<std::string>{"list/1: null", "list/2: text that is no UTF-8", "object: an object"}));
}

// A kept file that does not read is logged with its path and set aside, whatever the damage;
// an empty or missing file is no damage.
TEST(Plist, DamagedKeptFilesAreLoggedAndSetAside) {
  const std::string dir = kvx::testing::appHome().string();
  auto good = ns::plistToBinary(ns::Dictionary{{"a", ns::Array{1, "two", ns::Date{0}}}, {"b", ns::Data(40, 7)}});
  auto goodXml = ns::plistToXml(ns::Dictionary{{"a", ns::Array{1, "two"}}, {"b", "行情"}});
  ASSERT_TRUE(good && goodXml);
  const std::string bin(good->begin(), good->end());
  struct Damage {
    const char* name;
    std::string bytes;
  };
  std::string flipped = bin;
  // The last eight bytes of the trailer are the offset table's place, and the eight before them
  // are the index of the top object. The byte changed is the lowest of that index, so it moves by
  // 64, beyond the handful of objects in this list.
  flipped[flipped.size() - 9] ^= 0x40;  // the offset table's place
  std::string badUtf8 = *goodXml;
  // The character has three bytes in UTF-8. Two are put back, so the lead byte is followed by too
  // few continuation bytes while the XML around it stays well-formed.
  badUtf8.replace(badUtf8.find("行"), 3, "\xE8\xA1");
  // The list mixes broken bytes with one file that is perfectly readable: the array fails only
  // because a dictionary is asked for as the root type.
  const std::vector<Damage> damage = {
      {"binary cut in half", bin.substr(0, bin.size() / 2)}, {"XML cut in half", goodXml->substr(0, goodXml->size() / 2)},
      {"binary trailer broken", flipped}, {"zeros", std::string(512, '\0')}, {"random text", "hello, not a list"},
      {"invalid UTF-8", badUtf8}, {"an array where a dictionary belongs", *ns::plistToXml(ns::Array{1})},
      {"header only", "bplist00"}, {"XML without its end", "<?xml version=\"1.0\"?><plist><dict><key>a</key>"}};
  std::vector<std::string> logged;
  // The sink keeps a reference to logged, so it is removed after the loop, before logged goes out
  // of scope.
  ns::setLogSink([&](std::string_view line) { logged.emplace_back(line); });
  for (const auto& d : damage) {
    const std::string path = dir + "/kept.plist";
    ASSERT_TRUE(ns::writeFile(path, d.bytes));
    logged.clear();
    ns::PlistFileRead r = ns::readKeptPlistFile(path, ns::Value::Type::Dictionary, true);
    EXPECT_EQ(r.state, ns::PlistFileState::Damaged) << d.name;
    EXPECT_FALSE(r.error.empty()) << d.name;
    EXPECT_FALSE(ns::FileManager::fileExists(path)) << d.name;
    ASSERT_EQ(r.keptAs.rfind(path + ".corrupt-", 0), 0u) << d.name << r.keptAs;
    // Setting aside must keep the damaged bytes exactly, so that something can still be recovered
    // from them.
    EXPECT_EQ(ns::readFileText(r.keptAs), d.bytes) << d.name;
    // One damaged file makes exactly one log line, and that line carries both the old path and the
    // new one.
    ASSERT_EQ(logged.size(), 1u) << d.name;
    EXPECT_NE(logged[0].find(path), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find(r.keptAs), std::string::npos) << logged[0];
    // A shipped file is logged and left where it is.
    ASSERT_TRUE(ns::writeFile(path, d.bytes));
    // With setAside false the state is still Damaged, but the file keeps its name and its bytes.
    EXPECT_EQ(ns::readKeptPlistFile(path, ns::Value::Type::Dictionary, false).state, ns::PlistFileState::Damaged);
    EXPECT_EQ(ns::readFileText(path), d.bytes);
    // The next kind of damage uses the same path, so both files are removed and the round starts
    // afresh.
    std::filesystem::remove(path);
    std::filesystem::remove(r.keptAs);
  }
  ns::setLogSink({});
  ASSERT_TRUE(ns::writeFile(dir + "/empty.plist", std::string()));
  // emptyIsDamage is left at its default, false, so an empty file counts as missing and is not
  // renamed.
  EXPECT_EQ(ns::readKeptPlistFile(dir + "/empty.plist", std::nullopt, true).state, ns::PlistFileState::Missing);
  EXPECT_TRUE(ns::FileManager::fileExists(dir + "/empty.plist"));
  EXPECT_EQ(ns::readKeptPlistFile(dir + "/none.plist", std::nullopt, true).state, ns::PlistFileState::Missing);
  ASSERT_TRUE(ns::writeFile(dir + "/ok.plist", bin));
  ns::PlistFileRead ok = ns::readKeptPlistFile(dir + "/ok.plist", ns::Value::Type::Dictionary, true);
  ASSERT_EQ(ok.state, ns::PlistFileState::Read);
  // 40 is the number of bytes in the data under "b", so the value is whole and not just its root
  // type right.
  EXPECT_EQ((*ok.value)["b"].count(), 40u);
}


// The one-pass XML reading against the tree reader: the same value, or the same refusal with
// the same reason, for documents that stray from the plain form in every way XML allows.
void expectReadAsTheTreeReads(const std::string& bytes, const std::string& what) {
  std::string error, treeError;
  // plistFromBytes tries the one-pass reading first and falls back to the tree by itself, so this
  // compares the public answer with the reference, whichever path was taken.
  auto value = ns::plistFromBytes(bytes, nullptr, &error);
  auto tree = ns::plistFromXmlTree(bytes, &treeError);
  ASSERT_EQ(value.has_value(), tree.has_value()) << what << ": " << error << " / " << treeError;
  if (value) {
    EXPECT_TRUE(ns::plistIdentical(*value, *tree)) << what;
  } else {
    // The reasons must match word for word, so a refusal may not reveal which of the two readings
    // met the problem.
    EXPECT_EQ(error, treeError) << what;
  }
}

TEST(Plist, XmlReadInOnePassAsTheTreeReadsIt) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
  const std::string tail = "</plist>\n";
  // The bodies need no expected results, as the tree reading supplies them; a new case is one more
  // line. They cover comments, CDATA and entities inside texts, repeated keys, namespaces and
  // attributes, tags that nearly match a known name, elements closed in the wrong order, and bytes
  // or characters XML forbids.
  const char* bodies[] = {
      "<dict><key>a</key><string>x<!-- c -->y<?pi z?>w</string><key>b</key><array/></dict>",
      "<string>a&amp;b&#x4E2D;&lt;<![CDATA[ <raw> ]]>c</string>",
      "<array>\n  <integer> 12 </integer>\n  <real>1.5e3</real>\n  <true/><false>  </false>\n</array>",
      "<dict><key>CF$UID</key><integer>7</integer></dict>",
      "<dict><key>CF$UID</key><integer>-7</integer></dict>",
      "<dict><key>k</key><integer>1</integer><key>k</key><integer>2</integer></dict>",
      "<dict><key>CF$UID</key><integer>1</integer><key>CF$UID</key><integer>2</integer></dict>",
      ("<array><dict><key>a</key><array><dict><key>b</key><integer>1</integer><key>a</key><dict/></dict>"
       "<string>s</string></array><key>c</key><integer>3</integer><key>a</key><true/></dict>"
       "<array><integer>1</integer></array></array>"),
      "<array><date>2001-01-01T00:00:00Z</date><data> AAEC\n AwQ= </data></array>",
      "<array><string/><key>x</key></array>",
      "<dict><string>no key</string></dict>",
      "<dict><key>a</key></dict>",
      "<array>text<string>x</string></array>",
      "<array><![CDATA[ ]]></array>",
      "<array><![CDATA[x]]></array>",
      "<string><b>bold</b></string>",
      "<key>lonely</key>",
      "<integer>99999999999999999999</integer>",
      "<integer>18446744073709551615</integer>",
      "<real>abc</real>",
      "<true>x</true>",
      "<date>yesterday</date>",
      "<data>@@</data>",
      "<unknown/>",
      "<plist><string>x</string></plist>",
      "<string>a</string><string>b</string>",
      "",
      "  <!-- only a comment -->  ",
      "<x:string xmlns:x=\"urn:x\">ns</x:string>",
      "<x:string>undeclared prefix</x:string>",
      "<string xmlns=\"urn:d\">default ns</string>",
      "<string a=\"&amp;\" b='1'>attrs</string>",
      "<string a=\"1\" a=\"2\">twice</string>",
      "<string>&undeclared;</string>",
      "<string>\xC3\x28</string>",
      "<string>&#0;</string>",
      "<string>&#xD800;</string>",
      "<dict><key>\xFF</key><string>x</string></dict>",
      "<string>unclosed",
      "<array><string>x</array></string>",
      "<string>a]]>b</string>",
      "<string>a]]&gt;b &quot;q&quot; &apos;</string>",
      "<string>line\r\nend\rlone</string>",
      "<array>\r\n<true/>\r\n</array>",
      "<string>\x01</string>",
      "<string>del \x7F tab\t</string>",
      "<string>\xEF\xBF\xBE</string>",
      "<string>\xED\xA0\x80</string>",
      "<string>\xC0\xAF</string>",
      "<string >spaced</string>",
      "<string>spaced</string >",
      "<string>x</strings>",
      "<dict/>",
      "<array><dict/><array/><string/></array>",
      "<stringx>x</stringx>",
      // The plain form's usual keys and texts beside their rarer spellings.
      "<dict><key/><string/><key>a</key><string></string><key>b</key><string>&lt;&amp;&gt;</string></dict>",
      "<dict><key>a</key>\n\t<string>x</string>\n</dict>",
      "<dict><keys>a</keys><string>x</string></dict>",
      "<dict><key>a</key><strings>x</strings></dict>",
      "<dict><key>a</key><string>x</key></dict>",
      "<dict><key>a</string><string>x</string></dict>",
      "<dict><key>a<string>x</string></key></dict>",
      "<dict><key>a</key><string>x<true/></string></dict>",
      "<dict><key>a</key><key>b</key><string>x</string></dict>",
      "<dict><key>a</key><string>x</string><string>y</string></dict>",
      "<dict><key>a</key><string>x</string>y</dict>",
      "<dict><key>a</key><string>x</string></array>",
      "<dict><key>a</key><string>x",
      "<array><string>a</string><string/><string>\xE4\xB8\xAD|b</string>\t<integer>1</integer></array>",
      "<array><string>x</string></dict>",
      "<array><string>x</array>",
      "<array><string>x</strin></array>",
      "<array><string>x\x01</string></array>",
      "<array><string>a&amp;</string><string>&gt;</string></array>",
  };
  for (const char* body : bodies) expectReadAsTheTreeReads(head + body + tail, body);
  // Past the size where a dictionary indexes its keys, with keys given again, nested.
  std::string many = "<array><dict>";
  // The 40 entries use the keys k0 to k24, so entries 25 to 39 give k0 to k14 again. Kinds change
  // on the way: k0 is a dictionary at entry 0 and the integer 25 at entry 25, while k2 goes from 2
  // to a dictionary at entry 27.
  for (int i = 0; i < 40; ++i)
    many += "<key>k" + std::to_string(i % 25) + "</key>" + (i % 9 == 0 ? "<dict><key>x</key><true/></dict>" : "<integer>" + std::to_string(i) + "</integer>");
  many += "</dict><string>after</string></array>";
  expectReadAsTheTreeReads(head + many + tail, "forty keys, fifteen again");

  // These are complete documents, for cases that concern what stands around the body: the
  // encoding, a DTD with its entities and defaults, a byte order mark, space before the
  // declaration, and content after or in place of the plist element.
  const char* whole[] = {
      "<string>no plist element</string>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>caf\xE9</string></plist>",
      "<!DOCTYPE plist [<!ENTITY e \"expanded\">]><plist><string>&e;</string></plist>",
      "<!DOCTYPE plist [<!ENTITY e \"<true/>\">]><plist><array>&e;</array></plist>",
      "<!DOCTYPE plist [<!ATTLIST plist version CDATA \"9\">]><plist><true/></plist>",
      "<!DOCTYPE plist [<!ELEMENT plist ANY>]><plist><true/></plist>",
      "<!DOCTYPE plist [<!ENTITY % p \"\"> %p;]><plist><true/></plist>",
      "<!DOCTYPE plist SYSTEM \"http://example.invalid/x.dtd\"><plist><true/></plist>",
      "<plist><true/></plist><!-- after -->",
      "<plist><true/></plist>trailing",
      "<?xml version=\"1.0\"?>",
      "<plist>\n\n\n<array>\n<string>a</string>\n<zzz/></array></plist>",
      "\xEF\xBB\xBF<plist><true/></plist>",
      "\n  <plist><true/></plist>",
      "\n<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist><true/></plist>",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"/>",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"2\"><true/></plist>",
      "<plist><true/></plist><plist><true/></plist>",
  };
  for (const char* doc : whole) expectReadAsTheTreeReads(doc, doc);

  // What this program writes, escapes and all.
  ns::Dictionary written{{"a&b<c>", ns::Value("x & y < z > w\r\n\t \x7F \xE4\xB8\xAD ]]>")},
                         {"n", ns::Value(-12)}, {"r", ns::Value(0.1)}, {"t", ns::Value(true)},
                         {"d", ns::Value(ns::Date{1.5})}, {"b", ns::Value(ns::Data{0, 1, 255})},
                         {"u", ns::Value::uid(3)}, {"e", ns::Value(ns::Array{})}, {"f", ns::Value(ns::Dictionary{})}};
  auto xml = ns::plistToXml(ns::Value(written));
  ASSERT_TRUE(xml);
  expectReadAsTheTreeReads(*xml, "written");
  ASSERT_TRUE(ns::plistFromBytes(*xml));
  // The two readings could agree and both be wrong, so the result is also compared with the value
  // that was written.
  EXPECT_TRUE(ns::plistIdentical(*ns::plistFromBytes(*xml), ns::Value(written)));

  // Nesting at and past what libxml2 and we allow.
  for (int depth : {200, 255, 256, 600}) {
    // The test does not say which of these depths must read, only that both readings give the same
    // verdict and the same reason.
    std::string doc = head;
    for (int i = 0; i < depth; ++i) doc += "<array>";
    for (int i = 0; i < depth; ++i) doc += "</array>";
    expectReadAsTheTreeReads(doc + tail, "depth " + std::to_string(depth));
  }
  // Keys and texts at the depth where the plain reading leaves a list to libxml2.
  for (int depth : {197, 198, 199, 200, 201}) {
    for (const char* inner : {"<key>k</key><string>s</string>", "<key/><string/>", "<key>k</key><array><string>s</string></array>"}) {
      // The outer dictionaries all use the key "d", and one more dictionary with the inner entries
      // closes the nest. With depth 198 that innermost one is the 200th open element, the plist
      // element counted, and its key is the 201st.
      std::string doc = head;
      for (int i = 0; i < depth; ++i) doc += "<dict><key>d</key>";
      doc += "<dict>" + std::string(inner) + "</dict>";
      for (int i = 0; i < depth; ++i) doc += "</dict>";
      expectReadAsTheTreeReads(doc + tail, "dictionaries " + std::to_string(depth) + " deep, " + inner);
    }
  }
  // A refusal past the line numbers libxml2 keeps in its tree.
  std::string tall = head + "<array>\n";
  for (int i = 0; i < 70000; ++i) tall += "<true/>\n";
  expectReadAsTheTreeReads(tall + "<real>x</real></array>" + tail, "line 70001");

  // Every XML list the app ships and the fuzzing corpus.
  int files = 0;
  for (const char* dir : {"resources", "platform/foundation/fuzz/corpus", "platform/foundation/testdata"}) {
    const auto root = kvx::testing::sourceDir() / dir;
    // A folder that does not exist is passed over, and the count at the end guards against passing
    // over all of them.
    if (!std::filesystem::exists(root)) continue;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      if (!e.is_regular_file()) continue;
      auto bytes = ns::readFileText(e.path().string());
      // Binary lists never reach the XML readings, so they are skipped by their first bytes, as
      // are files that cannot be read.
      if (!bytes || bytes->rfind("bplist", 0) == 0) continue;
      // The resources folder holds other kinds of files too, so only .plist files count there. In
      // the other two folders everything that is not binary is tried, broken input included.
      if (std::string(dir) == "resources" && e.path().extension() != ".plist") continue;
      expectReadAsTheTreeReads(*bytes, e.path().string());
      ++files;
    }
  }
  // Without this the test would pass with nothing compared if the source folder were not found.
  EXPECT_GT(files, 0);
}

}  // namespace
