// The view factory and storage helper: factory defaults, the image bundle, sandbox folders,
// user defaults written at once, the file naming rule and its refusals, the double archive
// and its readers on damaged input, value checks, times, random numbers, badge and network.
#include "KORDWEN.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "NewsTestSupport_test.h"
#include "ZNewsModel.h"
#include "dispatch/Clock.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "foundation/Plist.h"
#include "foundation/UserDefaults.h"
#include "searchModel.h"
#include "ui/UserNotificationSettings.h"

namespace {

namespace fs = std::filesystem;

// The size is in points and the scale sets the pixels per point: the picture made as 20 by 10 at
// scale 2 goes into an @2x file and must come back 20 wide, not 40. The bytes are copied into a
// string because the test bundle is given its files as strings.
std::string kordwenPng(const cg::Color& c, cg::Size size, double scale) {
  auto bytes = cg::Image::withColor(c, size, scale)->pngData();
  return std::string(bytes.begin(), bytes.end());
}

// Table-style delegates: both roles in one object.
struct KordwenTableDelegate : ui::TableViewDelegate, ui::TableViewDataSource {
  // With no rows or items to show, the null cells that both delegates return stand for nothing on
  // screen; the delegates matter here just for their identity.
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return 0; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return nullptr; }
};
struct KordwenCollectionDelegate : ui::CollectionViewDelegateFlowLayout, ui::CollectionViewDataSource {
  int64_t numberOfItemsInSection(ui::CollectionView&, int64_t) override { return 0; }
  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override { return nullptr; }
};

TEST(KORDWEN, LabelDefaults) {
  struct Case {
    double h, font;
    int64_t alignment, lines;
    double expectedHeight;
    cg::TextAlignment expectedAlignment;
  };
  // A height equal to the font size gets half a point more (14 with font 14 becomes 14.5, 12 with
  // 12 becomes 12.5), while 15 or 20 with font 14 stays as given. Alignment 0, 1 and 2 mean left,
  // centre and right, and an unlisted number such as 9 falls back to left.
  const Case cases[] = {
      {14, 14, 0, 1, 14.5, cg::TextAlignment::Left},
      {15, 14, 1, 0, 15, cg::TextAlignment::Center},
      {12, 12, 2, 3, 12.5, cg::TextAlignment::Right},
      {20, 14, 9, 2, 20, cg::TextAlignment::Left},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.h);
    auto l = KORDWEN::GetUILabel_X(1, 2, 100, c.h, c.font, cg::Color::red(), c.alignment, cg::Color::blue(), 4, c.lines);
    // The position, width and corner radius are different numbers, so arguments passed on in the
    // wrong order show up in the frame or the layer.
    EXPECT_EQ(l->frame(), cg::Rect(1, 2, 100, c.expectedHeight));
    EXPECT_EQ(l->font(), cg::Font::systemFont(c.font));
    EXPECT_EQ(l->textColor(), cg::Color::red());
    EXPECT_EQ(l->backgroundColor(), cg::Color::blue());
    EXPECT_EQ(l->textAlignment(), c.expectedAlignment);
    EXPECT_EQ(l->numberOfLines(), c.lines);
    EXPECT_EQ(l->layer()->cornerRadius(), 4);
    EXPECT_TRUE(l->clipsToBounds());
    EXPECT_TRUE(l->isUserInteractionEnabled());
    EXPECT_EQ(l->shadowOffset(), cg::Size(0, 0));
  }
}

