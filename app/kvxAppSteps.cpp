#include "kvxAppSteps.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "dispatch/Clock.h"
#include "foundation/ScriptLiteral.h"
#include "graphics/Image.h"
#include "kvxScreenInk.h"
#include "dispatch/Queue.h"
#include "kits/RichText.h"
#include "ZNetwork.h"
#include "kvxMoblieStockComm.h"
#include "net/HttpClient.h"
#include "ui/Controls.h"
#include "ui/Layer.h"
#include "ui/Pasteboard.h"
#include "ui/Picker.h"
#include "ui/RichTextView.h"
#include "ui/ScrollView.h"
#include "ui/TestDriver.h"
#include "ui/TextInput.h"
#include "ui/Window.h"
#include "web/WebView.h"

namespace {

// "X,Y" in points; false for anything else.
bool parsePoints(const char* text, std::vector<double>& out, size_t count) {
  out.clear();
  const char* p = text;
  for (size_t i = 0; i < count; ++i) {
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p) return false;
    out.push_back(v);
    p = end;
    if (i + 1 < count) {
      if (*p != ',') return false;
      ++p;
    }
  }
  return *p == '\0';
}

// The main loop runs that long, with the layout pass.
void runFor(double seconds) {
  gcd::runMainLoopUntil(
      [] {
        ui::runLayoutPass();
        return false;
      },
      std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)));
}

void settle() {
  gcd::drainMainQueue();
  ui::runLayoutPass();
}

std::shared_ptr<web::WebView> findPageText(const std::string& text, cg::Rect& where);
bool findPageElement(const std::string& text, cg::Rect& where);
// The screen's texts on one line, for a route that went astray to say where it is.
std::string screenTextsLine();

// Lets the app run in short slices until a view shows the text (answers and pushes land
// meanwhile), bounded so a route that went astray ends instead of hanging. A text waited
// for may also be one a page in a web view shows; then the run goes on once a picture of
// the page taken after the text was there has come, so what follows sees it drawn.
bool waitForText(kvxStepPerformer& p, const std::string& text, bool whole, double seconds, cg::Rect& where) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::shared_ptr<web::WebView> page;
  uint64_t shots = 0;
  while (p.alive()) {
    ui::runLayoutPass();
    if (page) {
      if (page->snapshotCount() > shots) return true;
    } else if (kvxFindScreenText(text, where, whole)) {
      return true;
    } else if (whole && findPageElement(text, where)) {
      return true;
    } else if (!whole && (page = findPageText(text, where))) {
      if (!page->html().empty()) return true;  // headless: the page is drawn from its text
      shots = page->snapshotCount();
      page->takeSnapshot();
    }
    if (std::chrono::steady_clock::now() >= until) return false;
    p.wait(0.05);
    // The page went away meanwhile (another screen came): look again.
    if (page && findPageText(text, where) != page) page.reset();
  }
  return false;
}

// Lets the app run in short slices until no view and no page on screen shows the text (a
// row taken away once the server answered), bounded as a text waited for is.
bool waitForTextGone(kvxStepPerformer& p, const std::string& text, bool whole, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (p.alive()) {
    ui::runLayoutPass();
    cg::Rect where;
    // A page's text is never a view's whole text.
    if (!kvxFindScreenText(text, where, whole) && (whole || !findPageText(text, where))) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    p.wait(0.05);
  }
  return false;
}

}  // namespace

