#!/usr/bin/env python3
"""Writes the farm's world: the scene part data/scenes/farm/world.json and its backdrop
sprites data/sprites/world.json.

One backdrop serves every hour. The house interior stands on the floor line y 182,
the outdoors on the ground line y -34, both laid out along x where the hours put
the man, the dog and the animals:

    indoors   barn -262..10 (stalls -196..-4), milk room 10..78 (the dung door), coop and entrance
              78..200, kitchen 200..322, living room 322..410, bedroom 410..600 (desk
              and the machine's corner, bed), cheese kitchen 600..700, washing room
              700..862
    outdoors  hay meadow -1300..-540, pasture -525..-122 (gate -475), barn -124..196
              (cow door, dung door 13..31, big door 146..165), cart place 200..250,
              house 256..424 (step (333, -25), hook (347, -2)), wood yard 470..654,
              path, fields 900..1600 (ploughed 923..1083), hedge to 1900

Props belong to the hours that use them; this part lays the rooms, buildings, walls,
doors, floors and fixed furniture, the sky layers that scroll with the camera, the
panorama strip, the man, the dog, the robot, the camera target and the sound sources.
Sprites drawn here are named "w_..."; the furniture drawn by tools/make_art.py
("room_...") is used as it is. Standard library only; running it again gives the
same files:

    python3 tools/make_world.py
"""
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_art import Canvas, rng, shade, man_poses, dog_poses, draw_figure, MAN, CX  # noqa: E402
from make_kidney import obj, comp  # noqa: E402
from make_animals import LAMP_LIGHT  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
PART = ROOT / "data/scenes/farm/world.json"
ATLAS = ROOT / "data/sprites/world.json"

FLOOR, GROUND = 182, -34
WALL_H = 104  # the room's walls, floor to ceiling: enough for the landscape view

# Drawing order, back to front. The room sits in front of the outdoor pieces, since in
# the room the whole background group is lifted behind it; props and actors come after.
ORDER = dict(sky=-100, back_cloud=-95, midle_cloud=-94, front_cloud=-93, forest=-90, meadow=-85, ground=-80,
             tree=-62, building=-58, path=-56, building_front=-52, fence=-50,
             wall=-30, floor=-29, wall_fixture=-27, furniture=-22, dog_bed=-18, chair=-16, table=-15, lamp=-12,
             zenkei=40)

LAYER = dict(sky="Back_Sky", back_cloud="Back_BackCloud", midle_cloud="Back_MidleCloud",
             front_cloud="Back_FrontCloud", forest="Back_Mori", meadow="Back_Kusahara", ground="Back_Jmen",
             zenkei="Back_Zenkei", world="Back_World")

# The camera's parallax (data/scenes/farm/camera.json) moves the sky with the camera and the
# clouds, the forest and the far meadow at 96 % down to 75 % of its travel; their pieces
# below cover the view wherever the camera goes from x -1300 to 1750.


# ---------------------------------------------------------------- drawing helpers

