// libFuzzer target of the property lists: any bytes read or fail with a reason; what reads
// is written back in each form that can carry it and read again to the same value, bit for
// bit, and the form it came in always carries it (both forms read to the same depth); what a
// form cannot carry is refused with the reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/Plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ns::PlistFormat format;
  std::string error;
  auto v = ns::plistFromBytes(bytes, &format, &error);
  if (!v) {
    if (error.empty()) std::abort();
    return 0;
  }
  error.clear();
  auto xml = ns::plistToXml(*v, &error);
  if (format == ns::PlistFormat::Xml && !xml) std::abort();  // read from XML, so XML carries it
  if (!xml && error.empty()) std::abort();
  if (xml) {
    auto back = ns::plistFromBytes(*xml, nullptr, &error);
    if (!back || !ns::plistIdentical(*back, *v)) std::abort();
  }
  auto bin = ns::plistToBinary(*v, &error);
  if (!bin) std::abort();  // the binary form carries every value either form reads
  auto back = ns::plistFromBytes(*bin);
  if (!back || !ns::plistIdentical(*back, *v)) std::abort();
  return 0;
}
