#!/usr/bin/env bash
# The built manual is a PDF with a title page and a page for each chapter at least, every
# chapter's heading in its text and every picture the text names embedded once.
# usage: manual_test.sh PDF MANUAL-MARKDOWN
set -euo pipefail
pdf=$1
source=$2

pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
chapters=$(grep -c '^# ' "$source")
# Each chapter starts on a page of its own, after the title page.
[ "$pages" -ge $((chapters + 1)) ] || { echo "FAIL: $pages pages for $chapters chapters"; exit 1; }

text=$(pdftotext "$pdf" -)
while IFS= read -r heading; do
    grep -qF -- "$heading" <<<"$text" || { echo "FAIL: no chapter \"$heading\""; exit 1; }
done < <(sed -n 's/^#\{1,2\} //p' "$source")
grep -qF "User Manual, version 2.1.4" <<<"$text" || { echo "FAIL: no title page"; exit 1; }

pictures=$(grep -o '](pictures/[^)]*)' "$source" | wc -l)
images=$(pdfimages -list "$pdf" | awk 'NR > 2 && $3 == "image"' | wc -l)
[ "$images" -eq "$pictures" ] || { echo "FAIL: $images images embedded for $pictures pictures"; exit 1; }
echo "ok: $pages pages, $chapters chapters, $images pictures"
