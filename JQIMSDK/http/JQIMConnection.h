#pragma once
// Base of every HTTP transfer of the messaging stack (function-number calls, file uploads
// and downloads): the server trust they share. When the configuration names a DER
// certificate of the bundle ("selfCertificatePath"), that certificate is the transfers'
// only trust anchor, so only a server that chains to it is accepted; otherwise the
// system's trust store decides. Verification is never switched off. A missing file, or
// one that holds no certificate, leaves the system's store in charge.
// Any thread: the anchors are read once, when the connection is made, and not changed.
// Example:
//   JQIMConnection trust;
//   net::HttpClientRequest request;
//   trust.applyTrust(request);  // the configured anchor, or the system's store
#include <vector>

#include "HttpClient.h"
#include "foundation/Value.h"

class JQIMConnection : public ns::Object {
 public:
  JQIMConnection();
  std::string className() const override { return "JQIMConnection"; }
  const std::vector<net::Bytes>& trustedCertificates() const { return trustedCertificates_; }
  // Puts this connection's anchors on a request.
  void applyTrust(net::HttpClientRequest& request) const;
  // The bundle's DER certificate of that name; empty when missing or no certificate.
  static std::vector<net::Bytes> loadCertificates(const std::optional<std::string>& resourceName);

 private:
  std::vector<net::Bytes> trustedCertificates_;
};
