/*
 * Keeps chat messages in memory: the common fields, the additions of each media kind and the cards
 * of service accounts. A field left empty, such as the id, time, address or file path, is worked
 * out when read and in most cases stored, so a read can change the record. Stored rows come in
 * through setValue one column at a time; a subclass takes its own columns and passes the rest to
 * the base. copy resolves such fields before handing them over, so both records agree. A recursive
 * mutex in the record guards the fields, because getters call one another while holding it.
 */
#include "JQIMMessage.h"

#include <cmath>

#include "JQIMDateHelper.h"
#include "JQIMFileHelper.h"
#include "JQIMModelContext.h"
#include "JQIMStringHelper.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "graphics/Image.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
constexpr const char* kMessageWireTime = "yyyy-MM-dd'T'HH:mm:ss.SSSZ";

bool messageIsEmptyText(const OptText& t) { return !t || t->empty() || *t == "null"; }

std::string messageUuid() { return JQIMStringHelper::generateUUID().value_or(""); }

// A field filled on first read, and again while it is empty; the caller holds the lock.
template <class Make>
const std::string& filled(OptText& slot, Make make) {
  // The result refers to the slot itself, so callers return it by value while they still hold the
  // lock. If make yields an empty string, the next read runs it again.
  if (!slot || slot->empty()) slot = make();
  return *slot;
}

void assignLocked(std::recursive_mutex& mu, OptText& slot, OptText v) {
  Lock l(mu);
  slot = std::move(v);
}

// Reads a stored object the way the data rows do: through its text form.
std::string rowText(const ns::Value* v) { return v ? v->stringValue() : std::string(); }

// Null becomes an absent field, and a non-text value such as a number is kept in its text form.
OptText optText(const ns::Value& v) {
  if (v.isNull()) return std::nullopt;
  return v.isText() ? v.text() : v.stringValue();
}

}  // namespace

// Reduces a name to its last component, treating both slash kinds as separators on every platform:
// "../../a\\b.png" gives "b.png".
std::string JQIMSafeFileName(std::string_view name, std::string_view fallback) {
  auto cut = name.find_last_of("/\\");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  std::string out;
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
  // Tested after the control characters are dropped, since dropping them can leave an empty name
  // or "..". A name ending in a separator is empty here too and takes the fallback.
  if (out.empty() || out == "." || out == "..") out = std::string(fallback);
  return out;
}

std::string JQIMUploadUrl(const char* kind) {
  auto s = JQIMModelContext::shareInstance().settings();
  // The appkey is percent-encoded because a raw "&" or "=" in it would split the query and change
  // the parameters after it.
  return s.fileUpDownUrl + "/UploadFile?appkey=" + ns::percentEncodeReserved(s.appkey) + "&type=" + kind;
}

// ---- JQIMMessage ----

JQIMMessage::JQIMMessage() {
  // The kind and channel defaults come from the shared context, so a record built before that
  // context is configured keeps the values it had then.
  auto& ctx = JQIMModelContext::shareInstance();
  chatUserType_ = ctx.getUserType("default");
  channel_ = ctx.chatChannel();
}

std::string JQIMMessage::messageId() const {
  Lock l(mu_);
  // Generated once and stored, so repeated reads agree. The text "null" is replaced as well, which
  // filled() would not do.
  if (messageIsEmptyText(messageId_)) messageId_ = JQIMModelContext::shareInstance().generateMsgId();
  return *messageId_;
}
void JQIMMessage::setMessageId(OptText v) { assignLocked(mu_, messageId_, std::move(v)); }

std::string JQIMMessage::time() const {
  Lock l(mu_);
  // An unset time becomes the moment of the first read, not of construction, and stays fixed from
  // then on.
  return filled(time_, [&] { return JQIMDateHelper::formatDate(JQIMDateHelper::now(), kMessageWireTime); });
}
void JQIMMessage::setTime(OptText v) { assignLocked(mu_, time_, std::move(v)); }

std::string JQIMMessage::fromJid() const {
  Lock l(mu_);
  // Built from the user id and the domain at the first read and then reused while it is not empty;
  // set the sender before reading it.
  return filled(fromJid_,
                [&] { return fromUser_.value_or("") + "@" + JQIMModelContext::shareInstance().xmppDomain(); });
}
void JQIMMessage::setFromJid(OptText v) { assignLocked(mu_, fromJid_, std::move(v)); }

