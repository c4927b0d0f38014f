#!/usr/bin/python3
"""Builds Tunola's eight notation fonts from fonts/inventory.tsv.

Run with Debian's interpreter (it has the fontforge module):

    /usr/bin/python3 tools/fonts/build_fonts.py fonts/inventory.tsv OUTDIR

Every glyph is either drawn here from simple shapes or taken from a free font
installed on the build machine (DejaVu, Noto Music) and rescaled into place.
The inventory says, per family and character code, which recipe builds the
glyph and what it must look like; this script holds the recipes and the
metrics that tie the glyphs to the layout tables of the notation renderer.

Coordinates in the recipes are "page" coordinates in em: x to the right of
the point the text is drawn at, y DOWN from the top of the text box. The
conversion to font units adds the renderer's fixed origin shift and turns y
around the baseline (see fonts/README).
"""

import math
import os
import struct
import sys

# Fixed timestamps in the font headers, so the same sources give the same
# files (fontforge reads this at generation time).
os.environ.setdefault("SOURCE_DATE_EPOCH", "1767225600")

import fontforge  # noqa: E402
import psMat  # noqa: E402

UPM = 2048
DEJAVU = "/usr/share/fonts/truetype/dejavu/"
NOTO_MUSIC = "/usr/share/fonts/truetype/noto/NotoMusic-Regular.ttf"

# Layout tables of the notation renderer (pixels per font size; the em of a
# font size s is 1.3 s pixels). Each ratio below is the em fraction that
# minimises the worst deviation over sizes 6..60 from these tables; the
# tables are not proportional to the size, so a residue of about 1-2 px is
# unavoidable with outlines that scale linearly.
DIGIT_TOP = 1.4557     # A[s] / em: top of a notation digit below the box top
# B[s] / em: bottom of the digit (its baseline). Underlines start at B, so
# the bottom is fitted from above: the largest ratio that keeps flat digit
# bottoms at least 0.37 px above B at every size (deviations -2.63..-0.37 px;
# the balanced fit, 2.0099, would reach 2.3 px into the underlines at the
# large sizes for a worst deviation only 0.3 px smaller).
DIGIT_BOTTOM = 1.97
DIGIT_ADVANCE = 0.4213  # C[s] / em: advance of a digit
# Text is drawn 0.38 C left of the given x; the outlines carry it back.
SHIFT = 0.38 * DIGIT_ADVANCE
DIGIT_HEIGHT = DIGIT_BOTTOM - DIGIT_TOP
# Extra weight given to the notation digits on each side of every stroke (em).
DIGIT_WEIGHT = 0.008
DIGIT_MID = (DIGIT_TOP + DIGIT_BOTTOM) / 2
# One layout pixel at the reference size 16 (em 20.8 px); the bar-line and
# dot sizes of the layout are given in such pixels.
PX16 = 1.0 / 20.8

# Staff font: staff space is 0.24 A[s]; a note head's centre lies 3.5 staff
# spaces below the glyph's box top; a head is 0.83 C wide.
SP = 0.24 * DIGIT_TOP
HEAD_CENTRE = 3.5 * SP
HW = 0.83 * DIGIT_ADVANCE
STEM = 0.042

# Per-family vertical metrics (em): ascent is the box top to baseline,
# descent the baseline to box bottom. Line gap is always 0.
FAMILIES = {
    "LFMFont": dict(file="LFMFont.ttf", ascent=DIGIT_BOTTOM, descent=1.04, text_height=DIGIT_HEIGHT),
    "LFNF_Arial": dict(file="LFNF_Arial.ttf", ascent=DIGIT_BOTTOM, descent=1.04, text_height=DIGIT_HEIGHT),
    "LFNum": dict(file="LFNum.ttf", ascent=0.93, descent=0.24, text_height=0.70),
    "LFWX": dict(file="LFWX.ttf", ascent=HEAD_CENTRE, descent=1.35, text_height=0.6),
    "LFSS2": dict(file="LFSS_2.ttf", ascent=0.9, descent=0.3, text_height=0.6),
    "LFSS3": dict(file="LFSS_3.ttf", ascent=0.9, descent=0.3, text_height=0.6),
    "LFss": dict(file="LFss.ttf", ascent=1.1, descent=0.4, text_height=0.62),
    "LFss_A": dict(file="LFss_A.ttf", ascent=1.3, descent=0.45, text_height=0.6),
}

_sources = {}


def source(name):
    if name not in _sources:
        path = NOTO_MUSIC if name == "NotoMusic" else DEJAVU + name + ".ttf"
        _sources[name] = fontforge.open(path)
    return _sources[name]


