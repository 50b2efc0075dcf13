// Chat file upload and download against the HTTP test server: the multipart body byte
// for byte, the boundary and file-name rules, refused and failed uploads, one transfer
// per key, cancelling, the cache path and its confinement, complete and short copies,
// progress, error pages, early closes and write errors.
#include "JQIMFileUpDownManager.h"

#include <cairo.h>

#include <filesystem>

#include "JQIMHttpTestSupport_test.h"
#include "foundation/AppHome.h"
#include "graphics/Image.h"

namespace fs = std::filesystem;

namespace {

// What one transfer reported. calls counts success and failure callbacks but not progress, so 0
// shows that a request was dropped in silence and 2 would show an outcome reported twice.
struct TransferOutcome {
  std::optional<ns::Value> success;
  std::optional<JQIMFileError> failure;
  std::vector<std::pair<int64_t, int64_t>> progress;
  int calls = 0;
  bool done() const { return success || failure; }
};

class JQIMFileTransferTest : public JQIMHttpTest {
 protected:
  // The callbacks write into o by reference, so the outcome has to live until the transfer has
  // ended or has been dropped.
  void upload(TransferOutcome& o, const std::string& query, const ns::Data& data, const std::string& name,
              const std::string& mime = "image/jpeg") {
    manager->uploadFileWithURL(
        sim->base() + "/UploadFile?" + query, data, mime, name,
        [&o](const ns::Value& v) {
          o.success = v;
          ++o.calls;
        },
        [&o](int64_t total, int64_t done) { o.progress.emplace_back(total, done); },
        [&o](const JQIMFileError& e) {
          o.failure = e;
          ++o.calls;
        });
  }
  void download(TransferOutcome& o, const std::string& path, const std::string& name, const std::string& suffix = "") {
    manager->downloadFileWithURL(
        sim->base() + path + "?secret=s", name, suffix,
        [&o](const ns::Value& v) {
          o.success = v;
          ++o.calls;
        },
        [&o](int64_t total, int64_t done) { o.progress.emplace_back(total, done); },
        [&o](const JQIMFileError& e) {
          o.failure = e;
          ++o.calls;
        });
  }
  // The folder that cachePathFor builds for a login user named "me"; the path checks in these
  // tests rest on that login.
  static std::string userFolder() { return ns::documentsDirectory() + "/im/me"; }
  static std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The bytes expected from the server's file routes: byte i is i % 251, so byte 250 is 250, byte
  // 251 is 0 again and byte 256 is 5. The period does not divide the usual power-of-two buffer
  // sizes, so a lost, repeated or swapped chunk shows up in a comparison.
  static std::string servedBytes(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(i % 251);
    return s;
  }
  // Has to be owned by a shared_ptr, because the manager calls shared_from_this when it wraps the
  // callbacks.
  std::shared_ptr<JQIMFileUpDownManager> manager = std::make_shared<JQIMFileUpDownManager>();
};

}  // namespace

TEST_F(JQIMFileTransferTest, UploadBodyByteForByte) {
  TransferOutcome o;
  upload(o, "appkey=k&type=img", ns::Data{'x', 'y', 'z'}, "a.jpg");
  // The transfer enters the map before uploadFileWithURL returns, so it is counted at once. On the
  // way out the wrapped callback removes it before filling o, which is why the count is 0 as soon
  // as o is done.
  EXPECT_EQ(manager->uploadCount(), 1u);
  ASSERT_TRUE(waitFor([&] { return o.done(); }));
  ASSERT_TRUE(o.success);
  EXPECT_EQ((*o.success)["thumb_secret"], ns::Value("ts-img"));
  EXPECT_EQ(manager->uploadCount(), 0u);
  auto seen = sim->requests("/UploadFile");
  ASSERT_EQ(seen.size(), 1u);
  // Spelled out in full because each byte counts: there is no space after "Content-Disposition:",
  // a blank line precedes the data, and nothing follows the closing "--".
  const std::string want =
      "--vantorel\r\nContent-Disposition:form-data;name=\"uploadFile\";filename=\"a.jpg\"\r\n"
      "Content-Type: image/jpeg\r\n\r\nxyz\r\n--vantorel--";
  EXPECT_EQ(seen[0].body, want);
  EXPECT_EQ(seen[0].header("content-length"), std::to_string(want.size()));
  EXPECT_EQ(seen[0].header("content-type"), "multipart/form-data; boundary=vantorel");
  ASSERT_FALSE(o.progress.empty());
  // Progress is measured over the whole multipart body, not over the three bytes of the file.
  EXPECT_EQ(o.progress.back(), std::make_pair(int64_t(want.size()), int64_t(want.size())));
}