bool kvxParseStep(int argc, char** argv, int& i, std::vector<kvxAppStep>& steps, std::string& error) {
  const std::string a = argv[i];
  using K = kvxAppStep::Kind;
  struct Form {
    const char* name;
    K kind;
    size_t numbers;  // 0: the argument is text
  };
  static const Form forms[] = {{"--tap", K::Tap, 2},
                               {"--type", K::Type, 0},
                               {"--wait", K::Wait, 1},
                               {"--drag", K::Drag, 4},
                               {"--long-press", K::LongPress, 2},
                               {"--press", K::Press, 2},
                               {"--move", K::Move, 2},
                               {"--wheel", K::Wheel, 3},
                               {"--screenshot", K::Screenshot, 0},
                               {"--dump-text", K::DumpText, 0},
                               {"--wait-for", K::WaitFor, 0},
                               {"--wait-gone", K::WaitGone, 0},
                               {"--wait-file", K::WaitFile, 0},
                               {"--wait-ink", K::WaitInk, 4}};
  if (a == "--paste" || a == "--lift") {
    kvxAppStep s;
    s.kind = a == "--paste" ? K::Paste : K::Lift;
    steps.push_back(s);
    return true;
  }
  if (a == "--within") {
    // The step before waits that long instead: an answer a loaded demo server takes its time
    // over, still bounded.
    char* end = nullptr;
    const char* arg = i + 1 < argc ? argv[++i] : "";
    const double seconds = std::strtod(arg, &end);
    const bool waits = !steps.empty() && (steps.back().kind == K::WaitFor || steps.back().kind == K::WaitGone ||
                                          steps.back().kind == K::WaitFile || steps.back().kind == K::WaitInk ||
                                          !steps.back().atText.empty());
    if (end == arg || *end || !(seconds > 0) || !std::isfinite(seconds)) {
      error = "--within needs SECONDS";
    } else if (!waits) {
      error = "--within follows a step that waits (--wait-for, --wait-gone, --wait-file, --wait-ink, @TEXT)";
    } else {
      steps.back().textWait = seconds;
    }
    return true;
  }
  if (a == "--key") {
    static const std::pair<const char*, kvxAppStep::Key> names[] = {{"ctrl+a", kvxAppStep::Key::SelectAll},
                                                                    {"ctrl+c", kvxAppStep::Key::Copy},
                                                                    {"ctrl+x", kvxAppStep::Key::Cut},
                                                                    {"ctrl+v", kvxAppStep::Key::Paste},
                                                                    {"delete", kvxAppStep::Key::Delete}};
    kvxAppStep s;
    s.kind = K::Key;
    const std::string name = i + 1 < argc ? argv[++i] : "";
    bool known = false;
    for (const auto& [n, k] : names)
      if (name == n) {
        s.key = k;
        known = true;
      }
    if (!known) error = "--key needs ctrl+a, ctrl+c, ctrl+x, ctrl+v or delete";
    steps.push_back(s);
    return true;
  }
  const Form* form = nullptr;
  for (const auto& f : forms)
    if (a == f.name) form = &f;
  if (!form) return false;
  if (i + 1 >= argc) {
    error = a + " needs an argument";
    return true;
  }
  const char* arg = argv[++i];
  kvxAppStep s;
  s.kind = form->kind;
  if (form->numbers == 0) {
    s.text = arg;
    if (s.kind == K::WaitGone && s.text.size() > 1 && s.text[0] == '@') {
      s.text.erase(0, 1);
      s.wholeText = true;
    }
    if (s.text.empty() && s.kind != K::Type)
      error = a + (s.kind == K::WaitFor || s.kind == K::WaitGone ? " needs a text" : " needs a file");
  } else if ((s.kind == K::Tap || s.kind == K::LongPress) && (arg[0] == '@' || std::strstr(arg, ",@"))) {
    // @TEXT, or X,@TEXT: at x X, level with the view (a head picture beside its bubble).
    const char* at = arg[0] == '@' ? arg : std::strstr(arg, ",@") + 1;
    if (at != arg) {
      char* end = nullptr;
      s.atX = std::strtod(arg, &end);
      if (end != at - 1) error = a + " needs X,@TEXT";
    }
    s.atText = at + 1;
    s.seconds = 1.0;
    if (s.atText.empty()) error = a + " needs a text after @";
  } else {
    std::vector<double> v;
    // A press may say how long it is held: X,Y,SECONDS.
    const bool held = s.kind == K::LongPress && parsePoints(arg, v, 3) && v[2] > 0;
    if (!held && !parsePoints(arg, v, form->numbers)) {
      error = form->numbers == 1     ? a + " needs SECONDS"
              : form->numbers == 2   ? a + " needs X,Y in points"
              : form->numbers == 3   ? a + " needs X,Y,NOTCHES"
              : s.kind == K::WaitInk ? a + " needs X,Y,WIDTH,HEIGHT in points"
                                     : a + " needs X1,Y1,X2,Y2 in points";
      return true;
    }
    switch (s.kind) {
      case K::Wait: s.seconds = v[0]; break;
      case K::Drag:
        s.at = {v[0], v[1]};
        s.to = {v[2], v[3]};
        s.seconds = 0.3;
        break;
      case K::LongPress:
        s.at = {v[0], v[1]};
        s.seconds = held ? v[2] : 1.0;
        break;
      case K::Move:
        s.at = {v[0], v[1]};
        s.seconds = 0.3;
        break;
      case K::Wheel:
        s.at = {v[0], v[1]};
        s.seconds = v[2];
        break;
      case K::WaitInk:
        s.at = {v[0], v[1]};
        s.to = {v[2], v[3]};
        if (!(v[2] > 0 && v[3] > 0)) error = a + " needs X,Y,WIDTH,HEIGHT in points";
        break;
      default: s.at = {v[0], v[1]}; break;
    }
    if (s.kind == K::Wait && !(s.seconds >= 0)) error = a + " needs SECONDS";
  }
  steps.push_back(s);
  return true;
}

