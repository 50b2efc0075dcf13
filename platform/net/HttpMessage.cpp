/*
 * Turns a byte stream into one HTTP request at a time, and a response back into bytes. feed is a
 * state machine: its line states gather text in line_ through takeLine, and the blank line after
 * the fields makes headersDone choose between no body, a counted body and chunks. Partial lines,
 * the header total and the bytes still due live in members, so input may be cut anywhere. Parse
 * errors go through fail, which parks the parser in Error until reset. Field names are compared
 * with equalsIgnoreCase.
 */
#include "HttpMessage.h"

#include <algorithm>
#include <cstring>

namespace net {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isTchar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // Setting bit 0x20 maps upper case onto lower case, so one range test serves both. The
  // neighbours stay out: '@' becomes '`' and '[' becomes '{', just outside a to z.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  // strchr also finds the terminating NUL of its string, so c == 0 would match without the second
  // test.
  return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != 0;
}

bool isToken(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!isTchar(c)) return false;
  return true;
}

std::string_view trimOws(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool allDigits(std::string_view s) {
  // Without this test an empty Content-Length value would pass and be read as 0.
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::optional<std::string> HttpHeaders::get(std::string_view name) const {
  for (const auto& f : fields_)
    if (equalsIgnoreCase(f.first, name)) return f.second;
  return std::nullopt;
}

void HttpHeaders::set(std::string_view name, std::string_view value) {
  auto it = std::find_if(fields_.begin(), fields_.end(),
                         [&](const Field& f) { return equalsIgnoreCase(f.first, name); });
  if (it == fields_.end()) {
    fields_.emplace_back(std::string(name), std::string(value));
    return;
  }
  // The entry keeps its name as first spelled; only the value changes. The erase starts one past
  // it, since starting at it would delete the field just updated.
  it->second = std::string(value);
  auto from = std::next(it);
  fields_.erase(std::remove_if(from, fields_.end(),
                               [&](const Field& f) { return equalsIgnoreCase(f.first, name); }),
                fields_.end());
}

void HttpHeaders::add(std::string_view name, std::string_view value) {
  fields_.emplace_back(std::string(name), std::string(value));
}

void HttpHeaders::remove(std::string_view name) {
  fields_.erase(std::remove_if(fields_.begin(), fields_.end(),
                               [&](const Field& f) { return equalsIgnoreCase(f.first, name); }),
                fields_.end());
}

bool HttpRequest::keepAlive() const {
  auto conn = headers.get("Connection");
  // Looks for word as a whole list item, not as a substring: "foo, close" is cut into "foo" and
  // "close", each trimmed before comparing. A missing field matches nothing, so the version's
  // default decides.
  auto has = [&](std::string_view word) {
    if (!conn) return false;
    std::string_view v = *conn;
    while (!v.empty()) {
      size_t comma = v.find(',');
      std::string_view item = trimOws(v.substr(0, comma));
      if (equalsIgnoreCase(item, word)) return true;
      if (comma == std::string_view::npos) break;
      v.remove_prefix(comma + 1);
    }
    return false;
  };
  if (versionMajor > 1 || (versionMajor == 1 && versionMinor >= 1)) return !has("close");
  return has("keep-alive");
}

const char* httpParseErrorText(HttpParseError e) {
  switch (e) {
    case HttpParseError::None: return "no error";
    case HttpParseError::BadRequestLine: return "malformed request line";
    case HttpParseError::LineTooLong: return "request line too long";
    case HttpParseError::HeadersTooLarge: return "header fields too large";
    case HttpParseError::BadHeader: return "malformed header field";
    case HttpParseError::BadContentLength: return "invalid Content-Length";
    case HttpParseError::UnsupportedTransferEncoding: return "unsupported Transfer-Encoding";
    case HttpParseError::BadChunk: return "malformed chunk";
    case HttpParseError::BodyTooLarge: return "body too large";
  }
  return "unknown error";
}

int httpStatusForError(HttpParseError e) {
  switch (e) {
    case HttpParseError::LineTooLong: return 414;
    case HttpParseError::HeadersTooLarge: return 431;
    case HttpParseError::BodyTooLarge: return 413;
    case HttpParseError::UnsupportedTransferEncoding: return 501;
    default: return 400;
  }
}

// Puts back what a request has changed but leaves limits_, so the parser serves the next request
// under the same limits.
void HttpRequestParser::reset() {
  state_ = State::RequestLine;
  error_ = HttpParseError::None;
  req_ = HttpRequest{};
  line_.clear();
  sawCR_ = false;
  headerBytes_ = 0;
  remaining_ = 0;
}

HttpRequest HttpRequestParser::take() {
  // Moving out leaves req_ unspecified until reset gives it fresh defaults. Completion is not
  // checked: called early, this hands over a partial request and drops the progress made.
  HttpRequest r = std::move(req_);
  reset();
  return r;
}

size_t HttpRequestParser::fail(HttpParseError e, size_t consumed) {
  state_ = State::Error;
  error_ = e;
  line_.clear();
  return consumed;
}

// Has three outcomes: true with a whole line in line_, false with tooLong set, or false alone when
// the input ran out. In the last case line_ keeps the partial text for the next call. The caller
// must empty line_ before another line begins.
bool HttpRequestParser::takeLine(const uint8_t* data, size_t n, size_t& i, size_t limit, bool& tooLong) {
  tooLong = false;
  while (i < n) {
    uint8_t c = data[i++];
    if (c == '\n') {
      // A bare line feed ends a line too. The CR is looked for in line_ and not in data, because
      // it may have arrived in an earlier piece.
      if (!line_.empty() && line_.back() == '\r') line_.pop_back();
      return true;
    }
    if (line_.size() >= limit + 1) {  // room for the CR of the ending
      tooLong = true;
      return false;
    }
    line_.push_back(static_cast<char>(c));
  }
  return false;
}

bool HttpRequestParser::parseRequestLine(std::string_view line) {
  size_t sp1 = line.find(' ');
  if (sp1 == std::string_view::npos) return false;
  // Only the first two spaces split the line; a third ends up in the version and fails its check.
  // In "GET /index.htm HTTP/1.1" they are at 3 and 14, so the target is the 14 - 3 - 1 = 10
  // characters between. Two spaces in a row give an empty target, refused below.
  size_t sp2 = line.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos) return false;
  std::string_view method = line.substr(0, sp1);
  std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  std::string_view version = line.substr(sp2 + 1);
  if (!isToken(method) || target.empty()) return false;
  for (unsigned char c : target)
    if (c <= 0x20 || c == 0x7f) return false;
  if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' ||
      version[5] < '0' || version[5] > '9' || version[7] < '0' || version[7] > '9')
    return false;
  req_.method = std::string(method);
  req_.target = std::string(target);
  req_.version = std::string(version);
  req_.versionMajor = version[5] - '0';
  req_.versionMinor = version[7] - '0';
  return true;
}

