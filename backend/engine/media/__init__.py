"""Media files as files: ffmpeg, what a file holds, the cache of what was derived from it, outputs written whole."""
