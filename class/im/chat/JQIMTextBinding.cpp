/*
 * Finds the marker stored at a text index and widens a hit to its whole run by pointer identity,
 * so adjoining mentions with separate markers stay separate runs.
 */
#include "JQIMTextBinding.h"

std::shared_ptr<JQIMTextBinding> JQIMTextBinding::bindingWithDeleteConfirm(bool deleteConfirm) {
  auto b = std::make_shared<JQIMTextBinding>();
  b->deleteConfirm_ = deleteConfirm;
  return b;
}

std::shared_ptr<JQIMTextBinding> JQIMTextBinding::bindingAt(const cg::AttributedString& text, size_t index) {
  if (index >= text.length()) return nullptr;
  const std::any* v = text.customAttributeAt(kAttributeName, index);
  if (!v) return nullptr;
  if (const auto* b = std::any_cast<std::shared_ptr<JQIMTextBinding>>(v)) return *b;
  return nullptr;
}

std::optional<ns::Range> JQIMTextBinding::runAt(const cg::AttributedString& text, size_t index) {
  auto b = bindingAt(text, index);
  if (!b) return std::nullopt;
  // e is exclusive: a marker over indices 3 to 6, asked for at 5, gives {3, 4}.
  size_t s = index, e = index + 1;
  while (s > 0 && bindingAt(text, s - 1) == b) --s;
  while (e < text.length() && bindingAt(text, e) == b) ++e;
  return ns::Range{s, e - s};
}