std::string JQIMMessage::toJid() const {
  Lock l(mu_);
  return filled(toJid_, [&] {
    auto& ctx = JQIMModelContext::shareInstance();
    bool conference = chatUserType_ == ctx.getUserType("room") || chatUserType_ == ctx.getUserType("group");
    return toUser_.value_or("") + (conference ? "@conference." : "@") + ctx.xmppDomain();
  });
}
void JQIMMessage::setToJid(OptText v) { assignLocked(mu_, toJid_, std::move(v)); }

// Names the conversation the message belongs to. A received user message is filed under its
// sender; a sent one, and one that isUserMsg does not accept, under toUser. Alice writing to Bob
// gives "bob" on her side and "alice" on his.
std::string JQIMMessage::targetId() const {
  Lock l(mu_);
  return filled(targetId_, [&] {
    // isUserMsg receives this record while the lock is held; the mutex is recursive so that
    // getters can be called from there on the same thread.
    bool userMsg = JQIMModelContext::shareInstance().isUserMsg(*this);
    return (!userMsg || isSender_) ? toUser_.value_or("") : fromUser_.value_or("");
  });
}
void JQIMMessage::setTargetId(OptText v) { assignLocked(mu_, targetId_, std::move(v)); }

OptText JQIMMessage::senderName() const {
  Lock l(mu_);
  // The fallback is chosen at each read and not stored, so a name that arrives later takes effect
  // at once.
  return messageIsEmptyText(senderName_) ? fromUser_ : senderName_;
}
void JQIMMessage::setSenderName(OptText v) { assignLocked(mu_, senderName_, std::move(v)); }

OptText JQIMMessage::targetName() const {
  Lock l(mu_);
  return messageIsEmptyText(targetName_) ? OptText(targetId()) : targetName_;
}
void JQIMMessage::setTargetName(OptText v) { assignLocked(mu_, targetName_, std::move(v)); }

int64_t JQIMMessage::timeInterval() const {
  auto d = JQIMDateHelper::stringToDate(time());
  // In milliseconds: a date 1.5 seconds after 1970 gives 1500. A time that cannot be parsed gives
  // 0, while an unset one is first filled with the present moment.
  if (!d) return 0;
  return static_cast<int64_t>(d->secondsSince1970 * 1000);
}

// Kept in ext and not in a field of its own. Just two results exist, so setting any value but 14
// removes the key and reads back as 15.
int64_t JQIMMessage::msgType() const { return extValue("msgtype").stringValue() == "sms" ? 14 : 15; }
void JQIMMessage::setMsgType(int64_t v) {
  if (v == 14)
    setExtValue("msgtype", "sms");
  else
    removeExtValue("msgtype");
}
ns::Value JQIMMessage::msgRemark() const { return extValue("msgRemark"); }
void JQIMMessage::setMsgRemark(ns::Value v) { setExtValue("msgRemark", std::move(v)); }
bool JQIMMessage::isLoadFromService() const { return ns::textBoolValue(extValue("isLoadFromService").stringValue()); }
int32_t JQIMMessage::LoadFromServiceMsgCount() const {
  return ns::textIntValue(extValue("LoadFromServiceMsgCount").stringValue());
}
bool JQIMMessage::isNotAcceptPush() const { return ns::textBoolValue(extValue("notAcceptPush").stringValue()); }
bool JQIMMessage::isNeedOtherManage() const { return extValue("SDKDefaultAction").stringValue() == "0"; }
void JQIMMessage::setIsNeedOtherManage(bool v) {
  if (v) setExtValue("SDKDefaultAction", "0");
}
int32_t JQIMMessage::showStytle() const { return ns::textIntValue(extValue("SDKDefaultStyle").stringValue()); }

void JQIMMessage::setExtValue(const std::string& key, ns::Value v) {
  Lock l(mu_);
  ext_.set(key, std::move(v));
}
void JQIMMessage::removeExtValue(const std::string& key) {
  Lock l(mu_);
  ext_.remove(key);
}
// Returns a copy, since a pointer into ext_ could dangle once the lock is released and another
// thread changes the dictionary. A missing key reads as null.
ns::Value JQIMMessage::extValue(const std::string& key) const {
  Lock l(mu_);
  const ns::Value* v = ext_.find(key);
  return v ? *v : ns::Value();
}