class Glyph:
    """Collects the outlines of one glyph in page coordinates (em)."""

    def __init__(self, fam):
        self.fam = fam
        self.asc = FAMILIES[fam]["ascent"]
        self.layer = fontforge.layer()
        self.layer.is_quadratic = False
        self.strokes = []
        self.weight = 0

    def pt(self, x, y):
        return ((x + SHIFT) * UPM, (self.asc - y) * UPM)

    def contour(self, pts, closed=True):
        c = fontforge.contour()
        c.is_quadratic = False
        first = True
        for p in pts:
            if first:
                c.moveTo(*self.pt(*p))
                first = False
            elif len(p) == 6:
                c.cubicTo(self.pt(p[0], p[1]), self.pt(p[2], p[3]), self.pt(p[4], p[5]))
            else:
                c.lineTo(*self.pt(*p))
        c.closed = closed
        return c

    def poly(self, pts):
        self.layer += self.contour(pts)

    def rect(self, x0, y0, x1, y1):
        self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])

    def ellipse(self, cx, cy, rx, ry, angle=0.0, hole=False):
        k = 0.5523
        a = math.radians(angle)
        ca, sa = math.cos(a), math.sin(a)

        def rot(x, y):
            # Page y grows downwards: a positive angle tilts the right end up.
            return (cx + x * ca + y * sa, cy - x * sa + y * ca)

        p = [(rx, 0), (0, ry), (-rx, 0), (0, -ry)]
        pts = [rot(*p[0])]
        for i in range(4):
            x0, y0 = p[i]
            x1, y1 = p[(i + 1) % 4]
            c1 = (x0 + (k * x1 if x0 == 0 else 0), y0 + (k * y1 if y0 == 0 else 0))
            c2 = (x1 + (k * x0 if x1 == 0 else 0), y1 + (k * y0 if y1 == 0 else 0))
            pts.append(rot(*c1) + rot(*c2) + rot(x1, y1))
        c = self.contour(pts)
        if hole:
            c.reverseDirection()
        self.layer += c

    def ring(self, cx, cy, rx, ry, w, angle=0.0):
        self.ellipse(cx, cy, rx, ry, angle)
        self.ellipse(cx, cy, rx - w, ry - w, angle, hole=True)

    def stroke(self, pts, width, cap="round"):
        c = self.contour(pts, closed=False)
        l = fontforge.layer()
        l.is_quadratic = False
        l += c
        l.stroke("circular", width * UPM, cap, "round")
        self.strokes.append(l)

    def dot(self, cx, cy, d):
        self.ellipse(cx, cy, d / 2, d / 2)

    def source(self, font, code, height=None, scale=None, sx=1.0, left=None,
               centre=None, base=None, top=None, bottom=None, mid=None, ref="one"):
        """Places a glyph of an installed font. The size comes from `scale`
        (em per source em) or from `height`, the height in em given to the
        source's reference glyph (digit "1" for text faces). Horizontal place:
        `left` (ink left) or `centre` (ink centre); vertical: `base` (source
        baseline), `top`, `bottom` or `mid` (ink top/bottom/middle), all page
        coordinates. Returns the ink width in em."""
        f = source(font)
        g = f[code] if isinstance(code, int) else f[ord(code)] if len(code) == 1 else f[code]
        l = g.foreground
        l.is_quadratic = False
        if scale is None:
            rb = f[ref].boundingBox()
            scale = height / ((rb[3] - rb[1]) / f.em)
        s = scale * UPM / f.em
        l.transform(psMat.scale(s * sx, s))
        bb = l.boundingBox()
        w = (bb[2] - bb[0]) / UPM
        h = (bb[3] - bb[1]) / UPM
        if left is not None:
            x = left
        elif centre is not None:
            x = centre - w / 2
        else:
            x = 0
        tx = (x + SHIFT) * UPM - bb[0]
        if base is not None:
            ty = (self.asc - base) * UPM
        elif top is not None:
            ty = (self.asc - top) * UPM - bb[3]
        elif bottom is not None:
            ty = (self.asc - bottom) * UPM - bb[1]
        elif mid is not None:
            ty = (self.asc - mid) * UPM - (bb[1] + bb[3]) / 2
        else:
            ty = 0
        l.transform(psMat.translate(tx, ty))
        self.layer += l
        return w, h, s

    def commit(self, font, code, advance, name=None):
        g = font.createChar(code, name) if name else font.createChar(code)
        g.clear()
        layer = self.layer
        for s in self.strokes:
            layer += s
        g.foreground = layer
        if not g.foreground.isEmpty():
            g.correctDirection()
            g.removeOverlap()
            g.correctDirection()
            if self.weight:
                before = g.boundingBox()
                g.changeWeight(self.weight)
                after = g.boundingBox()
                g.transform(psMat.translate(-((after[0] + after[2]) - (before[0] + before[2])) / 2, 0))
            g.addExtrema()
            g.round()
        # Set last: changing the weight also widens the advance.
        g.width = int(round(advance * UPM))
        return g


# ---------------------------------------------------------------- recipes
# Each recipe draws into a Glyph and returns the advance width in em.

def r_zero(g, args):
    return 0.0


def r_blank(g, args):
    return advance_of(args[0])


def advance_of(s):
    return {"C": DIGIT_ADVANCE, "hw": HW}.get(s) or float(s)


def r_digit(g, args):
    # A notation digit: DejaVu Sans Condensed scaled so that its height fills
    # the layout's digit box; its advance centre sits in the note cell.
    font = args[0] if args else "DejaVuSansCondensed"
    ch = args[1] if len(args) > 1 else g.code
    src = source(font)
    sg = src[ord(ch)]
    rb = src["one"].boundingBox()
    scale = DIGIT_HEIGHT / ((rb[3] - rb[1]) / src.em)
    l = sg.foreground
    l.is_quadratic = False
    s = scale * UPM / src.em
    sx = 0.88
    l.transform(psMat.scale(s * sx, s))
    adv = sg.width * s * sx / UPM
    dx = DIGIT_ADVANCE / 2 - adv / 2
    l.transform(psMat.translate((dx + SHIFT) * UPM, (g.asc - DIGIT_BOTTOM) * UPM))
    g.layer += l
    # Scaled down to the digit box the book weight turns light: strokes get
    # a little weight, keeping the digit's height and centre.
    g.weight = 2 * DIGIT_WEIGHT * UPM
    return DIGIT_ADVANCE


def r_text(g, args):
    # A text character in the notation text face: same scale as the digits,
    # on the digits' baseline, keeping the source advance.
    font = args[0]
    ch = args[1] if len(args) > 1 else g.code
    height = float(args[2]) if len(args) > 2 else None
    src = source(font)
    try:
        sg = src[ord(ch)]
    except Exception:
        return None
    if sg.references:
        # Accented letters are built from components; take their outlines.
        sg.unlinkRef()
    rb = src["one"].boundingBox()
    base_h = height if height else FAMILIES[g.fam].get("text_height", DIGIT_HEIGHT)
    scale = base_h / ((rb[3] - rb[1]) / src.em)
    s = scale * UPM / src.em
    l = sg.foreground
    l.is_quadratic = False
    l.transform(psMat.scale(s, s))
    base = FAMILIES[g.fam].get("text_base", g.asc)
    l.transform(psMat.translate(SHIFT * UPM, (g.asc - base) * UPM))
    g.layer += l
    return sg.width * s / UPM


def r_dash(g, args):
    # Extension dash: a bar at the digits' middle height, as wide as a digit's
    # ink and as thick as its stems.
    w = 0.34
    cx = DIGIT_ADVANCE / 2
    t = 0.056
    g.rect(cx - w / 2, DIGIT_MID - t / 2, cx + w / 2, DIGIT_MID + t / 2)
    return DIGIT_ADVANCE


def r_augdot(g, args):
    d = 0.095
    g.dot(0.085, DIGIT_MID + 0.02, d)
    return 0.19


def r_octdot(g, args):
    # The octave dot of the glyph form: the renderer draws it 1.5 A above the
    # dot's place, so the dot lies 1.5 A below the box top; 2.7 px at size 16.
    d = 2.7 * PX16
    y = 1.5 * DIGIT_TOP
    g.dot(d / 2, y + d / 2, d)
    return d


