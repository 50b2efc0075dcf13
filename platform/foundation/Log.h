#pragma once
// The one log facility of the stand-ins and the system: lines go to stderr and, when set, to
// a file; a process-wide flag word lets the system gate its traces (logIf). The facility
// writes only what it is given: masking secrets is the caller's business, and nothing here
// dumps values by itself.
//
// Any thread: the flag word is atomic and each line is written under one lock.
//
//   ns::logIf(kvxLogBitTrace, "quote page " + std::to_string(page));  // foundation/LogBits.h
//   ns::setLogSink([&](std::string_view line) { lines.emplace_back(line); });  // a test listens
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ns {

// The flag word (3 before the application sets its own value).
int32_t logFlags();
void setLogFlags(int32_t flags);
inline bool logEnabled(int32_t bits) { return (logFlags() & bits) != 0; }

// One line, time-stamped, always written.
void logLine(std::string_view message);
// Written when any of the bits is set in the flag word.
void logIf(int32_t bits, std::string_view message);

void setLogToStderr(bool on);
// Appends lines to this file as well; empty stops that. False when the file cannot be opened.
bool setLogFile(const std::string& path);
// An extra receiver of every line (tests capture output with it); an empty function removes it.
void setLogSink(std::function<void(std::string_view line)> sink);
// Back to the defaults: flags 3, stderr on, no file, no sink.
void resetLogForTests();

}  // namespace ns
