#pragma once
// Registers the settings screens and views by name, so the router and the settings host
// make them: kvxBaseSetViewController (with "setNMsgType:"), kvxHQSetView,
// kvxSystemSettingView, kvxServerSettingView, kvxSendToFriendView,
// kvxUIAddOrDelectServerViewController and kvxTZKDSettingViewController. Once, at start-up.
void kvxSettingInstall();
