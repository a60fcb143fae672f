#!/usr/bin/env python3
"""Writes the SVG sources of the program's pictures and application icon.

python3 assets/src/pictures/make_pictures.py   # writes *.svg beside this file
sh assets/src/render.sh                        # renders them to the committed PNGs

The art is plain vector drawing; the text uses the bundled Barlow font.
Centring the home picture's headline measures it with rsvg-convert and
ImageMagick, which render.sh needs anyway.
"""
import math
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

NAVY = "#00205A"
BLUE = "#0768C3"
LIGHT_BLUE = "#389AF6"
VIOLET = "#7C3AED"
GREY_TEXT = "#5E5E5E"


def pt(cx, cy, r, deg):
    a = math.radians(deg)
    return cx + r * math.cos(a), cy + r * math.sin(a)


def arc(cx, cy, r, start, end):
    x0, y0 = pt(cx, cy, r, start)
    x1, y1 = pt(cx, cy, r, end)
    large = 1 if (end - start) % 360 > 180 else 0
    return "M%.2f %.2fA%.2f %.2f 0 %d 1 %.2f %.2f" % (x0, y0, r, r, large, x1, y1)


def symbol(cx, cy, scale, gid):
    """The brand symbol: three pairs of concentric arcs ending in circuit nodes."""
    s = scale
    out = ['<defs><linearGradient id="%s" x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" gradientUnits="userSpaceOnUse">'
           '<stop offset="0" stop-color="%s"/><stop offset="0.55" stop-color="#3F57E0"/>'
           '<stop offset="1" stop-color="%s"/></linearGradient></defs>'
           % (gid, cx - 200 * s, cy - 200 * s, cx + 200 * s, cy + 200 * s, BLUE, VIOLET)]
    out.append('<g fill="none" stroke="url(#%s)" stroke-linecap="round">' % gid)
    pairs = [(-150, -30), (-30, 90), (90, 210)]
    for n, (a0, a1) in enumerate(pairs):
        for k, (radius, width) in enumerate(((205, 26), (150, 26))):
            r = radius * s
            start = a0 + 12 + k * 14
            end = a1 - 10 - (1 - k) * 8
            out.append('<path d="%s" stroke-width="%.1f"/>' % (arc(cx, cy, r, start, end), width * s))
            # A short trace leaving the arc, ending in a pad.
            tx, ty = pt(cx, cy, r, end)
            lead = 38 * s
            nx, ny = pt(tx, ty, lead, end + 90)
            out.append('<path d="M%.2f %.2fL%.2f %.2f" stroke-width="%.1f"/>' % (tx, ty, nx, ny, 12 * s))
            out.append('<circle cx="%.2f" cy="%.2f" r="%.2f" fill="#FFFFFF" stroke-width="%.1f"/>'
                       % (nx, ny, 17 * s, 11 * s))
            sx, sy = pt(cx, cy, r, start)
            out.append('<circle cx="%.2f" cy="%.2f" r="%.2f" fill="url(#%s)" stroke="none"/>'
                       % (sx, sy, 15 * s, gid))
    out.append('</g>')
    out.append('<circle cx="%.2f" cy="%.2f" r="%.2f" fill="none" stroke="url(#%s)" stroke-width="%.1f"/>'
               % (cx, cy, 62 * s, gid, 24 * s))
    out.append('<circle cx="%.2f" cy="%.2f" r="%.2f" fill="url(#%s)"/>' % (cx, cy, 24 * s, gid))
    return "\n".join(out)


def svg(w, h, body, background=None):
    bg = '<rect width="%d" height="%d" fill="%s"/>' % (w, h, background) if background else ""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n%s\n%s\n</svg>\n'
            % (w, h, w, h, bg, body))


def brand_symbol():
    return svg(512, 512, symbol(256, 256, 1.0, "brand"))


def logo():
    body = [symbol(165, 165, 0.66, "logo")]
    body.append('<g font-family="Barlow">')
    body.append('<text x="345" y="138" font-size="116" font-weight="700" fill="%s" letter-spacing="2">QUILLMAR</text>'
                % NAVY)
    body.append('<text x="349" y="202" font-size="48" font-weight="600" fill="%s" letter-spacing="12.6">NETWORK TOOLS</text>'
                % BLUE)
    body.append('<rect x="349" y="226" width="540" height="4" rx="2" fill="%s"/>' % LIGHT_BLUE)
    body.append('<text x="349" y="276" font-size="34" font-weight="500" fill="%s" letter-spacing="1">'
                'Diagnóstico e reparo de redes</text>' % GREY_TEXT)
    body.append('</g>')
    return svg(1000, 330, "\n".join(body))


