"""Replacing the background behind the speaker of a video: blurred, a solid colour, or an image.

A segmenter turns each frame into a mask (255 where the person is); ffmpeg does the rest in one
pass: it reads the source again, builds the new background and merges the two through the mask
streamed to it, so Python only touches the frames the segmenter must see.
"""

import contextlib
import subprocess
import tempfile
from dataclasses import dataclass
from pathlib import Path
from typing import IO, Protocol

from engine.base.errors import EngineError
from engine.base.extras import importable
from engine.export.colours import parse_hex_colour
from engine.media.ffmpeg import failure_reason, probe, run_ffmpeg, start_ffmpeg
from engine.media.outputs import atomic_output

REPLACEMENTS = ("blur", "color", "image")
DEFAULT_COLOUR = "#00ff00"


class Segmenter(Protocol):
    def mask(self, frame: bytes, width: int, height: int) -> bytes:
        """One RGB24 frame in, one 8-bit mask out: 255 where the person is, 0 for the background."""


@dataclass(frozen=True)
class Replacement:
    """What takes the background's place."""

    kind: str
    """"blur", "color" or "image"."""
    value: str = ""
    """The colour "#rrggbb" for "color" (green when empty), the image's path for "image"."""

    @classmethod
    def checked(cls, kind: str, value: str) -> "Replacement":
        if kind not in REPLACEMENTS:
            raise EngineError(f"Unknown background replacement {kind!r}; use blur, color or image")
        if kind == "color":
            parse_hex_colour(value or DEFAULT_COLOUR, "The background colour")
        if kind == "image":
            if not Path(value).is_file():
                raise EngineError(f"No such background image: {value!r}")
            # ffmpeg retries a looped picture it cannot decode for ever instead of failing, so decode it once first.
            try:
                run_ffmpeg(["-i", value, "-map", "0:v:0", "-frames:v", "1", "-f", "null", "-"])
            except EngineError as failure:
                raise EngineError(f"The background image {value!r} cannot be read: {failure}") from None
        return cls(kind, value)


@dataclass(frozen=True)
class Geometry:
    """The picture as it is shown: rotation applied, frame rate as ffmpeg writes it."""

    width: int
    height: int
    rate: str


def geometry(described: dict) -> Geometry:
    """The shown size and frame rate of a probed file's first video stream."""
    video = next((stream for stream in described.get("streams", []) if stream.get("codec_type") == "video"), None)
    if video is None:
        name = described.get("format", {}).get("filename", "The file")
        raise EngineError(f"{name} has no picture whose background could be replaced")
    rotation = next((int(data.get("rotation", 0)) for data in video.get("side_data_list", []) if "rotation" in data), 0)
    width, height = int(video["width"]), int(video["height"])
    if rotation % 180:
        # Decoding turns the picture upright, so a quarter turn swaps its sides.
        width, height = height, width
    rate = next((rate for rate in (video.get("avg_frame_rate"), video.get("r_frame_rate")) if rate and not rate.startswith("0")), "25")
    return Geometry(width, height, rate)


