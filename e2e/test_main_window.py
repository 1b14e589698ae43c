"""The real window: its size, its embedded interface and content policy, and the host transport."""

import os
import subprocess

from service.address import ADDRESS_VARIABLE

# The apps are given the service's address as the launcher gives it: the page may reach it and nothing else.
SERVICE = os.environ[ADDRESS_VARIABLE]
EXPECTED_POLICY = (
    f"default-src 'self'; connect-src 'self' {SERVICE}; media-src 'self' {SERVICE}; "
    "script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:"
)


def test_window_opens_at_its_size_and_keeps_its_minimum(app):
    rect = app.window_rect()
    assert (rect["width"], rect["height"]) == (1400, 900)

    shrunk = app.set_window_rect(800, 600)
    assert (shrunk["width"], shrunk["height"]) == (1024, 700)


def test_interface_comes_from_the_embedded_documents_under_the_content_policy(app):
    assert app.execute("return location.href") == "quillcut://app/index.html"
    assert app.execute("return document.title") == "Quillcut"
    assert app.execute("return document.querySelector('.transcript-pane').textContent") == "No transcript yet"

    # A load the policy forbids reports the policy it broke, as the page received it.
    violation = app.execute_async(
        """
        const done = arguments[0];
        document.addEventListener('securitypolicyviolation',
          (e) => done({directive: e.effectiveDirective, policy: e.originalPolicy}), {once: true});
        const img = new Image();
        img.src = 'http://example.invalid/pixel.png';
        document.body.appendChild(img);
        """
    )
    assert violation == {"directive": "img-src", "policy": EXPECTED_POLICY}


def test_the_page_runs_neither_inline_scripts_nor_eval(app):
    outcome = app.execute_async(
        """
        const done = arguments[0];
        const inline = document.createElement('script');
        inline.textContent = 'window.inlineRan = true';
        document.body.appendChild(inline);
        let evaluated;
        try { evaluated = eval('1 + 1'); } catch (error) { evaluated = error.name; }
        // An inline script that may run runs as it is inserted.
        done({inline: window.inlineRan ?? false, evaluated});
        """
    )
    assert outcome == {"inline": False, "evaluated": "EvalError"}


def test_host_bridge_and_host_command_agree_on_the_backend_url(app):
    assert app.execute_async("window.quillcut.hostBridge.getBackendUrl().then(arguments[0])") == SERVICE
    assert app.execute("return window.quillcut.store.getState().backendUrl") == SERVICE
    answer = app.execute_async(
        """
        const done = arguments[0];
        window.webkit.messageHandlers.command.postMessage({name: 'get_backend_url', args: {}})
          .then((value) => done({value}), (error) => done({error: error.message}));
        """
    )
    assert answer == {"value": SERVICE}


def test_unknown_commands_and_navigation_away_are_refused(app):
    answer = app.execute_async(
        """
        const done = arguments[0];
        window.webkit.messageHandlers.command.postMessage({name: 'format_disk', args: {}})
          .then((value) => done({value}), (error) => done({error: error.message}));
        """
    )
    assert answer == {"error": "Command format_disk not found"}

    app.execute(f"location.href = '{SERVICE}/'; return null")
    assert app.execute("return location.href") == "quillcut://app/index.html"
    assert app.execute("return window.open('quillcut://app/index.html')") is None


def test_command_line_runs_one_command_through_the_same_dispatcher(app_binary, app_home):

    env = {**os.environ, **app_home, ADDRESS_VARIABLE: "http://127.0.0.1:8123"}
    done = subprocess.run([app_binary, "--command", "get_backend_url", "{}"], capture_output=True, text=True, env=env)
    assert (done.returncode, done.stdout) == (0, '"http://127.0.0.1:8123"\n')

    failed = subprocess.run([app_binary, "--command", "nope", "{}"], capture_output=True, text=True, env=env)
    assert (failed.returncode, failed.stdout, failed.stderr.splitlines()[-1]) == (1, "", "Command nope not found")


def test_interface_storage_survives_a_restart(launch_app):
    first = launch_app()
    first.execute("localStorage.setItem('quillcut:splitRatio', '0.42'); return null")
    first.close()
    second = launch_app()
    try:
        assert second.execute("return localStorage.getItem('quillcut:splitRatio')") == "0.42"
    finally:
        second.close()
