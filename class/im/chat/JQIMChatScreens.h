#pragma once
// The chat screens of the messaging client, made by name (the application delegate keeps a
// "JQIMRootViewController", the page router pushes it for 5813), and what they share: the
// look of their navigation bars, the show name of a user, a message's time on a row.
#include <memory>
#include <string>

#include "JQIMMessage.h"
#include "JQIMRecords.h"
#include "graphics/Color.h"
#include "ui/Alert.h"
#include "ui/TextInput.h"
#include "ui/ViewController.h"

// Registers "JQIMRootViewController", "JQIMConverseViewController", "JQIMChatViewController"
// (with "setUser:", "setIsKeFu:" and "setChannel:"), "JQIMScoreController" (with "setUser:"),
// "JQIMSMSChatViewController" and "JQIMRoomChatViewController".
void JQIMRegisterChatScreens();

// The messaging screens' bar: opaque, in the messaging colour, white items, titles in bold 18.
void JQIMSetNavStyle(ui::NavigationController& nav);
cg::Color JQIMThemeColor();
// A bar button in the messaging bar's look.
ui::BarButtonItemPtr JQIMBarItem(const std::string& title, ui::BarButtonItem::Action action,
                                 ui::BarButtonItemStyle style = ui::BarButtonItemStyle::Plain);
// A pushed messaging screen's "返回", which pops it.
void JQIMSetBackItem(ui::ViewController& vc);
// Shows and returns the messaging screens' "说点啥" alert: one text field, "取消" and "确定",
// answered to `delegate`. The caller keeps it while it shows.
std::shared_ptr<ui::AlertView> JQIMShowSaySomethingAlert(std::weak_ptr<ui::AlertViewDelegate> delegate);
// Enables or disables the screen's right bar item and tells the bar to redraw it.
void JQIMSetRightItemEnabled(ui::ViewController& vc, bool enabled);
// The remark editors' one-line field: white, 55 high from y 10 across `host`, black 17-point
// text after a 15-point margin, a clear button always; added to `host`.
std::shared_ptr<ui::TextField> JQIMAddRemarkField(ui::View& host);

// The remark, else the nickname, else the user name, else the id.
std::string JQIMShowName(const JQIMUser& user);

// What a tap on a sender's picture in a chat with `partner` opens, by name: the own account
// details for the login user's message, else (or with no message) the partner's information (a service account's
// screen with flag 1 for userType 1, the friend's card otherwise). nullptr when that screen is
// not registered.
ui::ViewControllerPtr JQIMHeadTapScreen(const JQIMMessage* msg, const std::shared_ptr<JQIMUser>& partner);