def wrench(x, y, angle, length, gid):
    """A combination wrench lying along its axis, centred on (x, y)."""
    half = length / 2
    head_r, ring_r = 50, 42
    slot = 40
    parts = []
    parts.append('<g transform="translate(%.1f %.1f) rotate(%.1f)">' % (x, y, angle))
    # shadow
    parts.append('<g transform="translate(14 18)" filter="url(#soft)" opacity="0.55">')
    parts.append(wrench_shape(half, head_r, ring_r, slot, "#0B1420", "shadow%s" % gid))
    parts.append('</g>')
    parts.append(wrench_shape(half, head_r, ring_r, slot, "url(#%s)" % gid, "mask%s" % gid))
    # bevel along the handle
    parts.append('<rect x="%.1f" y="-5" width="%.1f" height="4" rx="2" fill="#FFFFFF" opacity="0.55"/>'
                 % (-half + 80, length - 160))
    parts.append('</g>')
    return "\n".join(parts)


def wrench_shape(half, head_r, ring_r, slot, paint, mask_id):
    hex_pts = " ".join("%.1f,%.1f" % pt(-half, 0, 22, 30 + 60 * i) for i in range(6))
    return (
        '<mask id="%s" maskUnits="userSpaceOnUse" x="%.1f" y="-80" width="%.1f" height="160">'
        '<rect x="%.1f" y="-80" width="%.1f" height="160" fill="#FFFFFF"/>'
        '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="#000000" transform="rotate(-15 %.1f 0)"/>'
        '<polygon points="%s" fill="#000000"/>'
        '</mask>'
        '<g mask="url(#%s)" fill="%s">'
        '<rect x="%.1f" y="-19" width="%.1f" height="38" rx="19"/>'
        '<circle cx="%.1f" cy="0" r="%.1f"/>'
        '<circle cx="%.1f" cy="0" r="%.1f"/>'
        '</g>'
    ) % (mask_id, -half - 80, 2 * half + 160, -half - 80, 2 * half + 160,
         half - 4, -slot / 2, 120, slot, half,
         hex_pts,
         mask_id, paint,
         -half, 2 * half,
         half, head_r,
         -half, ring_r)


def splash_background():
    w, h = 681, 464
    out = ['<defs>',
           '<linearGradient id="bg" x1="0" y1="0" x2="1" y2="1">'
           '<stop offset="0" stop-color="#6E8096"/><stop offset="1" stop-color="#27323F"/></linearGradient>',
           '<linearGradient id="key" x1="0" y1="0" x2="0" y2="1">'
           '<stop offset="0" stop-color="#4A596B"/><stop offset="1" stop-color="#323D4A"/></linearGradient>',
           '<linearGradient id="keytop" x1="0" y1="0" x2="1" y2="1">'
           '<stop offset="0" stop-color="#7D8DA1"/><stop offset="1" stop-color="#536376"/></linearGradient>',
           '<linearGradient id="steelA" x1="0" y1="-1" x2="0" y2="1" gradientUnits="objectBoundingBox">'
           '<stop offset="0" stop-color="#F2F5F8"/><stop offset="0.45" stop-color="#B9C3CE"/>'
           '<stop offset="1" stop-color="#6F7C8B"/></linearGradient>',
           '<linearGradient id="steelB" x1="0" y1="0" x2="0" y2="1">'
           '<stop offset="0" stop-color="#DDE4EB"/><stop offset="0.5" stop-color="#9EABB9"/>'
           '<stop offset="1" stop-color="#5D6978"/></linearGradient>',
           '<radialGradient id="vignette" cx="0.5" cy="0.45" r="0.75">'
           '<stop offset="0.55" stop-color="#0E1622" stop-opacity="0"/>'
           '<stop offset="1" stop-color="#0E1622" stop-opacity="0.75"/></radialGradient>',
           '<linearGradient id="light" x1="0" y1="0" x2="1" y2="0.6">'
           '<stop offset="0" stop-color="#D6E4F5" stop-opacity="0.35"/>'
           '<stop offset="0.6" stop-color="#D6E4F5" stop-opacity="0"/></linearGradient>',
           '<filter id="soft" x="-20%" y="-50%" width="140%" height="200%"><feGaussianBlur stdDeviation="9"/></filter>',
           '<filter id="blur2" x="-5%" y="-5%" width="110%" height="110%"><feGaussianBlur stdDeviation="1.2"/></filter>',
           '</defs>',
           '<rect width="%d" height="%d" fill="url(#bg)"/>' % (w, h)]
    # The keyboard, turned a little, its keys in staggered rows.
    out.append('<g transform="translate(340 250) rotate(-14) translate(-470 -260)" filter="url(#blur2)">')
    out.append('<rect x="-20" y="-20" width="980" height="560" rx="26" fill="#1E2631"/>')
    key, gap = 58, 10
    rows = [(0, 14), (29, 13), (43, 12), (72, 11), (0, 14), (0, 14)]
    for r, (offset, count) in enumerate(rows):
        y = 10 + r * (key + gap)
        x = 10 + offset
        for c in range(count):
            kw = key
            if r == 5 and c == 4:
                kw = key * 5 + gap * 4
            if r == 5 and 4 < c < 9:
                continue
            out.append('<rect x="%d" y="%d" width="%d" height="%d" rx="8" fill="url(#key)"/>' % (x, y, kw, key))
            out.append('<rect x="%d" y="%d" width="%d" height="%d" rx="7" fill="url(#keytop)"/>'
                       % (x + 5, y + 4, kw - 10, key - 14))
            x += kw + gap
    out.append('</g>')
    out.append('<rect width="%d" height="%d" fill="url(#light)"/>' % (w, h))
    out.append(wrench(330, 215, -28, 470, "steelA"))
    out.append(wrench(360, 255, 24, 430, "steelB"))
    out.append('<rect width="%d" height="%d" fill="url(#vignette)"/>' % (w, h))
    # A cool tint over everything keeps the photograph's grey-blue mood.
    out.append('<rect width="%d" height="%d" fill="#3C5A80" opacity="0.18"/>' % (w, h))
    return svg(w, h, "\n".join(out))


