#pragma once
// The XML element tree of the XMPP layer: names, attributes, namespaces declared on an
// element and inherited by its children, child elements and text. Parsing runs on
// libxml2's push parser so a stream can be fed in pieces as bytes arrive.
//
// An element tree and a stream parser are used by one thread at a time (the stream's queue).
// A parent owns its children; a child refers to its parent weakly.
//
//   auto msg = xmpp::XMLElement::elementWithName("message", "jabber:client");
//   msg->addAttribute("to", "10086@im.kvx/phone");
//   msg->addChild(xmpp::XMLElement::elementWithName("body", {}, "你好"));
//   std::string wire = msg->XMLString();
//   auto back = xmpp::XMLElement::parse(wire);  // nullptr for malformed text
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xmpp {

class XMLElement;
using XMLElementRef = std::shared_ptr<XMLElement>;

class XMLElement : public std::enable_shared_from_this<XMLElement> {
 public:
  // name may carry a prefix ("stream:features"); xmlns is the default namespace declared
  // on the element ("" inherits the parent's).
  static XMLElementRef elementWithName(std::string_view name, std::string_view xmlns = {});
  static XMLElementRef elementWithName(std::string_view name, std::string_view xmlns, std::string_view text);

  const std::string& name() const { return name_; }
  void setName(std::string_view name) { name_ = std::string(name); }
  // The namespace the element is in: its own declaration, else the one it inherits.
  std::string xmlns() const;
  void setXmlns(std::string_view xmlns) { xmlns_ = std::string(xmlns); }
  // Declares a prefixed namespace on this element ("" prefix: the default namespace).
  void addNamespace(std::string_view prefix, std::string_view uri);
  // The namespace a prefix stands for here, looked up through the parents.
  std::optional<std::string> resolveNamespaceForPrefix(std::string_view prefix) const;
  const std::vector<std::pair<std::string, std::string>>& namespaces() const { return prefixes_; }

  // Adding under a name the element already has replaces the old value in place.
  void addAttribute(std::string_view name, std::string_view value);
  void removeAttribute(std::string_view name);
  std::optional<std::string> attributeStringValue(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& attributes() const { return attributes_; }

  // A child belongs to one parent: adding an element that has one detaches it first.
  void addChild(const XMLElementRef& child);
  void removeChild(const XMLElementRef& child);
  const std::vector<XMLElementRef>& children() const { return children_; }
  XMLElementRef parent() const { return parent_.lock(); }
  // The first child of that name (any namespace, or the given one when not empty).
  XMLElementRef elementForName(std::string_view name, std::string_view xmlns = {}) const;
  std::vector<XMLElementRef> elementsForName(std::string_view name, std::string_view xmlns = {}) const;

  // The text of the element and its descendants, in document order.
  std::string stringValue() const;
  // Replaces every child with one text node.
  void setStringValue(std::string_view text);
  void addText(std::string_view text);

  // Compact serialisation; a namespace is declared where it differs from the parent's.
  std::string XMLString() const;
  // The element's opening tag only (the stream header is written so).
  std::string openingTag() const;

  // A complete document of one root element; nullptr and the reason on any error.
  static XMLElementRef parse(std::string_view xml, std::string* error = nullptr);

 private:
  struct Node {
    XMLElementRef element;  // null: a text node
    std::string text;
  };
  void write(std::string& out, const std::string& inheritedNs, bool close) const;
  friend class XMLStreamParser;

  std::string name_;
  std::string xmlns_;
  std::vector<std::pair<std::string, std::string>> prefixes_;
  std::vector<std::pair<std::string, std::string>> attributes_;
  std::vector<XMLElementRef> children_;
  std::vector<Node> nodes_;  // children and text in document order
  std::weak_ptr<XMLElement> parent_;
};

// Escapes text for character data or an attribute value.
std::string XMLEscape(std::string_view text, bool attribute);

// Incremental parser of an XML stream: the root's opening tag is reported at once, each
// complete child of the root as a stanza, and the root's end. A document with DTDs,
// entity declarations or too deep or too large elements is an error; after an error the
// parser reports nothing more.
class XMLStreamParser {
 public:
  struct Limits {
    size_t maxDepth = 64;
    size_t maxStanzaBytes = 1 << 20;
  };
  struct Delegate {
    std::function<void(const XMLElementRef& root)> onStreamStart;
    std::function<void(const XMLElementRef& stanza)> onElement;
    std::function<void()> onStreamEnd;
    std::function<void(const std::string& error)> onError;
  };
  explicit XMLStreamParser(Delegate delegate);
  XMLStreamParser(Delegate delegate, Limits limits);
  ~XMLStreamParser();
  XMLStreamParser(const XMLStreamParser&) = delete;
  XMLStreamParser& operator=(const XMLStreamParser&) = delete;

  // false once the stream failed.
  bool parseData(std::string_view bytes);
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }

  struct State;

 private:
  void fail(const std::string& why);
  friend struct State;
  friend class XMLElement;
  Delegate delegate_;
  Limits limits_;
  std::unique_ptr<State> state_;
  bool failed_ = false;
  std::string error_;
};

}  // namespace xmpp
