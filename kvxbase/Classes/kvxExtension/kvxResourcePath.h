#pragma once
// Resource paths in the framework's resource bundle, files and property lists in the
// documents folder (with the version-suffix rule and a fall-back to the shipped defaults),
// and the framework's string tables with typed defaults.
// The bundle name, version suffix, folders and string tables are kept under one lock: any
// thread may look a path or a string up.
//
//   auto shipped = kvxPlistResourcePath("kvxSystermSetting");           // nullopt: not in the bundles
//   auto saved = kvxDocumentsPath(kvxSafeFileName(serverName), true);  // made empty when missing
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

// The resource bundle's name and the suffix of versioned configuration names. The start-up
// parameters own these values and pass them on here when they change; the bundle name must
// be set before the first resource lookup (the bundle, once found, is kept).
inline constexpr const char* kvxDefaultBundleName = "kvx_iphone";
void kvxSetResourceBundleName(std::string name);
std::string kvxResourceBundleName();
void kvxSetVersionSuffix(std::string suffix);
std::string kvxVersionSuffix();

// Full path of the resource in the resource bundle "<name>.bundle", else in the fall-back
// bundle "kvx.bundle" of the application bundle; nullopt when neither has it.
std::optional<std::string> kvxResourcePath(std::string_view name, std::string_view type,
                                           std::string_view directory = {});
// kvxResourcePath(name, "plist", "plist").
std::optional<std::string> kvxPlistResourcePath(std::string_view name);

// The file under the documents folder (a leading "/" is taken as the folder itself): its path
// when it exists; with bCreate a missing file is made empty (with the folders it needs) and
// its path returned. nullopt otherwise, and for names that climb out of the folder.
std::optional<std::string> kvxDocumentsPath(std::string_view fileName, bool bCreate);
// A name that came from outside (a security code, a server's file name) made into one file
// name: path separators and control characters become "_", and so does every "..";
// an empty name gives "_".
std::string kvxSafeFileName(std::string_view name);
// kvxDocumentsPath("<name>.plist", bCreate); nullopt for an empty name.
std::optional<std::string> kvxDocumentsPlistPath(std::string_view name, bool bCreate);
// Removes the documents file "<name>.plist" if there is one.
void kvxRemoveDocumentsPlist(std::string_view name);

// Writes a dictionary or array as an XML property list, atomically; true when written.
bool kvxWriteToDocuments(const ns::Value& plist, std::string_view fileName);
std::optional<ns::Dictionary> kvxReadDictionaryFromDocuments(std::string_view fileName);

// Saved as the documents file "<name>.plist"; false for an empty name or a failed write.
bool kvxSaveDictionaryPlist(const ns::Dictionary& dict, std::string_view name);
bool kvxSaveArrayPlist(const ns::Array& array, std::string_view name);

// A flag kept as the documents file "<name>.plist" whose top value is one text. Saving
// writes that property list; reading takes it, or the plain text of a file of an older
// version (the flag written as bare text). nullopt when there is no such file.
bool kvxSaveTextPlist(std::string_view text, std::string_view name);
std::optional<std::string> kvxReadTextPlist(const std::string& path);

// "<name>_<suffix>" then "<name>", each from the documents folder, the bundle's "plist"
// folder, then as a path. nullopt for an empty name or when nothing reads.
std::optional<ns::Dictionary> kvxLoadDictionaryPlist(std::string_view name);
// The name alone (no version suffix), in the same three places. With listOnly (a list the
// user keeps, as the watch list), a documents file whose top value is no list, or that is
// empty, is damage too: logged and kept beside like one that does not read.
std::optional<ns::Array> kvxLoadArrayPlist(std::string_view name, bool listOnly = false);

// The value of the key in the table; the default for a missing table or key, and for an
// entry whose value is its own key.
std::string kvxTableString(std::string_view table, std::string_view key, std::string_view def);
// The leading decimal integer of the table's text; the default when the entry is missing
// or empty.
int32_t kvxTableInt(std::string_view table, std::string_view key, int32_t def);
std::string kvxAppSysString(std::string_view key, std::string_view def);
int32_t kvxAppSysInt(std::string_view key, int32_t def);

// Tests: forget the resource bundle, the documents path, the table cache and the two
// settings above.
void kvxResetResourceCachesForTests();