TEST(KORDWEN, ViewButtonImageViewAndTableDefaults) {
  auto v = KORDWEN::GetUIView_X(0, 0, 10, 20, cg::Color::green(), 3);
  EXPECT_EQ(v->frame(), cg::Rect(0, 0, 10, 20));
  EXPECT_EQ(v->backgroundColor(), cg::Color::green());
  EXPECT_EQ(v->layer()->cornerRadius(), 3);
  EXPECT_TRUE(v->clipsToBounds());

  auto b = KORDWEN::GetUIButton_X(5, 6, 70, 30);
  EXPECT_EQ(b->frame(), cg::Rect(5, 6, 70, 30));
  EXPECT_EQ(b->backgroundColor(), cg::Color::clear());
  EXPECT_EQ(b->titleForState(ui::ControlStateNormal), std::string());
  EXPECT_TRUE(b->clipsToBounds());
  EXPECT_TRUE(b->isUserInteractionEnabled());

  auto iv = KORDWEN::GetUIImageView_X(0, 0, 40, 40, 20);
  EXPECT_EQ(iv->contentMode(), ui::ContentMode::ScaleAspectFill);
  EXPECT_EQ(iv->layer()->cornerRadius(), 20);
  EXPECT_TRUE(iv->clipsToBounds());
  EXPECT_TRUE(iv->isUserInteractionEnabled());

  auto td = std::make_shared<KordwenTableDelegate>();
  // The first pair is written out in full because it fixes the element type of the list; the bare
  // braces after it convert to that type. Style 1 is grouped, and an unknown number such as 7
  // becomes plain.
  for (auto [style, expected] : {std::pair{int64_t{0}, ui::TableViewStyle::Plain}, {1, ui::TableViewStyle::Grouped},
                                 {7, ui::TableViewStyle::Plain}}) {
    auto t = KORDWEN::GetUITableView_X(0, 0, 375, 600, style, td);
    EXPECT_EQ(t->style(), expected);
    EXPECT_EQ(t->separatorStyle, ui::TableViewCellSeparatorStyle::None);
    EXPECT_EQ(t->backgroundColor(), cg::Color::clear());
    // One object is passed once and has to arrive in both roles, which is why the factory needs a
    // type that is delegate and data source together.
    EXPECT_EQ(t->tableDelegate(), td);
    EXPECT_EQ(t->dataSource(), td);
  }

  auto cd = std::make_shared<KordwenCollectionDelegate>();
  // The last six arguments are the four insets, then the line spacing, then the spacing between
  // items. Their values 1 to 6 are distinct, so a swapped pair fails one of the checks below.
  auto cv = KORDWEN::GetUICollectionView_X(0, 0, 375, 200, cg::Color::white(), cd, 1, 2, 3, 4, 5, 6);
  const auto& layout = cv->collectionViewLayout();
  EXPECT_EQ(layout.sectionInset, (cg::EdgeInsets{1, 2, 3, 4}));
  EXPECT_EQ(layout.minimumLineSpacing, 5);
  EXPECT_EQ(layout.minimumInteritemSpacing, 6);
  EXPECT_EQ(layout.headerReferenceSize, cg::Size(0, 0));
  EXPECT_EQ(layout.footerReferenceSize, cg::Size(0, 0));
  EXPECT_EQ(cv->flowDelegate(), cd);
}

TEST(KORDWEN, ScrollViewFlagsInOrder) {
  struct Case {
    bool lock, bounces, paging, scroll, h, v;
  };
  // Neighbouring flags differ within each row, and the second row is the first one inverted. Two
  // neighbours swapped in the long argument list fail, and so does a flag that is ignored and
  // keeps one fixed value.
  const Case cases[] = {{true, false, true, false, true, false}, {false, true, false, true, false, true}};
  for (const auto& c : cases) {
    auto plain = KORDWEN::GetScrollView_X(0, 0, 375, 500, cg::Color::white(), 750, 500, {}, c.lock, c.bounces,
                                          c.paging, c.scroll, c.h, c.v);
    auto paged = KORDWEN::GetZScrollView_X(0, 0, 375, 500, cg::Color::white(), 750, 500, {}, c.lock, c.bounces,
                                           c.paging, c.scroll, c.h, c.v);
    EXPECT_EQ(plain->className(), "UIScrollView");
    EXPECT_EQ(paged->className(), "ZUIScrollView");
    // Both views are brought to the base pointer so that one set of checks covers the two
    // factories. The raw pointers own nothing; plain and paged keep the views alive through the
    // loop.
    for (ui::ScrollView* s : {static_cast<ui::ScrollView*>(plain.get()), static_cast<ui::ScrollView*>(paged.get())}) {
      EXPECT_EQ(s->contentSize(), cg::Size(750, 500));
      EXPECT_EQ(s->directionalLockEnabled, c.lock);
      EXPECT_EQ(s->bounces, c.bounces);
      EXPECT_EQ(s->pagingEnabled, c.paging);
      EXPECT_EQ(s->isScrollEnabled(), c.scroll);
      EXPECT_EQ(s->showsHorizontalScrollIndicator, c.h);
      EXPECT_EQ(s->showsVerticalScrollIndicator, c.v);
    }
  }
}

