#pragma once
// One row of the account list and of the head-image screen: a title, and on the right a
// text, a picture in memory or a picture address (style 1), or an icon (style 2). A plain
// record; the cells show it.
//
//   auto row = std::make_shared<JQIMAccountModel>();
//   row->lefttitle = "头像";
//   row->rightimagename = JQIMAccountHeadURL(*user);
//   cell->setDatamodle(row);
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "graphics/Image.h"

class JQIMUser;

class JQIMAccountModel : public ns::Object {
 public:
  std::string className() const override { return "JQIMAccountModel"; }
  std::string lefttitle;
  std::string righttitle;
  // A picture address or the name of an app picture.
  std::string leftimagename;
  std::string rightimagename;
  // Shown on the right in preference to rightimagename.
  cg::ImagePtr imageDta;
};
using JQIMAccountModelRef = std::shared_ptr<JQIMAccountModel>;

// The head picture address of the account rows: the thumbnail when it is set (even when
// empty), else the full-size address when that is set, else the empty text.
std::string JQIMAccountHeadURL(const std::optional<std::string>& thumb, const std::optional<std::string>& original);
// The login user's: the record always holds a thumbnail text, so only that one is read.
std::string JQIMAccountHeadURL(const JQIMUser& user);
