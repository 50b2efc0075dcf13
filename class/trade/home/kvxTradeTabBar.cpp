/*
 * Builds a tab bar from the given tabs and the home's settings, where a missing setting leaves the
 * bar's own colours as they are.
 */
#include "kvxTradeTabBar.h"

#include "KVXTagView.h"
#include "kvxUIColorPrivate.h"

std::shared_ptr<KVXTagView> kvxTradeTabBarMake(const ns::Dictionary& settings, std::vector<std::string> tabs,
                                               int64_t defaultIndex, std::weak_ptr<kvxTagViewDelegate> delegate) {
  auto bar = std::make_shared<KVXTagView>();
  bar->nDefaultSelectIndex = defaultIndex;
  bar->ayData = std::move(tabs);
  const ns::Value* all = settings.find("tagselall");
  // A missing "tagselall" counts as 0, and so does not switch this on.
  bar->bSelectAllBack = (all ? all->integerValue() : 0) > 0;
  // Empty text is treated like a missing colour, so it is not parsed.
  if (const ns::Value* c = settings.find("tagselcolor"); c && !c->stringValue().empty())
    bar->clSelText = colorWithKvxRGBStr(c->stringValue());
  if (const ns::Value* c = settings.find("tagbackcolor"); c && !c->stringValue().empty())
    bar->clBackground = colorWithKvxRGBStr(c->stringValue());
  bar->setDelegate(std::move(delegate));
  return bar;
}
