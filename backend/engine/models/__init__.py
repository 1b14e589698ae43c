"""Models the engine runs: fetched from a model hub or taken from a folder, converted once into the
runtime's format, and stored whole."""
