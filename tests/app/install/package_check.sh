#!/usr/bin/env bash
# Builds the Debian package the way packaging/build-deb.sh builds it and
# checks it as a distribution would:
#  - lintian --pedantic gives no error and no warning, and every remark it
#    keeps as information is explained in packaging/README.md;
#  - the program is hardened: position-independent, relocations read-only
#    and bound at start, fortified string functions, stack protector;
#  - the maintainer is the one the Debian changelog names, the copyright file
#    is machine-readable and names the licence by the system's copy.
# Usage: package_check.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$1
source=$2
tmp=$(mktemp -d /tmp/trazolo-package.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }

deb=$("$source/packaging/build-deb.sh" "$build/deb" | tail -n1)
[ -f "$deb" ] || fail "no package was made"
note "$deb"

# ---------------------------------------------------------------- lintian
lintian --pedantic -E -I "$deb" >"$tmp/lintian" 2>&1 || true
cat "$tmp/lintian"
! grep -qE '^[EW]: ' "$tmp/lintian" || fail "lintian gives errors or warnings"
while read -r _ _ tag _; do
  grep -qF "\`$tag\`" "$source/packaging/README.md" || fail "lintian's $tag is not explained in packaging/README.md"
done < <(grep -E '^[IP]: ' "$tmp/lintian")
note "lintian: no error, no warning, every remark explained"

# ---------------------------------------------------------------- hardening
dpkg-deb -x "$deb" "$tmp/root"
program=$tmp/root/usr/bin/trazolo
# Read whole first: grep -q leaving early would break readelf's pipe.
header=$(readelf -h "$program")
dynamic=$(readelf -d "$program")
segments=$(readelf -lW "$program")
symbols=$(readelf --dyn-syms -W "$program")
grep -q 'Type: *DYN' <<<"$header" || fail "the program is not position-independent"
grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "the program is not marked PIE"
grep -qE '\(FLAGS\).*BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "the program binds lazily"
grep -q 'GNU_RELRO' <<<"$segments" || fail "the program has no read-only relocations"
grep -qE '__[a-z0-9_]+_chk@' <<<"$symbols" || fail "no fortified function in the program"
grep -q '__stack_chk_fail@' <<<"$symbols" || fail "the program has no stack protector"
note "hardened: PIE, relro, bindnow, fortify, stack protector"

# ---------------------------------------------------------------- maintainer, copyright
trailer=$(sed -n 's/^ -- \(.*>\)  .*/\1/p' "$source/packaging/debian/changelog" | head -n1)
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[ "$maintainer" = "$trailer" ] || fail "Maintainer '$maintainer' is not the changelog's '$trailer'"
version=$(dpkg-deb -f "$deb" Version)
head -n1 "$source/packaging/debian/changelog" | grep -qF "trazolo ($version)" \
  || fail "the changelog's last entry is not version $version"
copyright=$tmp/root/usr/share/doc/trazolo/copyright
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || fail "the copyright file is not machine-readable"
grep -qx 'License: GPL-2+' "$copyright" || fail "the copyright file names no GPL-2+"
grep -q '/usr/share/common-licenses/GPL-2' "$copyright" || fail "the copyright file does not point at the licence text"
! grep -q 'TERMS AND CONDITIONS' "$copyright" || fail "the copyright file carries the whole licence"
note "maintainer $maintainer, version $version, DEP-5 copyright"

# ---------------------------------------------------------------- modules
# The program loads them itself: their libraries reach Depends only through
# dpkg-shlibdeps reading the modules.
for module in trazolo-cues trazolo-print; do
  [ -f "$tmp/root/usr/lib/trazolo/modules/$module.so" ] || fail "the package has no $module module"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6printsupport6 libcups2; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends names no $lib (print module): $depends"
done
note "modules installed; the print module's libraries in Depends"
echo "PASS"