TEST_F(JQIMFileTransferTest, BoundaryTheBytesLackAndCleanFileNames) {
  // The data holds "--vantorel", which a server would take for the end of the part, so the usual
  // boundary cannot be used for it.
  std::string inner = "a--vantorel\r\nb";
  auto body = JQIMFileUpload::multipartBody(ns::Data(inner.begin(), inner.end()), "x\"y\r\nz.jpg", "image/png");
  EXPECT_NE(body.boundary, "vantorel");
  EXPECT_EQ(inner.find(body.boundary), std::string::npos);
  std::string text(body.bytes.begin(), body.bytes.end());
  // rfind with position 0 can match only at the start, so this asks whether the text begins with
  // the opening boundary line.
  EXPECT_EQ(text.rfind("--" + body.boundary + "\r\n", 0), 0u);
  // The quote, the carriage return and the line feed are dropped from the name: any of them would
  // end the quoted value or the header line early.
  EXPECT_NE(text.find("filename=\"xyz.jpg\"\r\n"), std::string::npos);
  // The 4 stands for the two dashes before and the two after the boundary; the body must end
  // exactly there.
  EXPECT_EQ(text.substr(text.size() - body.boundary.size() - 4), "--" + body.boundary + "--");

  TransferOutcome o;
  upload(o, "type=file", ns::Data(inner.begin(), inner.end()), "q\"r.bin");
  ASSERT_TRUE(waitFor([&] { return o.done(); }));
  auto seen = sim->requests("/UploadFile");
  ASSERT_EQ(seen.size(), 1u);
  // The same rules seen from the server: the boundary in the header must also be a replacement,
  // since a server splits the body by what the header says.
  std::string header = seen[0].header("content-type");
  ASSERT_EQ(header.rfind("multipart/form-data; boundary=", 0), 0u);
  std::string boundary = header.substr(strlen("multipart/form-data; boundary="));
  EXPECT_NE(boundary, "vantorel");
  EXPECT_NE(seen[0].body.find("filename=\"qr.bin\""), std::string::npos);
}

TEST_F(JQIMFileTransferTest, RefusedUploads) {
  struct Case {
    const char* query;
    bool ok;
  } cases[] = {{"type=img&fail=1", false}, {"type=img&status=500", false}, {"type=audio", true}};
  for (const auto& c : cases) {
    TransferOutcome o;
    upload(o, c.query, ns::Data{1}, std::string("f-") + c.query);
    ASSERT_TRUE(waitFor([&] { return o.done(); })) << c.query;
    EXPECT_EQ(o.success.has_value(), c.ok) << c.query;
    // The fail=1 answer and the 500 status must look the same to the caller: one code, an empty
    // domain and one text.
    if (!c.ok) {
      EXPECT_EQ(o.failure->code, -1000);
      EXPECT_EQ(o.failure->domain, "");
      EXPECT_EQ(o.failure->errorInfo(), "文件上传失败");
    }
  }
  EXPECT_EQ(manager->uploadCount(), 0u);
}

