// The information pages: a column's headlines (body data-column) or one article (body
// data-article), read from the demo server through the local server's channel route.
(function () {
  var LIST = "/reqxml?Action=34101", ARTICLE = "/reqxml?Action=34102";
  function query(route, fields) {
    var q = route;
    for (var k in fields) q += "&" + k + "=" + encodeURIComponent(fields[k]);
    return kvxFetch(q, { credentials: "same-origin" }).then(function (r) { return r.json(); });
  }
  function failed(d) {
    return !d || (d.ERRORNO !== undefined && d.ERRORNO !== "0" && d.ERRORNO !== 0);
  }
  // The server's own answer that it has no such article; any other failure (the channel or
  // the server gone) is not the article's absence.
  var NO_ARTICLE = "-34102", LOAD_FAILED = "加载失败,请稍后再尝试刷新";
  function el(tag, cls, text) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function meta(time, source) {
    var m = el("span", "zx-meta");
    m.appendChild(el("span", "", time.length > 11 ? time.slice(5) : time));
    m.appendChild(el("span", "", source));
    return m;
  }
  function note(box, text, state) {
    box.textContent = "";
    box.appendChild(el("li", "zx-note", text));
    box.setAttribute("data-state", state);
  }
  function showList(column) {
    var box = document.getElementById("zx-list");
    query(LIST, { column: column, count: 20 }).then(function (d) {
      if (failed(d)) return note(box, LOAD_FAILED, "error");
      var rows = d.GRID0 || [];
      box.textContent = "";
      for (var i = 1; i < rows.length; ++i) {
        var c = String(rows[i]).split("|");
        if (c.length < 4) continue;
        var a = el("a");
        a.href = "zx_article.html?id=" + encodeURIComponent(c[0]);
        a.appendChild(el("span", "zx-title", c[1]));
        a.appendChild(meta(c[2], c[3]));
        var li = el("li");
        li.appendChild(a);
        box.appendChild(li);
      }
      if (!box.firstChild) return note(box, "暂无资讯", "empty");
      box.setAttribute("data-state", "filled");
    }).catch(function () { note(box, LOAD_FAILED, "error"); });
  }
  // An article is opened from a column and lies over the column's page: going back closes it.
  var CLOSE = "http://action:1964/?";
  function backBar() {
    if (document.getElementById("zx-back")) return;
    var bar = el("div", "zx-bar");
    var back = el("a", "zx-back", "‹ 返回");
    back.id = "zx-back";
    back.href = CLOSE;
    bar.appendChild(back);
    document.body.insertBefore(bar, document.body.firstChild);
  }
  // The securities an article names ("code,name;code,name"): a chip each, whose tap opens
  // its quote page (the web view takes the stock link, the article stays).
  function stocks(box, text) {
    var list = text.split(";").filter(function (s) { return s.indexOf(",") > 0; });
    if (!list.length) return;
    var wrap = el("div", "zx-stocks");
    wrap.appendChild(el("span", "zx-stocks-head", "相关股票"));
    list.forEach(function (s) {
      var code = s.slice(0, s.indexOf(",")), name = s.slice(s.indexOf(",") + 1);
      var chip = el("a", "zx-stock", name + " " + code);
      chip.href = "http://stock:" + encodeURIComponent(code);
      wrap.appendChild(chip);
    });
    box.appendChild(wrap);
  }
  function articleNote(box, text) {
    box.textContent = "";
    box.appendChild(el("p", "zx-note", text));
    box.setAttribute("data-state", "error");
  }
  function showArticle() {
    backBar();
    var box = document.getElementById("zx-article");
    var id = new URLSearchParams(location.search).get("id") || "";
    query(ARTICLE, { id: id }).then(function (d) {
      if (failed(d)) return articleNote(box, d && String(d.ERRORNO) === NO_ARTICLE ? "没有找到这篇资讯" : LOAD_FAILED);
      document.title = d.TITLE;
      box.textContent = "";
      box.appendChild(el("h1", "", d.TITLE));
      box.appendChild(meta(d.TIME, d.SOURCE));
      String(d.CONTENT || "").split("\n").forEach(function (p) { if (p) box.appendChild(el("p", "", p)); });
      stocks(box, String(d.STOCKS || ""));
      box.setAttribute("data-state", "filled");
    }).catch(function () { articleNote(box, LOAD_FAILED); });
  }
  var column = document.body.getAttribute("data-column");
  var load = column ? function () { showList(column); } : showArticle;
  // The screen calls this when it is shown again: a column reloads its headlines; an article
  // stays as it was left (back from a stock it names is back to the article), its 返回 closes
  // it; one that failed to load asks again.
  window.GoBackOnLoad = column ? load : function () {
    var box = document.getElementById("zx-article");
    if (box.getAttribute("data-state") === "error" && box.textContent === LOAD_FAILED) load();
  };
  load();
})();