std::shared_ptr<const cg::AttributedString> JQIMMessage::attrText() const {
  Lock l(mu_);
  return attrText_;
}
void JQIMMessage::setAttrText(std::shared_ptr<const cg::AttributedString> text) {
  Lock l(mu_);
  attrText_ = std::move(text);
}
cg::Size JQIMMessage::size() const {
  Lock l(mu_);
  return size_;
}
void JQIMMessage::setSize(cg::Size s) {
  Lock l(mu_);
  size_ = s;
}
bool JQIMMessage::voiceIsListen() const {
  const ns::Value v = extValue("voiceIsListen");
  // A message never marked counts as not listened to; the mark lives in ext, so it is copied and
  // stored along with it.
  return v.isNull() ? false : v.boolValue();
}
void JQIMMessage::setVoiceIsListen(bool listened) { setExtValue("voiceIsListen", ns::Value(listened)); }

void JQIMMessage::copyInto(JQIMMessage& d) const {
  Lock l(mu_);
  // The id, time, addresses and target go through their getters, which fill empty ones in this
  // record first. Copying the raw fields would let each record generate an id of its own later.
  d.setMessageId(messageId());
  d.setTime(time());
  d.setText(text_);
  d.setType(type_);
  d.setChatUserType(chatUserType_);
  d.setSenderName(senderName());
  d.setFromJid(fromJid());
  d.setFromUser(fromUser_);
  d.setToUser(toUser_);
  d.setToJid(toJid());
  d.setIsSender(isSender_);
  d.setPhotoUrl(photoUrl_);
  d.setState(state_);
  d.setSecret(secret_);
  d.setExt(ext_);
  d.setIsOrder(isOrder_);
  d.setRefId(refId_);
  d.setIsDelete(isDelete_);
  d.setTargetId(targetId());
  d.setChannel(channel_);
  d.setFolder(folder_);
  d.setFromTransferId(fromTransferId_);
  d.setIsPoint(isPoint_);
  d.setIsSenderMismatch(isSenderMismatch_);
}

std::shared_ptr<JQIMMessage> JQIMMessage::copy() const { return copyAs<JQIMMessage>(); }

// Loads one stored column by name. The columns handled before the null test give null a meaning of
// their own; for the others null changes nothing, and an unknown name is ignored.
void JQIMMessage::setValue(const ns::Value& v, const std::string& key) {
  Lock l(mu_);
  if (key == "ext") {
    // A value that is not a dictionary leaves the present ext in place.
    if (auto d = v.ifDictionary()) ext_ = *d;
  } else if (key == "thumbPhotoUrl") {
    photoUrl_ = optText(v);
  } else if (key == "channel") {
    // Null means the chat channel here, not "keep what is there".
    channel_ = v.isNull() ? JQIMModelContext::shareInstance().chatChannel() : v.integerValue();
  } else if (v.isNull()) {
    // A null column keeps the initial value.
  } else if (key == "folder") {
    folder_ = rowText(&v);
  } else {
    // The plain columns, each loaded the same way for its kind of field.
    static const std::pair<const char*, OptText JQIMMessage::*> texts[] = {
        {"messageId", &JQIMMessage::messageId_},   {"msgId", &JQIMMessage::messageId_},
        {"time", &JQIMMessage::time_},             {"text", &JQIMMessage::text_},
        {"senderName", &JQIMMessage::senderName_}, {"fromUser", &JQIMMessage::fromUser_},
        {"fromJid", &JQIMMessage::fromJid_},       {"toUser", &JQIMMessage::toUser_},
        {"toJid", &JQIMMessage::toJid_},           {"photoUrl", &JQIMMessage::photoUrl_},
        {"secret", &JQIMMessage::secret_},         {"refId", &JQIMMessage::refId_},
        {"targetId", &JQIMMessage::targetId_},     {"targetName", &JQIMMessage::targetName_},
        {"fromTransferId", &JQIMMessage::fromTransferId_}};
    static const std::pair<const char*, int64_t JQIMMessage::*> numbers[] = {
        {"type", &JQIMMessage::type_}, {"chatUserType", &JQIMMessage::chatUserType_}, {"state", &JQIMMessage::state_}};
    static const std::pair<const char*, bool JQIMMessage::*> flags[] = {
        {"isSender", &JQIMMessage::isSender_},
        {"isDelete", &JQIMMessage::isDelete_},
        {"isPoint", &JQIMMessage::isPoint_}};
    // Names are matched against the three tables in turn and the first hit ends the load.
    // "messageId" and "msgId" fill the same field, so if a row has both, the later one wins.
    for (const auto& [name, field] : texts)
      if (key == name) {
        this->*field = optText(v);
        return;
      }
    for (const auto& [name, field] : numbers)
      if (key == name) {
        this->*field = v.integerValue();
        return;
      }
    for (const auto& [name, field] : flags)
      if (key == name) {
        this->*field = v.boolValue();
        return;
      }
  }
}

