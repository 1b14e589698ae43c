"""One decode of a media file's audio gives both its level analysis and its waveform, cached on disk.

The waveform answers the timeline; the levels answer every silence detection, whatever its
settings, without decoding again. Both are cached by the media's path, size and modification time.
"""

import contextlib
import fcntl
import os
import struct
import subprocess
import tempfile
from collections.abc import Iterable, Iterator
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass
from pathlib import Path
from typing import BinaryIO

import numpy as np

from engine.audio.levels import Levels, StreamingGroup, signed_peaks, window_for
from engine.audio.silence import Pause, pauses
from engine.audio.waveform import wav_bytes, waveform_window
from engine.base.errors import EngineError
from engine.media.cache import cache_root, key_lock, media_key, prune, write_atomically, written_atomically
from engine.media.ffmpeg import failure_reason, probe, start_ffmpeg

# Level windows of about a millisecond place pause edges well inside the 20 ms the editor needs.
LEVEL_RATE = 1000
# Decoded in whole seconds, so every window, which divides the sample rate, ends inside a chunk.
CHUNK_SECONDS = 4
PIPE_BYTES = 1 << 20
# Level windows read at a time, about four minutes of sound: a megabyte, and a handful of reads per hour.
READ_WINDOWS = 1 << 18
# An hour of media leaves about 15 MB here: the analyses of some seventy hours.
CACHE_LIMIT_BYTES = 1 << 30
_LEVELS_HEADER = struct.Struct("<4sIIQ")
# After the header, each window's largest and smallest sample side by side, so that the file is
# written as the decode goes and read a block at a time.
_LEVELS_MAGIC = b"QLV2"


@dataclass(frozen=True)
class Analysis:
    """Where the cached results for one media file are."""

    levels_path: Path
    waveform_path: Path


def _audio_duration(media: Path) -> float | None:
    """Duration of the first audio track, when the file says; fails when there is no audio track."""
    info = probe(media)
    stream = next((s for s in info.get("streams", []) if s.get("codec_type") == "audio"), None)
    if stream is None:
        raise EngineError(f"The file has no audio track: {media}")
    duration = stream.get("duration") or info.get("format", {}).get("duration")
    return float(duration) if duration else None


def _wav_rate(stream: BinaryIO) -> int:
    """Reads a WAV header up to its samples and gives their rate; 0 when the stream holds no such header."""
    riff = stream.read(12)
    if len(riff) < 12 or riff[:4] != b"RIFF" or riff[8:] != b"WAVE":
        return 0
    rate = 0
    while (chunk := stream.read(8)) and len(chunk) == 8:
        name, size = chunk[:4], struct.unpack("<I", chunk[4:])[0]
        if name == b"data":
            return rate
        body = stream.read(size + size % 2)
        if name == b"fmt " and len(body) >= 8:
            rate = struct.unpack_from("<I", body, 4)[0]
    return 0


