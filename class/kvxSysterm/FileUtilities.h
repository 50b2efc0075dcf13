#pragma once
// Two small shared classes beside the application object:
// - FileUtilities: the cache cleaner. It removes everything under the app's caches folder
//   on a serial queue of its own ("cleanCache"); the documents folder (stored accounts,
//   watch lists, databases) is never touched. Errors are ignored.
// - kvxUserShareInstance: the process-wide user switch: isSwithOn is YES while the trade
//   home shows the credit account page (the trade login preselects the credit type).
//
//   FileUtilities::deleteAllDocumentFile([] { /* main queue, caches empty */ });
//   kvxUserShareInstance::shareInstance()->isSwithOn = true;
#include <functional>
#include <memory>

#include "foundation/Value.h"

class FileUtilities {
 public:
  // done (optional) runs on the main queue once the caches are cleared.
  static void deleteAllDocumentFile(std::function<void()> done = nullptr);
};

class kvxUserShareInstance : public ns::Object {
 public:
  std::string className() const override { return "kvxUserShareInstance"; }
  static std::shared_ptr<kvxUserShareInstance> shareInstance();
  static void resetForTests();
  bool isSwithOn = false;
  bool isRootView = false;
};