TEST(KORDWEN, ImagesFromTheModuleBundleByName) {
  // The file secret.png lies beside the image bundle, not in it. The name "../secret" therefore
  // points at a picture that exists and decodes, and getting null for it shows that the name was
  // refused, not that the file was absent.
  NewsTestBundle bundle({
      {"ZRLImageBundle.bundle/noBangData@2x.png", kordwenPng(cg::Color::red(), {20, 10}, 2)},
      {"ZRLImageBundle.bundle/zixuan_icon4.png", kordwenPng(cg::Color::blue(), {8, 8}, 1)},
      {"ZRLImageBundle.bundle/返回.png", kordwenPng(cg::Color::white(), {12, 12}, 1)},
      {"ZRLImageBundle.bundle/broken.png", "not a picture"},
      {"ZRLImageBundle.bundle/1.8_mark@2x.png", kordwenPng(cg::Color::green(), {14, 14}, 2)},
      {"secret.png", kordwenPng(cg::Color::black(), {4, 4}, 1)},
  });
  struct Case {
    const char* bundle;
    const char* name;
    bool found;
    double width;
  };
  // The width is in points, so the @2x pictures report 20 and 14 although their files hold twice
  // as many pixels. A file that is there but does not decode gives null, just like one that is
  // absent.
  const Case cases[] = {
      {"ZRLImageBundle", "noBangData", true, 20},
      {"ZRLImageBundle", "zixuan_icon4", true, 8},
      {"ZRLImageBundle", "zixuan_icon4.png", true, 8},
      {"ZRLImageBundle", "zixuan_icon4.jpg", false, 0},  // a picture ending is taken as written
      {"ZRLImageBundle", "1.8_mark", true, 14},          // the dot begins no ending
      {"ZRLImageBundle", "返回", true, 12},
      {"ZRLImageBundle", "missing", false, 0},
      {"ZRLImageBundle", "broken", false, 0},
      {"ZRLImageBundle", "", false, 0},
      {"ZRLImageBundle", "../secret", false, 0},
      {"OtherBundle", "noBangData", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = KORDWEN::Bundle_GetImage_BundleName(c.bundle, c.name);
    ASSERT_EQ(image != nullptr, c.found);
    if (image) {
      EXPECT_EQ(image->size().width, c.width);
    }
  }
  // The bundle is asked for without its ending, and the last part of the path shows that the
  // lookup added it. An unknown bundle gives null instead of falling back to the main one.
  auto b = KORDWEN::Bundle_GetXIBBundle_BundleName("ZRLImageBundle");
  ASSERT_TRUE(b);
  EXPECT_EQ(fs::path(b->bundlePath()).filename(), "ZRLImageBundle.bundle");
  EXPECT_FALSE(KORDWEN::Bundle_GetXIBBundle_BundleName("OtherBundle"));
}

TEST(KORDWEN, SandboxFolders) {
  // Types 1 to 4 each have a folder of their own. Any other number tried, below, between or above
  // them (-1, 0 and 5), gives Documents, so a wrong type still yields a usable path.
  const std::pair<int64_t, std::string> cases[] = {
      {1, ns::libraryDirectory()},   {2, ns::cachesDirectory()},   {3, ns::temporaryDirectory()},
      {4, ns::homeDirectory()},      {0, ns::documentsDirectory()}, {5, ns::documentsDirectory()},
      {-1, ns::documentsDirectory()},
  };
  for (const auto& [type, path] : cases) EXPECT_EQ(KORDWEN::SandBox_GetDirectory_WithType(type), path) << type;
}

TEST(KORDWEN, UserDefaultsMissingIsEmptyTextAndWritesGoOutAtOnce) {
  // An absent key reads as empty text, not as a null value, so a caller cannot tell it from a
  // stored empty text. The typed getters give false or zero in the same way.
  EXPECT_EQ(KORDWEN::NSUserDefaults_GetObject_ForKey("ZK_SaveUIDKey"), ns::Value(""));
  EXPECT_FALSE(KORDWEN::NSUserDefaults_GetBool_ForKey("b"));
  EXPECT_EQ(KORDWEN::NSUserDefaults_GetInteger_ForKey("i"), 0);
  EXPECT_EQ(KORDWEN::NSUserDefaults_GetFloat_ForKey("d"), 0);

  EXPECT_TRUE(KORDWEN::NSUserDefaults_SetObject_WithObject("u42", "ZK_SaveUIDKey"));
  EXPECT_TRUE(KORDWEN::NSUserDefaults_SetBOOL_WithBOOL(true, "b"));
  EXPECT_TRUE(KORDWEN::NSUserDefaults_SetInteger_WithInteger(-7, "i"));
  // The value 2.5 has an exact form in both float and double, so the exact comparison below holds
  // whichever width it passes through on the way.
  EXPECT_TRUE(KORDWEN::NSUserDefaults_SetDouble_WithFloat(2.5, "d"));
  EXPECT_EQ(KORDWEN::NSUserDefaults_GetObject_ForKey("ZK_SaveUIDKey"), ns::Value("u42"));
  EXPECT_TRUE(KORDWEN::NSUserDefaults_GetBool_ForKey("b"));
  EXPECT_EQ(KORDWEN::NSUserDefaults_GetInteger_ForKey("i"), -7);
  EXPECT_EQ(KORDWEN::NSUserDefaults_GetFloat_ForKey("d"), 2.5);

  // What another process reads from the file now.
  ns::UserDefaults fresh(ns::UserDefaults::standardUserDefaults()->suiteName());
  EXPECT_EQ(fresh.objectForKey("ZK_SaveUIDKey"), ns::Value("u42"));
  EXPECT_EQ(fresh.integerForKey("i"), -7);

  // No property-list form: refused, nothing stored.
  EXPECT_FALSE(KORDWEN::NSUserDefaults_SetObject_WithObject(ns::Value(std::make_shared<searchModel>()), "obj"));
  EXPECT_EQ(KORDWEN::NSUserDefaults_GetObject_ForKey("obj"), ns::Value(""));
}

TEST(KORDWEN, PlistNamesEndInPlistInsideDocuments) {
  const ns::Dictionary quotes{{"code", "600000"}, {"n", 3}};
  ASSERT_TRUE(KORDWEN::Plist_SetDictionaryToFile_WithDictionary(quotes, "quotes"));
  EXPECT_TRUE(fs::exists(fs::path(ns::documentsDirectory()) / "quotes.plist"));
  // The ending is added just when it is not there yet, so "quotes" and "quotes.plist" name one
  // file. The second write replaces the first as a whole: the read below finds the new code, and
  // the key n is gone.
  ASSERT_TRUE(KORDWEN::Plist_SetDictionaryToFile_WithDictionary(ns::Dictionary{{"code", "000001"}}, "quotes.plist"));
  EXPECT_FALSE(fs::exists(fs::path(ns::documentsDirectory()) / "quotes.plist.plist"));
  EXPECT_EQ(KORDWEN::Plist_GetDictionaryFromFile_WithFileName("quotes"), (ns::Dictionary{{"code", "000001"}}));
  // A file whose root is of the other kind reads as no value, not as an empty container, and so
  // does an absent file. Callers have to test the optional before using it.
  EXPECT_EQ(KORDWEN::Plist_GetArrayFromFile_WithFileName("quotes"), std::nullopt);

  ASSERT_TRUE(KORDWEN::Plist_SetArrayToFile_WithArray(ns::Array{"a", 1}, "rows"));
  EXPECT_EQ(KORDWEN::Plist_GetArrayFromFile_WithFileName("rows.plist"), (ns::Array{"a", 1}));
  EXPECT_EQ(KORDWEN::Plist_GetDictionaryFromFile_WithFileName("rows"), std::nullopt);
  EXPECT_EQ(KORDWEN::Plist_GetDictionaryFromFile_WithFileName("absent"), std::nullopt);
  // The platform's property list: XML, which Python reads.
  if (newsHavePython()) {
    std::string path = (fs::path(ns::documentsDirectory()) / "rows.plist").string();
    // The path is put in single quotes for the shell. The printed form shows that the types
    // survive as well as the values: 'a' is text and 1 is a number. The line break comes from
    // Python's print.
    EXPECT_EQ(newsRun("python3 -c \"import plistlib,sys; print(plistlib.load(open(sys.argv[1],'rb')))\" '" + path + "'"),
              "['a', 1]\n");
  }
}

TEST(KORDWEN, FileNamesThatWouldLeaveDocumentsAreRefused) {
  // The last name needs its explicit length of 3: built from the literal alone it would stop at
  // the zero byte and become "a", a valid name. The name "x..y" would stay inside the folder, but
  // two dots in a row are refused wherever they stand.
  const std::string names[] = {"../escape", "a/b", "..", "x..y", "/tmp/abs", "", std::string("a\0b", 3)};
  const auto outside = fs::path(ns::homeDirectory());
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(KORDWEN::documentsFilePath(name, ".plist"));
    EXPECT_FALSE(KORDWEN::Plist_SetDictionaryToFile_WithDictionary(ns::Dictionary{{"k", 1}}, name));
    EXPECT_FALSE(KORDWEN::Plist_SetArrayToFile_WithArray(ns::Array{1}, name));
    EXPECT_FALSE(KORDWEN::Archiver_SetObjectToFile_WithObject(ns::Value(1), name));
    // A read with a refused name looks the same to the caller as a read of an absent file: no
    // value.
    EXPECT_EQ(KORDWEN::Plist_GetDictionaryFromFile_WithFileName(name), std::nullopt);
    EXPECT_EQ(KORDWEN::Archiver_GetObjectFromFile_WithFileName(name), std::nullopt);
  }
  // A file planted next to Documents stays unread.
  ASSERT_TRUE(ns::writePlistFile((outside / "escape.plist").string(), ns::Value(ns::Dictionary{{"k", 1}})));
  // The planted file is a valid dictionary at the very place this name would lead to, so an empty
  // answer can come just from the refusal of the name.
  EXPECT_EQ(KORDWEN::Plist_GetDictionaryFromFile_WithFileName("../escape"), std::nullopt);
  // This is where the archive writer would have put its file for "../escape" in the loop above.
  EXPECT_FALSE(fs::exists(outside / "escape.data"));
  EXPECT_FALSE(fs::exists(outside / "tmp"));
  EXPECT_EQ(KORDWEN::documentsFilePath("ok name", ".data"), ns::documentsDirectory() + "/ok name.data");
  // A name made of nothing but the ending counts as already having it and is not doubled. The line
  // above shows that a space inside a name is allowed.
  EXPECT_EQ(KORDWEN::documentsFilePath(".plist", ".plist"), ns::documentsDirectory() + "/.plist");
}

