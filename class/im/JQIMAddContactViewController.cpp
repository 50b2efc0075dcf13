/*
 * Finds which people in the phone's address book have an account, lists them in sections and lets
 * the user search them. Loading starts in viewDidLoad, reads the book on a global queue, returns
 * to the main queue to send the request, and ends in didReceiveContactRoles, which fills contacts_
 * and the grouped copy the list shows. Searching reads the flat contacts_, so it finds nothing
 * before the reply has arrived. While a search runs, a dimming cover and then a results view lie
 * over the list, and cancelSearch takes both away.
 */
#include "JQIMAddContactViewController.h"

#include <algorithm>

#include "chat/JQIMChatScreens.h"
#include "JQIMColorHelper.h"
#include "JQIMRequestService.h"
#include "JQIMSDKHelper.h"
#include "JQIMTextSearchHelper.h"
#include "JQViewTheme.h"
#include "dispatch/Queue.h"
#include "ui/Gesture.h"

JQIMAddContactViewController::JQIMAddContactViewController() {
  navigationItem()->title = "添加手机联系人";
  JQIMSetBackItem(*this);
}

void JQIMAddContactViewController::addressBookIsAuthorized(std::function<void(bool)> completion) {
  JQIMAddressBookHelper::addressBookIsAuthorized(std::move(completion));
}

// Made on first use and not in the constructor, because it needs the screen's view.
const std::shared_ptr<JQIMLayerUtils>& JQIMAddContactViewController::layerUtils() {
  if (!layerUtils_) layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  return layerUtils_;
}

std::shared_ptr<JQIMSearchBar> JQIMAddContactViewController::searchBar() {
  // The member is only a weak reference: the view tree keeps the bar alive, so addSubview below is
  // what makes it outlast this call. contactView and the cover follow the same pattern.
  if (auto bar = searchBar_.lock()) return bar;
  auto bar = std::make_shared<JQIMSearchBar>(cg::Rect(0, 0, view()->bounds().width(), 44));
  bar->setPlaceholder("搜索");
  bar->setBackgroundColor(JQIMColorHelper::stringToColor(std::string("#EFEFF4")).value_or(cg::Color::white()));
  bar->setTextFieldBackgroudColor(cg::Color::white());
  bar->followSkin();
  bar->setDelegate(std::dynamic_pointer_cast<ui::SearchBarDelegate>(sharedSelf()));
  view()->addSubview(bar);
  searchBar_ = bar;
  return bar;
}

std::shared_ptr<JQIMAddContactView> JQIMAddContactViewController::contactView() {
  if (auto v = contactView_.lock()) return v;
  // Asking searchBar() for the height also creates the bar if it isn't there yet, so the two
  // accessors can be called in either order.
  const double barH = searchBar()->frame().height();
  // The list starts under the bar and leaves 64 points off its height: a view 600 high with a 44
  // bar gives 600 - 44 - 64 = 492. The max keeps a very small view from producing a negative
  // height.
  auto v = std::make_shared<JQIMAddContactView>(
      cg::Rect(0, barH, view()->bounds().width(), std::max(0.0, view()->bounds().height() - barH - 64)));
  view()->addSubview(v);
  v->contactTableView();
  contactView_ = v;
  return v;
}

void JQIMAddContactViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  edgesForExtendedLayout = ui::RectEdgeNone;
  addCssClass(view(), ".IMBground");
  searchBar();
  contactView();
  loadContacts();
}

void JQIMAddContactViewController::loadContacts() {
  layerUtils()->showLoading(true);
  std::weak_ptr<JQIMAddContactViewController> weak =
      std::static_pointer_cast<JQIMAddContactViewController>(sharedSelf());
  // Both queued blocks hold the screen weakly, so a slow read doesn't keep a closed screen alive;
  // its result is then dropped.
  gcd::async(gcd::globalQueue(), [weak] {
    // Read and normalised here; the list fields are only read on the main queue afterwards.
    std::vector<JQIMContactRef> mobiles;
    std::string numbers;
    for (const auto& c : JQIMAddressBookHelper::getAllContactsFromAddressBook()) {
      if (c->tel.empty()) continue;
      // Normalising has to come before isMobile, which accepts bare digits only:
      // "86-139-0000-0000" becomes "13900000000". The result is written back into the contact
      // because didReceiveContactRoles compares tel with the account names in the reply.
      c->tel = JQIMAddressBookHelper::normalisedPhone(c->tel);
      if (!JQIMAddressBookHelper::isMobile(c->tel)) continue;
      mobiles.push_back(c);
      numbers += (numbers.empty() ? "" : ",") + c->tel;
    }
    gcd::async(gcd::mainQueue(), [weak, mobiles = std::move(mobiles), numbers] {
      auto self = weak.lock();
      if (!self) return;
      // Stored before the request goes out, since the reply is matched against this list.
      self->fliterContancts_ = mobiles;
      // With no mobile number there is no request and so no reply to end the loading display; it
      // has to be ended here.
      if (numbers.empty()) {
        self->layerUtils()->showLoading(false);
        self->contactView()->setContactsGroup({});
        return;
      }
      // The callback captures the service as well, so the object lives as long as its callback is
      // held and not just until this block returns.
      auto service = std::make_shared<JQIMRequestService>();
      service->searchContactRoleWithUsername(JQIMSDKHelper::getLoginUserName().value_or(""), numbers,
                                             [weak, service](const JQIMResultVo& r) {
                                               if (auto s = weak.lock()) s->didReceiveContactRoles(r);
                                             });
    });
  });
}

