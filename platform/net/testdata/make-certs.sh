#!/usr/bin/env bash
# Makes the TLS fixtures of the network tests: a self-signed server certificate for
# localhost / 127.0.0.1 (server.pem, server.key, server.der) and an unrelated self-signed
# certificate (other.pem, other.der) that must not be accepted as the server's anchor.
# The files are committed; run this again only to renew them.
set -euo pipefail
cd "$(dirname "$0")"
make_one() {
  local name=$1 cn=$2
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 36500 \
    -keyout "$name.key" -out "$name.pem" -subj "/CN=$cn" \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
    -addext "basicConstraints=critical,CA:TRUE" 2>/dev/null
  openssl x509 -in "$name.pem" -outform DER -out "$name.der"
}
make_one server localhost
make_one other localhost
rm -f other.key
