#!/usr/bin/env bash
# Builds the user manual: pictures from the gallery, then the Markdown text through
# pandoc to HTML and through WeasyPrint to PDF, so text and pictures never drift apart.
# usage: make-manual.sh GALLERY SOURCE-DIR OUTPUT-PDF
set -euo pipefail
gallery=$1
source=$2
output=$3

work="$(dirname "$output")/manual-work"
rm -rf "$work"
mkdir -p "$work/fonts"

"$gallery" --manual "$work/pictures" >/dev/null
cp "$source/assets/fonts/Nunito-SemiBold.ttf" "$source/assets/fonts/Nunito-Bold.ttf" "$work/fonts/"
cp "$source/docs/manual/manual.css" "$work/"

# Every picture the text names must exist: WeasyPrint would only warn and leave a gap.
grep -o '](pictures/[^)]*)' "$source/docs/manual/manual.md" | sed 's/^](//; s/)$//' | while read -r picture; do
    [ -f "$work/$picture" ] || { echo "make-manual: the gallery wrote no $picture" >&2; exit 1; }
done

pandoc --from markdown --to html5 --standalone --css manual.css \
    --metadata pagetitle="Sublane 2 User Manual" \
    -o "$work/manual.html" "$source/docs/manual/manual.md"
weasyprint --base-url "$work/" "$work/manual.html" "$output.part"
mv "$output.part" "$output"
