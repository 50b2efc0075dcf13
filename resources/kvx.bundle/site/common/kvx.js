// The pages' one way to the local server: reads (GET) and router taps (one POST a tap),
// answers checked the same way everywhere, and the small page helpers the service pages
// share. Every route request of these pages goes through ask() or act().
(function () {
  "use strict";

  function address(route, fields) {
    var q = route;
    for (var k in fields || {}) q += "&" + k + "=" + encodeURIComponent(fields[k]);
    return q;
  }
  function send(route, fields, init) {
    init.credentials = "same-origin";
    // Answers change with the login and the market: never one kept from before.
    init.cache = "no-store";
    // The app's fetch: it adds the page secret the routes ask for (on this page's own origin only).
    return kvxFetch(address(route, fields), init);
  }
  // A read: the answer's object; its error, when it has one, becomes the rejection.
  function ask(route, fields) {
    return send(route, fields, {}).then(function (r) {
      if (!r.ok) throw new Error("服务暂不可用，请稍后再试");
      return r.json();
    }).then(function (d) {
      if (!d || typeof d !== "object") throw new Error("服务暂不可用，请稍后再试");
      var no = parseInt(d.ERRORNO, 10);
      // A failure without words is told in the app's words, never as its bare number.
      if (no < 0) throw new Error(d.ERRORMESSAGE || "查询失败，请稍后重试");
      return d;
    });
  }
  // A tap that opens a screen: the router does the rest.
  function act(route, fields) {
    return send(route, fields, { method: "POST", body: "" });
  }
  // The app's page values: the trade login, its fund account for requests and, to show, the
  // account masked by the app (one mask on every screen, native or page).
  function login() {
    return ask("/reqlocal?jyloginflag=&fund_account=&kvxmaskedfundaccount=").then(function (d) {
      var out = {};
      for (var k in d) out[k.toLowerCase()] = d[k];
      return { in: out.jyloginflag === "2" && !!out.fund_account, account: out.fund_account || "",
               masked: out.kvxmaskedfundaccount || "" };
    });
  }
  // The rows of a list answer (GRID0, header row first) as arrays of cells.
  function rows(d) {
    var out = [], g = d.GRID0 || [];
    for (var i = 1; i < g.length; ++i) out.push(String(g[i]).split("|"));
    return out;
  }
  function el(tag, cls, text) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }
  // A list box's state for the screen and the tests: "", "filled", "empty", "out" (needs the
  // trade login) or "error".
  function note(box, text, state) {
    box.textContent = "";
    box.appendChild(el("li", "kvx-note", text));
    box.setAttribute("data-state", state);
  }
  // A list box filled with a row a value, and its state.
  function fill(id, list, make) {
    var box = document.getElementById(id);
    box.textContent = "";
    list.forEach(function (x) { box.appendChild(make(x)); });
    box.setAttribute("data-state", list.length ? "filled" : "empty");
    return box;
  }
  // A row of a label over its value.
  function line(label, value, cls) {
    var li = el("li");
    li.appendChild(el("span", "kvx-meta", label));
    li.appendChild(el("span", "kvx-title" + (cls ? " " + cls : ""), value));
    return li;
  }
  // The header row of a list answer.
  function columns(d) {
    var g = d.GRID0 || [];
    return g.length ? String(g[0]).split("|") : [];
  }
  // Taps on elements with data-action: one request each, never a navigation.
  document.addEventListener("click", function (e) {
    var a = e.target.closest && e.target.closest("[data-action]");
    if (!a) return;
    e.preventDefault();
    act(a.getAttribute("data-action"));
  });
  // A page argument; a placeholder the app left unfilled ("%@") counts as none.
  function arg(name) {
    var v = new URLSearchParams(location.search).get(name) || "";
    return v.indexOf("%@") >= 0 ? "" : v;
  }
  // Tabs: elements with data-tab switch the panels with the same data-panel.
  function tabs(first, onShow) {
    function show(name) {
      var ts = document.querySelectorAll("[data-tab]");
      for (var i = 0; i < ts.length; ++i) ts[i].classList.toggle("kvx-on", ts[i].getAttribute("data-tab") === name);
      var ps = document.querySelectorAll("[data-panel]");
      for (var j = 0; j < ps.length; ++j) ps[j].hidden = ps[j].getAttribute("data-panel") !== name;
      if (onShow) onShow(name);
    }
    document.addEventListener("click", function (e) {
      var t = e.target.closest && e.target.closest("[data-tab]");
      if (t) show(t.getAttribute("data-tab"));
    });
    show(document.querySelector('[data-tab="' + first + '"]') ? first : document.querySelector("[data-tab]").getAttribute("data-tab"));
    return show;
  }
  // What the page keeps on this device (favourites, questions, read marks).
  function kept(name, fallback) {
    try { return JSON.parse(localStorage.getItem("kvx." + name)) || fallback; } catch (e) { return fallback; }
  }
  function keep(name, value) {
    try { localStorage.setItem("kvx." + name, JSON.stringify(value)); } catch (e) { /* private mode: kept for now only */ }
  }
  window.kvx = { ask: ask, act: act, login: login, rows: rows, columns: columns, el: el, note: note,
                 fill: fill, line: line, arg: arg, tabs: tabs, kept: kept, keep: keep, NEWS: "/reqxml?Action=34101" };
})();
