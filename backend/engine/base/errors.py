"""The engine's own failure: what went wrong, said for the user.

Everything the engine refuses or cannot do raises `EngineError` with a message that is the whole
reason: the scripts print it as their failure (the host shows it after its own prefix), the
service answers it as the request's error, and the batch command writes it beside the file.
Any other exception is a fault of ours and is reported with its traceback.
"""


class EngineError(Exception):
    """A failure whose message is the whole reason the user is shown."""