def r_circle(g, args):
    cx = DIGIT_ADVANCE / 2
    r = DIGIT_HEIGHT / 2 * 0.78
    g.ring(cx, DIGIT_MID, r, r, 0.055)
    return DIGIT_ADVANCE


def r_arrow(g, args):
    d = args[0]
    cx = DIGIT_ADVANCE / 2
    t = 0.052
    head = 0.13
    if d == "up":
        g.rect(cx - t / 2, DIGIT_TOP + head, cx + t / 2, DIGIT_BOTTOM)
        g.poly([(cx, DIGIT_TOP - 0.01), (cx + head * 0.75, DIGIT_TOP + head * 1.1),
                (cx - head * 0.75, DIGIT_TOP + head * 1.1)])
    else:
        sgn = -1 if d == "left" else 1
        x0, x1 = cx - 0.17 * sgn, cx + 0.17 * sgn
        g.rect(min(x0, x1 - sgn * head), DIGIT_MID - t / 2, max(x0, x1 - sgn * head), DIGIT_MID + t / 2)
        g.poly([(x1 + sgn * 0.01, DIGIT_MID), (x1 - sgn * head * 1.1, DIGIT_MID - head * 0.75),
                (x1 - sgn * head * 1.1, DIGIT_MID + head * 0.75)])
    return DIGIT_ADVANCE


def r_barrepeat(g, args):
    # Repeat-the-bar sign: an oblique stroke between two dots; "2" (repeat
    # two bars) has two strokes.
    strokes = int(args[0]) if args else 1
    w = DIGIT_ADVANCE * (1.3 if strokes == 1 else 1.7)
    cx = w / 2
    for i in range(strokes):
        dx = (i - (strokes - 1) / 2) * 0.14
        g.stroke([(cx + dx - 0.15, DIGIT_BOTTOM), (cx + dx + 0.15, DIGIT_TOP)], 0.075 if strokes == 1 else 0.065, "butt")
    spread = 0.12 if strokes == 1 else 0.2
    g.dot(cx - spread, DIGIT_TOP + 0.12, 0.085)
    g.dot(cx + spread, DIGIT_BOTTOM - 0.12, 0.085)
    return w


def r_multirest(g, args):
    w = DIGIT_ADVANCE
    g.rect(0.04, DIGIT_MID - 0.05, w - 0.04, DIGIT_MID + 0.05)
    g.rect(0.04, DIGIT_MID - 0.16, 0.085, DIGIT_MID + 0.16)
    g.rect(w - 0.085, DIGIT_MID - 0.16, w - 0.04, DIGIT_MID + 0.16)
    return w


def barline_band():
    h = FAMILIES["LFMFont"]["ascent"] + FAMILIES["LFMFont"]["descent"]
    return 0.35 * h, 0.80 * h


def r_bar(g, args):
    # Bar lines as the layout rules them (pixels at size 16, x measured from
    # the right end of the bar's place), for the text box, which shows them
    # as glyphs.
    kind = args[0]
    top, bot = barline_band()
    p = PX16

    def thin(x):
        g.rect(x * p, top, (x + 1) * p, bot)

    def thick(x0, x1):
        g.rect(x0 * p, top, x1 * p, bot)

    def dots(x, n):
        hgt = bot - top
        y0 = top + 0.35 * hgt
        band = 0.45 * hgt
        if n == 2:
            ys = [y0 + band / 2 - 4 * p, y0 + band / 2 + 4 * p]
        elif n == 3:
            ys = [y0 + band / 3 - 6 * p + i * 6 * p for i in range(3)]
        else:
            ys = [y0 + band / 4 - 5 * p + i * 5 * p for i in range(4)]
        for y in ys:
            g.dot((x + 1.5) * p, y, 3 * p)

    widths = {"single": 4, "double": 4, "dashed": 4, "final": 6, "start": 10, "end": 10,
              "endstart": 14, "start3": 10, "end3": 10, "start4": 10, "end4": 10}
    W = widths[kind]
    if kind == "single":
        thin(W - 2)
    elif kind == "double":
        thin(W - 4)
        thin(W - 1)
    elif kind == "dashed":
        y = top
        while y < bot:
            g.rect((W - 2) * p, y, (W - 1) * p, min(bot, y + 4 * p))
            y += 8 * p
    elif kind == "final":
        thin(W - 6)
        thick(W - 3, W - 1)
    elif kind.startswith("start"):
        n = int(kind[5:] or 2)
        thick(W - 10, W - 8)
        thin(W - 6)
        dots(W - 4, n)
    elif kind.startswith("end") and kind != "endstart":
        n = int(kind[3:] or 2)
        dots(W - 11, n)
        thin(W - 6)
        thick(W - 3, W - 1)
    elif kind == "endstart":
        x = W - 14
        dots(x - 1, 2)
        thin(x + 4)
        thick(x + 7, x + 9)
        thin(x + 11)
        dots(x + 13, 2)
    return W * p


def r_accidental(g, args):
    # Numbered-notation accidentals: smaller than a digit and raised to its
    # upper left, like a superscript before the note.
    cp = {"sharp": 0x266F, "flat": 0x266D, "natural": 0x266E}[args[0]]
    fam = g.fam
    # The flat is drawn a little larger than the sharp's scale would make it,
    # so the two read as the same size beside a digit.
    grow = 1.3 if args[0] == "flat" else 1.0
    if fam == "LFMFont" or fam == "LFNF_Arial":
        hgt = DIGIT_HEIGHT * 0.95
        w, h, s = g.source("NotoMusic", cp, scale=grow * hgt / 0.82, left=0.02, top=DIGIT_TOP - 0.14)
        return w + 0.06
    if fam == "LFss":
        hgt = 0.55
        top = FAMILIES[fam]["ascent"] - 0.75
    else:
        hgt = 0.5
        top = FAMILIES[fam]["ascent"] - 0.8
    w, h, s = g.source("NotoMusic", cp, scale=grow * hgt / 0.82, left=0.02, top=top)
    return w + 0.04


def timesig_digits(g, text, top, height, centre):
    src = source("DejaVuSansCondensed-Bold")
    rb = src["one"].boundingBox()
    scale = height / ((rb[3] - rb[1]) / src.em)
    s = scale * UPM / src.em
    total = sum(src[ord(ch)].width for ch in text) * s / UPM
    x = centre - total / 2
    for ch in text:
        sg = src[ord(ch)]
        l = sg.foreground
        l.is_quadratic = False
        l.transform(psMat.scale(s, s))
        l.transform(psMat.translate((x + SHIFT) * UPM, (g.asc - top - height) * UPM))
        g.layer += l
        x += sg.width * s / UPM


