#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a temporary
# folder and checks it the way an installed copy is used: the programs are
# started through the links in usr/bin from another folder, with no display,
# and the desktop files, the file type, the icons and the AppStream data are
# checked with the desktop's own tools; the manual pages are rendered by man,
# and lintian reviews the package where it is installed.
#
# Arguments: CPACK BUILD_DIR SOURCE_DIR PACKAGECHECK VERSION PACKAGE_VERSION
# (VERSION is the programs', PACKAGE_VERSION the package's: VERSION-revision)
# Exit status: 0 passed, 1 failed, 77 skipped (packaging tools missing).
set -uo pipefail

cpack=$1 build=$2 source=$3 packagecheck=$4 version=$5 packageversion=$6
fixtures=$source/tests/packaging/fixtures

for tool in dpkg-deb dpkg-shlibdeps desktop-file-validate update-mime-database; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (bash scripts/setup.sh installs it)"
    exit 77
  fi
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Runs a program with no display and no settings from the test environment.
bare() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u OIDWRIGHT_HOME "$@"
}

# The package. CPack first brings the build tree up to date (a no-op after
# the build that precedes the tests).
if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" \
    >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log"
  echo "FAIL: cpack -G DEB"
  exit 1
fi
debs=("$tmp"/out/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  cat "$tmp/cpack.log"
  echo "FAIL: expected one .deb in $tmp/out"
  exit 1
fi
deb=${debs[0]}
echo "package: $(basename "$deb")"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = oidwright ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$packageversion" ] || fail "Version is '$(field Version)', not $packageversion"
[ "$(field Section)" = net ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
case "$(field Depends)" in
  *libqt6core6*) ;;
  *) fail "Depends lacks the Qt libraries: '$(field Depends)'" ;;
esac

root=$tmp/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
usr=$root/usr
importer=$usr/lib/oidwright
splitter=$usr/lib/modcleaver

# The layout: programs in their folders, relative links in bin/.
programs=(oidwright-cli:$importer modcleaver:$splitter)
if [ -e "$importer/oidwright" ]; then
  programs+=(oidwright:$importer)