def planks(c, x0, y0, x1, y1, light, dark, width=4, seed=0):
    r = rng(seed)
    for x in range(x0, x1 + 1):
        for y in range(y0, y1 + 1):
            c.set(x, y, dark if (x - x0) % width == 0 else light)
    for _ in range((x1 - x0) * (y1 - y0) // 60):
        c.set(r.randrange(x0, x1 + 1), r.randrange(y0, y1 + 1), shade(light, 0.9))


def wallpaper(c, x0, x1, paper, stripe, dado, wainscot):
    for y in range(WALL_H):
        for x in range(x0, x1 + 1):
            col = paper if (x // 4) % 2 else stripe
            if y < 26:
                col = wainscot if x % 8 else shade(wainscot, 0.8)
            c.set(x, y, col)
    c.rect(x0, 26, x1, 27, dado)
    c.rect(x0, 0, x1, 2, shade(wainscot, 0.6))
    ceiling(c, x0, x1)


def ceiling(c, x0, x1):
    c.rect(x0, WALL_H - 5, x1, WALL_H - 1, "#5a3a1e")
    for x in range(x0, x1 + 1, 24):
        c.rect(x, WALL_H - 9, x + 3, WALL_H - 6, "#4a2e18")  # beam ends


def partition(c, x, top=WALL_H):
    """An inner wall between two rooms, seen end on."""
    c.rect(x, 0, x + 3, top - 1, "#7a5a3a")
    c.rect(x + 1, 0, x + 2, top - 1, "#8a6a44")


def window(c, x0, y0, w=18, h=16):
    c.rect(x0, y0, x0 + w - 1, y0 + h - 1, "#6e4826")
    c.rect(x0 + 2, y0 + 2, x0 + w - 3, y0 + h - 3, "#9fd0f0")
    c.rect(x0 + 2, y0 + 2, x0 + w - 3, y0 + 5, "#7cb860")
    c.rect(x0 + w // 2 - 1, y0 + 2, x0 + w // 2, y0 + h - 3, "#6e4826")
    c.rect(x0 + 2, y0 + h // 2, x0 + w - 3, y0 + h // 2, "#6e4826")


def door_in_wall(c, x0, w, h, frame, leaf, glass=None):
    c.rect(x0, 0, x0 + w - 1, h - 1, frame)
    c.rect(x0 + 2, 0, x0 + w - 3, h - 3, leaf)
    for x in range(x0 + 4, x0 + w - 3, 4):
        c.rect(x, 0, x, h - 3, shade(leaf, 0.85))
    if glass:
        c.rect(x0 + 4, h - 12, x0 + w - 5, h - 6, glass)
    c.rect(x0 + w - 5, h // 2 - 2, x0 + w - 4, h // 2 - 1, "#d0b060")


# ---------------------------------------------------------------- the rooms

def barn_in(seed):
    """Half of the barn inside: dark boards, stall posts, a hay rack; 136 wide."""
    c = Canvas(136, WALL_H)
    planks(c, 0, 0, 135, WALL_H - 1, "#6a4a30", "#4e3420", 5, seed)
    for y in (40, 80):
        c.rect(0, y, 135, y + 2, "#3e2a1a")  # cross beams
    ceiling(c, 0, 135)
    r = rng(seed + 10)
    for x in range(6, 136, 46):  # stall partitions: post and two rails
        c.rect(x, 0, x + 2, 34, "#8a6a44")
        c.rect(x - 10, 14, x + 12, 15, "#9a7a4e")
        c.rect(x - 10, 26, x + 12, 27, "#9a7a4e")
    for x in range(20, 130, 46):  # hay racks with hay on the wall
        c.rect(x, 44, x + 18, 45, "#5a3a1e")
        for k in range(8):
            c.rect(x + 1 + k * 2, 46, x + 1 + k * 2, 50 + r.randrange(0, 4), "#d8c070")
    return c.sprite((0, 0))


def milk_room():
    """White tiles, the dung door out of the barn (x 13..31, the lantern's hook above it), a sink and
    a shelf of cans; 68 wide."""
    c = Canvas(68, WALL_H)
    for y in range(WALL_H):
        for x in range(68):
            c.set(x, y, "#b8c4c8" if x % 8 == 0 or y % 8 == 0 else "#e4ecee")
    ceiling(c, 0, 67)
    c.rect(0, 0, 67, 2, "#6a7478")
    c.rect(2, 0, 22, 22, "#5a3a1e")    # the dung door, from inside
    c.rect(4, 0, 20, 20, "#7a5030")
    for x in (8, 12, 16):
        c.rect(x, 0, x, 20, "#6a4426")
    c.rect(38, 18, 58, 26, "#9aa6aa")  # sink
    c.rect(40, 21, 56, 25, "#cfdde2")
    c.rect(47, 27, 48, 32, "#606a6e")  # tap
    c.rect(44, 0, 46, 17, "#8a9498")
    c.rect(34, 44, 62, 45, "#7a4e28")  # shelf of milk cans
    for x in (37, 45, 53):
        c.rect(x, 46, x + 4, 53, "#c8d0d4")
        c.rect(x + 1, 54, x + 3, 55, "#9aa4a8")
    partition(c, 0)
    return c.sprite((0, 0))


def coop():
    """Straw, nest boxes and perches on board walls, the big door from inside; 122 wide."""
    c = Canvas(122, WALL_H)
    planks(c, 0, 0, 121, WALL_H - 1, "#8a6a44", "#6e5034", 6, 21)
    ceiling(c, 0, 121)
    for k in range(3):  # nest boxes with straw
        x = 6 + k * 16
        c.rect(x, 20, x + 13, 31, "#5a3e24")
        c.rect(x + 2, 22, x + 11, 29, "#3a2614")
        c.rect(x + 2, 22, x + 11, 24, "#e0c870")
    for y in (40, 52):  # perches
        c.rect(4, y, 60, y + 1, "#a07a4e")
    c.rect(60, 0, 61, 60, "#6e5034")
    # the big door seen from inside: x 146..165 of the room is 68..87 here
    c.rect(66, 0, 89, 46, "#4e3420")
    c.rect(68, 0, 87, 44, "#a8703a")
    c.line((68, 0), (87, 44), "#d8c8a8")
    c.line((87, 0), (68, 44), "#d8c8a8")
    c.rect(77, 0, 78, 44, "#d8c8a8")
    window(c, 98, 50)
    partition(c, 118)
    return c.sprite((0, 0))


def house_wall(width, paper, stripe, wainscot, seed, features=()):
    c = Canvas(width, WALL_H)
    wallpaper(c, 0, width - 1, paper, stripe, "#6e4826", wainscot)
    for f in features:
        f(c)
    return c.sprite((0, 0))


def kitchen_tiles(c):
    for y in range(26, 54):
        for x in range(26, 106):
            c.set(x, y, "#d8e0e8" if (x % 6 == 0 or y % 6 == 0) else "#f0f4f8")  # splashback
    c.rect(32, 66, 90, 67, "#7a4e28")  # a shelf with jars
    for x in range(34, 88, 8):
        c.rect(x, 68, x + 4, 73, "#c0d8c8" if x % 16 else "#e0c080")
    partition(c, 0)


def machine_corner(c):
    c.rect(16, 34, 56, 70, "#b09a78")  # pegboard with tools above the machine's corner
    c.frame(16, 34, 56, 70, "#6e4826")
    for x in range(19, 55, 4):
        for y in range(37, 69, 4):
            c.set(x, y, "#8a7a58")
    c.rect(22, 44, 23, 62, "#606060"); c.rect(20, 60, 25, 62, "#909090")  # spanner
    c.rect(32, 40, 33, 60, "#7a4e28"); c.rect(30, 58, 35, 62, "#505050")  # hammer
    c.rect(42, 46, 50, 47, "#a03030"); c.rect(44, 48, 48, 55, "#303030")  # coil of wire
    c.rect(56, 8, 59, 12, "#e8e8e0"); c.set(57, 10, "#303030"); c.set(58, 10, "#303030")  # socket


def cheese_wall(c):
    for y in range(26, 80):  # whitewashed stone
        for x in range(0, 100):
            c.set(x, y, "#e8e4d8" if (x + (y // 6) * 3) % 12 else "#c8c0b0")
    c.rect(0, 80, 99, 84, "#a09880")
    partition(c, 0)


def washing_wall(c):
    for shelf_y in (30, 52, 74):  # the cheese shelves run along the wall
        c.rect(16, shelf_y, 157, shelf_y + 1, "#6e4826")
        for x in range(18, 156, 36):
            c.rect(x, 0, x + 1, shelf_y, "#5a3a1e")
    partition(c, 158)


def end_wall():
    c = Canvas(6, WALL_H)
    c.rect(0, 0, 5, WALL_H - 1, "#4a3a2a")
    c.rect(1, 0, 4, WALL_H - 1, "#5a4a36")
    return c.sprite((0, 0))


def floor_strip(kind):
    """128 wide, hangs from the floor line."""
    c, r = Canvas(128, 12), rng({"soil": 31, "straw": 32}[kind])
    for y in range(12):
        for x in range(128):
            if kind == "soil":
                c.set(x, y, "#6a5236" if (x * 7 + y * 3) % 11 else "#54402a")
            else:
                c.set(x, y, "#b89a50" if (x + y) % 5 else "#9a7e3c")
    for _ in range(60):
        c.set(r.randrange(128), r.randrange(12), "#d8c070" if kind == "straw" else "#4a3a26")
    c.rect(0, 11, 127, 11, shade("#b89a50" if kind == "straw" else "#8a7050", 1.2))
    return c.sprite((0, 12))


def counter():
    # Waist high: the kitchen's things stand on its worktop at y 195.
    c = Canvas(70, 14)
    c.rect(0, 0, 69, 10, "#8a6a4a")
    c.rect(0, 11, 69, 13, "#d0c8b8")  # worktop
    for x in (2, 24, 46):
        c.frame(x, 1, x + 20, 9, "#6a4e34")
        c.rect(x + 9, 7, x + 11, 7, "#d0b060")
    c.rect(50, 11, 64, 12, "#9aa6aa")  # the sink in the worktop
    return c.sprite((0, 0))


def fridge():
    c = Canvas(14, 34)
    c.rect(0, 0, 13, 33, "#e8ecee")
    c.frame(0, 0, 13, 33, "#a8b0b4")
    c.rect(1, 22, 12, 22, "#a8b0b4")
    c.rect(11, 10, 11, 18, "#808890"); c.rect(11, 25, 11, 30, "#808890")
    return c.sprite((7, 0))


def radio():
    c = Canvas(14, 12)
    c.rect(0, 0, 13, 1, "#6e4826")       # its shelf
    c.rect(1, 2, 12, 9, "#a8683a")
    c.rect(2, 3, 7, 8, "#3a2a1a")        # speaker cloth
    for y in range(3, 9, 2):
        c.rect(2, y, 7, y, "#5a4030")
    c.rect(9, 6, 11, 8, "#e8d8a0")       # dial
    c.set(9, 4, "#303030"); c.set(11, 4, "#303030")
    c.rect(4, 10, 4, 11, "#303030")      # aerial
    return c.sprite((7, 0))


def cheese_stove():
    c = Canvas(30, 46)
    c.rect(0, 0, 29, 22, "#8a4a3a")      # brick hearth
    for y in range(0, 22, 4):
        for x in range((y // 4) % 2 * 3, 30, 6):
            c.rect(x, y, x, y + 3, "#6a3428")
        c.rect(0, y, 29, y, "#6a3428")
    c.rect(9, 3, 20, 10, "#2a1a14")      # fire hole
    c.rect(2, 22, 27, 30, "#b0b8bc")     # the vat on top
    c.rect(2, 30, 27, 31, "#d0d8dc")
    c.rect(12, 31, 17, 45, "#5a5a5e")    # hood flue
    return c.sprite((15, 0))


def basin():
    c = Canvas(22, 16)
    c.rect(2, 0, 3, 8, "#5a3a1e"); c.rect(18, 0, 19, 8, "#5a3a1e")
    c.rect(0, 8, 21, 13, "#9aa6aa")
    c.rect(2, 11, 19, 13, "#7ab0d0")
    c.rect(10, 14, 11, 15, "#606a6e")
    return c.sprite((11, 0))


def hook():
    c = Canvas(4, 5)
    c.rect(0, 4, 3, 4, "#404040")
    c.rect(1, 1, 1, 3, "#505050")
    c.set(2, 0, "#505050"); c.set(3, 1, "#505050")
    return c.sprite((1, 4))


# ---------------------------------------------------------------- outdoors

def far_meadow():
    """The meadow band between the forest and the farm, rising from the ground line."""
    c, r = Canvas(256, 12), rng(4)
    for y in range(12):
        c.rect(0, y, 255, y, "#6aa04a" if y > 3 else "#5a9440")
    for x in range(256):
        c.rect(x, 9, x, 9 + r.randrange(0, 3), "#78b056")
    for _ in range(30):
        c.set(r.randrange(256), r.randrange(2, 10), r.choice(["#f0f0f0", "#f0d040", "#e07090"]))
    return c.sprite((0, 0))


def ground():
    """256 wide, hangs from the ground line down to where the panorama strip takes over."""
    c, r = Canvas(256, 16), rng(40)
    for y in range(16):
        c.rect(0, y, 255, y, "#5a9a3c" if y > 11 else "#4e8a34" if y > 5 else "#6a5a3a")
    for _ in range(160):
        x, y = r.randrange(256), r.randrange(16)
        c.set(x, y, "#3e7a2a" if y > 5 else "#4a3420")
    for x in range(0, 256, 2):
        if r.random() > 0.4:
            c.set(x, 15, "#7ab850")
    return c.sprite((0, 16))


def field(kind):
    """128 wide (the hay 100), stands on the ground line: ploughed furrows, tilled ridges waiting
    for the seedlings, or standing hay."""
    w = 100 if kind == "hay" else 128
    c, r = Canvas(w, 12), rng({"soil": 50, "hay": 51, "rows": 52}[kind])
    for x in range(w):
        if kind == "hay":
            h = 6 + r.randrange(0, 6)
            for y in range(h):
                c.set(x, y, "#c8b850" if (x + y) % 3 else "#a89a3a")
            continue
        ridge = x % 8 if kind == "rows" else x % 12
        top = 6 - abs(ridge - 4) if kind == "rows" else 5 - abs(ridge - 6) // 2
        for y in range(max(top, 1)):
            light = y == top - 1
            if kind == "rows":
                c.set(x, y, "#9a7048" if light else "#6a4a2a")
            else:
                c.set(x, y, "#7a5230" if light else "#4e3218")
    for _ in range(w // 4):
        c.set(r.randrange(w), r.randrange(0, 3), "#3a2410" if kind != "hay" else "#e0d070")
    return c.sprite((0, 1))


def tufts(w, h, seed, low, paint, pivot=(0, 0)):
    """A strip of grass or leaves: columns of random height from low up to h, painted by paint(x, y, top)."""
    c, r = Canvas(w, h), rng(seed)
    for x in range(w):
        top = low + r.randrange(0, h - low)
        for y in range(top):
            c.set(x, y, paint(x, y, top))
    return c.sprite(pivot)


def tall_grass():
    return tufts(128, 14, 53, 5, lambda x, y, top: "#6a9a3a" if y < top - 2 else "#9ac060")


def barn_out(doors, end):
    """One half of the barn from outside, 160 wide: red boards, the roof sloping down at its outer end."""
    c = Canvas(160, 76)
    red, dark, white = "#a83a2a", "#7a2418", "#f0e8d8"
    for y in range(0, 48):
        for x in range(0, 160):
            c.set(x, y, red if x % 4 else dark)
    for y in range(48, 76):
        inset = (y - 48) * 2
        x0, x1 = (inset, 159) if end == "left" else (0, 159 - inset)
        c.rect(x0, y, x1, y, "#5a4a40" if y % 2 else "#4a3a32")
    c.rect(0, 47, 159, 48, "#3a2a22")
    for kind, x0, x1 in doors:
        h = {"big": 34, "dung": 18, "cow": 26, "hatch": 6}[kind]
        c.rect(x0 - 1, 0, x1 + 1, h + 1, white)
        c.rect(x0, 0, x1, h - 1, "#5a1c12" if kind == "dung" else red)
        if kind in ("big", "cow"):
            c.line((x0, 0), (x1, h - 1), white)
            c.line((x1, 0), (x0, h - 1), white)
    c.rect(0, 0, 159, 1, "#5a2418")
    return c.sprite((0, 0))


def house_out():
    """The house from outside, 168 wide: clapboard, porch door at 333, two windows."""
    c = Canvas(168, 64)
    wall, trim = "#e6d6b0", "#8a5a30"
    c.rect(4, 0, 163, 38, wall)
    for y in range(0, 38, 3):
        c.rect(4, y, 163, y, "#d2c098")
    for y in range(39, 60):
        inset = (y - 39) * 3
        c.rect(inset, y, 167 - inset, y, "#6a3a2a" if y % 3 else "#5a3022")
    c.rect(120, 50, 127, 63, "#8a6a5a")  # chimney
    door = 333 - 256  # the door's middle, from the house's left edge at 256
    c.rect(door - 6, 9, door + 5, 30, trim)
    c.rect(door - 5, 9, door + 4, 29, "#6e4826")
    c.set(door + 3, 19, "#d0b060")
    for x0 in (24, 112, 140):
        c.rect(x0, 14, x0 + 12, 28, trim)
        c.rect(x0 + 1, 15, x0 + 11, 27, "#f0d890")
        c.rect(x0 + 6, 15, x0 + 6, 27, trim)
        c.rect(x0 + 1, 21, x0 + 11, 21, trim)
    c.frame(4, 0, 163, 38, "#8a7a58")
    return c.sprite((0, 0))


def step():
    c = Canvas(18, 9)
    c.rect(0, 0, 17, 8, "#9a9a90")
    c.rect(0, 8, 17, 8, "#b8b8ae")
    c.rect(2, 4, 15, 4, "#7a7a70")
    return c.sprite((9, 0))


def gravel():
    c, r = Canvas(56, 4), rng(60)
    for x in range(56):
        for y in range(4):
            c.set(x, y, r.choice(["#9a9a90", "#8a8a80", "#b0aca0"]))
    return c.sprite((0, 2))


def stump():
    c = Canvas(14, 5)
    c.rect(1, 0, 12, 3, "#7a5a3a")
    c.rect(0, 4, 13, 4, "#c8a878")
    c.set(6, 4, "#a08058"); c.set(7, 4, "#a08058")
    return c.sprite((7, 1))  # its top at -30, where the hour stands the log


def chips():
    """The bare, chip-strewn earth of the wood yard, flat on the ground line."""
    c, r = Canvas(180, 3), rng(64)
    for x in range(180):
        for y in range(3):
            c.set(x, y, "#6a5034" if r.random() > 0.3 else "#d8b070")
    return c.sprite((0, 2))


def woodshed():
    c = Canvas(56, 36)
    c.rect(0, 0, 2, 29, "#5a3a1e"); c.rect(53, 0, 55, 29, "#5a3a1e")
    for y in range(30, 36):
        c.rect(-4 + (y - 30), y, 59 - (y - 30), y, "#6a4a3a")
    for row, y in enumerate(range(0, 28, 5)):  # stacked split logs, end on: rim, face, heart
        for x in range(4 + (row % 2) * 2, 50, 5):
            c.rect(x, y, x + 4, y + 4, "#6a4a2a")
            c.rect(x + 1, y + 1, x + 3, y + 3, "#d8b070")
            c.set(x + 2, y + 2, "#a07840")
    return c.sprite((0, 0))


def gate():
    c = Canvas(24, 14)
    c.rect(0, 0, 2, 13, "#6a4e30"); c.rect(21, 0, 23, 13, "#6a4e30")
    for y in (3, 7, 11):
        c.rect(3, y, 20, y, "#b08a5a")
    c.line((3, 3), (20, 11), "#b08a5a")
    return c.sprite((12, 0))


def hedge():
    return tufts(64, 18, 62, 12, lambda x, y, top: "#2e6a2e" if (x + y) % 4 else "#3e7a3a")


def zenkei():
    """The foreground tufts passing in front of the view's bottom, 128 wide, hanging below the ground line."""
    return tufts(128, 34, 63, 26, lambda x, y, top: "#2e5a2a" if y < top - 3 else "#3e7a32", pivot=(64, 34))


SPRITES = {
    "w_barn_in_0": lambda: barn_in(10), "w_barn_in_1": lambda: barn_in(11), "w_milk_room": milk_room,
    "w_coop": coop, "w_end_wall": end_wall,
    "w_kitchen": lambda: house_wall(122, "#f0e4c8", "#e8d8b8", "#a88858", 1, [kitchen_tiles]),
    "w_living": lambda: house_wall(88, "#e8dcc0", "#dfd1b2", "#b08858", 2),
    "w_bedroom": lambda: house_wall(190, "#c8d8e8", "#b8cce0", "#8a7a68", 3, [machine_corner]),
    "w_cheese_kitchen": lambda: house_wall(100, "#e8e4d8", "#e0dccc", "#8a8070", 4, [cheese_wall]),
    "w_washing_room": lambda: house_wall(162, "#d8e4dc", "#cddcd2", "#7a8a7a", 5, [washing_wall]),
    "w_floor_soil": lambda: floor_strip("soil"), "w_floor_straw": lambda: floor_strip("straw"),
    "w_counter": counter, "w_fridge": fridge, "w_radio": radio, "w_cheese_stove": cheese_stove, "w_basin": basin,
    "w_hook": hook,
    "w_far_meadow": far_meadow, "w_ground": ground,
    "w_field_soil": lambda: field("soil"), "w_field_hay": lambda: field("hay"), "w_field_rows": lambda: field("rows"),
    "w_tall_grass": tall_grass,
    "w_barn_west": lambda: barn_out([("cow", 6, 22), ("dung", 137, 155)], "left"),
    "w_barn_east": lambda: barn_out([("hatch", 60, 66), ("big", 110, 129)], "right"),
    "w_house_out": house_out, "w_step": step, "w_gravel": gravel, "w_stump": stump, "w_chips": chips, "w_woodshed": woodshed,
    "w_gate": gate, "w_hedge": hedge, "w_zenkei": zenkei,
}


# ---------------------------------------------------------------- the scene part

def sprite_obj(id_, sprite, x, y, order, tag=LAYER["world"], flip=False, house=False, components=(), children=None,
               name=None):
    fields = {"spriteName": sprite, "sortingOrder": order}
    if flip:
        fields["flipX"] = True
    comps = [comp("spriteRenderer", fields)]
    if house:
        # The house's own sprites: the zone colour, and the lamp colour when the room light is on.
        comps.append(comp("colorStatus"))
    comps.extend(components)
    return obj(id_, name=name, position=[x, y], components=comps, children=children, tag=tag)


def span(x0, x1, width):
    """Left edges of pieces laying x0..x1; the last one ends at x1 (a span narrower than a piece overruns it)."""
    if x1 - x0 <= width:
        return [x0]
    return list(range(x0, x1 - width, width)) + [x1 - width]


def tiles(prefix, sprite, x0, x1, width, y, order, tag=LAYER["world"], first_id=None, skip=None):
    out = []
    for x in span(x0, x1, width):
        if skip and skip[0] < x + width and x < skip[1]:
            continue
        n = len(out)
        id_ = first_id if (n == 0 and first_id) else f"{prefix}{n}"
        out.append(sprite_obj(id_, sprite, x, y, order, tag))
    return out


def layer_group(id_, y, pieces):
    """A parallax layer: the object the camera moves, its pieces hung under it."""
    return obj(id_, position=[0, y], children=pieces)


# Indoors: the rooms from left to right, (id, sprite, left x, width).
ROOMS = [("barnRoom", "w_barn_in_0", -262, 136), ("barnRoom1", "w_barn_in_1", -126, 136),
         ("milkRoom", "w_milk_room", 10, 68), ("coopRoom", "w_coop", 78, 122),
         ("kitchenRoom", "w_kitchen", 200, 122), ("livingRoom", "w_living", 322, 88),
         ("bedRoom", "w_bedroom", 410, 190), ("cheeseRoom", "w_cheese_kitchen", 600, 100),
         ("washingRoom", "w_washing_room", 700, 162)]
HOUSE_FROM = 200
CHEESE_STOVE_X = 614  # under the cheese pot, left of the step the man stirs from
PASTURE_GATE = -475

# The floors under them: (kind, from, to); the footsteps change at the same places.
FLOORS = [("w_floor_soil", -268, 10), ("room_floor", 10, 78), ("w_floor_straw", 78, 200), ("room_floor", 200, 868)]

# Outdoors, fixed to the world: (id, sprite, x, y above the ground, order, flip).
OUTDOORS = [
    ("barn", "w_barn_west", -124, 0, ORDER["building"], False),
    ("barn1", "w_barn_east", 36, 0, ORDER["building"], False),
    ("house", "w_house_out", 256, 0, ORDER["building"], False),
    ("houseStep", "w_step", 333, 0, ORDER["building_front"], False),
    ("houseHook", "w_hook", 347, 32, ORDER["building_front"], False),
    ("cartPlace", "w_gravel", 198, 0, ORDER["path"], False),
    ("woodYard", "w_chips", 470, 0, ORDER["path"], False),
    ("woodshed", "w_woodshed", 598, 0, ORDER["building"], False),
    ("choppingStump", "w_stump", 546, 0, ORDER["building_front"], False),
    ("pastureGate", "w_gate", -475, 0, ORDER["fence"], False),  # where the cows wait to come home
    ("tree", "out_tree", -1000, 0, ORDER["tree"], False),
    ("tree1", "out_tree", 240, 0, ORDER["tree"], True),
    ("tree2", "out_tree", -1260, 0, ORDER["tree"], False),
    ("tree3", "out_tree", -560, 0, ORDER["tree"], True),
    ("tree4", "out_tree", -300, 0, ORDER["tree"], False),
    ("tree5", "out_tree", 440, 0, ORDER["tree"], True),
    ("tree6", "out_tree", 700, 0, ORDER["tree"], False),
    ("tree7", "out_tree", 860, 0, ORDER["tree"], True),
    ("tree8", "out_tree", 1230, 0, ORDER["tree"], False),
    ("tree9", "out_tree", 1640, 0, ORDER["tree"], True),
]


def background():
    def drifting(id_, sprite, y, order, layer, middles, flip_odd=False):
        """A layer the camera moves: 256-wide pieces (pivot at their left edge) centred on middles."""
        pieces = [sprite_obj(f"{id_}{i}", sprite, dx - 128, 0, order, layer, flip=flip_odd and i % 2 == 1)
                  for i, dx in enumerate(middles)]
        group = layer_group(id_, y, pieces)
        group["tag"] = layer
        return group

    layers = [obj("skyGroup", children=[drifting("sky", "out_sky", GROUND, ORDER["sky"], LAYER["sky"], [0])])]
    layers.append(drifting("backCloud", "out_clouds", 70, ORDER["back_cloud"], LAYER["back_cloud"], [-128, 128]))
    layers.append(drifting("midleCloud", "out_clouds", 55, ORDER["midle_cloud"], LAYER["midle_cloud"],
                           [-128, 128], flip_odd=True))
    layers.append(drifting("frontCloud", "out_clouds", 40, ORDER["front_cloud"], LAYER["front_cloud"],
                           [-256, 0, 256], flip_odd=True))
    layers.append(drifting("mori", "out_forest", GROUND, ORDER["forest"], LAYER["forest"], [-256, 0, 256]))
    layers.append(drifting("kusahara", "w_far_meadow", GROUND, ORDER["meadow"], LAYER["meadow"],
                           [-384, -128, 128, 384]))

    # The ground stays with the world, from beyond the hay meadow to beyond the hedge.
    ground = tiles("jmen", "w_ground", -1536, 2048, 256, 0, ORDER["ground"], LAYER["ground"])
    jmen = layer_group("jmen", GROUND, ground)
    jmen["tag"] = LAYER["ground"]
    layers.append(jmen)

    # Three panorama tiles that leapfrog the camera.
    for i, dx in enumerate((-128, 0, 128)):
        layers.append(sprite_obj("zenkei" if i == 0 else f"zenkei{i}", "w_zenkei", 44 + dx, GROUND - 14,
                                 ORDER["zenkei"], LAYER["zenkei"], components=[comp("zenkeiScript", {"number": i})]))

    world = [sprite_obj(i, s, x, GROUND + dy, o, flip=f) for i, s, x, dy, o, f in OUTDOORS]
    world += tiles("fence", "out_fence", -534, -118, 32, GROUND, ORDER["fence"], first_id="fence",
                   skip=(PASTURE_GATE - 12, PASTURE_GATE + 12))
    world += tiles("path", "out_path", 654, 924, 64, GROUND, ORDER["path"], first_id="path")
    world += tiles("hayMeadow", "w_tall_grass", -1300, -540, 128, GROUND, ORDER["fence"])
    world += tiles("fieldSoil", "w_field_soil", 923, 1083, 128, GROUND, ORDER["path"])
    world += tiles("fieldRows", "w_field_rows", 1083, 1500, 128, GROUND, ORDER["path"])
    world += tiles("fieldHay", "w_field_hay", 1500, 1600, 100, GROUND, ORDER["fence"])
    world += tiles("hedge", "w_hedge", 1600, 1920, 64, GROUND, ORDER["tree"])
    group = obj("world", tag=LAYER["world"], children=world)
    return obj("backgroundGroup", children=layers + [group])


def room():
    pieces = []
    for id_, sprite, x, _w in ROOMS:
        pieces.append(sprite_obj(id_, sprite, x, FLOOR, ORDER["wall"], house=x >= HOUSE_FROM))
    pieces.append(sprite_obj("roomWall", "w_end_wall", -268, FLOOR, ORDER["wall"]))
    pieces.append(sprite_obj("roomWall1", "w_end_wall", 862, FLOOR, ORDER["wall"], house=True))
    n = 0
    for sprite, x0, x1 in FLOORS:  # a strip that overruns its room is covered by the next, drawn later
        for x in span(x0, x1, 128):
            id_ = "roomFloor" if n == 0 else f"roomFloor{n}"
            pieces.append(sprite_obj(id_, sprite, x, FLOOR, ORDER["floor"], house=x >= HOUSE_FROM))
            n += 1
    furniture = [
        ("roomHook", "w_hook", 18, 215, ORDER["wall_fixture"], False),  # the lantern's hook by the milk room
        ("roomStove", "room_stove", 209, 182, ORDER["furniture"], False),
        ("roomCounter", "w_counter", 230, 182, ORDER["furniture"], False),
        ("roomFridge", "w_fridge", 322, 182, ORDER["furniture"], False),
        ("roomWindow", "room_window", 345, 206, ORDER["wall_fixture"], False),
        ("roomRadio", "w_radio", 362, 200, ORDER["wall_fixture"], False),
        ("roomTable", "room_table", 347, 182, ORDER["table"], False),
        ("roomChair", "room_chair", 333, 182, ORDER["chair"], False),
        ("roomChair1", "room_chair", 362, 182, ORDER["chair"], True),
        ("roomShelf", "room_shelf", 385, 222, ORDER["wall_fixture"], False),
        ("roomDoor", "room_door", 405, 182, ORDER["wall_fixture"], False),
        ("roomDesk", "room_desk", 481, 182, ORDER["furniture"], False),
        ("roomBed", "room_bed", 540, 182, ORDER["furniture"], False),
        ("roomDogBed", "room_dog_bed", 278, 182, ORDER["dog_bed"], False),
        ("roomCheeseStove", "room_cheese_stove", CHEESE_STOVE_X, 182, ORDER["furniture"], False),
        ("roomBasin", "w_basin", 706, 182, ORDER["furniture"], False),
    ]
    for id_, sprite, x, y, order, flip in furniture:
        sprite = "w_cheese_stove" if sprite == "room_cheese_stove" else sprite
        pieces.append(sprite_obj(id_, sprite, x, y, order, flip=flip, house=x >= HOUSE_FROM))
    lamp = obj("lamp", position=[347, 238], components=[
        comp("spriteRenderer", {"spriteName": "room_lamp", "sortingOrder": ORDER["lamp"]}),
        comp("lightScript", {"bodySpr": "lamp", "onOffSprites": ["room_lamp", "room_lamp"],
                             "lightGroup": "lampLight"})],
        children=[obj("lampLight", tag="Light", active=False, position=[0, -7])])
    pieces.append(lamp)
    return obj("room", children=pieces)


def father_hand_points():
    points = []
    for p in man_poses().values():
        _, hand = draw_figure(p, MAN, False)
        points.append([hand[0] - CX, hand[1]])
    return points


def steps(prefix):
    return [f"se/asi_{prefix}_{i}" for i in range(8)]


def actors():
    father = obj("father", tag="Father", position=[40, FLOOR], components=[
        comp("spriteRenderer", {"spriteName": "father 0", "sortingOrder": 10}),
        comp("spriteAnimator", {"controller": "father"}),
        comp("audioSource"),
        comp("fatherScript", {"havePoints": father_hand_points(), "spr": "father", "audio": "father",
                              "asioto_room": steps("father_room"), "asioto_kusa": steps("father_kusa"),
                              "asioto_tuti": steps("father_tuti")}),
        # A lamp carried or hung near him paints him; the scenes switch it on and off.
        comp("lightReflectionScript", {"lightColor": LAMP_LIGHT, "distance": 40})],
        children=[
            obj("robot", components=[comp("spriteRenderer", {"sortingOrder": 10}),
                                     comp("spriteAnimator", {"controller": "robot"}, enabled=False)]),
            obj("fatherMask", active=False, components=[comp("spriteMask", {"spriteName": "room_door"})]),
            obj("dogTogetherPoint", position=[18, 0])])
    dog = obj("dog", tag="Dog", position=[58, FLOOR], components=[
        comp("spriteRenderer", {"spriteName": "dog 0", "sortingOrder": 11}),
        comp("spriteAnimator", {"controller": "dog"}),
        comp("audioSource"),
        comp("dogScript", {"havePoints": [[9, 6]] * len(dog_poses()), "spr": "dog", "audio": "dog",
                           "asioto_room": steps("dog_room"), "asioto_kusa": steps("dog_kusa")}),
        comp("lightReflectionScript", {"lightColor": LAMP_LIGHT, "distance": 40})])
    target = obj("cameraTarget", tag="CameraTarget", position=[44, 232],
                 components=[comp("cameraTargetScript", {"parent": "father", "pos": [4, 0]})])
    music = obj("music", tag="AudioSource", components=[comp("audioSource", {"loop": True})])
    channels = obj("seChannels", tag="AudioSource_Se", children=[
        obj(f"se_{i}", components=[comp("audioSource", {"loop": i != 0})]) for i in range(6)])
    return [father, dog, target, music, channels]


def part():
    return {"objects": [background(), room()] + actors()}


def write(path, data, indent):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, indent=indent, ensure_ascii=False) + "\n")


def main():
    write(ATLAS, {"sprites": {name: draw() for name, draw in SPRITES.items()}}, 1)
    write(PART, part(), 2)


if __name__ == "__main__":
    main()
