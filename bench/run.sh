#!/usr/bin/env bash
# Runs every benchmark; each prints its figures with a ratio against a baseline run beside it.
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
for bench in build/host/bin/bench_*; do "$bench"; done
for bench in bench/*_bench.py; do PYTHONPATH=backend .venv/bin/python "$bench"; done
(cd frontend && npx vitest bench --run)
