/*
 * Saves quote answers to numbered files and loads them back without blocking the caller. A write
 * shares ownership of the answer with its background block, and a read fills a fresh answer there
 * before the main queue sees it.
 */
#include "kvxHqAnswerCache.h"

#include <cstdint>

#include "KVXCSystermConfig.h"
#include "dispatch/Queue.h"
#include "foundation/AppHome.h"
#include "foundation/Log.h"
#include "kvxLogFile.h"
#include "kvxNewMSParse.h"

std::string kvxHqCachePath(const std::string& folder, int64_t index) {
  return ns::homeDirectory() + "/" + folder + "/" + std::to_string(index) + ".data";
}

bool kvxHqCacheReadAllowed() {
  return !KVXCSystermConfig::currentShareClass() || KVXCSystermConfig::getBoolWithKey("kvxHQDataCache");
}

void kvxHqCacheWrite(std::shared_ptr<const kvxNewMSParse> answer, std::string path) {
  if (!answer) return;
  gcd::async(gcd::createSerialQueue("filewrite"), [answer = std::move(answer), path = std::move(path)] {
    if (!answer->WriteParse(path)) ns::logIf(kvxLogBitError, "行情缓存写入失败 " + path);
  });
}

void kvxHqCacheRead(std::string path, std::function<void(std::shared_ptr<kvxNewMSParse>)> done) {
  // Without a receiver the file is not opened, and a refused read ends silently, so callers can't
  // wait for done.
  if (!kvxHqCacheReadAllowed() || !done) return;
  gcd::async(gcd::createSerialQueue("filewrite"), [path = std::move(path), done = std::move(done)] {
    auto cached = std::make_shared<kvxNewMSParse>();
    cached->ReadParse(path);
    gcd::async(gcd::mainQueue(), [cached, done] { done(cached); });
  });
}
