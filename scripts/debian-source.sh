# Sourced by the scripts that build from Debian's source packages.
# debian_source PACKAGE: downloads PACKAGE's source package into the current folder, adding a
# deb-src entry for Debian's archive when apt has none. Needs SUDO set ("" or "sudo").
debian_source() {
  local pkg=$1
  apt-get source --download-only "$pkg" >/dev/null 2>&1 && return 0
  if ! grep -rqs '^deb-src .*debian' /etc/apt/sources.list /etc/apt/sources.list.d/ &&
    ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/; then
    echo "adding a deb-src entry for Debian's archive (the $pkg source package)" >&2
    . /etc/os-release
    # deb822, signed by the archive's own key like the deb entry (a one-line entry without it
    # conflicts with that entry's Signed-By and apt refuses every source list).
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$VERSION_CODENAME" | $SUDO tee /etc/apt/sources.list.d/korvane2-src.sources >/dev/null
  fi
  $SUDO apt-get update -qq
  apt-get source --download-only "$pkg" >/dev/null
}