TEST(KORDWEN, DoubleArchiveRoundTrip) {
  auto topic = std::make_shared<ZNewsModel>();
  topic->setID("T1");
  topic->setTitle("新能源");
  topic->setIsAdd(true);
  auto row = std::make_shared<searchModel>();
  row->setCode("600000");
  // The list mixes two model classes with a dictionary that holds a null, so the round trip has to
  // keep the class of each object, the order, and a key whose value is null.
  const ns::Value list(ns::Array{ns::Value(topic), ns::Value(row), ns::Value(ns::Dictionary{{"k", ns::Value()}})});
  ASSERT_TRUE(KORDWEN::Archiver_SetObjectToFile_WithObject(list, "list"));
  EXPECT_TRUE(fs::exists(fs::path(ns::documentsDirectory()) / "list.data"));
  // Writer and readers share the naming rule: the file saved as "list" is found with or without
  // its ending.
  for (const char* name : {"list", "list.data"}) {
    SCOPED_TRACE(name);
    auto back = KORDWEN::Archiver_GetObjectFromFile_WithFileName(name);
    ASSERT_TRUE(back && back->isArray());
    ASSERT_EQ(back->array().size(), 3u);
    auto t = back->array()[0].objectAs<ZNewsModel>();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ID(), "T1");
    EXPECT_EQ(t->title(), "新能源");
    EXPECT_TRUE(t->isAdd());
    auto r = back->array()[1].objectAs<searchModel>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code(), "600000");
    EXPECT_EQ(back->array()[2], ns::Value(ns::Dictionary{{"k", ns::Value()}}));
  }
  // The outer level holds the inner archive as a data block.
  auto outer = KORDWEN::Archiver_NSDataToNSObject_WithData(
      *ns::FileManager::contentsAtPath(ns::documentsDirectory() + "/list.data"));
  ASSERT_TRUE(outer && outer->isData());
  // Decoding the block a second time gives the list itself, which shows that there are exactly two
  // levels.
  EXPECT_EQ(KORDWEN::Archiver_NSDataToNSObject_WithData(outer->data())->array().size(), 3u);

  // A file of one level is not readable by the pair.
  auto once = KORDWEN::Archiver_NSObjectToNSData_WithObject(list);
  ASSERT_TRUE(once);
  ASSERT_TRUE(ns::writeFile(ns::documentsDirectory() + "/once.data", *once));
  // The first decoding of this file succeeds but yields the array, not a data block, so the pair
  // has nothing to decode at the second level and returns no value.
  EXPECT_EQ(KORDWEN::Archiver_GetObjectFromFile_WithFileName("once"), std::nullopt);
  EXPECT_EQ(KORDWEN::Archiver_GetObjectFromFile_WithFileName("absent"), std::nullopt);
  // Nothing without an archive form.
  EXPECT_FALSE(KORDWEN::Archiver_SetObjectToFile_WithObject(ns::Value(std::make_shared<ns::Object>()), "foreign"));
}

