/*
 * Turns names into bundle and document paths, fetches bytes and pictures, and converts, measures
 * and checks text for the brokerage screens. Blocking downloads go through dataWithContentsOfURL,
 * which parks the caller until the client's callback wakes it. Asynchronous ones get an id in a
 * shared table, do their work, and deliver on the main queue only if the id is still listed;
 * cancelling is taking the id off. The table has no lock, so it must be touched on the main queue
 * alone. The text checks build on PLWARegularExpression::matches, and the daily time window on the
 * same format that prints and parses dates.
 */
#include "PLWAUtils.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include "PLWASettings.h"
#include "dispatch/Queue.h"
#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/Date.h"
#include "foundation/FileManager.h"
#include "foundation/Json.h"
#include "foundation/Text.h"
#include "net/HttpClient.h"
#include "security/Digest.h"
#include "ui/Alert.h"
#include "ui/TextInput.h"

namespace {

// Two digits per byte, high half first, so a leading zero is kept: 0x0A gives "0a" and a digest of
// 20 bytes gives 40 characters.
std::string plwaHex(const sec::Bytes& bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Used for both printing and parsing, so the two stay inverse to the second. The time window check
// also relies on the date filling the first ten characters.
constexpr const char* kPLWADateFormat = "yyyy-MM-dd HH:mm:ss";

// The name must be a single path component, since it is joined to the documents folder and written
// to. ".." is refused anywhere in it, so "a..png" fails too.
bool plwaSafeDocumentName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name.find("..") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<std::string> PLWAUtils::getBundleFileWithFilePath(std::string_view fileName) {
  auto parts = ns::componentsSeparatedByString(fileName, ".");
  if (parts.size() < 2) return std::nullopt;
  auto main = ns::Bundle::mainBundle();
  // ".png" splits into an empty name and "png"; the empty name is turned away here before the
  // bundle is asked.
  if (!main || parts[0].empty()) return std::nullopt;
  return main->pathForResource(parts[0], parts[1]);
}

// Only joins the two parts; the file need not exist, which is why a download can use this for a
// file it is about to write.
std::string PLWAUtils::getDocumentFilePath(std::string_view fileName) {
  return ns::appendingPathComponent(ns::documentsDirectory(), fileName);
}

bool PLWAUtils::deleteDocumentFileWithFileName(std::string_view fileName) {
  std::string path = getDocumentFilePath(fileName);
  if (!ns::FileManager::fileExists(path)) return false;
  return ns::FileManager::removeItem(path);
}

std::optional<ns::Data> PLWAUtils::dataWithContentsOfURL(std::string_view url) {
  // rfind with position 0 can match only at the start, so this is a prefix test that stops there;
  // it is case-sensitive.
  if (url.rfind("file://", 0) == 0) {
    auto path = ns::percentDecode(url.substr(7));
    if (!path) return std::nullopt;
    return ns::FileManager::contentsAtPath(*path);
  }
  net::HttpClientRequest req;
  req.url = std::string(url);
  req.timeoutSeconds = 60;
  struct Wait {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::optional<ns::Data> data;
  };
  // Owned by both this thread and the callback. The waiter may wake and return while the callback
  // is still letting go of the mutex, so a Wait on the stack could be gone too early.
  auto wait = std::make_shared<Wait>();
  net::HttpCallbacks cb;
  cb.onComplete = [wait](const net::HttpResult& r) {
    std::lock_guard<std::mutex> lock(wait->m);
    // An empty body with a good status still gives a value, an empty one; nullopt is left for
    // failures.
    if (r.ok() && r.response.status < 400) wait->data = ns::Data(r.response.body.begin(), r.response.body.end());
    // Set on failure as well, or the waiting thread would never wake.
    wait->done = true;
    wait->cv.notify_all();
  };
  // The answer arrives on a queue of its own, so a caller on the main thread can wait.
  net::HttpClient::shared().start(std::move(req), std::move(cb), gcd::createSerialQueue("PLWAUtils.fetch"));
  std::unique_lock<std::mutex> lock(wait->m);
  // The predicate covers an answer that came before the wait began, as well as wake-ups without a
  // cause.
  wait->cv.wait(lock, [&] { return wait->done; });
  return wait->data;
}

namespace {

// An id sits in one of the two containers from its start until it is delivered or cancelled.
// Removing it is at once the test for "still wanted" and the claim to deliver, so done cannot run
// twice for one id.
struct PLWAImgFetches {
  // Counting starts at 1, so 0 is not handed out in practice and a caller can use it for "no
  // fetch".
  uint64_t next = 1;
  std::map<uint64_t, net::HttpTaskId> http;   // our id to the client's, while running
  std::set<uint64_t> files;                   // reads of files and failures not delivered yet
};

PLWAImgFetches& plwaImgFetches() {
  // Allocated once and not destroyed, so a delivery that runs late, while the process is ending,
  // still finds the table.
  static auto* f = new PLWAImgFetches();
  return *f;
}

// Fetch `id` of a picture. Its answer is taken off the main queue (the bytes written to the
// file at `path` when one is named, the picture decoded: on the main queue a banner's three
// held the first home screen's frame some 15 ms), then done runs on the main queue unless
// the fetch was stopped meanwhile.
void plwaFetchPicture(uint64_t id, const std::string& url, std::string path, std::function<void(cg::ImagePtr)> done) {
  net::HttpClientRequest req;
  req.url = url;
  req.timeoutSeconds = 60;
  net::HttpCallbacks cb;
  // done goes on with the picture to the main queue, where what it holds is let go.
  cb.onComplete = [id, path = std::move(path), done = std::move(done)](const net::HttpResult& r) mutable {
    cg::ImagePtr image;
    // An empty body counts as a failure here: nothing is written and the picture stays null.
    if (r.ok() && r.response.status < 400 && !r.response.body.empty()) {
      // Written before decoding and whatever the decoding gives, so bytes that are no picture
      // still end up in the file.
      if (!path.empty()) ns::writeFile(path, r.response.body, true);
      image = cg::Image::fromData(r.response.body);
    }
    gcd::async(gcd::mainQueue(), [id, image = std::move(image), done = std::move(done)] {
      // erase returns 0 after a cancel, and then done is skipped. The id is gone before done runs,
      // so done may start or cancel other fetches freely.
      if (plwaImgFetches().http.erase(id) && done) done(image);
    });
  };
  // The id is stored after start returns. That is in time because the delivery is queued on the
  // main queue, which cannot get to it before this call, itself on that queue, has finished.
  plwaImgFetches().http[id] = net::HttpClient::shared().start(std::move(req), std::move(cb), gcd::globalQueue());
}

}  // namespace

uint64_t PLWAUtils::getImgFromWebURLAsync(std::string_view url, std::function<void(cg::ImagePtr)> done) {
  auto& f = plwaImgFetches();
  // Both kinds of fetch draw from the one counter, so cancelImgFetch can tell from the id alone
  // what to stop.
  const uint64_t id = f.next++;
  // A copy, because the view's text may be gone by the time the queued block or the request uses
  // it.
  const std::string address(url);
  const bool web = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
  if (!web) {
    // A file is read on the next turn of the main queue; anything else fails there.
    f.files.insert(id);
    // Even a certain failure is delivered later, so the caller has the id in hand before done can
    // run.
    gcd::async(gcd::mainQueue(), [id, address, done = std::move(done)] {
      // A cancel between the call and this turn has removed the id, and the file is then not read
      // at all.
      if (!plwaImgFetches().files.erase(id)) return;
      cg::ImagePtr image;
      if (address.rfind("file://", 0) == 0)
        if (auto data = dataWithContentsOfURL(address)) image = cg::Image::fromData(*data);
      if (done) done(image);
    });
    return id;
  }
  plwaFetchPicture(id, address, "", std::move(done));
  return id;
}

uint64_t PLWAUtils::getImgFromWebURLAsync(std::string_view url, std::string_view pictureName,
                                          std::function<void(cg::ImagePtr)> done) {
  if (!plwaSafeDocumentName(pictureName)) {
    PLWALog("getImgFromWebURL: refused picture name");
    auto& f = plwaImgFetches();
    const uint64_t id = f.next++;
    f.files.insert(id);
    // Refusal takes the same path as other failures: an id the caller can cancel, and nullptr on a
    // later turn.
    gcd::async(gcd::mainQueue(), [id, done = std::move(done)] {
      if (plwaImgFetches().files.erase(id) && done) done(nullptr);
    });
    return id;
  }
  auto& f = plwaImgFetches();
  const uint64_t id = f.next++;
  const std::string address(url);
  const bool web = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
  // With a picture name only http and https addresses are fetched; any other, file addresses
  // included, delivers nullptr.
  if (!web) {
    f.files.insert(id);
    gcd::async(gcd::mainQueue(), [id, done = std::move(done)] {
      if (plwaImgFetches().files.erase(id) && done) done(nullptr);
    });
    return id;
  }
  plwaFetchPicture(id, address, getDocumentFilePath(pictureName), std::move(done));
  return id;
}

// Call it on the main queue. An id that was already delivered, or was not given out, is found in
// neither container and nothing happens.
void PLWAUtils::cancelImgFetch(uint64_t fetchId) {
  auto& f = plwaImgFetches();
  auto it = f.http.find(fetchId);
  if (it != f.http.end()) {
    // The client may have finished already, with the answer waiting on the main queue. Dropping
    // the id below is what keeps that answer from being delivered.
    net::HttpClient::shared().cancel(it->second);
    f.http.erase(it);
    return;
  }
  f.files.erase(fetchId);
}

cg::ImagePtr PLWAUtils::getImgFromWebURL(std::string_view url) {
  auto data = dataWithContentsOfURL(url);
  return data ? cg::Image::fromData(*data) : nullptr;
}

cg::ImagePtr PLWAUtils::getImgFromWebURL(std::string_view url, std::string_view pictureName) {
  if (!plwaSafeDocumentName(pictureName)) {
    PLWALog("getImgFromWebURL: refused picture name");
    return nullptr;
  }
  auto data = dataWithContentsOfURL(url);
  if (!data) return nullptr;
  // The raw bytes are stored before decoding, so the file can exist although the call returns
  // nullptr for bytes that are no picture.
  ns::writeFile(getDocumentFilePath(pictureName), *data, true);
  return cg::Image::fromData(*data);
}

std::optional<std::string> PLWAUtils::objectToJson(const ns::Value& object) {
  // Plain strings, numbers and null are turned away before the serializer is asked; only
  // containers are written.
  if (!object.isDictionary() && !object.isArray()) return std::nullopt;
  auto r = ns::toJson(object, true);
  if (!r) return std::nullopt;
  return *r.text;
}

ns::Value PLWAUtils::jsonToObject(std::string_view text) {
  ns::JsonReadOptions options;
  // With fragments allowed the text 12 decodes to a number, which is returned to the caller
  // although the check below logs it as an error.
  options.allowFragments = true;
  auto r = ns::parseJson(text, options);
  ns::Value v = r ? *r.value : ns::Value();
  if (!v.isDictionary() && !v.isArray()) {
    if (PLWASettings::debugLog())
      PLWALog("An error happened while deserializing the JSON data.= " + PLWAMaskedURL(text));
    else
      PLWALog("An error happened while deserializing the JSON data.= (" + std::to_string(text.size()) + " bytes)");
  }
  return v;
}

ns::Value PLWAUtils::jsonToObject(const ns::Data& data) {
  // A view of the same bytes with their length, so nothing is copied and a zero byte does not end
  // the text.
  return jsonToObject(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

cg::Size PLWAUtils::getSizeWithString(const std::string& text, const cg::Font& font) {
  return cg::sizeWithFont(text, font);
}

// Estimates lines from the width of the text on one line and does not look at where words break.
// Text 120 wide and 17 high in a width of 50 gives 2.4, so 3 lines and 51.
double PLWAUtils::calculateHeightWithString(const std::string& text, const cg::Font& font, double width) {
  cg::Size one = getSizeWithString(text, font);
  // A width of zero or less would make the quotient below meaningless.
  if (width <= 0) return one.height;
  // The cast to float drops tiny rounding excess: a quotient of 2.00000000001 becomes exactly 2
  // and does not add a line.
  return one.height * std::ceil(static_cast<float>(one.width / width));
}

double PLWAUtils::getTextViewHeightWithUITextView(const ui::TextView& textView, double width) {
  // Measured on a scratch view of that width, so the caller's view is left as it is.
  ui::TextView scratch(cg::Rect(0, 0, width, 0));
  scratch.setFont(textView.font());
  // The inset narrows the space for text and adds to the height, so it is copied along with the
  // font before measuring.
  scratch.textContainerInset = textView.textContainerInset;
  if (textView.attributedText())
    scratch.setAttributedText(textView.attributedText());
  else
    scratch.setText(textView.text());
  return scratch.textHeight();
}

std::string PLWAUtils::doubleToMoney(double value, uint64_t unit) {
  // The unit is chosen by size alone and the sign put back at the end: -12345 becomes 1.2345,
  // "1.23万" and then "-1.23万".
  double a = std::fabs(value);
  std::string suffix;
  // The limits belong to the larger unit, so 10000 gives "1万". The unit is fixed before rounding:
  // 99999999 becomes 9999.9999, which single precision rounds to 10000, and the text is "10000万".
  if (a >= 100000000.0) {
    a /= 100000000.0;
    suffix = "亿";
  } else if (a >= 10000.0) {
    a /= 10000.0;
    suffix = "万";
  }
  const float f = static_cast<float>(a);
  char buf[64];
  std::string text;
  if (unit == 3) {
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(f));
    text = buf;
    if (text.size() >= 4 && text.compare(text.size() - 4, 4, ".000") == 0) text.resize(text.size() - 4);
  } else {
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(f));
    text = buf;
    // Only a fraction made wholly of zeros goes: "3.00" becomes "3", while "1.50" keeps its zero.
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, ".00") == 0) text.resize(text.size() - 3);
  }
  text += suffix;
  return value < 0 ? "-" + text : text;
}

