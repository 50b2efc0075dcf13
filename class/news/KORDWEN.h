#pragma once
// The news module's utility class: no instances, no state, every operation a class
// operation. Its screens and the brokerage home's data loader use it to build the standard
// views with the module's defaults in one call, load pictures of the module's image bundle
// ("ZRLImageBundle"), read and write the user defaults (every write synchronised at once),
// keep property lists and double keyed archives in the documents folder, answer small app
// and device facts, and check loosely typed values of JSON answers.
//
// Files: "<name>.plist" and "<name>.data" in the documents folder (the ending is added
// unless the name has it). A name that is empty or holds "/", ".." or a NUL would leave
// that folder: it is refused (writes false, reads nothing). A ".data" file holds a keyed
// archive whose root is the keyed archive of the object; a file written with one level, a
// damaged file or one of another type reads back as nothing.
//
// The view factory, the badge and GetNetType belong on the main thread; the rest keep no
// state and rely on the user-defaults store's own lock and on atomic file writes.
//
//   auto title = KORDWEN::GetUILabel_X(15, 10, 200, 14, 14, cg::Color::black(), 0, cg::Color::clear(), 0, 1);
//   KORDWEN::NSUserDefaults_SetObject_WithObject("42", "ZK_SaveUIDKey");
//   KORDWEN::Archiver_SetObjectToFile_WithObject(ns::Value(items), "ZK_CacheFileName_ReMenFKList");
//   auto back = KORDWEN::Archiver_GetObjectFromFile_WithFileName("ZK_CacheFileName_ReMenFKList");
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ZUIScrollView.h"
#include "foundation/Bundle.h"
#include "foundation/Value.h"
#include "graphics/Color.h"
#include "graphics/Image.h"
#include "ui/CollectionView.h"
#include "ui/Controls.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/View.h"

class KORDWEN {
 public:
  KORDWEN() = delete;

  // --- view factory ---
  // The system font of the size; alignment 0 left, 1 centre, 2 right (3 justified, 4
  // natural); line count 0 for any. A height equal to the font size is made 0.5 taller.
  static std::shared_ptr<ui::Label> GetUILabel_X(double x, double y, double w, double h, double fontSize,
                                                 const cg::Color& textColor, int64_t textAlignment,
                                                 std::optional<cg::Color> bgColor, double cornerRadius,
                                                 int64_t numberOfLine);
  static std::shared_ptr<ui::View> GetUIView_X(double x, double y, double w, double h, std::optional<cg::Color> bgColor,
                                               double cornerRadius);
  static std::shared_ptr<ui::Button> GetUIButton_X(double x, double y, double w, double h);
  static std::shared_ptr<ui::ScrollView> GetScrollView_X(double x, double y, double w, double h,
                                                         std::optional<cg::Color> bgColor, double contentSizeX,
                                                         double contentSizeY,
                                                         std::weak_ptr<ui::ScrollViewDelegate> delegate,
                                                         bool directionalLockEnabled, bool bounces, bool pagingEnabled,
                                                         bool scrollEnabled, bool showsHorizontalScrollIndicator,
                                                         bool showsVerticalScrollIndicator);
  static std::shared_ptr<ZUIScrollView> GetZScrollView_X(double x, double y, double w, double h,
                                                         std::optional<cg::Color> bgColor, double contentSizeX,
                                                         double contentSizeY,
                                                         std::weak_ptr<ui::ScrollViewDelegate> delegate,
                                                         bool directionalLockEnabled, bool bounces, bool pagingEnabled,
                                                         bool scrollEnabled, bool showsHorizontalScrollIndicator,
                                                         bool showsVerticalScrollIndicator);
  // The delegate is the data source too when it is one.
  static std::shared_ptr<ui::CollectionView> GetUICollectionView_X(
      double x, double y, double w, double h, std::optional<cg::Color> bgColor,
      const std::shared_ptr<ui::CollectionViewDelegateFlowLayout>& delegate, double sectionInsetTop,
      double sectionInsetLeft, double sectionInsetBottom, double sectionInsetRight, double lineSpacing,
      double itemSpacing);
  static std::shared_ptr<ui::ImageView> GetUIImageView_X(double x, double y, double w, double h, double cornerRadius);
  // Style 0 plain, 1 grouped. The delegate is the data source too when it is one.
  static std::shared_ptr<ui::TableView> GetUITableView_X(double x, double y, double w, double h, int64_t style,
                                                         const std::shared_ptr<ui::TableViewDelegate>& delegate);

