"""The engine's names that the editor shares, as enums of the service's schema.

Each enum is made from the engine's own table, so the schema, and the editor's types generated
from it, name exactly what the engine does. Those that no request takes are published beside the
models all the same: the editor reads the media kinds and the zone kinds from them.
"""

from collections.abc import Callable, Iterable
from enum import StrEnum
from typing import Any

from pydantic import TypeAdapter

from engine.edit.zone_kinds import ZONE_KINDS
from engine.export.formats import AUDIO_FORMATS, FORMATS
from engine.media.kinds import AUDIO_EXTENSIONS, VIDEO_EXTENSIONS
from engine.speech.models import DEFAULT as DEFAULT_RECOGNITION_MODEL


def _enum(name: str, values: Iterable[str], description: str) -> type[StrEnum]:
    made = StrEnum(name, [(value, value) for value in values])
    # The schema takes an enum's description from its docstring.
    made.__doc__ = description
    return made


ExportFormat = _enum("ExportFormat", FORMATS, "The formats an export is written in.")
AudioExportFormat = _enum("AudioExportFormat", AUDIO_FORMATS, "The export formats that hold sound only, without a picture.")
AudioExtension = _enum("AudioExtension", AUDIO_EXTENSIONS, "Endings, without the dot, of media files that hold sound only.")
VideoExtension = _enum("VideoExtension", VIDEO_EXTENSIONS, "Endings, without the dot, of media files that hold a picture.")
ZoneKind = _enum("ZoneKind", ZONE_KINDS,
                 "The kinds of zone an edit marks: a cut leaves its span out, a mute silences it, a gain changes its level "
                 "and a speed plays it faster or slower.")

DefaultRecognitionModel = _enum("DefaultRecognitionModel", [DEFAULT_RECOGNITION_MODEL],
                                "The recognition model a transcription uses until the user chooses another.")

_UNREQUESTED = (AudioExportFormat, AudioExtension, VideoExtension, ZoneKind, DefaultRecognitionModel)


def publishing_enums(openapi: Callable[[], dict[str, Any]]) -> Callable[[], dict[str, Any]]:
    """The application's schema function, with the enums no request takes added to its components."""

    def schema() -> dict[str, Any]:
        described = openapi()
        components = described.setdefault("components", {}).setdefault("schemas", {})
        components.update({enum.__name__: TypeAdapter(enum).json_schema() for enum in _UNREQUESTED})
        # In name order, as the application lists its models.
        described["components"]["schemas"] = dict(sorted(components.items()))
        return described

    return schema
