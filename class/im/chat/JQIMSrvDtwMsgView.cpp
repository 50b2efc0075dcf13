/*
 * Draws two service message cards, one for the last article of a message and one for a template
 * notice, and reads the notice's markup into styled text. drawView sets up the fixed upper part
 * through buildCard. setMessage then fills the labels, fits the description and calls placeCard,
 * which derives the card's height and stores the view's size in the message. drawView has to run
 * first, because setMessage starts from its frames. heightForRow needs no view and measures the
 * text itself. A tap ends in toDetail, which asks the subclass for its item.
 */
#include "JQIMSrvDtwMsgView.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "JQIMColorHelper.h"
#include "JQIMDateHelper.h"
#include "JQIMRouterEvent.h"
#include "JQIMSourceHelper.h"
#include "JQIMStringHelper.h"
#include "foundation/Utf8.h"
#include "foundation/Value.h"
#include "kits/WebImage.h"
#include "ui/Window.h"

namespace {

double cardScreenWidth() { return ui::Screen::mainScreen().bounds().width(); }
// The largest float rather than the largest double, so the value stays finite if a size is
// narrowed to float.
constexpr double kUnbounded = std::numeric_limits<float>::max();

// A text that gives no colour becomes black, so callers need not handle a missing one.
cg::Color cardColor(const char* hex) { return JQIMColorHelper::stringToColor(std::string(hex)).value_or(cg::Color::black()); }

// The single-article card's heightForRow measures with the same character wrapping and its own
// copy of the description's 14 points. Change them together, or rows and labels drift apart.
std::shared_ptr<ui::Label> cardLabel(double size, const cg::Color& colour, int lines) {
  auto l = std::make_shared<ui::Label>();
  l->setFont(cg::Font::systemFont(size));
  l->setTextColor(colour);
  l->setNumberOfLines(lines);
  l->setLineBreakMode(cg::LineBreakMode::CharWrap);
  l->setBackgroundColor(cg::Color::clear());
  return l;
}

// The base attributes of a template's description: its label's.
cg::TextAttributes descriptionAttributes() {
  // setMessage and heightForRow both start from these, so the text measured is styled like the
  // text shown. They repeat the font size and colour that contentDescription() gives its label.
  cg::TextAttributes a;
  a.font = cg::Font::systemFont(14);
  a.foregroundColor = cg::Color::gray();
  return a;
}

// Null for a null message, for one of another class, and for a missing or empty list. With two
// articles it gives the second.
JQIMSrvRichItemRef lastArticle(const JQIMMessage* msg) {
  const auto* rich = dynamic_cast<const JQIMSrvRichMessage*>(msg);
  auto items = rich ? rich->items() : nullptr;
  return items && !items->empty() ? items->back() : nullptr;
}

// Null for a null message or another class, and the item itself may be null too, so callers check
// the result once for all cases.
JQIMSrvRichItemRef templateItem(const JQIMMessage* msg) {
  const auto* tmpl = dynamic_cast<const JQIMSrvTmplMessage*>(msg);
  return tmpl ? tmpl->item() : nullptr;
}

// --- a small reader of the markup of template descriptions ---

// The entity at s[0] ('&'): its text and length, or nothing when it is none.
std::optional<std::pair<std::string, size_t>> readEntity(std::string_view s) {
  const size_t semi = s.find(';');
  // The name must have one to nine characters: "&;" is refused, and an & far from the next
  // semicolon is plain text. "&#x4E2D;" has its semicolon at index 7 and takes 8 bytes.
  if (semi == std::string_view::npos || semi < 2 || semi > 10) return std::nullopt;
  const std::string_view name = s.substr(1, semi - 1);
  std::string out;
  if (name[0] == '#') {
    uint32_t cp = 0;
    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    const std::string_view digits = name.substr(hex ? 2 : 1);
    // "&#;" and "&#x;" have no digits and stay as text.
    if (digits.empty()) return std::nullopt;
    for (char c : digits) {
      const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : hex && std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                                                                          : -1;
      if (d < 0) return std::nullopt;
      cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
      // A value past the last code point is pinned one above it, so further digits cannot wrap
      // round to a valid character: 0x110000 * 16 + 15 still fits 32 bits.
      if (cp > 0x10FFFF) cp = 0x110000;
    }
    ns::appendUtf8(out, cp == 0 ? 0xFFFD : cp);  // &#0; is no character either
    return std::make_pair(out, semi + 1);
  }
  static const std::pair<const char*, uint32_t> kNamed[] = {
      {"amp", '&'},     {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
      {"nbsp", 0xA0},   {"yen", 0xA5},     {"copy", 0xA9},    {"reg", 0xAE},     {"middot", 0xB7},
      {"times", 0xD7},  {"mdash", 0x2014}, {"ndash", 0x2013}, {"ldquo", 0x201C}, {"rdquo", 0x201D},
      {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"hellip", 0x2026}, {"bull", 0x2022},
  };
  // The names are compared as written, so &amp; is known and &AMP; stays text.
  for (const auto& [n, cp] : kNamed)
    if (name == n) {
      ns::appendUtf8(out, cp);
      return std::make_pair(out, semi + 1);
    }
  return std::nullopt;
}

// Works byte by byte and keeps the length, so an offset found in the lowered text also holds in
// the original. attributeOf and the style reader rely on this.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The value of an attribute of a tag's text (quoted or bare), nothing when absent.
std::optional<std::string> attributeOf(const std::string& tagLower, const std::string& tag, const std::string& name) {
  // The name is searched in the lowered text, but the value is cut from the original to keep its
  // case. For font color="#ff0000" the name is found at 5, the equals sign at 10, and the value
  // starts after the quote at 11.
  size_t at = 0;
  while ((at = tagLower.find(name, at)) != std::string::npos) {
    // A blank must stand before the name, so that "bgcolor" does not count as "color".
    const bool starts = at > 0 && std::isspace(static_cast<unsigned char>(tagLower[at - 1]));
    size_t p = at + name.size();
    while (p < tagLower.size() && tagLower[p] == ' ') ++p;
    // A name without an equals sign is passed over. That also skips "color" inside a style value,
    // where a colon follows. Going on from p, which is past the name, keeps the loop moving.
    if (!starts || p >= tagLower.size() || tagLower[p] != '=') {
      at = p;
      continue;
    }
    ++p;
    while (p < tagLower.size() && tagLower[p] == ' ') ++p;
    // "color=" with nothing after it is present but empty, which is different from absent.
    if (p >= tag.size()) return std::string();
    const char q = tag[p];
    if (q == '"' || q == '\'') {
      // Without a closing quote the value runs to the end of the tag.
      const size_t end = tag.find(q, p + 1);
      return tag.substr(p + 1, end == std::string::npos ? std::string::npos : end - p - 1);
    }
    const size_t end = tag.find_first_of(" \t/", p);
    return tag.substr(p, end == std::string::npos ? std::string::npos : end - p);
  }
  return std::nullopt;
}

// Knows a few names and the forms #rgb and #rrggbb; other input gives nothing, so the text keeps
// the colour around it.
std::optional<cg::Color> cssColour(std::string v) {
  v = lower(v);
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.erase(v.begin());
  while (!v.empty() && (std::isspace(static_cast<unsigned char>(v.back())) || v.back() == ';')) v.pop_back();
  static const std::pair<const char*, const char*> kNames[] = {
      {"red", "#ff0000"},  {"green", "#008000"}, {"blue", "#0000ff"}, {"black", "#000000"},  {"white", "#ffffff"},
      {"gray", "#808080"}, {"grey", "#808080"},  {"orange", "#ffa500"}, {"purple", "#800080"},
  };
  for (const auto& [n, hex] : kNames)
    if (v == n) return JQIMColorHelper::stringToColor(std::string(hex));
  // The short form doubles each digit: #f80 becomes #ff8800.
  if (v.size() == 4 && v[0] == '#') v = std::string("#") + v[1] + v[1] + v[2] + v[2] + v[3] + v[3];
  if (v.size() != 7 || v[0] != '#') return std::nullopt;
  for (size_t i = 1; i < v.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(v[i]))) return std::nullopt;
  return JQIMColorHelper::stringToColor(v);
}

}  // namespace

