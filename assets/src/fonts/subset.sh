#!/bin/sh
# Cuts the bundled Barlow, Inter and Poppins down to what the program draws
# with them: Latin-1 and Latin Extended-A, the general punctuation, the euro
# and trade marks, arrows, a few signs, and the Latin ligatures, with each
# font's default shaping features, kerning and hinting. Text in these
# characters draws exactly as with the whole fonts; anything else falls back
# to the system's fonts, as a missing glyph always did. DejaVu Sans, the
# fallback for command output, stays whole.
#
#   sh assets/src/fonts/subset.sh ORIGINALS_FOLDER
#
# ORIGINALS_FOLDER holds the fonts as published (see assets/README.md).
# Needs Debian's python3-fonttools. Writes into assets/fonts; commit them.
set -eu
ROOT="$(cd "$(dirname "$0")/../../.." && pwd)"
FROM="$1"
UNICODES="U+0000-017F,U+0192,U+02C6,U+02C7,U+02D8-02DD,U+2000-206F,U+20AC,U+2122,U+2190-2193,U+2212,U+2215,U+25CF,U+FB00-FB06,U+FEFF,U+FFFD"
for font in Barlow-Regular Barlow-Medium Barlow-SemiBold Barlow-Bold Inter-Light Inter-Regular Poppins-Regular \
            Poppins-Medium; do
  /usr/bin/python3 -m fontTools.subset "$FROM/$font.ttf" --output-file="$ROOT/assets/fonts/$font.ttf" \
    --unicodes="$UNICODES" --name-IDs='*' --name-languages='*' --name-legacy --notdef-outline --legacy-kern
done