bool kvxRunSteps(const std::vector<kvxAppStep>& steps, kvxStepPerformer& p, bool messagesSent) {
  using K = kvxAppStep::Kind;
  bool ok = true, touched = messagesSent;
  for (const auto& s : steps) {
    if (!p.alive()) break;
    cg::Point at = s.at;
    if (const std::string& wanted = s.kind == K::WaitFor ? s.text : s.atText; !wanted.empty()) {
      cg::Rect where;
      // A text waited for may be part of a view's; one tapped is a view's whole text.
      if (!waitForText(p, wanted, s.kind != K::WaitFor, s.textWait, where)) {
        std::fprintf(stderr, "kvxapp: \"%s\" did not appear on screen within %.0f s; on screen: %s\n", wanted.c_str(),
                     s.textWait, screenTextsLine().c_str());
        return false;
      }
      at = {s.atX ? *s.atX : where.midX(), where.midY()};
      // What the touches started (a push bringing the text in) runs its course before the
      // next touch lands on it.
      if (touched) {
        p.settleScreen(kvxStepSettleSeconds);
        touched = false;
      }
      if (s.kind == K::WaitFor) continue;
    }
    if (s.kind == K::WaitGone) {
      if (!waitForTextGone(p, s.text, s.wholeText, s.textWait)) {
        std::fprintf(stderr, "kvxapp: \"%s\" was still on screen after %.0f s; on screen: %s\n", s.text.c_str(),
                     s.textWait, screenTextsLine().c_str());
        return false;
      }
      // What took it away (a pop, the answer's other rows) runs its course first.
      if (touched) {
        p.settleScreen(kvxStepSettleSeconds);
        touched = false;
      }
      continue;
    }
    if (s.kind == K::WaitInk) {
      // A pane drawn from an answer (a chart's bars) shows no text to wait for: its area is
      // read from the screen's picture until it holds ink.
      const cg::Rect area(s.at.x, s.at.y, s.to.x, s.to.y);
      const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(s.textWait);
      auto inked = [&] {
        auto img = p.picture();
        return img && kvxInkIn(*img, area) >= kvxInkShown;
      };
      bool shown = inked();
      while (!shown && p.alive() && std::chrono::steady_clock::now() < until) {
        p.wait(0.1);
        shown = inked();
      }
      if (!shown) {
        std::fprintf(stderr, "kvxapp: the area %.0f,%.0f,%.0f,%.0f showed no ink within %.0f s; on screen: %s\n",
                     area.minX(), area.minY(), area.width(), area.height(), s.textWait, screenTextsLine().c_str());
        return false;
      }
      continue;
    }
    if (s.kind == K::WaitFile) {
      // Something outside the app (a test) says it is done with what the app must meet.
      const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(s.textWait);
      std::error_code ec;
      while (!std::filesystem::exists(s.text, ec) && std::chrono::steady_clock::now() < until && p.alive())
        p.wait(0.05);
      if (!std::filesystem::exists(s.text, ec)) {
        std::fprintf(stderr, "kvxapp: %s did not appear within %.0f s\n", s.text.c_str(), s.textWait);
        return false;
      }
      continue;
    }
    if (s.kind == K::Tap || s.kind == K::Drag || s.kind == K::LongPress || s.kind == K::Press || s.kind == K::Wheel) {
      // A screen in its push or pop takes no touch: the finger comes once it has come to
      // rest, as a person's does, instead of being lost on it.
      const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kvxStepSettleSeconds);
      while (p.alive() && ui::navigationTransitionOnScreen() && std::chrono::steady_clock::now() < until) p.wait(0.02);
    }
    switch (s.kind) {
      case K::Tap: p.tap(at); break;
      case K::Drag: p.drag(s.at, s.to, s.seconds); break;
      case K::LongPress: p.longPress(at, s.seconds); break;
      case K::Press: p.press(at); break;
      case K::Move: p.move(at, s.seconds); break;
      case K::Lift: p.lift(); break;
      case K::Wheel: p.wheel(at, s.seconds); break;
      case K::Type: p.type(s.text); break;
      case K::Paste: p.paste(); break;
      case K::Key: p.key(s.key); break;
      case K::Wait: p.wait(s.seconds); break;
      case K::WaitFor:
      case K::WaitGone:
      case K::WaitFile:
      case K::WaitInk: break;
      case K::Screenshot:
      case K::DumpText: {
        // Lets what the touches started (fades, bounces) run their course first.
        if (touched) p.settleScreen(kvxStepSettleSeconds);
        const bool written = s.kind == K::Screenshot ? p.screenshot(s.text) : kvxWriteScreenTexts(s.text);
        if (!written) std::fprintf(stderr, "kvxapp: could not write %s\n", s.text.c_str());
        if (written && s.kind == K::Screenshot) std::printf("kvxapp: screenshot written to %s\n", s.text.c_str());
        ok = ok && written;
        break;
      }
    }
    if (s.kind == K::Screenshot || s.kind == K::DumpText)
      touched = false;
    else if (s.kind != K::Wait && s.kind != K::WaitFor)
      touched = true;
  }
  return ok;
}

