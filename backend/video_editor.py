"""Media information and exports of the kept segments: `video_editor.py FUNCTION ARG...`."""

import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from engine.base.errors import EngineError  # noqa: E402 - the engine is found through the path set above
from engine.base.script import main, optional  # noqa: E402
from engine.edit.spans import parse_spans  # noqa: E402
from engine.export.formats import DEFAULT_FORMAT  # noqa: E402
from engine.export.job import export_job  # noqa: E402
from engine.export.render import export  # noqa: E402
from engine.export.stream_copy import copy_spans  # noqa: E402
from engine.media.probe import media_info  # noqa: E402


def _spans(keep_segments: str):
    try:
        return parse_spans(json.loads(keep_segments))
    except json.JSONDecodeError as failure:
        raise EngineError(f"Keep segments are not JSON: {failure}") from None


def get_video_info(input_path: str) -> dict:
    return media_info(input_path).as_video_info()


def export_stream_copy(input_path: str, output_path: str, keep_segments: str) -> dict:
    return {"output_path": str(copy_spans(Path(input_path), Path(output_path), _spans(keep_segments)))}


def export_reencode(input_path: str, output_path: str, keep_segments: str, resolution: str, format_hint: str) -> dict:
    return export_reencode_with_subs(input_path, output_path, keep_segments, "null", resolution, format_hint)


def export_reencode_with_subs(
    input_path: str, output_path: str, keep_segments: str, subtitle_path: str, resolution: str, format_hint: str
) -> dict:
    subtitles = optional(subtitle_path)
    job = export_job(
        Path(input_path),
        Path(output_path),
        _spans(keep_segments),
        format=optional(format_hint) or DEFAULT_FORMAT,
        resolution=optional(resolution),
        subtitles=Path(subtitles) if subtitles else None,
    )
    return {"output_path": str(export(job))}


if __name__ == "__main__":
    main(
        {
            "get_video_info": get_video_info,
            "export_stream_copy": export_stream_copy,
            "export_reencode": export_reencode,
            "export_reencode_with_subs": export_reencode_with_subs,
        }
    )
