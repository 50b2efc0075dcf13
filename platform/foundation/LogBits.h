#pragma once
// The names of the bits of the log flag word (ns::logFlags). They live here, in the lowest
// layer, so that every library gating a trace names its bit, down to the ciphers; the
// framework's log header (kvxLogFile.h) includes this one. Constants only; any thread.
//
//   ns::logIf(kvxLogBitError, "crc mismatch");
//   if (ns::logEnabled(kvxLogBitDump)) ns::logLine(dump);
#include <cstdint>

inline constexpr int32_t kvxLogBitErrorRecord = 0x01;  // error records to the log file
inline constexpr int32_t kvxLogBitError = 0x02;        // error lines (database failures)
inline constexpr int32_t kvxLogBitDump = 0x04;         // dumps, transaction and archive traces
inline constexpr int32_t kvxLogBitTrace = 0x08;        // the general trace
inline constexpr int32_t kvxLogBitComm = 0x20;         // the communication trace
