#!/usr/bin/env bash
# Builds the Debian package from this build folder and checks what it installs and declares.
#   package_test.sh BUILD_DIR
# Skips (exit 77) where the Debian packaging tools are missing.
set -euo pipefail
build=$1
for tool in dpkg-deb dpkg-shlibdeps cpack; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/tunola_*_amd64.deb)
version=$(sed -n 's/^project(Tunola VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
[ "$(basename "$deb")" = "tunola_${version}_amd64.deb" ] || { echo "unexpected name $(basename "$deb")"; exit 1; }

fail=0
field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
  local value; value=$(field "$1")
  if ! grep -qE -- "$2" <<<"$value"; then echo "field $1: '$value' does not match $2"; fail=1; fi
}
expect_field Package '^tunola$'
expect_field Version "^${version//./\\.}$"
expect_field Architecture '^amd64$'
expect_field Section '^sound$'
expect_field Maintainer '<.+@.+>'
# Computed from the programs, not written by hand: Qt, FluidSynth and the C library at least.
expect_field Depends 'libqt6core6'
expect_field Depends 'libqt6widgets6'
expect_field Depends 'libfluidsynth3'
expect_field Depends 'libc6 \(>='
expect_field Depends 'qt6-qpa-plugins'

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
lib=/usr/lib/tunola
for path in /usr/bin/tunola $lib/tunola $lib/tunola-editor $lib/TUNLDR $lib/libtunola-sound.so \
  $lib/libtunola-pictures.so $lib/libtunola-mxl.so $lib/data.dat $lib/language.ini $lib/Fonts/LFNum.ttf \
  $lib/examples/twinkle.txt $lib/lang/English/language.ini \
  /usr/share/applications/org.tunola.Tunola.desktop /usr/share/metainfo/org.tunola.Tunola.metainfo.xml \
  /usr/share/mime/packages/tunola.xml /usr/share/icons/hicolor/scalable/apps/tunola.svg \
  /usr/share/icons/hicolor/48x48/apps/tunola.png /usr/share/icons/hicolor/256x256/apps/tunola.png \
  /usr/share/icons/hicolor/48x48/mimetypes/application-x-tunola-score.png \
  /usr/share/man/man1/tunola.1.gz /usr/share/doc/tunola/copyright /usr/share/doc/tunola/changelog.gz; do
  grep -qxF "$path" "$work/files" || { echo "missing from the package: $path"; fail=1; }
done
# Nothing of the build: no tests, benchmarks, tools or objects.
if grep -E '/(tests|bench|tools)/|\.(o|a|cpp|h)$' "$work/files"; then echo "build leftovers in the package"; fail=1; fi
# Every file lies under /usr.
if grep -vE '^/usr(/|$)|^/$' "$work/files"; then echo "files outside /usr"; fail=1; fi

dpkg-deb -x "$deb" "$work/root"
if [ "$(readlink "$work/root/usr/bin/tunola")" != "../lib/tunola/tunola" ]; then
  echo "/usr/bin/tunola does not lead to the program folder"; fail=1
fi
# The installed command answers from its program folder, with the data beside it.
QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/tunola" --version | grep -qxF "$version" || { echo "--version"; fail=1; }
# The manual page holds every option --help names.
man=$(zcat "$work/root/usr/share/man/man1/tunola.1.gz")
for option in $(QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/tunola" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
  grep -qF -- "${option//-/\\-}" <<<"$man" || { echo "manual page lacks $option"; fail=1; }
done
grep -q '^\.TH TUNOLA 1' <<<"$man" || { echo "manual page has no title"; fail=1; }
# The desktop entry opens files with the command; the MIME types match the desktop entry's.
desktop=$work/root/usr/share/applications/org.tunola.Tunola.desktop
grep -qx 'Exec=tunola %F\|Exec=tunola %f' "$desktop" || { echo "desktop entry does not pass files"; fail=1; }
grep -q 'application/x-tunola-score' "$work/root/usr/share/mime/packages/tunola.xml" || fail=1
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || { echo "desktop-file-validate failed"; fail=1; }
else
  echo "note: desktop-file-validate is not installed; the desktop entry was not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --explain "$work/root/usr/share/metainfo/org.tunola.Tunola.metainfo.xml" \
    || { echo "appstreamcli validate failed"; fail=1; }
else
  echo "note: appstreamcli is not installed; the metainfo was not validated"
fi
exit $fail
