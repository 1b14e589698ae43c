#!/usr/bin/env bash
# Runs every benchmark; each prints its figures with a ratio against a baseline run beside it.
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
for bench in build/host/bin/bench_*; do "$bench"; done
# The editor window's benchmark drives the real app, so the Python benchmarks run on a virtual display.
for bench in bench/*_bench.py; do PYTHONPATH=backend xvfb-run -a -s '-screen 0 1600x1000x24' .venv/bin/python "$bench"; done
(cd frontend && npx vitest bench --run)
