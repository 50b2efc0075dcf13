/*
 * Builds preconfigured views, stores values in the user defaults and in files of the documents
 * folder, and converts loosely typed values, all through static functions. Each group has one
 * gate: defaults writes end in kdwSynchronized, plist and archive names pass through
 * documentsFilePath, and both archive directions call registerArchiveClasses before they touch the
 * archiver. The file writers and readers come in pairs that must agree on ending and format, the
 * archive pair also on its two levels. Failures that are checked for come back as false, an absent
 * value, a null pointer or a plain default.
 */
#include "KORDWEN.h"

#include <algorithm>

#include "JQImageHelper.h"
#include "JQKeyedArchiver.h"
#include "KDWDate.h"
#include "KDWString.h"
#include "ZNewsModel.h"
#include "device/Device.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "graphics/Font.h"
#include "searchModel.h"
#include "security/SecRandom.h"
#include "ui/UserNotificationSettings.h"
#include "ui/Window.h"

namespace {

// The number is cast straight to the enumeration, so it depends on the order of the enumerators.
// The range check comes first: 7 or -1 gives Left instead of a value the enumeration does not
// have.
cg::TextAlignment kdwAlignment(int64_t a) {
  return a >= 0 && a <= 4 ? static_cast<cg::TextAlignment>(a) : cg::TextAlignment::Left;
}

// Shared by GetScrollView_X and GetZScrollView_X so that both kinds get the same settings; a new
// setting belongs here. The delegate comes as a weak pointer, so passing it does not prolong its
// life.
void kdwSetupScrollView(ui::ScrollView& v, std::optional<cg::Color> bg, double contentW, double contentH,
                        std::weak_ptr<ui::ScrollViewDelegate> delegate, bool lock, bool bounces, bool paging,
                        bool scroll, bool showsH, bool showsV) {
  v.setBackgroundColor(std::move(bg));
  v.setContentSize({contentW, contentH});
  v.setDelegate(std::move(delegate));
  v.directionalLockEnabled = lock;
  v.bounces = bounces;
  v.pagingEnabled = paging;
  v.setScrollEnabled(scroll);
  v.showsHorizontalScrollIndicator = showsH;
  v.showsVerticalScrollIndicator = showsV;
}

// The caller's write is evaluated as the argument, so it has happened before the store is
// synchronised. Synchronising runs even after a failed write, and the result is true only if both
// steps succeeded.
bool kdwSynchronized(bool stored) {
  bool synced = ns::UserDefaults::standardUserDefaults()->synchronize();
  return stored && synced;
}

}  // namespace

// --- view factory ------------------------------------------------------------------------

std::shared_ptr<ui::Label> KORDWEN::GetUILabel_X(double x, double y, double w, double h, double fontSize,
                                                 const cg::Color& textColor, int64_t textAlignment,
                                                 std::optional<cg::Color> bgColor, double cornerRadius,
                                                 int64_t numberOfLine) {
  // An exact comparison: height 14 with font size 14 becomes 14.5, while 14.2 stays as it is. It
  // must come before the frame is built from h.
  if (h == fontSize) h += 0.5;
  auto label = std::make_shared<ui::Label>(cg::Rect(x, y, w, h));
  label->setFont(cg::Font::systemFont(fontSize));
  label->setTextColor(textColor);
  label->setTextAlignment(kdwAlignment(textAlignment));
  label->setBackgroundColor(std::move(bgColor));
  label->layer()->setCornerRadius(cornerRadius);
  // Clipping makes the corner radius cut the content of the label as well as its background.
  label->setClipsToBounds(true);
  label->setUserInteractionEnabled(true);
  label->setShadowOffset({0, 0});
  // Clamped before the narrowing cast: -3 becomes 0, which means any number of lines, and a number
  // beyond 32 bits becomes INT32_MAX instead of wrapping to something unrelated.
  label->setNumberOfLines(static_cast<int>(std::clamp<int64_t>(numberOfLine, 0, INT32_MAX)));
  return label;
}

