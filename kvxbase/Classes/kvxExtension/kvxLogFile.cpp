#include "kvxLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <mutex>

#include "foundation/AppHome.h"
#include "foundation/Date.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxUtility.h"

int32_t kvxLogFlags() { return ns::logFlags(); }
void setKvxLogFlags(int32_t flags) { ns::setLogFlags(flags); }
void kvxLogIf(int32_t bits, std::string_view message) { ns::logIf(bits, message); }

std::string kvxLogFolderPath() { return ns::homeDirectory() + "/kvxLog"; }
std::string kvxLogFilePath() { return kvxLogFolderPath() + "/kvxLog.file"; }

namespace {

std::mutex& logFileMutex() {
  static std::mutex m;
  return m;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

void kvxWriteLogFile(std::string_view message, bool bWrite) {
  if (!bWrite) return;
  kvxLogIf(kvxLogBitTrace, message);
  std::string entry = "<br>" + ns::formatDate(ns::dateNow(), "yyyy-MM-dd HH:mm:sss") + "\r\n";
  entry.append(message);
  entry += "\r\n";

  std::lock_guard<std::mutex> lock(logFileMutex());
  std::string folder = kvxLogFolderPath();
  if (!ns::FileManager::isDirectory(folder)) ns::FileManager::createDirectory(folder, true);
  std::string path = kvxLogFilePath();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  off_t end = ::lseek(fd, 0, SEEK_END);
  if (end > static_cast<off_t>(kvxLogFileLimit)) {
    // No rotation: the earlier content is dropped and the entry starts the file again.
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
      ::close(fd);
      return;
    }
  }
  writeAll(fd, entry);
  ::close(fd);
}

std::string kvxErrorRecord(const char* file, const char* function, int line, std::string_view message) {
  std::string s = "File=";
  s += kvxSourceFileName(file ? file : "");
  s += "\r\nFunction=";
  s += function ? function : "";
  s += "\r\nLine=" + std::to_string(line) + "\r\n";
  s.append(message);
  return s;
}

void kvxWriteErrorRecord(const char* file, const char* function, int line, std::string_view message) {
  if (!kvxLogEnabled(kvxLogBitErrorRecord)) return;
  kvxWriteLogFile(kvxErrorRecord(file, function, line, message), true);
}

bool kvxIsSecretFieldName(std::string_view name) {
  // The device's unique id and the registered mobile number identify the user: kept out of
  // the dumps like the credentials.
  static constexpr std::array<std::string_view, 9> kParts = {"password", "token",  "pwd",
                                                             "pass",     "pin",    "secret",
                                                             "uniqueid", "mobile", "accountlist"};
  std::string lower = ns::lowercaseString(name);
  for (auto part : kParts)
    if (lower.find(part) != std::string::npos) return true;
  return false;
}

ns::Value kvxMaskedDumpCopy(const ns::Value& value) {
  if (auto* d = value.ifDictionary()) return ns::Value(kvxMaskedDumpCopy(*d));
  if (auto* a = value.ifArray()) {
    ns::Array out;
    out.reserve(a->size());
    for (const auto& v : *a) out.push_back(kvxMaskedDumpCopy(v));
    return ns::Value(std::move(out));
  }
  return value;
}

ns::Dictionary kvxMaskedDumpCopy(const ns::Dictionary& fields) {
  ns::Dictionary out;
  for (const auto& [key, value] : fields) {
    if (kvxIsSecretFieldName(key))
      out.set(key, ns::Value(kvxMaskedValue));
    else
      out.set(key, kvxMaskedDumpCopy(value));
  }
  return out;
}

namespace {

// The communication library as its banners name it.
constexpr std::string_view kCommLibraryName = "kvxMobileComm";

// The ten newest entries of the library's change history, oldest first.
constexpr std::array<std::string_view, 10> kNewestHistory = {
    "07-12 (V2.2.72):  修改处理iOS11系统下，http交互body为空时,CFHTTPMessageCopyBodynil(之前返回长度为0的NSData对象)，导致不兼容问题",
    "07-28 (V2.2.73):  处理程序启动 多线程切换问题导致出现闪退问题",
    "08-04 (V2.2.74):  处理程序下载校验crc问题导致下载不下来问题",
    "08-10 (V2.2.75):  处理程序启动后 切换到无网下因线程同步导致锁死问题",
    "08-11 (V2.2.76):  处理程序启动后 断线重连或者断线后有请求发送 导致崩溃问题",
    "09-01 (V2.2.77):  处理程序下载启动页发送44203 255下载后断开连接操作",
    "09-07 (V2.2.77.1): 处理均衡完成对象释放处理",
    "09-15 (V2.2.78): 内存泄漏等问题更正处理 SM2国密算法处理",
    "09-19 (V2.2.79): 读取客户端数据添加retain操作用完release",
    "09-29 (V2.2.80): 1.处理超时定时器奔溃问题 2.添加上层控制请求是否可以发送功能对应方法willSendDataWithDictValue 3.底层通过getlocal方法读取外层数据存在崩溃问题 4.针对页面特殊情况返回特殊字段 需要外层添加字段 具体方法 kvxGetHiddenfilterStrKey 5.针对本地文件更新问题添加逻辑 本地如果有文件 再判断一次是否有crc值 没有重新下载更新",
};

}  // namespace

std::string kvxVersionHistoryText() {
  const std::string stars(18, '*');
  std::string s = "\r\n" + stars;
  s.append(kCommLibraryName);
  s += " 历史修改信息:" + stars + "\r\n";
  for (auto entry : kNewestHistory) {
    if (entry.empty()) continue;
    s += "\r\n";
    s.append(entry);
  }
  s += "\r\n" + stars;
  s.append(kCommLibraryName);
  s += "打印完成:" + stars + "\r\n";
  return s;
}
