#pragma once
// The chat message record and its variants: media (image, video, voice, location, file),
// service-account cards (rich, template) and the conversation row. Records pass between
// the screens, the engine's queues and storage: every field is read and written under
// the record's own lock, and the fields filled on first read are derived under it too.
// Example:
//   auto msg = std::make_shared<JQIMImageMessage>();
//   msg->setType(JQIMMsgTypeImg);
//   msg->setIsSender(true);
//   msg->setToUser(std::string("alice"));
//   msg->setState(JQIMMsgStateSending);
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "JQKeyedArchiver.h"
#include "foundation/Value.h"
#include "graphics/Geometry.h"

namespace cg {
class Image;
class AttributedString;
}
using JQIMImageRef = std::shared_ptr<cg::Image>;

using OptText = std::optional<std::string>;

#define JQIM_FIELD(Type, name, Setter)                    \
 public:                                                  \
  Type name() const {                                     \
    std::lock_guard<std::recursive_mutex> l(mu_);         \
    return name##_;                                       \
  }                                                       \
  void Setter(Type v) {                                   \
    std::lock_guard<std::recursive_mutex> l(mu_);         \
    name##_ = std::move(v);                               \
  }                                                       \
                                                          \
 protected:                                               \
  Type name##_

// Message type codes.
enum : int64_t {
  JQIMMsgTypeTxt = 0, JQIMMsgTypeImg = 1, JQIMMsgTypeVideo = 2, JQIMMsgTypeAudio = 3, JQIMMsgTypeLoc = 4,
  JQIMMsgTypeFile = 5, JQIMMsgTypeRichTxt = 6, JQIMMsgTypeTemplate = 7, JQIMMsgTypeRichOne = 8,
  JQIMMsgTypeScore = 11, JQIMMsgTypeNotice = 12, JQIMMsgTypeCmd = 13,
};
// Send states.
enum : int64_t { JQIMMsgStateAcked = 0, JQIMMsgStateSent = 1, JQIMMsgStateSending = 2, JQIMMsgStateFailed = 3 };

class JQIMMessage : public ns::Object {
 public:
  JQIMMessage();
  std::string className() const override { return "JQIMMessage"; }
  // A new record of the same class with the copied fields (the derived ones are read
  // through their getters, so source and copy share them).
  virtual std::shared_ptr<JQIMMessage> copy() const;
  // Loads one storage column; keys that name no field are ignored.
  virtual void setValue(const ns::Value& value, const std::string& key);

  JQIM_FIELD(bool, isSender, setIsSender) = false;
  JQIM_FIELD(bool, isOrder, setIsOrder) = false;
  JQIM_FIELD(bool, isDelete, setIsDelete) = false;
  JQIM_FIELD(bool, isUpdateSenderInfo, setIsUpdateSenderInfo) = true;
  JQIM_FIELD(bool, isPoint, setIsPoint) = true;
  JQIM_FIELD(OptText, text, setText);
  JQIM_FIELD(int64_t, type, setType) = 0;
  JQIM_FIELD(int64_t, chatUserType, setChatUserType) = 0;
  JQIM_FIELD(OptText, fromUser, setFromUser);
  JQIM_FIELD(OptText, toUser, setToUser);
  JQIM_FIELD(OptText, photoUrl, setPhotoUrl);
  JQIM_FIELD(int64_t, state, setState) = JQIMMsgStateSending;
  JQIM_FIELD(OptText, secret, setSecret);
  JQIM_FIELD(ns::Dictionary, ext, setExt);
  JQIM_FIELD(OptText, refId, setRefId) = std::string("1");
  JQIM_FIELD(OptText, targetPotoUrl, setTargetPotoUrl);
  JQIM_FIELD(int64_t, channel, setChannel) = 0;
  JQIM_FIELD(std::string, folder, setFolder);
  JQIM_FIELD(OptText, fromTransferId, setFromTransferId);
  // Set by the decoders when the body's "from" is not the address the server vouched
  // for; such a message is shown but never trusted for commands.
  JQIM_FIELD(bool, isSenderMismatch, setIsSenderMismatch) = false;

 public:
  // Filled on first read (under the lock), then kept.
  std::string messageId() const;
  void setMessageId(OptText v);
  std::string time() const;
  void setTime(OptText v);
  std::string fromJid() const;
  void setFromJid(OptText v);
  std::string toJid() const;
  void setToJid(OptText v);
  std::string targetId() const;
  void setTargetId(OptText v);
  // Fall back to fromUser / targetId when empty or "null".
  OptText senderName() const;
  void setSenderName(OptText v);
  OptText targetName() const;
  void setTargetName(OptText v);
  int64_t timeInterval() const;

  // Typed views over ext.
  int64_t msgType() const;
  void setMsgType(int64_t v);
  ns::Value msgRemark() const;
  void setMsgRemark(ns::Value v);
  bool isLoadFromService() const;
  int32_t LoadFromServiceMsgCount() const;
  bool isNotAcceptPush() const;
  bool isNeedOtherManage() const;
  void setIsNeedOtherManage(bool v);
  int32_t showStytle() const;
  // Mutates ext in place under the lock.
  void setExtValue(const std::string& key, ns::Value v);
  void removeExtValue(const std::string& key);
  ns::Value extValue(const std::string& key) const;