// Damaged files and files of another kind read back as nothing or as a value, never a
// crash: truncations, bit flips and byte runs of valid archives and property lists, and
// random bytes.
TEST(KORDWEN, ReadersOnDamagedFiles) {
  std::vector<ns::Value> objects;
  {
    auto m = std::make_shared<ZNewsModel>();
    m->setTitle("x");
    m->setCell_H(12.5);
    auto s = std::make_shared<searchModel>();
    s->setIsAdd(true);
    // Between them the three values cover a single object, an object inside an array with a number
    // and a text, and a dictionary with a nested null and raw bytes, so that the damage below can
    // land in each of these forms.
    objects = {ns::Value(m), ns::Value(ns::Array{ns::Value(s), ns::Value(1.5), ns::Value("t")}),
               ns::Value(ns::Dictionary{{"a", ns::Array{ns::Value(), ns::Value(ns::Data{1, 2})}}})};
  }
  // Each object gives two seeds, its double archive and its inner one. With one XML and one binary
  // property list that makes 3 * 2 + 2 = 8 starting points.
  std::vector<std::string> seeds;
  for (const auto& o : objects) {
    auto inner = KORDWEN::Archiver_NSObjectToNSData_WithObject(o);
    ASSERT_TRUE(inner);
    auto outer = KORDWEN::Archiver_NSObjectToNSData_WithObject(ns::Value(*inner));
    ASSERT_TRUE(outer);
    seeds.emplace_back(outer->begin(), outer->end());
    seeds.emplace_back(inner->begin(), inner->end());
  }
  seeds.push_back(*ns::plistToXml(ns::Value(ns::Dictionary{{"k", ns::Array{1, "2"}}})));
  {
    auto bin = *ns::plistToBinary(ns::Value(ns::Array{ns::Dictionary{{"k", 1}}, "s"}));
    seeds.emplace_back(bin.begin(), bin.end());
  }
  // The generator starts from a fixed seed, so its draws are the same on each run and a failing
  // case can be reproduced. Adding or removing a draw in the loop changes all the cases after it.
  std::mt19937 rng(20160705);
  const std::string path = ns::documentsDirectory() + "/fuzz";
  int runs = 0;
  for (int i = 0; i < 2000; ++i) {
    std::string bytes = seeds[rng() % seeds.size()];
    switch (rng() % 4) {
      // The modulus is one more than the size, so a seed of 10 bytes is cut to anything from 0 to
      // 10: both the empty input and the untouched seed can occur.
      case 0: bytes.resize(rng() % (bytes.size() + 1)); break;
      case 1:
        // The limit is drawn anew before each pass. It is at least 1 and at most 8, so one bit is
        // flipped at the least and eight at the most.
        for (int k = 0; k < 1 + static_cast<int>(rng() % 8) && !bytes.empty(); ++k)
          bytes[rng() % bytes.size()] ^= static_cast<char>(1u << (rng() % 8));
        break;
      case 2:
        if (!bytes.empty()) {
          size_t at = rng() % bytes.size();
          // The run taken out is limited to what is left: with 2 bytes after the position and 6
          // drawn, 2 go. The length put in is drawn separately, so the input can grow or shrink,
          // which shifts whatever lies behind it and upsets stored lengths and offsets.
          bytes.replace(at, std::min<size_t>(bytes.size() - at, 1 + rng() % 6), std::string(1 + rng() % 6, static_cast<char>(rng())));
        }
        break;
      default:
        // Pure noise of 0 to 199 bytes, with nothing left of the seed.
        bytes.assign(rng() % 200, '\0');
        for (auto& c : bytes) c = static_cast<char>(rng());
    }
    // The file readers on every 20th case (writing files costs far more than reading).
    if (i % 20 == 0) {
      // The same bytes go out under both endings, so the archive reader also meets property lists
      // and the property-list readers also meet archives. This happens for 2000 / 20 = 100 of the
      // cases.
      ASSERT_TRUE(ns::writeFile(path + ".data", bytes, false));
      ASSERT_TRUE(ns::writeFile(path + ".plist", bytes, false));
      auto object = KORDWEN::Archiver_GetObjectFromFile_WithFileName("fuzz");
      auto dict = KORDWEN::Plist_GetDictionaryFromFile_WithFileName("fuzz");
      auto array = KORDWEN::Plist_GetArrayFromFile_WithFileName("fuzz");
      // A file has one root, so it may read as a dictionary, as an array or as neither, but not as
      // both.
      EXPECT_FALSE(dict && array);
      (void)object;
    }
    ns::Data data(bytes.begin(), bytes.end());
    auto one = KORDWEN::Archiver_NSDataToNSObject_WithData(data);
    if (one && one->isObject()) {
      // Damage may change which class an archive names, but an object that does come out must
      // still be one that supports the coding interface.
      EXPECT_TRUE(one->objectAs<JQCoding>());
    }
    // When the outer level survived, the inner block is decoded too, the same two steps the file
    // reader takes, but in memory and for all the cases.
    if (one && one->isData()) (void)KORDWEN::Archiver_NSDataToNSObject_WithData(one->data());
    (void)ns::plistFromBytes(data);
    ++runs;
  }
  EXPECT_EQ(runs, 2000);
}

