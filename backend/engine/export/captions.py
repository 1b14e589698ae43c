"""Caption files (SubRip, WebVTT, ASS) from a transcript's kept words.

The kept words, in transcript order, are cut into consecutive cues of a fixed number of words,
and a new cue starts wherever the speaker changes, so that no cue mixes two voices; a cue runs
from its first word's start to its last word's end. The writers take cues rather than words so
that a caller can move them onto another timeline (the edited one of an export, `on_output`)
before writing. Asked to, they name the speakers: SubRip and ASS write "Name: " where a turn
starts, WebVTT marks every cue with its voice (`<v Name>`).
"""

import math
from collections.abc import Iterable, Mapping, Sequence
from dataclasses import dataclass, replace
from typing import Any

from engine.base.errors import EngineError
from engine.edit.timeline import Piece, output_time
from engine.export.colours import parse_hex_colour

DEFAULT_WORDS_PER_LINE = 8


@dataclass(frozen=True)
class Cue:
    """One caption shown on screen."""

    start: float
    """Seconds at which the caption appears."""
    end: float
    """Seconds at which it disappears; never before `start`."""
    text: str
    """The caption's words joined with single spaces, on one line."""
    speaker: str | None = None
    """Who says the words; None when the transcript names no speaker."""


@dataclass(frozen=True)
class KeptWord:
    """A word no cut deletes, as the caption and transcript writers read it."""

    text: str
    """On one line, never empty."""
    start: float
    end: float
    speaker: str | None


@dataclass(frozen=True)
class CaptionStyle:
    """The look of ASS captions; the other formats have none."""

    font_name: str = "Arial"
    font_size: int = 48
    """Size in points on a 1920x1080 canvas, which the player scales to the picture."""
    font_color: str = "#ffffff"
    """Text colour as "#rrggbb" (or "#rgb")."""
    bold: bool = False

    @classmethod
    def from_json(cls, value: Mapping[str, Any] | None) -> "CaptionStyle":
        """Reads the style record whose fields may each be absent or null, keeping defaults for those."""
        if value is None:
            return cls()
        if not isinstance(value, Mapping):
            raise EngineError("The caption style must be an object")
        given = {name: value[name] for name in ("font_name", "font_size", "font_color", "bold") if value.get(name) is not None}
        style = cls(**given)
        if not isinstance(style.font_name, str) or not style.font_name.strip():
            raise EngineError(f"font_name must be a font's name, got {style.font_name!r}")
        if not isinstance(style.font_size, int) or isinstance(style.font_size, bool) or style.font_size <= 0:
            raise EngineError(f"font_size must be a whole number above 0, got {style.font_size!r}")
        if not isinstance(style.bold, bool):
            raise EngineError(f"bold must be true or false, got {style.bold!r}")
        _ass_colour(style.font_color)
        return style


def _word_text(word: Mapping[str, Any], index: int) -> str:
    text = word.get("word")
    if not isinstance(text, str):
        raise EngineError(f"Word {index} has no text")
    # A line break or tab inside a word would end the cue early in every format.
    return " ".join(text.split())


def _word_time(word: Mapping[str, Any], key: str, index: int) -> float:
    value = word.get(key)
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
        raise EngineError(f"Word {index} has no {key} time")
    return float(value)


def _speaker(word: Mapping[str, Any], index: int) -> str | None:
    speaker = word.get("speaker")
    if speaker is None:
        return None
    if not isinstance(speaker, str):
        raise EngineError(f"Word {index} has a speaker that is not a name")
    # A name is written on the cue's line, so it stays on one line too.
    return " ".join(speaker.split()) or None


def kept_words(words: Sequence[Mapping[str, Any]], deleted_indices: Iterable[int] = ()) -> list[KeptWord]:
    """The words that are not deleted (by their positions in `words`) and have text, in order."""
    deleted = set(deleted_indices)
    kept = []
    for index, word in enumerate(words):
        if not isinstance(word, Mapping):
            raise EngineError(f"Word {index} is not an object")
        text = _word_text(word, index)
        if index not in deleted and text:
            kept.append(KeptWord(text, _word_time(word, "start", index), _word_time(word, "end", index), _speaker(word, index)))
    return kept


def build_cues(
    words: Sequence[Mapping[str, Any]],
    deleted_indices: Iterable[int] = (),
    words_per_line: int = DEFAULT_WORDS_PER_LINE,
) -> list[Cue]:
    """Groups the words that are not deleted into cues, a new one at most every `words_per_line`
    words and wherever the speaker changes."""
    if words_per_line < 1:
        raise EngineError(f"Words per line must be at least 1, got {words_per_line}")
    groups: list[list[KeptWord]] = []
    for word in kept_words(words, deleted_indices):
        if groups and len(groups[-1]) < words_per_line and groups[-1][-1].speaker == word.speaker:
            groups[-1].append(word)
        else:
            groups.append([word])
    return [
        Cue(start=group[0].start, end=max(group[0].start, group[-1].end), text=" ".join(w.text for w in group), speaker=group[0].speaker)
        for group in groups
    ]


def on_output(cues: Iterable[Cue], timeline: Sequence[Piece]) -> list[Cue]:
    """The cues moved onto an edited output's time; a cue whose words a joint took is dropped."""
    moved = (replace(cue, start=output_time(cue.start, timeline), end=output_time(cue.end, timeline)) for cue in cues)
    return [cue for cue in moved if cue.end > cue.start]


