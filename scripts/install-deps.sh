#!/usr/bin/env bash
# Installs what building, running and testing Quillcut needs and is not yet on
# this machine: Debian packages, the UI's npm packages and the Python .venv.
# Every step checks first, so a second run costs a few seconds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

debian_packages=(
  # host build
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  nlohmann-json3-dev libbrotli-dev libssl-dev libsecret-1-dev libgtest-dev
  # media playback inside the web view, and the ffmpeg the scripts run
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-libav gstreamer1.0-gl libgl1-mesa-dri ffmpeg
  # the interface's typefaces
  fonts-inter fonts-jetbrains-mono fonts-noto-color-emoji
  # Python environment
  python3 python3-venv
  # headless runs and end-to-end tests
  xvfb xauth webkit2gtk-driver x11-utils xdotool xclip imagemagick espeak-ng sox
  # the preview benchmark: the app plays into a private sound server whose output is recorded
  pulseaudio pulseaudio-utils gstreamer1.0-pulseaudio
  # a file manager's drag, made by a small GTK window in the drop journey
  python3-gi gir1.2-gtk-3.0
  # real recorded speech with transcripts, for the transcription tests and benchmark
  pocketsphinx-testdata
  # the key-store tests: a private session bus with a real Secret Service
  dbus gnome-keyring libsecret-tools
  # the install test: the desktop's own checks of the menu entry, software-centre data and file types
  desktop-file-utils appstream shared-mime-info
)
command -v node >/dev/null && command -v npm >/dev/null || debian_packages+=(nodejs npm)

missing=()
for p in "${debian_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing Debian packages: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# npm ci only when the lock file changed since the last install.
cd "$root/frontend"
if [ ! -f node_modules/.package-lock.json ] || ! cmp -s package-lock.json node_modules/.installed-lock.json; then
  npm ci --no-audit --no-fund
  cp package-lock.json node_modules/.installed-lock.json
fi

cd "$root"
if [ ! -x .venv/bin/python ]; then
  python3 -m venv .venv
fi
if ! cat requirements.txt requirements-dev.txt | cmp -s - .venv/.installed-requirements.txt; then
  .venv/bin/python -m pip install -q --disable-pip-version-check -r requirements-dev.txt
  cat requirements.txt requirements-dev.txt > .venv/.installed-requirements.txt
fi
# The backend's packages, installed editable: the batch command (.venv/bin/quillcut-batch) and Dask
# workers started from this environment find the engine without a search path of their own.
if [ ! -x .venv/bin/quillcut-batch ] || ! cmp -s backend/pyproject.toml .venv/.installed-pyproject.toml; then
  .venv/bin/python -m pip install -q --disable-pip-version-check --no-deps --no-build-isolation -e backend
  cp backend/pyproject.toml .venv/.installed-pyproject.toml
fi

# The default recognition model, fetched from the model hub (and converted when the hub has only the
# original checkpoint) into the user's model folders, so that transcription works offline from then on;
# a second run finds it and fetches nothing.
PYTHONPATH="$root/backend" .venv/bin/python "$root/backend/model_inventory.py" ensure_model
# The word aligner's acoustic model, fetched from the hub and converted once, so that word edges are
# placed on the sound offline too.
PYTHONPATH="$root/backend" .venv/bin/python "$root/backend/model_inventory.py" ensure_aligner
