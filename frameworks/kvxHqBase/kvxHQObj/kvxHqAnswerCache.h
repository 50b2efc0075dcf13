#pragma once
// The answer caches of the small quote views (ranking page, index ticker): a view keeps
// its last live answer as a property list under the home folder and shows it again while
// the next request is on its way. Files are read and written on a serial queue labelled
// "filewrite" made for each access; writes replace the file atomically, so a read sees
// the old or the new file whole. The read answer is handed to the main queue.
//
//   kvxHqCacheWrite(answer, kvxHqCachePath("Library/Documents/ScrollIndex", 1));
//   kvxHqCacheRead(path, [weak](std::shared_ptr<kvxNewMSParse> cached) { ... });  // main queue
#include <functional>
#include <memory>
#include <string>

class kvxNewMSParse;

// "<home>/<folder>/<index>.data".
std::string kvxHqCachePath(const std::string& folder, int64_t index);
// Whether cached answers may be read: not when the system settings are loaded and their
// switch "kvxHQDataCache" is off.
bool kvxHqCacheReadAllowed();
// Writes the answer's fields in the background.
void kvxHqCacheWrite(std::shared_ptr<const kvxNewMSParse> answer, std::string path);
// Reads the file in the background and calls done on the main queue with the answer (empty
// fields for a missing or unreadable file). Nothing when reading is not allowed.
void kvxHqCacheRead(std::string path, std::function<void(std::shared_ptr<kvxNewMSParse>)> done);