HttpParseError HttpRequestParser::parseHeaderLine(std::string_view line, bool trailer) {
  // The 2 stands for the line ending, even if that was a bare line feed. Trailer lines come
  // through here as well and draw on the same maxHeaderBytes budget.
  headerBytes_ += line.size() + 2;
  if (headerBytes_ > limits_.maxHeaderBytes) return HttpParseError::HeadersTooLarge;
  // front() needs a non-empty line; feed handles the blank line before calling.
  if (line.front() == ' ' || line.front() == '\t') return HttpParseError::BadHeader;  // folding
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return HttpParseError::BadHeader;
  std::string_view name = line.substr(0, colon);
  // The name is not trimmed: in "Host : x" the space before the colon is no token character, so
  // the line is refused.
  if (!isToken(name)) return HttpParseError::BadHeader;
  std::string_view value = trimOws(line.substr(colon + 1));
  for (unsigned char c : value)
    if ((c < 0x20 && c != '\t') || c == 0x7f) return HttpParseError::BadHeader;
  if (trailer) return HttpParseError::None;  // trailers are checked, not kept
  if (req_.headers.size() >= limits_.maxHeaderCount) return HttpParseError::HeadersTooLarge;
  req_.headers.add(name, value);
  return HttpParseError::None;
}

// Decides how the body is framed and sets the state that follows. A request with both a length and
// a transfer coding is refused, because the two could disagree on where the body ends.
HttpParseError HttpRequestParser::headersDone() {
  std::optional<std::string> te;
  bool haveLength = false;
  uint64_t length = 0;
  for (const auto& [name, value] : req_.headers.fields()) {
    if (equalsIgnoreCase(name, "Transfer-Encoding")) {
      if (te) return HttpParseError::UnsupportedTransferEncoding;
      te = value;
    } else if (equalsIgnoreCase(name, "Content-Length")) {
      std::string_view v = value;
      if (!allDigits(v)) return HttpParseError::BadContentLength;
      // 18 digits reach at most 999999999999999999, which fits in 64 bits, so the conversion below
      // cannot overflow.
      if (v.size() > 18) return HttpParseError::BodyTooLarge;
      uint64_t n = 0;
      for (char c : v) n = n * 10 + static_cast<uint64_t>(c - '0');
      if (haveLength && n != length) return HttpParseError::BadContentLength;
      haveLength = true;
      length = n;
    }
  }
  if (te) {
    if (haveLength) return HttpParseError::BadContentLength;
    if (!equalsIgnoreCase(trimOws(*te), "chunked")) return HttpParseError::UnsupportedTransferEncoding;
    req_.chunked = true;
    state_ = State::ChunkSize;
    return HttpParseError::None;
  }
  if (length > limits_.maxBody) return HttpParseError::BodyTooLarge;
  if (length == 0) {
    state_ = State::Done;
  } else {
    remaining_ = length;
    // The length is only a claim so far, so at most 64 KiB is set aside; a larger body grows as
    // its bytes arrive.
    req_.body.reserve(static_cast<size_t>(std::min<uint64_t>(length, 64 * 1024)));
    state_ = State::Body;
  }
  return HttpParseError::None;
}

