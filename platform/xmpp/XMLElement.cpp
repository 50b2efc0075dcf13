/*
 * Builds, searches and writes XML trees, and turns incoming bytes into such trees through
 * libxml2's push parser. Bytes go in by slices; libxml2 calls back into the parser state, which
 * creates elements, hangs them on a stack of open ones and hands finished stanzas to the delegate.
 * Reading a whole document uses the same machinery with a flag that keeps everything under the
 * root. The first failure is final: it is recorded once, and later callbacks and data are ignored.
 * Namespaces resolve by walking up weak parent links, so a stanza taken out of its stream must
 * first receive the root's declarations.
 */
#include "XMLElement.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstring>

namespace xmpp {

namespace {
// libxml2 sets its global state up on first use; done lazily by a stream's queue thread it
// races with another's. Its rule: initialise once, before threads use it (here, at load).
[[maybe_unused]] const bool kLibxmlInitialised = (xmlInitParser(), true);
}  // namespace

namespace {

// "stream:features" gives "stream"; "message" gives an empty view, which the namespace lookup
// takes as the default namespace. The view points into the caller's string.
std::string_view prefixOf(std::string_view qname) {
  auto colon = qname.find(':');
  return colon == std::string_view::npos ? std::string_view{} : qname.substr(0, colon);
}

// The name is compared with its prefix, so "features" does not find "stream:features". An empty
// xmlns accepts any namespace.
bool nameMatches(const XMLElement& e, std::string_view name, std::string_view xmlns) {
  return e.name() == name && (xmlns.empty() || e.xmlns() == xmlns);
}

}  // namespace

std::string XMLEscape(std::string_view text, bool attribute) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (attribute) out += "&quot;"; else out += c;
        break;
      case '\'':
        if (attribute) out += "&apos;"; else out += c;
        break;
      // Escaped in text as well as in attributes: a parser turns a bare carriage return into a
      // line feed, so the character would not survive the round trip.
      case '\r': out += "&#13;"; break;
      case '\t':
        // Parsers normalise bare tabs and line feeds in attribute values to spaces; only as
        // character references do they come back unchanged. In text they can stand as they are.
        if (attribute) out += "&#9;"; else out += c;
        break;
      case '\n':
        if (attribute) out += "&#10;"; else out += c;
        break;
      default:
        // Control characters are not allowed in XML 1.0 at all: drop them rather than
        // write a document no peer can read.
        if (static_cast<unsigned char>(c) < 0x20) break;
        // Bytes of multi-byte UTF-8 sequences arrive here too. The unsigned cast in the test above
        // keeps them from comparing as negative and being dropped as control characters.
        out += c;
    }
  }
  return out;
}

// Elements have to live in a shared_ptr: addChild takes the parent link from weak_from_this, which
// is empty for an object nobody shares.
XMLElementRef XMLElement::elementWithName(std::string_view name, std::string_view xmlns) {
  auto e = std::make_shared<XMLElement>();
  e->name_ = std::string(name);
  e->xmlns_ = std::string(xmlns);
  return e;
}

XMLElementRef XMLElement::elementWithName(std::string_view name, std::string_view xmlns, std::string_view text) {
  auto e = elementWithName(name, xmlns);
  e->setStringValue(text);
  return e;
}

// The nearest declaration wins, starting with the element itself. The default namespace lives in
// xmlns_, apart from the prefixed ones, and "xml" is bound without any declaration. Nothing found
// up to the top gives nullopt.
std::optional<std::string> XMLElement::resolveNamespaceForPrefix(std::string_view prefix) const {
  if (prefix == "xml") return std::string("http://www.w3.org/XML/1998/namespace");
  for (const XMLElement* e = this; e; ) {
    if (prefix.empty() && !e->xmlns_.empty()) return e->xmlns_;
    for (const auto& [p, uri] : e->prefixes_)
      if (p == prefix) return uri;
    auto parent = e->parent_.lock();
    e = parent.get();  // the parent outlives this call: the child is owned by it
  }
  return std::nullopt;
}