TS_COLUMN = 0.62


def ts_frame(fam):
    if fam in ("LFMFont", "LFNF_Arial"):
        return DIGIT_MID, 0.40
    asc = FAMILIES[fam]["ascent"]
    return asc - 0.32, 0.40


def r_tsnum(g, args):
    # Time-signature numerator with the fraction bar; advance 0 so that the
    # denominator glyph that follows lands under it, in a common column.
    mid, h = ts_frame(g.fam)
    timesig_digits(g, args[0], mid - 0.05 - h, h, TS_COLUMN / 2)
    g.rect(0.02, mid - 0.02, TS_COLUMN - 0.02, mid + 0.02)
    return 0.0


def r_tsden(g, args):
    mid, h = ts_frame(g.fam)
    timesig_digits(g, args[0], mid + 0.05, h, TS_COLUMN / 2)
    return TS_COLUMN + 0.04


def r_label(g, args):
    # Ending labels ("1.", "2.") hang under the section bracket, which runs
    # near the top of the note line's box.
    text = args[0]
    src = source("DejaVuSerif")
    rb = src["one"].boundingBox()
    hgt = 0.42
    s = hgt / ((rb[3] - rb[1]) / src.em) * UPM / src.em
    x = 0.05
    for ch in text:
        sg = src[ord(ch)]
        l = sg.foreground
        l.is_quadratic = False
        l.transform(psMat.scale(s, s))
        l.transform(psMat.translate((x + SHIFT) * UPM, (g.asc - 0.42 - hgt) * UPM))
        g.layer += l
        x += sg.width * s / UPM
    return x + 0.05


def r_words(g, args):
    # Navigation words (D.C., D.S., Fine, To Coda) in italic serif above the line.
    text = args[0].replace("_", " ")
    src = source("DejaVuSerif-Italic")
    rb = src["one"].boundingBox()
    fam = g.fam
    hgt = float(args[1]) if len(args) > 1 else 0.36
    bottom = DIGIT_TOP - 0.12 if fam == "LFMFont" else FAMILIES[fam]["ascent"]
    s = hgt / ((rb[3] - rb[1]) / src.em) * UPM / src.em
    x = 0.03
    for ch in text:
        sg = src[ord(ch)]
        l = sg.foreground
        l.is_quadratic = False
        l.transform(psMat.scale(s, s))
        l.transform(psMat.translate((x + SHIFT) * UPM, (g.asc - bottom) * UPM))
        g.layer += l
        x += sg.width * s / UPM
    return x + 0.03


def sign_box(fam):
    """Where signs sit: above the digits in the note fonts, on the middle of
    the box in the symbol fonts."""
    if fam in ("LFMFont", "LFNF_Arial"):
        return DIGIT_TOP - 0.10, None
    asc = FAMILIES[fam]["ascent"]
    return None, asc - 0.35


def r_sign(g, args):
    # A music symbol from Noto Music (staff space 250 units there). Signs
    # that belong above a note sit just above the digits, so that they can be
    # stacked over a note or written after it.
    cp = int(args[0], 16)
    size = float(args[1]) if len(args) > 1 else 0.42
    where = args[2] if len(args) > 2 else "above"
    f = source("NotoMusic")
    bb = f[cp].boundingBox()
    ref = max(bb[3] - bb[1], (bb[2] - bb[0]) * 0.6) / f.em
    scale = size / ref
    bottom, mid = sign_box(g.fam)
    if where == "mid" or bottom is None:
        if mid is None:
            mid = DIGIT_MID
        w, h, s = g.source("NotoMusic", cp, scale=scale, left=0.04, mid=mid)
    elif where == "below":
        w, h, s = g.source("NotoMusic", cp, scale=scale, left=0.04, top=DIGIT_BOTTOM + 0.08)
    else:
        w, h, s = g.source("NotoMusic", cp, scale=scale, left=0.04, bottom=bottom)
    return w + 0.08


def above_y(fam):
    if fam in ("LFMFont", "LFNF_Arial"):
        return DIGIT_TOP - 0.10
    return FAMILIES[fam]["ascent"] - 0.1


def r_accent(g, args):
    kind = args[0]
    yb = above_y(g.fam)
    t = 0.05
    if kind == "accent":  # >
        g.stroke([(0.05, yb - 0.25), (0.33, yb - 0.15), (0.05, yb - 0.05)], t, "butt")
        return 0.40
    if kind == "marcato":  # ^
        g.stroke([(0.05, yb - 0.02), (0.17, yb - 0.30), (0.29, yb - 0.02)], t, "butt")
        return 0.36
    if kind == "tenuto":
        g.rect(0.04, yb - 0.08, 0.34, yb - 0.035)
        return 0.40
    if kind == "wedge":
        g.poly([(0.07, yb - 0.28), (0.19, yb - 0.28), (0.13, yb - 0.02)])
        return 0.28
    if kind == "staccato":
        g.dot(0.10, yb - 0.07, 0.10)
        return 0.22
    if kind == "downbow":  # like a Greek Pi
        g.rect(0.04, yb - 0.30, 0.36, yb - 0.22)
        g.rect(0.04, yb - 0.30, 0.085, yb)
        g.rect(0.315, yb - 0.30, 0.36, yb)
        return 0.42
    if kind == "upbow":
        g.stroke([(0.05, yb - 0.32), (0.16, yb), (0.27, yb - 0.32)], 0.04, "butt")
        return 0.34
    if kind == "breath":  # comma-like breath mark
        g.dot(0.10, yb - 0.27, 0.11)
        g.stroke([(0.145, yb - 0.26), (0.14, yb - 0.14), (0.06, yb - 0.04)], 0.04)
        return 0.24
    if kind in ("mordent", "prall"):
        # Short zigzag; the mordent has a vertical stroke through its middle.
        y0, y1 = yb - 0.05, yb - 0.22
        g.stroke([(0.03, y0 - 0.04), (0.10, y1), (0.17, y0), (0.24, y1), (0.31, y0), (0.38, y1 + 0.04)], 0.05)
        if kind == "mordent":
            g.rect(0.185, yb + 0.02, 0.225, yb - 0.29)
        return 0.44
    if kind == "caesura":
        for dx in (0.0, 0.11):
            g.stroke([(0.05 + dx, yb), (0.15 + dx, yb - 0.32)], 0.045, "butt")
        return 0.34
    if kind == "tremolo":
        for i in range(3):
            y = DIGIT_TOP - 0.08 - i * 0.1
            g.poly([(0.03, y), (0.30, y - 0.08), (0.30, y - 0.13), (0.03, y - 0.05)])
        return 0.34
    if kind == "tremolo1":
        y = DIGIT_TOP - 0.12
        g.poly([(0.03, y), (0.30, y - 0.08), (0.30, y - 0.13), (0.03, y - 0.05)])
        return 0.34
    raise ValueError(kind)


