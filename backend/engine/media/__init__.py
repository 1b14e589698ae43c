"""Media files as files: ffmpeg, what a file holds, its kind by its ending, the cache of what was derived from it, outputs written whole."""