std::shared_ptr<ui::View> KORDWEN::GetUIView_X(double x, double y, double w, double h,
                                               std::optional<cg::Color> bgColor, double cornerRadius) {
  auto v = std::make_shared<ui::View>(cg::Rect(x, y, w, h));
  v->setBackgroundColor(std::move(bgColor));
  v->layer()->setCornerRadius(cornerRadius);
  v->setClipsToBounds(true);
  v->setUserInteractionEnabled(true);
  return v;
}

std::shared_ptr<ui::Button> KORDWEN::GetUIButton_X(double x, double y, double w, double h) {
  auto b = std::make_shared<ui::Button>(cg::Rect(x, y, w, h));
  // Starts transparent and with an empty title for the normal state; the caller adds title,
  // picture and action.
  b->setBackgroundColor(cg::Color::clear());
  b->setUserInteractionEnabled(true);
  b->setClipsToBounds(true);
  b->setTitle(std::string(), ui::ControlStateNormal);
  return b;
}

std::shared_ptr<ui::ScrollView> KORDWEN::GetScrollView_X(double x, double y, double w, double h,
                                                         std::optional<cg::Color> bgColor, double contentSizeX,
                                                         double contentSizeY,
                                                         std::weak_ptr<ui::ScrollViewDelegate> delegate,
                                                         bool directionalLockEnabled, bool bounces, bool pagingEnabled,
                                                         bool scrollEnabled, bool showsHorizontalScrollIndicator,
                                                         bool showsVerticalScrollIndicator) {
  auto v = std::make_shared<ui::ScrollView>(cg::Rect(x, y, w, h));
  kdwSetupScrollView(*v, std::move(bgColor), contentSizeX, contentSizeY, std::move(delegate), directionalLockEnabled,
                     bounces, pagingEnabled, scrollEnabled, showsHorizontalScrollIndicator,
                     showsVerticalScrollIndicator);
  return v;
}

std::shared_ptr<ZUIScrollView> KORDWEN::GetZScrollView_X(double x, double y, double w, double h,
                                                         std::optional<cg::Color> bgColor, double contentSizeX,
                                                         double contentSizeY,
                                                         std::weak_ptr<ui::ScrollViewDelegate> delegate,
                                                         bool directionalLockEnabled, bool bounces, bool pagingEnabled,
                                                         bool scrollEnabled, bool showsHorizontalScrollIndicator,
                                                         bool showsVerticalScrollIndicator) {
  auto v = std::make_shared<ZUIScrollView>(cg::Rect(x, y, w, h));
  kdwSetupScrollView(*v, std::move(bgColor), contentSizeX, contentSizeY, std::move(delegate), directionalLockEnabled,
                     bounces, pagingEnabled, scrollEnabled, showsHorizontalScrollIndicator,
                     showsVerticalScrollIndicator);
  return v;
}

std::shared_ptr<ui::CollectionView> KORDWEN::GetUICollectionView_X(
    double x, double y, double w, double h, std::optional<cg::Color> bgColor,
    const std::shared_ptr<ui::CollectionViewDelegateFlowLayout>& delegate, double sectionInsetTop,
    double sectionInsetLeft, double sectionInsetBottom, double sectionInsetRight, double lineSpacing,
    double itemSpacing) {
  // The layout is filled in completely before the view is constructed from it.
  ui::CollectionViewFlowLayout layout;
  layout.minimumLineSpacing = lineSpacing;
  layout.minimumInteritemSpacing = itemSpacing;
  layout.sectionInset = cg::EdgeInsets{sectionInsetTop, sectionInsetLeft, sectionInsetBottom, sectionInsetRight};
  layout.headerReferenceSize = {0, 0};
  layout.footerReferenceSize = {0, 0};
  auto v = std::make_shared<ui::CollectionView>(cg::Rect(x, y, w, h), layout);
  v->setBackgroundColor(std::move(bgColor));
  v->setFlowDelegate(delegate);
  // The cast gives null when the delegate is null or is no data source. The view then has no
  // source from here, and the caller has to set one before it can show items.
  if (auto source = std::dynamic_pointer_cast<ui::CollectionViewDataSource>(delegate)) v->setDataSource(source);
  return v;
}

