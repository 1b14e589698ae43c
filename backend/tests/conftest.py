"""Fixtures that run the real service on a free loopback port."""

import tempfile

import pytest

from ai_fakes import KEY, FakeProvider
from service_http import running_service
from test_support import service_token  # noqa: F401 - puts the services' access token in the environment
from test_support.services import running


@pytest.fixture(scope="session")
def service_url():
    """Base address of a service process started for this test session."""
    with tempfile.TemporaryFile() as log, running({}, log) as (_, url):
        yield url


@pytest.fixture(scope="module")
def fake_provider():
    """A stand-in for the AI providers, shared by the tests of one module."""
    fake = FakeProvider()
    yield fake
    fake.close()


@pytest.fixture(scope="module")
def ai_service(fake_provider):
    """A service whose Ollama is `fake_provider`; gives its address and, once stopped, its log, which
    must not hold the API key the tests send."""
    with running_service({"OLLAMA_HOST": fake_provider.url.removeprefix("http://")}) as (url, log):
        yield url, log
    assert KEY.encode() not in log[0]
