"""The ground every room stands on: the engine's error, optional packages and the scripts' contract with the host."""
