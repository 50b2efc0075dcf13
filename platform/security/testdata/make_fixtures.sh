#!/bin/sh
# Makes the RSA and certificate fixtures of the security tests with the openssl command
# line. The outputs are committed; run again only to replace them (every test must still
# pass with the new files).
set -eu
cd "$(dirname "$0")"
PASS=kvx12345   # the PKCS#12 passphrase the tests use
DAYS=36500

# A self-signed identity: private key in PKCS#12, public key in a DER certificate.
openssl req -x509 -newkey rsa:2048 -nodes -keyout kvx_key.pem -out kvx_cert.pem \
  -days $DAYS -subj "/CN=kvx test identity" -sha256 2>/dev/null
openssl x509 -in kvx_cert.pem -outform DER -out kvx.der
openssl pkcs12 -export -inkey kvx_key.pem -in kvx_cert.pem -out kvx.p12 -passout pass:$PASS
# The older encryption (RC2 and 3DES) that needs the legacy provider.
openssl pkcs12 -export -legacy -inkey kvx_key.pem -in kvx_cert.pem -out kvx_legacy.p12 \
  -passout pass:$PASS
openssl pkey -in kvx_key.pem -pubout -out kvx_pub.pem
openssl rsa -in kvx_key.pem -RSAPublicKey_out -out kvx_pub_pkcs1.pem 2>/dev/null

# A small chain: root authority, and a server certificate it signs.
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca_key.pem -out ca_cert.pem \
  -days $DAYS -subj "/CN=kvx test root" -sha256 \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout server_key.pem -out server.csr \
  -subj "/CN=localhost" 2>/dev/null
printf 'basicConstraints=CA:FALSE\nsubjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n' \
  > server.ext
openssl x509 -req -in server.csr -CA ca_cert.pem -CAkey ca_key.pem -CAcreateserial \
  -out server_cert.pem -days $DAYS -sha256 -extfile server.ext 2>/dev/null
openssl pkcs12 -export -inkey server_key.pem -in server_cert.pem -certfile ca_cert.pem \
  -out server_chain.p12 -passout pass:$PASS
rm -f server.csr server.ext ca_cert.srl

# An unrelated authority, for refusals.
openssl req -x509 -newkey rsa:2048 -nodes -keyout other_key.pem -out other_ca_cert.pem \
  -days $DAYS -subj "/CN=kvx other root" -sha256 2>/dev/null
rm -f other_key.pem