TEST(KORDWEN, ValueChecks) {
  struct Case {
    ns::Value v;
    bool array, dictionary;
  };
  // The checks ask for a container with something in it: an empty array or dictionary fails its
  // own check. Text that merely looks like an array is not parsed.
  const Case cases[] = {
      {ns::Value(), false, false},
      {ns::Value(ns::Array{}), false, false},
      {ns::Value(ns::Array{1}), true, false},
      {ns::Value(ns::Dictionary{}), false, false},
      {ns::Value(ns::Dictionary{{"k", 1}}), false, true},
      {ns::Value("[1]"), false, false},
      {ns::Value(0), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KORDWEN::IsNSArray(c.v), c.array) << c.v.description();
    EXPECT_EQ(KORDWEN::IsNSDictionary(c.v), c.dictionary) << c.v.description();
  }

  // The number 1234567890123 does not fit in 32 bits, so it comes out right just if the conversion
  // keeps the full width. The two null-like texts are what a null turns into when it is printed,
  // and they have to read as empty.
  const ns::Dictionary row{{"zero", 0},        {"n", 12.5},          {"s", "text"},   {"null", ns::Value()},
                           {"empty", ""},      {"nullText", "(null)"}, {"nsnull", "<null>"}, {"flag", true},
                           {"big", 1234567890123}};
  // Zero gives "0" and true gives "1": a value that is present but false is not taken for an
  // absent one.
  const std::pair<const char*, const char*> values[] = {
      {"zero", "0"},   {"n", "12.5"},      {"s", "text"},   {"null", ""},         {"missing", ""},
      {"empty", ""},   {"nullText", ""},   {"nsnull", ""},  {"flag", "1"},        {"big", "1234567890123"},
  };
  for (const auto& [key, text] : values) EXPECT_EQ(KORDWEN::GetValueWithDict(row, key), text) << key;
  EXPECT_EQ(KORDWEN::GetValueWithDict(ns::Value(row), "zero"), "0");
  // A value that is not a dictionary gives empty text, as an absent key does, so callers can pass
  // an unchecked reply.
  EXPECT_EQ(KORDWEN::GetValueWithDict(ns::Value(ns::Array{1}), "zero"), "");
  EXPECT_EQ(KORDWEN::GetValueWithDict(ns::Value(), "zero"), "");
}

