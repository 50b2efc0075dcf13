#pragma once
// Where a test finds the source tree and its folder's fixtures. Every test file gets this
// header through -include. The paths are read at run time (KVX_SOURCE_DIR, which ctest sets)
// so that no absolute path is compiled into a test file: a clone in another folder then
// hits the compiler cache. KVX_TEST_FOLDER is the test's folder relative to the source root.
#include <string>

namespace kvx::testing {
// The source root: $KVX_SOURCE_DIR, else the folder this build was configured from.
const std::string& sourceDirText();
}  // namespace kvx::testing

#define KVX_SOURCE_DIR (::kvx::testing::sourceDirText())
#define KVX_TEST_DATA_DIR (::kvx::testing::sourceDirText() + "/" KVX_TEST_FOLDER "/testdata")