// A time that cannot be read gives today's date, so the label is not left blank.
std::string JQIMSrvCardDay(const std::string& wireTime) {
  const auto date = JQIMDateHelper::stringToDate(wireTime);
  return JQIMDateHelper::formatDate(date ? *date : JQIMDateHelper::now(), "yyyy年MM月dd日");
}

// One pass over the markup. Text gathers in run; when a tag may change the styling, run is
// appended to out with the attributes of the tags open so far. "a<b>c</b>" gives a plain "a" and a
// bold "c". No address in the markup is fetched and no script is run.
cg::AttributedString JQIMSrvAttributedDescription(const std::string& html, const cg::TextAttributes& base) {
  // An opened tag is kept even when it sets neither weight nor colour.
  struct Open {
    std::string tag;
    bool bold = false;
    std::optional<cg::Color> colour;
  };
  std::vector<Open> open;
  cg::AttributedString out;
  std::string run;
  // Bold text takes the bold system font at this size; 14 stands in when the base has no font.
  const double size = base.font ? base.font->pointSize() : 14;
  auto attrs = [&] {
    cg::TextAttributes a = base;
    // Goes from the outermost tag to the innermost, so the inner colour wins. Bold adds up: no
    // inner tag takes it away.
    for (const auto& o : open) {
      if (o.bold) a.font = cg::Font::boldSystemFont(size);
      if (o.colour) a.foregroundColor = o.colour;
    }
    return a;
  };
  // Reads the open tags at the moment of the call, so it has to run before the list changes.
  auto flush = [&] {
    if (!run.empty()) out.append(run, attrs());
    run.clear();
  };
  // Looks at the waiting text first and then at what was appended. Empty text counts as the end of
  // a line, which is why a leading p adds no break.
  auto endsLine = [&] {
    const std::string& s = out.string();
    return run.empty() ? (s.empty() || s.back() == '\n') : run.back() == '\n';
  };
  auto newline = [&] {
    run += '\n';
  };
  size_t i = 0;
  while (i < html.size()) {
    const char c = html[i];
    if (c == '<') {
      // Tested before the general search for >, since a comment may contain one. A comment that is
      // never closed swallows the rest.
      if (html.compare(i, 4, "<!--") == 0) {
        const size_t end = html.find("-->", i + 4);
        i = end == std::string::npos ? html.size() : end + 3;
        continue;
      }
      const size_t close = html.find('>', i + 1);
      // With no > left, the remainder is copied as it stands, with its entities unread and its
      // blanks uncollapsed.
      if (close == std::string::npos) {
        run += html.substr(i);
        break;
      }
      const std::string tag = html.substr(i + 1, close - i - 1);
      const std::string tl = lower(tag);
      i = close + 1;
      const bool closing = !tl.empty() && tl[0] == '/';
      size_t n = closing ? 1 : 0;
      while (n < tl.size() && std::isalnum(static_cast<unsigned char>(tl[n]))) ++n;
      // The name is the run of letters and digits after an optional slash: "/p" gives "p", "br/"
      // gives "br", and " 2 and 3 " gives nothing.
      const std::string name = tl.substr(closing ? 1 : 0, n - (closing ? 1 : 0));
      if (name.empty()) {
        // Not a tag: "<" as text.
        run += "<" + tag + ">";
        continue;
      }
      if (!closing && (name == "script" || name == "style" || name == "head" || name == "title")) {
        // Everything up to the matching closing tag is dropped, in whatever case it is written.
        // Without one, the rest of the input goes.
        const size_t end = lower(html.substr(i)).find("</" + name);
        const size_t stop = end == std::string::npos ? std::string::npos : html.find('>', i + end);
        i = stop == std::string::npos ? html.size() : stop + 1;
        continue;
      }
      const bool block = name == "p" || name == "div" || name == "li" || name == "tr" || name == "ul" || name == "ol" ||
                         (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6');
      if (name == "br") {
        newline();
        continue;
      }
      if (block) {
        // Breaks the line when the text is not already at a line's start, so "</div><div>" gives
        // one break and not two.
        if (!endsLine()) newline();
        if (closing) continue;
      }
      // The text before the tag must get the styling that was in force before it.
      flush();
      if (closing) {
        // Closes the nearest open tag of that name, even if others were opened after it: in
        // "<b><font>x</b>y" the font still holds for y. A closing tag without a partner changes
        // nothing.
        for (size_t k = open.size(); k-- > 0;)
          if (open[k].tag == name) {
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
            break;
          }
        continue;
      }
      if (!tl.empty() && tl.back() == '/') continue;  // self-closing
      Open o;
      o.tag = name;
      o.bold = name == "b" || name == "strong" || (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6');
      // A style's colour is read after this and replaces it. A colour that cannot be read counts
      // as none.
      if (auto colour = attributeOf(tl, tag, "color")) o.colour = cssColour(*colour);
      if (auto style = attributeOf(tl, tag, "style")) {
        const std::string sl = lower(*style);
        const size_t at = sl.find("color:");
        // The character before must begin a new declaration, so that "background-color:" is not
        // taken for the text colour. For "color: #2678bf" the value is cut 6 further on, and
        // cssColour trims the blank.
        if (at != std::string::npos && (at == 0 || sl[at - 1] == ';' || sl[at - 1] == ' ')) {
          const size_t end = style->find(';', at);
          o.colour = cssColour(style->substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6));
        }
        if (sl.find("font-weight:bold") != std::string::npos || sl.find("font-weight: bold") != std::string::npos) o.bold = true;
      }
      // Void elements hold nothing.
      if (name == "img" || name == "hr" || name == "input" || name == "meta" || name == "link") continue;
      open.push_back(std::move(o));
      continue;
    }
    if (c == '&') {
      if (auto e = readEntity(std::string_view(html).substr(i))) {
        // The decoded character goes straight into the text and is not read again, so "&lt;b&gt;"
        // shows as <b> and opens no tag.
        run += e->first;
        i += e->second;
        continue;
      }
      run += c;
      ++i;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      // Runs of blanks and breaks in the source are one blank, none at a line's start.
      if (!endsLine() && !(run.empty() ? out.string().back() == ' ' : run.back() == ' ')) run += ' ';
      ++i;
      continue;
    }
    // Copies single bytes. UTF-8 characters stay whole because run is flushed at a tag or at the
    // end, not inside a character.
    run += c;
    ++i;
  }
  flush();
  // No blank lines or blanks at the end.
  std::string s = out.string();
  size_t keep = s.size();
  while (keep > 0 && (s[keep - 1] == '\n' || s[keep - 1] == ' ')) --keep;
  // keep counts bytes, while the cut is given in the attributed string's own units, so the kept
  // part is measured as an attributed string. For "中" and a break, keep is 3 bytes for one
  // character.
  if (keep < s.size()) out.replaceCharacters(cg::AttributedString(s.substr(0, keep)).length(), out.length(), cg::AttributedString());
  return out;
}

// --- the shared card ---

const std::shared_ptr<ui::Label>& JQIMSrvNoticeMsgView::titleLabel() {
  // The views of the card are made on first use and then kept, so drawView, setMessage and a test
  // get the same object.
  if (!titleLabel_) titleLabel_ = cardLabel(16, cg::Color::black(), 2);
  return titleLabel_;
}

const std::shared_ptr<ui::Label>& JQIMSrvNoticeMsgView::timeLabel() {
  if (!timeLabel_) timeLabel_ = cardLabel(13, cg::Color::gray(), 2);
  return timeLabel_;
}

const std::shared_ptr<ui::Label>& JQIMSrvNoticeMsgView::contentDescription() {
  // No line limit, so that the fitted height can follow the whole text.
  if (!contentDescription_) contentDescription_ = cardLabel(14, cg::Color::gray(), 0);
  return contentDescription_;
}

const std::shared_ptr<ui::View>& JQIMSrvNoticeMsgView::line() {
  if (!line_) {
    line_ = std::make_shared<ui::View>();
    line_->setBackgroundColor(cardColor("#f4f4f4"));
  }
  return line_;
}

const std::shared_ptr<ui::Label>& JQIMSrvNoticeMsgView::bottomView() {
  if (!bottomView_) bottomView_ = cardLabel(14, cg::Color::black(), 1);
  return bottomView_;
}

// Meant to run once for a view, as each call adds another tap recognizer. The time goes right
// below the title: 10 and 30 put it at 50 to 80, 5 and 15 at 45 to 60.
void JQIMSrvNoticeMsgView::buildCard(double titleY, double timeHeight, int timeLines) {
  // No head, name or send state: the base's background is the white card.
  auto& card = backgroundImageView();
  addSubview(card);
  card->layer()->setCornerRadius(5);
  card->layer()->setBorderWidth(0.5);
  card->layer()->setBorderColor(cg::Color::lightGray());
  card->setBackgroundColor(cg::Color::white());
  card->setClipsToBounds(true);
  card->setUserInteractionEnabled(true);
  tap_ = std::make_shared<ui::TapGestureRecognizer>();
  // The target holds a plain pointer to this view, so the recognizer must not outlive it.
  tap_->addTarget([this](ui::GestureRecognizer&) { toDetail(); });
  card->addGestureRecognizer(tap_);
  const double w = 0.9 * cardScreenWidth() - 20;
  titleLabel()->setFrame(cg::Rect(10, titleY, w, 40));
  timeLabel()->setFrame(cg::Rect(10, titleLabel()->frame().maxY(), w, timeHeight));
  timeLabel()->setNumberOfLines(timeLines);
}

// descriptionHeight includes the 15 points of space under the text, and middle is what lies
// between time and description: the picture's 160, or 0. The frames of title and time must be set
// already, as they are read here.
void JQIMSrvNoticeMsgView::placeCard(double descriptionHeight, double middle) {
  const double W = cardScreenWidth();
  auto& card = backgroundImageView();
  const double cardHeight = titleLabel()->frame().maxY() + timeLabel()->frame().height() + descriptionHeight +
                            1 + 40 + middle;
  card->setFrame(cg::Rect(0.05 * W, 0, 0.9 * W, cardHeight));
  // The origin stays where it was; the view is 16 points higher than the card it holds.
  setFrame(cg::Rect(frame().origin, cg::Size(0.9 * W, cardHeight + 16)));
  const cg::Rect title = titleLabel()->frame();
  // Both frames hang from the card's bottom edge, so line and footer move with the height of the
  // text.
  line()->setFrame(cg::Rect(title.minX(), cardHeight - 40, title.width(), 1));
  bottomView()->setFrame(cg::Rect(title.minX(), cardHeight - 40, title.width(), 40));
  // Saves the placed size in the message; without a message only the frames change.
  if (message_) message_->setSize(frame().size);
}

void JQIMSrvNoticeMsgView::toDetail() {
  // The copy keeps the message alive while the handlers run, even if one of them gives the view
  // another message.
  auto msg = message_;
  if (!msg) return;
  JQIMRouterEvent(*this, "JQIMMsgClickEvent", ns::Value(msg));
  // Comes after the message's own event, and is left out when the message has no item.
  if (auto item = tappedItem()) JQIMRouterEvent(*this, "JQIMSrvTemplOnclick", ns::Value(item));
}

// --- the single-article card ---

const std::shared_ptr<ui::ImageView>& JQIMSrvDtwMsgView::picView() {
  if (!picView_) {
    picView_ = std::make_shared<ui::ImageView>();
    picView_->setBackgroundColor(cardColor("#cccccc"));
    // Filling keeps the picture's proportions and may overflow the frame, which is why it is
    // clipped.
    picView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    picView_->setClipsToBounds(true);
  }
  return picView_;
}

const std::shared_ptr<ui::ImageView>& JQIMSrvDtwMsgView::arrowView() {
  if (!arrowView_) arrowView_ = std::make_shared<ui::ImageView>(JQIMSourceHelper::getImage("im_icon_arrow_right"));
  return arrowView_;
}

void JQIMSrvDtwMsgView::drawView() {
  buildCard(10, 30, 2);
  const double w = 0.9 * cardScreenWidth() - 20;
  // On a 375-point screen the picture takes 80 to 240 and the description starts at 240. Its
  // height of 60 and the footer's position hold until setMessage places them.
  picView()->setFrame(cg::Rect(10, timeLabel()->frame().maxY(), w, 160));
  contentDescription()->setFrame(cg::Rect(10, picView()->frame().maxY(), w, 60));
  bottomView()->setFrame(cg::Rect(10, 0, w, 40));
  bottomView()->setFont(cg::Font::systemFont(14));
  bottomView()->setText("阅读全文");
  arrowView()->setFrame(cg::Rect(bottomView()->frame().width() - 20, 10, 20, 20));
  // As a child of the footer the arrow moves with it, and it stays when the footer's text is
  // empty.
  bottomView()->addSubview(arrowView());
  auto& card = backgroundImageView();
  for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{titleLabel(), timeLabel(), picView(), contentDescription(),
                                                                 line(), bottomView()})
    card->addSubview(v);
}

