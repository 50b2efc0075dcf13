/*
 * Reads the whole file into memory, lets libxml2 build a tree and copies the root's direct
 * children into a dictionary. Later elements act on what earlier ones stored, so document order
 * matters.
 */
#include "JQIMXmlHelper.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "JQIMStringHelper.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"

namespace {

std::optional<std::string> attribute(xmlNode* node, const char* name) {
  // xmlGetProp returns a fresh copy owned by the caller, so it is copied into a string and
  // released with xmlFree.
  xmlChar* v = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!v) return std::nullopt;
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

}  // namespace

ns::Dictionary JQIMXmlHelper::parseXmlToDictionary(const std::optional<std::string>& path) {
  ns::Dictionary out;
  if (!path || JQIMStringHelper::isEmpty(ns::Value(*path))) return out;
  auto bytes = ns::FileManager::contentsAtPath(*path);
  if (!bytes) {
    ns::logLine("读取xml数据出错:cannot read " + *path);
    return out;
  }
  // No network access and no entity expansion: the file is data, not a fetch list.
  xmlDocPtr doc = xmlReadMemory(reinterpret_cast<const char*>(bytes->data()), static_cast<int>(bytes->size()),
                                nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR |
                                                      XML_PARSE_NOWARNING);
  if (!doc) {
    const xmlError* e = xmlGetLastError();
    ns::logLine(std::string("读取xml数据出错:") + (e && e->message ? e->message : "malformed XML"));
    return out;
  }
  if (xmlNode* root = xmlDocGetRootElement(doc)) {
    for (xmlNode* n = root->children; n; n = n->next) {
      // Text and comment nodes are children too and carry no attributes to read.
      if (n->type != XML_ELEMENT_NODE) continue;
      auto key = attribute(n, "key");
      if (!key) continue;
      auto value = attribute(n, "value");
      // A key without a value removes an earlier setting, whereas an empty value is stored as "".
      if (value)
        out.set(*key, *value);
      else
        out.remove(*key);
    }
  }
  // The strings were copied, so the tree can be released here.
  xmlFreeDoc(doc);
  return out;
}
