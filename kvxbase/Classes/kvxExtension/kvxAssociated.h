#pragma once
// Marks the framework attaches to platform objects from outside (the platform keeps them as
// associated values): texts under private keys, kept as long as the object lives. An object
// held by a shared pointer loses its marks when it is destroyed, also when a new object
// later gets its address.
//
// The marks are kept under a lock: any thread.
//
//   kvxSetAssociated(view.get(), "kvxName", std::string("price"));
//   auto name = kvxGetAssociated(view.get(), "kvxName");  // "price" while the view lives
//   kvxSetAssociated(view.get(), "kvxName", std::nullopt);  // removed
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

// A null text removes the mark. Nothing happens for a null object.
void kvxSetAssociated(const ns::Object* object, std::string_view key, std::optional<std::string> value);
std::optional<std::string> kvxGetAssociated(const ns::Object* object, std::string_view key);
// Tests: every mark forgotten.
void kvxResetAssociatedForTests();
