// The wealth pages show the products the home's cards were built from (the app keeps the
// server's rows in the page value "PLWA_RXLC_PRODUCTS"), never a table of their own: a
// card's terms and its page's terms are the same.
(function () {
  "use strict";
  function products() {
    return kvx.ask("/reqlocal?PLWA_RXLC_PRODUCTS=").then(function (d) {
      var text = d.PLWA_RXLC_PRODUCTS;
      if (!text) throw new Error("暂无产品信息，请返回首页刷新后再试");
      var list = JSON.parse(text);
      if (!Array.isArray(list)) throw new Error("产品信息有误，请稍后再试");
      return list;
    });
  }
  function value(p, k) { return p[k] === undefined || p[k] === null || p[k] === "" ? "--" : String(p[k]); }
  function terms(p) {
    return [["产品名称", value(p, "product_name")], ["产品代码", value(p, "product_id")],
            ["近3个月收益率", value(p, "card_yield")], ["起购金额", value(p, "card_min")],
            ["风险等级", value(p, "card_risk")]];
  }
  // A product page: the product its address names.
  function detail(box) {
    var id = kvx.arg("productId"), name = kvx.arg("productNm");
    if (name) { document.title = name; document.getElementById("name").textContent = name; }
    products().then(function (list) {
      var p = list.filter(function (x) { return String(x.product_id) === id; })[0];
      if (!p) { kvx.note(box, "未找到产品" + (name || id) + "，请返回首页刷新后再试", "empty"); return; }
      document.title = value(p, "product_name");
      document.getElementById("name").textContent = value(p, "product_name");
      kvx.fill(box.id, terms(p), function (t) { return kvx.line(t[0], t[1]); });
    }).catch(function (e) { kvx.note(box, e.message, "error"); });
  }
  // The list page: every product on sale, each opening its own page.
  function list(box) {
    products().then(function (rows) {
      if (!rows.length) { kvx.note(box, "暂无在售的理财产品", "empty"); return; }
      kvx.fill(box.id, rows, function (p) {
        var li = kvx.el("li"), a = kvx.el("a");
        if (p.page_url) a.href = p.page_url;
        a.appendChild(kvx.el("span", "kvx-title", value(p, "product_name") + "（" + value(p, "product_id") + "）"));
        a.appendChild(kvx.el("span", "kvx-meta", "近3个月收益率 " + value(p, "card_yield") + "　" + value(p, "card_min") +
                                                    "　" + value(p, "card_risk")));
        li.appendChild(a);
        return li;
      });
    }).catch(function (e) { kvx.note(box, e.message, "error"); });
  }
  window.kvxWealth = { detail: detail, list: list };
})();
