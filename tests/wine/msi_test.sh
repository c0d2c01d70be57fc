#!/usr/bin/env bash
# The two installers under Wine, as hospital IT would use them. For each, the per-user package
# (no administrator rights: the user's programs folder, HKCU) and the per-machine one (Program
# Files, HKLM): a quiet install registers one product in its context and puts quindo.exe and
# quindo.com in place with a Start-menu entry and a registry key; the installed program runs;
# the shortcut and the "Apps & features" entry show the program's icon; a rebuilt package of the
# same version and a newer one each replace the installed product (one product left), an older
# one is refused with its message; a quiet uninstall leaves no file, folder or key behind; the
# two packages install side by side as two products. Before any install,
# the tables say the same as ICE64: every folder the package makes in the user's profile is
# removed on uninstall.
# Usage: msi_test.sh WINE_RUN WINDOWS_BUILD_DIR VERSION EXPECTED_VERSION_LINE MAKE_MSI WIXL
# WINE_RUN runs one Windows program under Wine (scripts/wine-test-run: once more when Wine did not
# start it).
set -u
wine_run=$1 build=$2 version=$3 expected_version=$4 make_msi=$5 wixl=$6
products_tool=$build/tests/win32/quindo_msi_products.exe
ico=$build/app/windows/quindo.ico
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() { "$wine_run" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
# Quiet, with a verbose log of the last call, whose last actions a failure's message quotes.
msiexec_log=$work/msiexec.log
msiexec() {
  rm -f "$msiexec_log"
  "$wine_run" msiexec "$@" /qn '/l*v' "Z:${msiexec_log//\//\\}" </dev/null >/dev/null 2>&1
}
msiexec_said() {
  [ -s "$msiexec_log" ] || return 0
  printf '; its log ends: %s' "$(tr -d '\0\r' <"$msiexec_log" | iconv -f CP932 -t UTF-8 |
    grep -v '^Property\|^[0-9]*: ' | tail -n 3 | paste -sd '|')"
}
unix_path() { run winepath -u "$1"; }
# The products named Quindo: code, context, version, icon; one line each. A tool that did not
# run says so in their place, so that no check of them passes on an empty answer.
products() {
  local found
  found=$("$wine_run" "$products_tool" Quindo </dev/null 2>/dev/null) ||
    { echo "(the products tool failed with exit code $?)"; return; }
  printf '%s' "$found" | tr -d '\r'
}

# Rebuilt packages of this version (new product codes) and of the next one, from the same files.
IFS=. read -r major minor patch <<<"$version"
newer="$major.$minor.$((patch + 1))"
"$make_msi" "$wixl" "$build/app/msi" "$version" "$work/rebuilt" >/dev/null 2>&1 ||
  fail "make-msi could not rebuild the packages"
"$make_msi" "$wixl" "$build/app/msi" "$newer" "$work/newer" >/dev/null 2>&1 ||
  fail "make-msi could not build version $newer"

local_app_data=$(run cmd /c echo %LOCALAPPDATA%)
menu='\Microsoft\Windows\Start Menu\Programs'
user_menu=$(unix_path "$(run cmd /c echo %APPDATA%)$menu")
common_menu=$(unix_path "$(run cmd /c echo %ProgramData%)$menu")
user_programs=$(unix_path "$local_app_data")/Programs
machine_programs=$(unix_path "$(run cmd /c echo %ProgramW6432%)")

# ICE64: each Directory row below a folder of the user's profile has a RemoveFile row without a
# file name (a RemoveFolder) for it.
profile_folders_kept() {
  local directories removals
  directories=$(msiinfo export "$1" Directory | tail -n +4)
  removals=$(msiinfo export "$1" RemoveFile | tail -n +4 | awk -F'\t' '$3 == "" { print $4 }')
  printf '%s\n' "$directories" | awk -F'\t' -v removed="$(echo $removals)" '
    { parent[$1] = $2 }
    END {
      n = split(removed, list, " "); for (i = 1; i <= n; i++) gone[list[i]] = 1
      split("LocalAppDataFolder AppDataFolder ProgramMenuFolder StartMenuFolder DesktopFolder",
            p, " ")
      for (i in p) profile[p[i]] = 1
      for (d in parent) {
        if (d in profile) continue
        for (a = parent[d]; a != "" && !(a in profile); a = parent[a]) {}
        if (a != "" && !(d in gone)) print d
      }
    }'
}