std::shared_ptr<ui::ImageView> KORDWEN::GetUIImageView_X(double x, double y, double w, double h,
                                                         double cornerRadius) {
  auto v = std::make_shared<ui::ImageView>(cg::Rect(x, y, w, h));
  v->layer()->setCornerRadius(cornerRadius);
  v->setClipsToBounds(true);
  v->setUserInteractionEnabled(true);
  // Aspect fill keeps the proportions and lets the picture overflow the frame; the clipping set
  // above cuts off the excess.
  v->setContentMode(ui::ContentMode::ScaleAspectFill);
  return v;
}

std::shared_ptr<ui::TableView> KORDWEN::GetUITableView_X(double x, double y, double w, double h, int64_t style,
                                                         const std::shared_ptr<ui::TableViewDelegate>& delegate) {
  // The style goes to the constructor. Any number other than 1 gives a plain table.
  auto v = std::make_shared<ui::TableView>(cg::Rect(x, y, w, h),
                                           style == 1 ? ui::TableViewStyle::Grouped : ui::TableViewStyle::Plain);
  v->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  v->setBackgroundColor(cg::Color::clear());
  v->setTableDelegate(delegate);
  // As with the collection view, a delegate that is no data source leaves the source for the
  // caller to set.
  if (auto source = std::dynamic_pointer_cast<ui::TableViewDataSource>(delegate)) v->setDataSource(source);
  return v;
}

// --- resources and sandbox folders -------------------------------------------------------

cg::ImagePtr KORDWEN::Bundle_GetImage_BundleName(std::string_view bundleName, std::string_view imageName) {
  auto bundle = Bundle_GetXIBBundle_BundleName(bundleName);
  // A missing bundle and an empty picture name both end here, so the searches below can rely on a
  // bundle and a name.
  if (!bundle || imageName.empty()) return nullptr;
  std::string name(imageName);
  // A name with a dot is first looked up exactly as written. If that file exists, its result is
  // returned even when it does not load. If it does not exist, a known picture ending stops the
  // search, while "1.8_x", whose ending reads as "8_x", goes on to the loop. The comparison is
  // case-sensitive, so "PNG" goes on too.
  if (const std::string ext = ns::pathExtension(name); !ext.empty()) {
    if (auto path = bundle->pathForResource(name, "")) return cg::Image::fromFile(*path);
    // A dot that begins no picture ending ("1.8_winnersListHomeT") is part of the name.
    if (ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "gif") return nullptr;
  }
  for (const char* type : {"png", "jpg", "jpeg"})
    for (const std::string& candidate : {name + "@2x", name, name + "@3x"})
      if (auto path = bundle->pathForResource(candidate, type))
        if (auto image = cg::Image::fromFile(*path)) return image;
  return nullptr;
}

std::shared_ptr<ns::Bundle> KORDWEN::Bundle_GetXIBBundle_BundleName(std::string_view bundleName) {
  auto main = ns::Bundle::mainBundle();
  if (!main || bundleName.empty()) return nullptr;
  return main->subBundle(bundleName);
}

std::string KORDWEN::SandBox_GetDirectory_WithType(int64_t type) {
  // Numbers without a case, 0 and negative ones included, fall to the documents folder, so the
  // result is a folder for any input.
  switch (type) {
    case 1: return ns::libraryDirectory();
    case 2: return ns::cachesDirectory();
    case 3: return ns::temporaryDirectory();
    case 4: return ns::homeDirectory();
    default: return ns::documentsDirectory();
  }
}

// --- user defaults -----------------------------------------------------------------------

bool KORDWEN::NSUserDefaults_SetObject_WithObject(const ns::Value& object, std::string_view key) {
  return kdwSynchronized(ns::UserDefaults::standardUserDefaults()->setObject(object, key));
}

bool KORDWEN::NSUserDefaults_SetBOOL_WithBOOL(bool value, std::string_view key) {
  return kdwSynchronized(ns::UserDefaults::standardUserDefaults()->setBool(value, key));
}

