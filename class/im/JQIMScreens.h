#pragma once
// The conversations, contacts and profile screens of the messaging client, made by name.

// Registers, by class name:
// - "JQIMMainViewController" and the login screen "JQIMLoginViewController";
// - the account screens ("JQIMAccountTableViewController", "JQIMAccountDeatilViewController" in
//   the plain style, "JQIMChangeFaceViewController"), the editors ("JQIMModifyNameController",
//   "JQIMModifySignatureController"), the notification settings ("JQIMNotifySetViewController",
//   grouped), "JQFriendListSetViewController";
// - the plain web screen "JQIMOfficalDetailViewController" (with "setItem:", "setMenuItem:",
//   "setIsAutoTitle:" and "setNavtitle:");
// - the requests "JQIMNotificationViewController" and the friend screens, each with "setUser:":
//   "JQIMFriendInformationViewController", "JQIMFriendInfoSettingViewController" and the remark
//   editors "JQIMModifyNameMarkController" and "JQIMNameMarkModifyController";
// - the contact card: "JQIMPersonalInfomationController" ("setUser:", "setIsSelf:"),
//   "JQIMMoreInfoAdvisorController" and "JQIMMoreInformationController" ("setUser:"),
//   "JQIMSortGroupController" ("setUser:", "setGroupIDs:") and the tag editor
//   "JQIMPersonalLabelController" ("setFriend:");
// - the group screens ("JQIMGroupListController", "JQIMGroupSearchController",
//   "JQIMGroupInfoController" with "setRoom:", "JQIMGroupCreateController",
//   "JQIMGroupInviteFriendController" with "setGroupMembers:" (an array of user-id texts) and
//   "setRoom:") and the chat room list ("JQIMRoomListViewController");
// - the group information screens: "JQIMGroupInformationController" (with "setRoom:" and
//   "setGroupNameModifySuccessBlock:", a block given the new name), "JQIMGroupSettingController",
//   "JQIMGroupNameModifyController", "JQIMGroupIntroModifyController" and
//   "JQIMGroupAllUserViewController" (with "setRoom:"), "JQIMManageGroupController" and
//   "JQIMGroupBanMembersController" (with "setGroup:"), "JQIMRoomMemberInformationController"
//   (with "setUser:isFriend:");
// - the service-account screens ("JQIMOfficalInfoViewController" with "setUser:" and "setFlag:",
//   "JQIMOfficalSearchController", "JQIMOfficalListViewController") and the mention picker
//   ("JQIMRemindListViewCtrl" with "setGroup:", "setInput:" and "setCallBack:", a block given the
//   chosen JQIMUser);
// - the friend groups ("JQIMPacketListController") and their management
//   ("JQIMPacketManageController"), and the friend list "通讯录" ("JQFriendListViewController");
// - the people-finding screens: "JQIMFriendAddViewController", "JQIMQRScanViewController",
//   "JQIMAddContactViewController", "JQIMQRViewController" and "JQIMInviteFriendViewController"
//   (with "setRoom:", the room the invitations are for).
void JQIMRegisterScreens();