std::string XMLElement::xmlns() const {
  return resolveNamespaceForPrefix(prefixOf(name_)).value_or("");
}

void XMLElement::addNamespace(std::string_view prefix, std::string_view uri) {
  if (prefix.empty()) {
    xmlns_ = std::string(uri);
    return;
  }
  for (auto& [p, u] : prefixes_)
    if (p == prefix) {
      u = std::string(uri);
      return;
    }
  prefixes_.emplace_back(std::string(prefix), std::string(uri));
}

void XMLElement::addAttribute(std::string_view name, std::string_view value) {
  // The default namespace is kept in one place only, xmlns_. Stored among the attributes too, it
  // would be written twice in the tag, which is malformed.
  if (name == "xmlns") {
    xmlns_ = std::string(value);
    return;
  }
  for (auto& [n, v] : attributes_)
    if (n == name) {
      v = std::string(value);
      return;
    }
  attributes_.emplace_back(std::string(name), std::string(value));
}

void XMLElement::removeAttribute(std::string_view name) {
  std::erase_if(attributes_, [&](const auto& a) { return a.first == name; });
}

std::optional<std::string> XMLElement::attributeStringValue(std::string_view name) const {
  // Answers only for a declaration made on this element; an inherited namespace is reported by
  // xmlns() instead.
  if (name == "xmlns") return xmlns_.empty() ? std::nullopt : std::optional<std::string>(xmlns_);
  for (const auto& [n, v] : attributes_)
    if (n == name) return v;
  return std::nullopt;
}

void XMLElement::addChild(const XMLElementRef& child) {
  if (!child || child.get() == this) return;
  // Refuse to make an element its own ancestor: the tree would never be freed.
  for (auto p = parent(); p; p = p->parent())
    if (p == child) return;
  // Detaching comes first so that no two parents list the child. Adding a child this element
  // already has therefore moves it to the end.
  if (auto old = child->parent()) old->removeChild(child);
  child->parent_ = weak_from_this();
  children_.push_back(child);
  nodes_.push_back(Node{child, {}});
}

void XMLElement::removeChild(const XMLElementRef& child) {
  // A null or foreign child is not found and changes nothing. Children are listed in both
  // children_ and nodes_, and the two must change together, or searches and output would disagree.
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  children_.erase(it);
  std::erase_if(nodes_, [&](const Node& n) { return n.element == child; });
  child->parent_.reset();
}

XMLElementRef XMLElement::elementForName(std::string_view name, std::string_view xmlns) const {
  for (const auto& c : children_)
    if (nameMatches(*c, name, xmlns)) return c;
  return nullptr;
}

std::vector<XMLElementRef> XMLElement::elementsForName(std::string_view name, std::string_view xmlns) const {
  std::vector<XMLElementRef> out;
  for (const auto& c : children_)
    if (nameMatches(*c, name, xmlns)) out.push_back(c);
  return out;
}

// For <a>x<b>y</b>z</a> the nodes are "x", the element b and "z", and the recursion gives "xyz".
std::string XMLElement::stringValue() const {
  std::string out;
  for (const auto& n : nodes_) out += n.element ? n.element->stringValue() : n.text;
  return out;
}

void XMLElement::setStringValue(std::string_view text) {
  // Someone else may still hold a removed child; without the reset it would go on resolving
  // namespaces through this element.
  for (auto& c : children_) c->parent_.reset();
  children_.clear();
  nodes_.clear();
  // Empty text leaves no node at all, so the element is written as an empty tag.
  if (!text.empty()) nodes_.push_back(Node{nullptr, std::string(text)});
}

void XMLElement::addText(std::string_view text) {
  if (text.empty()) return;
  // Joins text that arrives in pieces into one node, as long as no child element came in between.
  if (!nodes_.empty() && !nodes_.back().element)
    nodes_.back().text += text;
  else
    nodes_.push_back(Node{nullptr, std::string(text)});
}

