#pragma once
// Pictures and files of the messaging resource bundle "JQIMSDKAssets" (a ".bundle" folder
// among the application's resources): every messaging screen takes its pictures by name
// from here. Pictures are read once and kept by name; any thread.
//
//   auto placeholder = JQIMSourceHelper::getImage("im_icon_userDefault");
//   auto plist = JQIMSourceHelper::pathForResource("JQIMToolBar.plist");
#include <optional>
#include <string>

#include "graphics/Image.h"

class JQIMSourceHelper {
 public:
  // ".png" is added when the name has no extension; "<name>@2x" is taken before "<name>",
  // as the platform's named lookup does. nullptr for an empty name or a missing file.
  static cg::ImagePtr getImage(const std::string& name);
  // The same rule for a picture at the root of the application's main bundle.
  static cg::ImagePtr getImage2(const std::string& name);
  // The file of the bundle, nullopt when it is missing; a name that climbs out of the bundle
  // finds nothing.
  static std::optional<std::string> pathForResource(const std::string& fileName);
  // Tests: pictures read again.
  static void resetForTests();
};
