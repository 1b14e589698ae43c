"""What the user made of the media: the kinds of zone, cut spans, the timeline they leave, pause trimming, chapters, the project file."""
