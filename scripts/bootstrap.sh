#!/bin/bash
# Installs every Debian package the project needs on a fresh Debian 12 machine.
# Idempotent: a second run installs nothing and returns quickly.
set -euo pipefail

PACKAGES=(
  cmake ninja-build make python3 python3-pil xz-utils
  g++ clang libclang-rt-14-dev
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  googletest lzma-dev liblzma-dev
  wine wine32:i386 xvfb xauth xdotool x11-utils imagemagick
  fonts-wqy-zenhei fonts-arphic-gbsn00lp optipng procps 7zip
  locales osslsigncode openssl
)

missing=()
for p in "${PACKAGES[@]}"; do
  name=${p%%:*}; arch=${p#*:}; [ "$arch" = "$p" ] && arch=""
  q=$name; [ -n "$arch" ] && q="$name:$arch"
  if ! dpkg-query -W -f='${Status}' "$q" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive

if [ ${#missing[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The LZMA SDK's C sources come from Debian's source package 7zip (the
# current SDK; lzma-dev holds the 2011 one, kept only as the benchmark's
# baseline).  They are unpacked outside the tree, where
# cmake/Dependencies.cmake finds them.
LZMA_SRC=/usr/local/src/nuvra-deps/7zip
if [ ! -f "$LZMA_SRC/C/LzmaDec.c" ]; then
  srclist=/etc/apt/sources.list.d/nuvra-deb-src.sources
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    sed -n '/^Types: deb$/,/^$/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null \
      | sed 's/^Types: deb$/Types: deb-src/' | $SUDO tee "$srclist" >/dev/null
    [ -s "$srclist" ] || printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      | $SUDO tee "$srclist" >/dev/null
  fi
  $SUDO apt-get update -qq
  work=$(mktemp -d)
  (cd "$work" && chmod 777 . && $SUDO apt-get source --download-only -qq 7zip >/dev/null)
  $SUDO mkdir -p "$LZMA_SRC"
  $SUDO tar -xf "$work"/7zip_*.orig.tar.* -C "$LZMA_SRC" --strip-components=1
  rm -rf "$work"
  [ -f "$LZMA_SRC/C/LzmaDec.c" ] || { echo "bootstrap: no LZMA SDK sources in $LZMA_SRC" >&2; exit 1; }
fi
