"""Speech into words: the models, recognition in pieces, checkpoints, word edges, transcripts and speakers."""
