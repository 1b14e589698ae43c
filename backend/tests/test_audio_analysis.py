"""The level analysis: peak grouping, the waveform's rate, and the one decode per media state."""

import os

import numpy as np
import pytest

from engine import audio_analysis
from engine.levels import StreamingGroup, group, signed_peaks, window_for
from engine.waveform import FRAME_BUDGET, waveform_window
from generated_media import write_wav


def test_grouping_in_pieces_equals_grouping_whole():
    samples = np.random.default_rng(7).integers(-32768, 32767, 10_007, dtype=np.int16)
    whole = group(samples, samples, 48)
    streaming = StreamingGroup(48)
    for piece in np.split(samples, [1, 50, 51, 4000, 9999]):
        streaming.feed(piece, piece)
    for expected, got in zip(whole, streaming.finish()):
        np.testing.assert_array_equal(expected, got)
    assert len(whole[0]) == 209  # the short last window counts too


def test_signed_peaks_keep_the_larger_magnitude_and_its_sign():
    maxima = np.array([100, 5, 32767, 0], dtype=np.int16)
    minima = np.array([-3, -200, -32768, 0], dtype=np.int16)
    assert signed_peaks(maxima, minima).tolist() == [100, -200, -32768, 0]


@pytest.mark.parametrize(("rate", "duration"), [(48000, 12.0), (44100, 600.0), (48000, 3600.0), (44100, 3 * 3600.0),
                                                (22050, 5 * 3600.0), (8000, 3600.0)])
def test_waveform_window_fits_the_budget_and_the_levels(rate, duration):
    level_window = window_for(rate, audio_analysis.LEVEL_RATE)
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
    real_decode = audio_analysis.decode_mono
    monkeypatch.setattr(audio_analysis, "decode_mono", lambda *a: decodes.append(a) or real_decode(*a))
    samples = (np.sin(np.arange(16000) / 5) * 20000).astype(np.int16)
    media = write_wav(tmp_path / "tone.wav", samples, 16000)

    first = audio_analysis.analyse(media)
    levels = audio_analysis.load_levels(audio_analysis.analyse(media).levels_path)
    assert len(decodes) == 1
    assert first.levels_path.parent == tmp_path / "cache" / "quillcut" / "audio"
    assert (levels.frames, levels.duration, levels.rate) == (16000, 1.0, 1000)

    os.utime(media, ns=(0, 0))
    audio_analysis.analyse(media)
    assert len(decodes) == 2
