#pragma once
// The process-wide settings of a start, fixed before anything touches a channel or a
// screen, and the first-run flags and start-up advertisement values kept in the user
// defaults. kvxInitAppParams runs once per process, inside the creation of the shared
// application object (kvxInitInstall puts it there). Main queue only.
//
//   kvxInitInstall();                         // once, before the application object exists
//   KVXAppObj::getShareInstance();            // runs kvxInitAppParams first
//   if (kvxIsFirstLoadHome()) showHomeGuide();
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"

class kvxFuctionListObj;

// The internal version tag that replaces "[-InVersion-]" in the About text.
inline constexpr const char* kvxInternalVersionTag = "20161208[001]";

// Fills the start-up parameters (bundle name, decryption, page max-age), the log level, the
// refresh tick and interval, the side-panel, theme and quote-push switches, switches the
// keychain wrapper to its sealed file store, and empties the keychain items of earlier
// versions; returns the shared feature switches.
std::shared_ptr<kvxFuctionListObj> kvxInitAppParams();

// Registers the start-up screen and the rights manager by name and makes the application
// object run kvxInitAppParams when it is created. Safe to call more than once.
void kvxInitInstall();

// First-run tests: YES once per "CFBundleVersion" each.
bool kvxIsFirstLoad();
bool kvxIsFirstLoadHome();
bool kvxIsFirstLoadCustomer();
bool kvxIsFirstLoadFind();
// YES once per installation.
bool kvxIsFirstLaunch();
// Where a tap on the start-up advertisement leads ("jumpFlag", "title", "url").
void kvxLaunchStatus(const ns::Dictionary& status);
ns::Dictionary kvxGetLaunchStatus();
void kvxRemoveLaunchStatus();
// The start-up advertisement ("img_id", "ad_url", "ad_title") and picture.
void kvxSaveLaunchValue(const ns::Dictionary& value);
ns::Dictionary kvxGetLaunchValue();
void kvxSaveImage(const ns::Value& picture);