# The home picture is stretched over the whole home page, 791 x 655 at the
# window's normal size. It is drawn in those proportions and rendered into
# its 870 x 875 pixels unevenly, so the page's stretch gives it back its
# shapes: circles stay round and the headline keeps the interface's type.
HOME_SHOWN = (791, 655)


def ink_span(text, size, weight):
    """Left and right edges of a line's ink when set at x = 0, from a render.

    rsvg places anchored text wrongly under an uneven scale, so the headline
    is set from its left edge, measured here at an even one."""
    doc = ('<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="%d"><text x="100" y="%d" '
           'font-family="Barlow" font-size="%d" font-weight="%d">%s</text></svg>' % (3 * size, 2 * size, size, weight, text))
    with tempfile.TemporaryDirectory() as tmp:
        src, png = os.path.join(tmp, "m.svg"), os.path.join(tmp, "m.png")
        with open(src, "w", encoding="utf-8") as f:
            f.write(doc)
        subprocess.run(["rsvg-convert", src, "-o", png], check=True)
        box = subprocess.run(["identify", "-format", "%@", png], check=True, capture_output=True, text=True).stdout
    width, rest = box.split("x", 1)
    left = int(rest.split("+")[1])
    return left - 100, left - 100 + int(width)


def centred_text(cx, y, text, size, weight, colour):
    left, right = ink_span(text, size, weight)
    return ('<text x="%.1f" y="%d" font-size="%d" font-weight="%d" fill="%s">%s</text>'
            % (cx - (left + right) / 2, y, size, weight, colour, text))