def r_after(g, args):
    # Marks written after a note, on the note's own height.
    kind = args[0]
    t = 0.05
    # The note's digit box: the layout's in the note fonts, a digit-high box
    # on the baseline in the symbol fonts.
    if g.fam in ("LFMFont", "LFNF_Arial"):
        DIGIT_TOP, DIGIT_BOTTOM = globals()["DIGIT_TOP"], globals()["DIGIT_BOTTOM"]
    else:
        DIGIT_BOTTOM = g.asc
        DIGIT_TOP = g.asc - 0.6
    DIGIT_MID = (DIGIT_TOP + DIGIT_BOTTOM) / 2
    if kind == "slideup":
        g.stroke([(0.04, DIGIT_BOTTOM - 0.05), (0.30, DIGIT_TOP + 0.08)], t, "butt")
        return 0.34
    if kind == "slidedown":
        g.stroke([(0.04, DIGIT_TOP + 0.08), (0.30, DIGIT_BOTTOM - 0.05)], t, "butt")
        return 0.34
    if kind == "vibrato":
        pts = [(0.03, DIGIT_MID)]
        x = 0.03
        for i in range(3):
            pts.append((x + 0.03, DIGIT_MID - 0.09, x + 0.07, DIGIT_MID - 0.09, x + 0.1, DIGIT_MID))
            pts.append((x + 0.13, DIGIT_MID + 0.09, x + 0.17, DIGIT_MID + 0.09, x + 0.2, DIGIT_MID))
            x += 0.2
        g.stroke(pts, 0.045)
        return x + 0.05
    if kind == "harmonic":
        g.ring(0.11, DIGIT_TOP + 0.07, 0.07, 0.07, 0.03)
        return 0.22
    if kind == "arpeggio":
        # A vertical wavy line before a chord: takes room before the note.
        pts = [(0.12, DIGIT_BOTTOM + 0.05)]
        y = DIGIT_BOTTOM + 0.05
        while y > DIGIT_TOP - 0.35:
            pts.append((0.04, y - 0.03, 0.04, y - 0.07, 0.12, y - 0.1))
            pts.append((0.20, y - 0.13, 0.20, y - 0.17, 0.12, y - 0.2))
            y -= 0.2
        g.stroke(pts, 0.04)
        return 0.26
    if kind == "groupopen" or kind == "groupclose":
        # The sign-group delimiters, seen only while the caret is inside one.
        x0, x1 = (0.03, 0.12) if kind == "groupopen" else (0.12, 0.03)
        g.stroke([(x1, DIGIT_TOP - 0.35), (x0, DIGIT_TOP - 0.35), (x0, DIGIT_BOTTOM)], 0.035, "butt")
        return 0.16
    raise ValueError(kind)


# ------------------------------------------------------------ staff (LFWX)
HEAD_RX, HEAD_RY, HEAD_TILT = 0.1949, 0.128, 20.0
HEAD_CX = HW / 2 + 0.0165  # left edge at 0.003, right edge flush with the up stem at HW + 0.03


def head(g, kind):
    if kind == "filled":
        g.ellipse(HEAD_CX, HEAD_CENTRE, HEAD_RX, HEAD_RY, HEAD_TILT)
    elif kind == "open":
        g.ellipse(HEAD_CX, HEAD_CENTRE, HEAD_RX, HEAD_RY, HEAD_TILT)
        g.ellipse(HEAD_CX, HEAD_CENTRE, HEAD_RX * 0.78, HEAD_RY * 0.45, HEAD_TILT + 12, hole=True)
    elif kind == "whole":
        cx = 0.23
        g.ellipse(cx, HEAD_CENTRE, 0.235, 0.14)
        g.ellipse(cx, HEAD_CENTRE, 0.125, 0.075, -55, hole=True)


def stem_up(g, top):
    x1 = HW + 0.03
    g.rect(x1 - STEM, top, x1, HEAD_CENTRE - 0.03)


def stem_down(g, bottom):
    x0 = 0.0
    g.rect(x0, HEAD_CENTRE + 0.03, x0 + STEM, bottom)


def flag(g, x, y, up):
    """One flag at the stem end (x, y), x the stem's left edge: it swings out
    to the right and tapers towards the head (down from an up stem, up from
    a down stem). Sizes in staff spaces."""
    d = 1 if up else -1
    S = SP

    def p(dx, dy):
        return (x + dx * S, y + d * dy * S)

    pts = [p(0, 0),
           p(0.08, 0.75) + p(1.15, 1.0) + p(0.95, 2.45),
           p(1.02, 1.55) + p(0.45, 1.2) + p(0, 1.05)]
    g.poly([pts[0], pts[1], pts[2]])


def r_note(g, args):
    # Single notes with their stems: up stems end at the box top (the note's
    # reference height), down stems 3 staff spaces below the head's centre.
    kind, direction, flags = args[0], args[1], int(args[2])
    head(g, "open" if kind == "half" else "filled")
    extra = max(0, flags - 2) * 0.75 * SP
    if direction == "up":
        top = -extra
        stem_up(g, top)
        x = HW + 0.03 - STEM
        for i in range(flags):
            flag(g, x, top + i * 0.75 * SP, True)
    else:
        bottom = HEAD_CENTRE + 3.0 * SP + extra
        stem_down(g, bottom)
        for i in range(flags):
            flag(g, 0.0, bottom - i * 0.75 * SP, False)
    return HW


def r_head(g, args):
    head(g, args[0])
    return 0.47 if args[0] == "whole" else HW