JQIMSrvRichItemRef JQIMSrvDtwMsgView::tappedItem() const { return lastArticle(message_.get()); }

// Safe to repeat on one view: it sets the texts anew and moves nothing above the description, so
// the description's y from drawView still holds.
void JQIMSrvDtwMsgView::setMessage(const JQIMMessageRef& msg) {
  JQIMBaseMsgView::setMessage(msg);
  tmplMsg_ = msg;
  // A null message returns before any label is filled, which leaves the drawn footer text in
  // place.
  if (!msg) return;
  auto item = lastArticle(msg.get());
  titleLabel()->setText(item ? item->title.value_or("") : std::string());
  timeLabel()->setText(JQIMSrvCardDay(msg->time()));
  // Replaces the text from drawView even when there is no remark, so the footer is then empty.
  bottomView()->setText(msg->msgRemark().stringValue());
  contentDescription()->setText(item ? item->contentDescription.value_or("") : std::string());
  // Only http and https addresses are fetched; an article without one keeps the grey area.
  kits::WebImage::setImageWithURL(picView(), item ? item->picUrl.value_or("") : std::string(), nullptr);
  const double w = 0.9 * cardScreenWidth() - 20;
  // The full label width is used for fitting and for the frame; the 15 extra points are space
  // under the text.
  const double t = contentDescription()->sizeThatFits(cg::Size(w, kUnbounded)).height;
  const cg::Rect d = contentDescription()->frame();
  contentDescription()->setFrame(cg::Rect(d.minX(), d.minY(), w, t + 15));
  placeCard(t + 15, picView()->frame().height());
  arrowView()->setFrame(cg::Rect(bottomView()->frame().width() - 20, 10, 20, 20));
}

