#pragma once
// The conversations, contacts and profile screens of the messaging client, made by name.

// Registers "JQIMMainViewController", the account screens ("JQIMAccountTableViewController",
// "JQIMAccountDeatilViewController" in the plain style, "JQIMChangeFaceViewController"), the
// editors ("JQIMModifyNameController", "JQIMModifySignatureController"), the notification
// settings ("JQIMNotifySetViewController", grouped), "JQFriendListSetViewController", the
// plain web screen "JQIMOfficalDetailViewController" (with "setItem:", "setMenuItem:",
// "setIsAutoTitle:" and "setNavtitle:"), the service-account screens
// ("JQIMOfficalInfoViewController" with "setUser:" and "setFlag:", "JQIMOfficalSearchController",
// "JQIMOfficalListViewController"), the mention picker ("JQIMRemindListViewCtrl" with "setGroup:",
// "setInput:" and "setCallBack:", a block given the chosen JQIMUser) and the login screen
// ("JQIMLoginViewController").
void JQIMRegisterScreens();
