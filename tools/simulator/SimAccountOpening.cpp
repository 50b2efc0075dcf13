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

AccountOpeningPages::AccountOpeningPages(Server& server) : routes_(server.httpRoutes()) {
  auto html = [](std::string body) { return HttpReply::text(200, std::move(body), "text/html; charset=utf-8"); };
  routes_.add(kSimKhIndexPath, [html](const HttpRequest&) { return html(indexPage()); });
  routes_.add("/khweb/title10.htm", [html](const HttpRequest&) { return html(titlePage(kSimKhTitle10)); });
  routes_.add("/khweb/title11.htm", [html](const HttpRequest&) { return html(titlePage(kSimKhTitle11)); });
  routes_.add("/m/wx/", [html](const HttpRequest&) { return html(rewardPage()); });
  routes_.add(kSimKhCallPath, [](const HttpRequest&) { return HttpReply::text(204, ""); });
}

}  // namespace kvxsim
