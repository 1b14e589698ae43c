"""The contract every processing script keeps with the host.

A script is started as `script.py FUNCTION ARG...` (transcription has no function name), with
empty standard input and absent optional values given as the four letters "null". On success it
prints exactly one JSON object on standard output and exits 0; on failure it explains itself on
standard error and exits non-zero. Anything a library prints while the work runs is sent to
standard error, at the file-descriptor level, so it can never corrupt the JSON answer.
"""

import inspect
import json
import math
import os
import sys
import traceback
from collections.abc import Callable, Mapping
from contextlib import redirect_stdout
from typing import Any, NoReturn

from engine.base.errors import EngineError


def optional(text: str) -> str | None:
    """An optional argument: the host writes "null" for a value it does not give."""
    return None if text == "null" else text


def _finite(value: Any) -> Any:
    """Non-finite numbers have no JSON form; they are answered as null."""
    if isinstance(value, float) and not math.isfinite(value):
        return None
    if isinstance(value, dict):
        return {key: _finite(item) for key, item in value.items()}
    if isinstance(value, (list, tuple)):
        return [_finite(item) for item in value]
    return value


def _check_arity(function: Callable[..., Any], args: list[str]) -> None:
    try:
        inspect.signature(function).bind(*args)
    except TypeError:
        names = ", ".join(inspect.signature(function).parameters)
        raise EngineError(f"{function.__name__} takes ({names}), got {len(args)} argument(s)") from None


def run(function: Callable[..., dict], args: list[str]) -> int:
    """Runs one function with the argument texts and answers as the host expects; gives the exit code."""
    answer_fd = os.dup(1)
    os.dup2(2, 1)
    try:
        with redirect_stdout(sys.stderr):
            _check_arity(function, args)
            result = function(*args)
    except EngineError as failure:
        print(failure, file=sys.stderr)
        return 1
    except Exception:  # noqa: BLE001 - every other failure is reported with its traceback
        traceback.print_exc()
        return 1
    finally:
        sys.stdout.flush()
        sys.stderr.flush()
        os.dup2(answer_fd, 1)
        os.close(answer_fd)
    text = json.dumps(_finite(result), ensure_ascii=False, allow_nan=False)
    os.write(1, (text + "\n").encode("utf-8"))
    return 0


def main(functions: Mapping[str, Callable[..., dict]], argv: list[str] | None = None) -> NoReturn:
    """Entry of a script with named functions: the first argument names the function."""
    argv = sys.argv[1:] if argv is None else argv
    if not argv or argv[0] not in functions:
        known = ", ".join(functions)
        print(f"Unknown function {argv[0] if argv else '(none)'}; this script runs: {known}", file=sys.stderr)
        sys.exit(2)
    sys.exit(run(functions[argv[0]], argv[1:]))