TEST_F(JQIMFileTransferTest, JpegQualityStep) {
  // A small picture of one colour stays below the limit at quality 1.0, so the first encoding must
  // be returned unchanged.
  auto small = cg::Image::withColor(cg::Color(0.2, 0.4, 0.6, 1), {40, 40});
  EXPECT_EQ(JQIMFileUpDownManager::jpegForUpload(small), small->jpegData(1.0));
  // Noise does not compress: far above the limit at quality 1.0.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 400);
  unsigned char* px = cairo_image_surface_get_data(s);
  // A fixed seed gives the same noise on each run. The unsigned product wraps by definition, and
  // bits 16 to 23 are taken because the low bits of such a generator repeat after a few steps.
  uint32_t seed = 7;
  // Runs over whole rows as cairo lays them out: 400 pixels of 4 bytes make a stride of 1600, so
  // 640000 bytes are filled.
  for (int i = 0; i < 400 * cairo_image_surface_get_stride(s); ++i) {
    seed = seed * 1103515245u + 12345u;
    px[i] = static_cast<unsigned char>(seed >> 16);
  }
  // cairo has to be told of pixels written behind its back before the surface is used again.
  cairo_surface_mark_dirty(s);
  auto noisy = std::make_shared<cg::Image>(s, 1.0);
  cairo_surface_destroy(s);
  // A precondition of the next check: if the noise fitted the limit, the lower quality would never
  // be chosen.
  ASSERT_GT(noisy->jpegData(1.0).size(), JQIMFileUpDownManager::kJpegLimitBytes);
  EXPECT_EQ(JQIMFileUpDownManager::jpegForUpload(noisy), noisy->jpegData(0.65));

  TransferOutcome o;
  // No progress callback is given, which must be allowed. The picture is encoded on a background
  // queue, so the count is not checked right after the call.
  manager->uploadImageWithURL(
      sim->base() + "/UploadFile?type=img", small, {}, "s.jpg", [&](const ns::Value& v) { o.success = v; }, nullptr,
      [&](const JQIMFileError& e) { o.failure = e; });
  ASSERT_TRUE(waitFor([&] { return o.done(); }));
  auto seen = sim->requests("/UploadFile");
  ASSERT_EQ(seen.size(), 1u);
  auto jpeg = small->jpegData(1.0);
  EXPECT_NE(seen[0].body.find(std::string(jpeg.begin(), jpeg.end())), std::string::npos);
  EXPECT_NE(seen[0].body.find("Content-Type: image/jpeg\r\n"), std::string::npos);
}

TEST_F(JQIMFileTransferTest, OneTransferPerUrlAndName) {
  // The key is made of URL and file name and not of the data, so b collides with a although its
  // byte differs, while c runs beside them under another name.
  TransferOutcome a, b, c;
  upload(a, "type=file&slow=1", ns::Data{1}, "same");
  upload(b, "type=file&slow=1", ns::Data{2}, "same");
  upload(c, "type=file&slow=1", ns::Data{3}, "other");
  EXPECT_EQ(manager->uploadCount(), 2u);
  // Waits for a and c only; b was dropped and would never be done.
  ASSERT_TRUE(waitFor([&] { return a.done() && c.done(); }));
  EXPECT_EQ(b.calls, 0);
  // Accepted again once the first ended.
  upload(b, "type=file&slow=1", ns::Data{2}, "same");
  ASSERT_TRUE(waitFor([&] { return b.done(); }));
  EXPECT_TRUE(b.success);

  // Downloads: the same URL under another name runs.
  TransferOutcome d1, d2, d3;
  download(d1, "/files/chunked/3000/x", "d");
  download(d2, "/files/chunked/3000/x", "d");
  download(d3, "/files/chunked/3000/x", "e");
  EXPECT_EQ(manager->downloadCount(), 2u);
  ASSERT_TRUE(waitFor([&] { return d1.done() && d3.done(); }));
  // The dropped request hears nothing, not even when the transfer that held its key ends.
  EXPECT_EQ(d2.calls, 0);
}

