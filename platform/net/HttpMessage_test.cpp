/*
 * Checks the request parser and the response writer against literal messages. Two tables drive the
 * parser tests: goodRequests lists inputs with the values expected from them, and badRequests
 * pairs inputs with the exact error. feedPieces delivers each input in one or more pieces, so the
 * same result is demanded wherever the stream is cut. The remaining tests cover what a table row
 * cannot show: state between feeds, several requests in one buffer, changed limits and the text a
 * response produces.
 */
#include "HttpMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace net {
namespace {

// One accepted request and what it must parse to. Rows are filled by position, so the order of the
// fields here has to match the rows. name only labels failures, through SCOPED_TRACE.
struct Good {
  const char* name;
  std::string raw;
  std::string method, target;
  std::string body;
  bool keepAlive;
};

// Built once on first use and returned by reference; the static keeps the rows alive for callers
// that loop over them.
const std::vector<Good>& goodRequests() {
  static const std::vector<Good> v = {
      {"simple get", "GET /index.htm HTTP/1.1\r\nHost: localhost\r\n\r\n", "GET", "/index.htm", "", true},
      {"query kept encoded", "GET /reqxml?a=%20b&c=1 HTTP/1.1\r\n\r\n", "GET", "/reqxml?a=%20b&c=1", "", true},
      {"post with length",
       "POST /reqaction HTTP/1.1\r\nContent-Length: 12\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n"
       "a=1&b=2&c=33",
       "POST", "/reqaction", "a=1&b=2&c=33", true},
      {"bare line feeds", "GET / HTTP/1.1\nHost: x\n\n", "GET", "/", "", true},
      {"http/1.0 closes", "GET / HTTP/1.0\r\n\r\n", "GET", "/", "", false},
      {"http/1.0 keep-alive", "GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", "GET", "/", "", true},
      {"1.1 close", "GET / HTTP/1.1\r\nConnection: foo, close\r\n\r\n", "GET", "/", "", false},
      {"old version parsed, judged by the caller", "GET / HTTP/0.9\r\n\r\n", "GET", "/", "", false},
      {"leading blank line", "\r\nHEAD /a HTTP/1.1\r\n\r\n", "HEAD", "/a", "", true},
      {"chunked",
       "POST /up HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
       "5\r\nhello\r\n7;ext=1\r\n, world\r\n0\r\nX-Trailer: t\r\n\r\n",
       "POST", "/up", "hello, world", true},
      {"chunked upper-case hex", "POST / HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n",
       "POST", "/", "0123456789", true},
      {"equal duplicate lengths", "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nabc", "POST", "/",
       "abc", true},
      {"length zero", "POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "POST", "/", "", true},
      {"value whitespace trimmed", "GET / HTTP/1.1\r\nX-A: \t v w \t\r\n\r\n", "GET", "/", "", true},
  };
  return v;
}

// One refused request. error is compared exactly, so a row also pins down which check fires first
// when an input breaks several rules.
struct Bad {
  const char* name;
  std::string raw;
  HttpParseError error;
};

// Each input must hold enough bytes to trigger its error, since the test expects failure by the
// end of raw. Rows with generated text build it in a lambda that is called on the spot.
std::vector<Bad> badRequests() {
  return {
      {"no version", "GET /\r\n\r\n", HttpParseError::BadRequestLine},
      {"two spaces", "GET  / HTTP/1.1\r\n\r\n", HttpParseError::BadRequestLine},
      {"bad version", "GET / HTTP/1.x\r\n\r\n", HttpParseError::BadRequestLine},
      {"lower-case protocol", "GET / http/1.1\r\n\r\n", HttpParseError::BadRequestLine},
      {"no method", " / HTTP/1.1\r\n\r\n", HttpParseError::BadRequestLine},
      {"method with bad char", "G(T / HTTP/1.1\r\n\r\n", HttpParseError::BadRequestLine},
      {"control char in target", std::string("GET /a\x01 HTTP/1.1\r\n\r\n"), HttpParseError::BadRequestLine},
      {"request line too long", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", HttpParseError::LineTooLong},
      {"header without colon", "GET / HTTP/1.1\r\nHost localhost\r\n\r\n", HttpParseError::BadHeader},
      {"space before colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", HttpParseError::BadHeader},
      {"folded header", "GET / HTTP/1.1\r\nX-A: 1\r\n 2\r\n\r\n", HttpParseError::BadHeader},
      {"stray CR in header", "GET / HTTP/1.1\r\nX-A: 1\r2\r\n\r\n", HttpParseError::BadHeader},
      {"NUL in header", std::string("GET / HTTP/1.1\r\nX-A: 1\0" "2\r\n\r\n", 29), HttpParseError::BadHeader},
      {"header line too long", "GET / HTTP/1.1\r\nX-A: " + std::string(9000, 'v') + "\r\n\r\n",
       HttpParseError::HeadersTooLarge},
      {"too many header bytes",
       [] {
         // Each line stays well below the 8 KiB line limit, so the total is what trips. A line
         // counts 4007 or 4008 bytes with its ending: sixteen make 64118, and the seventeenth
         // passes 65536.
         std::string s = "GET / HTTP/1.1\r\n";
         for (int i = 0; i < 20; ++i) s += "X-" + std::to_string(i) + ": " + std::string(4000, 'v') + "\r\n";
         return s + "\r\n";
       }(),
       HttpParseError::HeadersTooLarge},
      {"too many header fields",
       [] {
         // One field more than the default maxHeaderCount of 100. The fields take only 900 bytes
         // together, so the byte limit plays no part.
         std::string s = "GET / HTTP/1.1\r\n";
         for (int i = 0; i < 101; ++i) s += "X-" + std::to_string(i) + ": v\r\n";
         return s + "\r\n";
       }(),
       HttpParseError::HeadersTooLarge},
      {"negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", HttpParseError::BadContentLength},
      {"length with sign", "POST / HTTP/1.1\r\nContent-Length: +5\r\n\r\nabcde", HttpParseError::BadContentLength},
      {"length not a number", "POST / HTTP/1.1\r\nContent-Length: 1a\r\n\r\n", HttpParseError::BadContentLength},
      {"empty length", "POST / HTTP/1.1\r\nContent-Length:\r\n\r\n", HttpParseError::BadContentLength},
      {"length list", "POST / HTTP/1.1\r\nContent-Length: 3, 3\r\n\r\nabc", HttpParseError::BadContentLength},
      {"differing lengths", "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd",
       HttpParseError::BadContentLength},
      {"length and chunked", "POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n",
       HttpParseError::BadContentLength},
      {"huge length", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n",
       HttpParseError::BodyTooLarge},
      {"length above the limit", "POST / HTTP/1.1\r\nContent-Length: 67108865\r\n\r\n", HttpParseError::BodyTooLarge},
      {"gzip coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
       HttpParseError::UnsupportedTransferEncoding},
      {"bad chunk size", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", HttpParseError::BadChunk},
      {"empty chunk size", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n\r\n", HttpParseError::BadChunk},
      {"chunk size overflow", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffff\r\n",
       HttpParseError::BadChunk},
      {"chunk too large", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nfffffffffff\r\n",
       HttpParseError::BodyTooLarge},
      {"chunk data too long", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcdef\r\n0\r\n\r\n",
       HttpParseError::BadChunk},
      {"bad trailer", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nnot a trailer\r\n\r\n",
       HttpParseError::BadHeader},
  };
}

// Feeds raw to a parser in the given pieces; returns bytes consumed in total.
size_t feedPieces(HttpRequestParser& p, const std::string& raw, const std::vector<size_t>& cuts) {
  // cuts holds ascending offsets into raw, and n cuts make n + 1 pieces: {3} on 10 bytes feeds 0
  // to 3, then 3 to 10. An empty list feeds everything at once.
  size_t at = 0, consumed = 0;
  for (size_t i = 0; i <= cuts.size(); ++i) {
    size_t end = i < cuts.size() ? cuts[i] : raw.size();
    size_t used = p.feed(std::string_view(raw).substr(at, end - at));
    consumed += used;
    // A piece that is not fully taken means the parser is done or has failed, and feeding later
    // bytes would leave a gap in the stream.
    if (used < end - at) break;
    at = end;
  }
  return consumed;
}

TEST(HttpRequestParser, GoodRequestsWholeAndSplitAtEveryByte) {
  for (const auto& g : goodRequests()) {
    SCOPED_TRACE(g.name);
    // Starts with one empty cut list, the uncut run. Adding every single cut and the byte-by-byte
    // run gives N + 1 runs for N bytes: 19 for the 18-byte "GET / HTTP/1.0" request.
    std::vector<std::vector<size_t>> splits = {{}};
    for (size_t k = 1; k < g.raw.size(); ++k) splits.push_back({k});
    std::vector<size_t> everyByte;
    for (size_t k = 1; k < g.raw.size(); ++k) everyByte.push_back(k);
    splits.push_back(everyByte);
    for (const auto& cuts : splits) {
      HttpRequestParser p;
      size_t used = feedPieces(p, g.raw, cuts);
      ASSERT_TRUE(p.complete()) << "cuts " << cuts.size() << (cuts.empty() ? 0 : cuts[0]) << " "
                                << httpParseErrorText(p.error());
      // The rows hold exactly one request each, so completion must fall on the very last byte.
      EXPECT_EQ(used, g.raw.size());
      HttpRequest r = p.take();
      EXPECT_EQ(r.method, g.method);
      EXPECT_EQ(r.target, g.target);
      EXPECT_EQ(std::string(r.body.begin(), r.body.end()), g.body);
      EXPECT_EQ(r.keepAlive(), g.keepAlive);
    }
  }
}

// Runs each input whole (k = 0) and then with one cut at each offset. The error must not depend on
// the cut, which would happen if a check looked only at the current piece and not at the text
// saved in line_.
TEST(HttpRequestParser, BadRequestsWholeAndSplitAtEveryByte) {
  for (const auto& b : badRequests()) {
    SCOPED_TRACE(b.name);
    for (size_t k = 0; k < b.raw.size(); ++k) {
      HttpRequestParser p;
      std::vector<size_t> cuts;
      if (k > 0) cuts.push_back(k);
      size_t used = feedPieces(p, b.raw, cuts);
      ASSERT_TRUE(p.failed()) << "cut at " << k;
      EXPECT_EQ(p.error(), b.error) << "cut at " << k << ": " << httpParseErrorText(p.error());
      // Parsing stops at the error, so the count may be smaller than the input but never larger.
      EXPECT_LE(used, b.raw.size());
      // Once failed, nothing more is taken.
      EXPECT_EQ(p.feed("GET / HTTP/1.1\r\n\r\n"), 0u);
      // The test comes after the run, so long inputs get k = 0 to 4. The row with 101 fields is
      // only 918 bytes and still gets every cut.
      if (b.raw.size() > 2000 && k > 3) break;  // the long ones once whole, a few cuts
    }
  }
}

// Stops between feeds to watch the state change. Before the blank line headerComplete() is false
// even though several fields are already stored; after it the body is still due, and request()
// shows the 4 bytes that have come so far.
TEST(HttpRequestParser, HeaderFieldsAndHeaderCompleteState) {
  HttpRequestParser p;
  p.feed("POST /x HTTP/1.1\r\nHost: localhost\r\nIf-None-Match: 12.5=AB\r\nX-Dup: 1\r\nx-dup: 2\r\n");
  EXPECT_FALSE(p.headerComplete());
  p.feed("Content-Length: 10\r\n\r\n");
  EXPECT_TRUE(p.headerComplete());
  EXPECT_FALSE(p.complete());
  p.feed("0123");
  EXPECT_FALSE(p.complete());
  EXPECT_EQ(p.request().body.size(), 4u);
  p.feed("456789");
  ASSERT_TRUE(p.complete());
  const auto& h = p.request().headers;
  EXPECT_EQ(h.get("host"), "localhost");
  EXPECT_EQ(h.get("IF-NONE-MATCH"), "12.5=AB");
  EXPECT_EQ(h.get("X-Dup"), "1");
  // Both spellings of X-Dup count, which makes five with Host, If-None-Match and Content-Length,
  // while get returns the first one's value.
  EXPECT_EQ(h.size(), 5u);
  EXPECT_FALSE(h.get("Missing").has_value());
}

TEST(HttpRequestParser, PipelinedRequestsLeaveTheRestUnconsumed) {
  std::string two =
      "POST /a HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcGET /b HTTP/1.1\r\n\r\n"
      "GET /c HTTP/1.1\r\n";
  HttpRequestParser p;
  // The first request ends after 18 + 19 + 2 + 3 = 42 bytes, counting both lines, the blank line
  // and the body, so rest begins at "GET /b".
  size_t used = p.feed(two);
  ASSERT_TRUE(p.complete());
  // take also resets the parser; without it the next feed would return 0, as a finished parser
  // accepts nothing.
  EXPECT_EQ(p.take().target, "/a");
  std::string_view rest = std::string_view(two).substr(used);
  used = p.feed(rest);
  ASSERT_TRUE(p.complete());
  EXPECT_EQ(p.take().target, "/b");
  rest.remove_prefix(used);
  // The third request has no blank line yet: all its bytes are consumed, but the parser is left
  // waiting, neither complete nor failed.
  EXPECT_EQ(p.feed(rest), rest.size());
  EXPECT_FALSE(p.complete());
  EXPECT_FALSE(p.failed());
}

TEST(HttpRequestParser, CustomLimits) {
  HttpLimits lim;
  lim.maxBody = 4;
  // 32 still leaves room for the longest header line used here, "Transfer-Encoding: chunked" with
  // 26 characters.
  lim.maxLine = 32;
  HttpRequestParser p(lim);
  p.feed("POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\n");
  EXPECT_EQ(p.error(), HttpParseError::BodyTooLarge);
  EXPECT_EQ(httpStatusForError(p.error()), 413);
  // Clears the error but keeps the custom limits, which the following cases rely on.
  p.reset();
  // The first chunk leaves room for 1 byte of the 4, so the size line "2" fails before any of its
  // data is sent.
  p.feed("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\n");
  EXPECT_EQ(p.error(), HttpParseError::BodyTooLarge);
  p.reset();
  p.feed("GET /" + std::string(40, 'a') + " HTTP/1.1\r\n");
  EXPECT_EQ(p.error(), HttpParseError::LineTooLong);
  EXPECT_EQ(httpStatusForError(p.error()), 414);
}

TEST(HttpResponse, WritesStatusLineFieldsAndBody) {
  HttpResponse r(404);
  r.headers.set("Content-Length", "2");
  r.headers.set("Connection", "Keep-Alive");
  // Replaces the first field despite the different case; the expected text shows that its original
  // spelling and place are kept.
  r.headers.set("content-length", "3");
  r.body = {'a', 'b', 'c'};
  Bytes out = r.serialize();
  EXPECT_EQ(std::string(out.begin(), out.end()),
            "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\nConnection: Keep-Alive\r\n\r\nabc");
  HttpResponse v(505);
  v.version = "HTTP/0.9";
  // CR and LF each become one space, hence the two spaces in the expected line, and no second
  // field appears.
  v.headers.set("X", "a\r\nInjected: 1");
  EXPECT_EQ(v.head(), "HTTP/0.9 505 HTTP Version Not Supported\r\nX: a  Injected: 1\r\n\r\n");
}

TEST(HttpResponse, WrittenResponseParsesBackAsAMessage) {
  // The writer's output is a well-formed message: the request parser accepts the same
  // field syntax, so check the fields round-trip through it.
  HttpResponse r(200);
  r.headers.set("Content-Type", "text/html");
  // The parser relies on this field to wait for "hello"; without it the request would be complete
  // at the blank line with an empty body.
  r.headers.set("Content-Length", "5");
  r.body = {'h', 'e', 'l', 'l', 'o'};
  std::string head = r.head();
  // Swaps the status line for a request line. The substring begins at the first CRLF, so that line
  // ending is reused.
  std::string asRequest = "GET / HTTP/1.1" + head.substr(head.find("\r\n"));
  HttpRequestParser p;
  p.feed(asRequest + "hello");
  ASSERT_TRUE(p.complete());
  EXPECT_EQ(p.request().headers.get("content-type"), "text/html");
  EXPECT_EQ(p.request().body.size(), 5u);
}

}  // namespace
}  // namespace net