namespace {

// Calls shown(view, text, rect in window points) for each text on screen, in the order the
// texts are listed; stops when it returns false. pages, when given, is also called with
// each web view on screen. A text wholly under a view drawn above it with a solid
// background (a pushed screen over the one it came from) is not on screen.
void forEachScreenText(const std::function<bool(ui::View*, const std::string&, const cg::Rect&)>& shown,
                       const std::function<void(web::WebView*, const cg::Rect&)>& pages = nullptr) {
  struct Shown {
    ui::View* view;
    std::string text;
    cg::Rect at;
    size_t order, subtreeEnd;  // drawing order: what comes after subtreeEnd is drawn above
  };
  struct Cover {
    cg::Rect at;
    size_t order;
  };
  std::vector<Shown> texts;
  std::vector<Cover> covers;
  struct Page {
    web::WebView* view;
    cg::Rect at;
    size_t subtreeEnd;
  };
  std::vector<Page> webs;
  size_t order = 0;
  // visible: the part of the window the view's clipping ancestors let through.
  std::function<void(ui::View*, const cg::Rect&)> walk = [&](ui::View* v, const cg::Rect& visible) {
    if (v->isHidden() || v->alpha() <= 0) return;
    const cg::Rect at = v->convertRectToView(v->bounds(), nullptr);
    // A view wholly outside what is shown (the neighbours of a paging strip) is not on screen.
    const bool onScreen = at.intersects(visible);
    if (v->clipsToBounds() && !onScreen) return;
    const cg::Rect inner = v->clipsToBounds() ? visible.intersection(at) : visible;
    const size_t mine = order++;
    if (onScreen && v->alpha() >= 1)
      if (auto bg = v->backgroundColor(); bg && bg->a >= 1) covers.push_back({at.intersection(visible), mine});
    const size_t first = texts.size(), firstPage = webs.size();
    std::string text;
    if (auto* b = dynamic_cast<ui::Button*>(v)) {
      if (onScreen && !b->currentTitle().empty())
        texts.push_back({v, b->currentTitle(), at.intersection(visible), mine, 0});
      // Its title label is the title; a button it holds is its own (a badge on a logo).
      for (const auto& s : v->subviews())
        if (dynamic_cast<ui::Button*>(s.get())) walk(s.get(), inner);
    } else {
      if (auto* l = dynamic_cast<ui::Label*>(v)) text = l->text();
      else if (auto* f = dynamic_cast<ui::TextField*>(v))
        text = f->displayedText();  // as drawn: a password's bullets, never its characters
      else if (auto* t = dynamic_cast<ui::TextView*>(v)) text = t->text();
      else if (auto* r = dynamic_cast<kits::RichTextLabel*>(v)) text = r->attributedText().string();
      else if (auto* input = dynamic_cast<ui::RichTextView*>(v)) text = input->text();
      else if (auto* w = dynamic_cast<web::WebView*>(v)) {
        text = w->title();  // the page a web view shows
        if (onScreen) webs.push_back({w, at.intersection(visible), 0});
      }
      if (onScreen && !text.empty()) texts.push_back({v, text, at.intersection(visible), mine, 0});
      for (const auto& s : v->subviews()) walk(s.get(), inner);
    }
    for (size_t i = first; i < texts.size(); ++i)
      if (texts[i].order == mine) texts[i].subtreeEnd = order;
    if (webs.size() > firstPage && webs[firstPage].view == v) webs[firstPage].subtreeEnd = order;
  };
  // Listed from the keyboard and the top window down; counted in drawing order, a higher
  // window's views after every view of a lower one.
  constexpr size_t kWindowSpan = size_t{1} << 40;
  auto windows = ui::Application::shared().windows();
  if (auto kw = ui::Application::shared().keyboardWindow(); kw && !kw->isHidden()) {
    order = (windows.size() + 1) * kWindowSpan;
    walk(kw, kw->bounds());
  }
  for (size_t i = windows.size(); i-- > 0;) {
    order = (i + 1) * kWindowSpan;
    walk(windows[i].get(), windows[i]->bounds());
  }
  auto covered = [&](const cg::Rect& at, size_t after) {
    for (const auto& c : covers)
      if (c.order >= after && c.at.contains(at)) return true;
    return false;
  };
  for (const auto& t : texts) {
    if (covered(t.at, t.subtreeEnd)) continue;
    if (!shown(t.view, t.text, t.at)) break;
  }
  if (pages)
    for (const auto& w : webs)
      if (!covered(w.at, w.subtreeEnd)) pages(w.view, w.at);
}

}  // namespace

