#!/usr/bin/env bash
# Unpacks the Debian package into a temporary root, as no root rights are needed for, and
# runs the programs from there: the command-line tool converts a text PDF (the same bytes
# as the build tree's tool writes) and a scan through OCR, and the window comes up.
# The scan's trace of the dynamic loader shows that the renderer and the OCR module of the
# unpacked package did the work, not those of the build tree.
#   install_test.sh PACKAGE_DIR BUILD_TREE_CLI FIXTURE_PDF_DIR
set -euo pipefail

package_dir=$1
built_cli=$2
fixtures=$3

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

work=$(mktemp -d)
window_pid=
cleanup() {
    if [ -n "$window_pid" ]; then
        kill -KILL "$window_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

shopt -s nullglob
debs=("$package_dir"/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one .deb in $package_dir, found ${#debs[@]}"
deb=${debs[0]}

root=$work/root
dpkg-deb -x "$deb" "$root"
programs=$root/usr/libexec/vypisovna

echo "== installed files"
for file in \
    usr/bin/vypisovna usr/bin/vypisovna-cli \
    usr/libexec/vypisovna/vypisovna usr/libexec/vypisovna/vypisovna-cli \
    usr/libexec/vypisovna/vypisovna-render usr/libexec/vypisovna/vypisovna-ocr.so \
    usr/share/applications/cz.vypisovna.Vypisovna.desktop \
    usr/share/icons/hicolor/scalable/apps/cz.vypisovna.Vypisovna.svg \
    usr/share/metainfo/cz.vypisovna.Vypisovna.metainfo.xml \
    usr/share/man/man1/vypisovna-cli.1.gz usr/share/man/man1/vypisovna.1.gz \
    usr/share/doc/vypisovna/copyright usr/share/doc/vypisovna/changelog.gz; do
    [ -e "$root/$file" ] || fail "the package lacks /$file"
done
for program in vypisovna vypisovna-cli; do
    [ "$(readlink -f "$root/usr/bin/$program")" = "$programs/$program" ] ||
        fail "/usr/bin/$program does not lead to /usr/libexec/vypisovna/$program"
done
depends=$(dpkg-deb --field "$deb" Depends)
for package in tesseract-ocr-ces tesseract-ocr-eng hunspell-cs libpoppler-cpp0v5 libqt6widgets6; do
    [[ "$depends" == *"$package"* ]] || fail "Depends lacks $package: $depends"
done

cli=$root/usr/bin/vypisovna-cli
echo "== text PDF"
output=$("$cli" convert --ocr-mode never -f csob -o "$work/installed" "$fixtures/csob/leden-2024.pdf")
expected="leden-2024.pdf: 19-2000145399_20240131_001_CSOB.GPC (12 položek)"
[ "$output" = "$expected" ] || fail "installed tool printed: $output"
"$built_cli" convert --ocr-mode never -f csob -o "$work/built" "$fixtures/csob/leden-2024.pdf" \
    >/dev/null
cmp "$work/installed/19-2000145399_20240131_001_CSOB.GPC" \
    "$work/built/19-2000145399_20240131_001_CSOB.GPC" ||
    fail "the installed tool wrote other bytes than the build tree's"

echo "== scan through OCR"
mkdir "$work/trace"
output=$(LD_DEBUG=files LD_DEBUG_OUTPUT=$work/trace/loader \
    "$cli" convert -j 1 --ocr-mode always -f csob -o "$work/ocr" \
    "$fixtures/csob/brezen-2024.scan.pdf")
# The fixture's own counter account fails its checksum, so the line names it to check.
expected="brezen-2024.scan.pdf: 19-2000145399_20240331_003_CSOB.GPC (OCR) (4 položek) – k ověření: 1 údaj
    řádek 3: Číslo protiúčtu neprojde kontrolou podle modulo 11."
[ "$output" = "$expected" ] || fail "installed tool printed for the scan: $output"
head -c 3 "$work/ocr/19-2000145399_20240331_003_CSOB.GPC" | grep -qx 074 ||
    fail "the scan's GPC file does not start with a 074 record"
# Every renderer started and every OCR module loaded, as the loader names them.
helpers=$(cat "$work"/trace/loader.* | grep -o '/[^[:space:]]*vypisovna-\(render\|ocr\.so\)' | sort -u)
expected_helpers=$(printf '%s\n' "$programs/vypisovna-ocr.so" "$programs/vypisovna-render")
[ "$helpers" = "$expected_helpers" ] ||
    fail "the scan used other helpers than the package's: $helpers"

echo "== window"
# The window's repaint manager logs its first sync of the main window once the shown
# window is painted by the running event loop: then the program is up.
mkdir -p "$work/home"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config QT_QPA_PLATFORM=offscreen \
    QT_LOGGING_RULES="qt.widgets.painting=true" \
    "$root/usr/bin/vypisovna" >"$work/window.out" 2>"$work/window.err" &
window_pid=$!
shown=no
for _ in $(seq 1200); do
    if grep -q 'Syncing .*name="main_window"' "$work/window.err"; then
        shown=yes
        break
    fi
    kill -0 "$window_pid" 2>/dev/null || break
    sleep 0.1
done
if [ "$shown" != yes ]; then
    grep -v '^qt.widgets.painting' "$work/window.err" >&2 || true
    fail "the window did not come up"
fi
[ -d "$work/home/Desktop/Vypisovna/input" ] && [ -d "$work/home/Desktop/Vypisovna/output" ] ||
    fail "the window did not make its working folders"
kill -TERM "$window_pid"
status=0
wait "$window_pid" || status=$?
window_pid=
# Ended by our SIGTERM (128 + 15), not by a failure of its own before it.
[ "$status" -eq 143 ] || fail "the window ended with status $status"
echo "package_install: the unpacked package works"
