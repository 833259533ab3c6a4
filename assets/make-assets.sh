#!/usr/bin/env bash
# Makes every picture and icon of Discplan, the desktop entry, the resource list and the small
# pictures the JPEG decoder tests read. The outputs are committed; the build never runs this.
# Needs ImageMagick (6 or 7), fonts-liberation and fonts-dejavu-core. Same tools, same bytes:
# noise is seeded and no time stamps are written.
#
#   assets/make-assets.sh
set -euo pipefail
cd "$(dirname "$0")"
out=$PWD
testdata=$(cd .. && pwd)/tests/jpeg/data

if command -v magick >/dev/null 2>&1; then
    im=(magick)
else
    im=(convert)
fi
bold_font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
plain_font=/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf
for f in "$bold_font" "$plain_font"; do
    [ -r "$f" ] || { echo "missing font $f (fonts-dejavu-core, fonts-liberation)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Written pictures carry no dates or comments, so a re-run changes nothing.
# shellcheck disable=SC2054  # the commas belong to one ImageMagick setting
png_opts=(-strip -define png:exclude-chunk=date,time,gAMA,cHRM,bKGD)
jpeg_opts=(-strip -interlace none -sampling-factor 2x2 -quality 85)

# A disc face: soft tints wrapped round the centre, the way light plays on a pressed disc.
# $1 radius, $2 output.
disc_face() {
    local r=$1
    "${im[@]}" xc:'#c9d2de' xc:'#eef4ff' xc:'#b7c8f0' xc:'#f6ecff' xc:'#c9d2de' xc:'#d6f4ec' \
        xc:'#fbf0d8' xc:'#c9d2de' xc:'#eef4ff' xc:'#b7c8f0' xc:'#f6ecff' xc:'#c9d2de' \
        xc:'#d6f4ec' xc:'#fbf0d8' xc:'#c9d2de' +append +repage \
        -filter Cubic -resize "720x$r!" +repage -virtual-pixel Edge +distort Polar "$r" +repage \
        -gravity center -extent "$((2 * r))x$((2 * r))" +gravity "$2"
}

# ---------------------------------------------------------------------------------------------
# background.jpg: pale blue sky with light clouds, 1500 x 870. The main window shows its
# top-left part stretched; the About window shows a strip of it at its own size.
make_background() {
    local w=1500 h=870 octaves=() i=0 cells
    for cells in 9x8 18x16 36x32 72x64 144x128 288x256; do
        # Each octave: seeded noise on a coarse grid, smoothly enlarged to the full size.
        i=$((i + 1))
        "${im[@]}" -seed $((100 + i)) -size "$cells" xc:gray50 +noise Random \
            -channel G -separate +channel -blur 0x0.8 -filter Cubic -resize "${w}x${h}!" \
            "$work/octave$i.png"
        octaves+=("$work/octave$i.png")
    done
    # Halving weights give the soft fractal edges of cumulus.
    "${im[@]}" "${octaves[@]}" -poly "0.508,1 0.254,1 0.127,1 0.0635,1 0.0317,1 0.0159,1" \
        -auto-level -level 45%,100% -evaluate multiply 0.85 "$work/clouds.png"
    "${im[@]}" -size "${w}x${h}" gradient:'#7fb2e5'-'#d9ecfa' \
        \( -size "${w}x${h}" xc:white \) "$work/clouds.png" -compose over -composite \
        "${jpeg_opts[@]}" "$out/background.jpg"
}

# ---------------------------------------------------------------------------------------------
# logo.jpg: 537 x 405. The About window squeezes it to 537 x 369, so it is drawn at that size and
# stretched here, and the window's squeeze gives back a round disc. Its bottom rows stay dark:
# the window's aqua credit labels lie over them.
make_logo() {
    local w=537 h=369 cx=268 cy=142 r=116 d rings="" stars="" p x y
    d=$((2 * r))
    disc_face "$r" "$work/logo-face.png"
    for p in 52 60 71 83 90 97 104 110; do
        rings="$rings circle $r,$r $r,$((r - p))"
    done
    "${im[@]}" "$work/logo-face.png" -fill none -stroke '#ffffff30' -strokewidth 1 -draw "$rings" \
        \( -size "${d}x${d}" xc:none -fill white -draw "circle $r,$r $r,0" \
        -fill black -draw "circle $r,$r $r,$((r - 44))" \) \
        -alpha off -compose CopyOpacity -composite \
        \( -size "${d}x${d}" xc:none \
        -fill none -stroke '#8fa6c8' -strokewidth 3 -draw "circle $r,$r $r,2" \
        -fill '#aab8cc' -stroke '#7f92ae' -strokewidth 2 -draw "circle $r,$r $r,$((r - 40))" \
        -fill '#0b1230' -stroke '#5f7294' -strokewidth 2 -draw "circle $r,$r $r,$((r - 14))" \) \
        -compose over -composite "$work/logo-disc.png"
    for p in 24,30 61,88 97,18 150,52 40,190 88,250 452,24 489,70 410,96 516,160 470,230 500,300 30,300; do
        x=${p%,*} y=${p#*,}
        stars="$stars circle $x,$y $((x + 1)),$y"
    done
    "${im[@]}" -size "${w}x${h}" gradient:'#16244f'-'#020309' \
        \( -size "${w}x${h}" radial-gradient:'#3a5fa8'-none \) -compose over -composite \
        -fill '#c8d8ff' -stroke none -draw "$stars" \
        \( "$work/logo-disc.png" \( +clone -background '#6fa0ff' -shadow 70x12+0+0 \) +swap \
        -background none -layers merge +repage \) \
        -geometry +$((cx - r - 36))+$((cy - r - 36)) -compose over -composite \
        -gravity north \
        -font "$bold_font" -pointsize 56 -fill '#e8f0ff' -stroke '#3a5fa8' -strokewidth 1 \
        -annotate +0+262 'Discplan' \
        -font "$plain_font" -pointsize 19 -fill '#9fc0ff' -stroke none \
        -annotate +0+325 'Tollmere Software' \
        +gravity -filter Lanczos -resize "${w}x405!" "${jpeg_opts[@]}" "$out/logo.jpg"
}

# ---------------------------------------------------------------------------------------------
# sign.bmp: the sign of the About window's notice, a copyright sign in the notice's aqua.
# 15 x 15, 4 bits per pixel. Magenta (255, 0, 255) is the background: the window draws the
# colour of the bottom-left pixel transparent, so that pixel must stay magenta.
make_sign() {
    cat >"$work/sign.xpm" <<'XPM'
/* XPM */
static char *sign[] = {
"15 15 3 1",
". c #FF00FF",
"A c #00FFFF",
"t c #008080",
"....tAAAAAt....",
"..tAAt...tAAt..",
".tA.........At.",
".A....AAAA...A.",
".A..AA....A..A.",
"A..A..........A",
"A..A..........A",
"A..A..........A",
"A..A..........A",
"A..A..........A",
".A..AA....A..A.",
".A....AAAA...A.",
".tA.........At.",
"..tAAt...tAAt..",
"....tAAAAAt....",
};
XPM
    "${im[@]}" "$work/sign.xpm" -type Palette BMP3:"$out/sign.bmp"
}

# ---------------------------------------------------------------------------------------------
# The program icon: a disc with a small bar chart before it. Drawn once at 256 x 256; the
# 32 x 32 icons keep 16 colours, the desktop sizes are plain smooth scalings of the drawing,
# and make_scalable_icon draws the same picture as SVG.
make_icons() {
    local size
    disc_face 100 "$work/icon-face.png"
    "${im[@]}" "$work/icon-face.png" \
        \( -size 200x200 xc:none -fill white -draw "circle 100,100 100,1" \) \
        -alpha off -compose CopyOpacity -composite -compose over \
        -fill none -stroke '#26324a' -strokewidth 9 -draw "circle 100,100 100,5" \
        -fill '#8c9bb5' -stroke '#26324a' -strokewidth 8 -draw "circle 100,100 100,64" \
        -fill '#26324a' -stroke none -draw "circle 100,100 100,88" "$work/icon-disc.png"
    "${im[@]}" -size 256x256 xc:none "$work/icon-disc.png" -geometry +8+8 -compose over -composite \
        -stroke '#1a1a1a' -strokewidth 8 \
        -fill '#2f6fe0' -draw "rectangle 134,168 166,248" \
        -fill '#2ea84a' -draw "rectangle 174,128 206,248" \
        -fill '#e8801a' -draw "rectangle 214,80 246,248" "$work/icon-256.png"

    # 15 colours and one fully transparent entry: a 4-bit palette with a tRNS chunk.
    "${im[@]}" "$work/icon-256.png" -filter Box -resize 32x32 \
        -channel A -threshold 30% +channel +dither -colors 15 \
        "${png_opts[@]}" -define png:bit-depth=4 -define png:color-type=3 \
        PNG8:"$out/discplan-icon.png"
    # The window's copy: the same pixels on navy.
    "${im[@]}" "$out/discplan-icon.png" -background '#000080' -flatten +dither -colors 16 \
        "${png_opts[@]}" -define png:bit-depth=4 -define png:color-type=3 \
        PNG8:"$out/discplan-icon-opaque.png"

    mkdir -p "$out/hicolor/32x32/apps"
    cp "$out/discplan-icon.png" "$out/hicolor/32x32/apps/com.example.Discplan.png"
    for size in 48 64 128 256; do
        mkdir -p "$out/hicolor/${size}x${size}/apps"
        "${im[@]}" "$work/icon-256.png" -filter Lanczos -resize "${size}x${size}" \
            "${png_opts[@]}" PNG32:"$out/hicolor/${size}x${size}/apps/com.example.Discplan.png"
    done
}

# The icon of make_icons as SVG, on the same 256 x 256 grid: the disc's sheen is a fan of thin
# wedges whose colours run round the same tints as disc_face.
make_scalable_icon() {
    local dir=$out/hicolor/scalable/apps
    mkdir -p "$dir"
    {
        cat <<'SVG'
<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <title>Discplan</title>
  <defs>
    <clipPath id="face">
      <circle cx="108" cy="108" r="99"/>
    </clipPath>
  </defs>
  <g clip-path="url(#face)">
SVG
        # 144 wedges of 2.5 degrees, each a little wider than its share so that no seam shows.
        LC_ALL=C awk 'function hex(text) { return index("0123456789abcdef", substr(text, 1, 1)) * 16 \
                                     + index("0123456789abcdef", substr(text, 2, 1)) - 17 }
        BEGIN {
            split("c9d2de eef4ff b7c8f0 f6ecff c9d2de d6f4ec fbf0d8 c9d2de eef4ff b7c8f0 " \
                  "f6ecff c9d2de d6f4ec fbf0d8 c9d2de", tint, " ")
            stops = 15; wedges = 144; pi = atan2(0, -1); cx = 108; cy = 108; r = 101
            for (w = 0; w < wedges; w++) {
                pos = (w + 0.5) / wedges * (stops - 1) + 1
                i = int(pos); f = pos - i
                colour = ""
                for (c = 0; c < 3; c++) {
                    a = hex(substr(tint[i], 2 * c + 1, 2))
                    b = hex(substr(tint[i + 1], 2 * c + 1, 2))
                    colour = colour sprintf("%02x", int(a + (b - a) * f + 0.5))
                }
                a0 = (w - 0.1) / wedges * 2 * pi; a1 = (w + 1.1) / wedges * 2 * pi
                printf "    <path fill=\"#%s\" d=\"M108 108L%.2f %.2fA%d %d 0 0 1 %.2f %.2fZ\"/>\n", \
                    colour, cx + r * cos(a0), cy + r * sin(a0), r, r, cx + r * cos(a1), cy + r * sin(a1)
            }
        }'
        cat <<'SVG'
  </g>
  <circle cx="108" cy="108" r="95" fill="none" stroke="#26324a" stroke-width="9"/>
  <circle cx="108" cy="108" r="36" fill="#8c9bb5" stroke="#26324a" stroke-width="8"/>
  <circle cx="108" cy="108" r="12" fill="#26324a"/>
  <g stroke="#1a1a1a" stroke-width="8">
    <rect x="134" y="168" width="32" height="80" fill="#2f6fe0"/>
    <rect x="174" y="128" width="32" height="120" fill="#2ea84a"/>
    <rect x="214" y="80" width="32" height="168" fill="#e8801a"/>
  </g>
</svg>
SVG
    } >"$dir/com.example.Discplan.svg"
}

# ---------------------------------------------------------------------------------------------
make_text_files() {
    cat >"$out/com.example.Discplan.desktop" <<'DESKTOP'
[Desktop Entry]
Type=Application
Name=Discplan
GenericName=Disc Bitrate Calculator
Comment=Calculates the bitrate for mpeg files.
Exec=discplan
Icon=com.example.Discplan
Terminal=false
Categories=AudioVideo;Video;
Keywords=bitrate;video;DVD;SVCD;DivX;encoding;disc;calculator;
StartupWMClass=discplan
DESKTOP
    cat >"$out/assets.qrc" <<'QRC'
<!DOCTYPE RCC>
<RCC version="1.0">
  <qresource prefix="/">
    <file>background.jpg</file>
    <file>logo.jpg</file>
    <file>sign.bmp</file>
    <file>discplan-icon.png</file>
    <file>discplan-icon-opaque.png</file>
  </qresource>
</RCC>
QRC
}

# ---------------------------------------------------------------------------------------------
# Small pictures in the less common JPEG kinds, for the decoder's tests.
make_test_pictures() {
    mkdir -p "$testdata"
    # One channel: a grey ramp from black at the left to white at the right.
    "${im[@]}" -size 48x64 gradient:white-black -rotate 90 -colorspace Gray -type Grayscale \
        -strip -quality 90 "$testdata/grey.jpg"
    # Four channels: red left half, blue right half, stored as CMYK.
    "${im[@]}" -size 16x32 xc:'#ff0000' xc:'#0000ff' -size 16x32 +append +repage \
        -colorspace CMYK -strip -quality 95 "$testdata/cmyk.jpg"
    # Progressive colour: the top-left corner of the background.
    "${im[@]}" "$out/background.jpg" -crop 96x64+0+0 +repage \
        -strip -interlace Plane -quality 85 "$testdata/progressive.jpg"
}

make_background
make_logo
make_sign
make_icons
make_scalable_icon
make_text_files
make_test_pictures
echo "assets made in $out and $testdata"
