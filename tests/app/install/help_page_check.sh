#!/bin/bash
# The help page's sections are numbered 1, 2, 3... in the order they come,
# its table of contents lists them in that order under the same titles, and
# every link inside the page leads to an anchor that exists.
set -euo pipefail
page="$1"
fail=0

# "id<TAB>number<TAB>title" of each section heading.
headings="$(sed -n 's|^<h2 id="\([^"]*\)">\([0-9]*\)\. \(.*\)</h2>$|\1\t\2\t\3|p' "$page")"
contents="$(sed -n '/<nav>/,/<\/nav>/s|^ *<li><a href="#\([^"]*\)">\(.*\)</a></li>$|\1\t\2|p' "$page")"
[ -n "$headings" ] || { echo "no numbered section in $page" >&2; exit 1; }

expected=1
while IFS=$'\t' read -r id number title; do
    if [ "$number" != "$expected" ]; then
        echo "section \"$title\" (#$id) is numbered $number, expected $expected" >&2
        fail=1
    fi
    expected=$((expected + 1))
done <<<"$headings"

if [ "$(cut -f1,3 <<<"$headings")" != "$contents" ]; then
    echo "the table of contents does not list the sections in order:" >&2
    diff <(cut -f1,3 <<<"$headings") <(printf '%s\n' "$contents") >&2 || true
    fail=1
fi

while read -r target; do
    if ! grep -q "id=\"$target\"" "$page"; then
        echo "link to #$target leads nowhere" >&2
        fail=1
    fi
done < <(grep -o 'href="#[^"]*"' "$page" | sed 's/^href="#//; s/"$//' | sort -u)

[ "$fail" = 0 ] && echo "help page: $((expected - 1)) sections in order"
exit "$fail"
