/*
 * Sends a friend's number to the server and shows its reply, with the number field as the one
 * source for sending: the contact list only copies a number into it, and sendTo reads it back.
 * getPhoneList fills the row titles and ayPhoneAy_ in step, so a picked row's index finds its
 * number. reqNo_ ties a request from sendTo to the answer OnCommNotify accepts. The view hears
 * that answer through the trade channel, which create joins and removeFromSuperview leaves.
 */
#include "kvxSendToFriendView.h"

#include "KVXCSystermConfig.h"
#include "KVXUIMessageBox.h"
#include "foundation/Text.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxTZKDSettingView.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"

namespace {
constexpr int64_t kFriendNumberTag = 3000, kFriendListTag = 3001;

// Searches from the start after each replacement until no mark is left, so both marks of the
// access message get the same title.
std::string sendFriendFill(std::string text, const std::string& value) {
  for (size_t at; (at = text.find("%@")) != std::string::npos;) text.replace(at, 2, value);
  return text;
}
}  // namespace

// Other characters stay: "+86 138 0013 8000" becomes "+8613800138000", 14 characters, which
// kvxIsMobileNumber refuses.
std::string kvxBarePhoneNumber(const std::string& number) {
  std::string out;
  for (char c : number)
    if (c != '(' && c != ')' && c != ' ' && c != '-') out.push_back(c);
  return out;
}

bool kvxIsMobileNumber(const std::string& text) {
  // The length is tested first, so text[0] exists even when the input was empty.
  if (text.size() != 11 || text[0] != '1') return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::shared_ptr<kvxSendToFriendView> kvxSendToFriendView::create() {
  auto v = std::make_shared<kvxSendToFriendView>();
  if (auto ch = kvxMoblieStockComm::getShareInstance()) ch->addObj(v);
  return v;
}

kvxSendToFriendView::~kvxSendToFriendView() = default;

// Needs a living shared owner, since shared_from_this throws once the last one is gone. The
// channel is therefore left in removeFromSuperview and not in the destructor.
void kvxSendToFriendView::unregister() {
  auto self = std::dynamic_pointer_cast<kvxSocketDataDelegate>(shared_from_this());
  if (auto ch = kvxMoblieStockComm::getShareInstance()) ch->removeObj(self);
}

void kvxSendToFriendView::removeFromSuperview() {
  unregister();
  kvxUIBaseSetView::removeFromSuperview();
}

void kvxSendToFriendView::setFrame(const cg::Rect& frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  kvxUIBaseSetView::setFrame(frame);
  onSetTableConfig("kvxUISendToFriend");
}

void kvxSendToFriendView::OnButtonClick(kvxUIButton& button) {
  const int64_t code = ns::textIntegerValue(button.kvxtagcode().value_or(""));
  if (code == 6001) getPhoneList();
  else if (code == 6000) sendTo();
}

void kvxSendToFriendView::kvxDroplistViewGetData(kvxUIDroplistView&) { getPhoneList(); }

void kvxSendToFriendView::kvxDroplistView_didSelectIndex(kvxUIDroplistView&, int64_t index) {
  // The index counts rows of the last loaded list; -1 (no choice) and anything past ayPhoneAy_ are
  // ignored.
  if (!hasForm() || index < 0 || static_cast<size_t>(index) >= ayPhoneAy_.size()) return;
  const std::string number = ayPhoneAy_[static_cast<size_t>(index)];
  auto& form = *kvxTableView();
  auto list = form.getViewWithTag(kFriendListTag);
  // The number sent is the field's: a pick fills it whether or not the list is shown.
  form.setEditorText(number, std::nullopt, kFriendNumberTag);
  if (list && !list->isHidden()) form.setComBoxText(number, kFriendListTag);
}

void kvxSendToFriendView::sendTo() {
  if (!hasForm()) return;
  const std::string text = kvxBarePhoneNumber(kvxTableView()->GetEidtorText(kFriendNumberTag).value_or(""));
  // The server texts this number: only a mobile number goes out.
  if (!kvxIsMobileNumber(text)) {
    showMessageBox(*this, kNotMobile, 0, 0);
    return;
  }
  ns::Dictionary d;
  // Built from reqNo_, the same field OnCommNotify compares an answer with.
  d.set("Reqno", kvxMakeReqno(*this, kvxSettingNextReqno(reqNo_)));
  d.set("StockCode", text);
  if (auto ch = kvxMoblieStockComm::getShareInstance()) ch->onSendDataAction("48", d, false);
}

std::optional<uint64_t> kvxSendToFriendView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  // 0 leaves a null or foreign answer unhandled; 1 marks it as taken. Success and refusal both end
  // in the same message box.
  if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), reqNo_)) return 0;
  showMessageBox(*this, answer->GetErrorMessage(), 0, 0);
  return 1;
}

// An empty vector means access was granted but the book holds nobody, which differs from nullopt:
// getPhoneList then still replaces the list.
std::optional<std::vector<kits::AddressBookPerson>> kvxSendToFriendView::getAddressBookPeople() {
  using kits::AddressBook;
  using kits::AddressBookAuthorization;
  const auto status = AddressBook::authorizationStatus();
  if (status != AddressBookAuthorization::Authorized) {
    // No callback is given, so loading does not resume after the user's decision; the button has
    // to be pressed again.
    if (status == AddressBookAuthorization::NotDetermined) AddressBook::requestAccess(nullptr);
    auto config = KVXCSystermConfig::getShareClass();
    const std::string title = config ? config->strMainTitle() : std::string();
    const std::string text = sendFriendFill(
        "您还未开启“%@”的通讯录访问权限，请到设置->隐私->通讯录中把“%@”的通讯录访问开启吧", title);
    showMessageBox(*this, text, 0, 0, std::dynamic_pointer_cast<KVXUIMessageBoxDelegate>(shared_from_this()),
                   "访问受限制");
    return std::nullopt;
  }
  auto people = AddressBook::copyAllPeople();
  if (people.empty()) showMessageBox(*this, kNoContacts, 0, 0);
  return people;
}

void kvxSendToFriendView::getPhoneList() {
  auto people = getAddressBookPeople();
  // Without access the numbers loaded earlier stay, together with the rows that refer to them.
  if (!people) return;
  ayPhoneAy_.clear();
  std::vector<std::string> titles;
  for (const auto& p : *people) {
    std::string name = p.firstName.value_or("");
    // The space goes in only between two names: "三" and "张" give "三 张", while "李" alone gets no
    // leading blank.
    if (p.lastName && !p.lastName->empty()) name += (name.empty() ? "" : " ") + *p.lastName;
    // One row per number: a contact with two phones gives two rows, one without phones gives none.
    for (const auto& phone : p.phones) {
      const std::string bare = kvxBarePhoneNumber(phone);
      ayPhoneAy_.push_back(bare);
      titles.push_back(name + "   " + bare);
    }
  }
  if (hasForm()) kvxTableView()->setComBoxData(titles, ayPhoneAy_, -1, kFriendListTag, false);
}
