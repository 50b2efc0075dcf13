/*
 * Drives DownloadFile against a simulated server and checks what comes out of the view: requests,
 * scripts run in the asking page, stored files and the opened document. The fixture replaces the
 * page and the document screen with recording views, so a test can read their calls back.
 * CountingCommRequestView sits in front of the real answer handler and tells an answer that
 * arrived from one that had an effect. Answers come later than the call, so the tests wait for a
 * condition before they look at results.
 */
#include "kvxCommRequestView.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "KVXAppObj.h"
#include "SimAppServices.h"
#include "foundation/AppHome.h"
#include "kvxAppObjTestSupport_test.h"
#include "kvxHttpStringExt.h"
#include "kvxNewMSParse.h"
#include "kvxUIProgressView.h"

namespace {

using namespace apptest;

// Binary mode keeps the bytes exact for comparison. A file that can't be opened reads as an empty
// string, so a missing copy fails against the non-empty sample.
std::string commReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The view, counting the document answers that reach it (a cancelled one among them).
struct CountingCommRequestView : kvxCommRequestView {
  int documentAnswers = 0;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override {
    // Counted before the base class runs, because the base drops a cancelled answer and leaves
    // nothing else to wait for.
    if (answer && answer->GetAction() == kvxsim::kSimDocumentFunction) ++documentAnswers;
    return kvxCommRequestView::OnCommNotify(answer, lParam);
  }
};

struct CommRequestTest : AppFixture {
  std::unique_ptr<kvxsim::AppServices> services;
  std::shared_ptr<kvxUINavigationController> nav = std::make_shared<kvxUINavigationController>();
  std::shared_ptr<systest::FakeView> page;
  std::shared_ptr<CountingCommRequestView> view = std::make_shared<CountingCommRequestView>();
  std::filesystem::path files = std::filesystem::path(ns::temporaryDirectory()) / "simfiles";
  std::vector<std::string> opened;

  void SetUp() override {
    AppFixture::SetUp();
    services = std::make_unique<kvxsim::AppServices>(sim);
    KVXAppObj::getShareInstance();  // it opens "KVXNotifi_OpenDocument"
    std::filesystem::create_directories(files / "a/b");
    // The temporary stream closes at the end of this statement, so the bytes are written before
    // the simulator is given the folder.
    std::ofstream(files / "a/b/c.zip", std::ios::binary) << "PK\x03\x04zip-bytes";
    sim.setFileFolder(files.string());
    systest::registerView("kvxPageView");
    page = kvxCreateObjectAs<systest::FakeView>("kvxPageView");
    systest::registerScreen("kvxUIDocumentViewController");
    for (const char* sel : {"setStrTitle:", "OpenDocumentWithURL:", "OpenDocument:"})
      kvxRegisterSelector("kvxUIDocumentViewController", sel, [sel](ns::Object& self, const ns::Array& a) {
        dynamic_cast<systest::Recorder&>(self).calls.push_back({sel, a});
        return ns::Value();
      });
    nav->setViewControllers({std::make_shared<KVXUIBaseViewController>()});
    ui::setRootViewController(*screen.window, nav);
    kvxSetCurrentNavController(nav);
    ns::NotificationCenter::defaultCenter().addObserver(
        this, [this](const ns::Notification& n) { opened.push_back(n.object.stringValue()); }, "KVXNotifi_OpenDocument");
    screen.driver.settle();
  }
  // The observer's lambda captures the fixture, so it has to be removed before the fixture is
  // destroyed.
  void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }
  // Keeps the order of the calls, so a test can compare the whole progress sequence.
  std::vector<std::string> scripts() const {
    std::vector<std::string> out;
    for (const auto& c : page->calls)
      if (c.selector == "kvxStringByEvaluatingJavaScriptFromString:") out.push_back(c.args.at(0).stringValue());
    return out;
  }
  // The page's parameter text of a request.
  static std::string params(const std::string& data, const std::string& type, const std::string& request,
                            const std::string& title = "") {
    // Title and request are encoded because a request carries its own "&" and "=", which would mix
    // with the fields here. Data and type go in raw, so a type such as "p/../x" reaches the view
    // unchanged.
    return "kvxfiledata=" + data + "&&kvxfiletype=" + type + "&&kvxtitle=" + kvxencodeURLStringEx(title) +
           "&&url=" + kvxencodeURLStringEx(request);
  }
  std::filesystem::path site() const { return kvxCommRequestView::kvxSiteFolder(); }
};

TEST_F(CommRequestTest, ARemoteDocumentOpensAtOnceWithItsTitle) {
  view->DownloadFile(params("", "pdf", "https://docs.example.com/a.pdf", "年报"), ns::Value(page));
  screen.driver.settle();
  auto doc = systest::lastMade("kvxUIDocumentViewController");
  ASSERT_TRUE(doc);
  EXPECT_EQ(nav->topViewController(), doc);
  EXPECT_EQ(doc->arg("setStrTitle:").stringValue(), "年报");
  EXPECT_EQ(doc->arg("OpenDocumentWithURL:").stringValue(), "https://docs.example.com/a.pdf");
  // A request would have gone on the quote channel before this round trip.
  ASSERT_TRUE(channelCaughtUp(kvxMoblieStockComm::getShareInstance(1)));
  EXPECT_EQ(sim.requestCount(255) + sim.requestCount(kvxsim::kSimDocumentFunction), 0u);
}

