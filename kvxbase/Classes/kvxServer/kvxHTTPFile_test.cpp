#include "kvxHTTPFile.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "dispatch/Queue.h"
#include "foundation/FileManager.h"
#include "foundation/Plist.h"
#include "kvxChannelNumber.h"
#include "kvxHttpPrivate.h"
#include "kvxSkinNumber.h"
#include "kvx_testing.h"
#include "net/HttpMessage.h"
#include "net/TestServers.h"

namespace {

const bool kHTTPFileReset = kvx::testing::registerReset("kvxHTTPFile", [] {
  kvxHTTPFile::resetForTests();
  kvxSetCurrentSkinNumber(0);
  kvxSetHttpFilePageKey(std::nullopt);
  kvxSetHttpFileTrustAnchors({});
  kvxSetHttpFileActivityHandler(nullptr);
});

std::string fixture(const std::string& name) { return KVX_TEST_DATA_DIR + "/" + name; }
ns::Data fixtureData(const std::string& name) { return ns::FileManager::contentsAtPath(fixture(name)).value_or(ns::Data()); }
ns::Data bytes(std::string_view s) { return ns::Data(s.begin(), s.end()); }
ns::Data withCrc(std::string_view body, uint32_t crc) {
  ns::Data d = bytes(body);
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  return d;
}
ns::Dictionary listOnDisk(int32_t bit) {
  auto v = ns::readPlistFile(kvxhttpcrcPath(kvxSessionKey(bit)));
  return v && v->isDictionary() ? v->dictionary() : ns::Dictionary();
}
std::string file4(std::string_view urlPath) { return kvxHttpfilepathRSA(urlPath, kvxSessionKey(4)); }

TEST(kvxHTTPFile, WriteSavesTheListThenTheFile) {
  auto store = kvxHTTPFile::getShareInstance(4);
  EXPECT_EQ(store, kvxHTTPFile::sharekvxHTTPFile());
  ns::Data data = withCrc("body", 7);
  ASSERT_TRUE(store->writeToFile(data, "/a/b.js", 4));
  EXPECT_EQ(ns::FileManager::contentsAtPath(file4("/a/b.js")), data);
  EXPECT_EQ(listOnDisk(4).get("/a/b.js.d"), ns::Value("7"));
  EXPECT_EQ(store->getInitCrclist(4), "/a/b.js.d|7|\r\n");
  EXPECT_EQ(kvxhttpfilecrc("/a/b.js.d", 4), 7);

  ASSERT_TRUE(store->writeFile(withCrc("x", 0xFFFFFFFF), file4("/n.png"), "/n.png", -1, 4));
  EXPECT_EQ(listOnDisk(4).get("/n.png.d"), ns::Value("-1"));
  EXPECT_EQ(store->getInitCrclist(4), "/a/b.js.d|7|\r\n/n.png.d|4294967295|\r\n");
  EXPECT_EQ(store->getInitCrclist(2), "");
  // Four bytes or fewer carry no CRC.
  ASSERT_TRUE(store->writeToFile(bytes("abc"), "/t.txt", 4));
  EXPECT_EQ(listOnDisk(4).get("/t.txt.d"), ns::Value("0"));
  EXPECT_FALSE(store->writeToFile(data, "", 4));
  EXPECT_FALSE(store->writeToFile(data, "/../../x.js", 4));
}

TEST(kvxHTTPFile, InitLoadsTheListOfEveryChannel) {
  std::string list = kvxhttpcrcPath(kvxSessionKey(4));
  ns::FileManager::createDirectory(ns::deletingLastPathComponent(list), true);
  ASSERT_TRUE(ns::FileManager::copyItem(fixture("crclist.plist"), list));
  auto store = kvxHTTPFile::getShareInstance(2);
  EXPECT_EQ(store->getInitCrclist(4), "/a/b.js.d|7|\r\n/skin02/c.css.d|4294967295|\r\n");
  EXPECT_EQ(store->nSession(), 2);
  EXPECT_EQ(store->nSessionMaxIndex(), kvxMaxChannelCount());
  // A channel without a list starts empty, with its folder made.
  EXPECT_TRUE(ns::FileManager::isDirectory(ns::deletingLastPathComponent(kvxhttpcrcPath(kvxSessionKey(1)))));
  EXPECT_EQ(store->kvxFileCrc().get(kvxSessionKey(1)), ns::Value(ns::Dictionary()));
}

TEST(kvxHTTPFile, FailedListSaveKeepsTheFileUnwritten) {
  auto store = kvxHTTPFile::getShareInstance(4);
  std::string list = kvxhttpcrcPath(kvxSessionKey(4));
  ns::FileManager::removeItem(list);
  ASSERT_TRUE(ns::FileManager::createDirectory(list + "/blocker", true));  // the list path is a folder now
  EXPECT_FALSE(store->writeToFile(withCrc("body", 3), "/a.png", 4));
  EXPECT_FALSE(ns::FileManager::fileExists(file4("/a.png")));
}

TEST(kvxHTTPFile, DeletionRemovesFilesAndRefusesNamesOutsideTheFolder) {
  auto store = kvxHTTPFile::getShareInstance(4);
  ASSERT_TRUE(store->writeToFile(withCrc("one", 1), "/a/b.js", 4));
  ASSERT_TRUE(store->writeToFile(withCrc("two", 2), "/c.css", 4));
  // A file of another channel that a climbing name would reach.
  std::string other = kvxHttpfilepathRSA("/v.png", kvxSessionKey(2));
  ns::FileManager::createDirectory(ns::deletingLastPathComponent(other), true);
  ns::writeFile(other, std::string("keep"));
  ns::Dictionary table = store->kvxFileCrc();
  table[kvxSessionKey(4)].mutableDictionary().set("/gone.png.d", "9");
  store->setKvxFileCrc(table);

  ns::Array rows{ns::Array{"/a/b.js.d", "x"}, ns::Array{"/gone.png.d"}, ns::Array{"../kvxsession_2/v.png.d"},
                 ns::Array{""}, ns::Array{}, ns::Value("/c.css.d")};
  store->deleteFileList(rows, 4);
  EXPECT_FALSE(ns::FileManager::fileExists(file4("/a/b.js")));
  EXPECT_TRUE(ns::FileManager::fileExists(file4("/c.css")));  // not given as a row
  EXPECT_TRUE(ns::FileManager::fileExists(other));
  ns::Dictionary list = listOnDisk(4);
  EXPECT_FALSE(list.contains("/a/b.js.d"));
  EXPECT_EQ(list.get("/gone.png.d"), ns::Value("9"));  // its file was missing: the entry stays
  EXPECT_EQ(list.get("/c.css.d"), ns::Value("2"));
}

TEST(kvxHTTPFile, ReadsDecipherAndInflateTheEncipheredKinds) {
  auto store = kvxHTTPFile::getShareInstance(4);
  struct Case {
    const char* stored;
    const char* urlPath;
    std::optional<ns::Data> expected;
  } cases[] = {
      {"page_zlib.html.d", "/jy/p.html", fixtureData("page.html")},
      {"script_gzip.js.d", "/jy/s.js", fixtureData("script.js")},
      // Capital letters are no enciphered kind: the body as stored, without its CRC.
      {"page_upper.HTML.d", "/jy/P.HTML", fixtureData("page.html")},
      {"image.png.d", "/img/a.png", bytes("\x89PNG\r\n\x1a\nIMAGEBYTES")},
      {"short.js.d", "/short.js", std::nullopt},
      {"corrupt_zlib.js.d", "/bad.js", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string file = file4(c.urlPath);
    ns::FileManager::createDirectory(ns::deletingLastPathComponent(file), true);
    ASSERT_TRUE(ns::FileManager::copyItem(fixture(c.stored), file)) << c.stored;
    EXPECT_EQ(store->readFile(c.urlPath, 4), c.expected) << c.stored;
  }
  EXPECT_FALSE(store->readFile("/missing.html", 4));
  EXPECT_FALSE(store->readFile("/../kvxsession_4/jy/p.html", 4));
  kvxSetHttpFilePageKey(std::string("another key"));
  EXPECT_FALSE(store->readFile("/jy/p.html", 4));
}

TEST(kvxHTTPFile, UncompressTakesZlibAndGzipAlike) {
  ns::Data page = fixtureData("page.html");
  ASSERT_FALSE(page.empty());
  // Inflating the enciphered fixtures' plain streams: decipher through a store read.
  auto store = kvxHTTPFile::getShareInstance(4);
  for (const char* name : {"page_zlib.html.d", "script_gzip.js.d"}) {
    std::string file = file4(std::string("/u/") + name + ".js");
    ns::FileManager::createDirectory(ns::deletingLastPathComponent(file), true);
    ns::FileManager::copyItem(fixture(name), file);
  }
  EXPECT_EQ(store->readFile("/u/page_zlib.html.d.js", 4), page);
  EXPECT_EQ(store->readFile("/u/script_gzip.js.d.js", 4), fixtureData("script.js"));
  EXPECT_EQ(kvxHTTPFile::uncompressZipData({}), ns::Data());
  EXPECT_FALSE(kvxHTTPFile::uncompressZipData(bytes("not a stream at all")));
  // zlib and gzip headers around the same stored block of "abc".
  ns::Data zlibAbc{0x78, 0x01, 0x01, 0x03, 0x00, 0xfc, 0xff, 'a', 'b', 'c', 0x02, 0x4d, 0x01, 0x27};
  ns::Data gzipAbc{0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0x01, 0x03, 0x00, 0xfc,
                   0xff, 'a',  'b',  'c',  0xc2, 0x41, 0x24, 0x35, 0x03, 0x00, 0x00, 0x00};
  EXPECT_EQ(kvxHTTPFile::uncompressZipData(zlibAbc), bytes("abc"));
  EXPECT_EQ(kvxHTTPFile::uncompressZipData(gzipAbc), bytes("abc"));
  ns::Data truncated(gzipAbc.begin(), gzipAbc.end() - 6);
  EXPECT_FALSE(kvxHTTPFile::uncompressZipData(truncated));
}

TEST(kvxHTTPFile, SkinPathsAreRewritten) {
  kvxSetCurrentSkinNumber(2);
  auto store = kvxHTTPFile::getShareInstance(4);
  ASSERT_TRUE(store->writeToFile(withCrc("body", 5), "/skin/a.png", 4));
  EXPECT_TRUE(ns::FileManager::fileExists(file4("/skin02/a.png")));
  EXPECT_EQ(listOnDisk(4).get("/skin02/a.png.d"), ns::Value("5"));
  EXPECT_EQ(store->readFile("/skin/a.png", 4), bytes("body"));
  EXPECT_EQ(kvxHttpSkinPath("/x/skin/y.css"), "/x/skin02/y.css");
  kvxSetCurrentSkinNumber(0);
  EXPECT_EQ(kvxHttpSkinPath("/x/skin/y.css"), "/x/skin/y.css");
}

TEST(kvxHTTPFile, WritesOnTheStoreQueueRunInlineAndSerialise) {
  auto store = kvxHTTPFile::getShareInstance(4);
  bool ok = false;
  gcd::sync(store->kvxHTTPFileQueue(), [&] { ok = store->writeToFile(withCrc("in", 1), "/inline.png", 4); });
  EXPECT_TRUE(ok);
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([store, t] {
      for (int i = 0; i < 10; ++i)
        store->writeToFile(withCrc("data", uint32_t(i)), "/t" + std::to_string(t) + "/" + std::to_string(i) + ".png", 4);
    });
  for (auto& w : writers) w.join();
  EXPECT_EQ(listOnDisk(4).size(), 41u);
}

// --- downloads from loopback servers -------------------------------------------------

struct PageServer {
  // Answers GET /download<path> with the body of files, counting the requests.
  std::map<std::string, ns::Data> files;
  std::atomic<int> requests{0};

  net::HttpResponse answer(const net::HttpRequest& req) {
    ++requests;
    auto it = files.find(req.target);
    net::HttpResponse r(it == files.end() ? 404 : 200);
    if (it != files.end()) r.body = it->second;
    r.headers.set("Content-Length", std::to_string(r.body.size()));
    r.headers.set("Connection", "close");
    return r;
  }
  template <class Read, class Write>
  void serve(Read read, Write write) {
    net::HttpRequestParser parser;
    char buf[16384];
    while (true) {
      ssize_t k = read(buf, sizeof buf);
      if (k <= 0) return;
      parser.feed(reinterpret_cast<uint8_t*>(buf), static_cast<size_t>(k));
      if (parser.failed()) return;
      if (parser.complete()) {
        write(answer(parser.take()).serialize());
        return;
      }
    }
  }
};

struct PlainServer : PageServer {
  net::testing::LoopbackServer server{[this](int fd) {
    serve([fd](char* b, size_t n) { return ::recv(fd, b, n, 0); },
          [fd](const net::Bytes& d) { net::testing::sendAll(fd, d.data(), d.size()); });
    ::shutdown(fd, SHUT_RDWR);
  }};
};

struct TlsServer : PageServer {
  TlsServer() {
    ::signal(SIGPIPE, SIG_IGN);
    ctx = SSL_CTX_new(TLS_server_method());
    std::string dir = KVX_SOURCE_DIR + "/platform/net/testdata";
    SSL_CTX_use_certificate_chain_file(ctx, (dir + "/server.pem").c_str());
    SSL_CTX_use_PrivateKey_file(ctx, (dir + "/server.key").c_str(), SSL_FILETYPE_PEM);
    server = std::make_unique<net::testing::LoopbackServer>([this](int fd) {
      SSL* ssl = SSL_new(ctx);
      SSL_set_fd(ssl, fd);
      if (SSL_accept(ssl) == 1) {
        serve([ssl](char* b, size_t n) { return static_cast<ssize_t>(SSL_read(ssl, b, static_cast<int>(n))); },
              [ssl](const net::Bytes& d) { SSL_write(ssl, d.data(), static_cast<int>(d.size())); });
        SSL_shutdown(ssl);
      }
      SSL_free(ssl);
      ::shutdown(fd, SHUT_RDWR);
    });
  }
  ~TlsServer() {
    server.reset();
    SSL_CTX_free(ctx);
  }
  SSL_CTX* ctx = nullptr;
  std::unique_ptr<net::testing::LoopbackServer> server;
};

struct Delivery {
  std::optional<ns::Date> date;
  std::optional<ns::Data> data;
  std::string mime;
  int32_t flags = -1;
};

// Runs one download to its completion while the main loop turns.
Delivery download(std::string_view path, const std::string& host, uint16_t port, int32_t type, bool ssl) {
  auto out = std::make_shared<std::optional<Delivery>>();
  auto mutex = std::make_shared<std::mutex>();
  kvxhttpfiledownloadEx(path, host, port, type, 4, ssl,
                        [out, mutex](std::optional<ns::Date> d, std::optional<ns::Data> data, const std::string& m, int32_t f) {
                          std::lock_guard<std::mutex> lock(*mutex);
                          *out = Delivery{d, std::move(data), m, f};
                        });
  EXPECT_TRUE(gcd::runMainLoopUntil(
      [&] {
        std::lock_guard<std::mutex> lock(*mutex);
        return out->has_value();
      },
      std::chrono::seconds(20)));
  std::lock_guard<std::mutex> lock(*mutex);
  return out->value_or(Delivery{});
}

TEST(kvxHTTPFile, DownloadFetchesStoresAndThenReadsTheStore) {
  PlainServer server;
  server.files["/download/jy/p.html.d"] = fixtureData("page_zlib.html.d");
  server.files["/download/img/a.png.d"] = fixtureData("image.png.d");
  std::atomic<int> shown{0};
  kvxSetHttpFileActivityHandler([&](bool visible) { shown += visible ? 1 : 0; });

  Delivery first = download("/jy/p.html", "127.0.0.1", server.server.port(), 1, false);
  ASSERT_TRUE(first.data);
  EXPECT_TRUE(first.date);
  EXPECT_EQ(first.mime, "text/html");
  EXPECT_EQ(first.flags, 0x20);
  EXPECT_EQ(kvxHTTPFile::uncompressZipData(*first.data), fixtureData("page.html"));
  EXPECT_EQ(server.requests.load(), 1);
  EXPECT_EQ(ns::FileManager::contentsAtPath(file4("/jy/p.html")), fixtureData("page_zlib.html.d"));
  EXPECT_EQ(listOnDisk(4).get("/jy/p.html.d"), ns::Value("7"));

  Delivery again = download("/jy/p.html", "127.0.0.1", server.server.port(), 1, false);
  EXPECT_EQ(server.requests.load(), 1);  // served from the store
  EXPECT_EQ(again.data, first.data);
  ASSERT_TRUE(again.date);

  Delivery image = download("/img/a.png", "127.0.0.1", server.server.port(), 1, false);
  EXPECT_EQ(image.data, bytes("\x89PNG\r\n\x1a\nIMAGEBYTES"));
  EXPECT_EQ(image.mime, "image/png");
  EXPECT_EQ(image.flags, 0);

  // A missing page answers 404: nothing is delivered or stored.
  Delivery missing = download("/none.js", "127.0.0.1", server.server.port(), 1, false);
  EXPECT_FALSE(missing.data);
  EXPECT_FALSE(ns::FileManager::fileExists(file4("/none.js")));
  EXPECT_FALSE(listOnDisk(4).contains("/none.js.d"));
  EXPECT_TRUE(gcd::runMainLoopUntil([&] { return shown.load() >= 1; }, std::chrono::seconds(5)));

  // A whole URL (type 4) is fetched as it is and never stored.
  server.files["/raw"] = bytes("plain answer");
  Delivery raw = download("http://127.0.0.1:" + std::to_string(server.server.port()) + "/raw", "", 0, 4, false);
  EXPECT_EQ(raw.data, bytes("plain answer"));
  EXPECT_EQ(raw.mime, "text/html");
}

TEST(kvxHTTPFile, DownloadOverTlsVerifiesThePeer) {
  TlsServer server;
  server.files["/download/jy/s.js.d"] = fixtureData("script_gzip.js.d");
  // Untrusted: the self-signed peer is refused.
  Delivery refused = download("/jy/s.js", "localhost", server.server->port(), 1, true);
  EXPECT_FALSE(refused.data);
  EXPECT_FALSE(ns::FileManager::fileExists(file4("/jy/s.js")));

  kvxSetHttpFileTrustAnchors({ns::FileManager::contentsAtPath(KVX_SOURCE_DIR + "/platform/net/testdata/server.der").value()});
  Delivery fetched = download("/jy/s.js", "localhost", server.server->port(), 1, true);
  ASSERT_TRUE(fetched.data);
  EXPECT_EQ(kvxHTTPFile::uncompressZipData(*fetched.data), fixtureData("script.js"));
  EXPECT_EQ(listOnDisk(4).get("/jy/s.js.d"), ns::Value("-1"));
  EXPECT_EQ(kvxHTTPFile::getShareInstance(4)->readFile("/jy/s.js", 4), fixtureData("script.js"));
}

TEST(kvxHTTPFile, StoredReadThroughHttpFormAnswersOnTheMainQueue) {
  std::string file = kvxHttpfilepath("/jy/p.html") + ".d";
  ns::FileManager::createDirectory(ns::deletingLastPathComponent(file), true);
  ASSERT_TRUE(ns::FileManager::copyItem(fixture("page_zlib.html.d"), file));
  std::optional<Delivery> got;
  bool onMain = false;
  kvxhttpfilecomplete("/jy/p.html", [&](std::optional<ns::Date> d, std::optional<ns::Data> data, const std::string& m,
                                        int32_t f) {
    onMain = gcd::isMainThread();
    got = Delivery{d, std::move(data), m, f};
  });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return got.has_value(); }, std::chrono::seconds(5)));
  EXPECT_TRUE(onMain);
  EXPECT_EQ(got->data, fixtureData("page_zlib.html.d"));
  EXPECT_EQ(got->flags, 32);
  EXPECT_FALSE(got->date);

  got.reset();
  kvxhttpfilecomplete("/img/", [&](std::optional<ns::Date> d, std::optional<ns::Data> data, const std::string& m,
                                   int32_t f) { got = Delivery{d, std::move(data), m, f}; });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return got.has_value(); }, std::chrono::seconds(5)));
  EXPECT_FALSE(got->data);
  EXPECT_EQ(got->mime, "text/html");  // "index.htm"
  EXPECT_EQ(got->flags, 32);
}

}  // namespace
