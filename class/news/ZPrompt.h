#pragma once
// Three small helpers of the news module:
// - ZPrompt::showInfo: a message box over everything in the middle of the screen, dark
//   ("3b3a3e", corner radius 8) with white text of s(16), at most s(300) wide, that fades in
//   over 0.1 s, stays 1 s and fades out over 0.1 s (on the dispatch clock), then removes
//   itself. Boxes are independent: a second one lies on top of the first.
// - captureScreen and addImage: the key window as an image, and two images composed into
//   a screen-sized picture (the foreground as a centred 16:9 portrait inset).
// - Values to bytes and back, in pairs: a dictionary travels as JSON, an array as a keyed
//   archive.
// Main thread.
//
//   ZPrompt::showInfo("开始日期不能大于结束日期");
//   auto bytes = NSDictionaryOrArrayToNSData(ns::Value(rows));   // an array: an archive
//   auto back = NSDataToNSArray(*bytes);
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"
#include "graphics/Image.h"
#include "ui/View.h"

class ZPrompt {
 public:
  ZPrompt() = delete;
  // The box is returned for tests; the key window owns it until it removes itself.
  static std::shared_ptr<ui::View> showInfo(std::string_view message);
};

// --- UIImage(ScreenCapture) ---
cg::ImagePtr captureScreen();
cg::ImagePtr addImage(const cg::ImagePtr& background, const cg::ImagePtr& foreground);

// --- NSData(JSONToNSDictionaryOrNSArray) ---
// A dictionary: its JSON (nothing when it has no JSON form); an array: its keyed archive;
// anything else: nothing.
std::optional<ns::Data> NSDictionaryOrArrayToNSData(const ns::Value& object);
// The JSON value of the bytes; nothing when they are no JSON.
std::optional<ns::Value> NSDataToNSDictionary(const ns::Data& data);
// The array of a keyed archive; nothing for bytes that are no archive or hold no array.
std::optional<ns::Array> NSDataToNSArray(const ns::Data& data);
