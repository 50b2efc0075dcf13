/*
 * Turns chat text into attributed text in two ways that share the regex helpers and the phone
 * patterns. The builder starts from one plain string and runs its web, phone and emoji passes over
 * it in place; a tap handler looks up the builder and its delegate only when the tap comes. The
 * finder edits the caller's own text, adding line breaks and hanging a shared record on each link,
 * so it has to keep positions right while the text grows. A pattern that does not compile costs
 * only its own pass.
 */
#include "JQIMRichTextHelper.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>

#include "JQIMDataHelper.h"
#include "JQIMSourceHelper.h"
#include "JQRegex.h"
#include "UIImageGIF2.h"
#include "dispatch/TestReset.h"
#include "foundation/Log.h"
#include "kits/RichText.h"
#include "ui/Controls.h"

namespace {

// The emoji table file is small; anything larger is not the table.
constexpr size_t kRichTextTableLimit = 1 << 20;

// Guards gRichTextShared. The builder's constructor runs, table reading included, while this is
// held, so it must not call shareInstance.
std::mutex gRichTextMu;
std::shared_ptr<JQIMRichTextHelper> gRichTextShared;

[[maybe_unused]] const bool kRichTextReset = gcd::registerTestReset("JQIMRichTextHelper", JQIMRichTextHelper::resetForTests);

// Every failure, from a missing file to a root that is no dictionary, gives an empty table; emoji
// codes then stay as text.
std::map<std::string, std::string> richTextReadTable() {
  std::map<std::string, std::string> table;
  auto path = JQIMSourceHelper::pathForResource("JQIMEmotion.json");
  if (!path) return table;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return table;
  ns::Data data;
  char c;
  while (in.get(c)) {
    data.push_back(static_cast<uint8_t>(c));
    // Tested after each byte: a file of exactly 1,048,576 bytes still passes, one more returns the
    // table while it is still empty.
    if (data.size() > kRichTextTableLimit) return table;
  }
  auto object = JQIMDataHelper::dataToObject(data);
  if (!object) return table;
  const ns::Dictionary* root = object->ifDictionary();
  const ns::Dictionary* emotion = root ? root->get("emotion").ifDictionary() : nullptr;
  if (!emotion) return table;
  for (const auto& [code, value] : *emotion)
    if (const std::string* file = value.ifText()) table[code] = *file;
  return table;
}

// The matches of a pattern, or nullopt after the two log lines of a pattern that does not compile.
std::optional<std::vector<JQRegex::Match>> richTextMatches(const std::string& text, const std::string& pattern) {
  auto matches = JQRegex::findAll(text, pattern, true);
  if (!matches) {
    ns::logLine("正则创建失败！");
    ns::logLine("error = " + JQRegex::compileError(pattern, true));
  }
  return matches;
}

// A plain yes or no, so a pattern that does not compile gives false without the log lines. One
// match at 0 whose text equals the input rules out anything around it.
bool richTextWholeMatch(const std::string& text, const std::string& pattern) {
  auto matches = JQRegex::findAll(text, pattern, true);
  return matches && matches->size() == 1 && matches->front().start == 0 && matches->front().text == text;
}

}  // namespace

const JQIMRichTextHelper::Patterns& JQIMRichTextHelper::defaultPatterns() {
  // Filled by position, and the members are all strings, so reordering Patterns would compile and
  // mix up the passes. The phone candidate is wider than the mobile pattern: it also takes
  // 010-12345678, which the mobile pattern then turns away.
  static const Patterns p{
      R"(((http[s]{0,1}|ftp)://[a-zA-Z0-9\.\-]+\.([a-zA-Z]{2,4})(:\d+)?(/[a-zA-Z0-9\.\-~!@#$%^&*+?:_/=<>]*)?)|(www.[a-zA-Z0-9\.\-]+\.([a-zA-Z]{2,4})(:\d+)?(/[a-zA-Z0-9\.\-~!@#$%^&*+?:_/=<>]*)?))",
      R"((\d{3,4}[- ]?\d{7,8}))",
      R"(^1(3[0-9]|4[57]|5[0-35-9]|8[0-9]|7[06-8])\d{8}$)",
      R"(\[@[a-zA-Z_.0-9\u4e00-\u9fa5]+\])",
  };
  return p;
}

