#pragma once
// The page site the simulator serves as function 255: the files under a folder (the shipped
// demo site in tools/simulator/pagesite by default) made into page-store entries by the
// simulator's own code: ".htm", ".html", ".css" and ".js" gzip-compressed and then put
// through the page cipher (the RC4 variant whose table holds 1..256) under the page-store
// key; every entry ends with a 4-byte little-endian version, the CRC-32 of the file. A
// missing file answers -202007. Also the resource check (3010: the stale names given) and
// a demo document (20106).
//
//   sim.onFunction(255, kvxsim::pageSiteHandler(folder, key));
//   sim.onFunction(3010, kvxsim::resourceCheckHandler({"/kh/old.js.d"}));
//   sim.onFunction(20106, kvxsim::documentHandler());
#include <string>
#include <vector>

#include "SimServer.h"

namespace kvxsim {

// The key of the demo deployment (the client's shipped page-store key).
inline constexpr const char* kSimPageKey = "3f6a9c2e81d47b05e6c93a18f2d05b7c";
// The bytes of the demo document of 20106.
inline constexpr const char* kSimDocument = "%PDF-1.4 demo document\n";

// The entry of a file's content under its page path.
Bytes pageEntry(const std::string& urlPath, const Bytes& content, const std::string& key);
// The simulator's page cipher (enciphers and deciphers).
void pageCipher(const std::string& key, Bytes& data);
Handler pageSiteHandler(std::string folder, std::string key = kSimPageKey);
Handler resourceCheckHandler(std::vector<std::string> staleNames);
// The resource check against the folder: of the store names and versions a client lists
// ("name|crc|\r\n" rows), those whose file changed or is gone, so the client fetches them
// again (a page kept from an older site never outlives the site's change).
Handler siteCheckHandler(std::string folder);
Handler documentHandler();

}  // namespace kvxsim
