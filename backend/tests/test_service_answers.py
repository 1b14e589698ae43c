"""Every JSON answer of the service is described by a model, so the editor's generated types check each field it reads."""

import pytest

from service.app import create_app

SCHEMA = create_app("").openapi()
OPERATIONS = [(method, path, operation) for path, methods in SCHEMA["paths"].items() for method, operation in methods.items()]
# The media's bytes and the waveform's WAV are not JSON.
NOT_JSON = {("get", "/file"), ("get", "/audio/waveform")}


def _component(reference: str) -> dict:
    return SCHEMA["components"]["schemas"][reference.removeprefix("#/components/schemas/")]


@pytest.mark.parametrize(("method", "path", "operation"), OPERATIONS, ids=[f"{m} {p}" for m, p, _ in OPERATIONS])
def test_each_json_answer_is_an_object_with_named_members(method, path, operation):
    content = operation["responses"]["200"].get("content", {})
    if (method, path) in NOT_JSON:
        assert "application/json" not in content
        return
    answer = content["application/json"]["schema"]
    assert "$ref" in answer, f"{method} {path} answers an untyped {answer}"
    model = _component(answer["$ref"])
    assert model["type"] == "object" and model["properties"]
    assert not model.get("additionalProperties")
