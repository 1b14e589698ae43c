"""Where the service listens and how the editor is told: a port on the IPv4 loopback, chosen by
whoever starts the service and handed to the editor in the environment with the access token, so
that nothing else has to know a port number."""

import socket

HOST = "127.0.0.1"
# The port a service takes when nobody names one and it is free.
DEFAULT_PORT = 8000
# Whoever starts the service for the editor names its address to the editor in this variable,
ADDRESS_VARIABLE = "QUILLCUT_SERVICE_URL"
# and gives both the same token in this one; the environment, unlike the argument list, is readable
# by the same user only.
TOKEN_VARIABLE = "QUILLCUT_SERVICE_TOKEN"


def listening_socket(port: int | None = None) -> socket.socket:
    """A socket listening on the loopback: on `port` when one is named (an OSError when it is taken),
    else on the default port when it is free, else on any free port.

    Held from the start, the port cannot be taken between choosing it and serving on it, and a
    connection made before the service is ready waits for it instead of being refused.
    """
    if port is not None:
        return _listening(port)
    try:
        return _listening(DEFAULT_PORT)
    except OSError:
        return _listening(0)


def _listening(port: int) -> socket.socket:
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind((HOST, port))
        listener.listen(socket.SOMAXCONN)
    except OSError:
        listener.close()
        raise
    return listener


def address_of(listener: socket.socket) -> str:
    """The address the editor reaches a service listening on `listener` at."""
    return f"http://{HOST}:{listener.getsockname()[1]}"
