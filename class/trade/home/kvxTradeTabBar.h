#pragma once
// The tab bar the trade homes put below their title.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"

class KVXTagView;
class kvxTagViewDelegate;

// A tab bar over `tabs`, starting on `defaultIndex`, dressed by the home's settings
// ("tagselall", "tagselcolor", "tagbackcolor").
std::shared_ptr<KVXTagView> kvxTradeTabBarMake(const ns::Dictionary& settings, std::vector<std::string> tabs,
                                               int64_t defaultIndex, std::weak_ptr<kvxTagViewDelegate> delegate);
