"""A small W3C WebDriver client for driving the real app through WebKitWebDriver."""

import base64
import json
import urllib.error
import urllib.request


class WebDriverError(RuntimeError):
    pass


class Session:
    """One automation session: the app started by the driver, and commands against its window."""

    # Every request waits this long at most: only to turn a hang into a failure, so long enough for an app
    # to start on a busy 2-core machine.
    def __init__(self, driver_url: str, capabilities: dict, timeout: float = 300):
        self._driver_url = driver_url
        self._timeout = timeout
        answer = self._call("POST", "/session", {"capabilities": capabilities})
        self.id = answer["sessionId"]

    def _call(self, method: str, path: str, body: dict | None = None):
        data = json.dumps(body if body is not None else {}).encode() if method == "POST" else None
        request = urllib.request.Request(
            self._driver_url + path, data=data, method=method, headers={"Content-Type": "application/json"}
        )
        try:
            with urllib.request.urlopen(request, timeout=self._timeout) as response:
                return json.loads(response.read())["value"]
        except urllib.error.HTTPError as failure:
            value = json.loads(failure.read() or b"{}").get("value", {})
            raise WebDriverError(f"{value.get('error')}: {value.get('message')}") from None

    def command(self, method: str, path: str, body: dict | None = None):
        return self._call(method, f"/session/{self.id}{path}", body)

    def execute(self, script: str, *args):
        """Runs a function body in the page and gives its return value."""
        return self.command("POST", "/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script: str, *args):
        """Runs a function body whose last argument is the callback that ends it."""
        return self.command("POST", "/execute/async", {"script": script, "args": list(args)})

    def window_rect(self) -> dict:
        return self.command("GET", "/window/rect")

    def set_window_rect(self, width: int, height: int) -> dict:
        return self.command("POST", "/window/rect", {"width": width, "height": height})

    def screenshot(self, path) -> None:
        with open(path, "wb") as out:
            out.write(base64.b64decode(self.command("GET", "/screenshot")))

    def close(self) -> None:
        self._call("DELETE", f"/session/{self.id}")