TEST_F(JQIMFileTransferTest, CancelAllReportsAndEmpties) {
  TransferOutcome up, down, image;
  upload(up, "type=file&slow=1", ns::Data{1}, "u");
  download(down, "/files/chunked/200000/big", "big");
  manager->uploadImageWithURL(sim->base() + "/UploadFile?type=img&slow=1",
                              cg::Image::withColor(cg::Color(1, 0, 0, 1), {4, 4}), {}, "i.jpg",
                              [&](const ns::Value& v) { image.success = v; }, nullptr,
                              [&](const JQIMFileError& e) { image.failure = e; });
  // uploadImageWithURL enters its transfer from a background queue; cancelling earlier could miss
  // it. The count is 2 once the plain upload and the picture are both in the map.
  ASSERT_TRUE(waitFor([&] { return manager->uploadCount() == 2; }));  // the picture entered too
  manager->cancelAllRequets();
  // There is no wait before these checks: cancelAllRequets must have reported every failure by the
  // time it returns.
  for (auto* o : {&up, &down, &image}) {
    ASSERT_TRUE(o->failure);
    EXPECT_EQ(o->failure->errorInfo(), "请求取消");
    EXPECT_EQ(o->failure->code, -1000);
    EXPECT_FALSE(o->success);
  }
  EXPECT_EQ(manager->uploadCount(), 0u);
  EXPECT_EQ(manager->downloadCount(), 0u);
  // Gives late answers of the server their turn, so that a success arriving after the cancel would
  // be noticed below.
  ASSERT_TRUE(answersHandled());
  EXPECT_FALSE(up.success || down.success || image.success);
  EXPECT_FALSE(fs::exists(userFolder() + "/big"));
}

TEST_F(JQIMFileTransferTest, CachePathsAndConfinement) {
  // The leading "/" of the third name vanishes and the suffix goes after the whole last part,
  // giving "up_t.img.jpg". "a/../../x" is refused at its first ".." and is not resolved. In the
  // last case the name is fine and the suffix is what leads out.
  struct Case {
    const char* name;
    const char* suffix;
    std::optional<std::string> relative;  // under Documents/im/me; nullopt: refused
  } cases[] = {{"a", ".jpg", "a.jpg"},
               {"a", "", "a"},
               {"/files/len/10/up_t.img", ".jpg", "files/len/10/up_t.img.jpg"},
               {"d//./e", "", "d/e"},
               {"../x", "", std::nullopt},
               {"a/../../x", "", std::nullopt},
               {"..", "", std::nullopt},
               {"", "", std::nullopt},
               {"a", "/../../x", std::nullopt}};
  for (const auto& c : cases) {
    auto path = JQIMFileDownload::cachePathFor(c.name, c.suffix);
    if (c.relative)
      EXPECT_EQ(path, userFolder() + "/" + *c.relative) << c.name;
    else
      EXPECT_FALSE(path) << c.name;
  }
  // A refused name fails without a request.
  TransferOutcome o;
  download(o, "/files/len/10/x", "../../escape");
  ASSERT_TRUE(waitFor([&] { return o.done(); }));
  EXPECT_TRUE(o.failure);
  // Not even the HEAD may go out, since the path is settled before any request is built.
  EXPECT_TRUE(sim->requests().empty());
  EXPECT_EQ(manager->downloadCount(), 0u);
  // A link inside the cache that leads out is not followed.
  fs::create_directories(userFolder());
  // "out/evil" has no ".." part, so the check of the parts lets it pass. Only following the link
  // shows that the file would land directly in the documents folder.
  fs::create_directory_symlink(ns::documentsDirectory(), userFolder() + "/out");
  TransferOutcome l;
  download(l, "/files/len/10/x", "out/evil");
  ASSERT_TRUE(waitFor([&] { return l.done(); }));
  EXPECT_TRUE(l.failure);
  EXPECT_FALSE(fs::exists(ns::documentsDirectory() + "/evil"));
}

TEST_F(JQIMFileTransferTest, DownloadIntoSubFoldersWithProgress) {
  TransferOutcome o;
  manager->downloadImageWithURL(
      sim->base() + "/files/chunked/5500/p?secret=s", "img/sub/p", [&](const ns::Value& v) { o.success = v; },
      [&](int64_t total, int64_t done) { o.progress.emplace_back(total, done); },
      [&](const JQIMFileError& e) { o.failure = e; });
  ASSERT_TRUE(waitFor([&] { return o.done(); }));
  ASSERT_TRUE(o.success) << o.failure->errorInfo();
  // The caller named "img/sub/p"; the ".jpg" comes from downloadImageWithURL, and the two
  // sub-folders have to be created on the way.
  const std::string path = userFolder() + "/img/sub/p.jpg";
  EXPECT_EQ(o.success->text(), path);
  EXPECT_EQ(fileText(path), servedBytes(5500));
  EXPECT_FALSE(fs::exists(path + ".download"));
  // A chunked body announces no length; done grows by each chunk to the bytes received.
  ASSERT_GE(o.progress.size(), 2u);
  int64_t last = 0;
  // A total of -1 marks an unknown length. Since last starts at 0 and done must exceed it each
  // time, an empty or repeated report would fail here.
  for (const auto& [total, done] : o.progress) {
    EXPECT_EQ(total, -1);
    EXPECT_GT(done, last);
    last = done;
  }
  EXPECT_EQ(last, 5500);
}

