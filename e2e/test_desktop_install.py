"""Installs Quillcut into a temporary prefix as a user would, then uses the installed copy.

The installed program must find its scripts, Python environment and ffmpeg under the prefix, keep
projects in the user's documents folder, and carry desktop files that the desktop's validators accept.
"""

import json
import os
import re
import shutil
import signal
import subprocess
from pathlib import Path

import pytest

from service.address import DEFAULT_PORT
from test_support import services
from test_support.waiting import wait_for

ROOT = Path(__file__).resolve().parents[1]
BUILD = ROOT / "build" / "host"
APP_ID = "com.quillcut.app"
SENTENCE = "We could start the meeting now. The budget is ready."


@pytest.fixture(scope="module")
def prefix(tmp_path_factory) -> Path:
    if not (BUILD / "cmake_install.cmake").is_file():
        pytest.fail("the host is not built; run make build first")
    # Inside a folder of its own, so no folder beside the prefix can pass for a source tree.
    prefix = tmp_path_factory.mktemp("install") / "prefix"
    done = subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(prefix)], capture_output=True, text=True)
    assert done.returncode == 0, done.stdout + done.stderr
    return prefix


@pytest.fixture
def user(tmp_path) -> dict:
    """A user with a home folder, a documents folder named by the desktop and an empty model cache,
    who cannot download anything (until a test lets them)."""
    home = tmp_path / "home"
    (home / ".config").mkdir(parents=True)
    (home / ".config" / "user-dirs.dirs").write_text('XDG_DOCUMENTS_DIR="$HOME/Papers"\n')
    # The user's own ffmpeg, ffprobe and Python fail, so the installed program must use those under the prefix.
    decoys = tmp_path / "decoys"
    decoys.mkdir()
    for tool in ("ffmpeg", "ffprobe", "python3"):
        (decoys / tool).write_text(f"#!/bin/sh\necho 'the user's {tool} was run' >&2\nexit 3\n")
        (decoys / tool).chmod(0o755)
    return {
        "PATH": f"{decoys}:/usr/bin:/bin",
        "HOME": str(home),
        "XDG_DATA_HOME": str(home / ".local" / "share"),
        "XDG_CACHE_HOME": str(home / ".cache"),
        "HF_HUB_OFFLINE": "1",
    }


def installed_command(prefix: Path, user: dict, name: str, args: dict) -> subprocess.CompletedProcess:
    """One command through the installed program's command line, started from outside the prefix."""
    return subprocess.run(
        [str(prefix / "bin" / "quillcut"), "--command", name, json.dumps(args)],
        capture_output=True, text=True, stdin=subprocess.DEVNULL, env=user, cwd=user["HOME"], timeout=300,
    )


def answer(done: subprocess.CompletedProcess):
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


def test_the_desktop_files_pass_the_validators_and_name_what_was_installed(prefix, tmp_path):
    share = prefix / "share"
    desktop = share / "applications" / f"{APP_ID}.desktop"
    for check in (["desktop-file-validate", str(desktop)],
                  ["appstreamcli", "validate", "--no-net", str(share / "metainfo" / f"{APP_ID}.metainfo.xml")]):
        done = subprocess.run(check, capture_output=True, text=True)
        assert done.returncode == 0, done.stdout + done.stderr

    entry = dict(line.split("=", 1) for line in desktop.read_text().splitlines() if "=" in line)
    assert entry["Exec"] == f'"{prefix / "bin" / "quillcut"}" %F'
    for size in ("32x32", "128x128", "256x256"):
        assert (share / "icons" / "hicolor" / size / "apps" / f"{entry['Icon']}.png").is_file()
    mime_types = entry["MimeType"].rstrip(";").split(";")
    assert {"video/mp4", "audio/mpeg", "audio/wav", "application/x-quillcut-project"} <= set(mime_types)

    # The project type is read from its XML the way the desktop does, into a database of our own.
    mime = tmp_path / "mime"
    shutil.copytree(share / "mime", mime)
    subprocess.run(["update-mime-database", str(mime)], check=True, capture_output=True)
    assert "application/x-quillcut-project:*.ruro" in (mime / "globs2").read_text()


def test_the_installed_environment_holds_what_runs_and_no_development_tools(prefix):
    python = prefix / "lib" / "quillcut" / "resources" / "python" / "bin" / "python3"
    found = subprocess.run([str(python), "-c", "import importlib.util as u, sys; "
                            "print(*[n for n in sys.argv[1:] if u.find_spec(n)])", "fastapi", "faster_whisper", "pytest", "ruff"],
                           capture_output=True, text=True, check=True).stdout.split()
    assert found == ["fastapi", "faster_whisper"]


