#pragma once
// Developer commands typed into text fields: when the whole text of a field equals a command
// word (any case), the command runs at once (log levels, stored identifiers, the test
// servers, the display-options screen). Only while the developer setting is on: the system
// setting "kvxDeveloperCommands" = "1" or the environment variable KVX_DEVELOPER_COMMANDS=1.
// Never in secure-entry fields. Main queue only.
//
//   kvxInstallTextFieldCommands();   // once at start-up
#include <string>

namespace ui {
class TextField;
}

// Observes every text field's text-did-change notification (once; later calls do nothing).
void kvxInstallTextFieldCommands();
// Whether the developer setting is on.
bool kvxDeveloperCommandsEnabled();
// Runs the command the field's text names; false when it names none (or commands are off).
bool kvxTextFieldDidChangeEx(ui::TextField& field);
// Tests: the observation dropped.
void kvxResetTextFieldCommandsForTests();