// Each pass handles one step of the current state. Done is entered in the same pass as the last
// byte needed, so no further call is required to notice a complete request.
size_t HttpRequestParser::feed(const uint8_t* data, size_t n) {
  size_t i = 0;
  bool tooLong = false;
  while (i < n) {
    switch (state_) {
      case State::Done:
      case State::Error:
        return i;

      case State::RequestLine: {
        if (!takeLine(data, n, i, limits_.maxLine, tooLong)) {
          if (tooLong) return fail(HttpParseError::LineTooLong, i);
          return i;
        }
        // A moved-from string has unspecified content, so line_ is cleared explicitly; the next
        // takeLine appends to it.
        std::string line = std::move(line_);
        line_.clear();
        if (line.empty()) break;  // blank lines before a request are tolerated
        if (!parseRequestLine(line)) return fail(HttpParseError::BadRequestLine, i);
        state_ = State::Headers;
        break;
      }

      case State::Headers:
      case State::Trailers: {
        if (!takeLine(data, n, i, limits_.maxLine, tooLong)) {
          if (tooLong) return fail(HttpParseError::HeadersTooLarge, i);
          return i;
        }
        std::string line = std::move(line_);
        line_.clear();
        if (line.find('\r') != std::string::npos || line.find('\0') != std::string::npos)
          return fail(HttpParseError::BadHeader, i);
        bool trailer = state_ == State::Trailers;
        if (line.empty()) {
          if (trailer) {
            state_ = State::Done;
            return i;
          }
          HttpParseError e = headersDone();
          if (e != HttpParseError::None) return fail(e, i);
          if (state_ == State::Done) return i;
          break;
        }
        HttpParseError e = parseHeaderLine(line, trailer);
        if (e != HttpParseError::None) return fail(e, i);
        break;
      }

      case State::Body:
      case State::ChunkData: {
        // remaining_ is above zero in both states, since a zero length and a zero chunk take other
        // paths, so every pass makes progress. The minimum is taken in 64 bits so that a large
        // remaining_ is not truncated where size_t is narrower.
        size_t take = static_cast<size_t>(std::min<uint64_t>(remaining_, n - i));
        req_.body.insert(req_.body.end(), data + i, data + i + take);
        i += take;
        remaining_ -= take;
        if (remaining_ == 0) {
          if (state_ == State::Body) {
            state_ = State::Done;
            return i;
          }
          state_ = State::ChunkDataEnd;
        }
        break;
      }

      case State::ChunkSize: {
        if (!takeLine(data, n, i, limits_.maxLine, tooLong)) {
          if (tooLong) return fail(HttpParseError::BadChunk, i);
          return i;
        }
        std::string line = std::move(line_);
        line_.clear();
        std::string_view v = line;
        size_t end = 0;
        uint64_t size = 0;
        while (end < v.size() && hexValue(v[end]) >= 0) {
          // Fifteen hex digits are 60 bits, so size cannot overflow.
          if (end >= 15) return fail(HttpParseError::BadChunk, i);
          size = size * 16 + static_cast<uint64_t>(hexValue(v[end]));
          ++end;
        }
        if (end == 0) return fail(HttpParseError::BadChunk, i);
        std::string_view rest = trimOws(v.substr(end));
        // Only an extension may follow the digits: "7;ext=1" gives size 7, and the rest is checked
        // for control characters, then ignored.
        if (!rest.empty() && rest.front() != ';') return fail(HttpParseError::BadChunk, i);
        for (unsigned char c : rest)
          if ((c < 0x20 && c != '\t') || c == 0x7f) return fail(HttpParseError::BadChunk, i);
        // Compares with the room left, as adding the sizes could overflow. The subtraction cannot
        // wrap because earlier chunks passed the same test: with maxBody 4 and 3 bytes stored, a
        // chunk of 2 exceeds the 1 left.
        if (size > limits_.maxBody - req_.body.size()) return fail(HttpParseError::BodyTooLarge, i);
        if (size == 0) {
          state_ = State::Trailers;
        } else {
          remaining_ = size;
          state_ = State::ChunkData;
        }
        break;
      }

      case State::ChunkDataEnd: {
        // A limit of 1 lets takeLine store two characters before giving up, so excess data is
        // refused early: "def" after a 3-byte chunk fails at the f.
        if (!takeLine(data, n, i, 1, tooLong)) {
          if (tooLong) return fail(HttpParseError::BadChunk, i);
          return i;
        }
        bool empty = line_.empty();
        line_.clear();
        if (!empty) return fail(HttpParseError::BadChunk, i);
        state_ = State::ChunkSize;
        break;
      }
    }
  }
  return i;
}

// Returns a string literal for any status, so the result is never null and must not be freed.
const char* httpReasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
  }
}

// Writes the fields as set and adds none of its own: a Content-Length matching the body is up to
// the caller.
std::string HttpResponse::head() const {
  std::string out;
  out.reserve(128 + headers.size() * 32);
  out += version;
  out += ' ';
  out += std::to_string(status);
  out += ' ';
  out += reason.empty() ? httpReasonPhrase(status) : reason;
  out += "\r\n";
  for (const auto& [name, value] : headers.fields()) {
    // A field cannot carry a line break: it would start a new field or end the head.
    std::string v = value;
    std::replace_if(v.begin(), v.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    out += name;
    out += ": ";
    out += v;
    out += "\r\n";
  }
  out += "\r\n";
  return out;
}

Bytes HttpResponse::serialize() const {
  std::string h = head();
  Bytes out;
  out.reserve(h.size() + body.size());
  out.insert(out.end(), h.begin(), h.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace net
