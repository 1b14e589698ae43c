"""Pauses into cuts with the silence panel's buffers, and the kept time that follows from them."""

import pytest

from engine.audio.silence import Pause
from engine.edit.silence_trim import TrimSettings, trim_cuts
from engine.edit.spans import Span, kept_spans


@pytest.mark.parametrize(("pauses", "settings", "duration", "cuts"), [
    # The panel's defaults: a pause keeps 80 ms after the speech before it and 120 ms before the next.
    ([Pause(1.0, 1.5), Pause(3.0, 3.05)], TrimSettings(), 10, [Span(1.08, 1.38)]),
    # Negative buffers cut into the speech around the pause; the media bounds the cut.
    ([Pause(0.02, 0.5), Pause(9.5, 10.0)], TrimSettings(pre_buffer_ms=-100, post_buffer_ms=-100), 10,
     [Span(0.0, 0.6), Span(9.4, 10.0)]),
    # With the length unknown nothing bounds the end; exactly the shortest zone survives.
    ([Pause(5.0, 5.21)], TrimSettings(pre_buffer_ms=100, post_buffer_ms=100), 0, [Span(5.1, 5.11)]),
    ([Pause(5.0, 5.2)], TrimSettings(pre_buffer_ms=100, post_buffer_ms=100), 0, []),
])
def test_pauses_become_the_panels_cuts(pauses, settings, duration, cuts):
    assert trim_cuts(pauses, settings, duration) == pytest.approx(cuts)


def test_kept_time_is_the_media_less_the_cuts():
    cuts = trim_cuts([Pause(0.0, 1.0), Pause(4.0, 6.0)], TrimSettings(pre_buffer_ms=0, post_buffer_ms=0), 8)
    assert kept_spans([*cuts, Span(5.5, 6.5)], 8) == (Span(1.0, 4.0), Span(6.5, 8.0))
