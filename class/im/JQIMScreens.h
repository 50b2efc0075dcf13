#pragma once
// The conversations, contacts and profile screens of the messaging client, made by name.

// Registers "JQIMMainViewController", the account screens ("JQIMAccountTableViewController",
// "JQIMAccountDeatilViewController" in the plain style, "JQIMChangeFaceViewController"), the
// editors ("JQIMModifyNameController", "JQIMModifySignatureController"), the notification
// settings ("JQIMNotifySetViewController", grouped), "JQFriendListSetViewController", the
// plain web screen "JQIMOfficalDetailViewController" (with "setItem:", "setMenuItem:",
// "setIsAutoTitle:" and "setNavtitle:"), the login screen ("JQIMLoginViewController") and the
// group screens: "JQIMGroupInformationController" (with "setRoom:" and
// "setGroupNameModifySuccessBlock:", a block given the new name), "JQIMGroupSettingController",
// "JQIMGroupNameModifyController", "JQIMGroupIntroModifyController" and
// "JQIMGroupAllUserViewController" (with "setRoom:"), "JQIMManageGroupController" and
// "JQIMGroupBanMembersController" (with "setGroup:"), "JQIMRoomMemberInformationController"
// (with "setUser:isFriend:").
void JQIMRegisterScreens();