// inheritedNs is the default namespace in force around the element. With close false, writing
// stops after the opening tag, and children and text are left out.
void XMLElement::write(std::string& out, const std::string& inheritedNs, bool close) const {
  out += '<';
  out += name_;
  std::string ns = inheritedNs;
  // A child in jabber:client below a parent in jabber:client gets no declaration of its own; a
  // child in another namespace declares it and passes it on to its own children.
  if (!xmlns_.empty() && xmlns_ != inheritedNs) {
    out += " xmlns=\"" + XMLEscape(xmlns_, true) + "\"";
    ns = xmlns_;
  }
  for (const auto& [p, uri] : prefixes_) out += " xmlns:" + p + "=\"" + XMLEscape(uri, true) + "\"";
  for (const auto& [n, v] : attributes_) out += " " + n + "=\"" + XMLEscape(v, true) + "\"";
  if (!close) {
    out += '>';
    return;
  }
  if (nodes_.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  for (const auto& n : nodes_) {
    if (n.element)
      n.element->write(out, ns, true);
    else
      out += XMLEscape(n.text, false);
  }
  out += "</" + name_ + ">";
}

namespace {
// Empty for an element without a parent, so a top element writes its own default namespace
// whenever it has one.
std::string inheritedDefaultNs(const XMLElement& e) {
  auto p = e.parent();
  return p ? p->resolveNamespaceForPrefix("").value_or("") : std::string();
}
}  // namespace

std::string XMLElement::XMLString() const {
  std::string out;
  write(out, inheritedDefaultNs(*this), true);
  return out;
}

std::string XMLElement::openingTag() const {
  std::string out;
  write(out, inheritedDefaultNs(*this), false);
  return out;
}

// ---- parsing ----

struct XMLStreamParser::State {
  XMLStreamParser* owner = nullptr;
  xmlParserCtxtPtr ctxt = nullptr;
  // Set by the first start tag and never pushed on the stack, so an empty stack means the parser
  // is directly inside the root or outside it.
  XMLElementRef root;
  std::vector<XMLElementRef> stack;  // open elements below the root
  bool document = false;             // keep the whole tree under the root
  size_t stanzaBytes = 0;
  size_t bytesAtStanzaStart = 0;
  // Bytes handed to libxml2 over the parser's whole life, counted before each slice is parsed.
  size_t fed = 0;

  // The callbacks receive the libxml2 context itself, because the parser is created without user
  // data; the constructor stores the State in its _private field.
  static State* of(void* ctx) {
    auto c = static_cast<xmlParserCtxtPtr>(ctx);
    return static_cast<State*>(c->_private);
  }

  // Records the reason before stopping, so parseData finds failed_ set and reports this reason
  // rather than libxml2's code for a stopped parser.
  void stop(const std::string& why) {
    owner->fail(why);
    xmlStopParser(ctxt);
  }

  static void startElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                           int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int /*nbDefaulted*/,
                           const xmlChar** attributes) {
    State* s = of(ctx);
    if (s->owner->failed_) return;
    // The stack leaves the root out, so a limit of 64 allows 64 levels below it: the 65th finds 64
    // open elements, and 64 + 1 exceeds the limit.
    if (s->stack.size() + 1 > s->owner->limits_.maxDepth) {
      s->stop("element nesting too deep");
      return;
    }
    // libxml2 passes a null URI for a prefix nobody declared. The same test follows for prefixed
    // attributes.
    if (prefix && !uri) {
      s->stop("undeclared namespace prefix");
      return;
    }
    for (int i = 0; i < nbAttributes; ++i)
      if (attributes[5 * i + 1] && !attributes[5 * i + 2]) {
        s->stop("undeclared namespace prefix");
        return;
      }
    auto e = std::make_shared<XMLElement>();
    const char* local = reinterpret_cast<const char*>(localname);
    e->name_ = prefix ? std::string(reinterpret_cast<const char*>(prefix)) + ":" + local : std::string(local);
    for (int i = 0; i < nbNamespaces; ++i) {
      const char* p = reinterpret_cast<const char*>(namespaces[2 * i]);
      const char* u = reinterpret_cast<const char*>(namespaces[2 * i + 1]);
      e->addNamespace(p ? p : "", u ? u : "");
    }
    for (int i = 0; i < nbAttributes; ++i) {
      // Each attribute takes five pointers: local name, prefix, URI, and the start and end of the
      // value. The value is not zero-terminated, so its length comes from the last two.
      const xmlChar** a = attributes + 5 * i;
      std::string name = a[1] ? std::string(reinterpret_cast<const char*>(a[1])) + ":" : std::string();
      name += reinterpret_cast<const char*>(a[0]);
      std::string value(reinterpret_cast<const char*>(a[3]), static_cast<size_t>(a[4] - a[3]));
      e->attributes_.emplace_back(std::move(name), std::move(value));
    }
    // The root is reported while still open and empty, which lets a stream answer the header
    // before any stanza arrives.
    if (!s->root) {
      s->root = e;
      if (s->owner->delegate_.onStreamStart) s->owner->delegate_.onStreamStart(e);
      return;
    }
    if (s->stack.empty()) {
      // fed already includes the slice being parsed, so a stanza's size is counted from the end of
      // the slice in which it opened.
      s->bytesAtStanzaStart = s->fed;
      // The stanza hangs below the root while it is built, so namespaces resolve; a
      // stream detaches it when it is complete.
    }
    XMLElementRef parent = s->stack.empty() ? s->root : s->stack.back();
    parent->addChild(e);
    s->stack.push_back(e);
  }

  static void endElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    State* s = of(ctx);
    if (s->owner->failed_) return;
    // No open element below the root means that this end tag closes the root itself.
    if (s->stack.empty()) {
      if (s->owner->delegate_.onStreamEnd) s->owner->delegate_.onStreamEnd();
      return;
    }
    XMLElementRef e = s->stack.back();
    s->stack.pop_back();
    if (s->stack.empty()) {
      if (!s->document) {
        // Keep the inherited default namespace on the detached stanza.
        if (e->xmlns_.empty()) e->xmlns_ = s->root->resolveNamespaceForPrefix("").value_or("");
        // A stanza using a prefix declared only on the stream's root could no longer resolve it
        // once detached. Its own declaration of the same prefix takes precedence.
        for (const auto& [p, u] : s->root->prefixes_) {
          bool declared = false;
          for (const auto& [q, v] : e->prefixes_) declared |= q == p;
          if (!declared) e->prefixes_.emplace_back(p, u);
        }
        // Keeps a long-lived stream's root from collecting every stanza; the local reference e
        // keeps this one alive for the delegate.
        s->root->removeChild(e);
      }
      if (s->owner->delegate_.onElement) s->owner->delegate_.onElement(e);
    }
  }

  static void characters(void* ctx, const xmlChar* ch, int len) {
    State* s = of(ctx);
    if (s->owner->failed_ || len <= 0) return;
    std::string_view text(reinterpret_cast<const char*>(ch), static_cast<size_t>(len));
    if (!s->stack.empty())
      s->stack.back()->addText(text);
    else if (s->document && s->root)
      s->root->addText(text);
    // Text between stanzas (white space keep-alives) carries nothing.
  }

  // libxml2 calls this on reaching the DOCTYPE, before the declarations inside it are read.
  static void internalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    of(ctx)->stop("document type declarations are not allowed");
  }
  static void entityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    of(ctx)->stop("entity declarations are not allowed");
  }
  static void processingInstruction(void* ctx, const xmlChar*, const xmlChar*) {
    of(ctx)->stop("processing instructions are not allowed");
  }
  static void silent(void*, const xmlError*) {}
};

