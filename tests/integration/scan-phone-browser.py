#!/usr/bin/env python3
"""The phone's side of a scan login in a real browser: headless Chromium opens the TV's link,
asks for an SMS code, types the code the server wrote to its outbox, and confirms the TV's login.
Chromium is driven over its DevTools protocol on a pipe (--remote-debugging-pipe), so nothing
beyond Python's standard library and Debian's chromium is needed.

    scan-phone-browser.py LINK PHONE OUTBOX

Exit status 0 once the page says the TV's login was confirmed; otherwise 1 with the reason.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

TIMEOUT = 60.0


class Browser:
    def __init__(self, profile):
        to_chrome_r, self._to_chrome = os.pipe()
        self._from_chrome, from_chrome_w = os.pipe()
        # The protocol pipe is fd 3 (commands in) and fd 4 (replies and events out). The child's
        # other descriptors are closed after preexec_fn runs, hence close_fds=False: 3 and 4
        # must survive into chromium.
        # Python's pipes are close-on-exec; a dup2 onto itself would keep that flag.
        def wire():
            for source, target in ((to_chrome_r, 3), (from_chrome_w, 4)):
                if source != target:
                    os.dup2(source, target)
                os.set_inheritable(target, True)
        self._proc = subprocess.Popen(
            ["chromium", "--headless=new", "--remote-debugging-pipe", "--no-sandbox",
             "--disable-gpu", "--no-first-run", "--ignore-certificate-errors",
             "--user-data-dir=" + profile, "about:blank"],
            close_fds=False, preexec_fn=wire,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self._next = 0
        self._buffer = b""
        self.session = None

    def close(self):
        try:
            self.call("Browser.close", session=False)
        except Exception:
            pass
        try:
            self._proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._proc.kill()

    def _read_message(self):
        while b"\0" not in self._buffer:
            chunk = os.read(self._from_chrome, 65536)
            if not chunk:
                raise RuntimeError("chromium closed its protocol pipe")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=True):
        self._next += 1
        message = {"id": self._next, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self._to_chrome, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._read_message()
            if reply.get("id") == self._next:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})

    def open_page(self):
        target = self.call("Target.createTarget", {"url": "about:blank"}, session=False)
        attached = self.call("Target.attachToTarget",
                             {"targetId": target["targetId"], "flatten": True}, session=False)
        self.session = attached["sessionId"]

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        return result.get("result", {}).get("value")

    def wait_for(self, expression, what):
        end = time.monotonic() + TIMEOUT
        while time.monotonic() < end:
            try:
                if self.evaluate(expression):
                    return
            except RuntimeError:
                pass  # a navigation replaced the page's context meanwhile
            time.sleep(0.1)
        raise RuntimeError(f"the page never showed {what}: " + str(self.evaluate(
            "document.body ? document.body.innerText : ''")))


def last_code(outbox, phone):
    code = ""
    try:
        with open(outbox, encoding="utf-8") as f:
            for line in f:
                message = json.loads(line)
                if message.get("phone") == phone and "验证码是" in message.get("text", ""):
                    text = message["text"]
                    code = text[text.index("验证码是") + 4:][:4]
    except FileNotFoundError:
        pass
    return code


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    link, phone, outbox = sys.argv[1:]
    before = last_code(outbox, phone)
    with tempfile.TemporaryDirectory() as profile:
        browser = Browser(profile)
        try:
            browser.open_page()
            browser.call("Page.navigate", {"url": link})
            browser.wait_for("!!document.querySelector('input[name=phone]')", "the phone field")
            browser.evaluate(f"document.querySelector('input[name=phone]').value = {json.dumps(phone)};"
                             "document.querySelector('input[name=phone]').form.submit(); true")
            browser.wait_for("!!document.querySelector('input[name=code]')", "the code field")
            end = time.monotonic() + TIMEOUT
            code = last_code(outbox, phone)
            while (not code or code == before) and time.monotonic() < end:
                time.sleep(0.1)
                code = last_code(outbox, phone)
            if not code:
                raise RuntimeError("no SMS code in the outbox")
            browser.evaluate(f"document.querySelector('input[name=code]').value = {json.dumps(code)};"
                             "document.querySelector('input[name=code]').form.submit(); true")
            browser.wait_for("!!document.querySelector('input[name=csrf]')", "the confirm button")
            browser.evaluate("document.querySelector('input[name=csrf]').form.submit(); true")
            browser.wait_for("document.body && document.body.innerText.includes('已确认')",
                             "the confirmation")
        finally:
            browser.close()
    print("scan-phone-browser: confirmed")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except RuntimeError as e:
        print(f"scan-phone-browser: {e}", file=sys.stderr)
        sys.exit(1)