// ---- media ----

std::string JQIMMediaMessage::uploadUrl() const {
  Lock l(mu_);
  // Built from the settings at the first read and then kept, so a later change of server or appkey
  // does not reach this record.
  return filled(uploadUrl_, [&] { return JQIMUploadUrl(uploadKind_); });
}
void JQIMMediaMessage::setUploadUrl(OptText v) { assignLocked(mu_, uploadUrl_, std::move(v)); }
OptText JQIMMediaMessage::localUrl() const {
  Lock l(mu_);
  return localUrl_;
}
void JQIMMediaMessage::setLocalUrl(OptText v) { assignLocked(mu_, localUrl_, std::move(v)); }
void JQIMMediaMessage::copyMediaInto(JQIMMediaMessage& dst) const {
  Lock l(mu_);
  dst.setFileName(fileName_);
  dst.setRemoteUrl(remoteUrl_);
  dst.setIsDownloading(isDownloading_);
  dst.setUploadUrl(uploadUrl());
  dst.setLocalUrl(localUrl());
  dst.setFileSize(fileSize_);
  dst.setThumbSecret(thumbSecret_);
}

namespace {
OptText cachePathFor(const OptText& relative) {
  if (!relative) return std::nullopt;
  return JQIMFileHelper::getCacheFileUrl(*relative);
}
}  // namespace

// Returns true when the column is dealt with, so the subclass must stop there; false sends it on
// to the subclass or the base.
bool JQIMMediaMessage::setMediaValue(const ns::Value& v, const std::string& key) {
  Lock l(mu_);
  if (key == "remoteUrl") {
    remoteUrl_ = optText(v);
  } else if (key == "fileName") {
    fileName_ = optText(v);
    // Where the path follows the name, each loaded name replaces it, and a null name clears it.
    if (localFromName_) localUrl_ = cachePathFor(fileName_);
  } else if (key == "fileSize") {
    fileSize_ = v;
  } else if (key == "thumbSecret") {
    thumbSecret_ = optText(v);
  } else {
    // Derived from the file name: a stored path is never trusted.
    return key == "localUrl";
  }
  return true;
}

namespace {
JQIMImageRef decodeImage(const ns::Value& v) {
  const ns::Data* d = v.ifData();
  // A column without binary data, or with an empty block, gives no image and is not passed to the
  // image reader.
  if (!d || d->empty()) return nullptr;
  return cg::Image::fromData(*d);
}
}  // namespace

// ---- image ----

JQIMImageMessage::JQIMImageMessage() : JQIMMediaMessage("img") {
  type_ = JQIMMsgTypeImg;
  text_ = "[图片]";
  // The random part keeps the names of two new pictures apart in the shared images folder.
  fileName_ = "IMG" + messageUuid() + ".png";
}

