// The investment express: the research column's picks and today's headlines from the demo
// server; the inbox marks what was opened; the favourites are kept on this device.
(function () {
  "use strict";
  // A headline row: [id, title, time, source].
  function headlines(column, count) {
    return kvx.ask(kvx.NEWS, { column: column, count: count }).then(kvx.rows).then(function (rows) {
      return rows.filter(function (c) { return c.length >= 4; });
    });
  }
  function starred() { return kvx.kept("tzkd.collect", []); }
  function isStarred(id) { return starred().some(function (x) { return x[0] === id; }); }
  function toggle(c) {
    var list = starred().filter(function (x) { return x[0] !== c[0]; });
    if (list.length === starred().length) list.unshift(c);
    kvx.keep("tzkd.collect", list);
  }
  function readMarks() { return kvx.kept("tzkd.read", {}); }
  function row(c, options) {
    var li = kvx.el("li");
    var a = kvx.el("a", "kvx-go");
    a.href = "/zx/zx_article.html?id=" + encodeURIComponent(c[0]);
    a.addEventListener("click", function () {
      var r = readMarks();
      r[c[0]] = 1;
      kvx.keep("tzkd.read", r);
    });
    a.appendChild(kvx.el("span", "kvx-title", c[1]));
    var meta = kvx.el("span", "kvx-meta");
    meta.appendChild(kvx.el("span", "", c[2].length > 11 ? c[2].slice(5) : c[2]));
    meta.appendChild(kvx.el("span", "", c[3]));
    a.appendChild(meta);
    li.appendChild(a);
    if (options.unread && !readMarks()[c[0]]) li.classList.add("kvx-unread");
    if (options.star) {
      a.style.paddingRight = "28px";
      var s = kvx.el("button", "kvx-star" + (isStarred(c[0]) ? " kvx-on" : ""), isStarred(c[0]) ? "★" : "☆");
      s.type = "button";
      s.setAttribute("aria-label", "收藏");
      s.addEventListener("click", function (e) {
        e.preventDefault();
        toggle(c);
        s.classList.toggle("kvx-on", isStarred(c[0]));
        s.textContent = isStarred(c[0]) ? "★" : "☆";
      });
      li.appendChild(s);
    }
    return li;
  }
  function show(id, load, options, empty) {
    var box = document.getElementById(id);
    return load().then(function (list) {
      box.textContent = "";
      list.forEach(function (c) { box.appendChild(row(c, options)); });
      if (!box.firstChild) return kvx.note(box, empty, "empty");
      box.setAttribute("data-state", "filled");
    }).catch(function (e) { kvx.note(box, e.message || "暂时无法获取资讯", "error"); });
  }
  var panels = {
    main: function () { return show("tz-main", function () { return headlines("gsyj", 20); }, { star: true }, "今日暂无精选"); },
    inbox: function () {
      return show("tz-inbox", function () {
        return Promise.all([headlines("zxg", 10), headlines("jrtt", 5)]).then(function (a) { return a[0].concat(a[1]); });
      }, { unread: true }, "收件箱中没有消息");
    },
    collect: function () {
      return show("tz-collect", function () { return Promise.resolve(starred()); }, { star: true },
                  "还没有收藏的资讯，在\u201c投资快递\u201d点 ☆ 收藏");
    }
  };
  var current = "";
  kvx.tabs(kvx.arg("tab") || "main", function (name) { current = name; panels[name](); });
  // Back from an article: the shown tab again (read marks, favourites).
  window.GoBackOnLoad = function () { if (current) panels[current](); };
})();
