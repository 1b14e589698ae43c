"""The engine's names the editor reads are enums of the service's schema, holding the engine's own values."""

import pytest

from engine.edit.zone_kinds import ZONE_KIND_TABLE, ZONE_KINDS
from engine.export.formats import FORMATS
from engine.media.kinds import AUDIO_EXTENSIONS, VIDEO_EXTENSIONS
from service.app import create_app

SCHEMAS = create_app("").openapi()["components"]["schemas"]


@pytest.mark.parametrize(("name", "values"), [
    ("ExportFormat", list(FORMATS)),
    # The formats without a video encoder.
    ("AudioExportFormat", ["wav", "mp3", "m4a", "flac", "opus"]),
    ("AudioExtension", list(AUDIO_EXTENSIONS)),
    ("VideoExtension", list(VIDEO_EXTENSIONS)),
    ("ZoneKind", list(ZONE_KINDS)),
])
def test_each_shared_list_is_a_described_enum_of_the_engines_values(name, values):
    enum = SCHEMAS[name]
    assert (enum["type"], enum["enum"]) == ("string", values)
    assert enum["description"]


def test_an_export_request_names_its_format_by_the_shared_enum_with_the_same_default():
    format_member = SCHEMAS["ExportRequest"]["properties"]["format"]
    assert (format_member["$ref"], format_member["default"]) == ("#/components/schemas/ExportFormat", "mp4")


@pytest.mark.parametrize("kind", [kind for kind in ZONE_KIND_TABLE if kind.requested_in], ids=lambda kind: kind.name)
def test_an_export_request_takes_each_zone_kind_in_its_list_with_the_engines_bounds(kind):
    items = SCHEMAS["ExportRequest"]["properties"][kind.requested_in]["items"]
    zone = SCHEMAS[items["$ref"].rsplit("/", 1)[-1]]["properties"]
    if kind.bounds is None:
        assert set(zone) == {"start", "end"}
    else:
        assert (zone[kind.value]["minimum"], zone[kind.value]["maximum"]) == (kind.bounds.minimum, kind.bounds.maximum)