XMLStreamParser::XMLStreamParser(Delegate delegate) : XMLStreamParser(std::move(delegate), Limits{}) {}

XMLStreamParser::XMLStreamParser(Delegate delegate, Limits limits)
    : delegate_(std::move(delegate)), limits_(limits), state_(std::make_unique<State>()) {
  state_->owner = this;
  xmlSAXHandler handler;
  // Callbacks left null are simply not called, so libxml2 builds no element tree beside ours.
  std::memset(&handler, 0, sizeof handler);
  handler.initialized = XML_SAX2_MAGIC;
  handler.startElementNs = &State::startElement;
  handler.endElementNs = &State::endElement;
  handler.characters = &State::characters;
  handler.cdataBlock = &State::characters;
  handler.internalSubset = &State::internalSubset;
  handler.entityDecl = &State::entityDecl;
  handler.processingInstruction = &State::processingInstruction;
  handler.serror = reinterpret_cast<xmlStructuredErrorFunc>(&State::silent);
  // libxml2 copies the handler table, so a local one is enough.
  state_->ctxt = xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr);
  if (!state_->ctxt) {
    fail("cannot create the XML parser");
    return;
  }
  state_->ctxt->_private = state_.get();
  xmlCtxtUseOptions(state_->ctxt, XML_PARSE_NONET | XML_PARSE_NOCDATA);
}