TEST(KORDWEN, TimestampToHourAndMinute) {
  // The expected texts are local times and depend on what counts as today, so both the zone and
  // the current moment are pinned before anything is formatted.
  ns::setDeviceTimeZone("Asia/Shanghai");
  gcd::TestClockScope clock(newsMoment(2016, 7, 5, 10, 0, 0));
  // A stamp may come in milliseconds or in seconds. Three zeros turn the ten digits of seconds
  // into thirteen, and the cast to a whole number first keeps the decimals of a double out of the
  // text.
  auto ms = [](double s) { return std::to_string(static_cast<long long>(s)) + "000"; };
  auto sec = [](double s) { return std::to_string(static_cast<long long>(s)); };
  // A stamp from the current day shows the time alone, and another day puts month and day before
  // it. Text that is not a number reads as 0, the start of Unix time, which is 08:00 on the first
  // of January in a zone eight hours ahead of UTC.
  const std::pair<std::string, const char*> cases[] = {
      {ms(newsMoment(2016, 7, 5, 9, 5, 0)), "09:05"},
      {sec(newsMoment(2016, 7, 5, 0, 0, 0)), "00:00"},
      {ms(newsMoment(2016, 3, 7, 9, 5, 0)), "03-07 09:05"},
      {sec(newsMoment(2016, 7, 4, 23, 59, 0)), "07-04 23:59"},
      {sec(newsMoment(2015, 7, 5, 8, 0, 0)), "08:00"},  // month and day alone decide
      {"abc", "01-01 08:00"},
  };
  for (const auto& [stamp, text] : cases) EXPECT_EQ(KORDWEN::TimestampToHHMM(stamp), text) << stamp;
}

TEST(KORDWEN, RandomNumbers) {
  for (int i = 0; i < 50; ++i) EXPECT_EQ(KORDWEN::GetRandomNumber_From(3, 3), 3);
  std::set<int32_t> seen;
  // Both ends belong to the range. With even draws the chance that one given number is absent
  // after 600 tries is (5/6)^600, far too small to make the count of six below fail by accident.
  for (int i = 0; i < 600; ++i) {
    int32_t r = KORDWEN::GetRandomNumber_From(1, 6);
    ASSERT_GE(r, 1);
    ASSERT_LE(r, 6);
    seen.insert(r);
  }
  EXPECT_EQ(seen.size(), 6u);
  // The full 32-bit range (a width of 2^32) and from above to.
  for (int i = 0; i < 50; ++i) (void)KORDWEN::GetRandomNumber_From(INT32_MIN, INT32_MAX);
  for (int i = 0; i < 50; ++i) {
    // From -5 up to the largest value the range holds 2147483647 + 5 + 1 = 2147483653 numbers,
    // more than a signed 32-bit integer can count. A width computed in that type would overflow.
    int32_t r = KORDWEN::GetRandomNumber_From(-5, INT32_MAX);
    ASSERT_GE(r, -5);
  }
  // When from is greater than to, the answer is from itself, even at the two extremes of the type.
  EXPECT_EQ(KORDWEN::GetRandomNumber_From(9, 2), 9);
  EXPECT_EQ(KORDWEN::GetRandomNumber_From(INT32_MAX, INT32_MIN), INT32_MAX);
  for (int i = 0; i < 200; ++i) {
    int32_t r = KORDWEN::GetRandomNumber();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 999);
  }
}