void JQIMSrvDtwMsgView::layoutSubviews() {
  JQIMSrvNoticeMsgView::layoutSubviews();
  const cg::Rect d = contentDescription()->frame();
  // Sets the width again from the screen and leaves the height setMessage fitted.
  contentDescription()->setFrame(cg::Rect(d.minX(), d.minY(), 0.9 * cardScreenWidth() - 20, d.height()));
}

// Works from the message alone. It measures at 0.8 of the screen, 300 of 375 points, while the
// label has 317.5, so its text height can differ from the one setMessage finds.
double JQIMSrvDtwMsgView::heightForRow(const JQIMMessage& msg) {
  auto item = lastArticle(&msg);
  const std::string text = item ? item->contentDescription.value_or("") : std::string();
  return JQIMStringHelper::sizeForFont(cg::Font::systemFont(14), cg::Size(0.8 * cardScreenWidth(), kUnbounded),
                                       static_cast<int64_t>(cg::LineBreakMode::CharWrap), text)
             .height +
         297;
}

// --- the template notice ---

void JQIMSrvTmplMsgView::drawView() {
  // The title ends at 45 and the time at 60, where the description starts, as there is no picture
  // between them.
  buildCard(5, 15, 2);
  const double w = 0.9 * cardScreenWidth() - 20;
  contentDescription()->setFrame(cg::Rect(10, timeLabel()->frame().maxY(), w, 60));
  bottomView()->setFrame(cg::Rect(10, 0, w, 40));
  bottomView()->setText("备注:");
  auto& card = backgroundImageView();
  for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{titleLabel(), timeLabel(), contentDescription(), line(),
                                                                 bottomView()})
    card->addSubview(v);
}

