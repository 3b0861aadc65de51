#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a temporary root and runs its programs from there,
# away from the tree they were built in: korva-host --help, a demo made by korva-standin and a
# report PDF. As root, also installs, upgrades and purges it in a root of its own.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR VERSION ARCH
set -euo pipefail
source_dir=$1 build_dir=$2 version=$3 arch=$4

fail() { echo "FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d /tmp/korva-package.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

cmake --build "$build_dir" --target package >"$tmp/package.log" 2>&1 || { cat "$tmp/package.log" >&2; fail "the package target failed"; }
deb="$build_dir/korva-sup050_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $deb"

# The control file: dpkg-shlibdeps found the libraries, and every package named exists here.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = korva-sup050 ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version)"
depends=$(field Depends)
for needed in libqt6core6 libqt6widgets6 libqt6printsupport6 libsqlite3-0 libpq5 libxlsxwriter4 libharfbuzz-subset0 libqt6sql6-sqlite fonts-liberation; do
  grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
for named in $(printf '%s, %s, %s' "$depends" "$(field Recommends)" "$(field Suggests)" | tr ',' '\n' | sed 's/(.*)//; s/ //g'); do
  dpkg-query -W "$named" >/dev/null 2>&1 || fail "$named is not a package this machine knows"
done

root="$tmp/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/korva-host usr/bin/korva-standin usr/lib/korva/libkorva_sup050.so usr/lib/korva/libkorva_host.so \
         usr/include/korva_host.h usr/share/man/man1/korva-host.1.gz usr/share/man/man1/korva-standin.1.gz \
         usr/share/doc/korva-sup050/README.md usr/share/doc/korva-sup050/TRANSLATIONS.md; do
  [ -e "$root/$f" ] || fail "the package has no /$f"
done

# Every program and library finds the others through a path relative to itself.
while IFS= read -r elf; do
  runpath=$(readelf -d "$elf" | sed -n 's/.*R\(UN\)\{0,1\}PATH.*\[\(.*\)\]/\2/p')
  [ -n "$runpath" ] || fail "$elf has no RUNPATH"
  tr ':' '\n' <<<"$runpath" | grep -qv '^\$ORIGIN' && fail "$elf has a RUNPATH outside the package: $runpath"
  grep -qF "$build_dir" "$elf" && fail "$elf names the build tree"
done < <(find "$root/usr/bin" "$root/usr/lib/korva" -type f)

# The man pages render without warnings and name exactly the options --help names (their
# examples may use another program's).
options_of() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
run_env=(env -i PATH=/usr/bin:/bin HOME="$tmp" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen KORVA_SETTINGS="$tmp/korva.ini")
for program in korva-host korva-standin; do
  page="$root/usr/share/man/man1/$program.1.gz"
  warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1) || fail "groff failed on $program.1: $warnings"
  [ -z "$warnings" ] || fail "$program.1: $warnings"
  diff <("${run_env[@]}" "$root/usr/bin/$program" --help | options_of) \
       <(zcat "$page" | sed '/^\.SH EXAMPLES/,/^\.SH/d; s/\\-/-/g; s/\\f[BIRP]//g' | options_of) >"$tmp/options.diff" ||
    { cat "$tmp/options.diff" >&2; fail "$program --help (<) and its man page (>) name different options"; }
done

# The programs run from the unpacked root with a clean environment, and strace shows that
# nothing of the source or build tree is touched.
cat >"$tmp/korva.ini" <<INI
[database]
user=ADMIN
password=
role_password=PACKAGETEST0123456789ABCDEFGH
INI
traced() {
  local name=$1
  shift
  (cd "$tmp" && strace -f -qq -e trace=%file,execve -o "$tmp/$name.trace" "${run_env[@]}" "$@")
}
traced help "$root/usr/bin/korva-host" --help >"$tmp/help.out" || fail "korva-host --help failed"
grep -q '^Usage: korva-host' "$tmp/help.out" || fail "korva-host --help printed no usage"
traced standin "$root/usr/bin/korva-standin" create "sqlite:$tmp/demo" --demo >"$tmp/standin.out" ||
  fail "korva-standin create failed: $(cat "$tmp/standin.out")"
grep -q '^Created the stand-in suite database' "$tmp/standin.out" || fail "korva-standin: $(cat "$tmp/standin.out")"
grep -q 'No role password' "$tmp/standin.out" && fail "korva-standin did not read the settings' role password"
traced report "$root/usr/bin/korva-host" --server "sqlite:$tmp/demo" --report-pdf "$tmp/report.pdf" \
  --inicio 01/01/2024 --fim 31/12/2025 --agrupar fornecedor --quiet || fail "the report run failed"
pdftotext -l 1 "$tmp/report.pdf" - | grep -q '^Relatório Analítico de Entradas (Fornecedor)$' || fail "the report's first page lacks its title"
grep -q "\"$root/usr/lib/korva/libkorva_sup050.so\"" "$tmp/report.trace" || fail "the module was not loaded from the package"
for trace in "$tmp"/*.trace; do
  ! grep -F -e "\"$source_dir/" -e "\"$source_dir\"" -e "\"$build_dir/" "$trace" ||
    fail "$(basename "$trace" .trace) reached into the source or build tree"
done

if [ "$(id -u)" -ne 0 ]; then
  echo "package_test: not root, so install, upgrade and purge were not tried"
  exit 0
fi

# Install, upgrade to a later version that drops a file, and purge, in a root of dpkg's own
# (dependencies are the host's; the maintainer scripts only call ldconfig).
droot="$tmp/dpkg-root"
mkdir -p "$droot/var/lib/dpkg/info" "$droot/var/lib/dpkg/updates" "$droot/var/lib/dpkg/triggers"
touch "$droot/var/lib/dpkg/status" "$droot/var/lib/dpkg/available"
dpkg_root() { dpkg --root="$droot" --force-depends --force-script-chrootless "$@" >>"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log" >&2; fail "dpkg $*"; }; }
status() { dpkg-query --root="$droot" -W -f='${Status} ${Version}' korva-sup050 2>/dev/null || true; }

dpkg_root -i "$deb"
[ "$(status)" = "install ok installed $version" ] || fail "after install: $(status)"
[ -x "$droot/usr/bin/korva-host" ] || fail "install left no korva-host"

next="$tmp/next"
dpkg-deb -R "$deb" "$next"
sed -i "s/^Version: .*/Version: $version+1/" "$next/DEBIAN/control"
rm "$next/usr/share/doc/korva-sup050/TRANSLATIONS.md"
sed -i '/usr\/share\/doc\/korva-sup050\/TRANSLATIONS.md$/d' "$next/DEBIAN/md5sums"
dpkg-deb --root-owner-group -b "$next" "$tmp/next.deb" >/dev/null
dpkg_root -i "$tmp/next.deb"
[ "$(status)" = "install ok installed $version+1" ] || fail "after upgrade: $(status)"
[ ! -e "$droot/usr/share/doc/korva-sup050/TRANSLATIONS.md" ] || fail "the upgrade kept a file the new version dropped"
[ -x "$droot/usr/bin/korva-host" ] || fail "the upgrade lost korva-host"

dpkg_root --purge korva-sup050
left=$(find "$droot" -path "$droot/var/lib/dpkg" -prune -o ! -type d -print)
[ -z "$left" ] || fail "purge left $left"
[ -z "$(find "$droot/usr" -mindepth 1 2>/dev/null)" ] || fail "purge left folders: $(find "$droot/usr" -mindepth 1)"
echo "package_test: passed"
