#include "kvxFormatFill.h"

std::string kvxFillPlaceholders(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(format.size() + 16);
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    char k = format[i + 1];
    if (k == '@' || k == 'd') {
      if (next < args.size()) out += args[next];
      ++next;
      ++i;
    } else if (k == '%') {
      out += '%';
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}
