"""An edit into its outputs: the job, the ffmpeg graph, captions, tags, stream copies and hand-off to editing suites."""
