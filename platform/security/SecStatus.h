#pragma once
// Status numbers of the platform's security services, as callers compare them.
//
// Constants only.
//
//   if (st == sec::errSecItemNotFound) return std::nullopt;  // nothing stored yet
//   if (st != sec::errSecSuccess) return fail(st);
#include <cstdint>

namespace sec {

using OSStatus = int32_t;

constexpr OSStatus errSecSuccess = 0;
constexpr OSStatus errSecUnimplemented = -4;
constexpr OSStatus errSecIO = -36;
constexpr OSStatus errSecParam = -50;
constexpr OSStatus errSecAllocate = -108;
constexpr OSStatus errSecAuthFailed = -25293;
constexpr OSStatus errSecDuplicateItem = -25299;
constexpr OSStatus errSecItemNotFound = -25300;
constexpr OSStatus errSecDecode = -26275;

}  // namespace sec
