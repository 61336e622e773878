#!/usr/bin/env bash
# Builds the game's web page into build/web/ (index.html, vantorra.js, vantorra.wasm,
# vantorra.data):
#   1. the third-party libraries with emcc (scripts/build-web-deps.sh, once);
#   2. the generated music and sounds (and the content service, which the page's server runs)
#      with the desktop release build in build/release;
#   3. the game with emcmake in build/web-build, linked as the page.
# Environment: VANTORRA_JOBS (parallel jobs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${VANTORRA_JOBS:-$(nproc)}
page=$root/build/web
# emcc's JavaScript optimiser needs Debian's node-acorn, which a node from elsewhere on the PATH
# does not look for by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

"$root/scripts/build-web-deps.sh" "$root/build/web-deps"

echo "build-web: generated audio and the content service (build/release)" >&2
cmake -S "$root" -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$jobs" --target vantorra_generated_audio vantorra-content-server

echo "build-web: the page (build/web-build)" >&2
emcmake cmake -S "$root" -B build/web-build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVANTORRA_WEB_DEPS="$root/build/web-deps/prefix" \
  -DVANTORRA_GENERATED_AUDIO_DIR="$root/build/release/generated/audio" \
  -DVANTORRA_WEB_PAGE_DIR="$page" >/dev/null
cmake --build build/web-build -j "$jobs" --target vantorra
cp "$page/vantorra.html" "$page/index.html"
echo "build-web: page ready in build/web/ ($(du -sh "$page" | cut -f1))" >&2