check_package() {
  local scope=$1 context=$2 programs=$3 menu=$4 key=$5
  local msi=$build/quindo-$version-x64-$scope.msi
  [ -f "$msi" ] || { fail "no installer at $msi"; return; }
  local dir=$programs/Quindo exe=$programs/Quindo/quindo.exe shortcut=$menu/Quindo.lnk
  local kept
  kept=$(profile_folders_kept "$msi")
  [ -z "$kept" ] || fail "$scope: no RemoveFolder for the profile folders: $kept"

  # A run that stopped half-way may have left Quindo installed, in either context and from a
  # package rebuilt with a product code of its own: each product of that name goes by its code.
  for old in $(products | grep '^{' | cut -f1); do msiexec /x "$old"; done
  local programs_there=no
  [ -d "$programs" ] && programs_there=yes

  msiexec /i "$msi" || fail "$scope: msiexec /i exited $?$(msiexec_said)"
  local found
  found=$(products)
  [ "$(printf '%s\n' "$found" | grep -c .)" -eq 1 ] ||
    fail "$scope: products after the install: $found"
  [ "$(printf '%s\n' "$found" | cut -f2)" = "$context" ] ||
    fail "$scope: installed in context '$(printf '%s\n' "$found" | cut -f2)', not $context"
  [ -f "$exe" ] || fail "$scope: no quindo.exe at $exe"
  [ -f "$dir/quindo.com" ] || fail "$scope: no quindo.com beside it"
  # Wine's ProgramMenuFolder is the user's Start menu even for a per-machine install.
  [ -f "$shortcut" ] || [ -f "$user_menu/Quindo.lnk" ] || fail "$scope: no Start-menu entry"
  [ -f "$shortcut" ] || shortcut=$user_menu/Quindo.lnk
  run reg query "$key" /v InstallDir | grep -q 'Quindo\\' || fail "$scope: no InstallDir in $key"
  local said
  said=$(run "$exe" --version)
  [ "$said" = "$expected_version" ] || fail "$scope: the installed program says '$said'"
  # The installer keeps its icons in its own folder; the shortcut names one, and the product's
  # registration (what "Apps & features" shows) another: both are the program's icon.
  local shortcut_icon product_icon
  shortcut_icon=$(strings -el "$shortcut" 2>/dev/null | grep -io '[a-z]:\\.*\\quindo\.ico$' |
                  head -n1)
  [ -n "$shortcut_icon" ] && cmp -s "$(unix_path "$shortcut_icon")" "$ico" ||
    fail "$scope: the shortcut's icon '$shortcut_icon' is not the program's"
  product_icon=$(printf '%s\n' "$found" | cut -f4)
  [ -n "$product_icon" ] && cmp -s "$(unix_path "$product_icon")" "$ico" ||
    fail "$scope: the product's icon '$product_icon' is not the program's"

  # Upgrades: the same version rebuilt, then a newer one, each leave one product; the first
  # package is then older and is refused.
  local first_code=${found%%$'\t'*}
  msiexec /i "$work/rebuilt/${msi##*/}" ||
    fail "$scope: the rebuilt package did not install (exit code $?)$(msiexec_said)"
  found=$(products)
  [ "$(printf '%s\n' "$found" | grep -c .)" -eq 1 ] && [ "${found%%$'\t'*}" != "$first_code" ] ||
    fail "$scope: after the rebuilt package of $version: $found"
  msiexec /i "$work/newer/quindo-$newer-x64-$scope.msi" ||
    fail "$scope: $newer did not install (exit code $?)$(msiexec_said)"
  found=$(products)
  [ "$(printf '%s\n' "$found" | cut -f3 | xargs)" = "$newer" ] ||
    fail "$scope: after the package of $newer: $found"
  msiexec /i "$msi" && fail "$scope: the older package installed over $newer"
  # What Windows then shows: Wine logs no launch condition's message, so it is read from the
  # package's table, with the condition that raises it.
  msiinfo export "$msi" LaunchCondition | tr -d '\r' |
    grep -qx $'NOT QUINDO_NEWER_INSTALLED\tA newer Quindo is already installed.' ||
    fail "$scope: the package does not refuse with \"A newer Quindo is already installed.\""
  [ "$(products | cut -f3 | xargs)" = "$newer" ] || fail "$scope: the older package changed it"

  msiexec /x "$work/newer/quindo-$newer-x64-$scope.msi" ||
    fail "$scope: msiexec /x exited $?$(msiexec_said)"
  [ -z "$(products)" ] || fail "$scope: products left after the uninstall: $(products)"
  [ ! -e "$dir" ] || fail "$scope: left behind: $(find "$dir" | xargs)"
  [ ! -e "$shortcut" ] || fail "$scope: the Start-menu entry is left behind"
  if [ "$programs_there" = no ] && [ -e "$programs" ]; then
    fail "$scope: the folder $programs it made is left behind"
  fi
  "$wine_run" reg query "$key" </dev/null >/dev/null 2>&1 &&
    fail "$scope: the key $key is left behind"
  echo "$scope: installed in context $context, ran '$said', upgraded, uninstalled"
}

check_package per-user user "$user_programs" "$user_menu" 'HKCU\Software\Quindo'
check_package per-machine machine "$machine_programs" "$common_menu" 'HKLM\Software\Quindo'

# The two packages are separate products: a per-machine install beside a user's own per-user one
# leaves both, each in its context and its folder, and each uninstalls alone.
user_msi=$build/quindo-$version-x64-per-user.msi machine_msi=$build/quindo-$version-x64-per-machine.msi
msiexec /i "$user_msi" ||
  fail "side by side: the per-user package did not install (exit code $?)$(msiexec_said)"
msiexec /i "$machine_msi" ||
  fail "side by side: the per-machine package did not install (exit code $?)$(msiexec_said)"
contexts=$(products | cut -f2 | sort | xargs)
[ "$contexts" = "machine user" ] || fail "side by side: products in contexts '$contexts'"
[ -f "$user_programs/Quindo/quindo.exe" ] && [ -f "$machine_programs/Quindo/quindo.exe" ] ||
  fail "side by side: the two programs are not both installed"
msiexec /x "$machine_msi" ||
  fail "side by side: the per-machine package did not uninstall (exit code $?)$(msiexec_said)"
[ "$(products | cut -f2 | xargs)" = user ] || fail "side by side: after the per-machine uninstall: $(products)"
[ -f "$user_programs/Quindo/quindo.exe" ] || fail "side by side: the per-machine uninstall took the user's program"
msiexec /x "$user_msi" ||
  fail "side by side: the per-user package did not uninstall (exit code $?)$(msiexec_said)"
[ -z "$(products)" ] || fail "side by side: products left: $(products)"
[ "$failures" -eq 0 ] && echo "side by side: a per-user and a per-machine product, each uninstalled alone"
exit $((failures > 0))
