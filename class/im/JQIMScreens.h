#pragma once
// The conversations, contacts and profile screens of the messaging client, made by name.

// Registers "JQIMMainViewController" and the plain web screen "JQIMOfficalDetailViewController"
// (with "setItem:", "setMenuItem:", "setIsAutoTitle:" and "setNavtitle:").
void JQIMRegisterScreens();
