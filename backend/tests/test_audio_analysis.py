"""The level analysis: peak grouping, the waveform's rate, pauses, and the one decode per media state."""

import os

import numpy as np
import pytest

from engine.audio import analysis, waveform
from engine.audio.levels import Levels, StreamingGroup, group, signed_peaks, window_for
from engine.audio.silence import Pause, pauses
from engine.audio.waveform import FRAME_BUDGET, waveform_window
from generated_media import write_wav


def joined(pieces: list[tuple[np.ndarray, np.ndarray]]) -> tuple[np.ndarray, np.ndarray]:
    return np.concatenate([p[0] for p in pieces]), np.concatenate([p[1] for p in pieces])


def test_grouping_in_pieces_equals_grouping_whole():
    samples = np.random.default_rng(7).integers(-32768, 32767, 10_007, dtype=np.int16)
    whole = group(samples, samples, 48)
    streaming = StreamingGroup(48)
    pieces = [streaming.feed(piece, piece) for piece in np.split(samples, [1, 50, 51, 4000, 9999])]
    for expected, got in zip(whole, joined([*pieces, streaming.finish()]), strict=True):
        np.testing.assert_array_equal(expected, got)
    assert len(whole[0]) == 209  # the short last window counts too


def test_signed_peaks_keep_the_larger_magnitude_and_its_sign():
    maxima = np.array([100, 5, 32767, 0], dtype=np.int16)
    minima = np.array([-3, -200, -32768, 0], dtype=np.int16)
    assert signed_peaks(maxima, minima).tolist() == [100, -200, -32768, 0]


@pytest.mark.parametrize(("rate", "duration"), [(48000, 12.0), (44100, 600.0), (48000, 3600.0), (44100, 3 * 3600.0),
                                                (22050, 5 * 3600.0), (8000, 3600.0)])
def test_waveform_window_fits_the_budget_and_the_levels(rate, duration):
    level_window = window_for(rate, analysis.LEVEL_RATE)
    window = waveform_window(rate, duration, level_window)
    assert rate % window == 0
    if window >= level_window:
        assert window % level_window == 0
    frames = duration * rate / window
    assert frames <= FRAME_BUDGET
    if duration * rate <= FRAME_BUDGET:
        assert window == 1


def test_media_is_decoded_once_until_it_changes(tmp_path, monkeypatch):
    monkeypatch.setenv("XDG_CACHE_HOME", str(tmp_path / "cache"))
    decodes = []
    real_decode = analysis.decode_mono
    monkeypatch.setattr(analysis, "decode_mono", lambda *a: decodes.append(a) or real_decode(*a))
    samples = (np.sin(np.arange(16000) / 5) * 20000).astype(np.int16)
    media = write_wav(tmp_path / "tone.wav", samples, 16000)

    first = analysis.analyse(media)
    with analysis.open_levels(analysis.analyse(media).levels_path) as levels:
        assert (levels.frames, levels.duration, levels.rate) == (16000, 1.0, 1000)
    assert len(decodes) == 1
    assert first.levels_path.parent == tmp_path / "cache" / "quillcut" / "audio"

    os.utime(media, ns=(0, 0))
    analysis.analyse(media)
    assert len(decodes) == 2


def test_the_cache_lets_go_of_the_analyses_used_longest_ago(tmp_path, monkeypatch):
    monkeypatch.setenv("XDG_CACHE_HOME", str(tmp_path / "cache"))
    tone = (np.sin(np.arange(16000) / 5) * 20000).astype(np.int16)
    media = [write_wav(tmp_path / f"tone{n}.wav", tone, 16000) for n in range(3)]
    first = analysis.analyse(media[0])
    entry = first.levels_path.stat().st_size + first.waveform_path.stat().st_size
    monkeypatch.setattr(analysis, "CACHE_LIMIT_BYTES", 2 * entry)
    for path in first.levels_path, first.waveform_path:
        os.utime(path, (1, 1))
    second = analysis.analyse(media[1])
    for path in second.levels_path, second.waveform_path:
        os.utime(path, (2, 2))
    analysis.analyse(media[0])  # used again: now the most recent
    third = analysis.analyse(media[2])

    def cached(analysis):
        return analysis.levels_path.is_file() and analysis.waveform_path.is_file()

    assert (cached(first), cached(second), cached(third)) == (True, False, True)