OptText JQIMImageMessage::localUrl() const {
  Lock l(mu_);
  // Worked out at the first read and kept. When no path can be made the field stays absent and the
  // next read tries again.
  if (!localUrl_ || localUrl_->empty()) {
    // The name may come from a peer: cacheFilePath keeps it to one component inside
    // the user's cache folder, with the message id when nothing safe is left.
    auto path = JQIMFileHelper::cacheFilePath("images", JQIMSafeFileName(fileName_.value_or(""), messageId()));
    if (path) {
      // The parent folder is created together with the path, so that a later write to it, as in
      // setOriginImage, finds the folder there.
      auto slash = path->rfind('/');
      JQIMFileHelper::creatDir(path->substr(0, slash));
    }
    localUrl_ = path;
  }
  return localUrl_;
}
std::string JQIMImageMessage::realThumbUrl() const {
  Lock l(mu_);
  // The file server gives the thumbnail a secret of its own; records stored before it was
  // kept have only the picture's.
  const OptText& key = thumbSecret_ && !thumbSecret_->empty() ? thumbSecret_ : secret_;
  // The stored address is a path relative to the file server: server S, path "/t/1" and secret "k"
  // give "S/t/1?secret=k".
  return JQIMModelContext::shareInstance().settings().fileUpDownUrl + remoteThumbUrl_.value_or("") +
         "?secret=" + key.value_or("");
}
std::string JQIMImageMessage::realOriginUrl() const {
  Lock l(mu_);
  return JQIMModelContext::shareInstance().settings().fileUpDownUrl + remoteUrl_.value_or("") +
         "?secret=" + secret_.value_or("");
}

JQIMImageRef JQIMImageMessage::loadImage(JQIMImageRef& slot) const {
  Lock l(mu_);
  // A loaded picture is kept for later reads. A missing file leaves the slot empty, so a read
  // after the download finishes finds the picture. The thumbnail and the original both load from
  // the same local file.
  if (!slot) {
    auto path = localUrl();
    if (path && ns::FileManager::fileExists(*path)) slot = cg::Image::fromFile(*path);
  }
  return slot;
}
JQIMImageRef JQIMImageMessage::thumbImage() const { return loadImage(thumbImage_); }
JQIMImageRef JQIMImageMessage::originImage() const { return loadImage(originImage_); }
void JQIMImageMessage::setThumbImage(JQIMImageRef image) {
  Lock l(mu_);
  thumbImage_ = std::move(image);
  // A null picture clears the slot but leaves the recorded size alone.
  if (thumbImage_) setImageSize(thumbImage_->size().width, thumbImage_->size().height);
}
void JQIMImageMessage::setOriginImage(JQIMImageRef image) {
  Lock l(mu_);
  originImage_ = std::move(image);
  if (!originImage_) return;
  setImageSize(originImage_->size().width, originImage_->size().height);
  auto path = localUrl();
  // Writes the picture only when no file is there yet, so an existing download is not overwritten
  // by a re-encoded JPEG.
  if (path && !JQIMFileHelper::fileIsExist(*path)) JQIMFileHelper::creatFile(*path, originImage_->jpegData(1.0));
}

std::shared_ptr<JQIMMessage> JQIMImageMessage::copy() const {
  Lock l(mu_);
  auto m = copyMediaAs<JQIMImageMessage>();
  m->setRemoteThumbUrl(remoteThumbUrl_);
  m->setThumbImage(thumbImage());
  m->setOriginImage(originImage());
  // Must come last: the two picture setters above overwrite the size. With a stored size of 800 by
  // 600 and only a 100 by 75 thumbnail, the copy would otherwise report 100 by 75.
  m->setImageSize(imageWidth_, imageHeight_);
  return m;
}

void JQIMImageMessage::setValue(const ns::Value& v, const std::string& key) {
  Lock l(mu_);
  // A null name keeps the generated one.
  if (key == "fileName" && v.isNull()) return;
  if (setMediaValue(v, key)) return;
  if (key == "imageSize") {
    // "{w, h}"
    std::string s = rowText(&v);
    auto comma = s.find(',');
    // For "{640, 480}" the comma is at index 4: three characters from index 1 give "640", and the
    // rest, " 480}", is left to the number reader. Text without a comma leaves the size unchanged.
    if (s.size() > 2 && comma != std::string::npos) {
      imageWidth_ = ns::textDoubleValue(s.substr(1, comma - 1));
      imageHeight_ = ns::textDoubleValue(s.substr(comma + 1));
    }
  } else if (key == "remoteThumbUrl") {
    remoteThumbUrl_ = optText(v);
  } else if (key == "thumbImage") {
    // Straight from the row: the stored size stays.
    if (auto img = decodeImage(v)) thumbImage_ = img;
  } else if (key == "originImage") {
    // Fills the field directly and not through setOriginImage, so loading a row writes no file.
    if (auto img = decodeImage(v)) originImage_ = img;
  } else {
    JQIMMessage::setValue(v, key);
  }
}

