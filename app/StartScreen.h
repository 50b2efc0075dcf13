#pragma once
// The watch-list stand-in that kvxapp shows as the quotes tab's screen until the quote
// screens land: the saved watch list in the report grid under the themed title bar.
#include <memory>

#include "KVXUIBaseViewController.h"

namespace kvxapp {

std::shared_ptr<KVXUIBaseViewController> makeWatchListScreen();

}  // namespace kvxapp