JQIMSrvRichItemRef JQIMSrvTmplMsgView::tappedItem() const { return templateItem(message_.get()); }

void JQIMSrvTmplMsgView::setMessage(const JQIMMessageRef& msg) {
  JQIMBaseMsgView::setMessage(msg);
  tmplMsg_ = msg;
  if (!msg) return;
  // A message without a template item still gives a card, with an empty title and description but
  // its day and remark.
  auto item = templateItem(msg.get());
  titleLabel()->setText(item ? item->title.value_or("") : std::string());
  timeLabel()->setText(JQIMSrvCardDay(msg->time()));
  bottomView()->setText(msg->msgRemark().stringValue());
  contentDescription()->setAttributedText(
      JQIMSrvAttributedDescription(item ? item->attrDescription.value_or("") : std::string(), descriptionAttributes()));
  // Fitted at the width it has.
  const cg::Rect d = contentDescription()->frame();
  const cg::Size fit = contentDescription()->sizeThatFits(cg::Size(0.9 * cardScreenWidth() - 20, kUnbounded));
  // Takes the fitted width as well as the height, so a short description gets a narrower label
  // than the full text width.
  contentDescription()->setFrame(cg::Rect(d.minX(), d.minY(), fit.width, fit.height + 15));
  // Nothing lies between time and description: 45 + 15 + the fitted height + 15 + 41 makes that
  // height + 116.
  placeCard(fit.height + 15, 0);
}

// Reads the markup again, apart from setMessage. No font is passed since the attributed text has
// its own, and the width is again 0.8 of the screen.
double JQIMSrvTmplMsgView::heightForRow(const JQIMMessage& msg) {
  auto item = templateItem(&msg);
  const auto text =
      JQIMSrvAttributedDescription(item ? item->attrDescription.value_or("") : std::string(), descriptionAttributes());
  return JQIMStringHelper::sizeForFont(std::nullopt, cg::Size(0.8 * cardScreenWidth(), kUnbounded), 0, text).height + 157;
}