std::string PLWAUtils::changeMarkrtWithString(std::string_view market) {
  if (market == "SZ") return "4609";
  if (market == "SH") return "4353";
  return "";
}

cg::AttributedString PLWAUtils::attributeAbleBuyLabelWithString(const std::string& text, int64_t frontLength,
                                                                int64_t afterLength, const cg::Color& normalColor,
                                                                const cg::Color& richColor) {
  cg::TextAttributes normal;
  normal.foregroundColor = normalColor;
  cg::AttributedString out(text, normal);
  const int64_t length = static_cast<int64_t>(out.length());
  // What is left between the two ends: ten units with 2 in front and 3 behind leave 5, starting at
  // 2.
  const int64_t span = length - frontLength - afterLength;
  // A negative length, or ends that overlap, leaves the whole text in the normal colour.
  if (frontLength >= 0 && afterLength >= 0 && span >= 0) {
    cg::TextAttributes rich;
    rich.foregroundColor = richColor;
    out.addAttributes(rich, static_cast<size_t>(frontLength), static_cast<size_t>(span));
  }
  return out;
}

cg::AttributedString PLWAUtils::attributedStringWithString(const std::string& text, double lineSpacing,
                                                           double firstLineIndentValue, const cg::Color& color,
                                                           const cg::Font& font) {
  cg::TextAttributes whole;
  whole.foregroundColor = color;
  whole.font = font;
  cg::ParagraphStyle p;
  p.lineSpacing = lineSpacing;
  p.firstLineHeadIndent = firstLineIndentValue;
  return cg::AttributedString(text, whole, p);
}

