#pragma once
// The page bridge's string operations beside the channels' text helpers (kvxHttpStringExt):
// where the page store keeps its files and CRC lists, MIME types by file ending, removal
// and size of stored files, "key=value" and property-string parsing, placeholder
// replacement, strings-table access, the page-data encryption behind "onWebdataEncrypt",
// and the query parameters and action text of page links.
//
// Pure functions of their arguments except where a comment names the file system, the
// settings tables or the clock; none keeps state, so any thread may call them.
//
//   std::string file = kvxHttpfilepathRSA("/jy/a.js", kvxSessionKey(4));  // ".../a.js.d"
//   kvxhttpfileExptype("PAGE.HTML");                                       // "text/html"
//   auto site = kvxHttpSitePath("img/a.png", kvxSessionKey(4));           // nullopt for "../x"
//   auto params = getURLParameters("http://h/p?id=1&id=2");               // id = ["1", "2"]
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"
#include "kvxHttpStringExt.h"

// --- the page store's layout -------------------------------------------------------
inline constexpr const char* kvxHttpServerFolder = "Library/Documents/HttpServer";
inline constexpr const char* kvxHttpSiteFolder = "kvxSite";
inline constexpr const char* kvxHttpCrcFileName = "kvxhttpfile.plist";
inline constexpr const char* kvxHttpFileSuffix = ".d";

// "<home>/Library/Documents/HttpServer".
std::string kvxHttpRootFolder();
// The file of a page path in the channel's page folder (a leading "/" or none: the same path).
std::string kvxHttpfilepath(std::string_view path, std::string_view channelKey);
// The same on the default local request channel.
std::string kvxHttpfilepath(std::string_view path);
// kvxHttpfilepath followed by ".d", never doubled.
std::string kvxHttpfilepathRSA(std::string_view path, std::string_view channelKey);
// The same below the channel's folder as kvxHttpfilepath("", channelKey) gave it.
std::string kvxHttpfilepathRSAIn(std::string_view folder, std::string_view path);
// The same on channel bit 4.
std::string kvxHttpfilepathRSA(std::string_view path);
// A site file directly in "kvxSite".
std::string kvxHttpfilePathSite(std::string_view path);
// The channel's CRC list file; without a key, channel bit 4's.
std::string kvxhttpcrcPath(std::string_view channelKey);
std::string kvxhttpcrcPath();

// A page path that came from outside (a stale-list name from the server, a file path from
// a page) as a path inside the page root: nullopt when it is empty, holds a NUL or a
// backslash, names a ".." or "." piece, or starts with "//" or "~"; otherwise the path
// with one leading "/" and its empty pieces dropped ("a//b" is "/a/b"). The one check
// that the routes and the bridge use before a name reaches the file system.
std::optional<std::string> kvxHttpSafePagePath(std::string_view path);
// kvxHttpfilepath of the checked path on the channel; nullopt when the check refuses it.
std::optional<std::string> kvxHttpSitePath(std::string_view path, std::string_view channelKey);

// The site file of a name that a page gave: kvxHttpfilePathSite of the checked name;
// nullopt when the check refuses it (so nothing outside "kvxSite" is read or written).
// Names in a channel's page store ("kvxsession_<bit>/...") and paths through a link are
// refused as well.
std::optional<std::string> kvxHttpSiteFile(std::string_view name);
// Whether the file lies outside the folder or any piece of its path below the folder (the
// folder too) is a symbolic link; missing pieces end the walk.
bool kvxHttpPathHasLink(const std::string& folder, const std::string& file);
// The bytes of a regular file opened without following a link; nullopt otherwise.
std::optional<ns::Data> kvxHttpReadNoFollow(const std::string& file);
// kvxHttpPathHasLink and kvxHttpReadNoFollow in one: the bytes of the regular file below the
// folder when neither the folder nor any piece of the file's path below it is a link;
// nullopt otherwise (a missing piece too). With modified, also the file's modification time
// (seconds since 1970) as read.
std::optional<ns::Data> kvxHttpReadBelow(const std::string& folder, const std::string& file,
                                         double* modified = nullptr);

