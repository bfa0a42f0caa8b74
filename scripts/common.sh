# Shared by every script: the package lists and their installation, a quiet runner, the build,
# and the private runtime folder Qt asks for.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Every Debian package the project builds, tests, formats or renders with.
KORVO_PACKAGES=(
    cmake ninja-build g++ clang libclang-rt-14-dev clang-format-15 pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev libsimpleini-dev libfmt-dev
    qt6-base-dev qt6-translations-l10n libgl-dev fonts-ipafont-gothic xvfb xauth
    libgeos-dev libdxflib-dev python3-ezdxf gdal-bin
)
# The Windows cross build's own packages, apart from the Linux list.
KORVO_WINDOWS_BUILD_PACKAGES=(
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake ninja-build libsimpleini-dev
)
# What the Windows tests run with: Wine under a virtual display, the font, the DXF checker.
KORVO_WINDOWS_TEST_PACKAGES=(wine wine64 xvfb xauth fonts-ipafont-gothic python3-ezdxf)

# install_packages PACKAGE...: installs those not installed yet; that needs root.
install_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "missing packages and not root: ${missing[*]}" >&2
        exit 1
    fi
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# quietly LOG COMMAND...: runs COMMAND with its output going to LOG, which is shown only when
# the command fails.
quietly() {
    local log="$1"
    shift
    mkdir -p "$(dirname "$log")"
    if ! "$@" >"$log" 2>&1; then
        tail -n 200 "$log" >&2
        echo "failed: $* (whole output in $log)" >&2
        exit 1
    fi
}

# build DIR [cmake options...]: configures DIR once, then builds it incrementally.
build() {
    local dir="$1"
    shift
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j"$(nproc)"
}

# Qt wants a runtime folder of the user's own (mode 0700) and says so on every start when there
# is none: a session without one gets a private folder in the build tree.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$ROOT/build/runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 0700 "$XDG_RUNTIME_DIR"
fi
