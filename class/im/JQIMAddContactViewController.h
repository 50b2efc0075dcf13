#pragma once
// "添加手机联系人": the people of the phone's address book who use the messaging client. The
// book is read and normalised off the main thread ("-" removed, a leading "86" dropped), the
// mobile numbers go to the server in one request (1003020) in the book's order, and the
// registered contacts it names (not the login user, the first contact of a number only) are
// listed in letter sections with "添加" or a disabled "已添加". The search bar filters them
// by a Chinese or pinyin fragment over a dimmed list. Main thread, reading on a global
// queue.
//
//   JQIMAddContactViewController::addressBookIsAuthorized([nav](bool ok) {
//     if (ok) nav->pushViewController(std::make_shared<JQIMAddContactViewController>(), true);
//   });
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JQIMAddContactView.h"
#include "JQIMContact.h"
#include "JQIMContactSearchViewController.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMRequestVo.h"
#include "JQIMSearchBar.h"
#include "ui/ViewController.h"

class JQIMAddContactViewController : public ui::ViewController, public ui::SearchBarDelegate {
 public:
  JQIMAddContactViewController();
  std::string className() const override { return "JQIMAddContactViewController"; }
  // The address-book check (JQIMAddressBookHelper); the answer comes on the main queue.
  static void addressBookIsAuthorized(std::function<void(bool)> completion);

  void viewDidLoad() override;
  std::shared_ptr<JQIMSearchBar> searchBar();
  std::shared_ptr<JQIMAddContactView> contactView();
  std::shared_ptr<ui::View> coverView() const { return coverView_.lock(); }
  const std::shared_ptr<JQIMContactSearchViewController>& contactSearchController() const {
    return contactSearchController_;
  }
  const std::vector<JQIMContactRef>& contacts() const { return contacts_; }
  const std::vector<JQIMContactsGroupRef>& contactsGroup() const { return contactsGroup_; }
  const std::vector<JQIMContactRef>& fliterContancts() const { return fliterContancts_; }
  const std::shared_ptr<JQIMLayerUtils>& layerUtils();

  // The reply of 1003020 (main thread).
  void didReceiveContactRoles(const JQIMResultVo& reply);

  bool searchBarShouldBeginEditing(ui::SearchBar& bar) override;
  void textDidChange(ui::SearchBar& bar, const std::string& text) override;
  void searchBarSearchButtonClicked(ui::SearchBar& bar) override;
  void searchBarCancelButtonClicked(ui::SearchBar& bar) override;

 private:
  void loadContacts();
  void showCover();
  void removeResults();
  void cancelSearch();

  std::weak_ptr<JQIMSearchBar> searchBar_;
  std::weak_ptr<JQIMAddContactView> contactView_;
  std::vector<JQIMContactRef> contacts_;
  std::vector<JQIMContactsGroupRef> contactsGroup_;
  std::vector<JQIMContactRef> fliterContancts_;
  std::shared_ptr<JQIMContactSearchViewController> contactSearchController_;
  std::weak_ptr<ui::View> coverView_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
};
