"""Caption files from a transcript's words: SubRip, WebVTT and ASS text, and saving caption text."""

import json
from typing import Any

from engine.base.errors import EngineError
from engine.base.script import main, optional
from engine.export.captions import DEFAULT_WORDS_PER_LINE, CaptionStyle, build_cues, write_ass, write_srt, write_vtt
from engine.media.outputs import write_text_atomically


def _json_argument(text: str | None, name: str) -> Any:
    if text is None:
        return None
    try:
        return json.loads(text)
    except json.JSONDecodeError as failure:
        raise EngineError(f"{name} is not valid JSON: {failure}") from None


def _cues(words_json: str, deleted_json: str, words_per_line: str):
    words = _json_argument(words_json, "words")
    if not isinstance(words, list):
        raise EngineError("words must be a list of words")
    deleted = _json_argument(optional(deleted_json), "deletedIndices") or []
    if not isinstance(deleted, list) or not all(isinstance(index, int) for index in deleted):
        raise EngineError("deletedIndices must be a list of whole numbers")
    line_length = optional(words_per_line)
    try:
        count = DEFAULT_WORDS_PER_LINE if line_length is None else int(line_length)
    except ValueError:
        raise EngineError(f"wordsPerLine must be a whole number, got {line_length!r}") from None
    return build_cues(words, deleted, count)


def generate_srt(words: str, deleted_indices: str, words_per_line: str) -> dict:
    return {"content": write_srt(_cues(words, deleted_indices, words_per_line))}


def generate_vtt(words: str, deleted_indices: str, words_per_line: str) -> dict:
    return {"content": write_vtt(_cues(words, deleted_indices, words_per_line))}


def generate_ass(words: str, deleted_indices: str, words_per_line: str, style: str) -> dict:
    chosen = CaptionStyle.from_json(_json_argument(optional(style), "style"))
    return {"content": write_ass(_cues(words, deleted_indices, words_per_line), chosen)}


def save_captions(content: str, output_path: str) -> dict:
    return {"output_path": str(write_text_atomically(output_path, content))}


if __name__ == "__main__":
    main(
        {
            "generate_srt": generate_srt,
            "generate_vtt": generate_vtt,
            "generate_ass": generate_ass,
            "save_captions": save_captions,
        }
    )
