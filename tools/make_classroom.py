#!/usr/bin/env python3
"""Generates the classroom scene's placeholder pixel art and the person's animations.

Writes data/sprites/classroom.json and data/animations/classroom.json, nothing else.
Standard library only; the figure and the canvas come from make_art.py. Run from anywhere:

    python3 tools/make_classroom.py

The room is 256 x 144 units, drawn around the camera's point (0, 10): the floor line
is y -31, the podium on the right (x 88 and on) is y -26. Figures face right and
stand on their pivot.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_art import CX, FIG_H, FIG_W, SIT_LEGS, Canvas, draw_figure, pose, shade, walk_pose, write  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent

# A pupil in a school uniform: no beard (the beard row takes the skin colour).
PUPIL = dict(skin="#f2c8a0", hair="#202028", shirt="#e8e8f0", sleeve="#c8c8d8", trousers="#2a3050",
             belt="#181820", boot="#3a2a20", eye="#101018", rim="#14141c", beard="#f2c8a0")
CHALK = "#e8ece0"
WOOD, WOOD_DARK = "#9a6a3a", "#5e3e20"
BROOM_STICK, BROOM_HEAD = "#b08850", "#d8c070"

# 3 x 5 capitals for the few words on screen.
GLYPHS = {
    "A": ["###", "#.#", "###", "#.#", "#.#"], "C": ["###", "#..", "#..", "#..", "###"],
    "E": ["###", "#..", "##.", "#..", "###"], "F": ["###", "#..", "##.", "#..", "#.."],
    "H": ["#.#", "#.#", "###", "#.#", "#.#"], "L": ["#..", "#..", "#..", "#..", "###"],
    "O": ["###", "#.#", "#.#", "#.#", "###"], "P": ["###", "#.#", "###", "#..", "#.."],
    "R": ["##.", "#.#", "##.", "#.#", "#.#"], "S": ["###", "#..", "###", "..#", "###"],
    "T": ["###", ".#.", ".#.", ".#.", ".#."], " ": ["...", "...", "...", "...", "..."],
}


def text(c, x, y, words, colour, scale=1):
    """Writes words with its bottom-left corner at (x, y)."""
    for i, ch in enumerate(words):
        for row, line in enumerate(GLYPHS[ch]):
            for col, bit in enumerate(line):
                if bit == "#":
                    gx, gy = x + (i * 4 + col) * scale, y + (4 - row) * scale
                    c.rect(gx, gy, gx + scale - 1, gy + scale - 1, colour)


def text_width(words, scale=1):
    return (len(words) * 4 - 1) * scale


# ---------------------------------------------------------------- the person

def broom(c, hand, sweep=None):
    """Held upright beside the body, or, while sweeping, slanting forward with the head on the floor."""
    hx, hy = hand
    if sweep is None:
        c.line((hx, hy + 5), (hx, 2), BROOM_STICK)
        c.rect(hx - 2, 0, hx + 2, 1, BROOM_HEAD)
    else:
        foot = hx + 4 + sweep
        c.line((hx - 2, hy + 4), (foot, 2), BROOM_STICK)
        c.rect(foot - 2, 0, foot + 2, 1, BROOM_HEAD)
        c.set(foot + 3 if sweep > 0 else foot - 3, 0, shade(BROOM_HEAD, 0.7))  # dust flying


def bag_prop(c, hand):
    hx, hy = hand
    c.rect(hx - 2, hy - 5, hx + 3, hy - 1, "#604030")
    c.line((hx, hy), (hx, hy - 1), "#403020")


ARMS_OUT = [((0, 9), (4, 10)), ((3, 9), (7, 10))]
WRITE_LEGS = SIT_LEGS


def pupil_poses():
    """Name -> (pose, extra drawing or None)."""
    P = {}
    P["stand"] = (pose(), None)
    P["breath"] = (pose(body=1), None)
    for i in range(4):
        P[f"walk{i}"] = (walk_pose(i), None)
        w = walk_pose(i)
        w["arms"] = [w["arms"][0], ((3, 8), (4, 7))]
        P[f"broom_walk{i}"] = (w, "broom")
    P["broom_idle"] = (pose(arms=[((-4, 8), (-4, 6)), ((3, 8), (4, 7))]), "broom")
    P["sweep0"] = (pose(lean=2, arms=[((1, 8), (4, 5)), ((3, 8), (6, 6))]), ("sweep", -2))
    P["sweep1"] = (pose(lean=2, arms=[((2, 8), (5, 5)), ((4, 8), (7, 6))]), ("sweep", 3))
    P["do0"] = (pose(lean=1, arms=ARMS_OUT), None)
    P["do1"] = (pose(lean=1, arms=[((0, 9), (4, 11)), ((3, 9), (7, 11))]), None)
    P["half_up"] = (pose(hip=4, lean=2, legs=[((0, 3), (-1, 1)), ((2, 3), (1, 1))],
                         arms=[((-2, 7), (-1, 5)), ((3, 7), (4, 5))]), None)
    P["bag_reach"] = (pose(lean=2, arms=[((-3, 8), (-3, 6)), ((5, 9), (7, 8))]), None)
    P["bag"] = (pose(arms=[((-4, 8), (-4, 6)), ((3, 8), (4, 5))]), "bag")
    P["crouch"] = (pose(hip=3, lean=1, legs=[((1, 3), (-1, 1)), ((3, 3), (1, 1))],
                        arms=[((-4, 7), (-5, 5)), ((2, 7), (1, 5))]), None)
    P["air"] = (pose(hip=7, legs=[((1, 5), (-1, 4)), ((3, 5), (2, 4))],
                     arms=[((-3, 11), (-3, 14)), ((3, 11), (4, 14))]), None)
    # seated at the desk: writing with the pencil hand moving, then stopping
    P["write0"] = (pose(hip=5, lean=2, legs=WRITE_LEGS, arms=[((1, 8), (4, 7)), ((3, 8), (6, 7))]), None)
    P["write1"] = (pose(hip=5, lean=2, legs=WRITE_LEGS, arms=[((1, 8), (4, 7)), ((3, 8), (7, 8))]), None)
    P["stop0"] = (pose(hip=5, lean=0, legs=WRITE_LEGS, arms=[((-1, 8), (1, 5)), ((2, 8), (4, 5))]), None)
    P["stop1"] = (pose(hip=5, lean=-1, legs=WRITE_LEGS, arms=[((1, 11), (4, 13)), ((3, 11), (6, 14))]), None)
    return P


def draw_pupil(p, extra):
    c, hand = draw_figure(p, PUPIL)
    if extra == "broom":
        broom(c, hand)
    elif extra == "bag":
        bag_prop(c, hand)
    elif extra:
        broom(c, hand, sweep=extra[1])
    return c


def pupil_states():
    L, O = True, False
    return {
        "sit": ([("write0", 1.0)], L),
        "Default": ([("stand", 1.2), ("breath", 0.6)], L),
        "walk": ([(f"walk{i}", 0.12) for i in range(4)], L),
        "walk_houki": ([(f"broom_walk{i}", 0.12) for i in range(4)], L),
        "idle_houki": ([("broom_idle", 1.0)], L),
        "houki": ([("sweep0", 0.25), ("sweep1", 0.25)], L),
        "stand": ([("write0", 0.1), ("half_up", 0.15), ("stand", 0.2)], O),
        "do": ([("do0", 0.3), ("do1", 0.3)], L),
        "bag": ([("bag_reach", 0.4), ("bag", 0.6)], O),
        "jump": ([("crouch", 0.5), ("air", 0.4), ("crouch", 0.2), ("stand", 0.3)], O),
    }


# ---------------------------------------------------------------- the room and its props

def room():
    """Wall, windows, door at x -50, floor below y -31 and the podium from x 88 (pivot at the middle)."""
    c = Canvas(256, 144)
    floor_top = 30  # the row just under the floor line
    c.rect(0, floor_top + 1, 255, 143, "#d8cfa8")           # wall
    c.rect(0, floor_top + 1, 255, floor_top + 8, "#a08860")   # wainscot
    c.rect(0, floor_top + 9, 255, floor_top + 9, WOOD_DARK)
    for y in range(0, floor_top + 1):                          # floor boards
        c.rect(0, y, 255, y, "#8a6a48" if (y // 4) % 2 else "#96765a")
    for x in range(0, 256, 24):
        c.rect(x, 0, x, floor_top, "#6e5236")
    for wx in (8, 40):                                          # windows on the left
        c.rect(wx, 70, wx + 24, 118, "#9ec8e8")
        c.frame(wx, 70, wx + 24, 118, "#f0f0f0")
        c.rect(wx + 12, 70, wx + 12, 118, "#f0f0f0")
        c.rect(wx, 94, wx + 24, 94, "#f0f0f0")
    door = 128 - 50
    c.rect(door - 8, floor_top + 1, door + 8, floor_top + 33, "#7a5232")
    c.frame(door - 8, floor_top + 1, door + 8, floor_top + 33, WOOD_DARK)
    c.rect(door - 5, floor_top + 20, door + 5, floor_top + 28, "#b8d8f0")  # the door's window
    c.set(door + 6, floor_top + 15, "#e0c040")                             # handle
    c.rect(128 + 88, floor_top + 1, 255, floor_top + 5, "#a07848")         # podium
    c.rect(128 + 88, floor_top + 5, 255, floor_top + 5, "#c09868")
    c.frame(128 + 88, floor_top + 1, 255, floor_top + 5, WOOD_DARK)
    c.rect(128 - 62, 106, 128 - 46, 116, "#f8f8f0")                        # a clock over the door
    c.frame(128 - 62, 106, 128 - 46, 116, "#404040")
    c.rect(128 - 54, 111, 128 - 54, 114, "#202020")
    c.rect(128 - 54, 111, 128 - 51, 111, "#202020")
    return c.sprite((128, 72))


def desk():
    c = Canvas(16, 12)
    c.rect(0, 10, 15, 11, WOOD)
    c.rect(1, 7, 14, 9, "#708090")
    for x in (1, 14):
        c.rect(x, 0, x, 9, "#505860")
    return c.sprite((8, 0))


def chair():
    c = Canvas(10, 16)
    c.rect(0, 7, 8, 8, WOOD)
    c.rect(0, 9, 1, 15, WOOD)
    for x in (0, 8):
        c.rect(x, 0, x, 6, "#505860")
    return c.sprite((4, 0))


def board():
    c = Canvas(136, 36)
    c.rect(0, 0, 135, 35, WOOD)
    c.rect(2, 3, 133, 33, "#2f5a3c")
    c.rect(2, 0, 133, 2, shade(WOOD, 0.8))  # chalk tray
    c.set(10, 2, CHALK)
    c.set(11, 2, CHALK)
    return c.sprite((68, 18))


def letter(variant):
    """One chalk word-mark, 7 x 7."""
    shapes = [
        ["..#....", ".#.#...", "#...#..", "#####..", "#...#..", "#...#..", "......."],
        ["####...", "#...#..", "####...", "#...#..", "#...#..", "####...", "......."],
        [".###...", "#......", "#......", "#......", "#......", ".###...", "......."],
        ["#...#..", "#...#..", "#####..", "#...#..", "#...#..", "#...#..", "......."],
    ]
    c = Canvas(7, 7)
    for row, line in enumerate(shapes[variant]):
        for col, bit in enumerate(line):
            if bit == "#":
                c.set(col, 6 - row, CHALK)
    c.set(5, 1, CHALK)
    return c.sprite((3, 3))


def eraser(alpha=""):
    c = Canvas(10, 5)
    c.rect(0, 0, 9, 1, "#404048" + alpha)
    c.rect(0, 2, 9, 4, "#c04040" + alpha)
    c.rect(0, 4, 9, 4, "#e06060" + alpha)
    return c.sprite((5, 2))


def locker(open_):
    c = Canvas(18, 36)
    c.rect(0, 0, 17, 35, "#8898a8")
    c.frame(0, 0, 17, 35, "#505c68")
    if open_:
        c.rect(2, 2, 15, 33, "#303840")
        c.rect(10, 30, 11, 31, "#c0c0c0")  # the broom's hook
        c.rect(-1, 0, 1, 35, "#a8b8c8")
    else:
        c.rect(8, 2, 9, 33, "#505c68")
        for y in range(26, 33, 2):
            c.rect(3, y, 6, y, "#505c68")
            c.rect(11, y, 14, y, "#505c68")
        c.rect(6, 16, 6, 18, "#e0e0e0")
    return c.sprite((9, 0))


def heap(seed):
    c = Canvas(10, 4)
    widths = [(0, 9), (1, 8), (2, 7), (4, 5)]
    for y, (a, b) in enumerate(widths):
        c.rect(a + (seed % 2), y, b - (seed % 3 == 0), y, "#7a7060" if (y + seed) % 2 else "#968a78")
    c.set(3 + seed, 1, "#d8d0c0")
    return c.sprite((5, 0))


def key():
    c = Canvas(7, 3)
    c.frame(0, 0, 2, 2, "#e0c040")
    c.rect(3, 1, 6, 1, "#e0c040")
    c.set(5, 0, "#e0c040")
    return c.sprite((3, 1))


def school_bag():
    c = Canvas(12, 8)
    c.rect(0, 0, 11, 6, "#604030")
    c.frame(0, 0, 11, 6, "#3a2418")
    c.rect(3, 7, 8, 7, "#3a2418")
    c.rect(5, 3, 6, 4, "#d0b040")
    return c.sprite((6, 0))


def keycap(words=None):
    """A key with the word on it, or a blank space bar (mirror-proof, over the person's head)."""
    w = text_width(words) + 4 if words else 11
    c = Canvas(w, 9)
    c.rect(0, 0, w - 1, 8, "#f0f0f0")
    c.frame(0, 0, w - 1, 8, "#404048")
    c.rect(1, 1, w - 2, 1, "#b0b0b8")
    if words:
        text(c, 2, 2, words, "#303038")
    else:
        c.rect(3, 4, w - 4, 4, "#303038")
    return c.sprite((w // 2, 0))


def start_text():
    words = "PRESS SPACE"
    c = Canvas(text_width(words, 2) + 4, 14)
    text(c, 2, 2, words, "#303038", 2)
    text(c, 1, 3, words, "#fff8e0", 2)
    return c.sprite((c.w // 2, 7))


def title():
    words = "AFTER SCHOOL"
    c = Canvas(text_width(words, 2) + 16, 28)
    c.rect(0, 0, c.w - 1, c.h - 1, "#10101880")
    c.frame(0, 0, c.w - 1, c.h - 1, "#e8e0c0")
    c.frame(2, 2, c.w - 3, c.h - 3, "#a09878")
    text(c, 9, 8, words, "#fff8e0", 2)
    return c.sprite((c.w // 2, c.h // 2))


def main():
    poses = pupil_poses()
    sprites = {f"hito {name}": draw_pupil(p, extra).sprite((CX, 0)) for name, (p, extra) in poses.items()}
    assert all(s["size"] == [FIG_W, FIG_H] for s in sprites.values())
    sprites.update({
        "classroom room": room(),
        "classroom desk": desk(),
        "classroom chair": chair(),
        "classroom board": board(),
        "classroom eraser": eraser(),
        "classroom eraser ghost": eraser("70"),
        "classroom locker": locker(False),
        "classroom locker open": locker(True),
        "classroom key": key(),
        "classroom bag": school_bag(),
        "classroom space key": keycap(),
        "classroom space hint": keycap(),
        "classroom start text": start_text(),
        "classroom title": title(),
    })
    for v in range(4):
        sprites[f"classroom moji {v}"] = letter(v)
        sprites[f"classroom gomi {v}"] = heap(v)
    write(ROOT / "data/sprites/classroom.json", {"sprites": sprites})
    states = {name: {"frames": [[f"hito {p}", t] for p, t in frames], "loop": loop}
              for name, (frames, loop) in pupil_states().items()}
    write(ROOT / "data/animations/classroom.json", {"controllers": {"hito": {"speed": 1, "states": states}}})


if __name__ == "__main__":
    main()