def home_promo():
    w, h = 870, 875
    sw, sh = HOME_SHOWN
    o = ['<defs>',
         '<linearGradient id="screen" x1="0" y1="0" x2="1" y2="1">'
         '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="#0A3E86"/></linearGradient>' % LIGHT_BLUE,
         '<linearGradient id="shield" x1="0" y1="0" x2="0" y2="1">'
         '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>' % (BLUE, VIOLET),
         '<radialGradient id="halo" cx="0.5" cy="0.5" r="0.5">'
         '<stop offset="0" stop-color="#DFEAF9"/><stop offset="1" stop-color="#DFEAF9" stop-opacity="0"/></radialGradient>',
         '</defs>']
    # The scene, drawn at its own scale above the headline; the page lays its
    # button over the lowest 193 units.
    o.append('<g transform="translate(%.1f -14) scale(0.74)">' % (sw / 2 - 435 * 0.74))
    o.append('<g transform="translate(0 -36)">')
    o.append('<circle cx="435" cy="330" r="330" fill="url(#halo)"/>')
    o.append('<circle cx="435" cy="330" r="250" fill="none" stroke="#DFEAF9" stroke-width="2" stroke-dasharray="6 10"/>')
    # network traces with nodes around the scene
    for (x1, y1, x2, y2, x3, y3) in ((120, 120, 200, 120, 250, 170), (750, 110, 680, 110, 640, 150),
                                     (90, 430, 160, 430, 190, 400), (790, 420, 720, 420, 690, 390)):
        o.append('<path d="M%d %dH%dL%d %d" fill="none" stroke="#B9D3F2" stroke-width="4" stroke-linecap="round"/>'
                 % (x1, y1, x2, x3, y3))
        o.append('<circle cx="%d" cy="%d" r="9" fill="#FFFFFF" stroke="%s" stroke-width="4"/>' % (x1, y1, LIGHT_BLUE))
    # big shield with a tick, behind the monitor
    o.append('<path d="M640 150 L720 182 V250 C720 305 688 342 640 362 C592 342 560 305 560 250 V182 Z" '
             'fill="url(#shield)"/>')
    o.append('<path d="M607 254 L632 279 L676 232" fill="none" stroke="#FFFFFF" stroke-width="14" '
             'stroke-linecap="round" stroke-linejoin="round"/>')
    # padlock, top left
    o.append('<g transform="translate(150 180)">'
             '<path d="M22 40 V24 A28 28 0 0 1 78 24 V40" fill="none" stroke="%s" stroke-width="12"/>'
             '<rect x="6" y="38" width="88" height="70" rx="14" fill="%s"/>'
             '<circle cx="50" cy="68" r="9" fill="#FFFFFF"/><rect x="46" y="70" width="8" height="20" rx="4" fill="#FFFFFF"/>'
             '</g>' % (NAVY, BLUE))
    # wifi arcs, top
    o.append('<g fill="none" stroke="%s" stroke-width="10" stroke-linecap="round">' % LIGHT_BLUE)
    for r in (30, 55, 80):
        o.append('<path d="%s"/>' % arc(435, 150, r, 225, 315))
    o.append('</g><circle cx="435" cy="150" r="9" fill="%s"/>' % LIGHT_BLUE)
    # floating card with bars
    o.append('<g transform="translate(95 290)"><rect width="120" height="90" rx="14" fill="#FFFFFF" '
             'stroke="#DFEAF9" stroke-width="3"/>'
             '<rect x="20" y="52" width="16" height="22" rx="5" fill="%s"/>'
             '<rect x="46" y="38" width="16" height="36" rx="5" fill="%s"/>'
             '<rect x="72" y="22" width="16" height="52" rx="5" fill="%s"/></g>' % (LIGHT_BLUE, BLUE, NAVY))
    # desk
    o.append('<rect x="170" y="520" width="560" height="22" rx="8" fill="#C9D6E6"/>')
    o.append('<rect x="210" y="542" width="18" height="60" fill="#B3C2D4"/><rect x="672" y="542" width="18" height="60" fill="#B3C2D4"/>')
    # monitor
    o.append('<rect x="380" y="300" width="300" height="190" rx="14" fill="%s"/>' % NAVY)
    o.append('<rect x="392" y="312" width="276" height="166" rx="8" fill="url(#screen)"/>')
    o.append('<path d="M410 440 L455 400 L495 420 L545 360 L590 385 L650 330" fill="none" stroke="#FFFFFF" '
             'stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>')
    for px, py in ((455, 400), (545, 360), (650, 330)):
        o.append('<circle cx="%d" cy="%d" r="8" fill="#FFFFFF"/>' % (px, py))
    o.append('<rect x="505" y="490" width="50" height="22" fill="#0A2A63"/><rect x="470" y="510" width="120" height="10" '
             'rx="5" fill="%s"/>' % NAVY)
    # technician, seen from behind-left, at the keyboard
    o.append('<g>')
    o.append('<rect x="238" y="440" width="26" height="150" rx="10" fill="#6B7C90"/>')  # chair post
    o.append('<rect x="190" y="585" width="120" height="16" rx="8" fill="#5B6B7E"/>')  # chair base
    o.append('<rect x="205" y="360" width="70" height="140" rx="30" fill="#8294AA"/>')  # chair back
    o.append('<path d="M250 520 C250 430 262 380 318 372 C368 366 392 400 396 448 L402 520 Z" fill="%s"/>' % BLUE)
    o.append('<path d="M372 430 C400 442 430 458 455 478 L446 492 C418 478 392 468 366 458 Z" fill="%s"/>' % BLUE)
    o.append('<circle cx="458" cy="486" r="12" fill="#F1C7A6"/>')  # hand
    o.append('<rect x="300" y="340" width="30" height="36" rx="10" fill="#E8B896"/>')  # neck
    o.append('<circle cx="318" cy="312" r="40" fill="#F1C7A6"/>')  # head
    o.append('<path d="M280 312 C276 270 304 254 330 258 C356 262 366 282 360 300 C344 292 318 292 300 306 Z" '
             'fill="#3A2A22"/>')  # hair
    o.append('<path d="M282 318 A38 38 0 0 1 356 300" fill="none" stroke="%s" stroke-width="8" '
             'stroke-linecap="round"/>' % NAVY)  # headset band
    o.append('<rect x="346" y="300" width="18" height="30" rx="8" fill="%s"/>' % NAVY)  # ear cup
    o.append('<path d="M360 326 Q372 346 352 352" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round"/>'
             % NAVY)  # microphone
    o.append('</g>')
    # keyboard on the desk
    o.append('<rect x="430" y="508" width="150" height="12" rx="4" fill="#8EA2BA"/>')
    # gear, bottom right
    teeth = []
    for i in range(8):
        a = i * 45
        teeth.append('<rect x="-9" y="-46" width="18" height="18" rx="4" fill="%s" transform="rotate(%d)"/>'
                     % (LIGHT_BLUE, a))
    o.append('<g transform="translate(745 510)">%s<circle r="32" fill="%s"/><circle r="13" fill="#FFFFFF"/></g>'
             % ("".join(teeth), LIGHT_BLUE))
    o.append('</g></g>')
    # headline: the interface's family and weights (semibold navy values,
    # medium blue titles)
    o.append('<g font-family="Barlow">')
    o.append(centred_text(sw / 2, 458, "Sua rede sob controle,", 44, 600, NAVY))
    o.append(centred_text(sw / 2, 497, "diagnóstico e reparo em poucos cliques", 31, 500, BLUE))
    o.append('</g>')
    bg = '<rect width="%d" height="%d" fill="#FFFFFF"/>' % (sw, sh)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
            'preserveAspectRatio="none">\n%s\n%s\n</svg>\n' % (w, h, sw, sh, bg, "\n".join(o)))