std::string PLWAUtils::sha1(std::string_view text) { return plwaHex(sec::sha1(text)); }

std::string PLWAUtils::md5HexDigest(std::string_view text) { return plwaHex(sec::md5(text)); }

std::optional<ns::Date> PLWAUtils::fomatterDateTime(std::string_view text) {
  return ns::parseDate(text, kPLWADateFormat);
}

std::string PLWAUtils::currentDateToString() { return ns::formatDate(ns::dateNow(), kPLWADateFormat); }

bool PLWAUtils::checkCurrentTimeIn_OutSetTimeWithStartTime(std::string_view startTime, std::string_view endTime) {
  const std::string now = currentDateToString();
  const std::string today = now.substr(0, 10);
  // Now is parsed back from its own text, so all three times have whole seconds and come through
  // the same parser.
  auto current = fomatterDateTime(now);
  auto start = fomatterDateTime(today + " " + std::string(startTime));
  auto end = fomatterDateTime(today + " " + std::string(endTime));
  // A start or end that does not parse makes the answer false, the same as being outside the
  // window.
  if (!current || !start || !end) return false;
  // Both ends are excluded: with a start of 08:58:00 the window opens at 08:58:01. Both times fall
  // on today, so an end earlier than the start gives an empty window and not one across midnight.
  return *current > *start && *current < *end;
}

