#!/usr/bin/env python3
"""Writes the program's Lottie animations into assets/lottie/.

Run from anywhere: python3 assets/src/lottie/make_lottie.py
Every animation is plain vector shapes (no images, no fonts), so rlottie and
any other Lottie player draw it the same way.
"""
import json
import math
import os

OUT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "lottie"))


def rgb(hexcode, alpha=1.0):
    h = hexcode.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255, 4) for i in (0, 2, 4)] + [alpha]


def r(v):
    return round(v, 2)


def static(v):
    return {"a": 0, "k": v}


EASE = ({"x": [0.42], "y": [0]}, {"x": [0.58], "y": [1]})
LINEAR = ({"x": [0.0], "y": [0.0]}, {"x": [1.0], "y": [1.0]})


def anim(keys, ease=EASE):
    """keys: list of (frame, value[, easing]); values are lists or numbers."""
    out = []
    for n, key in enumerate(keys):
        t, v = key[0], key[1]
        e = key[2] if len(key) > 2 else ease
        v = v if isinstance(v, list) else [v]
        k = {"t": t, "s": v}
        if n + 1 < len(keys):
            nxt = keys[n + 1][1]
            k["e"] = nxt if isinstance(nxt, list) else [nxt]
            k["o"], k["i"] = e
        out.append(k)
    return {"a": 1, "k": out}


def transform(p=(0, 0), a=(0, 0), s=(100, 100), rot=0, o=100):
    def prop(v):
        return v if isinstance(v, dict) else static(list(v) if isinstance(v, tuple) else v)
    return {"ty": "tr", "p": prop(p), "a": prop(a), "s": prop(s), "r": prop(rot), "o": prop(o),
            "sk": static(0), "sa": static(0), "nm": "Transform"}


def group(items, name="group", **tr):
    return {"ty": "gr", "nm": name, "it": items + [transform(**tr)]}


def ellipse(size, p=(0, 0)):
    return {"ty": "el", "d": 1, "s": size if isinstance(size, dict) else static(list(size)),
            "p": p if isinstance(p, dict) else static(list(p))}


def rect(size, radius=0, p=(0, 0)):
    return {"ty": "rc", "d": 1, "s": size if isinstance(size, dict) else static(list(size)),
            "p": p if isinstance(p, dict) else static(list(p)),
            "r": radius if isinstance(radius, dict) else static(radius)}


def path(vertices, closed=False, ins=None, outs=None):
    n = len(vertices)
    ins = ins or [[0, 0]] * n
    outs = outs or [[0, 0]] * n
    return {"ty": "sh", "ks": static({"i": [[r(x), r(y)] for x, y in ins], "o": [[r(x), r(y)] for x, y in outs],
                                      "v": [[r(x), r(y)] for x, y in vertices], "c": closed})}


def fill(color, o=100, rule=1):
    return {"ty": "fl", "c": static(color), "o": o if isinstance(o, dict) else static(o), "r": rule}


def stroke(color, width, o=100, cap=2, join=2):
    return {"ty": "st", "c": static(color), "o": o if isinstance(o, dict) else static(o),
            "w": width if isinstance(width, dict) else static(width), "lc": cap, "lj": join, "ml": 4}


def trim(start, end, offset=0):
    def prop(v):
        return v if isinstance(v, dict) else static(v)
    return {"ty": "tm", "s": prop(start), "e": prop(end), "o": prop(offset), "m": 1}


def layer(index, name, shapes, op, p=(0, 0), o=100, rot=0, s=(100, 100)):
    def prop(v):
        return v if isinstance(v, dict) else static(list(v) + [0] if isinstance(v, tuple) else v)
    return {"ddd": 0, "ind": index, "ty": 4, "nm": name, "sr": 1,
            "ks": {"o": prop(o), "r": prop(rot), "p": prop(p), "a": static([0, 0, 0]),
                   "s": prop(tuple(s) + (100,)) if isinstance(s, tuple) else s},
            "ao": 0, "shapes": shapes, "ip": 0, "op": op, "st": 0, "bm": 0}


def composition(name, version, w, h, frames, rate, layers):
    # Layers are listed top-most first.
    return {"v": version, "fr": rate, "ip": 0, "op": frames, "w": w, "h": h, "nm": name, "ddd": 0,
            "assets": [], "layers": layers, "markers": []}


def write(filename, data):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, filename), "w", encoding="utf-8") as f:
        json.dump(data, f, separators=(",", ":"))
        f.write("\n")