bool KORDWEN::NSUserDefaults_SetInteger_WithInteger(int64_t value, std::string_view key) {
  return kdwSynchronized(ns::UserDefaults::standardUserDefaults()->setInteger(value, key));
}

bool KORDWEN::NSUserDefaults_SetDouble_WithFloat(double value, std::string_view key) {
  // Stored as a double and read back as one by NSUserDefaults_GetFloat_ForKey, so no digits are
  // lost to single precision despite the names.
  return kdwSynchronized(ns::UserDefaults::standardUserDefaults()->setDouble(value, key));
}

ns::Value KORDWEN::NSUserDefaults_GetObject_ForKey(std::string_view key) {
  ns::Value v = ns::UserDefaults::standardUserDefaults()->objectForKey(key);
  // Only null is replaced. A stored false or 0 comes back unchanged, but a caller cannot tell a
  // missing key from a stored empty text.
  return v.isNull() ? ns::Value("") : v;
}

bool KORDWEN::NSUserDefaults_GetBool_ForKey(std::string_view key) {
  return ns::UserDefaults::standardUserDefaults()->boolForKey(key);
}

int64_t KORDWEN::NSUserDefaults_GetInteger_ForKey(std::string_view key) {
  return ns::UserDefaults::standardUserDefaults()->integerForKey(key);
}

double KORDWEN::NSUserDefaults_GetFloat_ForKey(std::string_view key) {
  return ns::UserDefaults::standardUserDefaults()->doubleForKey(key);
}

// --- files in the documents folder -------------------------------------------------------

std::optional<std::string> KORDWEN::documentsFilePath(std::string_view fileName, std::string_view ending) {
  // The names come from callers that may pass text of an answer: keep them inside Documents.
  if (fileName.empty() || fileName.find('/') != std::string_view::npos ||
      fileName.find("..") != std::string_view::npos || fileName.find('\0') != std::string_view::npos)
    return std::nullopt;
  // Past the checks the name is a single path component. The search for ".." is a plain text
  // search, so "a..b" is refused as well.
  std::string name(fileName);
  // Lets callers give the name with or without the ending: "news" and "news.plist" both lead to
  // news.plist. Writer and reader must pass the same ending to meet at the same file.
  if (!isEndssWith(name, ending)) name += ending;
  return ns::appendingPathComponent(ns::documentsDirectory(), name);
}

bool KORDWEN::Plist_SetDictionaryToFile_WithDictionary(const ns::Dictionary& dictionary, std::string_view fileName) {
  auto path = documentsFilePath(fileName, ".plist");
  // A refused name ends the expression at path, so nothing is written.
  return path && ns::writePlistFile(*path, ns::Value(dictionary), ns::PlistFormat::Xml, true);
}

std::optional<ns::Dictionary> KORDWEN::Plist_GetDictionaryFromFile_WithFileName(std::string_view fileName) {
  auto path = documentsFilePath(fileName, ".plist");
  if (!path) return std::nullopt;
  auto v = ns::readPlistFile(*path);
  // A file that cannot be read and one whose root is another type look the same to the caller.
  if (!v || !v->isDictionary()) return std::nullopt;
  return v->dictionary();
}

bool KORDWEN::Plist_SetArrayToFile_WithArray(const ns::Array& array, std::string_view fileName) {
  // Arrays and dictionaries share the ending, so they share names too: an array saved as "news"
  // replaces a dictionary saved as "news", and the dictionary reader then returns nothing.
  auto path = documentsFilePath(fileName, ".plist");
  return path && ns::writePlistFile(*path, ns::Value(array), ns::PlistFormat::Xml, true);
}

std::optional<ns::Array> KORDWEN::Plist_GetArrayFromFile_WithFileName(std::string_view fileName) {
  auto path = documentsFilePath(fileName, ".plist");
  if (!path) return std::nullopt;
  auto v = ns::readPlistFile(*path);
  if (!v || !v->isArray()) return std::nullopt;
  return v->array();
}

