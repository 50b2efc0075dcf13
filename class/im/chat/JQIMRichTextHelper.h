#pragma once
// The chat texts as rich text. JQIMRichTextHelper is the shared builder of the text
// bubbles: web links and mobile numbers become highlighted runs that report a tap to its
// one delegate (the bubble that built its text last), and emoji codes of its table
// ("JQIMEmotion.json" of the "JQIMSDKAssets" bundle) become 23 x 23 pictures in the line.
// JQIMAttributedLabelURL is the self-contained finder for labels that read link
// attributes: it marks http and https links and mobile numbers and returns one record per
// link, each link starting a line of its own.
//
// Promises: main thread only; the emoji table is read once, when the builder is made; a
// text is never interpreted (markup and entities stay as they are written); a picture is
// read only for a value of the table, by its base name, from inside the bundle; every
// record's range is where its link lies in the text as returned.
//
//   auto helper = JQIMRichTextHelper::shareInstance();
//   helper->setDelegate(bubble);                  // reports clickedOnLink(text, 1 or 0)
//   auto text = helper->processCommentContent("看 www.kvx.test [@emoji_1.gif]", style);
//   auto links = JQIMAttributedLabelURL::detectLinks(plain);   // records, or nullopt when empty
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Image.h"
#include "graphics/Text.h"

// Told of a tap on a highlighted run: its text, and 1 for a web link, 0 for a mobile number.
class JQIMRichTextLableDelegate {
 public:
  virtual ~JQIMRichTextLableDelegate() = default;
  virtual void clickedOnLink(const std::string& text, int64_t clickType) = 0;
};

// The attributes a text is built with: those of every character and the paragraph style.
struct JQIMTextStyle {
  cg::TextAttributes attributes;
  cg::ParagraphStyle paragraph;
};

class JQIMRichTextHelper : public std::enable_shared_from_this<JQIMRichTextHelper> {
 public:
  // The regular expressions of the passes.
  struct Patterns {
    std::string http, phoneCandidate, mobile, emoji;
  };
  static const Patterns& defaultPatterns();
  static constexpr double kEmojiSide = 23;

  static std::shared_ptr<JQIMRichTextHelper> shareInstance();
  // Held by a shared pointer (the taps find the builder through it).
  JQIMRichTextHelper();

  // The text with links, numbers and emoji applied; no style: system font 15, clear text,
  // line spacing 4 (the measuring default).
  std::shared_ptr<cg::AttributedString> processCommentContent(const std::string& text,
                                                              const std::optional<JQIMTextStyle>& style);
  static JQIMTextStyle defaultStyle();
  void Http(cg::AttributedString& text) const;
  void Phone(cg::AttributedString& text) const;
  void Image(cg::AttributedString& text) const;
  static bool isMobileNumber(const std::string& text);
  // The picture for a table value: its base name (last path component, up to its first
  // ".") through the emoticon loader.
  cg::ImagePtr getImageWithRangeString(const std::string& fileName) const;

  std::shared_ptr<JQIMRichTextLableDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<JQIMRichTextLableDelegate> d) { delegate_ = std::move(d); }
  const std::map<std::string, std::string>& ImageData() const { return imageData_; }

  // Colours of a highlighted run.
  static cg::Color linkColor() { return cg::Color(0.093, 0.492, 1.0, 1.0); }
  static cg::Color linkPressedColor() { return cg::Color::white(0, 0.22); }

  // Tests: other patterns (one that does not compile), the shared builder made again.
  void setPatternsForTesting(const Patterns& p) { patterns_ = p; }
  static void resetForTests();

 private:
  // Highlights every match that passes the test as a run reporting the kind.
  void highlight(cg::AttributedString& text, const std::string& pattern, int64_t kind, bool mobileOnly) const;
  std::map<std::string, std::string> imageData_;
  std::weak_ptr<JQIMRichTextLableDelegate> delegate_;
  Patterns patterns_;
};

// One link a finder found.
class JQIMAttributedLabelURL {
 public:
  struct Range {
    uint64_t location = 0, length = 0;
    friend bool operator==(const Range&, const Range&) = default;
  };
  static std::shared_ptr<JQIMAttributedLabelURL> urlWithLinkData(std::string linkData, Range range,
                                                                 std::optional<cg::Color> color, int64_t type);
  // Marks the links of the text ("JQIMAttributedLabelLink" with the record over each, the
  // standard blue and an underline; "JQIMHasAttributedLabelLink" over the whole text once one
  // is found), a line break before every link that does not open the text; nullopt for an
  // empty text.
  static std::optional<std::vector<std::shared_ptr<JQIMAttributedLabelURL>>> detectLinks(cg::AttributedString& text);
  static bool isMobileNumber(const std::string& text);

  const std::string& linkData() const { return linkData_; }
  void setLinkData(std::string v) { linkData_ = std::move(v); }
  Range range() const { return range_; }
  void setRange(Range r) { range_ = r; }
  const std::optional<cg::Color>& color() const { return color_; }
  void setColor(std::optional<cg::Color> c) { color_ = std::move(c); }
  // 0 web link, 1 mobile number.
  int64_t type() const { return type_; }
  void setType(int64_t t) { type_ = t; }

  static constexpr const char* kWebPattern =
      R"((http|https):\/\/[\w\-_]+(\.[\w\-_]+)+([\w\-\.,@?^=%&amp;:/~\+#]*[\w\-\@?^=%&amp;/~\+#])?)";

 private:
  std::string linkData_;
  Range range_;
  std::optional<cg::Color> color_;
  int64_t type_ = 0;
};
using JQIMAttributedLabelURLRef = std::shared_ptr<JQIMAttributedLabelURL>;

inline constexpr const char* kJQIMAttributedLabelLink = "JQIMAttributedLabelLink";
inline constexpr const char* kJQIMHasAttributedLabelLink = "JQIMHasAttributedLabelLink";
