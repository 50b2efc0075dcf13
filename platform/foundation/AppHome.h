#pragma once
// The app's own folders, all under one root: $KVX_APP_HOME when set (the test main sets a
// fresh one per test), else ~/.local/share/kvxapp. Every folder is created on first use.
//
// Any thread: each call reads the environment and makes the folder when it is missing.
//
//   std::string db = ns::documentsDirectory() + "/kvxStockCode.db";
//   std::string group = ns::appGroupDirectory("group.kvx");  // "" for "a/b"
#include <string>
#include <string_view>

namespace ns {

std::string homeDirectory();         // the root (the platform's home directory)
// The root's path alone, without making it: for keying what belongs to one home, where a
// folder made at every call costs a system call a component.
std::string homeDirectoryPath();
std::string documentsDirectory();    // <root>/Documents
std::string libraryDirectory();      // <root>/Library
std::string cachesDirectory();       // <root>/Library/Caches
std::string preferencesDirectory();  // <root>/Library/Preferences
std::string temporaryDirectory();    // <root>/tmp
// The shared container of an app group: <root>/AppGroups/<group>; empty for a group name that
// is no single path component.
std::string appGroupDirectory(std::string_view group);

}  // namespace ns