bool KORDWEN::Archiver_SetObjectToFile_WithObject(const ns::Value& object, std::string_view fileName) {
  auto path = documentsFilePath(fileName, ".data");
  if (!path) return false;
  // Both levels are built in memory before the file is touched, so an object that cannot be
  // archived leaves an earlier file as it was.
  auto inner = Archiver_NSObjectToNSData_WithObject(object);
  if (!inner) return false;
  // The bytes of the first archive become the root object of a second one.
  // Archiver_GetObjectFromFile_WithFileName takes the levels off in reverse, so the two functions
  // have to change together.
  auto outer = Archiver_NSObjectToNSData_WithObject(ns::Value(std::move(*inner)));
  return outer && ns::writeFile(*path, *outer, true);
}

std::optional<ns::Value> KORDWEN::Archiver_GetObjectFromFile_WithFileName(std::string_view fileName) {
  auto path = documentsFilePath(fileName, ".data");
  if (!path) return std::nullopt;
  auto bytes = ns::FileManager::contentsAtPath(*path);
  if (!bytes) return std::nullopt;
  auto outer = Archiver_NSDataToNSObject_WithData(*bytes);
  // The root of the outer level must be data, namely the inner archive. Anything else is turned
  // away here, before it is read as an archive.
  if (!outer || !outer->isData()) return std::nullopt;
  return Archiver_NSDataToNSObject_WithData(outer->data());
}

std::optional<ns::Data> KORDWEN::Archiver_NSObjectToNSData_WithObject(const ns::Value& object) {
  registerArchiveClasses();
  return JQKeyedArchiver::archivedDataWithRootObject(object);
}

std::optional<ns::Value> KORDWEN::Archiver_NSDataToNSObject_WithData(const ns::Data& data) {
  registerArchiveClasses();
  return JQKeyedArchiver::unarchiveObjectWithData(data);
}

void KORDWEN::registerArchiveClasses() {
  // A local static is initialised once, on the first call, and C++ makes other threads wait for
  // it. The archive operations can therefore call this each time at little cost.
  static const bool registered = searchModel::registerArchiveClass() && ZNewsModel::registerArchiveClass();
  (void)registered;
}

// --- app and device facts ----------------------------------------------------------------

std::optional<std::string> KORDWEN::APP_GetAppVersion() {
  auto main = ns::Bundle::mainBundle();
  if (!main) return std::nullopt;
  // This key holds the build version, which can differ from the one shown to users under
  // CFBundleShortVersionString.
  ns::Value v = main->objectForInfoDictionaryKey("CFBundleVersion");
  if (v.isNull()) return std::nullopt;
  return v.description();
}

std::optional<std::string> KORDWEN::APP_GetAppName() {
  auto main = ns::Bundle::mainBundle();
  if (!main) return std::nullopt;
  ns::Value v = main->objectForInfoDictionaryKey("CFBundleDisplayName");
  // Without a display name the result is absent; CFBundleName is not tried in its place.
  if (v.isNull()) return std::nullopt;
  return v.description();
}

cg::ImagePtr KORDWEN::UIImage_FixOrientation(const cg::ImagePtr& image, int32_t orientation) {
  return JQImageHelper::fixOrientation(image, orientation);
}

bool KORDWEN::isSystemVersioniOS8() { return dev::systemVersionNumber() >= 8; }

bool KORDWEN::isAllowedNotification() {
  // Both generations of the platform read the same allowed types here.
  return ui::currentUserNotificationTypes() != 0;
}

void KORDWEN::SetAppIconBadgeNum(int64_t number) {
  // The lower bound sits here so that the functions for adding and reducing get it too.
  ui::Application::shared().setApplicationIconBadgeNumber(number < 0 ? 0 : number);
}

void KORDWEN::SetAppIconBadgeNum_AddOne() {
  int64_t n = ui::Application::shared().applicationIconBadgeNumber();
  // At the largest value the number stays put, since adding one would overflow a signed integer,
  // which is undefined in C++.
  SetAppIconBadgeNum(n == INT64_MAX ? n : n + 1);
}