namespace {
std::string pageText(web::WebView& w);
}  // namespace

bool kvxWriteScreenTexts(const std::string& path) {
  // Written aside and renamed into place: whoever waits for the file (a test that kills the
  // app once it appears) reads it whole, never an empty or half-written one; the pages'
  // engine is asked in between, with the main loop running.
  const std::string aside = path + ".part";
  {
    std::ofstream out(aside, std::ios::trunc);
    std::vector<std::weak_ptr<ns::Object>> pages;
    forEachScreenText(
        [&](ui::View*, const std::string& text, const cg::Rect&) {
          out << text << "\n";
          return true;
        },
        [&](web::WebView* w, const cg::Rect&) { pages.push_back(w->weak_from_this()); });
    // What the pages on screen show, a line each (with the engine: as rendered).
    for (const auto& weak : pages) {
      auto w = std::dynamic_pointer_cast<web::WebView>(weak.lock());
      if (!w || !w->html().empty()) continue;
      const std::string text = pageText(*w);
      size_t from = 0;
      while (from < text.size()) {
        size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        std::string line = text.substr(from, to - from);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
        if (!line.empty()) out << line << "\n";
        from = to + 1;
      }
    }
    out.close();
    if (!out) {
      std::remove(aside.c_str());
      return false;
    }
  }
  return std::rename(aside.c_str(), path.c_str()) == 0;
}

