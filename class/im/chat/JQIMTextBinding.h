#pragma once
// The mention marker of the chat input: the member picker stores one under the text
// attribute "JQIMTextBinding" over the "@" and the name it inserts; with delete
// confirmation on, one backspace after the mention removes the whole run that carries the
// same marker (JQIMToolBar.h), and the caret never rests inside it. Any thread (immutable).
//
//   auto binding = JQIMTextBinding::bindingWithDeleteConfirm(true);
//   input->addCustomAttribute(JQIMTextBinding::kAttributeName, std::any(binding), {at, n});
//   if (auto run = JQIMTextBinding::runAt(input->attributedText(), index)) ...   // {s, n}
#include <any>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Text.h"
#include "foundation/Value.h"
#include "graphics/Text.h"

class JQIMTextBinding : public ns::Object {
 public:
  static constexpr const char* kAttributeName = "JQIMTextBinding";
  std::string className() const override { return "JQIMTextBinding"; }
  static std::shared_ptr<JQIMTextBinding> bindingWithDeleteConfirm(bool deleteConfirm);
  bool deleteConfirm() const { return deleteConfirm_; }

  // The marker at a UTF-16 index of the text, nullptr when none is there.
  static std::shared_ptr<JQIMTextBinding> bindingAt(const cg::AttributedString& text, size_t index);
  // The whole run of the marker at the index (the characters around it that carry the same
  // marker); nullopt when the index carries none.
  static std::optional<ns::Range> runAt(const cg::AttributedString& text, size_t index);

 private:
  bool deleteConfirm_ = false;
};
