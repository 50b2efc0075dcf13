// The online service: the answered questions of the demo, the user's own questions (kept on
// this device under the fund account they were asked with) and the hotlines.
(function () {
  "use strict";
  var FAQ = [
    ["如何办理创业板交易权限？", "需满足前20个交易日日均资产不低于10万元、参与A股交易满24个月，携带身份证通过\u201c业务办理-创业板开通\u201d在线申请，完成风险测评与协议签署后次一交易日生效。"],
    ["银证转账的时间是什么？", "交易日 9:00-16:00 可双向转账，银行转证券在非交易时间可能顺延至下一交易日入账。"],
    ["忘记交易密码怎么办？", "请本人携带身份证到开户营业部重置，或在\u201c业务办理-密码重置\u201d通过视频见证办理。"],
    ["国债逆回购资金何时可用？", "成交当日资金冻结，到期日资金可用、次一交易日可取，期间不计入可用资金。"],
    ["如何修改佣金与联系方式？", "联系方式可在\u201c我的-个人资料\u201d修改；佣金调整请联系您的客户经理或拨打 95388。"],
    ["港股通的交易时间与结算？", "港股通交易日 9:30-12:00、13:00-16:00，T+0 回转交易，T+2 交收，以人民币结算。"]
  ];
  var ALL = [
    ["15:42", "张**", "分红到账后为什么可用资金没变？", "现金红利于派息日到账，持股不足1个月的需在卖出时补扣红利税，到账时为税前金额。"],
    ["14:18", "李**", "新股中签后需要做什么？", "T+2 日 16:00 前确保资金账户有足额认购资金，系统自动扣款，无需其他操作。"],
    ["11:05", "王**", "条件单在关机后还有效吗？", "有效。条件单由服务器监控，手机关机或断网不影响触发，有效期内均可执行。"],
    ["09:36", "陈**", "科创板股票的申报数量有什么要求？", "限价申报单笔不低于200股，超过200股的部分可按1股递增。"]
  ];
  function item(q, a, meta) {
    var li = kvx.el("li");
    li.appendChild(kvx.el("span", "kvx-title", q));
    if (meta) li.appendChild(kvx.el("span", "kvx-meta", meta));
    li.appendChild(kvx.el("div", "kvx-answer", a));
    return li;
  }
  kvx.fill("os-faq", FAQ, function (x) { return item(x[0], x[1]); });
  kvx.fill("os-all", ALL, function (x) { return item(x[2], x[3], x[1] + " · 今天 " + x[0]); });

  var account = "";
  function mine() { return kvx.kept("online.questions." + account, []); }
  function showMine() {
    var box = kvx.fill("os-my", mine(), function (x) { return item(x.text, "已提交，客服将在交易日 9:00-17:00 内答复", x.time); });
    if (!box.firstChild) kvx.note(box, account ? "您还没有提问" : "登录交易账户后可查看您的提问", account ? "empty" : "out");
  }
  function showWho() {
    var who = document.getElementById("os-who");
    kvx.login().then(function (s) {
      account = s.in ? s.account : "";
      who.textContent = s.in ? "资金账号 " + s.masked : "未登录";
      who.setAttribute("data-state", s.in ? "in" : "out");
      showMine();
    }).catch(function () { who.setAttribute("data-state", "error"); showMine(); });
  }
  document.getElementById("os-ask").addEventListener("click", function () {
    var text = document.getElementById("os-text");
    var t = text.value.trim();
    if (!account) { kvx.act("/reqaction?action=10401"); return; }  // asked with an account only
    if (!t) { text.focus(); return; }
    var list = mine();
    var d = new Date();
    list.unshift({ text: t, time: (d.getMonth() + 1) + "月" + d.getDate() + "日 " + String(d.getHours()).padStart(2, "0") + ":" +
                   String(d.getMinutes()).padStart(2, "0") });
    kvx.keep("online.questions." + account, list.slice(0, 50));
    text.value = "";
    showMine();
  });
  kvx.tabs(kvx.arg("tab") || "cjwt");
  window.GoBackOnLoad = showWho;
  showWho();
})();