TEST_F(JQIMFileTransferTest, CompleteCopyReusedShortOneReplaced) {
  fs::create_directories(userFolder());
  const std::string path = userFolder() + "/f.bin";
  // Filled with 'z', which differs from the served bytes, so the content tells whether the file
  // was fetched. Its 40 bytes equal the announced 40, and that is enough for reuse.
  std::ofstream(path, std::ios::binary) << std::string(40, 'z');
  TransferOutcome complete;
  download(complete, "/files/len/40/f", "f", ".bin");
  ASSERT_TRUE(waitFor([&] { return complete.done(); }));
  EXPECT_TRUE(complete.success);
  EXPECT_EQ(fileText(path), std::string(40, 'z'));  // kept, not fetched
  auto seen = sim->requests("/files/len/40/f");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "HEAD");

  // 50 local bytes against 100 announced ones: too short, so the file is fetched from the start.
  // Appending would leave 'z' at the front.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(50, 'z');
  TransferOutcome shorter;
  download(shorter, "/files/len/100/f", "f", ".bin");
  ASSERT_TRUE(waitFor([&] { return shorter.done(); }));
  EXPECT_TRUE(shorter.success);
  EXPECT_EQ(fileText(path), servedBytes(100));  // replaced, not extended
  EXPECT_EQ(shorter.progress.back(), std::make_pair(int64_t(100), int64_t(100)));
  seen = sim->requests("/files/len/100/f");
  // The HEAD comes first and the POST second; the POST carries no body.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].method, "POST");
  EXPECT_EQ(seen[1].body, "");

  // HEAD failing: fetched anyway, with a total of 0.
  TransferOutcome nohead;
  download(nohead, "/files/headfail/30/g", "g");
  ASSERT_TRUE(waitFor([&] { return nohead.done(); }));
  EXPECT_TRUE(nohead.success);
  EXPECT_EQ(fileText(userFolder() + "/g"), servedBytes(30));
  EXPECT_EQ(nohead.progress.back().first, 0);
}

TEST_F(JQIMFileTransferTest, ErrorPagesEarlyClosesAndWriteErrorsKeepTheOldCopy) {
  fs::create_directories(userFolder());
  const std::string path = userFolder() + "/h";
  struct Case {
    // The first route fails on its status, before any byte is stored. The second breaks off in the
    // middle of the body, when a temporary file may already exist.
    const char* route;
  } cases[] = {{"/files/status500/64/h"}, {"/files/close/4000/h"}};
  for (const auto& c : cases) {
    // Three bytes are fewer than either route's size, so the old copy is not taken for a complete
    // one and the fetch really runs.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "old";
    TransferOutcome o;
    download(o, c.route, "h");
    ASSERT_TRUE(waitFor([&] { return o.done(); })) << c.route;
    EXPECT_TRUE(o.failure) << c.route;
    EXPECT_FALSE(o.success) << c.route;
    EXPECT_EQ(fileText(path), "old") << c.route;
    EXPECT_FALSE(fs::exists(path + ".download")) << c.route;
    EXPECT_EQ(manager->downloadCount(), 0u);
  }
  // The temporary file cannot be written: a directory stands in its place.
  fs::create_directories(path + ".download/blocker");
  TransferOutcome w;
  download(w, "/files/len/64/h", "h");
  ASSERT_TRUE(waitFor([&] { return w.done(); }));
  ASSERT_TRUE(w.failure);
  // The code tells a local write error from a server or network failure.
  EXPECT_EQ(w.failure->code, net::kHttpErrorCannotWriteToFile);
  EXPECT_EQ(fileText(path), "old");
}
