#pragma once
// The chat photo picker's process-wide settings, read by every screen and cell of the
// picker: whether the picker stays on the album list, whether several photos may be ticked,
// the most that may be ticked, and the result callback. They outlive a picker (the next one
// sees them); only tests reset them. Main thread.
//
//   auto set = JQIMImagePickerSet::shareInstance();
//   if (set->allowsMultipleSelection()) ... set->maxAllowSelect() ...
#include <cstdint>
#include <functional>
#include <memory>

#include "JQIMPhotoModel.h"

class JQIMImagePickerSet {
 public:
  using ImageCallBck = std::function<void(const JQIMPhotoArrayRef& photos)>;
  static const std::shared_ptr<JQIMImagePickerSet>& shareInstance();
  static void resetForTests();

  bool showAblumList() const { return showAblumList_; }
  void setShowAblumList(bool s) { showAblumList_ = s; }
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool a) { allowsMultipleSelection_ = a; }
  int64_t maxAllowSelect() const { return maxAllowSelect_; }
  void setMaxAllowSelect(int64_t m) { maxAllowSelect_ = m; }
  const ImageCallBck& imageCallBck() const { return imageCallBck_; }
  void setImageCallBck(ImageCallBck c) { imageCallBck_ = std::move(c); }

 private:
  bool showAblumList_ = false;
  bool allowsMultipleSelection_ = false;
  int64_t maxAllowSelect_ = 0;
  ImageCallBck imageCallBck_;
};
