#pragma once
// The conversations, contacts and profile screens of the messaging client, made by name.

// Registers "JQIMMainViewController", the account screens ("JQIMAccountTableViewController",
// "JQIMAccountDeatilViewController" in the plain style, "JQIMChangeFaceViewController"), the
// editors ("JQIMModifyNameController", "JQIMModifySignatureController"), the notification
// settings ("JQIMNotifySetViewController", grouped), "JQFriendListSetViewController", the
// plain web screen "JQIMOfficalDetailViewController" (with "setItem:", "setMenuItem:",
// "setIsAutoTitle:" and "setNavtitle:"), the login screen ("JQIMLoginViewController"), and the
// people-finding screens: "JQIMFriendAddViewController", "JQIMQRScanViewController",
// "JQIMAddContactViewController", "JQIMQRViewController" and "JQIMInviteFriendViewController"
// (with "setRoom:", the room the invitations are for).
void JQIMRegisterScreens();
