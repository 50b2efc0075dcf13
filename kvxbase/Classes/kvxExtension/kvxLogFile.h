#pragma once
// The framework's log flag word, its log file, the error record written into it, the masking
// of secret fields in request and answer dumps, and the version-history text printed at launch.
//
// Promises: every function may be called from any thread; the flag word is one atomic value,
// log lines and file entries are written under a lock each, so they never interleave. A
// failed write to the log file is dropped, never reported. Name the bits, not their values:
//
//   kvxLogIf(kvxLogBitTrace, "quote page " + std::to_string(page));
//   ns::Dictionary shown = kvxMaskedDumpCopy(request);  // "password", "token" ... as "******"
//   KVX_WRITE_ERROR_RECORD("answer without a code");  // to the log file under kvxLogBitErrorRecord
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/LogBits.h"  // the bits of the log flag word (kvxLogBitTrace ...)
#include "foundation/Value.h"

// The process-wide log flag word (3 before launch; the application sets 1). It is the
// platform log facility's word, so the stand-ins and the framework gate on one value.
int32_t kvxLogFlags();
void setKvxLogFlags(int32_t flags);
inline bool kvxLogEnabled(int32_t bits) { return (kvxLogFlags() & bits) != 0; }
// A line to the system log when any of the bits is set.
void kvxLogIf(int32_t bits, std::string_view message);

// Size past which the log file is emptied before the next entry.
inline constexpr uint64_t kvxLogFileLimit = 0x200000;

// "<home>/kvxLog" and "<home>/kvxLog/kvxLog.file".
std::string kvxLogFolderPath();
std::string kvxLogFilePath();

// Appends one entry ("<br>time\r\nmessage\r\n") when bWrite is true; echoes the message to the
// system log under the trace bit. Entries never interleave; a failed write is dropped.
void kvxWriteLogFile(std::string_view message, bool bWrite);

// "File=<name>\r\nFunction=<function>\r\nLine=<line>\r\n" followed by the message.
std::string kvxErrorRecord(const char* file, const char* function, int line, std::string_view message);
// Writes the error record to the log file when bit 0x01 is set.
void kvxWriteErrorRecord(const char* file, const char* function, int line, std::string_view message);
#define KVX_ERROR_RECORD(message) kvxErrorRecord(__FILE__, __func__, __LINE__, (message))
#define KVX_WRITE_ERROR_RECORD(message) kvxWriteErrorRecord(__FILE__, __func__, __LINE__, (message))

// Whether a field of that name is shown masked in dumps: its name contains "password",
// "token", "pwd", "pass", "pin" or "secret", in any letter case.
bool kvxIsSecretFieldName(std::string_view name);
inline constexpr const char* kvxMaskedValue = "******";
// A copy for dumping in which every secret field (at any depth) shows "******".
ns::Dictionary kvxMaskedDumpCopy(const ns::Dictionary& fields);
ns::Value kvxMaskedDumpCopy(const ns::Value& value);

// The printable history of the communication library: banner, the ten newest entries,
// closing banner.
std::string kvxVersionHistoryText();
