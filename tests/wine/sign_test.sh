#!/usr/bin/env bash
# Signing a Windows build (scripts/sign-windows, which scripts/build-windows --sign runs) with a
# code-signing certificate this test makes itself: quindo.exe, quindo.com and both installers
# carry an Authenticode signature that osslsigncode verifies against that certificate, the
# programs inside the signed installers are the signed ones, the signed quindo.com still runs,
# the unsigned build is left unsigned, and a wrong password signs nothing.
# Usage: sign_test.sh WINE_RUN WINDOWS_BUILD_DIR VERSION
set -u
wine_run=$1 build=$2 version=$3
top=$(cd "$(dirname "$0")/../.." && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quindo Test Signing" \
  -addext keyUsage=digitalSignature -addext extendedKeyUsage=codeSigning \
  -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1 || fail "openssl req failed"
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/test.pfx" \
  -passout pass:quindo-test >/dev/null 2>&1 || fail "openssl pkcs12 failed"
printf 'quindo-test' >"$work/password"
printf 'not-the-password' >"$work/wrong"

signed_by_test() {  # the file's signature verifies against the test's certificate
  local said
  said=$(osslsigncode verify -CAfile "$work/cert.pem" -in "$1" 2>&1) &&
    printf '%s\n' "$said" | grep -q 'CN=Quindo Test Signing'
}
files="quindo.exe quindo.com quindo-$version-x64-per-user.msi quindo-$version-x64-per-machine.msi"

"$top/scripts/sign-windows" "$build" "$work/signed" "$work/test.pfx" \
  --password-file "$work/password" >/dev/null || fail "sign-windows exited $?"
for file in $files; do
  signed_by_test "$work/signed/$file" || fail "$file is not signed with the test's certificate"
done
for file in app/quindo.exe app/quindo.com "quindo-$version-x64-per-user.msi"; do
  osslsigncode verify -in "$build/$file" >/dev/null 2>&1 && fail "the build's own $file is signed"
done

# What an installer puts in place is the signed program.
for scope in per-user per-machine; do
  rm -rf "$work/extracted"
  mkdir "$work/extracted"
  (cd "$work/extracted" && msiextract "$work/signed/quindo-$version-x64-$scope.msi" >/dev/null) ||
    fail "msiextract failed on the $scope installer"
  for program in quindo.exe quindo.com; do
    inside=$(find "$work/extracted" -name "$program" | head -n1)
    [ -n "$inside" ] && cmp -s "$inside" "$work/signed/$program" ||
      fail "the $scope installer holds no signed $program"
  done
done
said=$("$wine_run" "$work/signed/quindo.com" --version </dev/null 2>/dev/null | tr -d '\r')
[ "$said" = "Quindo ver.3 ($version)" ] || fail "the signed quindo.com says '$said'"

"$top/scripts/sign-windows" "$build" "$work/refused" "$work/test.pfx" \
  --password-file "$work/wrong" >/dev/null 2>&1 && fail "a wrong password signed"
[ -z "$(ls -A "$work/refused" 2>/dev/null)" ] || fail "a wrong password left $(ls "$work/refused")"

[ "$failures" -eq 0 ] && echo "signed and verified: $files"
exit $((failures > 0))
