"""Starting the editor with a service of its own: a free port when the default one is taken, the
address and token handed over, editors side by side, and a service started by hand reused."""

import json
import os
import socket
import subprocess
import sys
import urllib.error
import urllib.request
from concurrent.futures import ThreadPoolExecutor

import pytest

from service.address import ADDRESS_VARIABLE, DEFAULT_PORT, TOKEN_VARIABLE
from test_support import services
from test_support.service_token import TOKEN
from test_support.services import BACKEND

# Stands in for the editor: asks the service it was given for its health, as the page does, and
# answers what it was given and what it heard.
EDITOR = f"""
import json, os, urllib.request
address, token = os.environ["{ADDRESS_VARIABLE}"], os.environ["{TOKEN_VARIABLE}"]
request = urllib.request.Request(address + "/health", headers={{"X-Quillcut-Token": token}})
with urllib.request.urlopen(request, timeout=120) as answer:
    print(json.dumps({{"address": address, "token": token, "status": answer.status}}))
raise SystemExit(3)
"""


# Stands in for an editor whose service is killed under it: it asks, kills the service it was given
# (the launcher's other child), waits until that one is gone and asks again at the same address.
EDITOR_OUTLIVING_ITS_SERVICE = f"""
import json, os, signal, time, urllib.request
from pathlib import Path
address, token = os.environ["{ADDRESS_VARIABLE}"], os.environ["{TOKEN_VARIABLE}"]
def health():
    request = urllib.request.Request(address + "/health", headers={{"X-Quillcut-Token": token}})
    with urllib.request.urlopen(request, timeout=120) as answer:
        return answer.status
def services():
    found = []
    for entry in Path("/proc").iterdir():
        try:
            line = (entry / "cmdline").read_bytes().split(b"\\0")
            parent = int((entry / "stat").read_text().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        if parent == os.getppid() and b"service" in line and b"--fd" in line:
            found.append(int(entry.name))
    return found
first = health()
killed = services()
for pid in killed:
    os.kill(pid, signal.SIGKILL)
while any(Path(f"/proc/{{pid}}/cmdline").exists() and Path(f"/proc/{{pid}}/cmdline").read_bytes() for pid in killed):
    time.sleep(0.05)
print(json.dumps({{"address": address, "token": token, "status": [first, health()], "killed": len(killed)}}))
raise SystemExit(3)
"""


def launch(env: dict[str, str], editor: str = EDITOR) -> tuple[int, dict]:
    done = subprocess.run([sys.executable, "-m", "service.launch", sys.executable, "-c", editor],
                          env={**env, "PYTHONPATH": str(BACKEND)}, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=300)
    lines = [line for line in done.stdout.splitlines() if line.startswith("{")]
    assert lines, done.stdout + done.stderr
    return done.returncode, json.loads(lines[-1])


def refused(address: str) -> bool:
    try:
        urllib.request.urlopen(f"{address}/health", timeout=30).close()
    except urllib.error.HTTPError:
        return False
    except OSError:
        return True
    return False


@pytest.fixture
def default_port_taken():
    with services.default_port_taken():
        yield


def test_editors_side_by_side_each_reach_a_service_of_their_own_that_stops_with_them(default_port_taken):
    env = {name: value for name, value in os.environ.items() if name not in (ADDRESS_VARIABLE, TOKEN_VARIABLE)}
    with ThreadPoolExecutor(2) as pool:
        runs = list(pool.map(lambda _: launch(env), range(2)))
    assert [status for status, _ in runs] == [3, 3], "the editor's own exit status is the launcher's"
    heard = [answer for _, answer in runs]
    assert [answer["status"] for answer in heard] == [200, 200]
    addresses = {answer["address"] for answer in heard}
    assert len(addresses) == 2 and f"127.0.0.1:{DEFAULT_PORT}" not in " ".join(addresses)
    assert len({answer["token"] for answer in heard}) == 2 and TOKEN not in {answer["token"] for answer in heard}
    assert all(refused(address) for address in addresses)


def test_a_service_that_ends_under_the_editor_is_started_again_at_the_same_address():
    env = {name: value for name, value in os.environ.items() if name not in (ADDRESS_VARIABLE, TOKEN_VARIABLE)}
    status, heard = launch(env, EDITOR_OUTLIVING_ITS_SERVICE)
    assert (status, heard["status"], heard["killed"]) == (3, [200, 200], 1)
    assert refused(heard["address"]), "the service started again still stops with the editor"


def test_an_address_given_points_the_editor_at_that_service_and_starts_none(service_url):
    status, heard = launch({**os.environ, ADDRESS_VARIABLE: service_url, TOKEN_VARIABLE: TOKEN})
    assert (status, heard) == (3, {"address": service_url, "token": TOKEN, "status": 200})


def test_a_named_port_that_is_taken_is_refused_in_a_sentence():
    with socket.socket() as taken:
        taken.bind(("127.0.0.1", 0))
        taken.listen()
        port = taken.getsockname()[1]
        done = subprocess.run([sys.executable, "-m", "service", "--port", str(port)], env={**os.environ, "PYTHONPATH": str(BACKEND)},
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    assert done.returncode == 1
    assert done.stderr.strip().endswith(f"The service cannot listen on port {port}: Address already in use. "
                                        "Stop whatever holds it, or name another port.")
