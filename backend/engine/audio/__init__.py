"""The sound of a recording: peak levels, the waveform, pauses, loudness and cleaning."""