// ---- video and voice ----

JQIMVideoMessage::JQIMVideoMessage() : JQIMMediaMessage("video", true) {
  type_ = JQIMMsgTypeVideo;
  text_ = "[视频]";
  // The name carries its own subfolder, which becomes part of the cache path when the name is
  // loaded from a row.
  fileName_ = "video/video" + messageUuid() + ".mp4";
}
std::shared_ptr<JQIMMessage> JQIMVideoMessage::copy() const {
  Lock l(mu_);
  auto m = copyMediaAs<JQIMVideoMessage>();
  m->setIsEncoding(isEncoding_);
  return m;
}
// Takes no lock here because both calls lock for themselves.
void JQIMVideoMessage::setValue(const ns::Value& v, const std::string& key) {
  if (!setMediaValue(v, key)) JQIMMessage::setValue(v, key);
}

JQIMAudioMessage::JQIMAudioMessage() : JQIMMediaMessage("audio", true) {
  type_ = JQIMMsgTypeAudio;
  text_ = "[语音]";
}
std::shared_ptr<JQIMMessage> JQIMAudioMessage::copy() const {
  Lock l(mu_);
  auto m = copyMediaAs<JQIMAudioMessage>();
  m->setIsPlaying(isPlaying_);
  m->setAudioDuration(audioDuration_);
  return m;
}
void JQIMAudioMessage::setValue(const ns::Value& v, const std::string& key) {
  Lock l(mu_);
  if (setMediaValue(v, key)) return;
  if (key == "audioDuration")
    audioDuration_ = v.doubleValue();
  else
    JQIMMessage::setValue(v, key);
}

// ---- location ----

JQIMLocationMessage::JQIMLocationMessage() {
  type_ = JQIMMsgTypeLoc;
  text_ = "[位置]";
}
std::shared_ptr<JQIMMessage> JQIMLocationMessage::copy() const {
  Lock l(mu_);
  auto m = copyAs<JQIMLocationMessage>();
  m->setAddress(address_);
  m->setLatitude(latitude_);
  m->setLongitude(longitude_);
  m->setAddressImage(addressImage_);
  return m;
}
void JQIMLocationMessage::setValue(const ns::Value& v, const std::string& key) {
  Lock l(mu_);
  if (key == "addressImage") {
    // Null or unreadable data clears the picture, unlike the image message, which keeps what it
    // has.
    addressImage_ = v.isNull() ? nullptr : decodeImage(v);
  } else {
    JQIMMessage::setValue(v, key);
  }
}

// ---- file ----