namespace {

std::string screenTextsLine() {
  std::string line;
  size_t n = 0;
  forEachScreenText([&](ui::View*, const std::string& text, const cg::Rect&) {
    if (n++) line += " | ";
    line += text;
    return n < 60;
  });
  return line;
}

// The text a web view's page shows: headless, the page's own text; with the engine, what
// its body renders, asked of the engine (not while a load is under way).
std::string pageText(web::WebView& w) {
  if (!w.html().empty()) return w.html();
  if (w.isLoading()) return {};
  return w.stringByEvaluatingJavaScriptFromString("document.body ? document.body.innerText : ''");
}

// The middle of the smallest element on an engine's page on screen whose rendered text, or
// its own text beside its children (a link with its date), is the whole text (a page's
// button or row named in a step), in window points.
bool findPageElement(const std::string& text, cg::Rect& where) {
  std::vector<std::pair<std::weak_ptr<ns::Object>, cg::Rect>> shown;
  forEachScreenText([](ui::View*, const std::string&, const cg::Rect&) { return true; },
                    [&](web::WebView* w, const cg::Rect& at) { shown.emplace_back(w->weak_from_this(), at); });
  const std::string script =
      "(function(t){var b=null,a=document.body?document.body.getElementsByTagName('*'):[];"
      "var own=function(e){var s='';for(var n=e.firstChild;n;n=n.nextSibling)if(n.nodeType===3)s+=n.textContent;"
      "return s.trim();};"
      "for(var i=0;i<a.length;i++){var e=a[i];if(String(e.innerText||'').trim()!==t&&own(e)!==t)continue;"
      "var r=e.getBoundingClientRect();if(r.width>0&&r.height>0&&(!b||r.width*r.height<=b.width*b.height))b=r;}"
      "return b?(b.left+b.width/2)+','+(b.top+b.height/2):'';})(" +
      ns::scriptStringLiteral(text) + ")";
  for (auto& [weak, at] : shown) {
    auto w = std::dynamic_pointer_cast<web::WebView>(weak.lock());
    if (!w || !w->window() || !w->html().empty() || w->isLoading()) continue;
    const std::string found = w->stringByEvaluatingJavaScriptFromString(script);
    double x = 0, y = 0;
    if (found.empty() || std::sscanf(found.c_str(), "%lf,%lf", &x, &y) != 2) continue;
    const cg::Rect view = w->convertRectToView(w->bounds(), nullptr);
    const cg::Point p(view.origin.x + x, view.origin.y + y);
    if (!at.contains(p)) continue;  // scrolled out of what shows
    where = cg::Rect(p.x - 0.5, p.y - 0.5, 1, 1);
    return true;
  }
  return false;
}

// The first web view on screen whose page shows text, or none. Held while the engine is
// asked: the main loop runs meanwhile, and a screen may go.
std::shared_ptr<web::WebView> findPageText(const std::string& text, cg::Rect& where) {
  std::vector<std::pair<std::weak_ptr<ns::Object>, cg::Rect>> shown;
  forEachScreenText([](ui::View*, const std::string&, const cg::Rect&) { return true; },
                    [&](web::WebView* w, const cg::Rect& at) { shown.emplace_back(w->weak_from_this(), at); });
  for (auto& [weak, at] : shown) {
    auto w = std::dynamic_pointer_cast<web::WebView>(weak.lock());
    if (w && w->window() && pageText(*w).find(text) != std::string::npos) {
      where = at;
      return w;
    }
  }
  return nullptr;
}

}  // namespace

