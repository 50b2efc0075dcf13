// libFuzzer target for the HTTP/1.1 request parser: any input must parse or fail without
// a crash or an over-read, and feeding it in two pieces must give the same outcome as
// feeding it whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "HttpMessage.h"

namespace {

struct Outcome {
  bool complete, failed;
  net::HttpParseError error;
  size_t consumed;
  net::HttpRequest req;
};

Outcome run(const uint8_t* data, size_t n, size_t cut) {
  net::HttpLimits limits;
  limits.maxLine = 256;
  limits.maxHeaderBytes = 2048;
  limits.maxHeaderCount = 16;
  limits.maxBody = 4096;
  net::HttpRequestParser p(limits);
  size_t used = p.feed(data, cut);
  if (used == cut) used += p.feed(data + cut, n - cut);
  return {p.complete(), p.failed(), p.error(), used, p.request()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t cut = size > 1 ? data[0] % size : 0;
  const uint8_t* body = data + 1;
  size_t n = size - 1;
  if (cut > n) cut = n;
  Outcome whole = run(body, n, n);
  Outcome split = run(body, n, cut);
  if (whole.complete != split.complete || whole.failed != split.failed || whole.error != split.error ||
      whole.consumed != split.consumed)
    std::abort();
  if (whole.complete && (whole.req.body != split.req.body || whole.req.target != split.req.target ||
                         whole.req.headers.fields() != split.req.headers.fields()))
    std::abort();
  if (whole.consumed > n) std::abort();
  return 0;
}
