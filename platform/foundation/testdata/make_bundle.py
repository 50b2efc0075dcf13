#!/usr/bin/env python3
"""Makes the test bundle TestBundle/ of the foundation tests: an Info.plist written by
plistlib and strings tables in UTF-8 and in UTF-16 of both byte orders.

Run from this folder: python3 make_bundle.py
"""
import os
import plistlib

ROOT = "TestBundle"

SYS = '''/* System settings */
"kvxapp_strings" = "kvxapp_strings|kvxappserver";
// a line comment
"title" = "行情\\n交易";
"quoted" = "say \\"hi\\" \\\\ done";
"emoji" = "\\UD83D\\UDE00 and \\U4E2D";
plainKey = plain_value;
"same" = "same";
"empty" = "";
'''

SERVER = '''"kvxserver_maxnum" = "12ab";
"kvxserver_3"="0";  /* no blanks needed */
'''

LOCALIZABLE = '"OK" = "确定";\n"Cancel" = "取消";\n'

INNER = '"inner" = "from the sub-bundle";\n'


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    info = {
        "CFBundleIdentifier": "com.kvx.test",
        "CFBundleShortVersionString": "2.5.1",
        "CFBundleVersion": "2051",
        "NSCameraUsageDescription": "用于扫描二维码",
    }
    write(f"{ROOT}/Info.plist", plistlib.dumps(info, fmt=plistlib.FMT_XML))
    write(f"{ROOT}/kvxappsys.strings", b"\xff\xfe" + SYS.encode("utf-16-le"))
    write(f"{ROOT}/kvxappserver.strings", SERVER.encode("utf-8"))
    write(f"{ROOT}/zh-Hans.lproj/Localizable.strings", b"\xef\xbb\xbf" + LOCALIZABLE.encode("utf-8"))
    write(f"{ROOT}/plist/kvxSystermSetting.plist",
          plistlib.dumps({"theme": "black", "count": 3}, fmt=plistlib.FMT_BINARY))
    write(f"{ROOT}/kvx.bundle/inner.strings", b"\xfe\xff" + INNER.encode("utf-16-be"))
    write(f"{ROOT}/kvx.bundle/Info.plist", plistlib.dumps({}, fmt=plistlib.FMT_BINARY))


if __name__ == "__main__":
    main()