def r_flag(g, args):
    # Flags for chords whose stems the renderer draws: up flags hang from the
    # box top at the right side of the head, down flags rise from 5.3 staff
    # spaces below the box top at its left side.
    direction, n = args[0], int(args[1])
    if direction == "up":
        x = HW + 0.03 - STEM
        for i in range(n):
            flag(g, x, i * 0.75 * SP, True)
        g.rect(x, 0, x + STEM, (n - 1) * 0.75 * SP + 0.3)
    else:
        y = 5.3 * SP
        for i in range(n):
            flag(g, 0.0, y - i * 0.75 * SP, False)
        g.rect(0.0, y - (n - 1) * 0.75 * SP - 0.3, STEM, y)
    return HW


def r_rest(g, args):
    # Rests from Noto Music scaled to our staff space. The middle staff line
    # lies 3.5 staff spaces below the box top; the renderer adds its own
    # per-rest offsets (in staff spaces) given in the inventory's third field.
    cp = int(args[0], 16)
    mid = float(args[1]) * SP + HEAD_CENTRE
    off = float(args[2]) * SP
    scale = SP / 0.25
    w, h, s = g.source("NotoMusic", cp, scale=scale, left=0.02, mid=mid - off)
    return max(HW, w + 0.04)


def r_clef(g, args):
    # Clefs from Noto Music scaled to our staff space. Its staff has the
    # bottom line on the baseline, as ours has (the baseline of LFWX lies
    # 3.5 staff spaces below the box top): drawn with its baseline on the
    # bottom staff line, the G clef curls round the second line, the F
    # clef's dots flank the fourth and the C clef is centred on the middle
    # line. The renderer lifts the C clef one space for the tenor clef.
    cp = int(args[0], 16)
    w, h, s = g.source("NotoMusic", cp, scale=SP / 0.25, left=0.03, base=HEAD_CENTRE)
    return w + 0.06


# Staff accidentals, drawn here in the proportions of engraved music rather
# than taken from a text face (whose sharp is 1.8 spaces wide with hairline
# beams). Sizes are in staff spaces with y UP from the head's line or space:
# the sharp and the natural are centred on it, the flat's bowl sits on it
# and its stem rises above. Stems are thin and upright, the beams of the
# sharp and the natural thick and rising to the right, as an engraver cuts
# them. The renderer draws an accidental one head width left of the head, so
# the ink ends ACC_GAP short of where the head's ink begins.
ACC_STEM = 0.14        # upright strokes
ACC_GAP = 0.2 * SP     # clear space between the accidental and the head
HEAD_LEFT = HEAD_CX - math.hypot(HEAD_RX * math.cos(math.radians(HEAD_TILT)),
                                 HEAD_RY * math.sin(math.radians(HEAD_TILT)))


def staff_sharp(p):
    w, slope, thick, half = 1.0, 0.28, 0.38, 0.5
    stems = (0.2, 0.66)

    def beam_y(x, c):
        return c + slope * (x - w / 2)

    for c in (half, -half):
        p([(0, beam_y(0, c) - thick / 2), (w, beam_y(w, c) - thick / 2),
           (w, beam_y(w, c) + thick / 2), (0, beam_y(0, c) + thick / 2)])
    # Each stem reaches the same distance past the outer edge of its beam,
    # so the left stem hangs lower and the right one stands higher; the
    # sharp is 2.8 spaces from the foot of the one to the top of the other.
    reach = 1.4 - (beam_y(stems[1] + ACC_STEM, half) + thick / 2)
    for x in stems:
        top = beam_y(x + ACC_STEM, half) + thick / 2 + reach
        bottom = beam_y(x, -half) - thick / 2 - reach
        p([(x, bottom), (x + ACC_STEM, bottom), (x + ACC_STEM, top), (x, top)])


def staff_natural(p):
    w, slope, thick, half = 0.66, 0.3, 0.36, 0.45
    r = w - ACC_STEM

    def y(x, c):
        return c + slope * (x - w / 2)

    # One outline: the left stem runs up from the lower beam, the right stem
    # down from the upper one; the box between the beams is the hole.
    p([(0, 1.35), (ACC_STEM, 1.35), (ACC_STEM, y(ACC_STEM, half) + thick / 2),
       (w, y(w, half) + thick / 2), (w, -1.35), (r, -1.35), (r, y(r, -half) - thick / 2),
       (0, y(0, -half) - thick / 2)])
    p([(ACC_STEM, y(ACC_STEM, -half) + thick / 2), (r, y(r, -half) + thick / 2),
       (r, y(r, half) - thick / 2), (ACC_STEM, y(ACC_STEM, half) - thick / 2)], hole=True)


def staff_flat(p):
    # Stem and bowl in one outline: the bowl leaves the stem thin a little
    # above the head's centre, swells to its heaviest on the right and runs
    # back into the foot of the stem in a point.
    s = ACC_STEM
    p([(0, 1.75), (s, 1.75), (s, 0.34),
       (s + 0.1, 0.5, 0.36, 0.62, 0.55, 0.6),
       (0.78, 0.6, 0.9, 0.42, 0.9, 0.2),
       (0.9, -0.06, 0.55, -0.32, 0.1, -0.62),
       (0, -0.62)])
    p([(s + 0.015, 0.12),
       (s + 0.08, 0.3, 0.3, 0.44, 0.46, 0.44),
       (0.62, 0.44, 0.68, 0.28, 0.6, 0.1),
       (0.52, -0.08, 0.35, -0.26, s + 0.015, -0.46)], hole=True)


def r_staffacc(g, args):
    draw = {"sharp": staff_sharp, "flat": staff_flat, "natural": staff_natural}[args[0]]
    layer = fontforge.layer()
    layer.is_quadratic = False

    def add(pts, hole=False):
        nonlocal layer
        c = g.contour([sum(((x * SP, HEAD_CENTRE - y * SP) for x, y in zip(pt[::2], pt[1::2])), ())
                       for pt in pts])
        if hole:
            c.reverseDirection()
        layer += c

    draw(add)
    # Placed by its right edge (an on-curve extreme in every shape, so the
    # outline's box is the ink's), which stops ACC_GAP before the head's ink.
    right = (HW + HEAD_LEFT - ACC_GAP + SHIFT) * UPM
    layer.transform(psMat.translate(right - layer.boundingBox()[2], 0))
    g.layer += layer
    return HW


def r_staffdot(g, args):
    d = 0.42 * SP
    g.dot(0.06, HEAD_CENTRE, d)
    return 0.12