std::shared_ptr<JQIMRichTextHelper> JQIMRichTextHelper::shareInstance() {
  std::lock_guard lock(gRichTextMu);
  if (!gRichTextShared) gRichTextShared = std::make_shared<JQIMRichTextHelper>();
  return gRichTextShared;
}

void JQIMRichTextHelper::resetForTests() {
  std::lock_guard lock(gRichTextMu);
  gRichTextShared.reset();
}

JQIMRichTextHelper::JQIMRichTextHelper() : imageData_(richTextReadTable()), patterns_(defaultPatterns()) {}

JQIMTextStyle JQIMRichTextHelper::defaultStyle() {
  JQIMTextStyle s;
  s.attributes.font = cg::Font::systemFont(15);
  s.attributes.foregroundColor = cg::Color::clear();
  s.paragraph.lineSpacing = 4;
  return s;
}

std::shared_ptr<cg::AttributedString> JQIMRichTextHelper::processCommentContent(const std::string& text,
                                                                                const std::optional<JQIMTextStyle>& style) {
  const JQIMTextStyle s = style ? *style : defaultStyle();
  auto out = std::make_shared<cg::AttributedString>();
  out->setParagraphStyle(s.paragraph);
  out->append(text, s.attributes);
  Http(*out);
  Phone(*out);
  Image(*out);
  return out;
}

bool JQIMRichTextHelper::isMobileNumber(const std::string& text) { return richTextWholeMatch(text, defaultPatterns().mobile); }

void JQIMRichTextHelper::highlight(cg::AttributedString& text, const std::string& pattern, int64_t kind,
                                   bool mobileOnly) const {
  auto matches = richTextMatches(text.string(), pattern);
  if (!matches) return;
  // Last to first, as the passes that replace text do.
  for (auto it = matches->rbegin(); it != matches->rend(); ++it) {
    // A candidate takes up to 12 digits in a row, so 138123456789 is one candidate that fails
    // here, and the 11 digits inside it are not tried.
    if (mobileOnly && !richTextWholeMatch(it->text, patterns_.mobile)) continue;
    // Weak, so a text on screen does not keep the builder alive; once the builder is gone the tap
    // is dropped.
    std::weak_ptr<const JQIMRichTextHelper> builder = weak_from_this();
    kits::setTextHighlight(text, it->start, it->end - it->start, linkColor(), linkPressedColor(),
                           [builder, kind](ui::View&, const cg::AttributedString& shown, size_t at, size_t n, cg::Rect) {
                             // The delegate of the moment: the bubble that built its text last.
                             auto b = builder.lock();
                             auto d = b ? b->delegate() : nullptr;
                             if (!d) {
                               ns::logLine("点击事件被丢弃");
                               return;
                             }
                             // Cut from the text as shown at the tap, because emoji replaced after
                             // the highlight may have moved the run.
                             d->clickedOnLink(shown.substring(at, n), kind);
                           });
  }
}

// Kinds 1 for web and 0 for phone are the delegate's numbering; the finder's records use the
// opposite.
void JQIMRichTextHelper::Http(cg::AttributedString& text) const { highlight(text, patterns_.http, 1, false); }

void JQIMRichTextHelper::Phone(cg::AttributedString& text) const { highlight(text, patterns_.phoneCandidate, 0, true); }

