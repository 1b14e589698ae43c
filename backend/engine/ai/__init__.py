"""Language models at work: the providers, reading their answers, fillers and clip suggestions."""