  // Display state the chat screens attach to the record in memory: the rich text built for
  // it and the laid-out size of its bubble (0 x 0 until laid out); neither is stored nor
  // copied. Whether a voice message was listened to lives in ext ("voiceIsListen").
  std::shared_ptr<const cg::AttributedString> attrText() const;
  void setAttrText(std::shared_ptr<const cg::AttributedString> text);
  cg::Size size() const;
  void setSize(cg::Size s);
  bool voiceIsListen() const;
  void setVoiceIsListen(bool listened);

 protected:
  // Copies the base fields into a record made by the subclass's own constructor.
  void copyInto(JQIMMessage& dst) const;
  // A new T with the base fields copied; the caller holds the lock for its own fields.
  template <class T>
  std::shared_ptr<T> copyAs() const {
    std::lock_guard<std::recursive_mutex> l(mu_);
    auto m = std::make_shared<T>();
    copyInto(*m);
    return m;
  }
  mutable std::recursive_mutex mu_;

 private:
  mutable OptText messageId_, time_, fromJid_, toJid_, targetId_;
  OptText senderName_, targetName_;
  std::shared_ptr<const cg::AttributedString> attrText_;
  cg::Size size_;
};

// A peer's file name reduced to a base name: no folders ("/" or "\\"), no control
// characters, never "." or ".."; fallback when nothing is left.
std::string JQIMSafeFileName(std::string_view name, std::string_view fallback);

// The upload address of a kind ("img", "video", "audio", "file").
std::string JQIMUploadUrl(const char* kind);

// The fields every file-bearing message shares: where the file lies on the file server
// and in the cache, its name and size, whether a download runs, and the address it is
// uploaded to.
class JQIMMediaMessage : public JQIMMessage {
 public:
  JQIM_FIELD(bool, isDownloading, setIsDownloading) = false;
  JQIM_FIELD(OptText, remoteUrl, setRemoteUrl);
  JQIM_FIELD(OptText, fileName, setFileName);
  JQIM_FIELD(OptText, thumbSecret, setThumbSecret);
  // As it came: a number from the wire ("file_length"), text from the row ("fileSize").
  JQIM_FIELD(ns::Value, fileSize, setFileSize);

 public:
  // The file in the user's cache: the path last set or loaded; kinds that derive it
  // from their name override the read.
  virtual OptText localUrl() const;
  void setLocalUrl(OptText v);
  // Derived on first read from the engine's file server and application key, then kept.
  std::string uploadUrl() const;
  void setUploadUrl(OptText v);

 protected:
  // With localFromName, loading the "fileName" column also points localUrl at that
  // name in the cache folder.
  explicit JQIMMediaMessage(const char* uploadKind, bool localFromName = false)
      : uploadKind_(uploadKind), localFromName_(localFromName) {}
  // The shared fields (localUrl and uploadUrl read through their getters).
  void copyMediaInto(JQIMMediaMessage& dst) const;
  // copyAs with the media fields too.
  template <class T>
  std::shared_ptr<T> copyMediaAs() const {
    std::lock_guard<std::recursive_mutex> l(mu_);
    auto m = copyAs<T>();
    copyMediaInto(*m);
    return m;
  }
  // Row keys every media record treats alike ("remoteUrl", "fileName", "fileSize",
  // "thumbSecret"; "localUrl", whose stored path is never trusted); false for others.
  bool setMediaValue(const ns::Value& value, const std::string& key);
  mutable OptText localUrl_;

 private:
  const char* uploadKind_;
  const bool localFromName_;
  mutable OptText uploadUrl_;
};

class JQIMImageMessage : public JQIMMediaMessage {
 public:
  JQIMImageMessage();
  std::string className() const override { return "JQIMImageMessage"; }
  std::shared_ptr<JQIMMessage> copy() const override;
  void setValue(const ns::Value& value, const std::string& key) override;

  JQIM_FIELD(OptText, remoteThumbUrl, setRemoteThumbUrl);
  JQIM_FIELD(double, imageWidth, setImageWidth) = 0;
  JQIM_FIELD(double, imageHeight, setImageHeight) = 0;

 public:
  void setImageSize(double w, double h) {
    std::lock_guard<std::recursive_mutex> l(mu_);
    imageWidth_ = w;
    imageHeight_ = h;
  }
  // "images/<fileName>" in the user's cache folder, the name reduced to a safe base name.
  OptText localUrl() const override;
  std::string realThumbUrl() const;
  std::string realOriginUrl() const;
  // Read from the file at localUrl on first read (nullptr when there is none); setting
  // either sets the image size, and setting the full picture writes it there as JPEG
  // when no file exists yet.
  JQIMImageRef thumbImage() const;
  void setThumbImage(JQIMImageRef image);
  JQIMImageRef originImage() const;
  void setOriginImage(JQIMImageRef image);

 private:
  JQIMImageRef loadImage(JQIMImageRef& slot) const;
  mutable JQIMImageRef thumbImage_, originImage_;
};