def _background_chain(replacement: Replacement, shape: Geometry) -> tuple[list[str], str]:
    """Extra ffmpeg inputs (after the source and the mask) and the graph part from [raw] to [bg].

    A colour or an image is laid over the source picture rather than used alone, so the
    background ends with the source: neither ffmpeg's colour source nor a looped image ends.
    """
    if replacement.kind == "blur":
        sigma = max(8, min(shape.width, shape.height) // 20)
        return [], f"[raw]gblur=sigma={sigma}[bg]"
    if replacement.kind == "color":
        red, green, blue = parse_hex_colour(replacement.value or DEFAULT_COLOUR, "The background colour")
        extra, layer = [], f"color=c=0x{red:02x}{green:02x}{blue:02x}:s={shape.width}x{shape.height}:r={shape.rate}"
    else:
        extra = ["-loop", "1", "-framerate", shape.rate, "-i", replacement.value]
        fit = f"scale={shape.width}:{shape.height}:force_original_aspect_ratio=increase,crop={shape.width}:{shape.height}"
        layer = f"[2:v]{fit},setsar=1"
    return extra, f"{layer}[layer];[raw][layer]overlay=shortest=1:format=gbrp[bg]"


def compositing_command(source: Path, output: Path, replacement: Replacement, shape: Geometry) -> list[str]:
    """ffmpeg's arguments to read the source and, on standard input, one gray mask per frame; to write `output`."""
    extra_inputs, background = _background_chain(replacement, shape)
    graph = ";".join(
        [
            f"[0:v:0]fps={shape.rate},setpts=PTS-STARTPTS,format=gbrp,split[fg][raw]",
            background,
            "[1:v]format=gbrp[mask]",
            "[bg][fg][mask]maskedmerge,format=yuv420p[v]",
        ]
    )
    mask_input = ["-f", "rawvideo", "-pix_fmt", "gray", "-s", f"{shape.width}x{shape.height}", "-framerate", shape.rate, "-i", "pipe:0"]
    return [
        "-i", str(source), *mask_input, *extra_inputs,
        "-filter_complex", graph, "-map", "[v]", "-map", "0:a:0?", "-shortest", str(output),
    ]  # fmt: skip


def _frames(source: Path, shape: Geometry, errors: IO[bytes]) -> subprocess.Popen:
    args = ["-i", str(source), "-map", "0:v:0", "-vf", f"fps={shape.rate}", "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"]
    return start_ffmpeg(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=errors)


def _pump(decoder: subprocess.Popen, encoder: subprocess.Popen, segmenter: Segmenter, shape: Geometry) -> int:
    """Feeds the encoder one mask per decoded frame; answers how many frames went through."""
    size, count = shape.width * shape.height * 3, 0
    try:
        while len(frame := decoder.stdout.read(size)) == size:
            encoder.stdin.write(segmenter.mask(frame, shape.width, shape.height))
            count += 1
        encoder.stdin.close()
    except BrokenPipeError:
        pass  # the encoder stopped reading; its exit status tells whether it failed
    return count


def _failure(errors: IO[bytes], fallback: str) -> EngineError:
    errors.seek(0)
    return EngineError(f"Background replacement failed: {failure_reason(errors.read()) or fallback}")


def replace_background(input_path: str | Path, output_path: str | Path, replacement: Replacement, segmenter: Segmenter) -> str:
    """Writes `output_path`: the source's picture with its background replaced, and its sound."""
    source = Path(input_path)
    shape = geometry(probe(source))
    with atomic_output(output_path) as temporary, tempfile.TemporaryFile() as decoding, tempfile.TemporaryFile() as encoding:
        command = compositing_command(source, temporary, replacement, shape)
        encoder = start_ffmpeg(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=encoding)
        decoder = _frames(source, shape, decoding)
        try:
            frames = _pump(decoder, encoder, segmenter, shape)
        except BaseException:
            decoder.kill()
            encoder.kill()
            raise
        finally:
            # Closing the frame pipe also ends a decoder that the encoder's early stop left writing.
            decoder.stdout.close()
            with contextlib.suppress(BrokenPipeError):
                encoder.stdin.close()
            decoder.wait()
            encoder.wait()
        if frames == 0:
            raise _failure(decoding, "no picture could be read")
        if encoder.returncode != 0:
            raise _failure(encoding, f"ffmpeg ended with status {encoder.returncode}")
        if decoder.returncode != 0:
            raise _failure(decoding, f"decoding ended with status {decoder.returncode}")
    return str(output_path)


# The selfie model ships inside MediaPipe's legacy solutions, which its 1.x releases left out.
SUPPORTED_MEDIAPIPE = "mediapipe==0.10.21"


def segmentation_missing() -> str | None:
    """Why MediaPipe's selfie segmentation (its model ships inside the package) cannot be used here, or None when it can."""
    mediapipe = importable("mediapipe")
    if mediapipe is None or importable("numpy") is None:
        return f"Background removal needs MediaPipe, which is not installed (pip install {SUPPORTED_MEDIAPIPE})"
    if not hasattr(getattr(mediapipe, "solutions", None), "selfie_segmentation"):
        version = getattr(mediapipe, "__version__", "")
        return (f"Background removal needs MediaPipe's selfie segmentation, which MediaPipe {version} lacks "
                f"(pip install {SUPPORTED_MEDIAPIPE})")
    return None


class MediaPipeSegmenter:
    """MediaPipe's landscape selfie model: a soft mask, so hair and edges blend."""

    def __init__(self) -> None:
        if missing := segmentation_missing():
            raise EngineError(missing)
        import mediapipe
        import numpy

        self._numpy = numpy
        self._model = mediapipe.solutions.selfie_segmentation.SelfieSegmentation(model_selection=1)

    def mask(self, frame: bytes, width: int, height: int) -> bytes:
        image = self._numpy.frombuffer(frame, dtype=self._numpy.uint8).reshape(height, width, 3)
        person = self._model.process(image).segmentation_mask
        return (self._numpy.clip(person, 0.0, 1.0) * 255).astype(self._numpy.uint8).tobytes()
