// The trade pages: the positions and the open orders of the logged-in account, read from the
// trade server through the local server's channel route (answers come with upper-case keys
// and their list in GRID0, header row first), and the withdraw of an order. The body says
// which page it is: data-kind "pt" (ordinary), "fjjj" (graded funds, on the ordinary
// account), "xy" (credit), "gz" (the transfer system), "hk" (Hong Kong connect) or "ggqq"
// (options, on the options account); data-page "chicang" or "withdraw"
// (the strips under an order form) or "chicang_detail" or "withdraw_detail" (whole pages).
// A position tapped on a form's strip goes back to that form: the page's "type" names the
// form, which the router opens again with the code.
(function () {
  "use strict";

  // Every route is written out whole: the site's link check reads them.
  var KINDS = {
    pt: {
      funds: "/reqxml?Action=116&tokentype=0",
      positions: "/reqxml?Action=117&tokentype=0",
      open: "/reqxml?Action=152&tokentype=0",
      today: "/reqxml?Action=113&tokentype=0",
      withdraw: "/reqxml?Action=120&tokentype=0",
      forms: { "0": "/reqaction?action=12310", "1": "/reqaction?action=12311" },
      buy: "/reqaction?action=12310",
      sell: "/reqaction?action=12311",
      markets: /^(SH|SZ)/,
      scope: "沪深"
    },
    fjjj: {
      funds: "/reqxml?Action=116&tokentype=0",
      positions: "/reqxml?Action=117&tokentype=0",
      open: "/reqxml?Action=152&tokentype=0",
      today: "/reqxml?Action=113&tokentype=0",
      withdraw: "/reqxml?Action=120&tokentype=0",
      forms: { "0": "/reqaction?action=12770", "1": "/reqaction?action=12771" },
      buy: "/reqaction?action=12770",
      sell: "/reqaction?action=12771",
      markets: /^(SH|SZ)/,
      scope: "沪深"
    },
    xy: {
      funds: "/reqxml?Action=402&tokentype=1",
      positions: "/reqxml?Action=403&tokentype=1",
      open: "/reqxml?Action=404&tokentype=1",
      today: "/reqxml?Action=404&tokentype=1",
      withdraw: "/reqxml?Action=401&tokentype=1",
      // The credit forms by the kind they were opened with; the return forms too.
      forms: {
        "15010": "/reqaction?action=15010", "15011": "/reqaction?action=15011",
        "15012": "/reqaction?action=15012", "15013": "/reqaction?action=15013",
        "15014": "/reqaction?action=15014", "15015": "/reqaction?action=15015",
        "3922": "/reqaction?action=3922", "3923": "/reqaction?action=3923",
        "3924": "/reqaction?action=3924", "3925": "/reqaction?action=3925",
        "3926": "/reqaction?action=3926", "3927": "/reqaction?action=3927"
      },
      buy: "/reqaction?action=15010",
      sell: "/reqaction?action=15011",
      markets: /^(SH|SZ)/,
      scope: "沪深"
    },
    gz: {
      funds: "/reqxml?Action=116&tokentype=0",
      positions: "/reqxml?Action=117&tokentype=0",
      open: "/reqxml?Action=152&tokentype=0",
      today: "/reqxml?Action=113&tokentype=0",
      withdraw: "/reqxml?Action=120&tokentype=0",
      // The transfer-system forms by the message they were opened with.
      forms: {
        "13010": "/reqaction?action=13010", "13011": "/reqaction?action=13011",
        "13012": "/reqaction?action=13012", "13013": "/reqaction?action=13013",
        "13014": "/reqaction?action=13014", "13015": "/reqaction?action=13015",
        "13016": "/reqaction?action=13016", "13017": "/reqaction?action=13017"
      },
      buy: "/reqaction?action=13012",
      sell: "/reqaction?action=13013",
      markets: /^SB/,
      scope: "股转"
    },
    hk: {
      positions: "/reqxml?Action=5106&tokentype=0",
      open: "/reqxml?Action=152&tokentype=0",
      today: "/reqxml?Action=113&tokentype=0",
      withdraw: "/reqxml?Action=120&tokentype=0",
      forms: { "16010": "/reqaction?action=16010", "16011": "/reqaction?action=16011",
               "16016": "/reqaction?action=16016" },
      buy: "/reqaction?action=16010",
      sell: "/reqaction?action=16011",
      markets: /^HK/,
      scope: "港股通",
      unpriced: true
    },
    // Options: every side the options account holds, asked with its token; a tapped
    // contract goes back to the form with its code.
    ggqq: {
      positions: "/reqxml?Action=5410&tokentype=8",
      forms: {
        "17609": "/reqaction?action=17609", "17610": "/reqaction?action=17610",
        "17611": "/reqaction?action=17611", "17612": "/reqaction?action=17612",
        "17613": "/reqaction?action=17613", "17616": "/reqaction?action=17616",
        "17617": "/reqaction?action=17617", "17618": "/reqaction?action=17618",
        "17619": "/reqaction?action=17619"
      },
      buy: "/reqaction?action=17611",
      sell: "/reqaction?action=17613",
      markets: /./,
      codeKey: "optioncode"
    }
  };

  var body = document.body;
  var kind = KINDS[body.getAttribute("data-kind")] || KINDS.pt;
  var page = body.getAttribute("data-page") || "chicang";
  var args = new URLSearchParams(location.search);
  // The form under which the strip lies; without one (a tab of its own) a tap sells.
  var form = kind.forms[args.get("type") || ""] || kind.sell;
  var picked = "";  // the position last tapped on the strip, marked again after a reload

  // --- the bridge ---

  function fields(route, extra) {
    var q = route;
    for (var k in extra) q += "&" + k + "=" + encodeURIComponent(extra[k]);
    return q;
  }
  // Reads: GET. The answer's error, when it has one, becomes the rejection.
  function ask(route, extra) {
    return answerOf(kvxFetch(fields(route, extra), { credentials: "same-origin" }));
  }
  // A change (the withdraw): a POST of the page's own origin, its fields in the address.
  function change(route, extra) {
    return answerOf(kvxFetch(fields(route, extra), { method: "POST", credentials: "same-origin", body: "" }));
  }
  function answerOf(request) {
    return request.then(function (r) {
      if (!r.ok) throw new Error("交易服务暂不可用");
      return r.json();
    }).then(function (d) {
      if (!d || typeof d !== "object") throw new Error("交易服务暂不可用");
      var no = parseInt(d.ERRORNO, 10);
      // A failure without words is told in the app's words, never as its bare number.
      if (no < 0) {
        var e = new Error(d.ERRORMESSAGE || "查询失败，请稍后重试");
        e.no = no;
        throw e;
      }
      return d;
    });
  }
  // One tap, one request: the router opens the screen.
  function act(route, extra) {
    kvxFetch(fields(route, extra || {}), { method: "POST", credentials: "same-origin", body: "" });
  }

  // --- the answers ---

  // The rows of the answer's list as objects, a column found by its index field or else by
  // its title.
  function table(d, columns) {
    var rows = d.GRID0 || [];
    if (!rows.length) return [];
    var head = String(rows[0]).split("|");
    var at = {};
    for (var name in columns) {
      var c = columns[name], i = -1;
      if (c.index && d[c.index] !== undefined && d[c.index] !== "") i = parseInt(d[c.index], 10);
      for (var t = 0; i < 0 && c.titles && t < c.titles.length; ++t) i = head.indexOf(c.titles[t]);
      at[name] = i;
    }
    var out = [];
    for (var r = 1; r < rows.length; ++r) {
      var cells = String(rows[r]).split("|");
      if (cells.length < 2) continue;
      var o = {};
      for (var n in at) o[n] = at[n] >= 0 && at[n] < cells.length ? cells[at[n]] : "";
      out.push(o);
    }
    return out;
  }
  var POSITION = {
    code: { index: "STOCKCODEINDEX", titles: ["证券代码", "合约代码"] },
    name: { index: "STOCKNAMEINDEX", titles: ["证券名称", "合约名称"] },
    side: { titles: ["持仓类别"] },
    unit: { titles: ["合约单位"] },
    quantity: { index: "STOCKNUMINDEX", titles: ["股票余额", "持仓数量"] },
    usable: { titles: ["可卖数量", "可用数量"] },
    cost: { index: "KEEPINDEX", titles: ["成本价"] },
    last: { titles: ["最新价"] },
    profit: { index: "YKINDEX", titles: ["浮动盈亏"] },
    account: { index: "ACCOUNTINDEX", titles: ["股东账号"] },
    type: { index: "MARKETINDEX", titles: ["账户类型"] }
  };
  var ORDER = {
    id: { index: "CONTACTINDEX", titles: ["合同号", "委托编号"] },
    code: { index: "STOCKCODEINDEX", titles: ["证券代码"] },
    name: { index: "STOCKNAMEINDEX", titles: ["证券名称"] },
    sideText: { titles: ["买卖"] },
    side: { index: "DIRECTIONINDEX", titles: ["买卖标志"] },
    price: { titles: ["委托价格"] },
    volume: { index: "VOLUMEINDEX", titles: ["委托数量"] },
    status: { titles: ["状态"] },
    draw: { index: "DRAWINDEX", titles: ["可撤"] },
    account: { index: "ACCOUNTINDEX", titles: ["股东账号"] },
    type: { index: "MARKETINDEX", titles: ["账户类型"] }
  };
  function ofThisKind(o) { return !o.type || kind.markets.test(o.type); }
  function isOpen(o) {
    if (o.draw !== "") return o.draw === "1";
    return ["已成", "已撤", "废单", "部撤"].indexOf(o.status) < 0;
  }
  function number(text) {
    var v = parseFloat(text);
    return isFinite(v) ? v : NaN;
  }
  function money(v) {
    if (!isFinite(v)) return "--";
    var s = Math.abs(v).toFixed(2).split(".");
    s[0] = s[0].replace(/\B(?=(\d{3})+(?!\d))/g, ",");
    return (v < 0 ? "-" : "") + s.join(".");
  }
  function signed(v) { return isFinite(v) && v > 0 ? "+" + money(v) : money(v); }
  function tone(v) { return !isFinite(v) || v === 0 ? "" : v > 0 ? "tr-up" : "tr-down"; }
  function price(text) {
    var v = number(text);
    // Two decimals, or the three of a fund or the four of an option as the list gives them.
    var d = text.indexOf(".") >= 0 ? text.split(".")[1].length : 2;
    return isFinite(v) ? v.toFixed(d === 3 || d === 4 ? d : 2) : "--";
  }
  // What a holding is worth and has made, from the list's own columns.
  function worth(p) {
    var q = number(p.quantity), last = number(p.last), cost = number(p.cost);
    var unit = number(p.unit);
    p.value = q * last * (isFinite(unit) && unit > 0 ? unit : 1);
    p.gain = number(p.profit);
    if (!isFinite(p.gain) && isFinite(cost)) p.gain = (last - cost) * q * (isFinite(unit) && unit > 0 ? unit : 1);
    // The rate of what was made on what was paid (a short option position gains as it falls).
    var paid = cost * q * (isFinite(unit) && unit > 0 ? unit : 1);
    p.rate = isFinite(p.gain) && isFinite(paid) && paid > 0 ? p.gain / paid * 100
           : isFinite(cost) && cost > 0 && isFinite(last) ? (last - cost) / cost * 100 : NaN;
    return p;
  }
  function sideOf(o) {
    var buy = o.side ? o.side.charAt(0).toUpperCase() === "B" || o.side === "0" : o.sideText.indexOf("买") >= 0;
    return { buy: buy, text: o.sideText || (buy ? "买入" : "卖出") };
  }

  // --- drawing ---

  function el(tag, cls, text) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function cell(top, bottom, topClass, bottomClass) {
    var td = el("td");
    td.appendChild(el("b", topClass || "", top));
    if (bottom !== undefined) td.appendChild(el("i", bottomClass || "", bottom));
    return td;
  }
  function pair(label, value, cls) {
    var d = el("div");
    d.appendChild(el("span", "", label));
    d.appendChild(el("b", cls || "", value));
    return d;
  }
  function note(box, text, state) {
    box.textContent = "";
    var n;
    if (box.tagName === "TBODY") {
      n = el("tr");
      var td = el("td", "tr-note", text);
      td.colSpan = 4;
      n.appendChild(td);
    } else {
      n = el("li", "tr-note", text);
    }
    box.appendChild(n);
    box.setAttribute("data-state", state);
  }
  function say(text, state) {
    var m = document.getElementById("tr-msg");
    if (!m) return;
    m.textContent = text;
    m.setAttribute("data-state", state);
  }
  function summary(text, state) {
    var s = document.getElementById("tr-sum");
    if (!s) return;
    s.textContent = text;
    s.setAttribute("data-state", state);
  }
  function titleOf(o) { return o.name ? o.name : o.code; }
  var ACCOUNT_TYPES = { SHACCOUNT: "沪A", SZACCOUNT: "深A", SHBACCOUNT: "沪B", SZBACCOUNT: "深B",
                        HKACCOUNT: "沪港通", HKSZACCOUNT: "深港通", SBACCOUNT: "股转" };
  function accountType(t) { return ACCOUNT_TYPES[t] || t || "--"; }
  // Under the name the code; a row that has only its code shows its market there.
  function subtitleOf(o) {
    if (o.side) return o.code + " " + o.side;
    return o.name ? o.code : o.type ? accountType(o.type) : "";
  }
  // The form's start value that carries the tapped code.
  function codeArgs(code) {
    var a = {};
    a[kind.codeKey || "stockcode"] = code;
    return a;
  }

  // --- positions ---

  function loadPositions() {
    var box = document.getElementById("tr-list");
    var funds = kind.funds ? ask(kind.funds).catch(function () { return null; }) : Promise.resolve(null);
    return Promise.all([ask(kind.positions, { StartPos: 0, MaxCount: 100 }), funds]).then(function (got) {
      var all = table(got[0], POSITION);
      var list = all.filter(ofThisKind).map(worth);
      showFunds(got[1], list, all.length);
      if (!list.length) return note(box, "暂无持仓", "empty");
      box.textContent = "";
      var opened = args.get("code");
      list.forEach(function (p) {
        box.appendChild(page === "chicang" ? positionRow(p) : positionCard(p, p.code === opened));
      });
      box.setAttribute("data-state", "filled");
    }).catch(function (e) {
      summary("持仓", "error");
      note(box, e.message || "查询失败", "error");
      again(e);
    });
  }
  // The strip counts what it lists: this kind's holdings by their market, and the account's
  // when it holds more (the 持仓 tab lists every market).
  function showFunds(d, list, held) {
    var value = 0, gain = 0, priced = false;
    list.forEach(function (p) {
      if (isFinite(p.value)) { value += p.value; priced = true; }
      if (isFinite(p.gain)) gain += p.gain;
    });
    var f = d ? table(d, { balance: { titles: ["资金余额"] }, usable: { titles: ["可用资金"] },
                           debt: { titles: ["融资负债"] }, ratio: { titles: ["维持担保比例"] } })[0] : null;
    if (page === "chicang") {
      var text = (kind.scope ? kind.scope + " " : "持仓 ") + list.length + " 只";
      if (held > list.length) text += "(共" + held + ")";
      if (priced) text += " · 市值 " + money(value) + " · 盈亏 " + signed(gain);
      return summary(text, "filled");
    }
    var card = document.getElementById("tr-funds");
    if (!card) return;
    card.textContent = "";
    var balance = f ? number(f.balance) : NaN;
    card.appendChild(el("h1", "", f ? "总资产（元）" : "持仓市值"));
    card.appendChild(el("div", "tr-big", f ? money(balance + (priced ? value : 0)) : priced ? money(value) : "--"));
    var g = el("div", "tr-grid");
    g.appendChild(pair("总市值", priced ? money(value) : "--"));
    g.appendChild(pair("浮动盈亏", priced ? signed(gain) : "--"));
    if (f) g.appendChild(pair("可用资金", money(number(f.usable))));
    if (f && f.debt !== "") g.appendChild(pair("融资负债", money(number(f.debt))));
    if (f && f.ratio !== "") g.appendChild(pair("维持担保比例", f.ratio));
    card.appendChild(g);
    card.setAttribute("data-state", "filled");
  }
  function mark(tr) {
    var was = document.querySelector(".tr-picked");
    if (was) was.classList.remove("tr-picked");
    tr.classList.add("tr-picked");
  }
  // On a form's strip: a tap fills the form above with the code.
  function positionRow(p) {
    var tr = el("tr", p.code === picked ? "tr-picked" : "");
    tr.setAttribute("data-code", p.code);
    tr.appendChild(cell(titleOf(p), subtitleOf(p)));
    tr.appendChild(cell(p.quantity, p.usable || p.quantity));
    if (kind.unpriced) {
      // The connect holdings come without cost or price: the account they lie in instead.
      tr.appendChild(cell(p.account || "--", p.type ? accountType(p.type) : undefined));
    } else {
      tr.appendChild(cell(p.cost ? price(p.cost) : "--", p.last ? price(p.last) : "--"));
      tr.appendChild(cell(signed(p.gain), isFinite(p.rate) ? p.rate.toFixed(2) + "%" : "--", tone(p.gain), tone(p.gain)));
    }
    tr.addEventListener("click", function () {
      mark(tr);
      picked = p.code;
      act(form, codeArgs(p.code));
    });
    return tr;
  }
  // On the whole page: a tap opens the holding's details and its buy and sell.
  function positionCard(p, open) {
    var li = el("li", open ? "tr-open" : "");
    li.setAttribute("data-code", p.code);
    var head = el("div", "tr-head");
    head.appendChild(el("b", "", titleOf(p)));
    head.appendChild(el("i", "", subtitleOf(p)));
    head.appendChild(el("em", tone(p.gain), signed(p.gain)));
    li.appendChild(head);
    var g = el("div", "tr-grid");
    g.appendChild(pair("持仓", p.quantity));
    g.appendChild(pair("可用", p.usable || p.quantity));
    g.appendChild(pair("市值", money(p.value)));
    g.appendChild(pair("成本价", p.cost ? price(p.cost) : "--"));
    g.appendChild(pair("最新价", p.last ? price(p.last) : "--"));
    g.appendChild(pair("盈亏比例", isFinite(p.rate) ? p.rate.toFixed(2) + "%" : "--", tone(p.gain)));
    li.appendChild(g);
    var more = el("div", "tr-more-info");
    var g2 = el("div", "tr-grid");
    g2.appendChild(pair("股东账号", p.account || "--"));
    g2.appendChild(pair("账户类型", accountType(p.type)));
    more.appendChild(g2);
    var acts = el("div", "tr-acts");
    var buy = el("a", "tr-buy", "买入"), sell = el("a", "tr-sell", "卖出");
    buy.setAttribute("role", "button");
    sell.setAttribute("role", "button");
    buy.addEventListener("click", function (e) { e.stopPropagation(); act(kind.buy, codeArgs(p.code)); });
    sell.addEventListener("click", function (e) { e.stopPropagation(); act(kind.sell, codeArgs(p.code)); });
    acts.appendChild(buy);
    acts.appendChild(sell);
    more.appendChild(acts);
    li.appendChild(more);
    li.addEventListener("click", function () { li.classList.toggle("tr-open"); });
    return li;
  }

  // --- orders ---

  function loadOrders() {
    var box = document.getElementById("tr-list");
    var route = page === "withdraw" ? kind.open : kind.today;
    return ask(route, { StartPos: 0, MaxCount: 100 }).then(function (d) {
      var list = table(d, ORDER).filter(ofThisKind);
      if (page === "withdraw") list = list.filter(isOpen);
      var open = list.filter(isOpen).length;
      summary(page === "withdraw" ? "可撤委托 " + open + " 笔" : "当日委托 " + list.length + " 笔，可撤 " + open + " 笔",
              "filled");
      if (!list.length) return note(box, page === "withdraw" ? "暂无可撤委托" : "今日暂无委托", "empty");
      box.textContent = "";
      list.forEach(function (o) { box.appendChild(page === "withdraw" ? orderRow(o) : orderCard(o)); });
      box.setAttribute("data-state", "filled");
    }).catch(function (e) {
      summary("委托", "error");
      note(box, e.message || "查询失败", "error");
      again(e);
    });
  }
  function withdrawButton(o, cls) {
    var b = el("a", cls, "撤单");
    b.setAttribute("role", "button");
    b.addEventListener("click", function (e) {
      e.stopPropagation();
      if (b.getAttribute("aria-disabled") !== "true") confirmWithdraw(o, b);
    });
    return b;
  }
  function orderRow(o) {
    var tr = el("tr");
    tr.setAttribute("data-id", o.id);
    var s = sideOf(o);
    tr.appendChild(cell(titleOf(o), subtitleOf(o)));
    tr.appendChild(cell(s.text, o.status, s.buy ? "tr-up" : "tr-down"));
    tr.appendChild(cell(price(o.price), o.volume));
    var td = el("td", "tr-act");
    td.appendChild(withdrawButton(o, "tr-w"));
    tr.appendChild(td);
    tr.addEventListener("click", function () { mark(tr); });
    return tr;
  }
  function orderCard(o) {
    var li = el("li");
    li.setAttribute("data-id", o.id);
    var s = sideOf(o);
    var head = el("div", "tr-head");
    head.appendChild(el("b", "", titleOf(o)));
    head.appendChild(el("i", "", subtitleOf(o)));
    head.appendChild(el("em", s.buy ? "tr-up" : "tr-down", s.text));
    li.appendChild(head);
    var g = el("div", "tr-grid");
    g.appendChild(pair("委托价格", price(o.price)));
    g.appendChild(pair("委托数量", o.volume));
    g.appendChild(pair("状态", o.status || "--"));
    li.appendChild(g);
    var more = el("div", "tr-more-info");
    var g2 = el("div", "tr-grid");
    g2.appendChild(pair("合同号", o.id));
    g2.appendChild(pair("股东账号", o.account || "--"));
    g2.appendChild(pair("账户类型", accountType(o.type)));
    more.appendChild(g2);
    if (isOpen(o)) {
      var acts = el("div", "tr-acts");
      acts.appendChild(withdrawButton(o, "tr-cancel"));
      more.appendChild(acts);
    }
    li.appendChild(more);
    li.addEventListener("click", function () { li.classList.toggle("tr-open"); });
    return li;
  }

  // The withdraw, once the user confirmed it in the page's own box.
  function confirmWithdraw(o, button) {
    var sheet = document.getElementById("tr-sheet");
    var s = sideOf(o);
    document.getElementById("tr-sheet-text").textContent =
        titleOf(o) + "（" + o.code + "）\n" + s.text + " " + o.volume + " @ " + price(o.price) + "\n合同号 " + o.id;
    sheet.hidden = false;
    sheet.setAttribute("data-id", o.id);
    var ok = document.getElementById("tr-sheet-ok"), no = document.getElementById("tr-sheet-no");
    function close() {
      sheet.hidden = true;
      ok.onclick = no.onclick = null;
    }
    no.onclick = close;
    ok.onclick = function () {
      close();
      button.setAttribute("aria-disabled", "true");
      say("正在撤单…", "busy");
      change(kind.withdraw, { CommBatchEntrustInfo: "," + o.account + "," + o.id + ";",
                             wtaccount: o.account, contactid: o.id }).then(function (d) {
        say(d.ERRORMESSAGE || "撤单已提交", "done");
        return loadOrders();
      }).catch(function (e) {
        say("撤单失败：" + (e.message || "请稍后再试"), "error");
        button.removeAttribute("aria-disabled");
      });
    };
  }

  // --- start ---

  var load = page.indexOf("withdraw") === 0 ? loadOrders : loadPositions;
  // A read that failed (the server or its channel not answering) is made again by itself
  // while the page is open, so the list comes back with the server.
  var RETRY_MS = 5000, retry = 0;
  function again(e) {
    // The channel's failures (-10000 time-out, -10001 down) and a bridge that did not
    // answer pass; the server's own refusals stand until the user acts.
    if (e && e.no !== undefined && e.no !== -10000 && e.no !== -10001) return;
    clearTimeout(retry);
    retry = setTimeout(function () { retry = 0; load(); }, RETRY_MS);
  }
  // The screen calls this when the page is shown again (the form's strip, a tab): the last
  // withdraw's answer belongs to that visit, not over the orders placed since.
  window.GoBackOnLoad = function () {
    clearTimeout(retry);
    say("", "");
    return load();
  };
  document.addEventListener("click", function (e) {
    var a = e.target.closest && e.target.closest("a[data-action]");
    if (!a) return;
    e.preventDefault();
    act(a.getAttribute("data-action"));
  });
  load();
})();
