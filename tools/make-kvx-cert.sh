#!/usr/bin/env bash
# Makes the demo RSA key pair of the app bundle: resources/kvx.p12 (private key and its
# self-signed certificate, opened with the passphrase of the cipher settings) and
# resources/kvx.der (the same certificate, DER). A deployment ships its own pair and sets
# "kvxRSAPassphrase" to the passphrase delivered with its file.
#
# Also writes the fixtures of the RSA tests to kvxbase/Classes/kvxCrypto/testdata:
# an expired certificate and a PKCS#12 file under another passphrase.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
pass="${KVX_RSA_PASSPHRASE:-kvx@2013}"
out="$root/resources"
fixtures="$root/kvxbase/Classes/kvxCrypto/testdata"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out" "$fixtures"

openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 7300 \
  -subj "/CN=kvx demo/O=kvx" -keyout "$tmp/kvx.key" -out "$tmp/kvx.pem" 2>/dev/null
openssl x509 -in "$tmp/kvx.pem" -outform DER -out "$out/kvx.der"
openssl pkcs12 -export -inkey "$tmp/kvx.key" -in "$tmp/kvx.pem" -name kvx \
  -passout "pass:$pass" -out "$out/kvx.p12"

# Fixtures: a PKCS#12 file under another passphrase, and an expired certificate.
openssl pkcs12 -export -inkey "$tmp/kvx.key" -in "$tmp/kvx.pem" -name kvx \
  -passout "pass:other-pass" -out "$fixtures/kvx_otherpass.p12"
cat > "$tmp/ca.cnf" <<CNF
[ ca ]
default_ca = demo
[ demo ]
database = $tmp/index.txt
new_certs_dir = $tmp
serial = $tmp/serial
default_md = sha256
policy = anything
copy_extensions = none
[ anything ]
commonName = supplied
CNF
: > "$tmp/index.txt"
echo 01 > "$tmp/serial"
openssl req -new -newkey rsa:2048 -nodes -subj "/CN=kvx expired" -keyout "$tmp/old.key" -out "$tmp/old.csr" 2>/dev/null
openssl ca -batch -config "$tmp/ca.cnf" -selfsign -keyfile "$tmp/old.key" -in "$tmp/old.csr" \
  -startdate 20000101000000Z -enddate 20010101000000Z -out "$tmp/old.pem" 2>/dev/null
openssl x509 -in "$tmp/old.pem" -outform DER -out "$fixtures/kvx_expired.der"
echo "wrote $out/kvx.der, $out/kvx.p12 and the fixtures in $fixtures"
