#pragma once
// HTTP/1.1 messages for the local server: an incremental request parser (fed in pieces
// as they arrive from the socket) and a response writer. The parser never reads past the
// bytes it is given, stops at the first error and reports it; it consumes exactly one
// request, so bytes of a pipelined next request are left to the caller.
//
// A parser or response belongs to one connection and is used by one thread at a time.
//
//   net::HttpRequestParser parser;
//   size_t used = parser.feed(received);  // the rest of received is the next request's
//   if (parser.failed()) return reply(net::HttpResponse(net::httpStatusForError(parser.error())));
//   if (!parser.complete()) return;       // feed more when it arrives
//   net::HttpRequest req = parser.take();
//   net::HttpResponse ok(200);
//   ok.headers.set("Content-Type", "application/json");
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

using Bytes = std::vector<uint8_t>;

// Ordered header fields; names compare without regard to case, duplicates are kept.
class HttpHeaders {
 public:
  using Field = std::pair<std::string, std::string>;

  // The first field of that name, or nullopt.
  std::optional<std::string> get(std::string_view name) const;
  bool contains(std::string_view name) const { return get(name).has_value(); }
  // Replaces every field of that name with one (kept at the first one's place).
  void set(std::string_view name, std::string_view value);
  void add(std::string_view name, std::string_view value);
  void remove(std::string_view name);
  const std::vector<Field>& fields() const { return fields_; }
  size_t size() const { return fields_.size(); }
  bool empty() const { return fields_.empty(); }

 private:
  std::vector<Field> fields_;
};

bool equalsIgnoreCase(std::string_view a, std::string_view b);

struct HttpRequest {
  std::string method;   // "GET", "POST", ... as sent (case kept)
  std::string target;   // request target as sent, still encoded
  std::string version;  // "HTTP/1.1"; any HTTP/<d>.<d> is accepted, the caller judges it
  int versionMajor = 1;
  int versionMinor = 1;
  HttpHeaders headers;
  Bytes body;
  bool chunked = false;  // the body came chunked (it is given here de-chunked)

  // HTTP/1.1 keeps the connection unless "Connection: close"; HTTP/1.0 only with
  // "Connection: keep-alive".
  bool keepAlive() const;
};

struct HttpLimits {
  size_t maxLine = 8 * 1024;           // request line, one header line, one chunk-size line
  size_t maxHeaderBytes = 64 * 1024;   // all header lines together
  size_t maxHeaderCount = 100;
  size_t maxBody = 64 * 1024 * 1024;   // Content-Length or the sum of the chunks
};

enum class HttpParseError {
  None,
  BadRequestLine,      // not "METHOD SP target SP HTTP/d.d"
  LineTooLong,
  HeadersTooLarge,     // total size or count
  BadHeader,           // no colon, bad name, folded line, stray CR
  BadContentLength,    // not digits, differing duplicates, both length and chunked
  UnsupportedTransferEncoding,
  BadChunk,            // bad size line or missing CRLF after the data
  BodyTooLarge,
};

const char* httpParseErrorText(HttpParseError e);

// The HTTP status a server should answer a parse error with (400, 413, 414, 431, 501).
int httpStatusForError(HttpParseError e);

class HttpRequestParser {
 public:
  explicit HttpRequestParser(HttpLimits limits = {}) : limits_(limits) {}

  // Takes bytes of the stream; returns how many belong to the current request. Bytes
  // after a complete request are not consumed (the next request begins there). After an
  // error nothing more is consumed.
  size_t feed(const uint8_t* data, size_t n);
  size_t feed(std::string_view s) { return feed(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

  bool headerComplete() const { return state_ > State::Headers && state_ != State::Error; }
  bool complete() const { return state_ == State::Done; }
  bool failed() const { return state_ == State::Error; }
  HttpParseError error() const { return error_; }

  // The request so far (headers complete once headerComplete()).
  const HttpRequest& request() const { return req_; }
  // Hands the complete request over and gets ready for the next one.
  HttpRequest take();
  void reset();

 private:
  enum class State { RequestLine, Headers, Body, ChunkSize, ChunkData, ChunkDataEnd, Trailers, Done, Error };

  size_t fail(HttpParseError e, size_t consumed);
  // Collects a line into line_; true when a whole line (without its ending) is ready.
  bool takeLine(const uint8_t* data, size_t n, size_t& i, size_t limit, bool& tooLong);
  bool parseRequestLine(std::string_view line);
  HttpParseError parseHeaderLine(std::string_view line, bool trailer);
  HttpParseError headersDone();

  HttpLimits limits_;
  State state_ = State::RequestLine;
  HttpParseError error_ = HttpParseError::None;
  HttpRequest req_;
  std::string line_;
  bool sawCR_ = false;
  size_t headerBytes_ = 0;
  uint64_t remaining_ = 0;  // body or chunk bytes still to come
};

// One response, written as "HTTP/1.1 <status> <reason>", the header fields and the body.
struct HttpResponse {
  int status = 200;
  std::string version = "HTTP/1.1";
  std::string reason;  // empty: the standard phrase of the status
  HttpHeaders headers;
  Bytes body;

  HttpResponse() = default;
  explicit HttpResponse(int code) : status(code) {}

  // The head (status line, fields, blank line) as written.
  std::string head() const;
  // Head and body.
  Bytes serialize() const;
};

const char* httpReasonPhrase(int status);

}  // namespace net