JQIMFileMessage::JQIMFileMessage() : JQIMMediaMessage("file") {
  type_ = JQIMMsgTypeFile;
  text_ = "[文件]";
}
std::string JQIMFileMessage::fileSaveName() const {
  Lock l(mu_);
  return filled(fileSaveName_, [&] {
    // The file id tells apart files of the same name: "report" with id "7" and suffix "pdf" is
    // saved as "file/report|7.pdf". Without an id the bare name is used, with neither folder nor
    // suffix.
    if (messageIsEmptyText(fileID_)) return fileName_.value_or("");
    return "file/" + fileName_.value_or("") + "|" + *fileID_ + "." + suffix_.value_or("");
  });
}
void JQIMFileMessage::setFileSaveName(OptText v) { assignLocked(mu_, fileSaveName_, std::move(v)); }
std::string JQIMFileMessage::displayName() const {
  Lock l(mu_);
  // The dot is added even when there is no suffix, so "report" alone shows as "report.".
  return filled(displayName_, [&] { return fileName_.value_or("") + "." + suffix_.value_or(""); });
}
void JQIMFileMessage::setDisplayName(OptText v) { assignLocked(mu_, displayName_, std::move(v)); }
OptText JQIMFileMessage::localUrl() const {
  std::string save = fileSaveName();
  // The saved name is built from the peer's file name: keep only a safe base name in its
  // folder ("file/" or the cache root), so "..", separators and control characters
  // never choose where the file lands.
  std::string folder, name = save;
  if (save.rfind("file/", 0) == 0) {
    folder = "file";
    name = save.substr(5);
  }
  // Worked out anew at each read. "file/report|7.pdf" splits into folder "file" and name
  // "report|7.pdf"; a peer's name "a/b" arrives as "a/b|7.pdf" and is cut to "b|7.pdf".
  return JQIMFileHelper::cacheFilePath(folder, JQIMSafeFileName(name, messageId()));
}
std::shared_ptr<JQIMMessage> JQIMFileMessage::copy() const {
  Lock l(mu_);
  auto m = copyMediaAs<JQIMFileMessage>();
  m->setSuffix(suffix_);
  m->setFileID(fileID_);
  // Read through the getters, so the copy gets the finished names and points to the same saved
  // file.
  m->setDisplayName(displayName());
  m->setFileSaveName(fileSaveName());
  return m;
}
void JQIMFileMessage::setValue(const ns::Value& v, const std::string& key) {
  Lock l(mu_);
  if (setMediaValue(v, key)) return;
  if (key == "suffix") {
    suffix_ = optText(v);
  } else if (key == "fileID") {
    fileID_ = optText(v);
  } else {
    JQIMMessage::setValue(v, key);
  }
}

// ---- service-account cards ----

int64_t JQIMSrvRichItem::actiontype() const {
  // A card with no ext, an ext of another form or an action type not listed below gives 0, so
  // callers can treat 0 as "no known action".
  if (!ext || !ext->isDictionary()) return 0;
  const std::string& t = (*ext)["actionType"].text();
  if (t == "url") return 1;
  if (t == "activity") return 2;
  if (t == "custom") return 3;
  return 0;
}
ns::Value JQIMSrvRichItem::actionValue() const {
  if (!ext || !ext->isDictionary()) return ns::Value("");
  return (*ext)["actionValue"];
}
std::optional<ns::Value> JQIMSrvRichItem::actionExt() const {
  if (!ext || !ext->isDictionary()) return std::nullopt;
  // Nothing means the key is absent; a key that is present is returned as it stands.
  const ns::Value* v = ext->dictionary().find("actionExt");
  return v ? std::optional<ns::Value>(*v) : std::nullopt;
}

namespace {
// Registration runs as this constant is initialized, so archived cards can be rebuilt without a
// separate setup call.
const bool kRichItemRegistered = JQIMSrvRichItem::registerArchiveClass();

void putText(ns::Dictionary& coder, const char* key, const OptText& v) {
  if (v) coder.set(key, *v);
}
OptText takeText(const ns::Dictionary& coder, const char* key) {
  const ns::Value* v = coder.find(key);
  // A value of another kind reads as absent, so a damaged archive field costs only that field.
  if (!v || !v->isText()) return std::nullopt;
  return v->text();
}

// What a "srvTmpl" column holds: the keyed archive of the card or card list.
std::optional<ns::Value> unarchivedCards(const ns::Value& v) {
  const ns::Data* d = v.ifData();
  if (!d) return std::nullopt;
  return JQKeyedArchiver::unarchiveObjectWithData(*d);
}
ns::Value objectValue(const JQIMSrvRichItemRef& item) { return ns::Value(std::static_pointer_cast<ns::Object>(item)); }
}  // namespace

bool JQIMSrvRichItem::registerArchiveClass() {
  return JQKeyedArchiver::registerClass("JQIMSrvRichItem", [] { return std::make_shared<JQIMSrvRichItem>(); });
}

// The keys must match those in initWithCoder and in archives already stored; after a rename, old
// cards would load without that field.
void JQIMSrvRichItem::encodeWithCoder(ns::Dictionary& coder) const {
  putText(coder, "title", title);
  putText(coder, "contentDescription", contentDescription);
  putText(coder, "picUrl", picUrl);
  putText(coder, "url", url);
  putText(coder, "attrDescription", attrDescription);
  if (ext) coder.set("ext", *ext);
}

