// The brokerage's rows of the router's table.
#include "PLWABrokerageRoutes.h"

#include "KVXUIBaseVCMsg.h"
#include "kvxBase64.h"
#include "kvxFormatFill.h"
#include "kvxHttpStringExt.h"
#include "kvxRouterSupport.h"
#include "kvxRouterTable.h"
#include "kvxSelector.h"
#include "ui/Window.h"

namespace {

// Creates the card by class name, fills it from the decoded parameter, has it render itself as
// JPEG and posts the image in a message. If the card can't be created or returns no data, nothing
// is posted.
void brokerageShareCard(const ns::Value& w) {
  auto card = kvxCreateObjectAs<ui::View>("PLWAGraphicsView");
  if (!card) return;
  if (auto* win = ui::Application::shared().keyWindow()) card->setFrame(win->bounds());
  // A parameter that yields no dictionary becomes an empty one, so the card is still filled and
  // rendered.
  kvxTell(card, "viewContent:", {ns::Value(GetDictFromParam(kvxTextOf(w), true).value_or(ns::Dictionary()))});
  auto jpeg = kvxTell(card, "graphicsJPEGData:", {ns::Value(1.0)});
  if (!jpeg || !jpeg->isData()) return;
  // Base64 can contain +, / and =, which have meanings of their own in a query, so the text is
  // URL-encoded before it goes into image=.
  std::string image = kvxencodeURLStringEx(kvxbase64EncodedString(jpeg->data()));
  KVXUIBaseVCMsg::OnMsg(3100, ns::Value(kvxFillPlaceholders("10055/?contenttype=1&&image=%@", {image})), ns::Value());
}

}  // namespace

void kvxRegisterBrokerageScreenRoutes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  kvxRegisterRoutes({
      kvxRouteOpenTo({{8821},
                      kvxRouteOrder::Own,
                      kvxRouteLogin::None,
                      "own",
                      "分享图片 (share a picture card)",
                      kvxRouteTaking([](int64_t, const ns::Value& w, const ns::Value&) { brokerageShareCard(w); })},
                     kvxOutsideAccess::PageFunction),
  });
}
