/*
 * Picks the head picture address for account rows: a set thumbnail wins even when empty, and the
 * full-size one comes second.
 */
#include "JQIMAccountModel.h"

#include "JQIMRecords.h"

std::string JQIMAccountHeadURL(const std::optional<std::string>& thumb, const std::optional<std::string>& original) {
  if (thumb) return *thumb;
  if (original) return *original;
  return std::string();
}

std::string JQIMAccountHeadURL(const JQIMUser& user) {
  return JQIMAccountHeadURL(std::optional<std::string>(user.thumbPhotoUrl()), user.originalPhotoUrl());
}