TEST(KORDWEN, BadgeNeverBelowZero) {
  struct Step {
    int op;  // 0 set, 1 add one, 2 reduce one
    int64_t value;
    int64_t expected;
  };
  // The badge carries over from step to step, so the order matters: 3, 4, 3, then -5 is stored as
  // 0, and two reductions leave it there. The final add gives 1, which shows that no negative
  // count was kept behind the zero.
  const Step steps[] = {{0, 3, 3}, {1, 0, 4}, {2, 0, 3}, {0, -5, 0}, {2, 0, 0}, {2, 0, 0}, {1, 0, 1}};
  for (const auto& s : steps) {
    if (s.op == 0) KORDWEN::SetAppIconBadgeNum(s.value);
    if (s.op == 1) KORDWEN::SetAppIconBadgeNum_AddOne();
    if (s.op == 2) KORDWEN::SetAppIconBadgeNum_ReduceOne();
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), s.expected);
  }
}

TEST(KORDWEN, NetworkTypeFromTheDeviceFacts) {
  const std::pair<int32_t, int64_t> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {7, 7}};
  for (const auto& [code, expected] : cases) {
    // The init capture copies the code into the lambda under its own name, because before C++20 a
    // structured binding cannot be captured directly.
    dev::modifyFacts([code = code](dev::DeviceFacts& f) {
      f.dataNetworkType = code;
      f.statusBarHidden = false;
    });
    EXPECT_EQ(KORDWEN::GetNetType(), expected) << code;
  }
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.dataNetworkType = 5;
    f.statusBarHidden = true;
  });
  // With the status bar hidden the answer is 0 although the device reports type 5. This is why the
  // loop above sets the bar to visible for each code.
  EXPECT_EQ(KORDWEN::GetNetType(), 0);
}

TEST(KORDWEN, AppAndDeviceFacts) {
  {
    // The block ends this bundle's life before the next one is set up, so the bare bundle below is
    // not read together with this Info.plist.
    NewsTestBundle bundle({{"Info.plist", *ns::plistToXml(ns::Value(ns::Dictionary{
                                              {"CFBundleVersion", "3400"}, {"CFBundleDisplayName", "证券"}}))}});
    EXPECT_EQ(KORDWEN::APP_GetAppVersion(), "3400");
    EXPECT_EQ(KORDWEN::APP_GetAppName(), "证券");
  }
  {
    NewsTestBundle bare;
    // A key that is not there gives no value, unlike the user defaults above, which give empty
    // text.
    EXPECT_EQ(KORDWEN::APP_GetAppVersion(), std::nullopt);
    EXPECT_EQ(KORDWEN::APP_GetAppName(), std::nullopt);
  }
  // The version "12.4" is the telling case: compared as text it would sort before "8.0", so the
  // leading part has to be compared as a number. An empty version counts as older.
  const std::pair<const char*, bool> versions[] = {{"7.1.2", false}, {"8.0", true}, {"12.4", true}, {"", false}};
  for (const auto& [version, eight] : versions) {
    dev::modifyFacts([v = version](dev::DeviceFacts& f) { f.systemVersion = v; });
    EXPECT_EQ(KORDWEN::isSystemVersioniOS8(), eight) << version;
  }
  ui::setCurrentUserNotificationTypes(0);
  EXPECT_FALSE(KORDWEN::isAllowedNotification());
  ui::setCurrentUserNotificationTypes(4);
  EXPECT_TRUE(KORDWEN::isAllowedNotification());

  auto image = cg::Image::withColor(cg::Color::red(), {30, 10}, 1);
  // Orientation 0 returns the very same image, since the comparison is of pointers. Orientation 2
  // makes a new one with its sides exchanged, 30 by 10 becoming 10 by 30.
  EXPECT_EQ(KORDWEN::UIImage_FixOrientation(image, 0), image);
  auto turned = KORDWEN::UIImage_FixOrientation(image, 2);
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->size(), cg::Size(10, 30));
}

}  // namespace
