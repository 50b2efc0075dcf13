#pragma once
// Image views showing a picture the servers may replace: the picture is kept as a file in the
// documents folder under the caller's name, shown at once when present (else the app's own
// picture of that name), then fetched anew. A user-defaults entry under the same name holds
// the picture's record (the start page's: version, path, click address, display time,
// relative address; a direct download's: the path alone).
//
// Main thread only: the views are shown and replaced there, and the completions run there.
//
//   setImageFromUrlEx(banner, "https://example.com/banner.png", "kvxBanner.png", [] { relayout(); });
//   double seconds = getImageADTimeout("kvxStartImage.png");  // -1 without a record
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "ui/Controls.h"

using kvxImageCompletion = std::function<void()>;

// Start-page form: shows the cached or own picture, then asks the information channel for a
// newer one with the request built from the URL's fields and the stored version. The
// channel side is installed with kvxSetStartImageSender; the completion runs once.
void setImageFromUrl(const std::shared_ptr<ui::ImageView>& view, const std::string& url, const std::string& file,
                     kvxImageCompletion completion = nullptr);
// Direct form: shows the cached or own picture, then downloads the URL (http or https) into
// the file and shows it; the completion runs after each picture shown. A picture already
// downloaded from the same URL is not fetched again.
void setImageFromUrlEx(const std::shared_ptr<ui::ImageView>& view, const std::string& url, const std::string& file,
                       kvxImageCompletion completion = nullptr);
// Shows the URL's picture when it decodes; no cache. The completion always runs.
void loadImageFromURL(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                      kvxImageCompletion completion = nullptr);
// Element 2 of the record, URL-decoded; nullopt without one.
std::optional<std::string> getImageClickURLForFile(const std::string& file);
// Element 3 of the record as a number when it is a non-empty text; -1 otherwise.
double getImageADTimeout(const std::string& file);

// The start-page request: the fields of the URL with the stored version appended, not yet
// carrying "Reqno" and "kvxIphoneReSend".
ns::Dictionary kvxStartImageRequestFields(const std::string& url, const std::string& file);
// What sends the start-page request (adds "Reqno" and "kvxIphoneReSend" = "1", sends Action
// "44203" on a new information channel and makes the view the waiting one). Installed by
// the communication layer; without it the request is dropped.
using kvxStartImageSender =
    std::function<void(ns::Dictionary fields, const std::string& file, const std::shared_ptr<ui::ImageView>& view)>;
void kvxSetStartImageSender(kvxStartImageSender sender);

// User-defaults key of the URLs the direct form downloaded, by file name.
inline constexpr const char* kvxImageSourceURLsKey = "kvxImageSourceURLs";