void JQIMRichTextHelper::Image(cg::AttributedString& text) const {
  auto matches = richTextMatches(text.string(), patterns_.emoji);
  if (!matches) return;
  // Last to first is needed here: in "[@emoji_1.gif][@emoji_2.gif]" the codes start at 0 and 14,
  // and replacing the first by its single character would move the second to 1 while its match
  // still said 14.
  for (auto it = matches->rbegin(); it != matches->rend(); ++it) {
    auto entry = imageData_.find(it->text);
    if (entry == imageData_.end()) continue;
    auto image = getImageWithRangeString(entry->second);
    if (!image) continue;
    auto view = std::make_shared<ui::ImageView>(cg::Rect(0, 0, kEmojiSide, kEmojiSide));
    view->setImage(image);
    if (!image->frames().empty()) view->startAnimating();
    auto run = kits::attachmentStringWithContent(view, ui::ContentMode::Center, {kEmojiSide, kEmojiSide},
                                                 cg::Font::systemFont(16), cg::TextVerticalAlignment::Center);
    text.replaceCharacters(it->start, it->end - it->start, run);
  }
}

cg::ImagePtr JQIMRichTextHelper::getImageWithRangeString(const std::string& fileName) const {
  std::string last = fileName;
  // Both kinds of slash end a folder, and the name stops at its first dot: "faces/1.gif" gives
  // "1", ".hidden.gif" gives an empty name.
  if (auto slash = last.find_last_of("/\\"); slash != std::string::npos) last = last.substr(slash + 1);
  return sd_animatedGIFNamed2(last.substr(0, last.find('.')));
}

// --- the finder ---

std::shared_ptr<JQIMAttributedLabelURL> JQIMAttributedLabelURL::urlWithLinkData(std::string linkData, Range range,
                                                                               std::optional<cg::Color> color,
                                                                               int64_t type) {
  auto u = std::make_shared<JQIMAttributedLabelURL>();
  u->linkData_ = std::move(linkData);
  u->range_ = range;
  u->color_ = std::move(color);
  u->type_ = type;
  return u;
}

bool JQIMAttributedLabelURL::isMobileNumber(const std::string& text) { return JQIMRichTextHelper::isMobileNumber(text); }

std::optional<std::vector<JQIMAttributedLabelURLRef>> JQIMAttributedLabelURL::detectLinks(cg::AttributedString& text) {
  if (text.length() == 0) return std::nullopt;
  std::vector<JQIMAttributedLabelURLRef> found;
  // Each pass searches the text as the pass before left it, breaks included, so its own count of
  // breaks starts at 0.
  auto pass = [&](const std::string& pattern, int64_t type, bool mobileOnly) {
    auto matches = richTextMatches(text.string(), pattern);
    if (!matches) return;
    // Line breaks this pass put in so far: they move the later matches.
    uint64_t inserted = 0;
    for (const auto& m : *matches) {
      if (mobileOnly && !richTextWholeMatch(m.text, JQIMRichTextHelper::defaultPatterns().mobile)) continue;
      if (found.empty()) {
        cg::TextAttributes has;
        has.custom[kJQIMHasAttributedLabelLink] = std::string(kJQIMHasAttributedLabelLink);
        text.addAttributes(has, 0, text.length());
      }
      // Match starts refer to the text before this pass changed it. In "a 13812345678 b
      // 13912345678" they are 2 and 16: the first break goes in at 2 and the number lies at 3; the
      // second break goes in at 16 + 1 = 17 and its number lies at 18.
      uint64_t at = m.start + inserted;
      const uint64_t length = m.end - m.start;
      if (at != 0) {
        // The phone pass can put a break in front of a web link recorded earlier: with a number at
        // 2 and a link recorded at 15, the record moves to 16.
        text.insert(at, cg::AttributedString("\n"));
        // Records already made after the break move with their text.
        for (auto& r : found)
          if (r->range_.location >= at) ++r->range_.location;
        ++inserted;
        ++at;
      }
      auto record = urlWithLinkData(m.text, Range{at, length}, std::nullopt, type);
      cg::TextAttributes link;
      // The attribute and the returned list share one record, so a later shift of its range is
      // seen through both.
      link.custom[kJQIMAttributedLabelLink] = record;
      link.foregroundColor = cg::Color::blue();
      link.underline = true;
      text.addAttributes(link, at, length);
      found.push_back(record);
    }
  };
  pass(kWebPattern, 0, false);
  pass(JQIMRichTextHelper::defaultPatterns().phoneCandidate, 1, true);
  return found;
}