class JQIMVideoMessage : public JQIMMediaMessage {
 public:
  JQIMVideoMessage();
  std::string className() const override { return "JQIMVideoMessage"; }
  std::shared_ptr<JQIMMessage> copy() const override;
  void setValue(const ns::Value& value, const std::string& key) override;

  JQIM_FIELD(bool, isEncoding, setIsEncoding) = false;
};

class JQIMAudioMessage : public JQIMMediaMessage {
 public:
  JQIMAudioMessage();
  std::string className() const override { return "JQIMAudioMessage"; }
  std::shared_ptr<JQIMMessage> copy() const override;
  void setValue(const ns::Value& value, const std::string& key) override;

  JQIM_FIELD(bool, isPlaying, setIsPlaying) = false;
  JQIM_FIELD(double, audioDuration, setAudioDuration) = 0;
};

class JQIMLocationMessage : public JQIMMessage {
 public:
  JQIMLocationMessage();
  std::string className() const override { return "JQIMLocationMessage"; }
  std::shared_ptr<JQIMMessage> copy() const override;
  // "addressImage": image data, or null to clear the map picture.
  void setValue(const ns::Value& value, const std::string& key) override;

  JQIM_FIELD(OptText, address, setAddress);
  JQIM_FIELD(double, latitude, setLatitude) = 0;
  JQIM_FIELD(double, longitude, setLongitude) = 0;
  // A map picture of the place; shared with copies.
  JQIM_FIELD(JQIMImageRef, addressImage, setAddressImage);
};

class JQIMFileMessage : public JQIMMediaMessage {
 public:
  JQIMFileMessage();
  std::string className() const override { return "JQIMFileMessage"; }
  std::shared_ptr<JQIMMessage> copy() const override;
  void setValue(const ns::Value& value, const std::string& key) override;

  JQIM_FIELD(OptText, suffix, setSuffix);
  JQIM_FIELD(OptText, fileID, setFileID);

 public:
  // Computed on every read from fileSaveName; nullopt when the path would leave the
  // user's cache folder (a hostile name) or there is no login user.
  OptText localUrl() const override;
  std::string fileSaveName() const;
  void setFileSaveName(OptText v);
  std::string displayName() const;
  void setDisplayName(OptText v);

 private:
  mutable OptText fileSaveName_, displayName_;
};

// One card of a service-account message.
class JQIMSrvRichItem : public JQCoding {
 public:
  std::string className() const override { return "JQIMSrvRichItem"; }
  // Keys "title", "contentDescription", "picUrl", "url", "attrDescription", "ext"; a key
  // missing from an archive leaves its field without a value.
  void encodeWithCoder(ns::Dictionary& coder) const override;
  void initWithCoder(const ns::Dictionary& coder) override;
  // Archives of cards can be read back (harmless to repeat).
  static bool registerArchiveClass();
  OptText title, contentDescription, attrDescription, url, picUrl;
  std::optional<ns::Value> ext;
  int64_t actiontype() const;
  ns::Value actionValue() const;
  std::optional<ns::Value> actionExt() const;
};
using JQIMSrvRichItemRef = std::shared_ptr<JQIMSrvRichItem>;
using JQIMSrvRichItemList = std::shared_ptr<std::vector<JQIMSrvRichItemRef>>;

class JQIMSrvRichMessage : public JQIMMessage {
 public:
  JQIMSrvRichMessage();
  std::string className() const override { return "JQIMSrvRichMessage"; }
  std::shared_ptr<JQIMMessage> copy() const override;
  // "srvTmpl": the keyed archive of the card list.
  void setValue(const ns::Value& value, const std::string& key) override;
  // The keyed archive of the cards, as the message table keeps it.
  std::optional<ns::Data> archivedItems() const;
  // Shared with copies, as the list object itself is.
  JQIM_FIELD(JQIMSrvRichItemList, items, setItems);
};

class JQIMSrvTmplMessage : public JQIMMessage {
 public:
  JQIMSrvTmplMessage();
  std::string className() const override { return "JQIMSrvTmplMessage"; }
  std::shared_ptr<JQIMMessage> copy() const override;
  // "srvTmpl": the keyed archive of the card.
  void setValue(const ns::Value& value, const std::string& key) override;
  std::optional<ns::Data> archivedItem() const;
  JQIM_FIELD(JQIMSrvRichItemRef, item, setItem);
};

class JQIMConverseMessage : public JQIMMessage {
 public:
  JQIMConverseMessage();
  std::string className() const override { return "JQIMConverseMessage"; }
  std::shared_ptr<JQIMMessage> copy() const override;
  JQIM_FIELD(bool, isToTop, setIsToTop) = false;
  JQIM_FIELD(bool, isTempSession, setIsTempSession) = false;
  JQIM_FIELD(bool, isRemind, setIsRemind) = false;
  JQIM_FIELD(int64_t, msgCount, setMsgCount) = 1;
  JQIM_FIELD(OptText, targetUser, setTargetUser);

 public:
  OptText targetUserName() const;
  void setTargetUserName(OptText v);

 private:
  OptText targetUserName_;
};
