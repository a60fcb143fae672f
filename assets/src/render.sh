#!/bin/sh
# Renders the picture and icon sources to the committed PNG files and builds
# the Windows .ico. Needs python3, rsvg-convert (Debian: librsvg2-bin) and
# ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
assets=$(cd "$here/.." && pwd)

# Text in the pictures uses the bundled fonts, whatever the machine has.
conf=$(mktemp)
trap 'rm -f "$conf"' EXIT
cat >"$conf" <<XML
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>$assets/fonts</dir><include ignore_missing="yes">/etc/fonts/fonts.conf</include></fontconfig>
XML
export FONTCONFIG_FILE="$conf"

python3 "$here/pictures/make_pictures.py"
for name in splash_background logo brand_symbol home_promo; do
    rsvg-convert "$here/pictures/$name.svg" -o "$assets/pictures/$name.png"
    # Opaque pictures too keep an alpha channel (8-bit RGBA).
    convert "$assets/pictures/$name.png" -strip "PNG32:$assets/pictures/$name.png"
done
for size in 16 20 24 32 40 48 64 256; do
    rsvg-convert -w "$size" -h "$size" "$here/pictures/app_icon.svg" -o "$assets/icon/quillmar-$size.png"
    convert "$assets/icon/quillmar-$size.png" -strip "PNG32:$assets/icon/quillmar-$size.png"
done
python3 "$here/make_ico.py" "$assets/icon/quillmar.ico" \
    $(for size in 16 20 24 32 40 48 64 256; do echo "$assets/icon/quillmar-$size.png"; done)