def app_icon():
    """A blue wrench inside two concentric rings, partly blue, partly light grey."""
    c = 128
    o = []
    o.append('<circle cx="%d" cy="%d" r="118" fill="#FFFFFF"/>' % (c, c))
    o.append('<g fill="none" stroke-linecap="round">')
    o.append('<path d="%s" stroke="#C9CED6" stroke-width="14"/>' % arc(c, c, 110, 130, 250))
    o.append('<path d="%s" stroke="%s" stroke-width="14"/>' % (arc(c, c, 110, -90, 110), BLUE))
    o.append('<path d="%s" stroke="%s" stroke-width="12"/>' % (arc(c, c, 84, 60, 200), BLUE))
    o.append('<path d="%s" stroke="#C9CED6" stroke-width="12"/>' % arc(c, c, 84, 220, 400))
    o.append('</g>')
    # wrench, handle towards the bottom left
    o.append('<g transform="translate(%d %d) rotate(-45)">' % (c, c))
    o.append('<mask id="jaw" maskUnits="userSpaceOnUse" x="-120" y="-60" width="240" height="120">'
             '<rect x="-120" y="-60" width="240" height="120" fill="#FFFFFF"/>'
             '<rect x="62" y="-13" width="60" height="26" rx="3" fill="#000000"/></mask>')
    o.append('<g mask="url(#jaw)" fill="%s"><rect x="-78" y="-13" width="140" height="26" rx="13"/>'
             '<circle cx="70" cy="0" r="32"/></g>' % BLUE)
    o.append('<circle cx="-66" cy="0" r="6" fill="#FFFFFF"/>')
    o.append('</g>')
    return svg(256, 256, "\n".join(o))


def main():
    for name, make in (("brand_symbol", brand_symbol), ("logo", logo), ("splash_background", splash_background),
                       ("home_promo", home_promo), ("app_icon", app_icon)):
        with open(os.path.join(HERE, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(make())


if __name__ == "__main__":
    main()