def test_the_installed_program_keeps_projects_in_the_documents_folder(prefix, user):
    projects = Path(user["HOME"]) / "Papers" / "Quillcut"
    assert answer(installed_command(prefix, user, "get_projects_directory", {})) == str(projects)
    assert projects.is_dir()
    assert not (prefix / "lib" / "quillcut" / "resources" / "Projects").exists()


def test_the_installed_program_fetches_its_model_once_then_probes_and_transcribes_speech_offline(prefix, user, tmp_path):
    speech = tmp_path / "short speech.wav"
    subprocess.run(["espeak-ng", "-v", "en-us", "-s", "150", "-w", str(speech), SENTENCE], check=True)

    # The media script and the ffprobe it runs are the installed ones.
    info = answer(installed_command(prefix, user, "get_video_info", {"inputPath": str(speech)}))
    assert info["duration"] == pytest.approx(float(subprocess.run(
        ["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", str(speech)],
        capture_output=True, text=True, check=True).stdout), abs=0.05)

    # Offline, a model the user does not have cannot be had, and the failure says so.
    missing = installed_command(prefix, user, "ensure_model", {"modelName": "tiny.en"})
    assert missing.returncode != 0 and "is not on this machine and could not be made" in missing.stderr

    # Online once: the model comes from the hub into this user's folders, converted when the hub has only
    # the original checkpoint; then the program works offline and fetches nothing more.
    # Online means this machine's way to the hub: its hub client settings and certificates.
    network = {name: value for name, value in os.environ.items() if name.startswith(("HF_HUB_", "SSL_CERT_", "REQUESTS_CA"))}
    online = {**network, **{name: value for name, value in user.items() if name != "HF_HUB_OFFLINE"}}
    stored = Path(user["XDG_DATA_HOME"]) / "com.quillcut.app" / "models" / "whisper" / "tiny.en"
    assert answer(installed_command(prefix, online, "ensure_model", {"modelName": "tiny.en"})) == \
        {"path": str(stored), "fetched": True}
    hub = Path(user["XDG_CACHE_HOME"]) / "huggingface" / "hub"
    fetched = sorted(hub.rglob("*"))
    assert answer(installed_command(prefix, user, "ensure_model", {"modelName": "tiny.en"}))["fetched"] is False

    transcript = answer(installed_command(prefix, user, "transcribe_audio",
                                          {"filePath": str(speech), "modelName": "tiny.en"}))
    spoken = [re.sub(r"[^a-z]", "", word["word"].lower()) for word in transcript["words"]]
    for expected in ("start", "meeting", "budget", "ready"):
        assert expected in spoken
    assert sorted(hub.rglob("*")) == fetched
    models = answer(installed_command(prefix, user, "list_models", {}))
    assert {(m["name"], m["format"], m["source"]) for m in models} >= {("tiny.en", "ctranslate2", "converted")}


def child_pids(pid: int) -> set[int]:
    return {int(child) for child in Path(f"/proc/{pid}/task/{pid}/children").read_text().split()}


def running(pid: int) -> bool:
    try:
        return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


@pytest.fixture
def default_port_taken():
    with services.default_port_taken():
        yield


def test_two_start_scripts_run_side_by_side_each_editor_with_its_own_service_on_a_free_port(
    prefix, user, tmp_path, default_port_taken
):
    if not os.environ.get("DISPLAY"):
        pytest.fail("needs an X display; run it through make test")
    logs = [tmp_path / f"start-{n}.log" for n in range(2)]
    started = []
    for log in logs:
        with log.open("w") as out:
            started.append(subprocess.Popen(
                [str(prefix / "bin" / "quillcut")],
                env={**user, **{name: os.environ[name] for name in ("DISPLAY", "XAUTHORITY") if name in os.environ}},
                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT, start_new_session=True,
            ))
    try:
        addresses = []
        for log in logs:
            # The editor's page asks its service's health with the token in a header, and is let in.
            wait_for(lambda log=log: '"GET /health HTTP/1.1" 200' in log.read_text(), timeout=120,
                     what=lambda log=log: f"the editor to reach its service; the start logged:\n{log.read_text()}")
            addresses += re.findall(r"The processing service listens at (\S+)", log.read_text())
        assert len(set(addresses)) == 2 and f"127.0.0.1:{DEFAULT_PORT}" not in " ".join(addresses)

        services_and_editors = [child_pids(launcher.pid) for launcher in started]
        assert [len(children) for children in services_and_editors] == [2, 2]
        for launcher in started:
            launcher.terminate()
            assert launcher.wait(timeout=30) == 143
        wait_for(lambda: not any(running(pid) for children in services_and_editors for pid in children),
                 what="the services and editors to stop")
    finally:
        for launcher in started:
            if launcher.poll() is None:
                os.killpg(launcher.pid, signal.SIGKILL)
                launcher.wait()