# ------------------------------------------------------ symbol fonts (LFSS2, LFss*)
def r_wing(g, args):
    # Ends of the square bracket that joins voices: the bracket's thick bar
    # runs 9..57 twips right of the glyph's place at size 16, and its end is
    # 270 twips (top) or 290 twips (bottom) below the glyph's box top.
    tw = PX16 / 15
    x0, x1 = 9 * tw, 57 * tw
    if args[0] == "top":
        y = 270 * tw
        g.poly([(x0, y + 0.02), (x0, y - (x1 - x0)),
                (x0 + 0.2, y - (x1 - x0) - 0.03, x0 + 0.42, y - 0.20, x0 + 0.62, y - 0.36),
                (x0 + 0.50, y - 0.14, x0 + 0.30, y, x1 + 0.02, y + 0.02)])
    else:
        y = 290 * tw
        g.poly([(x0, y - 0.02), (x0, y + (x1 - x0)),
                (x0 + 0.2, y + (x1 - x0) + 0.03, x0 + 0.42, y + 0.20, x0 + 0.62, y + 0.36),
                (x0 + 0.50, y + 0.14, x0 + 0.30, y, x1 + 0.02, y - 0.02)])
    return 0.66


def r_brace(g, args):
    # Voice brace: fills the whole text box, so that stretching the glyph to
    # a box height stretches the brace to it.
    asc, desc = FAMILIES[g.fam]["ascent"], FAMILIES[g.fam]["descent"]
    H = asc + desc
    w = 0.30
    f = source("NotoMusic")
    bb = f[0x1D114].boundingBox()
    g.source("NotoMusic", 0x1D114, scale=H / ((bb[3] - bb[1]) / f.em), sx=w / (H * (bb[2] - bb[0]) / (bb[3] - bb[1])),
             left=0.0, top=0.0)
    return w


def r_vline(g, args):
    asc, desc = FAMILIES[g.fam]["ascent"], FAMILIES[g.fam]["descent"]
    g.rect(0.03, 0.0, 0.075, asc + desc)
    return 0.11


def r_tie(g, args):
    # Connecting signs under small notes: "before" ties rise towards the main
    # note on their right, "after" ties towards it on their left; "over"
    # forms arch above.
    length, side, shape = float(args[0]), args[1], args[2] if len(args) > 2 else "under"
    asc = FAMILIES[g.fam]["ascent"]
    y = asc - 0.05
    hgt = 0.16 + 0.06 * length
    x0, x1 = 0.04, 0.04 + length
    lift0, lift1 = (0.12, 0.0) if side == "before" else (0.0, 0.12)
    d = 1 if shape == "under" else -1
    ya, yb = y - lift0 * d, y - lift1 * d
    t = 0.045
    g.poly([(x0, ya),
            (x0 + length * 0.25, ya + d * hgt, x1 - length * 0.25, yb + d * hgt, x1, yb),
            (x1 - length * 0.25, yb + d * (hgt + t), x0 + length * 0.25, ya + d * (hgt + t), x0, ya)])
    return length + 0.08


def r_dynamic(g, args):
    # Dynamics in Noto Music's dynamic letters, set close together.
    text = args[0]
    cps = {"p": 0x1D18F, "m": 0x1D190, "f": 0x1D191}
    f = source("NotoMusic")
    scale = 1.15
    x = 0.06
    s = scale * UPM / f.em
    for ch in text:
        sg = f[cps[ch]]
        l = sg.foreground
        l.is_quadratic = False
        l.transform(psMat.scale(s, s))
        # Noto's dynamics sit on y=350 units; put that on our baseline.
        l.transform(psMat.translate((x + SHIFT) * UPM, (g.asc - g.asc) * UPM - 0.35 * s * f.em))
        g.layer += l
        x += sg.width * s / UPM * 0.92
    return x + 0.08


def r_speednote(g, args):
    # Small notes of the tempo mark, head on the baseline.
    kind = args[0]
    cp = {"eighth": 0x1D160, "quarter": 0x1D15F, "half": 0x1D15E, "dotq": 0x1D15F}[kind]
    scale = 0.85
    w, h, s = g.source("NotoMusic", cp, scale=scale, left=0.05, bottom=g.asc + 0.02)
    adv = w + 0.1
    if kind == "dotq":
        g.dot(w + 0.12, g.asc - 0.08, 0.09)
        adv = w + 0.2
    return adv


def r_wave(g, args):
    asc, desc = FAMILIES[g.fam]["ascent"], FAMILIES[g.fam]["descent"]
    H = asc + desc
    if args[0] == "h":
        # One period per glyph, tiling exactly; centred 2/3 of the box down.
        P = 0.42
        yc = 2.0 / 3.0 * H
        a = 0.09
        t = 0.055
        pts = [(0, yc),
               (P * 0.18, yc - 2 * a, P * 0.32, yc - 2 * a, P * 0.5, yc),
               (P * 0.68, yc + 2 * a, P * 0.82, yc + 2 * a, P, yc),
               (P, yc + t),
               (P * 0.82, yc + 2 * a + t, P * 0.68, yc + 2 * a + t, P * 0.5, yc + t),
               (P * 0.32, yc - 2 * a + t, P * 0.18, yc - 2 * a + t, 0, yc + t)]
        g.poly(pts)
        return P
    # Vertical: the glyph is drawn again every tenth of its height, so its
    # wave has that period; several periods overlap into one line.
    P = H / 10.0
    adv = 0.3
    xc = 2.0 / 3.0 * adv
    a = 0.06
    y = 0.6 * H
    pts = [(xc, y)]
    for i in range(4):
        pts.append((xc - 2 * a, y + P * 0.18, xc - 2 * a, y + P * 0.32, xc, y + P * 0.5))
        pts.append((xc + 2 * a, y + P * 0.68, xc + 2 * a, y + P * 0.82, xc, y + P))
        y += P
    g.stroke(pts, 0.04, "butt")
    return adv


