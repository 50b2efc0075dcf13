#include "SimAccountOpening.h"

namespace kvxsim {

namespace {

constexpr const char* kSimKhHead = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>%TITLE%</title>
<style>
body{margin:0;font-family:sans-serif;background:#f2f4f7;color:#222}
h1{font-size:17px;margin:0;padding:12px 14px;background:#fff;border-bottom:1px solid #e3e6ea}
a.row{display:block;height:40px;line-height:40px;padding:0 14px;background:#fff;border-bottom:1px solid #e8ebef;
      color:#1870d2;text-decoration:none;font-size:15px;overflow:hidden;white-space:nowrap}
#result{margin:10px 14px;padding:8px;min-height:40px;background:#fff;border:1px solid #d5dbe3;font-size:13px;
        word-break:break-all}
#result img{display:block;max-width:160px;margin-top:6px}
</style>
<script>
function khReport(fn, args) {
  var q = 'fn=' + encodeURIComponent(fn) + '&n=' + args.length;
  for (var i = 0; i < args.length; i++) {
    var t = String(args[i]);
    q += '&a' + i + '=' + encodeURIComponent(t.substring(0, 64)) + '&len' + i + '=' + t.length;
  }
  new Image().src = '/khweb/call?' + q;
}
function khShow(fn, args) {
  var r = document.getElementById('result');
  if (!r) return;
  var parts = [];
  for (var i = 0; i < args.length; i++) {
    var t = String(args[i]);
    parts.push(t.length > 24 ? t.substring(0, 24) + '…(' + t.length + ')' : t);
  }
  r.textContent = fn + '(' + parts.join(', ') + ')';
  if ((fn === 'getImage' || fn === 'getImageByOCR') && String(args[0]).length > 100) {
    var img = document.createElement('img');
    img.src = 'data:image/jpeg;base64,' + args[0];
    r.appendChild(img);
  }
  khReport(fn, args);
}
function getImage(a, b) { khShow('getImage', [a, b]); }
function getImageByOCR(a, b, c) { khShow('getImageByOCR', [a, b, c]); }
function kvxqrcodescanresult(a, b) { khShow('kvxqrcodescanresult', [a, b]); }
function functionNotFund(n) { khShow('functionNotFund', [n]); }
function getAllFunctionNo(list) { khShow('getAllFunctionNo', [list]); }
function contactService() { khShow('contactService', []); }
</script>
</head><body>
)";

std::string simKhHead(const std::string& title) {
  std::string head = kSimKhHead;
  head.replace(head.find("%TITLE%"), 7, title);
  return head;
}

}  // namespace

std::string AccountOpeningPages::indexPage() {
  std::string p = simKhHead(kSimKhIndexTitle);
  p += "<h1>网上开户 · 身份验证</h1>\n";
  const char* rows[][2] = {
      {"http://action:10051/?type=0", "拍摄身份证人像面"},
      {"http://action:10051/?type=1", "拍摄身份证国徽面"},
      {"http://action:10050/?type=1&&hostUrl=/witness/queue?&&jsessionIdpram=DEMO01&&userId=10001&&nickName=%E6%BC%94%E7%A4%BA%E5%AE%A2%E6%88%B7&&orgId=0101&&userType=2",
       "视频见证"},
      {"http://action:10050/?type=0&&hostUrl=/witness/queue?&&jsessionIdpram=DEMO01&&userId=10001", "视频见证(type 0)"},
      {"http://action:20001/?copyContent=KVX%E5%BC%80%E6%88%B7%E5%A5%96%E5%8A%B1", "复制口令并打开微信"},
      {"http://action:20003/?", "支持的功能号"},
      {"http://action:19999/?type=1", "未列出的功能号 19999"},
      {"http://action:10051", "没有“?”的链接"},
      {"http://action:10051/?type", "没有“=”的参数"},
      {"/khweb/title10.htm", "10 个字标题的页面"},
      {"/khweb/title11.htm", "11 个字标题的页面"},
      {"http://action:3413/?", "关闭开户页面"},
  };
  for (const auto& r : rows) p += std::string("<a class=\"row\" href=\"") + r[0] + "\">" + r[1] + "</a>\n";
  p += "<div id=\"result\">等待 App 的回调</div>\n</body></html>\n";
  return p;
}

std::string AccountOpeningPages::titlePage(const std::string& title) {
  return simKhHead(title) + "<h1>" + title + "</h1>\n<a class=\"row\" href=\"/khweb/index.htm\">回到开户首页</a>\n" +
         "<div id=\"result\">等待 App 的回调</div>\n</body></html>\n";
}

std::string AccountOpeningPages::rewardPage() {
  return simKhHead(kSimKhRewardTitle) + "<h1>领取开户奖励</h1>\n<div id=\"result\">口令已复制</div>\n</body></html>\n";
}


namespace {

// The flow's look: the brokerage's pages in its colours, a step bar, one action per step.
constexpr const char* kSimKhFlowHead = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>%TITLE%</title>
<style>
body{margin:0;font-family:sans-serif;background:#f2f4f7;color:#222}
.steps{display:flex;background:#fff;border-bottom:1px solid #e3e6ea;font-size:12px;color:#9aa1ab}
.steps span{flex:1;text-align:center;padding:10px 0}
.steps span.on{color:#d64113;font-weight:bold;border-bottom:2px solid #d64113}
.card{margin:12px;padding:14px;background:#fff;border-radius:6px}
.card h2{margin:0 0 8px;font-size:16px}
.card p{margin:6px 0;font-size:14px;color:#555;line-height:22px}
.field{display:flex;border-bottom:1px solid #eceef1;padding:10px 0;font-size:15px}
.field b{width:90px;font-weight:normal;color:#777}
.side{display:block;margin:10px 0;height:120px;border:1px dashed #c3c9d2;border-radius:6px;text-align:center;
      line-height:120px;color:#1870d2;text-decoration:none;background:#fafbfc;overflow:hidden}
.side img{max-height:118px;vertical-align:middle}
.btn{display:block;margin:18px 12px;height:44px;line-height:44px;border-radius:22px;background:#d64113;color:#fff;
     text-align:center;text-decoration:none;font-size:16px}
.btn.off{background:#e3b3a3;pointer-events:none}
.btn.wait{background:#e3b3a3}
.link{display:block;margin:0 12px;text-align:center;color:#1870d2;font-size:14px;text-decoration:none}
#note{margin:0 12px;font-size:13px;color:#d64113;min-height:18px}
</style>
<script>
function khNote(t) { var n = document.getElementById('note'); if (n) n.textContent = t; }
function khSide(side, base64) {
  var box = document.getElementById(side === '1' ? 'back' : 'front');
  if (!box || String(base64).length < 100) return;
  box.innerHTML = '';
  var img = document.createElement('img');
  img.src = 'data:image/jpeg;base64,' + base64;
  box.appendChild(img);
  box.setAttribute('data-state', 'taken');
  khReady();
}
// The ID step goes on with both sides taken and the name and number read from them.
function khMissing() {
  var taken = function (id) { var b = document.getElementById(id); return b && b.getAttribute('data-state') === 'taken'; };
  var read = function (id) { var f = document.getElementById(id); return f && f.getAttribute('data-state') === 'read'; };
  if (!taken('front') || !taken('back')) return '请拍摄身份证人像面和国徽面';
  if (!read('name') || !read('idno')) return '未识别出姓名和证件号码，请重新拍摄人像面';
  return '';
}
function khReady() {
  var next = document.getElementById('next');
  if (next && next.getAttribute('data-check')) next.className = khMissing() ? 'btn wait' : 'btn';
}
function khNext() {
  var missing = khMissing();
  khNote(missing);
  return !missing;
}
function getImage(a, b) { khSide(b, a); }
// The app sends the recognised items with their quotes written as \' (or '): read them as JSON.
function khItems(c) {
  try { return JSON.parse(String(c || '{}').replace(/\\'/g, '"').replace(/'/g, '"')); } catch (e) { return {}; }
}
function getImageByOCR(a, b, c) {
  khSide(b, a);
  var f = khItems(c);
  var field = function (id, v) {
    var e = document.getElementById(id);
    if (!e || !v) return;
    e.textContent = v;
    e.setAttribute('data-state', 'read');
  };
  field('name', f.custname);
  field('idno', f.idno);
  khReady();
  if (f.iddate) khNote('证件有效期：' + f.iddate + (f.policeorg ? '，签发机关：' + f.policeorg : ''));
}
function kvxqrcodescanresult(code, text) {
  var ok = String(code) === 'SYS:0';
  khNote(ok ? '' : (text || '见证未通过，请重新发起视频见证'));
  var next = document.getElementById('next');
  if (ok && next) { next.className = 'btn'; next.textContent = '见证通过，下一步'; }
}
function functionNotFund(n) { khNote('当前版本暂不支持该功能，请升级后再试'); }
function getAllFunctionNo(list) {}
function contactService() { khNote('客服热线 400-820-0000，交易日 8:30-17:00'); }
</script>
</head><body>
)";

std::string simKhFlowPage(const std::string& title, int step, const std::string& body) {
  std::string p = kSimKhFlowHead;
  p.replace(p.find("%TITLE%"), 7, title);
  const char* names[] = {"身份信息", "上传身份证", "视频见证", "提交结果"};
  p += "<div class=\"steps\">";
  for (int i = 0; i < 4; ++i)
    p += std::string("<span") + (i == step ? " class=\"on\"" : "") + ">" + std::to_string(i + 1) + " " + names[i] + "</span>";
  p += "</div>\n" + body + "<p id=\"note\"></p>\n</body></html>\n";
  return p;
}

}  // namespace

std::string AccountOpeningPages::flowPage(const std::string& path) {
  if (path == kSimKhIndexPath)
    return simKhFlowPage(kSimKhIndexTitle, 0,
                         "<div class=\"card\"><h2>欢迎在线开户</h2><p>全程约 10 分钟。请准备好本人二代身份证和一张本人"
                         "银行卡，在光线充足、安静的环境中办理。</p>"
                         "<div class=\"field\"><b>手机号码</b><span id=\"mobile\">138****0001</span></div>"
                         "<div class=\"field\"><b>营业部</b><span>示范证券上海营业部</span></div>"
                         "<p>点击下一步即表示您已阅读并同意《开户协议》与《风险揭示书》。</p></div>\n"
                         "<a class=\"btn\" id=\"next\" href=\"/khweb/idcard.htm\">下一步</a>\n");
  if (path == kSimKhIdCardPath)
    return simKhFlowPage(
        "上传身份证", 1,
        "<div class=\"card\"><h2>拍摄本人二代身份证</h2><p>请将身份证放在深色背景上，四角完整、字迹清晰。</p>"
        "<a class=\"side\" id=\"front\" href=\"http://action:10051/?type=0\">拍摄人像面</a>"
        "<a class=\"side\" id=\"back\" href=\"http://action:10051/?type=1\">拍摄国徽面</a>"
        "<div class=\"field\"><b>姓名</b><span id=\"name\">拍摄后自动识别</span></div>"
        "<div class=\"field\"><b>证件号码</b><span id=\"idno\">拍摄后自动识别</span></div></div>\n"
        "<a class=\"btn wait\" id=\"next\" data-check=\"1\" href=\"/khweb/witness.htm\" "
        "onclick=\"return khNext()\">下一步</a>\n");
  if (path == kSimKhWitnessPath)
    return simKhFlowPage(
        "视频见证", 2,
        "<div class=\"card\"><h2>与见证人员视频通话</h2><p>见证人员将核对您的身份并宣读风险提示，请本人正对镜头，"
        "按提示回答问题。服务时间：交易日 9:00-16:00。</p></div>\n"
        "<a class=\"btn\" id=\"witness\" href=\"http://action:10050/?type=1&&hostUrl=/witness/queue?&&jsessionIdpram=DEMO01"
        "&&userId=10001&&nickName=%E6%BC%94%E7%A4%BA%E5%AE%A2%E6%88%B7&&orgId=0101&&userType=2\">开始视频见证</a>\n"
        "<a class=\"btn off\" id=\"next\" href=\"/khweb/result.htm\">完成见证后进入下一步</a>\n");
  if (path == kSimKhResultPath)
    return simKhFlowPage("提交结果", 3,
                         "<div class=\"card\"><h2>开户申请已提交</h2><p>我们将在 1 个交易日内完成审核，结果以短信通知您。"
                         "审核通过后即可使用本 App 登录交易。</p></div>\n"
                         "<a class=\"btn\" id=\"reward\" href=\"http://action:20001/?copyContent=KVX%E5%BC%80%E6%88%B7%E5%A5%96%E5%8A%B1\">"
                         "复制口令领取开户奖励</a>\n<a class=\"link\" id=\"done\" href=\"http://action:3413/?\">完成</a>\n");
  return "";
}

AccountOpeningPages::AccountOpeningPages(Server& server, AccountOpeningSite site) : routes_(server.httpRoutes()) {
  auto html = [](std::string body) { return HttpReply::text(200, std::move(body), "text/html; charset=utf-8"); };
  if (site == AccountOpeningSite::Brokerage) {
    for (const char* path : {kSimKhIndexPath, kSimKhIdCardPath, kSimKhWitnessPath, kSimKhResultPath})
      routes_.add(path, [html, path](const HttpRequest&) { return html(flowPage(path)); });
    routes_.add("/m/wx/", [html](const HttpRequest&) {
      return html(simKhFlowPage(kSimKhRewardTitle, 3,
                                "<div class=\"card\"><h2>口令已复制</h2><p>打开微信，在对话框中粘贴口令并发送，"
                                "即可领取开户奖励。</p></div>\n"));
    });
    routes_.add(kSimKhCallPath, [](const HttpRequest&) { return HttpReply::text(204, ""); });
    return;
  }
  routes_.add(kSimKhIndexPath, [html](const HttpRequest&) { return html(indexPage()); });
  routes_.add("/khweb/title10.htm", [html](const HttpRequest&) { return html(titlePage(kSimKhTitle10)); });
  routes_.add("/khweb/title11.htm", [html](const HttpRequest&) { return html(titlePage(kSimKhTitle11)); });
  routes_.add("/m/wx/", [html](const HttpRequest&) { return html(rewardPage()); });
  routes_.add(kSimKhCallPath, [](const HttpRequest&) { return HttpReply::text(204, ""); });
}

}  // namespace kvxsim