# --- splash progress strip: 960 x 18, 60 frames at 29.97 -------------------
def progress_strip():
    frames = 60
    track = layer(3, "track", [group([rect((960, 18), 9), fill(rgb("#DFEAF9"))])], frames, p=(480, 9))
    long_seg = layer(2, "segment long", [group([rect((340, 18), 9), fill(rgb("#0768C3"))])], frames,
                     p=anim([(0, [-200, 9, 0]), (40, [1170, 9, 0])]))
    short_seg = layer(1, "segment short", [group([rect((170, 18), 9), fill(rgb("#389AF6"))])], frames,
                      p=anim([(0, [-120, 9, 0]), (22, [-120, 9, 0]), (60, [1090, 9, 0])]))
    return composition("progress strip", "5.4.2", 960, 18, frames, 29.97, [short_seg, long_seg, track])


# --- particle ring: 500 x 500, 147 frames at 29.97 -------------------------
# Fitted into its 881 x 356 box the canvas is 356 px square, but only about
# 310 px of height show between the title and the page's bottom edge, and the
# counter's unit sits about 130 px below the centre. So everything lies in a
# band between radius 188 and 212 of the canvas (134 and 151 px on screen):
# whole on the page and clear of the counter and its unit.


def particle_ring():
    frames = 147
    violets = ["#7C3AED", "#8B5CF6", "#A855F7", "#C084FC", "#6D28D9", "#9333EA"]
    layers = []
    count = 44
    particles = []
    for i in range(count):
        angle = 2 * math.pi * i / count + 0.05 * math.sin(i * 1.7)
        radius = 200 + 4 * math.sin(i * 2.3)
        size = 4 + (i * 7) % 6
        x, y = radius * math.cos(angle), radius * math.sin(angle)
        drift = 1.0 + 0.015 * (1 if i % 2 else -1)
        phase = (i * 37) % frames
        # Breathe outwards and back, and twinkle; both return to their start at
        # the last frame so the loop has no seam.
        half = frames // 2
        pos = anim([(0, [r(x), r(y)]), (half, [r(x * drift), r(y * drift)]), (frames, [r(x), r(y)])])
        lo, hi = 25, 100
        peak = phase if 0 < phase < frames else 1
        op = anim([(0, lo + (hi - lo) * (1 - peak / frames)), (peak, hi), (frames, lo + (hi - lo) * (1 - peak / frames))])
        particles.append(group([ellipse((size, size)), fill(rgb(violets[i % len(violets)]))],
                               name="particle %d" % i, p=pos, o=op))
    layers.append(layer(1, "particles", particles, frames, p=(250, 250),
                        rot=anim([(0, 0), (frames, 360)], LINEAR)))
    outer = group([ellipse((418, 418)), trim(0, 70, 0), stroke(rgb("#8B5CF6"), 3, 55)], name="outer")
    layers.append(layer(2, "outer ring", [outer], frames, p=(250, 250),
                        rot=anim([(0, 0), (frames, -360)], LINEAR)))
    inner = group([ellipse((384, 384)), trim(10, 60, 0), stroke(rgb("#C084FC"), 2, 60)], name="inner")
    layers.append(layer(3, "inner ring", [inner], frames, p=(250, 250),
                        rot=anim([(0, 0), (frames, 720)], LINEAR)))
    # The glow breathes inwards, so it never leaves the band.
    glow = group([ellipse((400, 400)), stroke(rgb("#A855F7"), 14, 12)], name="glow")
    layers.append(layer(4, "glow", [glow], frames, p=(250, 250),
                        s=anim([(0, [100, 100, 100]), (frames // 2, [98, 98, 100]), (frames, [100, 100, 100])])))
    return composition("particle ring", "5.4.1", 500, 500, frames, 29.97, layers)


# --- START button turning into a loading ring: 1080 x 1080, 75 frames at 25 -
def letter_paths(letter, x0, h):
    """Stroke paths of one capital letter, 0.6 h wide, top-left at (x0, -h/2)."""
    w = 0.6 * h
    top, bot, mid = -h / 2, h / 2, 0

    def P(px, py):
        return [x0 + px * w, py]

    if letter == "S":
        k = 0.28 * h
        v = [P(0.95, top + 0.16 * h), P(0.5, top), P(0.03, top + 0.25 * h), P(0.5, mid),
             P(0.97, bot - 0.25 * h), P(0.5, bot), P(0.02, bot - 0.15 * h)]
        ins = [[0, 0], [0.38 * k * 2.2, 0], [0, -0.55 * k], [-0.7 * k, -0.12 * k], [0, -0.55 * k],
               [0.38 * k * 2.2, 0], [0.18 * k, 0.35 * k]]
        outs = [[-0.18 * k, -0.35 * k], [-0.38 * k * 2.2, 0], [0, 0.55 * k], [0.7 * k, 0.12 * k],
                [0, 0.55 * k], [-0.38 * k * 2.2, 0], [0, 0]]
        return [path(v, False, ins, outs)]
    if letter == "T":
        return [path([P(0, top), P(1, top)]), path([P(0.5, top), P(0.5, bot)])]
    if letter == "A":
        return [path([P(0, bot), P(0.5, top), P(1, bot)]), path([P(0.2, bot - 0.3 * h), P(0.8, bot - 0.3 * h)])]
    if letter == "R":
        c = 0.55 * 0.26 * h
        bowl = path([P(0, bot), P(0, top), P(0.55, top), P(0.95, top + 0.26 * h), P(0.55, 0.04 * h), P(0, 0.04 * h)],
                    False,
                    [[0, 0], [0, 0], [0, 0], [0, -c], [0.25 * w, 0], [0, 0]],
                    [[0, 0], [0, 0], [0.25 * w, 0], [0, c], [0, 0], [0, 0]])
        return [bowl, path([P(0.5, 0.04 * h), P(1, bot)])]
    raise ValueError(letter)


def start_button():
    frames = 75
    blue = rgb("#0768C3")
    h = 120
    gap = 0.42 * h
    word = "START"
    width = len(word) * 0.6 * h + (len(word) - 1) * gap
    x = -width / 2
    text_items = []
    for ch in word:
        text_items.extend(letter_paths(ch, x, h))
        x += 0.6 * h + gap
    text = group(text_items + [stroke(rgb("#FFFFFF"), 22)], name="START",
                 o=anim([(0, 100), (8, 100), (15, 0)]),
                 s=anim([(0, [100, 100]), (8, [100, 100]), (15, [70, 70])]))
    button = group([rect(anim([(0, [900, 330]), (9, [900, 330]), (27, [330, 330])]), 165),
                    fill(blue, anim([(0, 100), (27, 100), (35, 0)]))], name="button")
    shadow = group([rect(anim([(0, [900, 330]), (9, [900, 330]), (27, [330, 330])]), 165),
                    fill(rgb("#003E78"), anim([(0, 18), (9, 18), (20, 0)]))], name="shadow", p=(0, 18))
    track = group([ellipse((330, 330)), stroke(rgb("#DFEAF9"), 28, anim([(0, 0), (28, 0), (36, 100)]))],
                  name="track")
    arc = group([ellipse((330, 330)),
                 trim(anim([(0, 0), (30, 0), (52, 0), (74, 85)]), anim([(0, 0), (30, 0), (52, 75), (74, 100)])),
                 stroke(blue, 28, anim([(0, 0), (29, 0), (31, 100)]))],
                name="loading arc", rot=anim([(0, 0), (30, 0), (74, 540)], LINEAR))
    layers = [layer(1, "label", [text], frames, p=(540, 540)),
              layer(2, "ring", [arc, track], frames, p=(540, 540)),
              layer(3, "button", [button, shadow], frames, p=(540, 540))]
    return composition("start", "5.4.2", 1080, 1080, frames, 25, layers)


# --- pulsing mark in two blues: 108 x 108, 110 frames at 30 ----------------
def pulse_mark():
    frames = 110
    layers = []
    for n, start in enumerate((0, 55)):
        keys_s = [(0, [30, 30, 100]), (start, [30, 30, 100]), (start + 55, [100, 100, 100])]
        keys_o = [(0, 0), (start, 80), (start + 55, 0)]
        if start == 0:
            keys_s = keys_s[1:] + [(frames, [100, 100, 100])]
            keys_o = keys_o[1:] + [(frames, 0)]
        else:
            keys_s.append((frames, [100, 100, 100]))
            keys_o.append((frames, 0))
        wave = group([ellipse((104, 104)), fill(rgb("#389AF6"))], name="wave")
        layers.append(layer(3 + n, "wave %d" % n, [wave], frames, p=(54, 54), s=anim(keys_s, LINEAR),
                            o=anim(keys_o, LINEAR)))
    dot = group([ellipse((46, 46)), fill(rgb("#0768C3"))], name="dot")
    layers.insert(0, layer(1, "dot", [dot], frames, p=(54, 54),
                           s=anim([(0, [100, 100, 100]), (27, [82, 82, 100]), (55, [100, 100, 100]),
                                   (82, [82, 82, 100]), (110, [100, 100, 100])])))
    return composition("pulse mark", "5.7.1", 108, 108, frames, 30, layers)


# --- turning grey gears: 500 x 500, 100 frames at 50 -----------------------
# Stretched over 167 x 170 placed 8 from the card's left and 56 above its top,
# only the canvas above y 312 shows (the card's bottom is the page's), and the
# centred "Processando..." starts about x 320 in at the window's normal size.
# So the three gears sit whole in the top-left of the canvas: the big one
# beside the label, the other two reaching above the card.
def gear(teeth, outer, root, hole, phase=0.0):
    """A gear outline with a tooth centred on angle `phase` (radians)."""
    pts = []
    step = 2 * math.pi / teeth
    for i in range(teeth):
        a = i * step + phase
        for da, rad in ((-0.30, root), (-0.17, outer), (0.17, outer), (0.30, root)):
            ang = a + da * step
            pts.append([rad * math.cos(ang), rad * math.sin(ang)])
    return [path(pts, True), ellipse((2 * hole, 2 * hole))]


def gears():
    frames = 100
    depth = 20
    big_teeth, small_teeth, tiny_teeth = 12, 8, 6
    big_pitch = 90
    small_pitch = big_pitch * small_teeth / big_teeth
    tiny_pitch = big_pitch * tiny_teeth / big_teeth
    big_c = (145, 195)

    def beside(angle_deg, pitch):
        a = math.radians(angle_deg)
        d = big_pitch + pitch + 3
        return (big_c[0] + d * math.cos(a), big_c[1] + d * math.sin(a)), a

    small_c, to_small = beside(-50, small_pitch)
    tiny_c, to_tiny = beside(235, tiny_pitch)
    # Where two gears meet, a tooth of one faces a gap of the other.
    big_phase = to_small
    small_phase = to_small + math.pi + math.pi / small_teeth
    tiny_phase = to_tiny + math.pi
    # Each gear turns by two of its teeth per loop, so the loop has no seam and
    # the teeth keep meshing.
    turn = 360 * 2 / big_teeth
    big = group(gear(big_teeth, big_pitch + depth / 2, big_pitch - depth / 2, 28, big_phase) +
                [ellipse((88, 88)), fill(rgb("#8A8A8A"), rule=2)],
                name="big gear", rot=anim([(0, 0), (frames, turn)], LINEAR))
    small = group(gear(small_teeth, small_pitch + depth / 2, small_pitch - depth / 2, 18, small_phase) +
                  [ellipse((52, 52)), fill(rgb("#6E6E6E"), rule=2)],
                  name="small gear", rot=anim([(0, 0), (frames, -turn * big_teeth / small_teeth)], LINEAR))
    tiny = group(gear(tiny_teeth, tiny_pitch + depth / 2, tiny_pitch - depth / 2, 12, tiny_phase) +
                 [fill(rgb("#A6A6A6"), rule=2)],
                 name="tiny gear", rot=anim([(0, 0), (frames, -turn * big_teeth / tiny_teeth)], LINEAR))
    return composition("gears", "5.4.2", 500, 500, frames, 50, [
        layer(1, "small", [small], frames, p=(r(small_c[0]), r(small_c[1]))),
        layer(2, "big", [big], frames, p=big_c),
        layer(3, "tiny", [tiny], frames, p=(r(tiny_c[0]), r(tiny_c[1]))),
    ])


# --- jumping exclamation mark: 1080 x 1080, 22 frames at 23.98 -------------
def exclamation():
    frames = 22
    red = rgb("#F86868")
    jump = anim([(0, [540, 560, 0]), (3, [540, 575, 0]), (11, [540, 400, 0]), (18, [540, 575, 0]),
                 (20, [540, 565, 0]), (22, [540, 560, 0])])
    squash = anim([(0, [100, 100, 100]), (3, [112, 90, 100]), (7, [94, 106, 100]), (11, [100, 100, 100]),
                   (18, [112, 90, 100]), (20, [104, 97, 100]), (22, [100, 100, 100])])
    bar = group([rect((150, 440), 75, (0, -170)), fill(red)], name="bar")
    dot = group([ellipse((160, 160), (0, 200)), fill(red)], name="dot")
    mark = layer(1, "mark", [bar, dot], frames, p=jump, s=squash)
    mark["ks"]["a"] = static([0, 280, 0])
    mark["ks"]["p"] = anim([(0, [540, 840, 0]), (3, [540, 852, 0]), (11, [540, 690, 0]), (18, [540, 852, 0]),
                            (20, [540, 845, 0]), (22, [540, 840, 0])])
    shadow = layer(2, "shadow", [group([ellipse((300, 60)), fill(rgb("#000000"), 18)], name="shadow")], frames,
                   p=(540, 990), s=anim([(0, [100, 100, 100]), (3, [110, 110, 100]), (11, [60, 60, 100]),
                                          (18, [110, 110, 100]), (22, [100, 100, 100])]))
    return composition("exclamation", "5.4.4", 1080, 1080, frames, 23.98, [mark, shadow])


def main():
    write("progress_strip.json", progress_strip())
    write("particle_ring.json", particle_ring())
    write("start_button.json", start_button())
    write("pulse_mark.json", pulse_mark())
    write("gears.json", gears())
    write("exclamation.json", exclamation())


if __name__ == "__main__":
    main()
