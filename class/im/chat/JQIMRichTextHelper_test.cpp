// The chat texts' rich text: links, mobile numbers and emoji of the shared builder, the
// finder's records, and the emoticon pictures by name.
#include "JQIMRichTextHelper.h"

#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "JQIMChatTestSupport_test.h"
#include "UIImageGIF2.h"
#include "device/Device.h"
#include "graphics/Image.h"
#include "kits/RichText.h"
#include "testing/kvx_test_images.h"
#include "ui/Controls.h"

namespace {

// Keeps what a tap reported.
class RtDelegate : public JQIMRichTextLableDelegate {
 public:
  void clickedOnLink(const std::string& text, int64_t kind) override { taps.emplace_back(text, kind); }
  std::vector<std::pair<std::string, int64_t>> taps;
};

// One highlighted run: its text and what tapping it reports.
struct RtRun {
  std::string text;
  // Stays -1 when the tap reports nothing, reports twice or reports another text; no expected run
  // has -1, so the comparison then fails.
  int64_t kind = -1;
  friend bool operator==(const RtRun&, const RtRun&) = default;
};

// Every highlighted run of the text, tapped in turn with the delegate in place.
std::vector<RtRun> rtRuns(const std::shared_ptr<JQIMRichTextHelper>& helper, const cg::AttributedString& text) {
  // The helper holds its delegate weakly, so this pointer must live through the loop; once the
  // function returns, the helper has no delegate again.
  auto delegate = std::make_shared<RtDelegate>();
  helper->setDelegate(delegate);
  std::vector<RtRun> runs;
  ui::View container;
  // Walks by position: one step where nothing is highlighted, and past the end of a run once it is
  // tapped, so a run is counted once.
  for (size_t i = 0; i < text.length();) {
    size_t at = 0, n = 0;
    auto h = kits::textHighlightAt(text, i, &at, &n);
    if (!h) {
      ++i;
      continue;
    }
    RtRun run{text.substring(at, n), -1};
    delegate->taps.clear();
    if (h->tapAction) h->tapAction(container, text, at, n, cg::Rect());
    if (delegate->taps.size() == 1 && delegate->taps[0].first == run.text) run.kind = delegate->taps[0].second;
    runs.push_back(run);
    i = at + n;
  }
  return runs;
}

std::string rtFileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string rtGif(int frames) {
  std::vector<std::vector<uint8_t>> f;
  std::vector<int> delays;
  for (int i = 0; i < frames; ++i) {
    f.push_back(std::vector<uint8_t>(4 * 4, static_cast<uint8_t>(i % 4)));
    delays.push_back(10);
  }
  auto bytes = kvx::testing::makeGif(4, 4, f, delays);
  return std::string(bytes.begin(), bytes.end());
}

TEST(JQIMRichTextLinks, WebLinksAndMobileNumbersAsTappableRuns) {
  jqimsb::Bundle bundle;
  auto helper = JQIMRichTextHelper::shareInstance();
  struct Case {
    std::string text;
    std::vector<RtRun> runs;
  };
  // The number cases sit on the edges of the mobile pattern: after 14 it takes 5 and 7 but not 6,
  // after 15 it leaves out 4, after 17 it takes 0 and 6 to 8 but not 1, and 12 is no prefix at
  // all. The landline is found as a candidate, 3 digits, a dash and 8 digits, and then turned away
  // by the mobile test. The bare host has neither a scheme nor www, so no pattern takes it.
  const std::vector<Case> cases = {
      {"看 http://www.kvx.test/a?b=1 和 www.kvx.test 吧", {{"http://www.kvx.test/a?b=1", 1}, {"www.kvx.test", 1}}},
      {"https://kvx.test:8080/p/q.html", {{"https://kvx.test:8080/p/q.html", 1}}},
      {"ftp://files.kvx.test", {{"ftp://files.kvx.test", 1}}},
      {"kvx.test 不算", {}},
      {"打 13812345678 找我", {{"13812345678", 0}}},
      {"14512345678", {{"14512345678", 0}}},
      {"14712345678", {{"14712345678", 0}}},
      {"14612345678", {}},
      {"15412345678", {}},
      {"15512345678", {{"15512345678", 0}}},
      {"17012345678", {{"17012345678", 0}}},
      {"17112345678", {}},
      {"17612345678", {{"17612345678", 0}}},
      {"17712345678", {{"17712345678", 0}}},
      {"17812345678", {{"17812345678", 0}}},
      {"18812345678", {{"18812345678", 0}}},
      {"12345678901", {}},
      {"座机 010-12345678", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    auto text = helper->processCommentContent(c.text, std::nullopt);
    EXPECT_EQ(text->string(), c.text);
    EXPECT_EQ(rtRuns(helper, *text), c.runs) << c.text;
  }
  // Coloured as links.
  auto text = helper->processCommentContent("www.kvx.test", std::nullopt);
  // The default style is clear text, so this colour can only come from the highlight.
  EXPECT_EQ(text->attributesAt(0).foregroundColor, JQIMRichTextHelper::linkColor());
  size_t at = 0, n = 0;
  auto h = kits::textHighlightAt(*text, 0, &at, &n);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->pressedBackgroundColor, JQIMRichTextHelper::linkPressedColor());
  EXPECT_TRUE(JQIMRichTextHelper::isMobileNumber("13912345678"));
  EXPECT_FALSE(JQIMRichTextHelper::isMobileNumber(" 13912345678"));
}

TEST(JQIMRichTextLinks, ATapWithoutADelegateIsDropped) {
  jqimsb::Bundle bundle;
  auto helper = JQIMRichTextHelper::shareInstance();
  auto text = helper->processCommentContent("www.kvx.test", std::nullopt);
  {
    // The delegate went away before the tap.
    auto gone = std::make_shared<RtDelegate>();
    // The helper takes only a weak reference, so the end of this block destroys the delegate and
    // leaves the helper with nothing to call.
    helper->setDelegate(gone);
  }
  jqimct::LogLines log;
  auto h = kits::textHighlightAt(*text, 0);
  ASSERT_TRUE(h);
  ui::View container;
  h->tapAction(container, *text, 0, text->length(), cg::Rect());
  EXPECT_EQ(log.count("点击事件被丢弃"), 1);
}

TEST(JQIMRichTextLinks, APatternThatDoesNotCompileIsLoggedAndLeavesTheText) {
  jqimsb::Bundle bundle;
  // A builder of its own, so the broken patterns do not reach the shared one that other tests use.
  // It is held by a shared pointer because the tap handlers find it through weak_from_this.
  auto helper = std::make_shared<JQIMRichTextHelper>();
  struct Case {
    const char* pass;
    JQIMRichTextHelper::Patterns patterns;
  };
  auto p = JQIMRichTextHelper::defaultPatterns();
  std::vector<Case> cases;
  for (const char* pass : {"http", "phone", "emoji"}) {
    // A fresh copy for each case, so just one pattern is broken at a time; the mobile pattern
    // stays whole, which the phone pass needs for its second test.
    auto q = p;
    (std::string(pass) == "http" ? q.http : std::string(pass) == "phone" ? q.phoneCandidate : q.emoji) = "([a-";
    cases.push_back({pass, q});
  }
  for (const auto& c : cases) {
    helper->setPatternsForTesting(c.patterns);
    jqimct::LogLines log;
    auto text = helper->processCommentContent("www.kvx.test 13812345678 [@emoji_1.gif]", std::nullopt);
    EXPECT_EQ(log.count("正则创建失败！"), 1) << c.pass;
    EXPECT_EQ(log.count("error = "), 1) << c.pass;
    // The other passes still ran.
    EXPECT_EQ(rtRuns(helper, *text).size(), std::string(c.pass) == "emoji" ? 2u : 1u) << c.pass;
    // The text holds one web link, one number and one known code. Without the web or the phone
    // pattern, one run and the picture are left; without the emoji pattern, both runs are left and
    // no picture.
    EXPECT_EQ(text->attachments().size(), std::string(c.pass) == "emoji" ? 0u : 1u) << c.pass;
  }
}

TEST(JQIMRichTextStyle, NoStyleIsFont15ClearWithLineSpacing4) {
  jqimsb::Bundle bundle;
  auto helper = JQIMRichTextHelper::shareInstance();
  auto plain = helper->processCommentContent("字", std::nullopt);
  const cg::TextAttributes a = plain->attributesAt(0);
  ASSERT_TRUE(a.font);
  EXPECT_EQ(a.font->pointSize(), 15);
  EXPECT_EQ(a.foregroundColor, cg::Color::clear());
  EXPECT_EQ(plain->paragraphStyle().lineSpacing, 4);
  JQIMTextStyle style;
  style.attributes.font = cg::Font::systemFont(20);
  style.attributes.foregroundColor = cg::Color::white();
  style.paragraph.lineSpacing = 1;
  auto styled = helper->processCommentContent("字", style);
  EXPECT_EQ(styled->attributesAt(0).font->pointSize(), 20);
  EXPECT_EQ(styled->attributesAt(0).foregroundColor, cg::Color::white());
  EXPECT_EQ(styled->paragraphStyle().lineSpacing, 1);
}

TEST(JQIMRichTextEmoji, KnownCodesBecome23PointPicturesOthersStayText) {
  jqimsb::Bundle bundle;
  auto helper = JQIMRichTextHelper::shareInstance();
  ASSERT_EQ(helper->ImageData().size(), 20u);
  struct Case {
    std::string text;
    std::string left;         // the text with each attachment as U+FFFC
    size_t attachments;
  };
  const std::string obj = "\xEF\xBF\xBC";
  // Three codes in a row check that replacing one does not misplace the others. The pattern finds
  // [@emoji_99.gif] and [@nope], but the table lacks them, so they stay; [emoji_1.gif] has no @
  // and is not even found.
  const std::vector<Case> cases = {
      {"好[@emoji_1.gif]", "好" + obj, 1},
      {"[@emoji_1.gif][@emoji_2.gif][@emoji_20.gif]", obj + obj + obj, 3},
      {"[@emoji_99.gif] 不认识", "[@emoji_99.gif] 不认识", 0},
      {"[@emoji_1.gif] [@nope] [@emoji_3.gif]", obj + " [@nope] " + obj, 2},
      {"[emoji_1.gif]", "[emoji_1.gif]", 0},
  };
  for (const auto& c : cases) {
    auto text = helper->processCommentContent(c.text, std::nullopt);
    EXPECT_EQ(text->string(), c.left) << c.text;
    auto atts = text->attachments();
    ASSERT_EQ(atts.size(), c.attachments) << c.text;
    for (const auto& [at, att] : atts) {
      auto view = kits::attachmentContentView(*att);
      ASSERT_TRUE(view) << c.text;
      EXPECT_EQ(view->frame().size, cg::Size(23, 23)) << c.text;
      auto image = std::dynamic_pointer_cast<ui::ImageView>(view);
      ASSERT_TRUE(image && image->image()) << c.text;
      // The shipped faces move.
      EXPECT_GT(image->image()->frames().size(), 1u) << c.text;
      EXPECT_TRUE(image->isAnimating()) << c.text;
    }
  }
  // A link next to an emoji keeps its run where it now lies.
  auto mixed = helper->processCommentContent("[@emoji_1.gif]www.kvx.test", std::nullopt);
  // The code shrinks from 14 characters to one, so the link that started at 14 now starts at 1;
  // its run has to follow, and the tap has to report the link's own text from there.
  EXPECT_EQ(rtRuns(helper, *mixed), (std::vector<RtRun>{{"www.kvx.test", 1}}));
}

TEST(JQIMRichTextOutside, MarkupAndEntitiesAreShownAsWritten) {
  jqimsb::Bundle bundle;
  auto helper = JQIMRichTextHelper::shareInstance();
  // Markup, entities, a file reference and format specifiers, none of which matches a pattern. The
  // last one holds a backslash followed by u0000 as plain characters, not a null character.
  for (const std::string text : {"<b>x</b>", "&amp; &lt;i&gt;", "<img src=\"file:///etc/passwd\">", "%s%n\\u0000"}) {
    auto built = helper->processCommentContent(text, std::nullopt);
    EXPECT_EQ(built->string(), text);
    EXPECT_TRUE(built->attachments().empty()) << text;
    const cg::TextAttributes a = built->attributesAt(0);
    EXPECT_NE(a.underline, std::optional<bool>(true)) << text;
  }
}

TEST(JQIMRichTextOutside, CodesShapedLikePathsReadNoFile) {
  // Pictures outside the application's folder, and table values that try to reach them.
  jqimsb::Bundle bundle(jqimsb::Assets{});
  // The only picture in this bundle, so a code becomes a picture only when its value comes down to
  // the name "1".
  bundle.copyShipped("1@2x.png");
  // Bytes of a real picture, so a file read from outside would load and show up as an attachment;
  // with junk bytes the cases would pass for the wrong reason.
  const std::string face = rtFileBytes(kvx::testing::sourceDir() / "resources/JQIMSDKAssets.bundle/1@2x.png");
  for (const char* name : {"outside@2x.png", "outside.png", "outside.gif"})
    std::ofstream(kvx::testing::appHome() / name, std::ios::binary) << face;
  bundle.put("JQIMEmotion.json", R"({"emotion": {"[@emoji_1.gif]": "1.gif", "[@../outside]": "../outside.png",
      "[@emoji_2.gif]": "../../outside.gif", "[@emoji_3.gif]": "/etc/passwd", "[@emoji_4.gif]": 7,
      "[@emoji_5.gif]": ".hidden.gif"}})");
  // The table is read when a builder is made, so one made earlier would not know the table just
  // written.
  JQIMRichTextHelper::resetForTests();
  auto helper = JQIMRichTextHelper::shareInstance();
  // A number is no file name.
  EXPECT_EQ(helper->ImageData().count("[@emoji_4.gif]"), 0u);
  struct Case {
    std::string text;
    size_t attachments;
  };
  // One value leads to a picture in the bundle, the others to none: "../../outside.gif" comes down
  // to "outside" and "/etc/passwd" to "passwd", neither of them in the bundle; the number was not
  // taken into the table; and ".hidden.gif" is cut at its first dot to an empty name.
  const std::vector<Case> cases = {
      {"[@emoji_1.gif]", 1},
      // "../outside" is no code of the pattern, and the value's base name "outside" is not in the bundle.
      {"[@../outside]", 0},
      {"[@emoji_2.gif]", 0},
      {"[@emoji_3.gif]", 0},
      {"[@emoji_4.gif]", 0},
      {"[@emoji_5.gif]", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(helper->processCommentContent(c.text, std::nullopt)->attachments().size(), c.attachments) << c.text;
  // The base name, inside the bundle, even for a value with folders.
  EXPECT_TRUE(helper->getImageWithRangeString("faces/1.gif"));
  EXPECT_FALSE(helper->getImageWithRangeString("../outside.png"));
  EXPECT_FALSE(helper->getImageWithRangeString(""));
}

// --- the finder ---

TEST(JQIMAttributedLabelURLFinder, RecordsEveryLinkWhereItLies) {
  struct Case {
    std::string text;
    std::vector<std::pair<std::string, int64_t>> links;  // data, type
    std::string shown;                                   // the text afterwards
  };
  // The finder takes http and https only, so the www and ftp texts that the builder would
  // highlight stay unmarked here. Web links are recorded in a pass before the numbers, so they
  // come first in the list. In the text with two mobile numbers, the second record is right only
  // if the break before the first is counted.
  const std::vector<Case> cases = {
      {"", {}, ""},
      {"没有链接", {}, "没有链接"},
      {"http://kvx.test/a", {{"http://kvx.test/a", 0}}, "http://kvx.test/a"},
      {"看 https://kvx.test/a 和 http://b.kvx.test 吧",
       {{"https://kvx.test/a", 0}, {"http://b.kvx.test", 0}},
       "看 \nhttps://kvx.test/a 和 \nhttp://b.kvx.test 吧"},
      {"www.kvx.test 只认协议", {}, "www.kvx.test 只认协议"},
      {"ftp://kvx.test/x", {}, "ftp://kvx.test/x"},
      {"电话13812345678或13912345678", {{"13812345678", 1}, {"13912345678", 1}}, "电话\n13812345678或\n13912345678"},
      {"座机 010-12345678", {}, "座机 010-12345678"},
      {"http://kvx.test 再打 13812345678", {{"http://kvx.test", 0}, {"13812345678", 1}},
       "http://kvx.test 再打 \n13812345678"},
  };
  for (const auto& c : cases) {
    cg::AttributedString text(c.text);
    auto found = JQIMAttributedLabelURL::detectLinks(text);
    EXPECT_EQ(text.string(), c.shown) << c.text;
    if (c.text.empty()) {
      // An empty text gives no list at all, unlike a text without links, which gives an empty one;
      // the checks below would also read its first character.
      EXPECT_FALSE(found);
      continue;
    }
    ASSERT_TRUE(found) << c.text;
    ASSERT_EQ(found->size(), c.links.size()) << c.text;
    for (size_t i = 0; i < c.links.size(); ++i) {
      const auto& r = (*found)[i];
      EXPECT_EQ(r->linkData(), c.links[i].first) << c.text;
      EXPECT_EQ(r->type(), c.links[i].second) << c.text;
      // The record's range is where the link lies in the text as returned, breaks counted.
      EXPECT_EQ(text.substring(r->range().location, r->range().length), r->linkData()) << c.text << " #" << i;
      // The attribute holds the very record that is returned, not a copy, so a label and the
      // caller see the same range.
      const std::any* mark = text.customAttributeAt(kJQIMAttributedLabelLink, r->range().location);
      ASSERT_TRUE(mark) << c.text;
      EXPECT_EQ(std::any_cast<JQIMAttributedLabelURLRef>(*mark), r) << c.text;
      const auto last = r->range().location + r->range().length - 1;
      EXPECT_EQ(std::any_cast<JQIMAttributedLabelURLRef>(*text.customAttributeAt(kJQIMAttributedLabelLink, last)), r);
      EXPECT_EQ(text.attributesAt(r->range().location).foregroundColor, cg::Color::blue()) << c.text;
      EXPECT_EQ(text.attributesAt(r->range().location).underline, std::optional<bool>(true)) << c.text;
    }
    // The marker over the whole text once something was found.
    EXPECT_EQ(text.customAttributeAt(kJQIMHasAttributedLabelLink, 0) != nullptr, !c.links.empty()) << c.text;
    // No break before a link that opens the text.
    EXPECT_NE(text.string().front(), '\n') << c.text;
  }
}

// --- emoticon pictures ---

TEST(JQIMEmoticonPictures, LookupOrderByScreenScaleThenTheNamedLookup) {
  jqimsb::Bundle bundle(jqimsb::Assets{});
  // Frame counts tell the files apart: at screen scale 2 "both" has to give this one-frame file,
  // which compares as 0, and at scale 1 the three-frame file.
  bundle.put("both@2x.png", rtGif(1));
  bundle.put("both.png", rtGif(3));
  bundle.put("single.png", rtGif(2));
  bundle.put("double@2x.png", rtGif(4));
  // Cannot be decoded, with a good broken.png beside it: the case expects nothing at scale 2, so
  // the lookup does not go on to the plain file.
  bundle.put("broken@2x.png", "not a picture");
  bundle.put("broken.png", rtGif(1));
  // Put in with putRoot instead of put: the plain name finds it, "../outer" does not.
  bundle.putRoot("outer.png", rtGif(1));
  struct Case {
    std::string name;
    double screenScale;
    bool found;
    size_t frames;    // 0 for a still picture
    double scale;     // of the picture found (0: the named lookup's)
  };
  const std::vector<Case> cases = {
      {"both", 2, true, 0, 2},   {"both", 1, true, 3, 1},     {"single", 2, true, 2, 1}, {"single", 1, true, 2, 1},
      // Not in the bundle folder as "double.png": the named lookup finds the double-size file.
      {"double", 2, true, 4, 2}, {"double", 1, true, 4, 0},  {"broken", 2, false, 0, 0}, {"outer", 2, true, 0, 1},
      {"nothing", 2, false, 0, 0}, {"", 2, false, 0, 0},      {"../outer", 2, false, 0, 0}, {"a/both", 2, false, 0, 0},
  };
  for (const auto& c : cases) {
    // The lookup depends on the screen scale, and a picture kept from the case before could hide
    // which file this one picks, so the cache is emptied as well.
    dev::modifyFacts([&](dev::DeviceFacts& f) { f.screenScale = c.screenScale; });
    cg::Image::resetCache();
    auto image = sd_animatedGIFNamed2(c.name);
    ASSERT_EQ(image != nullptr, c.found) << c.name << " @" << c.screenScale;
    if (!image) continue;
    EXPECT_EQ(image->frames().size() > 1 ? image->frames().size() : 0u, c.frames) << c.name << " @" << c.screenScale;
    if (c.scale > 0) { EXPECT_EQ(image->scale(), c.scale) << c.name << " @" << c.screenScale; }
  }
}

}  // namespace