void KORDWEN::SetAppIconBadgeNum_ReduceOne() {
  // Reducing a badge of 0 passes -1, which SetAppIconBadgeNum turns back into 0.
  SetAppIconBadgeNum(ui::Application::shared().applicationIconBadgeNumber() - 1);
}

int64_t KORDWEN::GetNetType() {
  // One copy of the facts is taken, so the hidden flag and the network type belong to the same
  // moment.
  dev::DeviceFacts f = dev::facts();
  if (f.statusBarHidden) return 0;
  return f.dataNetworkType;
}

// --- value checks and conversions --------------------------------------------------------

bool KORDWEN::IsNSArray(const ns::Value& object) { return object.isArray() && !object.array().empty(); }

bool KORDWEN::IsNSDictionary(const ns::Value& object) {
  return object.isDictionary() && !object.dictionary().empty();
}

std::string KORDWEN::GetValueWithDict(const ns::Dictionary& dict, std::string_view key) {
  const ns::Value* v = dict.find(key);
  // A missing key is given the text "(null)", so that it falls to the same isEffective test as a
  // null value and needs no branch of its own. A number is returned as its text, 12 as "12".
  std::string text = v ? v->description() : "(null)";
  return isEffective(text) ? text : std::string();
}

std::string KORDWEN::GetValueWithDict(const ns::Value& dict, std::string_view key) {
  if (!dict.isDictionary()) return {};
  return GetValueWithDict(dict.dictionary(), key);
}

std::string KORDWEN::TimestampToHHMM(std::string_view timestamp) {
  std::string seconds(timestamp);
  // Thirteen characters are milliseconds; keeping the first ten drops them, so "1700000000123"
  // becomes "1700000000". Other lengths go on unchanged.
  if (ns::utf16Length(seconds) == 13) seconds = ns::utf16Substring(seconds, 0, 10);
  // Skips the year and its dash and stops before the seconds: "2024-03-05 14:30:00" gives "03-05
  // 14:30".
  std::string monthDayTime = ns::utf16Substring(DateWithTimestamp(seconds), 5, 11);
  std::string today = CurrentDate();
  auto number = [](const std::string& s, size_t at) { return ns::textIntValue(ns::utf16Substring(s, at, 2)); };
  // The offsets differ because today still has its year: the month is at 0 against 5, the day at 3
  // against 8. The year is not compared. On a match the text from position 6 is kept, "14:30" in
  // the example.
  if (number(monthDayTime, 0) == number(today, 5) && number(monthDayTime, 3) == number(today, 8))
    return ns::substringFromIndex(monthDayTime, 6);
  return monthDayTime;
}

int32_t KORDWEN::GetRandomNumber_From(int32_t from, int32_t to) {
  // Equal bounds end here too, 5 and 5 giving 5, so the width below is at least 2.
  if (from >= to) return from;
  // The width in 64 bits: the full 32-bit range has 2^32 values.
  const uint64_t width = static_cast<uint64_t>(static_cast<int64_t>(to) - static_cast<int64_t>(from)) + 1;
  // From -3 to 3 the width is 7 and the draw is 0 to 6. Only the full 32-bit range has a width
  // that does not fit the argument; its cast would give 0, so a whole random word is taken, which
  // covers that range evenly by itself.
  std::optional<uint32_t> r =
      width > UINT32_MAX ? sec::randomWord() : sec::randomUniform(static_cast<uint32_t>(width));
  // If no random number can be had, the lower bound is returned, which is still within the range
  // asked for.
  if (!r) return from;
  // Added in 64 bits because the draw can exceed INT32_MAX: INT32_MIN + 4294967295 is INT32_MAX,
  // so the sum fits again. In the small example, -3 + 6 gives 3.
  return static_cast<int32_t>(static_cast<int64_t>(from) + static_cast<int64_t>(*r));
}

int32_t KORDWEN::GetRandomNumber() {
  std::optional<uint32_t> r = sec::randomUniform(1000);
  // A failed draw gives 0, which is also an ordinary result, so callers cannot tell the two apart.
  return r ? static_cast<int32_t>(*r) : 0;
}
