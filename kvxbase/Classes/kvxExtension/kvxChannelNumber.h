#pragma once
// Channel numbering: a channel is named by its index i (0, 1, 2, ...), which numbers the keys
// of the server settings, and by its bit 2^i, which callers pass around and which keys the
// per-channel singletons.
// Pure functions: any thread.
//
//   int32_t bit = kvxChannelBitOfIndex(1);      // 2: the trade channel
//   int32_t index = kvxChannelIndexOfBit(0x20); // 5: account opening
//   std::string key = kvxSessionKey(bit);       // "kvxsession_2"
#include <cstdint>
#include <string>

// The number of channel indexes in use ("kvxserver_maxnum", at least 4 while "kvxserver_3" is on).
int32_t kvxMaxChannelCount();
// The index of the highest set bit; -1 for 0 and negative values.
int32_t kvxChannelIndexOfBit(int32_t bit);
// 2^index, the index capped at the channel count; a negative index means the channel of
// local page requests ("kvxserver_httpReqLinkType").
int32_t kvxChannelBitOfIndex(int64_t index);
// As kvxChannelBitOfIndex; a negative index means the first channel of "kvxserver_httpStart".
int32_t kvxHttpServerChannelBit(int64_t index);
// "kvxsession_<bit>"; a bit below 1 means the local request channel.
std::string kvxSessionKey(int32_t bit);