@contextlib.contextmanager
def decode_mono(media: Path) -> Iterator[tuple[int, Iterator[np.ndarray]]]:
    """The first audio track at its own rate: the rate, and the 16-bit mono samples in chunks.

    The rate comes from the WAV header ffmpeg writes, so it is the rate of the samples themselves.
    """
    # Without flushing every packet, ffmpeg writes the pipe in blocks instead of a call per packet.
    args = ["-i", str(media), "-map", "0:a:0", "-vn", "-ac", "1", "-f", "wav", "-acodec", "pcm_s16le", "-flush_packets", "0", "pipe:1"]
    with tempfile.TemporaryFile() as errors:
        process = start_ffmpeg(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=errors)
        # An hour of sound is hundreds of megabytes through the pipe; a larger pipe means far fewer
        # switches between ffmpeg and this process.
        with contextlib.suppress(OSError):
            fcntl.fcntl(process.stdout.fileno(), fcntl.F_SETPIPE_SZ, PIPE_BYTES)

        def chunks(size: int) -> Iterator[np.ndarray]:
            while chunk := process.stdout.read(size):
                yield np.frombuffer(chunk[: len(chunk) // 2 * 2], dtype="<i2")

        finished = False
        try:
            rate = _wav_rate(process.stdout)
            if rate:
                yield rate, chunks(rate * CHUNK_SECONDS * 2)
                finished = True
        finally:
            process.stdout.close()
            if not finished:
                process.kill()
            process.wait()
        if process.returncode != 0:
            errors.seek(0)
            raise EngineError(f"Could not decode the audio of {media}: {failure_reason(errors.read())}")
        if not rate:
            raise EngineError(f"Could not decode the audio of {media}: ffmpeg gave no audio")


def _reduce(chunks: Iterable[np.ndarray], level_window: int, wave_window: int, levels_out: BinaryIO) -> tuple[int, np.ndarray]:
    """Reduces the samples as they arrive: their levels go to `levels_out` as each completes, so that
    only the waveform's peaks are held. Gives the number of samples and those peaks."""
    levels = StreamingGroup(level_window)
    # A waveform finer than the levels is grouped from the samples, a coarser one from the levels.
    direct = wave_window < level_window
    wave = StreamingGroup(wave_window if direct else wave_window // level_window)
    frames, peaks = 0, []
    for samples in chunks:
        frames += len(samples)
        done = levels.feed(samples, samples)
        _write_levels(levels_out, *done)
        peaks.append(signed_peaks(*wave.feed(*((samples, samples) if direct else done))))
    last = levels.finish()
    _write_levels(levels_out, *last)
    if not direct:
        peaks.append(signed_peaks(*wave.feed(*last)))
    peaks.append(signed_peaks(*wave.finish()))
    return frames, np.concatenate(peaks)


def _write_levels(out: BinaryIO, maxima: np.ndarray, minima: np.ndarray) -> None:
    out.write(np.column_stack((maxima, minima)).astype("<i2").tobytes())


def _decode_pass(media: Path, levels_out: BinaryIO) -> tuple[np.ndarray, int]:
    """One decode: the level analysis written to `levels_out`, and the waveform's peaks and rate."""
    with ThreadPoolExecutor(max_workers=1) as pool:
        # The file is probed while ffmpeg starts decoding it.
        known = pool.submit(_audio_duration, media)
        try:
            with decode_mono(media) as (rate, chunks):
                level_window = window_for(rate, LEVEL_RATE)
                wave_window = waveform_window(rate, known.result(), level_window)
                # The header is written again once the number of samples is known.
                levels_out.write(_LEVELS_HEADER.pack(_LEVELS_MAGIC, rate, level_window, 0))
                frames, peaks = _reduce(chunks, level_window, wave_window, levels_out)
        except EngineError:
            known.result()  # a file without audio says so rather than how ffmpeg failed on it
            raise
    levels_out.seek(0)
    levels_out.write(_LEVELS_HEADER.pack(_LEVELS_MAGIC, rate, level_window, frames))
    return peaks, rate // wave_window


@contextlib.contextmanager
def open_levels(path: Path) -> Iterator[Levels]:
    """The level analysis in the file, read a block at a time while the block runs."""
    with path.open("rb") as file:
        header = file.read(_LEVELS_HEADER.size)
        if len(header) < _LEVELS_HEADER.size or header[:4] != _LEVELS_MAGIC:
            raise EngineError(f"Not a level analysis: {path}")
        _, rate, window, frames = _LEVELS_HEADER.unpack(header)
        yield Levels(rate, window, frames, _level_blocks(file))


def _level_blocks(file: BinaryIO) -> Iterator[tuple[np.ndarray, np.ndarray]]:
    while data := file.read(READ_WINDOWS * 4):
        pairs = np.frombuffer(data, dtype="<i2").reshape(-1, 2)
        yield pairs[:, 0], pairs[:, 1]


def analyse(media: Path) -> Analysis:
    """The cached analysis of the media, made by one decode the first time it is asked for."""
    # The layout's mark is part of the key, so that files of an older layout are never read, only pruned in time.
    key = media_key(media, f"audio-analysis {_LEVELS_MAGIC.decode()}")
    folder = cache_root() / "audio"
    analysis = Analysis(folder / f"{key}.levels", folder / f"{key}.wav")
    with key_lock(key):
        if analysis.levels_path.is_file() and analysis.waveform_path.is_file():
            with contextlib.suppress(OSError):
                # Marked as used, so that the cache lets go of what was opened longest ago first.
                os.utime(analysis.levels_path)
                os.utime(analysis.waveform_path)
            return analysis
        with written_atomically(analysis.levels_path) as levels_out:
            peaks, wave_rate = _decode_pass(media, levels_out)
        write_atomically(analysis.waveform_path, wav_bytes(peaks, wave_rate))
    prune(folder, CACHE_LIMIT_BYTES, keep={analysis.levels_path, analysis.waveform_path})
    return analysis


def find_pauses(media: Path, min_silence_ms: float, silence_db: float) -> list[Pause]:
    """The pauses of the media, found in its cached analysis."""
    with open_levels(analyse(media).levels_path) as levels:
        return pauses(levels, min_silence_ms, silence_db)
