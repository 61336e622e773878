#!/usr/bin/env bash
# Builds the third-party libraries of the web build with emcc, from Debian's own source packages:
#   scripts/build-web-deps.sh [DEPS_DIR]     (default: build/web-deps)
# The sources come from `apt-get source` (a deb-src entry beside each of the machine's Debian
# entries is added once, to /etc/apt/sources.list.d/vantorra-deb-src.sources); nothing is fetched
# from anywhere else. Header-only libraries (nlohmann-json, stb) are copied from their installed
# Debian packages. Everything is installed under DEPS_DIR/prefix; a library already built (its
# stamp in DEPS_DIR/stamps) is not built again. Emscripten's own ports (-sUSE_SDL=2 and the like)
# are never used: they download.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps=$(realpath -m "${1:-$root/build/web-deps}")
prefix=$deps/prefix
jobs=${VANTORRA_JOBS:-$(nproc)}
mkdir -p "$deps/src" "$deps/build" "$deps/stamps" "$prefix/include" "$prefix/lib"

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi

# Source package of each library, in build order.
packages=(libogg libvorbis libsdl2 box2d simdjson)

# --- sources -------------------------------------------------------------------------------
# A deb-src entry for every Debian entry the machine already has (the same mirror, suites and
# components), so `apt-get source` finds the sources of the packages it installs.
add_source_entries() {
  local list=/etc/apt/sources.list.d/vantorra-deb-src.sources
  [[ -f $list ]] && return 0
  local entries
  entries=$(python3 - <<'EOF'
import glob, re
out = []
for path in sorted(glob.glob('/etc/apt/sources.list.d/*.sources')):
    for para in re.split(r'\n\s*\n', open(path).read()):
        fields = {}
        for line in para.splitlines():
            m = re.match(r'^([A-Za-z-]+):\s*(.*)$', line)
            if m:
                fields[m.group(1).lower()] = m.group(2)
        if 'deb' in fields.get('types', '').split() and 'debian-archive-keyring' in fields.get('signed-by', ''):
            out.append('Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\nSigned-By: %s\n' % (
                fields['uris'], fields['suites'], fields['components'], fields['signed-by']))
for path in ['/etc/apt/sources.list'] + sorted(glob.glob('/etc/apt/sources.list.d/*.list')):
    try:
        lines = open(path).read().splitlines()
    except OSError:
        continue
    for line in lines:
        m = re.match(r'^deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s+(.+)$', line.strip())
        if m and re.search(r'/debian(-security)?/?$', m.group(2)):
            out.append('Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n' % (m.group(2), m.group(3), m.group(4)))
print('\n'.join(out))
EOF
)
  if [[ -z ${entries//[[:space:]]/} ]]; then
    echo "build-web-deps: no Debian package source is configured, so no source entry can be added" >&2
    exit 1
  fi
  echo "build-web-deps: adding source entries ($list)" >&2
  printf '# Added by Vantorra'\''s scripts/build-web-deps.sh: the sources of the web build'\''s libraries.\n%s\n' \
    "$entries" | "${sudo_cmd[@]}" tee "$list" >/dev/null
  "${sudo_cmd[@]}" apt-get update -qq
}

# The unpacked source folder of a package ("" when not fetched yet).
source_dir() {
  local dir
  dir=$(find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | sort | tail -n 1)
  echo "$dir"
}

fetch_sources() {
  local missing=()
  for pkg in "${packages[@]}"; do
    [[ -n $(source_dir "$pkg") ]] || missing+=("$pkg")
  done
  ((${#missing[@]})) || return 0
  add_source_entries
  echo "build-web-deps: apt-get source ${missing[*]}" >&2
  (cd "$deps/src" && apt-get source -qq "${missing[@]}" 2>&1 | grep -v "^W: Download is performed unsandboxed" >&2 || true)
  for pkg in "${missing[@]}"; do
    if [[ -z $(source_dir "$pkg") ]]; then
      echo "build-web-deps: apt-get source $pkg gave no source folder" >&2
      exit 1
    fi
  done
}

# --- builds --------------------------------------------------------------------------------
cmake_build() { # name source-dir cmake-args...
  local name=$1 src=$2
  shift 2
  local build=$deps/build/$name
  rm -rf "$build"
  emcmake cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POLICY_DEFAULT_CMP0077=NEW "$@" >"$deps/build/$name.log" 2>&1 ||
    { tail -n 30 "$deps/build/$name.log" >&2; exit 1; }
  cmake --build "$build" -j "$jobs" >>"$deps/build/$name.log" 2>&1 || { tail -n 30 "$deps/build/$name.log" >&2; exit 1; }
  cmake --install "$build" >>"$deps/build/$name.log" 2>&1 || { tail -n 30 "$deps/build/$name.log" >&2; exit 1; }
}

build_one() {
  local pkg=$1 src
  src=$(source_dir "$pkg")
  local stamp=$deps/stamps/$(basename "$src")
  [[ -f $stamp ]] && return 0
  echo "build-web-deps: building $(basename "$src") with emcc" >&2
  case $pkg in
    libogg)
      # CMake reads type sizes out of a linked test program, which emcc leaves inside the
      # .wasm where CMake does not look: the sizes of wasm32 are given.
      local sizes=() pair
      for pair in INT16:2 UINT16:2 INT32:4 UINT32:4 INT64:8 SHORT:2 INT:4 LONG:4 LONG_LONG:8; do
        sizes+=("-D${pair%%:*}_SIZE=${pair##*:}" "-DHAVE_${pair%%:*}_SIZE=TRUE")
      done
      cmake_build ogg "$src" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF "${sizes[@]}"
      ;;
    libvorbis)
      cmake_build vorbis "$src" -DOGG_INCLUDE_DIR="$prefix/include" -DOGG_LIBRARY="$prefix/lib/libogg.a"
      ;;
    libsdl2)
      # The Emscripten back ends: WebGL video with touch and mouse events, Web Audio. No threads
      # (SDL's audio runs from the browser's audio callbacks on the main thread).
      cmake_build sdl2 "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
        -DSDL_PTHREADS=OFF -DSDL2_DISABLE_SDL2MAIN=ON
      ;;
    box2d)
      # C++ libraries are built with the game's exception support (-fexceptions), so an
      # exception crosses their frames as it does the game's.
      cmake_build box2d "$src" -DCMAKE_CXX_FLAGS=-fexceptions -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
      ;;
    simdjson)
      cmake_build simdjson "$src" -DCMAKE_CXX_FLAGS=-fexceptions -DSIMDJSON_DEVELOPER_MODE=OFF -DSIMDJSON_ENABLE_THREADS=OFF \
        -DSIMDJSON_BUILD_STATIC_LIB=ON
      ;;
  esac
  touch "$stamp"
}

copy_headers() { # the header-only libraries of installed Debian packages
  for dir in nlohmann stb; do
    if [[ ! -d /usr/include/$dir ]]; then
      echo "build-web-deps: /usr/include/$dir is missing (scripts/packages.txt installs it)" >&2
      exit 1
    fi
    rm -rf "${prefix:?}/include/$dir"
    cp -r "/usr/include/$dir" "$prefix/include/$dir"
  done
}

fetch_sources
for pkg in "${packages[@]}"; do build_one "$pkg"; done
copy_headers
echo "build-web-deps: libraries ready in $prefix" >&2