void JQIMAddContactViewController::didReceiveContactRoles(const JQIMResultVo& reply) {
  // Done before the error check so that the loading display ends for a failed reply too.
  layerUtils()->showLoading(false);
  if (reply.errorNo != 0) {
    layerUtils()->showTip(reply.errorInfo);
    return;
  }
  const std::string me = JQIMSDKHelper::getLoginUserName().value_or("");
  for (const auto& row : reply.rows()) {
    const ns::Dictionary* d = row.ifDictionary();
    if (!d) continue;
    const std::string account = d->get("username").stringValue();
    if (account.empty() || account == me) continue;
    // The outer loop runs over the reply, so contacts_ takes the server's order. If two people
    // share a number, the break gives the role to the first one only and the second isn't listed.
    for (const auto& c : fliterContancts_) {
      if (c->tel != account) continue;
      c->role = d->get("role").integerValue();
      contacts_.push_back(c);
      break;
    }
  }
  contactsGroup_ = JQIMAddressBookHelper::sortGroupByFirstLetterWithAllContacts(contacts_);
  contactView()->setContactsGroup(contactsGroup_);
}

// Can be called repeatedly during one search. The superview test at the end prevents a second
// insertion, and a cover that was removed and released is built anew.
void JQIMAddContactViewController::showCover() {
  auto cover = coverView_.lock();
  if (!cover) {
    // Starting at the bar's lower edge leaves the bar itself uncovered and usable.
    const double top = searchBar()->frame().maxY();
    cover = std::make_shared<ui::View>(
        cg::Rect(0, top, view()->bounds().width(), std::max(0.0, view()->bounds().height() - top)));
    cover->setBackgroundColor(cg::Color::black());
    cover->setAlpha(0.5);
    std::weak_ptr<JQIMAddContactViewController> weak =
        std::static_pointer_cast<JQIMAddContactViewController>(sharedSelf());
    cover->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
      if (auto s = weak.lock()) s->cancelSearch();
    }));
    coverView_ = cover;
  }
  if (!cover->superview()) view()->insertSubviewAbove(cover, contactView().get());
}

void JQIMAddContactViewController::removeResults() {
  // The view is taken out of the tree before the controller is released; otherwise its results
  // would stay on the screen.
  if (contactSearchController_) contactSearchController_->view()->removeFromSuperview();
  contactSearchController_ = nullptr;
}

bool JQIMAddContactViewController::searchBarShouldBeginEditing(ui::SearchBar& bar) {
  showCover();
  bar.showsCancelButton = true;
  bar.setNeedsLayout();
  return true;
}

void JQIMAddContactViewController::textDidChange(ui::SearchBar&, const std::string& text) {
  if (text.empty()) {
    removeResults();
    showCover();
    return;
  }
  // Typing "z" and then "zh" creates the results controller once and replaces its contacts twice.
  // Emptying the text drops it and brings the dimmed list back.
  if (!contactSearchController_) {
    contactSearchController_ = std::make_shared<JQIMContactSearchViewController>();
    const double top = searchBar()->frame().maxY();
    contactSearchController_->view()->setFrame(
        cg::Rect(0, top, view()->bounds().width(), std::max(0.0, view()->bounds().height() - top)));
    view()->addSubview(contactSearchController_->view());
  }
  std::vector<JQIMTextSearchHelper::Record> source(contacts_.begin(), contacts_.end());
  // Stays empty when the search returns nothing, so hits from the previous text are cleared as
  // well.
  std::vector<JQIMContactRef> hits;
  if (auto found = JQIMTextSearchHelper::searchText(text, source))
    for (const auto& r : *found)
      if (auto c = std::dynamic_pointer_cast<JQIMContact>(r)) hits.push_back(c);
  contactSearchController_->setContacts(std::move(hits));
}

void JQIMAddContactViewController::searchBarSearchButtonClicked(ui::SearchBar& bar) { bar.resignFirstResponder(); }

void JQIMAddContactViewController::searchBarCancelButtonClicked(ui::SearchBar&) { cancelSearch(); }

// The common end of a search, reached from the cancel button and from a tap on the cover.
void JQIMAddContactViewController::cancelSearch() {
  auto bar = searchBar();
  bar->resignFirstResponder();
  bar->showsCancelButton = false;
  bar->setText("");
  bar->setNeedsLayout();
  if (auto cover = coverView_.lock()) cover->removeFromSuperview();
  removeResults();
}