bool PLWAUtils::checkNumberWithString(std::string_view text) {
  // Digits are needed before the point but not after it: "-3.5" and "12." pass, ".5" does not.
  return PLWARegularExpression::matches(text, R"(^(\-|\+)?[0-9]+(\.\d*)?$)");
}

std::string PLWAUtils::cutOutStringWithString(std::string_view text, std::string_view startString,
                                              std::string_view endString) {
  // Each marker is looked for from the beginning of the text, the end marker not from behind the
  // start marker. With "[" and "]", "x]a[b]" is therefore returned unchanged.
  ns::Range start = ns::rangeOfString(text, startString);
  ns::Range end = ns::rangeOfString(text, endString);
  if (!start.found() || !end.found() || end.location < start.location) return std::string(text);
  // Locations count UTF-16 units, so the cut is made in those units too. From "a[b]c[b]d" the span
  // is "[b]", and replacing every copy gives "acd".
  std::string span = ns::utf16Substring(text, start.location, end.location + end.length - start.location);
  return ns::replaceOccurrences(text, span, "");
}

bool PLWAUtils::isChinese(std::string_view text) {
  std::u16string units = ns::utf8ToUtf16(text);
  size_t count = 0;
  // Works on UTF-16 units: a character beyond the basic plane is two surrogates, both outside this
  // range, so it does not count as Chinese.
  for (char16_t u : units)
    if (u > 0x4E00 && u < 0x9FFF) ++count;
  return count == units.size();
}

