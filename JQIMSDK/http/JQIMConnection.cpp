/*
 * Reads the configured bundle certificate once, in the constructor, and copies the resulting
 * anchor list onto every request passed to applyTrust.
 */
#include "JQIMConnection.h"

#include <openssl/x509.h>

#include <fstream>
#include <iterator>

#include "JQIMSDKConfig.h"
#include "foundation/Bundle.h"

JQIMConnection::JQIMConnection()
    : trustedCertificates_(loadCertificates(JQIMSDKConfig::shareInstance()->selfCertificatePath())) {}

std::vector<net::Bytes> JQIMConnection::loadCertificates(const std::optional<std::string>& resourceName) {
  if (!resourceName || resourceName->empty() || *resourceName == "null") return {};
  auto path = ns::Bundle::mainBundle()->pathForResource(*resourceName, "");
  if (!path) return {};
  std::ifstream in(*path, std::ios::binary);
  net::Bytes der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (der.empty()) return {};
  // d2i_X509 moves the pointer it is given, so it works on p and der stays whole. The parsed
  // object serves only to prove that the bytes are a certificate; the DER bytes are what is kept.
  const unsigned char* p = der.data();
  X509* x = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  if (!x) return {};
  X509_free(x);
  return {std::move(der)};
}

void JQIMConnection::applyTrust(net::HttpClientRequest& request) const {
  request.anchorCertificates = trustedCertificates_;
}
