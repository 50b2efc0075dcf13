#pragma once
// The parts of the search strip that the overlay search view and the search screen both show
// on their title strip: the code field's dress and the cancel button.
#include <functional>
#include <memory>

#include "kvxUITextField.h"
#include "ui/Controls.h"

// The code field with the search icon on its left, white with a thin white rounded border and
// black text.
void kvxDressSearchCodeField(kvxUITextField& field);
// The strip's white "取消" button, registered for target; a press runs cancel.
std::shared_ptr<ui::Button> kvxMakeSearchCancelButton(const void* target, std::function<void()> cancel);
