"""onnxruntime loaded with its usage reports off: left on, it keeps a device id and a store of events
under the user's cache folder and a session file in the temporary folder, to send them away."""

import os
from types import ModuleType


def onnxruntime() -> ModuleType:
    # Read when the library loads, so it is set before the first import.
    os.environ["ORT_DISABLE_TELEMETRY"] = "1"
    import onnxruntime as runtime

    runtime.disable_telemetry_events()
    return runtime
