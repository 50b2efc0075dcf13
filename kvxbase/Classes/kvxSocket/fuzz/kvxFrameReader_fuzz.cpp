// libFuzzer target: outside bytes through the stream cutter, both unit readers and the
// answer object, as a server's bytes reach them.
#include <cstddef>
#include <cstdint>

#include "foundation/Log.h"
#include "kvxFrame.h"
#include "kvxNewMSParse.h"
#include "kvxSM4.h"

namespace {

const ns::Data& fuzzKey() {
  static const ns::Data key(32, 0x5A);
  return key;
}

void readAnswer(const ns::Data& unit, bool is2016) {
  kvxNewMSParse p;
  if (is2016)
    p.setActionAns2016(unit);
  else
    p.setActionAns2013(unit);
  (void)p.GetByName("Reqno");
  (void)p.GetIntByName("ErrorNo");
  (void)p.GetArrayByName("Grid");
  (void)p.GetNSDataBase64("Data");
  (void)p.GetJsonData();
  (void)p.GetReqno();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ns::setLogFlags(0);  // the readers log every dropped frame
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvxFrameLimits limits;
  limits.maxFrameLength = 1 << 20;
  limits.maxUncompressedLength = 1 << 20;
  auto decrypt = [](const ns::Data& b) { return kvxDecodeSM4(b, 3, fuzzKey()); };
  for (bool is2016 : {false, true}) {
    kvxFrameCutter cutter;
    // Two chunks, split where the first byte says, so partial heads are exercised too.
    size_t cut = size ? data[0] % (size + 1) : 0;
    auto onFrame = [&](const uint8_t* f, size_t n) {
      kvxReadUnit u = is2016 ? kvxRead2016Unit(f, n, decrypt, limits) : kvxRead2013Unit(f, n, 0, limits);
      if (u.status == kvxUnitStatus::Answer) readAnswer(u.unit, is2016);
      return u.status != kvxUnitStatus::Close;
    };
    const auto& magic = is2016 ? kvxMagic2016 : kvxMagic2013;
    if (cutter.receive(data, cut, magic, onFrame, limits.maxFrameLength) == kvxFrameCutter::Result::Ok)
      cutter.receive(data + cut, size - cut, magic, onFrame, limits.maxFrameLength);
  }
  // The answer object straight on the bytes.
  ns::Data raw(data, data + size);
  readAnswer(raw, false);
  readAnswer(raw, true);
  return 0;
}