bool kvxFindScreenText(const std::string& text, cg::Rect& where, bool whole) {
  bool found = false;
  forEachScreenText([&](ui::View*, const std::string& shown, const cg::Rect& at) {
    found = whole ? shown == text : shown.find(text) != std::string::npos;
    if (found) where = at;
    return !found;
  });
  return found;
}

namespace {
// A finite animation holds the screen until its end is delivered (what its completion does,
// a pushed-over screen going, a bar hiding, comes then, and under load well after its time
// is up); one that repeats for ever (a spinner) never ends, so waiting for it shows nothing
// more.
bool layerMoving(const ui::Layer& layer) {
  if (layer.hasAnimationsToEnd()) return true;
  for (const auto& sub : layer.sublayers())
    if (sub && layerMoving(*sub)) return true;
  return false;
}

// A view on screen under the view (hidden ones left out) not yet at rest: a web view
// loading its page, a scroll view gliding or bouncing back, a picker's wheel turning. Their
// motions run on timers, so the main queue is empty between their frames.
bool viewBusy(ui::View& v) {
  if (v.isHidden()) return false;
  if (auto* page = dynamic_cast<web::WebView*>(&v); page && page->isLoading()) return true;
  if (auto* scroll = dynamic_cast<ui::ScrollView*>(&v); scroll && (scroll->isDragging() || scroll->isDecelerating()))
    return true;
  if (auto* wheel = dynamic_cast<ui::DatePicker*>(&v); wheel && wheel->isMoving()) return true;
  if (auto* wheel = dynamic_cast<ui::PickerView*>(&v); wheel && wheel->isMoving()) return true;
  for (const auto& sub : v.subviews())
    if (sub && viewBusy(*sub)) return true;
  return false;
}

// The channels a screen asks for quotes and trades on (ones not made are not asked).
bool channelsWaiting() {
  for (int32_t bit : {1, 2, 4, 8, 0x20})
    if (auto ch = kvxMoblieStockComm::getInstance(bit); ch && ch->sendObjectCount() > 0) return true;
  return false;
}
}  // namespace

bool kvxScreenStill() {
  ui::runLayoutPass();
  if (gcd::drainMainQueue() > 0) return false;
  for (const auto& w : ui::Application::shared().windows())
    if (w && !w->isHidden() && (layerMoving(*w->layer()) || viewBusy(*w))) return false;
  // The news module forms its requests on a background queue before the HTTP client has
  // them: until its answer comes one counts there alone (a topic list's prices, which redraw
  // the rows a tap is landing on).
  return net::HttpClient::shared().runningCount() == 0 && ZNetwork::pendingRequests() == 0 && !channelsWaiting();
}

// --- headless ---------------------------------------------------------------------------

void kvxHeadlessPerformer::tap(cg::Point p) {
  // What a user taps has been drawn: charts that place their buttons while drawing (the
  // K-line chart's zoom, rights and indicator buttons) have them in place.
  ui::Application::shared().renderScreen();
  ui::TestDriver().tapAt(p);
  settle();
}

void kvxHeadlessPerformer::drag(cg::Point from, cg::Point to, double seconds) {
  ui::Application::shared().renderScreen();
  ui::TestDriver input;
  constexpr int kSteps = 10;
  // Each move is stamped with the moment a finger makes it: a busy main thread that reads them
  // late would otherwise see a slower drag, or a finger held still before it lifted, and the
  // list would glide less far than the same drag on a quiet machine.
  const double start = gcd::monotonicNow();
  auto t = input.touchDown(from, start);
  for (int i = 1; i <= kSteps; ++i) {
    // Real time passes between the moves: what the drag sets going runs meanwhile.
    runFor(seconds / kSteps);
    const double f = static_cast<double>(i) / kSteps;
    input.touchMove(t, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}, start + seconds * f);
  }
  input.touchUp(t, start + seconds);
  settle();
}