TEST_F(CommRequestTest, AZipBundleIsStoredUnderItsOwnPath) {
  view->DownloadFile(params("BINDATA", "zip",
                            "funcId=&Action=255&ReqLinkType=1&filename=" + kvxencodeURLStringEx("a/b/c.zip")),
                     ns::Value(page));
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 255));
  EXPECT_EQ(sim.requests(255)[0].fields.get("filename").stringValue(), "a/b/c.zip");
  // The file is read only after the second script, the one with 100, has arrived.
  ASSERT_TRUE(until([&] { return scripts().size() == 2; }));
  EXPECT_EQ(scripts(), (std::vector<std::string>{"funcProgress('a/b/c.zip','5.000000');",
                                                 "funcProgress('a/b/c.zip','100.000000');"}));
  EXPECT_EQ(commReadFile(site() / "a/b/c.zip"), commReadFile(files / "a/b/c.zip"));
}

TEST_F(CommRequestTest, AnUndefinedTypeIsSavedAsPdfAndOpened) {
  view->DownloadFile(params("FILEDATA", "undefined", "funcId=7&Action=41095&ReqLinkType=1&docid=demo", "资讯"),
                     ns::Value(page));
  // "undefined" has nine letters, one above the limit for a type, yet the request goes out because
  // the word is replaced by "pdf" first.
  EXPECT_EQ(view->nsKvxFileType(), "pdf");
  ASSERT_TRUE(until([&] { return !opened.empty(); }));
  const std::filesystem::path want = site() / "查看资讯.pdf";
  EXPECT_EQ(opened[0], want.string());
  EXPECT_EQ(commReadFile(want).substr(0, 4), "%PDF");
  EXPECT_EQ(scripts().size(), 1u);  // the start only
  // The notification reached the application object: the document screen shows the file.
  screen.driver.settle();
  auto doc = systest::lastMade("kvxUIDocumentViewController");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->arg("setStrTitle:").stringValue(), "资讯");
  EXPECT_EQ(doc->arg("OpenDocument:").stringValue(), want.string());
}

TEST_F(CommRequestTest, ACancelDropsTheAnswer) {
  auto held = sim.hold("document");
  // Wraps the usual answer of the simulated services and holds it until release(), which leaves
  // time to cancel between request and answer.
  sim.onFunction(kvxsim::kSimDocumentFunction,
                 [this](const kvxsim::Request& r) { return services->answer(r).heldBy("document"); });
  view->DownloadFile(params("FILEDATA", "pdf", "funcId=1&Action=41095&ReqLinkType=1"), ns::Value(page));
  ASSERT_TRUE(sim.waitForHeld("document", 1, 10s));
  kvxUIProgressView overlay;
  view->kvxUIProgressViewCancel(overlay);
  EXPECT_TRUE(view->bCancel());
  // The answer comes after the cancel and reaches the view, which drops it.
  held.release();
  // Without this wait, the empty list below could simply mean that the answer is still on its way.
  ASSERT_TRUE(until([&] { return view->documentAnswers == 1; }));
  screen.driver.settle();
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(std::filesystem::exists(site() / "查看资讯.pdf"));
}

TEST_F(CommRequestTest, OutsideNamesAndTypesAreChecked) {
  // "a/../../x.zip" goes down one folder and up two, so it would end above the site folder
  // although it starts inside it.
  const std::vector<std::string> refused = {"../x.zip", "/etc/x.zip", "a/../../x.zip", "", "~/x", "a\\b.zip"};
  for (const auto& name : refused) {
    view->DownloadFile(params("BINDATA", "zip", "Action=255&ReqLinkType=1&filename=" + kvxencodeURLStringEx(name)));
    EXPECT_FALSE(kvxCommRequestView::kvxSiteRelativePath(name)) << name;
  }
  // Each type breaks the rule differently: slashes and dots, eleven letters where eight is the
  // limit, and a space.
  for (const char* type : {"p/../x", "toolongtype", "pd f"}) {
    view->DownloadFile(params("FILEDATA", type, "funcId=1&Action=41095&ReqLinkType=1"));
    EXPECT_FALSE(kvxCommRequestView::kvxValidFileType(type)) << type;
  }
  // A request would have gone on their channel before this round trip.
  ASSERT_TRUE(channelCaughtUp(kvxMoblieStockComm::getShareInstance(2)));
  EXPECT_EQ(sim.requestCount(255) + sim.requestCount(kvxsim::kSimDocumentFunction), 0u);
  // A doubled slash is no reason to refuse a name; it is folded into one.
  EXPECT_EQ(kvxCommRequestView::kvxSiteRelativePath("a//b/c.zip"), std::optional<std::string>("a/b/c.zip"));
  EXPECT_TRUE(kvxCommRequestView::kvxValidFileType("docx"));
}

TEST_F(CommRequestTest, AServerErrorShowsItsText) {
  view->DownloadFile(params("FILEDATA", "pdf", "funcId=1&Action=41095&ReqLinkType=1&docid=none"), ns::Value(page));
  // The box is the signal that the error was handled, so the check for an opened file comes after
  // it.
  ASSERT_TRUE(until([&] { return KVXUIMessageBox::shownBoxCount() > 0; }));
  EXPECT_TRUE(opened.empty());
}

}  // namespace