// --- stored files ------------------------------------------------------------------
// Kept enciphered: names ending ".htm", ".html", ".css" or ".js", letter case as written.
bool kvxhttpfileIsEnc(std::string_view path);
// The MIME type by the lower-cased name's ending; "application/binary" for any other.
std::string kvxhttpfileExptype(std::string_view path);
// Removes the file or folder at the path; whether something was removed.
bool kvxfiledelete(const std::string& path);
// kvxfiledelete of kvxHttpfilepath on the channel's key (without a bit: the default one).
bool kvxhttpfiledel(std::string_view path, int32_t channelBit);
bool kvxhttpfiledel(std::string_view path);
// The CRC list entry named by the text in the channel's list file, as an integer; 0 when
// the file, the entry or its text is missing or empty. Without a bit: channel 0.
int32_t kvxhttpfilecrc(std::string_view name, int32_t channelBit);
int32_t kvxhttpfilecrc(std::string_view name);
// Size in bytes, 0 when there is no file.
uint64_t fileSizeAtPath(const std::string& path);
// Everything below the store folder in MiB (1048576 bytes); 0 without the folder.
double getHTTPRootFloderSize();
// Removes every item directly inside the store folder; failures are ignored.
void kvxHttpFileDeleteAll();

// --- text --------------------------------------------------------------------------
// kvxNSMutableDictionarySeparatedByString without decoding.
ns::Dictionary kvxNSMutableDictionarySeparatedByString(std::string_view s, std::string_view separator);
// The pieces assigned in order to "kvxiconname", "kvxicontitle", "kvxiconmsgtype",
// "kvxiconchild", "kvxiconvalue", and "kvxiconinit" = the whole text; nullopt for an empty
// text or one beginning with ";".
std::optional<ns::Dictionary> kvxPropertySeparatedByString(std::string_view s, std::string_view separator);
// key = the text before the separator's first occurrence, value = the text after it; key =
// the whole text and value = "" without one.
void kvxhttpKeyValue(std::string_view s, std::string* key, std::string* value, std::string_view separator);
// Every "($<key>)" of every key of the dictionary replaced by the key's value ("%@");
// options as ns::CompareOptions (kCaseInsensitiveSearch ignores ASCII letter case).
std::string kvxReplaceWithDictionary(std::string_view s, const ns::Dictionary& dict, unsigned options);
// ASCII letters compared without regard to case, every other byte exactly: the names of
// fields and values are ASCII, and these run for every field of every page request.
bool kvxEqualsIgnoringCase(std::string_view a, std::string_view b);
std::string kvxLowercaseASCII(std::string_view s);
// The entry of the exact key, else of the last key (in key order) equal to it ignoring
// ASCII case; nullptr when none.
const ns::Value* kvxFindIgnoringCaseKey(const ns::Dictionary& dict, std::string_view key);
// Every occurrence of target replaced, ASCII letters compared without regard to case.
std::string kvxReplaceAllIgnoringCase(std::string_view s, std::string_view target, std::string_view replacement);
// The first occurrence of target at or after from, ASCII letters compared without regard
// to case; npos when none.
size_t kvxFindIgnoringCase(std::string_view s, std::string_view target, size_t from = 0);
// The text as key in a strings table (kvxTableString / kvxTableInt).
std::string kvxAppStringValue(std::string_view key, std::string_view table, std::string_view def = {});
int32_t kvxAppStringInt(std::string_view key, std::string_view table, int32_t def = 0);
// Base64 of the RSA encryption (the bundle certificate's public key) of
// "<seconds since 1970>KVXWebSendContent<text>"; nullopt when RSA is switched off or the
// cipher fails, so a page never takes clear text for enciphered data.
std::optional<std::string> kvxEncryptData(std::string_view text);

// --- page links --------------------------------------------------------------------
// The query after the first "?": with "&", every piece as key = first part, value = last
// part at "=" (a piece without "=" is both), percent escapes removed, undecodable pieces
// skipped, repeated keys turned into arrays in order; without "&", one pair, nullopt when
// it has no "=" or does not decode. nullopt without "?".
std::optional<ns::Dictionary> getURLParameters(std::string_view url);
// The text from the first "action:" up to the first "/?" (to the end without one), every
// "action:" removed; nullopt without "action:".
std::optional<std::string> actionStr(std::string_view s);
