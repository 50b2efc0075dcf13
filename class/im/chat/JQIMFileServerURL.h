#pragma once
// Where the chat's picture viewers may load message pictures from: only the configured file
// server (the scheme, host and port of the configuration's "fileUpDownUrl"), so a peer's
// picture path that moves the address to another host ("@elsewhere/...", "//elsewhere/...")
// loads nothing; and the form of an address fit for a log, its "secret" values masked.
// Stateless; any thread.
//
//   if (!JQIMIsFileServerURL(url)) { ns::logLine("not loaded: " + JQIMLoggableURL(url)); return; }
#include <optional>
#include <string>
#include <string_view>

// True for an http(s) address without user information on the file server's scheme, host
// and port (the scheme's default port when none is written); false when no file server is
// configured.
bool JQIMIsFileServerURL(std::string_view url);
// The same test against the given server address.
bool JQIMIsFileServerURL(std::string_view url, std::string_view server);
// The address with the value of every "secret" query item (any case) replaced by "******".
std::string JQIMLoggableURL(std::string_view url);
// A page address given as a path ("/demo/a", as a message's media are): the path on the
// file server; nullopt for no path, a path that names another host ("//host", "/\\host"),
// or without a web file server configured.
std::optional<std::string> JQIMFileServerPage(std::string_view path);
