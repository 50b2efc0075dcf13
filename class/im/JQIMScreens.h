#pragma once
// The conversations, contacts and profile screens of the messaging client, made by name.

// Registers "JQIMMainViewController" and "JQIMLoginViewController".
void JQIMRegisterScreens();
