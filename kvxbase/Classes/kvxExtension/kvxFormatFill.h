#pragma once
// Fills a configured address format: each "%@" or "%d" takes the next argument in order,
// "%%" is one "%", any other "%" is kept as it stands, and a placeholder without an
// argument becomes empty. Configured text is never a run-time printf format.
// A pure function: any thread.
//
//   kvxFillPlaceholders("http://%@:%d/ad?code=%@", {"h", "80", "203"});  // "http://h:80/ad?code=203"
#include <string>
#include <string_view>
#include <vector>

std::string kvxFillPlaceholders(std::string_view format, const std::vector<std::string>& args);