fi
for entry in "${programs[@]}"; do
  name=${entry%%:*} folder=${entry#*:}
  link=$usr/bin/$name
  [ -x "$folder/$name" ] && [ ! -L "$folder/$name" ] || fail "$folder/$name is no program"
  if [ ! -L "$link" ]; then
    fail "usr/bin/$name is no link"
    continue
  fi
  target=$(readlink "$link")
  case "$target" in
    /*) fail "usr/bin/$name links to the absolute path $target" ;;
  esac
  [ "$(readlink -f "$link")" = "$(readlink -f "$folder/$name")" ] || fail "usr/bin/$name links to $target"
done
stray=$(find "$usr/bin" -mindepth 1 ! -type l)
[ -z "$stray" ] || fail "usr/bin holds more than links: $stray"
[ -f "$importer/stdmib/ZELQUOR-STANDARD-MIB.mib" ] || fail "no stdmib/ beside the importer"
[ -f "$importer/doc/replacelist.example.txt" ] || fail "no example replace list in doc/"
[ ! -e "$importer/replacelist.txt" ] || fail "a replacelist.txt beside the importer would change every import"

# The importer, started through its link from another folder, finds the
# standard modules beside its real file.
mkdir -p "$tmp/work"
cp "$fixtures/ZQ-PACKAGE-MIB.mib" "$tmp/work/"
(cd "$tmp/work" && bare "$usr/bin/oidwright-cli" import --output out.oidlib ZQ-PACKAGE-MIB.mib) >"$tmp/cli.log" 2>&1
status=$?
if [ $status -ne 0 ]; then
  cat "$tmp/cli.log"
  fail "oidwright-cli import exited with $status"
elif ! grep -q '1\.3\.6\.1\.4\.1\.99993\.1\.1\.3' "$tmp/work/out.oidlib"; then
  fail "out.oidlib lacks the imported column"
fi
out=$(bare "$usr/bin/oidwright-cli" --version 2>&1)
[ "$out" = "oidwright-cli $version" ] || fail "oidwright-cli --version printed '$out'"

# The splitter without a window.
mkdir -p "$tmp/split"
cp "$fixtures/TWO-MODULES.mib" "$tmp/split/"
(cd / && bare "$usr/bin/modcleaver" --split "$tmp/split/TWO-MODULES.mib") >"$tmp/split.log" 2>&1
status=$?
if [ $status -ne 0 ]; then
  cat "$tmp/split.log"
  fail "modcleaver --split exited with $status"
fi
for f in ZQ-FIRST-MIB.mib ZQ-SECOND-MIB.mib splitMIBs/TWO-MODULES.mib; do
  [ -f "$tmp/split/$f" ] || fail "modcleaver --split did not write $f"
done
for option in --help --version; do
  out=$(bare "$usr/bin/modcleaver" $option 2>&1)
  status=$?
  [ $status -eq 0 ] && [[ "$out" == *modcleaver* ]] || fail "modcleaver $option: status $status, '$out'"
done
if [ -e "$usr/bin/oidwright" ]; then
  out=$(bare timeout 60 "$usr/bin/oidwright" --version 2>&1)
  status=$?
  [ $status -eq 0 ] && [ -n "$out" ] || fail "oidwright --version: status $status, '$out'"
fi

# One layout of --help for every program, naming the program and not the
# path it was started from: the usage lines, the options with -h and --help,
# the exit statuses.
for entry in "${programs[@]}"; do
  name=${entry%%:*}
  help=$(bare "$usr/bin/$name" --help 2>&1)
  first=$(printf '%s\n' "$help" | head -n 1)
  case "$first" in
    "Usage: $name "*) ;;
    *) fail "$name --help begins '$first'" ;;
  esac
  for line in "^       $name --help | --version\$" '^Options:$' '^  -h, --help          show this help and exit' \
      '^Exit status:$' '^  0  '; do
    printf '%s\n' "$help" | grep -q -- "$line" || fail "$name --help lacks a line $line"
  done
  [[ "$help" != *"$usr"* ]] || fail "$name --help names the path it was started from"
done

# Manual pages: one per program, compressed without name or time stamp,
# rendered by man without a warning, naming every option of --help and the
# exit statuses.
man1=$usr/share/man/man1
# True when the gzip file $1 holds no file name and no time stamp (gzip -n).
nameless() {
  local header
  header=$(od -An -tx1 -N8 "$1" | tr -d ' \n')
  [ "${header:0:6}" = 1f8b08 ] && [ "${header:6:2}" = 00 ] && [ "${header:8:8}" = 00000000 ]
}
for entry in "${programs[@]}"; do
  name=${entry%%:*}
  page=$man1/$name.1.gz
  if [ ! -f "$page" ]; then
    fail "no manual page usr/share/man/man1/$name.1.gz"
    continue
  fi
  nameless "$page" || fail "$name.1.gz holds a file name or a time stamp"
  if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns about $name.1.gz: $warnings"
  else
    echo "note: man is missing; $name.1.gz not rendered (bash scripts/setup.sh installs man-db)"
  fi
  roff=$(zcat "$page")
  [[ "$roff" == *".TH ${name^^} \"1\""* ]] || fail "$name.1.gz is not the page $name(1)"
  for section in NAME SYNOPSIS OPTIONS '"EXIT STATUS"' EXAMPLES '"SEE ALSO"'; do
    grep -qx "\.SH $section" <<<"$roff" || fail "$name.1.gz has no section $section"
  done
  for option in $(bare "$usr/bin/$name" --help 2>&1 | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -qF -- "${option//-/\\-}" <<<"$roff" || fail "$name.1.gz does not name $option"
  done
done
if [ -f "$man1/oidwright-cli.1.gz" ]; then
  examples=$(zcat "$man1/oidwright-cli.1.gz" | sed -n '/^\.SH EXAMPLES/,/^\.SH /p')
  grep -q 'keep\\-going.*mib\\-folder' <<<"$examples" ||
    fail "oidwright-cli.1.gz has no example of a batch import with --keep-going and --mib-folder"
  # Each command's own help is part of the page.
  for command in $(bare "$usr/bin/oidwright-cli" --help | sed -n 's/.*(see oidwright-cli \([a-z-]*\) --help)$/\1/p'); do
    zcat "$man1/oidwright-cli.1.gz" | grep -qx "\.SH \"${command^^} COMMAND\"" ||
      fail "oidwright-cli.1.gz has no section for the command $command"
  done
fi

# Debian's documentation files: the machine-readable copyright file and the
# changelog, whose newest entry is this package's version.
doc=$usr/share/doc/oidwright
if [ ! -f "$doc/copyright" ]; then
  fail "no usr/share/doc/oidwright/copyright"
else
  head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
fi
if [ ! -f "$doc/changelog.Debian.gz" ]; then
  fail "no usr/share/doc/oidwright/changelog.Debian.gz"
else
  nameless "$doc/changelog.Debian.gz" || fail "changelog.Debian.gz holds a file name or a time stamp"
  zcat "$doc/changelog.Debian.gz" >"$tmp/changelog"
  newest=$(head -n 1 "$tmp/changelog")
  [[ "$newest" == "oidwright ($packageversion) "* ]] || fail "the changelog's newest entry is '$newest'"
fi

# Desktop entries: valid, starting a program of the package, with its icon.
apps=$usr/share/applications
icons=$usr/share/icons/hicolor/scalable
expected=(com.zelquor.Modcleaver.desktop)
[ -e "$usr/bin/oidwright" ] && expected+=(com.zelquor.Oidwright.desktop)
for name in "${expected[@]}"; do
  [ -f "$apps/$name" ] || fail "no usr/share/applications/$name"
done
for desktop in "$apps"/*.desktop; do
  [ -f "$desktop" ] || continue
  desktop-file-validate "$desktop" || fail "$(basename "$desktop") is not valid"
  exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [ -L "$usr/bin/$exec" ] || fail "$(basename "$desktop") starts '$exec', which the package lacks"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ -f "$icons/apps/$icon.svg" ] || fail "$(basename "$desktop") names the icon '$icon', which the package lacks"
done
# The window's entry is checked from the sources too, for builds without it.
for desktop in "$source"/packaging/*.desktop; do
  desktop-file-validate "$desktop" || fail "$desktop is not valid"
done
svgs=("$icons"/apps/*.svg "$icons"/mimetypes/*.svg)
"$packagecheck" xml "${svgs[@]}" || fail "an icon is no well-formed SVG"

# The file type: the shared-mime-info database accepts it, and a library is
# recognised by its name and, without the extension, by its content.
mimexml=$usr/share/mime/packages/oidwright.xml
if [ ! -f "$mimexml" ]; then
  fail "no usr/share/mime/packages/oidwright.xml"
else
  "$packagecheck" xml "$mimexml" || fail "oidwright.xml is no well-formed XML"
  mkdir -p "$tmp/home"
  if ! XDG_DATA_DIRS=$usr/share XDG_DATA_HOME=$tmp/home update-mime-database "$usr/share/mime" >"$tmp/mime.log" 2>&1 || [ -s "$tmp/mime.log" ]; then
    cat "$tmp/mime.log"
    fail "update-mime-database refused oidwright.xml"
  fi
  [ -f "$usr/share/mime/application/x-oidlib+xml.xml" ] || fail "update-mime-database made no application/x-oidlib+xml"
  [ -f "$icons/mimetypes/application-x-oidlib+xml.svg" ] || fail "no icon for .oidlib files"
  if [ -f "$tmp/work/out.oidlib" ]; then
    cp "$tmp/work/out.oidlib" "$tmp/work/library"
    for file in out.oidlib library; do
      XDG_DATA_DIRS=$usr/share:/usr/share XDG_DATA_HOME=$tmp/home "$packagecheck" mime "$tmp/work/$file" application/x-oidlib+xml ||
        fail "$file is not recognised as an OID library"
    done
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<note>oidlist</note>\n' >"$tmp/work/other"
    XDG_DATA_DIRS=$usr/share:/usr/share XDG_DATA_HOME=$tmp/home "$packagecheck" mime "$tmp/work/other" application/xml ||
      fail "other XML is taken for an OID library"
  fi
  if [ -f "$apps/com.zelquor.Oidwright.desktop" ]; then
    grep -qx 'MimeType=application/x-oidlib+xml;' "$apps/com.zelquor.Oidwright.desktop" ||
      fail "the window's entry does not open OID libraries"
  fi
fi

# AppStream data, where Debian's validator is installed.
if command -v appstreamcli >/dev/null; then
  for metainfo in "$usr"/share/metainfo/*.xml; do
    appstreamcli validate --no-net "$metainfo" >"$tmp/appstream.log" 2>&1 ||
      { cat "$tmp/appstream.log"; fail "$(basename "$metainfo") is not valid"; }
  done
else
  echo "note: appstreamcli is missing; AppStream data not validated"
fi

# lintian, where it is installed: no error, and each warning it still gives
# is listed in the README's "Installing" section with the reason it stays.
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1
  cat "$tmp/lintian.log"
  if grep -q '^E: ' "$tmp/lintian.log"; then
    fail "lintian reports errors"
  fi
  installing=$(sed -n '/^## Installing/,/^## /p' "$source/README.md")
  for tag in $(sed -n 's/^W: [^:]*: \([^ ]*\).*/\1/p' "$tmp/lintian.log" | sort -u); do
    grep -qF -- "\`$tag\`" <<<"$installing" ||
      fail "lintian warns $tag, which README's \"Installing\" section does not list"
  done
else
  echo "note: lintian is missing; the package was not reviewed (bash scripts/setup.sh installs it)"
fi

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed; the package's files:"
  dpkg-deb -c "$deb"
  exit 1
fi
echo "package checks passed"
