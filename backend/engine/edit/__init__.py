"""What the user made of the media: cut spans, the timeline they leave, pause trimming, chapters, the project file."""
