#pragma once
// The records a plug-in route handler works with. A handler registered with
// kvxHTTPServer::registAjaxPlugin(path, target, selector) is called by name with two
// arguments: the kvxAjaxRequest (an object value) and the response block (a kvxBlock); it
// answers by calling the block with a kvxAjaxResponse, once. The block writes that
// response on the main queue; later calls do nothing (one reply per request).
//
//   kvxRegisterSelector("MyPlugin", "onAjax:reply:", [](ns::Object&, const ns::Array& a) {
//     auto req = a.at(0).objectAs<kvxAjaxRequest>();
//     auto resp = std::make_shared<kvxAjaxResponse>(200);
//     resp->setValue("text/plain", "Content-Type");
//     resp->setResponseBody(ns::Data{'o', 'k'});
//     kvxCallBlock(a.at(1), {ns::Value(ns::ObjectRef(resp))});
//     return ns::Value();
//   });
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "net/HttpMessage.h"

class kvxAjaxResponse : public ns::Object {
 public:
  explicit kvxAjaxResponse(int32_t statusCode = 200) : response(statusCode) {}
  std::string className() const override { return "kvxAjaxResponse"; }

  // Ignored for an empty name.
  void setValue(const std::string& value, const std::string& header) {
    if (!header.empty()) response.headers.set(header, value);
  }
  void setResponseBody(ns::Data data) { bodyData = std::move(data); }
  void setBodyData(ns::Data data) { bodyData = std::move(data); }
  // "Content-Length" set to the body's length, then the head followed by the body.
  ns::Data getResponseData() {
    response.headers.set("Content-Length", std::to_string(bodyData.size()));
    std::string head = response.head();
    ns::Data out(head.begin(), head.end());
    out.insert(out.end(), bodyData.begin(), bodyData.end());
    return out;
  }

  net::HttpResponse response;
  ns::Data bodyData;
};

class kvxAjaxRequest : public ns::Object {
 public:
  std::string className() const override { return "kvxAjaxRequest"; }

  ns::Dictionary headerField;
  ns::Dictionary params;            // the query fields
  std::optional<ns::Data> body;     // after deciphering; nullopt when empty
  std::string method;
  int64_t reqLinkType = 1;          // the server's default channel index
  int64_t tokenType = 0;
  std::function<void(const std::shared_ptr<kvxAjaxResponse>&)> responseBlock;
};