def _turns(cues: Sequence[Cue]) -> list[str | None]:
    """Each cue's speaker where a speaker's turn starts, None elsewhere."""
    return [cue.speaker if cue.speaker and (i == 0 or cues[i - 1].speaker != cue.speaker) else None for i, cue in enumerate(cues)]


def _named(text: str, speaker: str | None) -> str:
    return f"{speaker}: {text}" if speaker else text


def _clock(seconds: float, fraction_digits: int) -> tuple[int, int, int, int]:
    """Hours, minutes, seconds and the fraction, rounded once so that 1.001 s never reads 1.000."""
    scale = 10**fraction_digits
    ticks = max(0, round(seconds * scale))
    whole, fraction = divmod(ticks, scale)
    return whole // 3600, whole % 3600 // 60, whole % 60, fraction


def _srt_time(seconds: float) -> str:
    hours, minutes, secs, millis = _clock(seconds, 3)
    return f"{hours:02d}:{minutes:02d}:{secs:02d},{millis:03d}"


def _vtt_time(seconds: float) -> str:
    hours, minutes, secs, millis = _clock(seconds, 3)
    return f"{hours:02d}:{minutes:02d}:{secs:02d}.{millis:03d}"


def _ass_time(seconds: float) -> str:
    hours, minutes, secs, centis = _clock(seconds, 2)
    return f"{hours:d}:{minutes:02d}:{secs:02d}.{centis:02d}"


def write_srt(cues: Sequence[Cue], speakers: bool = False) -> str:
    """SubRip: numbered cues separated by blank lines; no cues gives the empty text. With `speakers`
    a cue that starts a speaker's turn begins with the speaker's name."""
    names = _turns(cues) if speakers else [None] * len(cues)
    blocks = [
        f"{number}\n{_srt_time(cue.start)} --> {_srt_time(cue.end)}\n{_named(cue.text, name)}"
        for number, (cue, name) in enumerate(zip(cues, names, strict=True), 1)
    ]
    return "\n\n".join(blocks) + "\n" if blocks else ""


def _vtt_text(text: str) -> str:
    # "<" and "&" start markup in WebVTT, and "-->" may not appear in a cue.
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def _voice(cue: Cue) -> str:
    # A player shows or styles the voice span's annotation as the speaker's name.
    return f"<v {_vtt_text(cue.speaker)}>{_vtt_text(cue.text)}" if cue.speaker else _vtt_text(cue.text)


def write_vtt(cues: Sequence[Cue], speakers: bool = False) -> str:
    """WebVTT: the signature line, then cues separated by blank lines; with `speakers` each cue's
    text is the voice span of its speaker."""
    blocks = [f"{_vtt_time(cue.start)} --> {_vtt_time(cue.end)}\n{_voice(cue) if speakers else _vtt_text(cue.text)}" for cue in cues]
    return "\n\n".join(["WEBVTT", *blocks]) + "\n"


def _ass_colour(colour: str) -> str:
    """"#rrggbb" as ASS writes colours: &H, alpha (00 is opaque), then blue, green, red."""
    red, green, blue = parse_hex_colour(colour, "font_color")
    return f"&H00{blue:02X}{green:02X}{red:02X}"


def _ass_text(text: str) -> str:
    # Braces open override blocks and a backslash starts a line command such as \N: an invisible word
    # joiner after each backslash keeps it literal, and braces become parentheses.
    return text.replace("\\", "\\\u2060").replace("{", "(").replace("}", ")")


def _ass_name(speaker: str | None) -> str:
    # Fields of an event are separated by commas; the text field, the last, may hold them.
    return (speaker or "").replace(",", " ")


def write_ass(cues: Sequence[Cue], style: CaptionStyle = CaptionStyle(), speakers: bool = False) -> str:
    """Advanced SubStation Alpha on a 1920x1080 canvas, white-outlined text at the bottom centre.
    With `speakers` every event names its speaker and the text of one that starts a turn begins
    with the name."""
    font_name = " ".join(style.font_name.replace(",", " ").split())
    header = [
        "[Script Info]",
        "ScriptType: v4.00+",
        "PlayResX: 1920",
        "PlayResY: 1080",
        "WrapStyle: 0",
        "ScaledBorderAndShadow: yes",
        "",
        "[V4+ Styles]",
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
        "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
        "MarginR, MarginV, Encoding",
        f"Style: Default,{font_name},{style.font_size},{_ass_colour(style.font_color)},&H000000FF,&H00000000,"
        f"&H80000000,{-1 if style.bold else 0},0,0,0,100,100,0,0,1,2,1,2,60,60,50,1",
        "",
        "[Events]",
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text",
    ]
    names = _turns(cues) if speakers else [None] * len(cues)
    events = [
        f"Dialogue: 0,{_ass_time(cue.start)},{_ass_time(cue.end)},Default,{_ass_name(cue.speaker) if speakers else ''},0,0,0,,"
        f"{_ass_text(_named(cue.text, name))}"
        for cue, name in zip(cues, names, strict=True)
    ]
    return "\n".join(header + events) + "\n"