@pytest.mark.parametrize(("sample", "silence_db", "silent"), [
    (16383, 20 * np.log10(16384 / 32768), True), (16384, 20 * np.log10(16384 / 32768), False),
    (-16384, 20 * np.log10(16384 / 32768), False), (32767, 0, True), (-32768, 0, False), (1, -120, False), (0, -120, True),
])
def test_a_window_is_silent_only_when_every_sample_is_below_the_threshold(sample, silence_db, silent):
    window = np.array([0, sample, 0], dtype=np.int16)
    levels = Levels(1000, 1, 3000, [(np.tile(np.maximum(window, 0), 1000), np.tile(np.minimum(window, 0), 1000))])
    found = pauses(levels, 1, silence_db)
    assert (found == [Pause(0.0, 3.0)]) is silent


def test_pauses_shorter_than_the_minimum_are_left_out():
    loud = np.array([0] * 500 + [9000] * 10 + [0] * 300 + [9000] * 10 + [0] * 180, dtype=np.int16)

    def found(min_silence_ms):
        return pauses(Levels(1000, 1, 1000, [(np.maximum(loud, 0), np.minimum(loud, 0))]), min_silence_ms, -35)

    assert found(250) == [Pause(0.0, 0.5), Pause(0.51, 0.81)]
    assert found(100) == [Pause(0.0, 0.5), Pause(0.51, 0.81), Pause(0.82, 1.0)]


# Where the levels are parted: inside pauses, on their edges, inside a short sound, in empty blocks,
# and every window a block of its own.
@pytest.mark.parametrize("cuts", [[250], [500, 510], [505], [0, 0, 300, 300, 1000], [499, 501, 809, 811, 999],
                                  list(range(1, 1000))])
def test_pauses_read_in_blocks_are_the_pauses_read_whole(cuts):
    loud = np.array([0] * 500 + [9000] * 10 + [0] * 300 + [-9000] * 2 + [0] * 8 + [9000] * 10 + [0] * 170, dtype=np.int16)
    top, bottom = np.maximum(loud, 0), np.minimum(loud, 0)
    whole = pauses(Levels(1000, 1, 1000, [(top, bottom)]), 100, -35)
    blocks = list(zip(np.split(top, cuts), np.split(bottom, cuts), strict=True))
    assert pauses(Levels(1000, 1, 1000, blocks), 100, -35) == whole
    assert whole == [Pause(0.0, 0.5), Pause(0.51, 0.81), Pause(0.83, 1.0)]


@pytest.mark.parametrize("frame_budget", [FRAME_BUDGET, 300])  # a waveform of the samples, and one of the levels
def test_the_analysis_read_and_written_in_blocks_equals_the_analysis_of_the_whole_file(tmp_path, monkeypatch, frame_budget):
    monkeypatch.setenv("XDG_CACHE_HOME", str(tmp_path / "cache"))
    # Decoded a second at a time and read back 700 windows (0.7 s) at a time: both pauses cross blocks.
    monkeypatch.setattr(analysis, "CHUNK_SECONDS", 1)
    monkeypatch.setattr(analysis, "READ_WINDOWS", 700)
    monkeypatch.setattr(waveform, "FRAME_BUDGET", frame_budget)
    rate = 16000
    generator = np.random.default_rng(3)
    loud = [(0.0, 0.7), (1.6, 2.2), (2.9, 3.05)]
    samples = generator.normal(0, 40, round(3.05 * rate) + 5)
    for start, end in loud:
        span = slice(round(start * rate), round(end * rate))
        samples[span] = np.sin(np.arange(span.stop - span.start) / 7) * 12000
    samples[-3:] = -30000  # a click in the shorter last window, which the waveform must keep
    samples = np.clip(samples, -32768, 32767).astype(np.int16)
    media = write_wav(tmp_path / "talk.wav", samples, rate)

    level_window = window_for(rate, analysis.LEVEL_RATE)
    wave_window = waveform_window(rate, len(samples) / rate, level_window)
    whole = Levels(rate, level_window, len(samples), [group(samples, samples, level_window)])
    done = analysis.analyse(media)
    with analysis.open_levels(done.levels_path) as levels:
        assert pauses(levels, 300, -35) == pauses(whole, 300, -35) == [Pause(0.7, 1.6), Pause(2.2, 2.9)]
    wav = done.waveform_path.read_bytes()
    assert int.from_bytes(wav[24:28], "little") == rate // wave_window
    np.testing.assert_array_equal(np.frombuffer(wav[44:], "<i2"), signed_peaks(*group(samples, samples, wave_window)))
