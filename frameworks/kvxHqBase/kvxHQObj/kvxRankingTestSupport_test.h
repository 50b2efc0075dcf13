#pragma once
// Shared by the ranking list, block header, ranking page and ticker tests: the simulator
// with the ranking lists, a host that records what the views tell it, and answers of
// function 20401 made by hand.
#include <string>
#include <vector>

#include "SimBodyCodec.h"
#include "SimRanking.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "kvxQuoteViewsTestSupport_test.h"

namespace ranktest {

// The host screen of the ranking views: records every call.
struct RankHost : kvxHqBaseViewDelegate {
  std::vector<kvxStockInfoPtr> picked;
  std::vector<ui::View*> pickedFrom;
  std::vector<ns::Array> blockRows;
  std::vector<std::pair<size_t, bool>> allGridData;  // rows, first
  std::optional<bool> kvxhqView_setStockCode(ui::View* view, const kvxStockInfoPtr& stock) override {
    picked.push_back(stock);
    pickedFrom.push_back(view);
    return true;
  }
  std::optional<bool> kvxBlockIndexInfo_updateInfo(ui::View*, const ns::Array& info) override {
    blockRows.push_back(info);
    return true;
  }
  std::optional<bool> kvxGetAllGridData(ui::View&, const KVXGridRows& rows, bool first) override {
    allGridData.emplace_back(rows.size(), first);
    return true;
  }
};

// The simulator of the quote views with the ranking lists installed.
class RankTest : public qvtest::SimTest {
 protected:
  void SetUp() override {
    qvtest::SimTest::SetUp();
    host = std::make_shared<RankHost>();
  }
  kvxsim::Rankings rankings{sim, market};
  std::shared_ptr<RankHost> host;
};

// Colour bytes after two leading bytes, base64 as the server sends them.
inline std::string rankColourBytes(const std::vector<uint8_t>& bytes) {
  kvxsim::Bytes b = {0, 0};
  for (uint8_t c : bytes) b.push_back(c);
  return kvxsim::base64Text(b);
}

// A made answer to the view's current request.
inline std::shared_ptr<kvxNewMSParse> rankReplyTo(kvxHqBaseView& v, const std::string& action, ns::Dictionary fields) {
  fields.set("Action", action);
  fields.set("Reqno", kvxMakeReqno(v, v.requestNumber()));
  return qvtest::answer(fields);
}

inline std::string rankReadFile(const std::string& path) {
  auto d = ns::FileManager::contentsAtPath(path);
  return d ? std::string(d->begin(), d->end()) : std::string();
}

// What Python's plistlib makes of a cache file: "KEY=value" lines of its fields, sorted;
// "" when Python cannot read it.
inline std::string rankPlistlibFields(const std::string& path) {
  std::string cmd = "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                    "print('\\n'.join(sorted(k+'='+(v.decode('utf-8') if isinstance(v,bytes) else str(v)) for k,v in d.items())))\" '" +
                    path + "' 2>/dev/null";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out;
}

inline bool rankHavePython() { return std::system("python3 -c 'import plistlib' >/dev/null 2>&1") == 0; }

}  // namespace ranktest