XMLStreamParser::~XMLStreamParser() {
  // The context is a raw pointer that State does not free itself; it is null when its creation
  // failed.
  if (state_->ctxt) xmlFreeParserCtxt(state_->ctxt);
}

void XMLStreamParser::fail(const std::string& why) {
  // The first reason stays. failed_ is set before onError runs, so a delegate calling parseData
  // from there just gets false.
  if (failed_) return;
  failed_ = true;
  error_ = why;
  if (delegate_.onError) delegate_.onError(why);
}

bool XMLStreamParser::parseData(std::string_view bytes) {
  if (failed_ || !state_->ctxt) return false;
  // Feed in slices so the stanza size limit is checked while a large stanza arrives.
  constexpr size_t kSlice = 16 * 1024;
  size_t off = 0;
  do {
    size_t n = std::min(kSlice, bytes.size() - off);
    state_->fed += n;
    int rc = xmlParseChunk(state_->ctxt, bytes.data() + off, static_cast<int>(n), 0);
    if (failed_) return false;
    if (rc != 0) {
      const xmlError* err = xmlCtxtGetLastError(state_->ctxt);
      std::string msg = err && err->message ? err->message : "malformed XML";
      while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
      fail(msg);
      return false;
    }
    // With the default limit of 1048576 and full slices of 16384 bytes, 64 slices after the one
    // that opened the stanza are still accepted and the 65th fails. A stanza already closed at the
    // slice's end is not measured.
    if (!state_->stack.empty() && state_->fed - state_->bytesAtStanzaStart > limits_.maxStanzaBytes) {
      fail("stanza too large");
      xmlStopParser(state_->ctxt);
      return false;
    }
    off += n;
  } while (off < bytes.size());
  return true;
}

XMLElementRef XMLElement::parse(std::string_view xml, std::string* error) {
  XMLElementRef root;
  bool ended = false;
  XMLStreamParser::Delegate d;
  d.onStreamStart = [&](const XMLElementRef& r) { root = r; };
  d.onStreamEnd = [&] { ended = true; };
  // The size limit cannot trigger here: no more than xml.size() bytes are ever fed.
  XMLStreamParser parser(std::move(d), XMLStreamParser::Limits{64, xml.size() + 1});
  // Must be set before any data is fed, or the root's children would be detached as stanzas and
  // the result would come back without them.
  parser.state_->document = true;
  bool ok = parser.parseData(xml);
  // A parser whose context could not be created has already returned false, so the flush never
  // sees a null context.
  if (ok && !parser.failed()) {
    // Flush the end of the document.
    int rc = xmlParseChunk(parser.state_->ctxt, nullptr, 0, 1);
    if (rc != 0 && !parser.failed()) {
      const xmlError* err = xmlCtxtGetLastError(parser.state_->ctxt);
      parser.fail(err && err->message ? err->message : "malformed XML");
    }
  }
  // Success needs the root's end tag as well as the absence of errors, so a document cut short
  // gives nullptr and not a partial tree.
  if (parser.failed() || !root || !ended) {
    if (error) *error = parser.failed() ? parser.error() : std::string("incomplete XML document");
    return nullptr;
  }
  return root;
}

}  // namespace xmpp
