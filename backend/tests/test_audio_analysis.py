"""The level analysis: peak grouping, the waveform's rate, pauses, and the one decode per media state."""

import os

import numpy as np
import pytest

from engine.audio import analysis
from engine.audio.levels import Levels, StreamingGroup, group, signed_peaks, window_for
from engine.audio.silence import Pause, pauses
from engine.audio.waveform import FRAME_BUDGET, waveform_window
from generated_media import write_wav


def test_grouping_in_pieces_equals_grouping_whole():
    samples = np.random.default_rng(7).integers(-32768, 32767, 10_007, dtype=np.int16)
    whole = group(samples, samples, 48)
    streaming = StreamingGroup(48)
    for piece in np.split(samples, [1, 50, 51, 4000, 9999]):
        streaming.feed(piece, piece)
    for expected, got in zip(whole, streaming.finish(), strict=True):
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
    levels = analysis.load_levels(analysis.analyse(media).levels_path)
    assert len(decodes) == 1
    assert first.levels_path.parent == tmp_path / "cache" / "quillcut" / "audio"
    assert (levels.frames, levels.duration, levels.rate) == (16000, 1.0, 1000)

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
    levels = Levels(1000, 1, 3000, np.tile(np.maximum(window, 0), 1000), np.tile(np.minimum(window, 0), 1000))
    found = pauses(levels, 1, silence_db)
    assert (found == [Pause(0.0, 3.0)]) is silent


def test_pauses_shorter_than_the_minimum_are_left_out():
    loud = np.array([0] * 500 + [9000] * 10 + [0] * 300 + [9000] * 10 + [0] * 180, dtype=np.int16)
    levels = Levels(1000, 1, 1000, np.maximum(loud, 0), np.minimum(loud, 0))
    assert pauses(levels, 250, -35) == [Pause(0.0, 0.5), Pause(0.51, 0.81)]
    assert pauses(levels, 100, -35) == [Pause(0.0, 0.5), Pause(0.51, 0.81), Pause(0.82, 1.0)]