bool PLWAUtils::includeChinese(std::string_view text) {
  for (char16_t u : ns::utf8ToUtf16(text))
    if (u > 0x4E00 && u < 0x9FFF) return true;
  // Empty text ends here with false, whereas isChinese gives true for it.
  return false;
}

// Pattern and text are converted to UTF-16 for ICU, and the matcher is built anew on every call. A
// failed compile is caught by the first status check, a failure while matching by the last.
bool PLWARegularExpression::matches(std::string_view text, std::string_view pattern) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString p = icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
  icu::UnicodeString t = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  icu::RegexMatcher matcher(p, t, 0, status);
  if (U_FAILURE(status)) return false;
  // Must cover the text from end to end, so a pattern without "^" or "$" is still held to the
  // whole of it.
  bool whole = matcher.matches(status);
  return U_SUCCESS(status) && whole;
}

// One letter is enough, and the rest may be anything but a line break, which "." does not match.
bool PLWARegularExpression::checkNumber_Line(std::string_view text) { return matches(text, "(^[a-zA-Z].*+$)"); }

bool PLWARegularExpression::checkNumber_Dot(std::string_view text) {
  // Stricter than checkNumberWithString: a point must be followed by a digit, so "+1.5" passes and
  // "12." fails.
  return matches(text, R"((^(\-|\+)?\d+(\.\d+)?$))");
}

bool PLWARegularExpression::checkUserName(std::string_view text) { return matches(text, "(^[A-Za-z0-9_]{4,18}$)"); }

bool PLWARegularExpression::checkPassword(std::string_view text) {
  // "-" last in the class, so it is itself and not a range from "+" to "=".
  return matches(text, "^[A-Za-z0-9_#@!~%^&*${}+=`~()';:/.,<>-]{6,16}$");
}

// Takes no sign, so "-5" fails, while "5." passes.
bool PLWARegularExpression::checkMoney(std::string_view text) { return matches(text, R"(^[0-9]+(\.\d*)?$)"); }

// "^" binds to the first alternative and "$" to the second; matching the whole text makes both
// exact, so "0" and "10" pass and "01" fails.
bool PLWARegularExpression::checkInteger(std::string_view text) { return matches(text, R"((^[1-9]\d*|0$))"); }

// One matching pattern is enough. Each asks for eleven digits that begin with 1 and have 3, 5 or 8
// second, so a new range of numbers needs a change here.
bool PLWARegularExpression::isMobile(std::string_view text) {
  static const char* kPatterns[] = {R"(^1(3[0-9]|5[0-35-9]|8[025-9])\d{8}$)",
                                    R"(^1(34[0-8]|(3[5-9]|5[017-9]|8[2378])\d)\d{7}$)",
                                    R"(^1((33|53|8[019])[0-9]|349)\d{7}$)", R"(^1(3[0-2]|5[256]|8[56])\d{8}$)"};
  for (const char* p : kPatterns)
    if (matches(text, p)) return true;
  return false;
}

void PLWAShowAlert(const std::string& title, const std::string& message) {
  // The delegate is an empty weak pointer, so no caller is told when the button is pressed.
  auto alert = std::make_shared<ui::AlertView>(title.empty() ? "温馨提示" : title, message,
                                               std::weak_ptr<ui::AlertViewDelegate>(), std::string("确定"));
  alert->show();
}
