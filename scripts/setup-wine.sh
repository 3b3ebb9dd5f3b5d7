#!/usr/bin/env bash
# Installs what building and running the 32-bit Windows programs needs on a fresh Debian machine:
# the mingw-w64 cross compiler (posix threads) and wine with the i386 architecture. Packages
# already present are not installed again.
#
# Wine runs a 32-bit Windows program in a 32-bit Linux process. Where the kernel does not execute
# 32-bit code (a kernel built or booted without IA32 emulation: every wine call then fails with
# "Exec format error"), the 32-bit processes run under qemu's i386 user-mode emulator instead,
# registered with the kernel's binfmt_misc for 32-bit x86 programs. Debian 12's own qemu (7.2)
# cannot hold wine's address-space reservations (wine spins at start), so the emulator comes from
# bookworm-backports (qemu 10, statically linked, no further packages). That needs root, as the
# package installs do. Prints one line saying how 32-bit programs run here; exits non-zero with
# the reason when wine cannot be made to run.
set -euo pipefail
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
say() { echo "setup-wine: $*"; }

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# xvfb for the window under wine; imagemagick reads its pixels back, poppler-utils its PDFs.
PACKAGES=(cmake ninja-build googletest g++-mingw-w64-i686-posix wine wine32:i386 binutils-mingw-w64-i686 xvfb xauth
  imagemagick poppler-utils unzip dpkg-dev xz-utils)
missing=()
for p in "${PACKAGES[@]}"; do installed "$p" || missing+=("$p"); done
if ((${#missing[@]})); then
  say "installing ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

ENTRY=/proc/sys/fs/binfmt_misc/korvane2-i386
if probe=$(wine --version 2>&1); then
  if [ -e "$ENTRY" ]; then
    say "32-bit programs run under $(sed -n 's/^interpreter //p' "$ENTRY") (registered earlier): $probe"
  else
    say "32-bit programs run natively: $probe"
  fi
  exit 0
fi
if ! grep -q "Exec format error" <<<"$probe"; then
  say "wine does not start: $probe"
  exit 1
fi

# ---- qemu's i386 emulator for a kernel without 32-bit execution ------------------------------
QEMU=/usr/bin/qemu-i386
qemu_major() { "$QEMU" --version 2>/dev/null | sed -n 's/^qemu-i386 version \([0-9]*\)\..*/\1/p'; }
if [ -z "$(qemu_major)" ] || [ "$(qemu_major)" -lt 8 ]; then
  . /etc/os-release
  if [ "${VERSION_CODENAME:-}" = bookworm ]; then
    list=/etc/apt/sources.list.d/korvane2-backports.sources
    if [ ! -f "$list" ]; then
      printf 'Types: deb\nURIs: http://deb.debian.org/debian\nSuites: bookworm-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' |
        $SUDO tee "$list" >/dev/null
    fi
    say "this kernel does not execute 32-bit programs: installing qemu-user from bookworm-backports"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
      -t bookworm-backports qemu-user >/dev/null
  else
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends qemu-user >/dev/null
  fi
fi
if [ -z "$(qemu_major)" ] || [ "$(qemu_major)" -lt 8 ]; then
  say "this kernel does not execute 32-bit programs and no qemu-i386 of version 8 or later is at hand"
  exit 1
fi

BINFMT=/proc/sys/fs/binfmt_misc
if [ ! -e "$BINFMT/register" ]; then
  $SUDO mount -t binfmt_misc binfmt_misc "$BINFMT" || {
    say "binfmt_misc cannot be mounted here (it needs root): 32-bit programs cannot run"
    exit 1
  }
fi
if [ -e "$ENTRY" ] && ! grep -qx "interpreter $QEMU" "$ENTRY"; then
  echo -1 | $SUDO tee "$ENTRY" >/dev/null
fi
if [ ! -e "$ENTRY" ]; then
  # 32-bit little-endian ELF executables and shared objects for i386 (e_machine 3); F: the
  # emulator is opened now, so it is found inside any mount namespace later.
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  echo ":korvane2-i386:M::$magic:$mask:$QEMU:F" | $SUDO tee "$BINFMT/register" >/dev/null
fi
if ! probe=$(wine --version 2>&1); then
  say "wine does not start under qemu-i386 $(qemu_major): $probe"
  exit 1
fi
say "32-bit programs run under qemu-i386 $(qemu_major) (this kernel does not execute them): $probe"