def r_slurpiece(g, args):
    # Flat slur drawn from pieces at size 16: the bar runs 24 px below the box
    # top, hooks reach 8 px lower; a bar piece advances 96 twips.
    u = 96 / 15 * PX16
    yb = 24 * PX16
    f = 8 * PX16
    t = 1.2 * PX16
    kind = args[0]
    if kind == "open":
        adv = 1.3 * u
        g.poly([(0, yb + f), (3 * PX16, yb, 10 * PX16, yb, 10 * PX16, yb), (adv + 0.02, yb),
                (adv + 0.02, yb + t), (10 * PX16, yb + t), (10 * PX16, yb + t, 3 * PX16, yb + t, 0, yb + f + t)])
        return adv
    if kind == "bar":
        g.rect(-0.01, yb, u + 0.01, yb + t)
        return u
    adv = 1.5 * u
    g.poly([(-0.02, yb), (adv - 10 * PX16, yb), (adv - 10 * PX16, yb, adv - 3 * PX16, yb, adv, yb + f),
            (adv, yb + f + t), (adv - 3 * PX16, yb + t, adv - 10 * PX16, yb + t, adv - 10 * PX16, yb + t),
            (-0.02, yb + t)])
    return adv


def r_keydot(g, args):
    # Octave dots of the key-change digits: zero width, over or under the
    # digit that follows.
    src = source("DejaVuSans")
    hgt = FAMILIES[g.fam].get("text_height", 0.6)
    digit_adv = src[ord("1")].width / src.em * hgt / (1493 / 2048)
    base = g.asc
    d = 0.085
    if args[0] == "above":
        g.dot(digit_adv / 2, base - hgt - 0.1, d)
    else:
        g.dot(digit_adv / 2, base + 0.1, d)
    return 0.0


def r_dotmark(g, args):
    d = float(args[0]) if args else 0.2
    asc, desc = FAMILIES[g.fam]["ascent"], FAMILIES[g.fam]["descent"]
    g.dot(0.05 + d / 2, (asc + desc) / 2, d)
    return d + 0.1


def allow_fractional_ppem(path):
    """Clears bit 3 of the head table's flags ("force ppem to integer"),
    which fontforge sets: with it, FreeType rounds every em to whole pixels,
    while the layout needs the exact em of 1.3 x the font size. Checksums are
    recomputed."""
    data = bytearray(open(path, "rb").read())

    def checksum(b):
        b = bytes(b) + b"\0" * (-len(b) % 4)
        return sum(struct.unpack(">%dI" % (len(b) // 4), b)) & 0xFFFFFFFF

    count = struct.unpack(">H", data[4:6])[0]
    for i in range(count):
        rec = 12 + 16 * i
        tag, _, off, length = struct.unpack(">4sIII", data[rec:rec + 16])
        if tag != b"head":
            continue
        flags = struct.unpack(">H", data[off + 16:off + 18])[0] & ~0x0008
        data[off + 16:off + 18] = struct.pack(">H", flags)
        data[off + 8:off + 12] = b"\0\0\0\0"
        struct.pack_into(">I", data, rec + 4, checksum(data[off:off + length]))
        struct.pack_into(">I", data, off + 8, (0xB1B0AFBA - checksum(data)) & 0xFFFFFFFF)
    open(path, "wb").write(bytes(data))


RECIPES = {name[2:]: fn for name, fn in globals().items() if name.startswith("r_")}


def parse_code(s):
    if s.startswith("U+"):
        return int(s[2:], 16)
    if len(s) != 1:
        raise ValueError("bad code " + s)
    return ord(s)


def read_inventory(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) < 4:
                raise SystemExit("%s:%d: expected family, code, recipe, description" % (path, n))
            fam, code, recipe, desc = parts[0], parts[1], parts[2], parts[3]
            rows.append((fam, parse_code(code), recipe, desc, n))
    return rows


def build(inventory, outdir):
    rows = read_inventory(inventory)
    fonts = {}
    for fam, meta in FAMILIES.items():
        f = fontforge.font()
        f.encoding = "UnicodeFull"
        f.fontname = fam
        f.familyname = fam
        f.fullname = fam
        f.weight = "Regular"
        f.version = "1.0"
        f.copyright = ("Tunola notation font. Outlines drawn by tools/fonts/build_fonts.py "
                       "and derived from DejaVu fonts (Bitstream Vera licence) and Noto Music "
                       "(SIL Open Font License 1.1). Licensed under the SIL Open Font License 1.1.")
        f.appendSFNTName("English (US)", "License",
                         "This Font Software is licensed under the SIL Open Font License, Version 1.1.")
        f.appendSFNTName("English (US)", "License URL", "https://openfontlicense.org")
        asc = int(round(meta["ascent"] * UPM))
        desc = int(round(meta["descent"] * UPM))
        # fontforge's own ascent + descent is the em; the metrics that
        # matter to text layout are the hhea and OS/2 ones below.
        f.ascent, f.descent = int(UPM * 0.8), UPM - int(UPM * 0.8)
        for attr in ("os2_typoascent", "hhea_ascent", "os2_winascent"):
            setattr(f, attr, asc)
        for attr in ("hhea_ascent_add", "os2_typoascent_add", "os2_winascent_add",
                     "hhea_descent_add", "os2_typodescent_add", "os2_windescent_add"):
            setattr(f, attr, False)
        f.os2_typodescent = -desc
        f.hhea_descent = -desc
        f.os2_windescent = desc
        f.os2_typolinegap = 0
        f.hhea_linegap = 0
        f.os2_use_typo_metrics = True
        f.os2_vendor = "TUNO"
        # .notdef stays empty so that a missing code shows nothing.
        nd = f.createChar(-1, ".notdef")
        nd.width = 0
        fonts[fam] = f

    count = {fam: 0 for fam in FAMILIES}
    for fam, code, recipe, desc, line in rows:
        if fam not in fonts:
            raise SystemExit("%s:%d: unknown family %s" % (inventory, line, fam))
        parts = recipe.split(":")
        fn = RECIPES.get(parts[0])
        if fn is None:
            raise SystemExit("%s:%d: unknown recipe %s" % (inventory, line, parts[0]))
        g = Glyph(fam)
        g.code = chr(code)
        adv = fn(g, parts[1:])
        if adv is None:
            raise SystemExit("%s:%d: the source has no glyph for U+%04X" % (inventory, line, code))
        g.commit(fonts[fam], code, adv)
        count[fam] += 1

    os.makedirs(outdir, exist_ok=True)
    for fam, f in fonts.items():
        path = os.path.join(outdir, FAMILIES[fam]["file"])
        f.generate(path, flags=("opentype", "omit-instructions", "no-hints"))
        allow_fractional_ppem(path)
    for fam in FAMILIES:
        print("%-10s %3d glyphs -> %s" % (fam, count[fam], FAMILIES[fam]["file"]))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit("usage: build_fonts.py INVENTORY OUTDIR")
    build(sys.argv[1], sys.argv[2])