void JQIMSrvRichItem::initWithCoder(const ns::Dictionary& coder) {
  title = takeText(coder, "title");
  contentDescription = takeText(coder, "contentDescription");
  picUrl = takeText(coder, "picUrl");
  url = takeText(coder, "url");
  attrDescription = takeText(coder, "attrDescription");
  const ns::Value* e = coder.find("ext");
  ext = e && !e->isNull() ? std::optional<ns::Value>(*e) : std::nullopt;
}

JQIMSrvRichMessage::JQIMSrvRichMessage() {
  type_ = JQIMMsgTypeRichTxt;
  // The list starts empty and not null, so a new message can be filled or walked at once.
  items_ = std::make_shared<std::vector<JQIMSrvRichItemRef>>();
}
std::shared_ptr<JQIMMessage> JQIMSrvRichMessage::copy() const {
  Lock l(mu_);
  auto m = copyAs<JQIMSrvRichMessage>();
  m->setItems(items_);
  return m;
}

void JQIMSrvRichMessage::setValue(const ns::Value& v, const std::string& key) {
  if (key != "srvTmpl") return JQIMMessage::setValue(v, key);
  auto root = unarchivedCards(v);
  const ns::Array* arr = root ? root->ifArray() : nullptr;
  // Data that cannot be unarchived, or that holds something other than a list, leaves the present
  // cards in place.
  if (!arr) return;
  auto list = std::make_shared<std::vector<JQIMSrvRichItemRef>>();
  for (const auto& e : *arr)
    if (auto item = e.objectAs<JQIMSrvRichItem>()) list->push_back(item);
  // The new list is built first and set in one step, so readers do not see a half-loaded one;
  // entries that are not cards were skipped.
  setItems(list);
}

// The reverse of setValue for "srvTmpl". Null cards are left out, and a missing list is archived
// as an empty one.
std::optional<ns::Data> JQIMSrvRichMessage::archivedItems() const {
  ns::Array list;
  if (auto its = items())
    for (const auto& i : *its)
      if (i) list.push_back(objectValue(i));
  return JQKeyedArchiver::archivedDataWithRootObject(ns::Value(list));
}

JQIMSrvTmplMessage::JQIMSrvTmplMessage() {
  type_ = JQIMMsgTypeTemplate;
  item_ = std::make_shared<JQIMSrvRichItem>();
}
std::shared_ptr<JQIMMessage> JQIMSrvTmplMessage::copy() const {
  Lock l(mu_);
  auto m = copyAs<JQIMSrvTmplMessage>();
  m->setItem(item_);
  return m;
}

// The same column name as in the card list message, but here the archive's root must be a single
// card; otherwise the present card stays.
void JQIMSrvTmplMessage::setValue(const ns::Value& v, const std::string& key) {
  if (key != "srvTmpl") return JQIMMessage::setValue(v, key);
  auto root = unarchivedCards(v);
  if (!root) return;
  if (auto item = root->objectAs<JQIMSrvRichItem>()) setItem(item);
}

std::optional<ns::Data> JQIMSrvTmplMessage::archivedItem() const {
  auto i = item();
  if (!i) return std::nullopt;
  return JQKeyedArchiver::archivedDataWithRootObject(objectValue(i));
}

JQIMConverseMessage::JQIMConverseMessage() = default;
OptText JQIMConverseMessage::targetUserName() const {
  Lock l(mu_);
  // Falls back to the user id at each read, so a conversation has something to show until a name
  // is known.
  return messageIsEmptyText(targetUserName_) ? targetUser_ : targetUserName_;
}
void JQIMConverseMessage::setTargetUserName(OptText v) { assignLocked(mu_, targetUserName_, std::move(v)); }
std::shared_ptr<JQIMMessage> JQIMConverseMessage::copy() const {
  Lock l(mu_);
  auto m = copyAs<JQIMConverseMessage>();
  m->setMsgCount(msgCount_);
  m->setTargetUser(targetUser_);
  // Passes the resolved name, so a copy made without one stores the user id as its name and keeps
  // it even if its target user changes later.
  m->setTargetUserName(targetUserName());
  m->setIsToTop(isToTop_);
  m->setIsTempSession(isTempSession_);
  m->setIsRemind(isRemind_);
  return m;
}
