/*
 * Keeps the single settings object in a function-local static, so the slot exists whenever it is
 * first asked for, even during static initialisation.
 */
#include "JQIMImagePickerSet.h"

#include "dispatch/TestReset.h"

namespace {
std::shared_ptr<JQIMImagePickerSet>& pickerSetSlot() {
  static std::shared_ptr<JQIMImagePickerSet> s;
  return s;
}
[[maybe_unused]] const bool kPickerSetReset = gcd::registerTestReset("JQIMImagePickerSet", JQIMImagePickerSet::resetForTests);
}  // namespace

// The reference is to the slot itself, so one kept across resetForTests reads null until the next
// call here.
const std::shared_ptr<JQIMImagePickerSet>& JQIMImagePickerSet::shareInstance() {
  auto& s = pickerSetSlot();
  if (!s) s = std::make_shared<JQIMImagePickerSet>();
  return s;
}

void JQIMImagePickerSet::resetForTests() { pickerSetSlot().reset(); }
