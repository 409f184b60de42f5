#!/usr/bin/env bash
# Installs a build into a temporary prefix, stripped, as a distribution's
# package would, and checks what lands there with the distribution's tools:
#   check_install.sh BUILD_DIR
set -uo pipefail
build="$1"
prefix="$(mktemp -d)"
# cmake --install writes what it installed to the build folder's manifest,
# which a person's uninstall reads: theirs is kept, whatever this check does.
manifest="$build/install_manifest.txt"
kept="$(mktemp)"
had_manifest=0
if [ -f "$manifest" ]; then
  cp -p "$manifest" "$kept"
  had_manifest=1
fi
restore_manifest() {
  if [ "$had_manifest" -eq 1 ]; then
    mv -f "$kept" "$manifest"
  else
    rm -f "$manifest" "$kept"
  fi
}
trap 'rm -rf "$prefix"; restore_manifest' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! cmake --install "$build" --prefix "$prefix" --strip >"$prefix.log" 2>&1; then
  cat "$prefix.log"
  rm -f "$prefix.log"
  echo "FAIL: cmake --install"
  exit 1
fi
rm -f "$prefix.log"

for file in bin/arbolite bin/arbolite-plugins share/arbolite/arbolite.htb share/arbolite/Tips.tip \
    share/arbolite/arbresource share/icons/hicolor/48x48/apps/arbolite.png; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done

# Stripped: no symbol table, no debugging sections.
for program in bin/arbolite bin/arbolite-plugins; do
  [ -f "$prefix/$program" ] || continue
  if grep -Eq '\.symtab|\.debug_' <<<"$(readelf -S -W "$prefix/$program")"; then
    fail "$program is not stripped"
  fi
done

desktop="$prefix/share/applications/arbolite.desktop"
if [ -f "$desktop" ]; then
  out="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate: $out"
else
  fail "no desktop entry"
fi

metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
if [ -f "${metainfo[0]}" ]; then
  out="$(appstreamcli validate --no-net "${metainfo[0]}" 2>&1)" || fail "appstreamcli validate: $out"
  # The metadata names the desktop entry that is installed.
  launchable="$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "${metainfo[0]}")"
  [ -f "$prefix/share/applications/$launchable" ] || fail "the AppStream file launches '$launchable', which is not installed"
else
  fail "no AppStream metadata in share/metainfo"
fi

for page in arbolite arbolite-plugins; do
  file="$prefix/share/man/man1/$page.1"
  if [ ! -f "$file" ]; then
    fail "no man page for $page"
    continue
  fi
  warnings="$(groff -man -ww -z "$file" 2>&1)"
  [ -z "$warnings" ] || fail "groff on $page.1: $warnings"
  text="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>&1)" || fail "man -l $page.1: $text"
  grep -q "^NAME" <<<"$text" || fail "man -l $page.1 shows no NAME section"
  grep -q "$page" <<<"$text" || fail "man -l $page.1 does not name $page"
done

# The program answers --help and --version without a display, and its man
# page names every option the usage lists and the environment it reads.
program="$prefix/bin/arbolite"
if [ -x "$program" ]; then
  usage="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help 2>&1)"
  status=$?
  [ "$status" -eq 0 ] || fail "arbolite --help exits with $status: $usage"
  grep -q "^Usage: arbolite" <<<"$usage" || fail "arbolite --help prints no usage: $usage"
  version="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version 2>&1)"
  status=$?
  [ "$status" -eq 0 ] || fail "arbolite --version exits with $status: $version"
  wanted="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
  grep -Eq "^arbolite ${wanted//./\\.}\.[0-9]+$" <<<"$version" ||
    fail "arbolite --version prints '$version', not arbolite $wanted.BUILD"
  page="$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$prefix/share/man/man1/arbolite.1" 2>/dev/null)"
  for option in $(echo "$usage" | grep -Eo -- '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,' | sort -u); do
    grep -q -- "$option" <<<"$page" || fail "the man page does not name the option $option"
  done
  for variable in ARBOLITE_HOME XDG_CONFIG_HOME XDG_DATA_HOME /etc/xdg/Vellumar/Arbolite; do
    grep -q -- "$variable" <<<"$page" || fail "the man page does not name $variable"
  done
fi

# The installer's action library: a versioned SONAME, and a run path that
# leads to no build tree.
for library in setrune msi; do
  file="$(ls "$prefix"/lib/arbolite/lib$library.so.* 2>/dev/null | head -n 1)"
  if [ -z "$file" ]; then
    fail "lib$library.so is not installed in lib/arbolite"
    continue
  fi
  dynamic="$(readelf -d "$file")"
  grep -Eq "\(SONAME\).*\[lib$library\.so\.[0-9]+\]" <<<"$dynamic" ||
    fail "lib$library has no versioned SONAME: $(echo "$dynamic" | grep SONAME)"
  soname="$(echo "$dynamic" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')"
  [ -e "$prefix/lib/arbolite/$soname" ] || fail "no file named by the SONAME $soname"
  if echo "$dynamic" | grep -E '\((RUNPATH|RPATH)\)' | grep -Fq "$build"; then
    fail "lib$library's run path leads into the build tree"
  fi
done
# setrune finds the installer layer it needs where it is installed.
setrune="$(ls "$prefix"/lib/arbolite/libsetrune.so.* 2>/dev/null | head -n 1)"
if [ -n "$setrune" ] && grep -q "not found" <<<"$(LD_LIBRARY_PATH= ldd "$setrune")"; then
  fail "libsetrune misses a library: $(ldd "$setrune" | grep 'not found')"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "the install checks out"
