#!/bin/bash
# Proves that a change leaves the generated code alone: the gpsim plan tests
# keep every source they assemble, once with the build before the change and
# once with the build after it, and the two sets must be equal byte for byte
# but for the header lines that hold times and the tests' temporary folders.
#
#   tools/compare-plan-sources.sh record <build folder> <folder for the sources>
#   tools/compare-plan-sources.sh compare <sources before> <sources after>
set -euo pipefail

record() {
    local build=$1 out=$2
    rm -rf "$out" && mkdir -p "$out"
    TOVIRA_RECORD_SOURCES=$(realpath "$out") "$build/tests/codegen_tests" --gtest_brief=1 > /dev/null
    echo "$(ls "$out" | wc -l) sources kept in $out"
}

# The header's times (of the compile, and the project's creation and last change
# where a test makes a new project) and the name of a test's temporary folder.
without_time() {
    grep -Ev '^; *(Time|Created|Last change) *: ' "$1" | sed -E 's#/tovira-test-[A-Za-z0-9]+#/tovira-test-*#g' || true
}

compare() {
    local before=$1 after=$2 differ=0 count=0
    if ! diff <(ls "$before") <(ls "$after") > /dev/null; then
        echo "the tests assembled other sources:"
        diff <(ls "$before") <(ls "$after") || true
        differ=1
    fi
    for file in "$before"/*.asm; do
        local name=$(basename "$file")
        [ -f "$after/$name" ] || continue
        count=$((count + 1))
        if ! cmp -s <(without_time "$file") <(without_time "$after/$name"); then
            echo "differs: $name"
            differ=1
        fi
    done
    [ $differ = 0 ] && echo "$count sources equal but for the time lines"
    return $differ
}

case "${1:-}" in
record) record "$2" "$3" ;;
compare) compare "$2" "$3" ;;
*) sed -n '2,8p' "$0"; exit 2 ;;
esac
