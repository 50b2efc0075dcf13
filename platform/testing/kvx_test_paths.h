#pragma once
// Where a test finds the source tree and its folder's fixtures. Every test file gets this
// header through -include. The paths are read at run time (KVX_SOURCE_DIR, which ctest sets)
// so that no absolute path is compiled into a test file: a clone in another folder then
// hits the compiler cache. The build gives each test program its folder (relative to the
// source root) as kTestFolder in a generated source, not as a macro, so every test file
// compiles with the same flags and can share one precompiled header.
//
// No state after start-up: any thread.
//
//   std::string page = KVX_TEST_DATA_DIR + "/news_list.json";  // <folder>/testdata/...
#include <string>

namespace kvx::testing {
// The source root: $KVX_SOURCE_DIR, else the folder this build was configured from.
const std::string& sourceDirText();

// The test program's folder, relative to the source root.
extern const char* const kTestFolder;

// The folder's committed fixtures.
inline std::string testDataDir() { return sourceDirText() + "/" + kTestFolder + "/testdata"; }
}  // namespace kvx::testing

#define KVX_SOURCE_DIR (::kvx::testing::sourceDirText())
#define KVX_TEST_DATA_DIR (::kvx::testing::testDataDir())
