#pragma once
// The preview of a public group found by the search: its details (1003019, answered from
// the service's cache and then from the server, each answer shown alike) and the join
// button. A full group says "群成员数已满"; a group that needs approval opens the
// application screen; any other is joined at once ("加入群组成功", back to the search),
// and a failed join shows the engine's error text ("IM服务器未连接" offline). Main thread.
//
//   auto preview = std::make_shared<JQIMGroupInfoController>();
//   preview->setRoom(found);              // a search result
//   nav->pushViewController(preview, true);
#include <memory>
#include <string>

#include "JQIMGroupInfoView.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMRoomDB.h"
#include "chat/JQIMRouterEvent.h"
#include "ui/ViewController.h"

class JQIMGroupInfoController : public ui::ViewController, public JQIMRouterEventResponder {
 public:
  JQIMGroupInfoController();
  std::string className() const override { return "JQIMGroupInfoController"; }
  const JQIMRoomRef& room() const { return room_; }
  void setRoom(JQIMRoomRef room) { room_ = std::move(room); }
  void loadView() override;
  void viewDidLoad() override;
  std::shared_ptr<JQIMGroupInfoView> groupInfoView();
  const std::shared_ptr<JQIMLayerUtils>& layerUtils();
  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;
  // The join button's steps on the screen's group.
  void joinGroup();

 private:
  JQIMRoomRef room_;
  std::weak_ptr<JQIMGroupInfoView> groupInfoView_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
};