  // --- resources and sandbox folders ---
  // The picture of that name in "<bundleName>.bundle" of the app bundle; a name without an
  // extension finds its ".png" (then ".jpg", ".jpeg"), the "@2x" and "@3x" files included.
  // A name whose dot begins no picture ending ("1.8_x") is searched as one without.
  static cg::ImagePtr Bundle_GetImage_BundleName(std::string_view bundleName, std::string_view imageName);
  static std::shared_ptr<ns::Bundle> Bundle_GetXIBBundle_BundleName(std::string_view bundleName);
  // 1 library, 2 caches, 3 temporary, 4 home, any other the documents folder.
  static std::string SandBox_GetDirectory_WithType(int64_t type);

  // --- user defaults (each write synchronised; the result is that of the store) ---
  static bool NSUserDefaults_SetObject_WithObject(const ns::Value& object, std::string_view key);
  static bool NSUserDefaults_SetBOOL_WithBOOL(bool value, std::string_view key);
  static bool NSUserDefaults_SetInteger_WithInteger(int64_t value, std::string_view key);
  static bool NSUserDefaults_SetDouble_WithFloat(double value, std::string_view key);
  // The empty text for a key that holds nothing, never null.
  static ns::Value NSUserDefaults_GetObject_ForKey(std::string_view key);
  static bool NSUserDefaults_GetBool_ForKey(std::string_view key);
  static int64_t NSUserDefaults_GetInteger_ForKey(std::string_view key);
  static double NSUserDefaults_GetFloat_ForKey(std::string_view key);

  // --- files in the documents folder ---
  static bool Plist_SetDictionaryToFile_WithDictionary(const ns::Dictionary& dictionary, std::string_view fileName);
  static std::optional<ns::Dictionary> Plist_GetDictionaryFromFile_WithFileName(std::string_view fileName);
  static bool Plist_SetArrayToFile_WithArray(const ns::Array& array, std::string_view fileName);
  static std::optional<ns::Array> Plist_GetArrayFromFile_WithFileName(std::string_view fileName);
  static bool Archiver_SetObjectToFile_WithObject(const ns::Value& object, std::string_view fileName);
  static std::optional<ns::Value> Archiver_GetObjectFromFile_WithFileName(std::string_view fileName);
  static std::optional<ns::Data> Archiver_NSObjectToNSData_WithObject(const ns::Value& object);
  static std::optional<ns::Value> Archiver_NSDataToNSObject_WithData(const ns::Data& data);
  // The path a plist or archive name stands for; absent for a name that would leave the
  // documents folder.
  static std::optional<std::string> documentsFilePath(std::string_view fileName, std::string_view ending);

  // --- app and device facts ---
  // "CFBundleVersion" and "CFBundleDisplayName" of the app's information dictionary.
  static std::optional<std::string> APP_GetAppVersion();
  static std::optional<std::string> APP_GetAppName();
  // Images carry no orientation here: the caller passes the platform's number (up 0,
  // down 1, left 2, right 3, then the mirrored four).
  static cg::ImagePtr UIImage_FixOrientation(const cg::ImagePtr& image, int32_t orientation);
  static bool isSystemVersioniOS8();
  static bool isAllowedNotification();
  // A negative number sets 0.
  static void SetAppIconBadgeNum(int64_t number);
  static void SetAppIconBadgeNum_AddOne();
  static void SetAppIconBadgeNum_ReduceOne();
  // 0 none, 1 2G, 2 3G, 3 4G, 5 Wi-Fi, other codes as the status bar has them; 0 when the
  // status bar shows no network item (hidden).
  static int64_t GetNetType();

  // --- value checks and conversions ---
  static bool IsNSArray(const ns::Value& object);
  static bool IsNSDictionary(const ns::Value& object);
  // "%@" of the value; the empty text for a missing key, a JSON null and every text that
  // is not effective.
  static std::string GetValueWithDict(const ns::Dictionary& dict, std::string_view key);
  // Not a dictionary: the empty text.
  static std::string GetValueWithDict(const ns::Value& dict, std::string_view key);
  // "MM-dd HH:mm" of the timestamp (seconds; 13 characters are milliseconds), "HH:mm" when
  // its month and day are today's.
  static std::string TimestampToHHMM(std::string_view timestamp);
  // Uniform in from ... to (both included); from when from > to.
  static int32_t GetRandomNumber_From(int32_t from, int32_t to);
  // Uniform in 0 ... 999.
  static int32_t GetRandomNumber();

  // Makes the module's records readable from archives (done by the archive operations).
  static void registerArchiveClasses();
};