void kvxHeadlessPerformer::longPress(cg::Point p, double seconds) {
  ui::Application::shared().renderScreen();
  ui::TestDriver input;
  auto t = input.touchDown(p);
  runFor(seconds);
  input.touchUp(t);
  settle();
}

void kvxHeadlessPerformer::press(cg::Point p) {
  ui::Application::shared().renderScreen();
  if (held_) lift();
  held_ = ui::TestDriver().touchDown(p);
  heldAt_ = p;
  settle();
}

void kvxHeadlessPerformer::move(cg::Point to, double seconds) {
  if (!held_) return;
  ui::TestDriver input;
  auto t = std::static_pointer_cast<ui::Touch>(held_);
  constexpr int kSteps = 10;
  const cg::Point from = heldAt_;
  const double start = gcd::monotonicNow();
  for (int i = 1; i <= kSteps; ++i) {
    runFor(seconds / kSteps);
    const double f = static_cast<double>(i) / kSteps;
    input.touchMove(t, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}, start + seconds * f);
  }
  heldAt_ = to;
  settle();
}

void kvxHeadlessPerformer::lift() {
  if (!held_) return;
  ui::TestDriver().touchUp(std::static_pointer_cast<ui::Touch>(held_));
  held_.reset();
  settle();
}

void kvxHeadlessPerformer::wheel(cg::Point p, double steps) {
  ui::Application::shared().renderScreen();
  ui::Application::shared().sendScrollWheel(p, steps);
  settle();
}

namespace {
// The focus as the keyboard finds it in the window (an alert's field is in a window of its
// own), else the main window's first responder.
ui::View* focusedView(ui::Window* window) {
  if (auto* current = dynamic_cast<ui::View*>(ui::Responder::currentFirstResponder())) return current;
  ui::View* focused = nullptr;
  ui::TestDriver().forEachView(window, [&](ui::View* v) {
    if (!focused && v->isFirstResponder()) focused = v;
  });
  return focused;
}
}  // namespace

bool kvxKeyTakerShown() {
  for (const auto& w : ui::Application::shared().windows())
    if (w && !w->isHidden() && focusedView(w.get())) return true;
  return false;
}

void kvxHeadlessPerformer::type(const std::string& text) {
  if (!kvxKeyTakerShown()) gcd::runMainLoopUntil([] { return kvxKeyTakerShown(); }, std::chrono::seconds(5));
  if (auto* focused = focusedView(window_.get())) ui::TestDriver().type(focused, text);
  settle();
}

void kvxHeadlessPerformer::paste() {
  ui::pasteInto(focusedView(window_.get()));
  settle();
}

void kvxHeadlessPerformer::key(kvxAppStep::Key k) {
  using K = kvxAppStep::Key;
  const ui::EditKey edit = k == K::SelectAll ? ui::EditKey::SelectAll
                           : k == K::Copy    ? ui::EditKey::Copy
                           : k == K::Cut     ? ui::EditKey::Cut
                           : k == K::Paste   ? ui::EditKey::Paste
                                             : ui::EditKey::Delete;
  ui::performEditKey(focusedView(window_.get()), edit);
  settle();
}

void kvxHeadlessPerformer::wait(double seconds) {
  runFor(seconds);
  settle();
}

void kvxHeadlessPerformer::settleScreen(double capSeconds) {
  gcd::runMainLoopUntil([] { return kvxScreenStill(); },
                        std::chrono::milliseconds(static_cast<int64_t>(capSeconds * 1000)));
  settle();
}

bool kvxHeadlessPerformer::screenshot(const std::string& path) {
  settle();
  auto bmp = ui::Application::shared().renderScreen(scale_);
  return bmp && bmp->writePNG(path);
}

std::shared_ptr<cg::Image> kvxHeadlessPerformer::picture() {
  settle();
  auto bmp = ui::Application::shared().renderScreen(scale_);
  return bmp ? bmp->makeImage() : nullptr;
}
