#!/usr/bin/env python3
"""Generates the farm's placeholder pixel art and the actors' animation controllers.

Writes data/sprites/farm.json (house interior and outdoors), data/sprites/actors.json
(the man "father N", the robot "robot N", the dog "dog N"), data/animations/actors.json,
and the kidney game's data/sprites/kidney.json and data/animations/kidney.json. Standard library only; run from anywhere:

    python3 tools/make_art.py

Figures face right; the game mirrors them to face left. Pivots are in pixels from
the bottom-left corner: actors stand on their pivot, floor and ground strips hang
from their top edge so they can be placed at the floor line (y 182 in the house,
y -34 outdoors).
"""
import json
import math
import random
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
MAX_W, MAX_H = 256, 160
CHARS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#@$%&*+=-"


class Canvas:
    """Pixels addressed with y growing upwards from the bottom row, like the world."""

    def __init__(self, w, h):
        assert 1 <= w <= MAX_W and 1 <= h <= MAX_H, (w, h)
        self.w, self.h = w, h
        self.px = [[None] * w for _ in range(h)]  # [row from bottom][x]

    def set(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x] if 0 <= x < self.w and 0 <= y < self.h else None

    def rect(self, x0, y0, x1, y1, c):  # inclusive corners
        for y in range(min(y0, y1), max(y0, y1) + 1):
            for x in range(min(x0, x1), max(x0, x1) + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def line(self, a, b, c, width=1):
        (x0, y0), (x1, y1) = a, b
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(int(n) + 1):
            t = i / n
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            for k in range(width):
                self.set(x + k, y, c)

    def blit(self, other, dx, dy):
        for y in range(other.h):
            for x in range(other.w):
                if other.px[y][x] is not None:
                    self.set(x + dx, y + dy, other.px[y][x])

    def outline(self, c):
        """A one-pixel dark rim around the drawn shape, so figures read on any background."""
        rim = []
        for y in range(self.h):
            for x in range(self.w):
                if self.px[y][x] is None and any(
                    self.get(x + dx, y + dy) not in (None, c) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))
                ):
                    rim.append((x, y))
        for x, y in rim:
            self.px[y][x] = c

    def sprite(self, pivot):
        colours = sorted({c for row in self.px for c in row if c is not None})
        assert len(colours) <= len(CHARS), len(colours)
        key = dict(zip(colours, CHARS))
        rows = ["".join(key[c] if c else "." for c in row) for row in reversed(self.px)]
        return {"size": [self.w, self.h], "pivot": list(pivot), "palette": {v: k for k, v in key.items()}, "rows": rows}


def shade(hex_colour, f):
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(v * f))) for v in (r, g, b))


# ---------------------------------------------------------------- the man and the robot

FIG_W, FIG_H, CX = 32, 26, 16  # every man / robot frame: pivot (16, 0), room for the dog beside him

MAN = dict(skin="#f0c090", hair="#5a3418", shirt="#4f7fb0", sleeve="#3d6690", trousers="#5a4a3a",
           belt="#2e2418", boot="#2a1e14", eye="#1a1010", rim="#1c1410", beard="#8a6040")
ROBOT = dict(skin="#c8d0d8", hair="#6c7680", shirt="#7c8ea0", sleeve="#5c6e80", trousers="#707a84",
             belt="#404850", boot="#30363c", eye="#40e0ff", rim="#20262c", beard="#9aa4ae")

# A pose: hip height, torso lean, leg (knee, foot) and arm (elbow, hand) points relative to the
# hips' centre, plus flags. Arms: [back arm, front arm]; legs: [back leg, front leg].
STAND = dict(hip=5, lean=0, legs=[((-2, 3), (-2, 1)), ((1, 3), (1, 1))],
             arms=[((-4, 8), (-4, 6)), ((3, 8), (3, 6))], back=False, eyes="open", prop=None, dog=None, body=0)


def pose(**kw):
    p = dict(STAND)
    p.update(kw)
    return p


def walk_pose(i, carry=False, back=False):
    stride = [((-3, 3), (-5, 1)), ((-2, 3), (-2, 1)), ((0, 3), (2, 1)), ((-1, 4), (0, 2))]
    front = [((2, 3), (3, 1)), ((1, 4), (2, 2)), ((-2, 3), (-3, 1)), ((-1, 3), (-1, 1))]
    arms = [[((-3, 8), (-2, 6)), ((3, 8), (2, 6))], [((-4, 8), (-4, 6)), ((3, 8), (3, 6))],
            [((-4, 8), (-5, 6)), ((3, 8), (4, 6))], [((-4, 8), (-4, 6)), ((3, 8), (3, 6))]][i]
    if carry:
        arms = [((-1, 8), (4, 8)), ((2, 8), (5, 8))]
    return pose(legs=[stride[i], front[i]], arms=arms, body=1 if i % 2 else 0, back=back,
                prop="box" if carry else None)


SQUAT_LEGS = [((1, 4), (0, 1)), ((3, 4), (2, 1))]  # hips low: knees up and forward, feet under
SIT_LEGS = [((2, 6), (2, 1)), ((3, 6), (3, 1))]     # on a chair: thighs level


def hour_9_man_poses():
    """The cheese pot: lifting and tipping a churn, pouring a bottle, the paddle, the match."""
    P = {}
    P["churn_lift"] = pose(lean=1, arms=[((1, 9), (4, 11)), ((3, 9), (6, 12))])
    P["churn_tip"] = pose(lean=2, arms=[((2, 10), (5, 13)), ((4, 10), (8, 13))])
    P["bottle_up"] = pose(lean=1, arms=[((-4, 8), (-4, 6)), ((4, 10), (6, 12))])
    P["bottle_tip"] = pose(lean=2, arms=[((-4, 8), (-4, 6)), ((5, 10), (8, 12))])
    P["bottle_shake"] = pose(lean=2, arms=[((-4, 8), (-4, 6)), ((5, 11), (7, 13))])
    P["paddle_hold"] = pose(lean=1, arms=[((1, 8), (4, 9)), ((3, 8), (5, 9))])
    P["paddle_dip"] = pose(lean=2, arms=[((2, 7), (5, 6)), ((4, 7), (6, 6))])
    P["stir0"] = pose(lean=2, arms=[((2, 7), (4, 7)), ((4, 7), (5, 7))])
    P["stir1"] = pose(lean=3, arms=[((3, 7), (6, 6)), ((5, 7), (8, 6))], body=1)
    P["stir2"] = pose(lean=2, arms=[((2, 7), (5, 5)), ((4, 7), (7, 5))])
    P["squat_match0"] = pose(hip=2, lean=2, legs=SQUAT_LEGS, arms=[((1, 5), (4, 4)), ((3, 5), (6, 3))])
    P["squat_match1"] = pose(hip=2, lean=2, legs=SQUAT_LEGS, arms=[((1, 5), (4, 4)), ((4, 6), (6, 6))])
    P["squat_match2"] = pose(hip=2, lean=3, legs=SQUAT_LEGS, arms=[((1, 5), (4, 4)), ((4, 4), (8, 2))])
    return P


# ---- hour 6: the coffee by hand and the breakfast at the table
H6_TABLE_Y = 11  # the living-room table's top above the floor, where the seated man's states draw it


def draw_hour_6_prop(c, name, hand):
    """Props drawn by hour 6's states; "h6_table*" also lays the table in front of the seated man."""
    hx, hy = hand
    wood, steel, bread, coffee = "#8a5a30", "#a0a0a8", "#d8a050", "#4a2a14"
    if name.startswith("h6_table"):
        t = H6_TABLE_Y
        c.rect(CX + 1, t, CX + 6, t, "#e8e8e0")  # the dish
        if "bread" not in name:
            c.rect(CX + 2, t + 1, CX + 5, t + 1, bread)
        if "cup" not in name:
            c.rect(CX - 1, t, CX + 2, t + 3, "#f0ece0")  # the cup
            c.set(CX + 3, t + 2, "#f0ece0")
        c.rect(CX + 6, t, CX + 8, t + 3, "#f8f4e8")  # the cream
        c.rect(CX + 6, t + 3, CX + 8, t + 3, "#4070c0")
        c.rect(CX + 9, t, CX + 15, t + 2, "#b08040")  # the basket
    if name.endswith("bread"):
        c.rect(hx, hy, hx + 2, hy + 1, bread)
    elif name.endswith("cup"):
        c.rect(hx, hy, hx + 2, hy + 2, "#f0ece0")
        c.set(hx + 1, hy + 3, "#f0f4f8")  # steam
    elif name.endswith("knife"):
        c.line((hx, hy), (hx + 3, hy - 1), steel)
    elif name == "h6_jar":
        c.rect(hx, hy, hx + 2, hy + 3, "#c8dce0")
        c.rect(hx + 1, hy + 1, hx + 1, hy + 2, "#5a3418")
    elif name == "h6_jar_tip":
        c.line((hx, hy), (hx + 3, hy - 1), "#c8dce0", 2)
        c.set(hx + 4, hy - 2, "#5a3418")  # beans falling
    elif name in ("h6_mill0", "h6_mill1"):
        c.rect(hx - 2, hy - 3, hx + 2, hy, wood)  # the mill held at the chest
        if name == "h6_mill0":
            c.line((hx, hy + 1), (hx + 2, hy + 2), "#505058")
        else:
            c.line((hx, hy + 1), (hx - 2, hy + 2), "#505058")
    elif name == "h6_mill_tip":
        c.line((hx, hy), (hx + 3, hy + 1), wood, 2)
        c.set(hx + 4, hy - 1, coffee)  # the ground coffee into the dripper
    elif name == "h6_stream":
        c.line((hx + 2, hy - 1), (hx + 2, hy - 4), "#c0e0f0")  # hot water from the spout
    elif name == "h6_coffee_stream":
        c.line((hx + 2, hy - 1), (hx + 2, hy - 3), coffee)
    elif name == "h6_filter":
        c.rect(hx + 1, hy - 4, hx + 3, hy - 3, "#e8e0d0")  # the used filter dropping


def hour_6_man_poses():
    P = {}
    hold = [((-1, 8), (3, 8)), ((2, 8), (5, 9))]
    P["h6_jar_hold"] = pose(arms=hold, prop="h6_jar")
    P["h6_jar_tip"] = pose(lean=1, arms=[((-1, 8), (3, 9)), ((2, 9), (6, 10))], prop="h6_jar_tip")
    P["h6_mill0"] = pose(arms=[((-1, 8), (2, 7)), ((3, 8), (5, 8))], prop="h6_mill0")
    P["h6_mill1"] = pose(body=1, arms=[((-1, 8), (2, 7)), ((3, 7), (4, 6))], prop="h6_mill1")
    P["h6_mill_tip"] = pose(lean=1, arms=[((0, 8), (3, 9)), ((3, 9), (6, 10))], prop="h6_mill_tip")
    P["h6_kettle_lift"] = pose(arms=[((-4, 8), (-4, 6)), ((4, 9), (6, 10))])
    P["h6_kettle_pour0"] = pose(lean=1, arms=[((-4, 8), (-4, 6)), ((5, 10), (7, 11))], prop="h6_stream")
    P["h6_kettle_pour1"] = pose(lean=1, body=1, arms=[((-4, 8), (-4, 6)), ((5, 10), (8, 11))], prop="h6_stream")
    P["h6_bin"] = pose(lean=3, arms=[((-3, 8), (-3, 6)), ((4, 7), (7, 5))], prop="h6_filter")
    P["h6_pour_cup"] = pose(lean=1, arms=[((-4, 8), (-4, 6)), ((5, 9), (7, 10))], prop="h6_coffee_stream")
    P["h6_sit_table"] = pose(hip=5, legs=SIT_LEGS, arms=[((1, 8), (3, 7)), ((2, 8), (5, 7))], prop="h6_table")
    P["h6_sit_take_bread"] = pose(hip=5, lean=1, legs=SIT_LEGS, arms=[((1, 8), (3, 7)), ((4, 8), (9, 7))],
                                  prop="h6_table")
    P["h6_sit_knife"] = pose(hip=5, legs=SIT_LEGS, arms=[((1, 8), (4, 7)), ((3, 8), (6, 7))],
                             prop="h6_table_knife")
    P["h6_sit_bread"] = pose(hip=5, legs=SIT_LEGS, arms=[((1, 8), (3, 7)), ((3, 9), (4, 12))],
                             prop="h6_table_bread")
    P["h6_sit_chew"] = pose(hip=5, body=1, legs=SIT_LEGS, arms=[((1, 8), (3, 7)), ((3, 8), (5, 9))],
                            prop="h6_table_bread")
    P["h6_sit_cup"] = pose(hip=5, legs=SIT_LEGS, arms=[((1, 8), (3, 7)), ((3, 9), (4, 12))], prop="h6_table_cup")
    P["h6_sit_look"] = pose(hip=5, legs=SIT_LEGS, back=True, arms=[((-4, 8), (-3, 6)), ((3, 8), (4, 7))],
                            prop="h6_table")
    P["h6_sit_look_cup"] = pose(hip=5, legs=SIT_LEGS, back=True, arms=[((-4, 8), (-3, 6)), ((3, 9), (4, 11))],
                                prop="h6_table_cup")
    return P


def hour_6_man_states():
    L, O = True, False
    return {
        "coffeebottle_in": (seq(("h6_jar_hold", 0.3), ("h6_jar_tip", 0.8), ("h6_jar_hold", 0.2), ("h6_jar_tip", 0.8),
                                ("stand", 0.4)), O),
        "mill_use": (seq(("h6_mill0", 0.3), ("h6_mill1", 0.3)), L),
        "mill_in": (seq(("stand", 0.4), ("h6_mill_tip", 1.4), ("stand", 0.7)), O),
        "kettle_in": (seq(("h6_kettle_lift", 0.6), ("h6_kettle_pour0", 0.6)), O),
        "kettle_in_idle": (seq(("h6_kettle_pour0", 0.4), ("h6_kettle_pour1", 0.4)), L),
        "kettle_out": (seq(("h6_kettle_pour0", 0.4), ("h6_kettle_lift", 0.6), ("stand", 0.3)), O),
        "dripper_remove": (seq(("fronthand", 1.2), ("h6_bin", 1.0), ("fronthand", 0.3)), O),
        "dripper_in": (seq(("fronthand", 0.4), ("h6_pour_cup", 1.6), ("fronthand", 0.4)), O),
        "morning_panget": (seq(("h6_sit_table", 0.5), ("h6_sit_take_bread", 1.0), ("h6_sit_table", 0.5)), O),
        "morning_paneat": (seq(("h6_sit_knife", 0.8), ("h6_sit_table", 0.3), ("h6_sit_knife", 0.9),
                               ("h6_sit_bread", 0.5)), O),
        "morning_eat": (seq(("h6_sit_bread", 0.8), ("h6_sit_chew", 0.8)), L),
        "morning_coffee": (seq(("h6_sit_table", 0.4), ("h6_sit_cup", 1.6), ("h6_sit_table", 0.5)), O),
        "morning_window": (seq(("h6_sit_table", 0.3), ("h6_sit_look", 0.5)), O),
        "morning_window_idle": (seq(("h6_sit_look", 2.0), ("h6_sit_look_cup", 1.5)), L),
        "morning_window_return": (seq(("h6_sit_look", 0.4), ("h6_sit_table", 0.4)), O),
        "isu_cup": (seq(("sit", 0.4), ("h6_sit_cup", 1.6), ("sit", 0.5)), O),
    }


def hour_6_dog_states():
    L = True
    return {
        "eat_get": (seq(("smell1", 0.3), ("eat0", 0.6)), False),
        "eat": (seq(("eat0", 0.3), ("eat1", 0.3), ("eat0", 0.3), ("smell0", 0.3)), L),
    }


def hour_10_prop(kind):
    """The cheese room's things in the man's hand, drawn at the hand point."""
    def draw(c, hand):
        hx, hy = hand
        if kind == "bundle":  # the curd in its cloth
            c.rect(hx - 2, hy - 2, hx + 2, hy + 1, "#f0ece0")
            c.set(hx, hy + 2, "#d8d0c0")  # the knot
        elif kind == "cloth_up":  # the cloth untied, hanging from the hands
            c.rect(hx - 1, hy - 4, hx + 1, hy, "#f0ece0")
        elif kind == "mallet_up":
            c.line((hx, hy), (hx - 2, hy + 4), "#c8a070")
            c.rect(hx - 4, hy + 4, hx - 1, hy + 6, "#a07040")
        elif kind == "mallet_down":
            c.line((hx, hy), (hx + 3, hy), "#c8a070")
            c.rect(hx + 3, hy - 2, hx + 5, hy + 1, "#a07040")
        elif kind == "rag":  # the wet cloth on the cheese
            c.rect(hx, hy - 1, hx + 2, hy, "#e8e4d8")
    return draw


def hour_10_man_poses():
    """Hour 10's own poses: scooping, the curd cloth, the mallet, washing the cheese."""
    bundle = [((-1, 8), (4, 8)), ((2, 8), (5, 8))]
    P = {
        "scoop_dip": pose(lean=2, arms=[((-3, 8), (-3, 6)), ((5, 7), (8, 4))]),
        "scoop_lift": pose(lean=1, arms=[((-3, 8), (-3, 6)), ((5, 9), (7, 10))]),
        "scoop_pour": pose(lean=1, arms=[((-3, 8), (-3, 6)), ((5, 11), (6, 13))]),
        "nuno_reach": pose(arms=[((-2, 12), (-1, 15)), ((3, 12), (4, 15))]),
        "nuno_untie": pose(arms=[((-1, 12), (1, 14)), ((3, 12), (3, 14))], prop=hour_10_prop("cloth_up")),
        "nuno_hold": pose(arms=bundle, prop=hour_10_prop("bundle")),
        "nuno_down": pose(lean=2, arms=[((2, 7), (5, 4)), ((4, 7), (7, 4))], prop=hour_10_prop("bundle")),
        "mallet_up": pose(lean=-1, arms=[((-2, 11), (-1, 14)), ((2, 11), (1, 14))], prop=hour_10_prop("mallet_up")),
        "mallet_down": pose(lean=2, arms=[((2, 8), (5, 8)), ((4, 8), (7, 8))], prop=hour_10_prop("mallet_down")),
        "wash0": pose(lean=1, arms=[((1, 8), (4, 9)), ((4, 8), (7, 9))], prop=hour_10_prop("rag")),
        "wash1": pose(lean=1, arms=[((1, 8), (5, 8)), ((4, 8), (6, 10))], prop=hour_10_prop("rag")),
    }
    for i in range(4):
        w = walk_pose(i)
        P[f"nuno_walk{i}"] = pose(legs=w["legs"], body=w["body"], arms=bundle, prop=hour_10_prop("bundle"))
    return P


def hour_10_man_states():
    L, O = True, False
    return {
        "cup_get": (seq(("scoop_dip", 0.9), ("scoop_lift", 0.6), ("scoop_pour", 0.7), ("stand", 0.3)), O),
        "nuno_wear": (seq(("nuno_reach", 0.7), ("nuno_untie", 0.9), ("nuno_reach", 0.4)), O),
        "nuno_get": (seq(("nuno_reach", 0.5), ("nuno_untie", 0.4), ("nuno_hold", 0.6)), O),
        "nuno_put": (seq(("nuno_hold", 0.4), ("nuno_down", 0.9), ("reach_mid", 0.3), ("stand", 0.3)), O),
        "walk_nuno": (seq(*((f"nuno_walk{i}", 0.15) for i in range(4))), L),
        "idle_nuno": (seq(("nuno_hold", 1.0)), L),
        "cheese_wash": (seq(*(("wash0" if i % 2 == 0 else "wash1", 0.5) for i in range(4)), ("stand", 0.4)), O),
        "hammer": (seq(("mallet_up", 0.45), ("mallet_down", 0.3), ("stand", 0.15)), O),
    }


def hour_20_man_poses():
    """The desk work's motions at the desk, seated: each its own pair of arm positions."""
    P = {}
    P["desk_hammer_up"] = pose(hip=5, lean=-1, legs=SIT_LEGS, arms=[((1, 8), (4, 9)), ((4, 11), (6, 14))])
    P["desk_hammer_down"] = pose(hip=5, lean=2, legs=SIT_LEGS, arms=[((1, 8), (4, 9)), ((4, 9), (8, 9))])
    P["desk_reach_far"] = pose(hip=5, lean=3, legs=SIT_LEGS, arms=[((3, 9), (8, 10)), ((4, 9), (9, 10))])
    P["desk_hold_up"] = pose(hip=5, legs=SIT_LEGS, arms=[((1, 9), (4, 12)), ((3, 9), (5, 13))])
    P["desk_hold_turn"] = pose(hip=5, lean=-1, legs=SIT_LEGS, arms=[((1, 9), (3, 13)), ((3, 10), (6, 12))])
    P["desk_file_in"] = pose(hip=5, lean=1, legs=SIT_LEGS, arms=[((1, 8), (4, 9)), ((2, 8), (5, 9))])
    P["desk_file_out"] = pose(hip=5, lean=2, legs=SIT_LEGS, arms=[((1, 8), (4, 9)), ((4, 8), (9, 9))])
    P["desk_think"] = pose(hip=5, lean=-1, legs=SIT_LEGS, arms=[((-1, 8), (1, 5)), ((3, 9), (3, 12))])
    P["desk_think_look"] = pose(hip=5, lean=0, legs=SIT_LEGS, eyes="shut", arms=[((-1, 8), (1, 5)), ((3, 9), (2, 12))])
    return P


def hour_20_man_states():
    L = True
    return {
        "desk_work_1": (seq(("desk_hammer_up", 0.3), ("desk_hammer_down", 0.2), ("desk_hammer_up", 0.3), ("desk_hammer_down", 0.2)), L),
        "desk_work_2": (seq(("desk_reach_far", 0.5), ("desk_write0", 0.3)), L),
        "desk_work_3": (seq(("desk_hold_up", 0.5), ("desk_hold_turn", 0.5)), L),
        "desk_work_4": (seq(("desk_file_in", 0.2), ("desk_file_out", 0.2), ("desk_file_in", 0.2), ("desk_file_out", 0.2)), L),
        "desk_work_5": (seq(("desk_think", 0.6), ("desk_think_look", 0.4)), L),
    }


def hour_12_man_poses():
    """Lunch: the pasta into the pot, serving from behind, the sauce, eating, drinking, the window."""
    P = {}
    P["pasta_tip"] = pose(lean=1, arms=[((-3, 8), (-3, 6)), ((5, 11), (7, 12))])
    P["back_serve0"] = pose(back=True, arms=[((-4, 8), (-3, 9)), ((3, 9), (4, 12))])
    P["back_serve1"] = pose(back=True, lean=1, arms=[((-4, 8), (-3, 9)), ((3, 8), (5, 9))])
    P["sauce_open"] = pose(arms=[((1, 8), (4, 8)), ((2, 9), (4, 10))])
    P["sauce_pour"] = pose(lean=1, arms=[((1, 8), (4, 9)), ((4, 9), (7, 10))])
    P["sit_fork_low"] = pose(hip=5, legs=SIT_LEGS, arms=[((-1, 8), (1, 5)), ((3, 8), (5, 6))], prop="spoon")
    P["sit_fork"] = pose(hip=5, legs=SIT_LEGS, arms=[((-1, 8), (1, 5)), ((3, 9), (2, 12))], prop="spoon")
    P["sit_chew0"] = pose(hip=5, legs=SIT_LEGS, arms=[((-1, 8), (2, 6)), ((2, 8), (5, 6))])
    P["sit_chew1"] = pose(hip=5, legs=SIT_LEGS, body=1, eyes="shut", arms=[((-1, 8), (2, 6)), ((2, 8), (5, 6))])
    P["sit_cup"] = pose(hip=5, legs=SIT_LEGS, arms=[((-1, 8), (1, 5)), ((4, 8), (6, 7))], prop="bottle")
    P["sit_drink"] = pose(hip=5, lean=-1, legs=SIT_LEGS, arms=[((-1, 8), (1, 5)), ((3, 10), (2, 12))],
                          prop="bottle")
    P["sit_chin"] = pose(hip=5, legs=SIT_LEGS, back=True, arms=[((-4, 8), (-3, 6)), ((3, 9), (2, 12))])
    return P


def hour_12_man_states():
    L, O = True, False
    return {
        "pasta_in": (seq(("reach_mid", 0.4), ("pasta_tip", 1.4), ("reach_mid", 0.3), ("stand", 0.3)), O),
        "pasta_get": (seq(("back_serve0", 0.4), ("back_serve1", 0.5), ("back", 0.2)), O),
        "pasta_sauce": (seq(("sauce_open", 1.0), ("sauce_pour", 1.2), ("stand", 0.3)), O),
        "lunch_pasta": (seq(("sit_fork_low", 0.4), ("sit_fork", 0.6), ("sit_chew0", 0.3)), O),
        "lunch_eat": (seq(("sit_chew0", 0.4), ("sit_chew1", 0.4)), L),
        "lunch_water": (seq(("sit_cup", 0.5), ("sit_drink", 1.2), ("sit_cup", 0.5), ("sit", 0.3)), O),
        "lunch_window": (seq(("sit", 0.3), ("sit_chin", 0.6)), O),
        "lunch_window_idle": (seq(("sit_chin", 2.0), ("sit_window", 0.6)), L),
        "lunch_window_return": (seq(("sit_chin", 0.4), ("sit_turn", 0.3), ("sit", 0.3)), O),
    }


def hour_8_shovel(dx, dy, load=False):
    """The shovel in the man's hands: the shaft from the hand to the blade (dx, dy) away."""
    def draw(c, hand):
        hx, hy = hand
        bx, by = hx + dx, hy + dy
        c.line((hx, hy), (bx, by), "#8a5a30")
        c.rect(bx - 1, by - 1, bx + 1, by + 1, "#a0a8b0")
        if load:
            c.rect(bx - 1, by + 1, bx + 1, by + 2, "#6a4a24")
    return draw


def hour_8_man_poses():
    """The dung work: lifting from the heap, taking from the cart, throwing, spreading, digging."""
    P = {}
    P["scop_low0"] = pose(lean=3, arms=[((1, 8), (4, 5)), ((3, 8), (6, 4))], prop=hour_8_shovel(4, -4))
    P["scop_low1"] = pose(lean=1, arms=[((1, 8), (4, 7)), ((3, 8), (6, 7))], prop=hour_8_shovel(5, -2, True))
    P["scop_mid0"] = pose(lean=1, arms=[((1, 9), (4, 9)), ((3, 9), (6, 10))], prop=hour_8_shovel(5, 1))
    P["scop_mid1"] = pose(lean=0, arms=[((0, 9), (3, 9)), ((2, 9), (5, 9))], prop=hour_8_shovel(5, 0, True))
    P["scop_put0"] = pose(lean=-1, arms=[((-2, 9), (-1, 8)), ((0, 9), (1, 8))], prop=hour_8_shovel(-4, -1, True))
    P["scop_put1"] = pose(lean=2, arms=[((2, 9), (5, 10)), ((4, 9), (7, 11))], prop=hour_8_shovel(5, 3))
    P["scop_scatter0"] = pose(lean=1, arms=[((1, 8), (4, 7)), ((3, 8), (6, 7))], prop=hour_8_shovel(5, 1, True))
    P["scop_scatter1"] = pose(lean=2, arms=[((2, 8), (5, 6)), ((4, 8), (7, 5))], prop=hour_8_shovel(5, -3))
    P["scop_dig0"] = pose(lean=0, arms=[((0, 9), (1, 11)), ((2, 9), (2, 11))], prop=hour_8_shovel(2, -11))
    P["scop_dig1"] = pose(lean=-1, arms=[((-1, 9), (-2, 11)), ((1, 9), (0, 11))], prop=hour_8_shovel(4, -10))
    return P


def hour_8_man_states():
    O, L = False, True
    return {
        "scop_get_low": (seq(("scop_low0", 0.6), ("scop_low1", 0.5), ("scop_low0", 0.35)), O),
        "scop_get_middle": (seq(("scop_mid0", 0.6), ("scop_mid1", 0.6), ("scop_mid0", 0.6)), O),
        "scop_put": (seq(("scop_put0", 0.6), ("scop_put1", 0.6), ("stand", 0.25)), O),
        "scop_scatter": (seq(("scop_scatter0", 0.3), ("scop_scatter1", 0.3)), L),
        "scop_dig": (seq(("scop_dig0", 0.4), ("scop_dig1", 0.5), ("scop_dig0", 0.3)), O),
    }


def hour_19_man_poses():
    """Dinner: ladling at the pot, pouring wine, emptying the dish, and the seated meal."""
    P = {}
    P["h19_ladle_dip"] = pose(back=True, lean=1, arms=[((-4, 8), (-5, 10)), ((3, 8), (6, 11))])
    P["h19_ladle_pour"] = pose(back=True, arms=[((-4, 8), (-5, 10)), ((3, 9), (4, 12))])
    P["h19_pour"] = pose(lean=1, arms=[((-1, 8), (3, 9)), ((3, 9), (7, 10))])
    P["h19_dust"] = pose(lean=2, arms=[((-1, 8), (3, 7)), ((4, 7), (8, 6))])
    P["h19_sit_spoon"] = pose(hip=5, legs=SIT_LEGS, arms=[((1, 8), (3, 7)), ((3, 9), (4, 13))])
    P["h19_sit_knife"] = pose(hip=5, lean=1, legs=SIT_LEGS, arms=[((1, 8), (5, 8)), ((3, 8), (7, 8))])
    P["h19_sit_glass"] = pose(hip=5, legs=SIT_LEGS, arms=[((1, 8), (3, 7)), ((2, 10), (3, 13))])
    P["h19_sit_chew"] = pose(hip=5, body=1, legs=SIT_LEGS, arms=[((1, 8), (3, 7)), ((2, 8), (5, 7))])
    return P


def hour_19_man_states():
    L, O = True, False
    return {
        "soup_get": (seq(("h19_ladle_dip", 0.4), ("h19_ladle_pour", 0.5), ("back", 0.3)), O),
        "wine_in": (seq(("stand", 0.4), ("h19_pour", 1.7), ("stand", 0.3)), O),
        "dogfood_dust": (seq(("fronthand", 0.4), ("h19_dust", 1.6), ("fronthand", 0.4)), O),
        "dinner_soup": (seq(("sit", 0.4), ("h19_sit_spoon", 0.6), ("sit", 0.4), ("h19_sit_spoon", 0.6),
                            ("sit", 0.4)), O),
        "dinner_cheese": (seq(("sit", 0.4), ("h19_sit_knife", 1.6), ("sit", 0.4)), O),
        "dinner_wine": (seq(("sit", 0.4), ("h19_sit_glass", 1.6), ("sit", 0.4)), O),
        "dinner_eat": (seq(("h19_sit_chew", 0.4), ("sit", 0.4)), L),
        "dinner_window": (seq(("sit", 0.3), ("sit_turn", 0.5)), O),
        "dinner_window_idle": (seq(("sit_window", 1.5), ("sit_turn", 0.5)), L),
        "dinner_window_return": (seq(("sit_turn", 0.4), ("sit", 0.4)), O),
    }


def hour_15_pitchfork(dx, dy):
    """The hay fork in the man's hands: the shaft from the hand to the tines (dx, dy) away."""
    def draw(c, hand):
        hx, hy = hand
        tx, ty = hx + dx, hy + dy
        c.line((hx, hy), (tx, ty), "#8a5a30")
        for k in (-1, 1):  # two tines past the head
            c.set(tx + k, ty, "#c8ccd0")
            c.set(tx + k + (1 if dx > 0 else -1), ty + (1 if dy > 0 else -1), "#c8ccd0")
    return draw


def hour_15_man_poses():
    """The hay: raking a heap together, forking a load off the wagon and throwing it down."""
    P = {}
    P["h15_rake_reach"] = pose(lean=2, arms=[((1, 8), (5, 5)), ((3, 8), (7, 4))])
    P["h15_rake_pull"] = pose(lean=0, arms=[((-1, 8), (1, 6)), ((1, 8), (3, 6))])
    P["h15_fork_low"] = pose(lean=2, arms=[((1, 8), (4, 6)), ((3, 8), (6, 6))], prop=hour_15_pitchfork(5, -4))
    P["h15_fork_up"] = pose(lean=-1, arms=[((-1, 9), (1, 12)), ((2, 10), (4, 13))], prop=hour_15_pitchfork(4, 5))
    P["h15_fork_carry"] = pose(arms=[((0, 8), (3, 8)), ((2, 8), (5, 9))], prop=hour_15_pitchfork(6, 1))
    P["h15_fork_throw"] = pose(lean=2, arms=[((2, 8), (5, 7)), ((4, 8), (7, 7))], prop=hour_15_pitchfork(6, -5))
    return P


def hour_15_man_states():
    O = False
    return {
        "kumade": (seq(("h15_rake_reach", 0.45), ("h15_rake_pull", 0.5), ("h15_rake_reach", 0.45),
                       ("h15_rake_pull", 0.45)), O),
        "fork_get": (seq(("h15_fork_low", 0.6), ("h15_fork_up", 0.8), ("h15_fork_carry", 0.5)), O),
        "fork_put": (seq(("h15_fork_carry", 0.5), ("h15_fork_throw", 1.2), ("h15_fork_carry", 0.45)), O),
    }


def man_poses():
    """Name -> pose. The order fixes the sprite numbers."""
    P = {}
    P["stand"] = pose()
    P["breath"] = pose(body=1)
    for i in range(4):
        P[f"walk{i}"] = walk_pose(i)
        P[f"carry_walk{i}"] = walk_pose(i, carry=True)
        P[f"back_walk{i}"] = walk_pose(i, back=True)
    P["carry"] = pose(arms=[((-1, 8), (4, 8)), ((2, 8), (5, 8))], prop="box")
    P["back"] = pose(back=True)
    P["fronthand"] = pose(arms=[((-4, 8), (-4, 6)), ((4, 8), (5, 9))])
    P["fronthand_walk0"] = pose(legs=walk_pose(0)["legs"], arms=[((-3, 8), (-2, 6)), ((4, 8), (5, 9))])
    P["fronthand_walk1"] = pose(legs=walk_pose(2)["legs"], arms=[((-4, 8), (-5, 6)), ((4, 8), (5, 9))], body=1)
    P["tool"] = pose(arms=[((-4, 8), (-4, 6)), ((3, 8), (4, 6))], prop="fork")
    # axe: raised over the head, then down into the block
    P["axe_up"] = pose(lean=-1, arms=[((-2, 11), (-1, 14)), ((1, 11), (0, 14))], prop="axe_up")
    P["axe_down"] = pose(lean=2, hip=5, arms=[((3, 8), (6, 6)), ((4, 8), (7, 6))], prop="axe_down")
    # reaching: one arm low, two arms low, one arm at chest height, one arm high, behind
    P["reach_low1"] = pose(lean=2, arms=[((-3, 8), (-3, 6)), ((4, 7), (6, 3))])
    P["reach_low2"] = pose(lean=3, arms=[((2, 7), (5, 3)), ((4, 7), (7, 3))])
    P["reach_mid"] = pose(lean=1, arms=[((-4, 8), (-4, 6)), ((5, 9), (7, 9))])
    P["reach_high"] = pose(arms=[((-4, 8), (-4, 6)), ((4, 12), (5, 15))])
    P["reach_back"] = pose(lean=-1, arms=[((-5, 8), (-7, 7)), ((3, 8), (3, 6))])
    P["throw_back"] = pose(lean=-1, arms=[((-4, 8), (-4, 6)), ((-2, 12), (-4, 14))], prop="ball_high")
    P["throw_fwd"] = pose(lean=2, arms=[((-4, 8), (-4, 6)), ((5, 10), (8, 11))])
    # squatting
    P["squat"] = pose(hip=2, lean=1, legs=SQUAT_LEGS, arms=[((0, 5), (3, 3)), ((2, 5), (4, 3))])
    P["squat_work0"] = pose(hip=2, lean=2, legs=SQUAT_LEGS, arms=[((1, 5), (4, 1)), ((3, 5), (6, 1))])
    P["squat_work1"] = pose(hip=2, lean=2, legs=SQUAT_LEGS, arms=[((1, 5), (5, 2)), ((3, 5), (5, 0))])
    P["squat_reach"] = pose(hip=2, lean=2, legs=SQUAT_LEGS, arms=[((0, 5), (3, 3)), ((4, 5), (7, 4))])
    P["squat_under"] = pose(hip=2, lean=3, legs=SQUAT_LEGS, arms=[((0, 5), (3, 3)), ((4, 4), (8, 0))])
    P["half_up"] = pose(hip=4, lean=2, legs=[((0, 3), (-1, 1)), ((2, 3), (1, 1))],
                        arms=[((-2, 7), (-1, 5)), ((3, 7), (4, 5))])
    P["plant"] = pose(hip=2, lean=2, legs=SQUAT_LEGS, arms=[((0, 5), (3, 3)), ((4, 4), (6, 0))], prop="sprout")
    P["back_squat"] = pose(hip=2, legs=SQUAT_LEGS, back=True, arms=[((-4, 5), (-3, 3)), ((3, 5), (3, 3))])
    # ladle: dip it, then pour
    P["ladle_low"] = pose(lean=2, arms=[((-3, 8), (-3, 6)), ((4, 7), (6, 4))], prop="ladle_low")
    P["ladle_pour"] = pose(lean=1, arms=[((-3, 8), (-3, 6)), ((5, 9), (7, 9))], prop="ladle_pour")
    # kitchen work seen from behind: hands busy in front of him
    P["back_work0"] = pose(back=True, arms=[((-4, 8), (-3, 9)), ((3, 8), (2, 9))])
    P["back_work1"] = pose(back=True, arms=[((-4, 8), (-3, 8)), ((3, 8), (3, 10))])
    P["back_knife0"] = pose(back=True, arms=[((-4, 8), (-4, 7)), ((3, 9), (4, 11))], prop="knife")
    P["back_knife1"] = pose(back=True, arms=[((-4, 8), (-4, 7)), ((3, 8), (4, 8))], prop="knife_low")
    P["back_stir0"] = pose(back=True, arms=[((-4, 8), (-4, 7)), ((3, 9), (1, 10))], prop="spoon")
    P["back_stir1"] = pose(back=True, arms=[((-4, 8), (-4, 7)), ((3, 9), (4, 10))], prop="spoon_r")
    P["back_reach"] = pose(back=True, arms=[((-4, 8), (-4, 7)), ((3, 10), (3, 13))])
    # on a chair
    P["sit"] = pose(hip=5, legs=SIT_LEGS, arms=[((-1, 8), (1, 5)), ((2, 8), (4, 5))])
    P["sit_reach"] = pose(hip=5, lean=1, legs=SIT_LEGS, arms=[((-1, 8), (1, 5)), ((5, 9), (7, 8))])
    P["sit_book0"] = pose(hip=5, legs=SIT_LEGS, arms=[((1, 8), (4, 8)), ((2, 8), (5, 8))], prop="book")
    P["sit_book1"] = pose(hip=5, legs=SIT_LEGS, arms=[((1, 8), (4, 8)), ((2, 8), (5, 9))], prop="book_turn")
    P["sit_turn"] = pose(hip=5, legs=SIT_LEGS, back=True, arms=[((-4, 8), (-3, 6)), ((3, 8), (3, 6))])
    P["sit_window"] = pose(hip=5, legs=SIT_LEGS, back=True, arms=[((-4, 8), (-2, 9)), ((3, 8), (2, 9))])
    # with the dog: the dog is drawn in these frames, the scene hides its own figure
    P["dog_mix0"] = pose(hip=2, lean=2, legs=SQUAT_LEGS, arms=[((1, 5), (5, 3)), ((3, 5), (7, 3))], dog="stand")
    P["dog_mix1"] = pose(hip=2, lean=2, legs=SQUAT_LEGS, arms=[((1, 5), (5, 4)), ((3, 5), (8, 4))], dog="stand_wag")
    P["dog_sit"] = pose(hip=2, lean=1, legs=SQUAT_LEGS, arms=[((0, 5), (3, 3)), ((3, 6), (6, 6))], dog="sit")
    P["dog_flat"] = pose(hip=2, lean=2, legs=SQUAT_LEGS, arms=[((0, 5), (3, 3)), ((4, 5), (7, 3))], dog="huse")
    P["dog_pet0"] = pose(hip=2, lean=2, legs=SQUAT_LEGS, arms=[((0, 5), (3, 3)), ((4, 6), (7, 6))], dog="sit")
    P["dog_pet1"] = pose(hip=2, lean=2, legs=SQUAT_LEGS, arms=[((0, 5), (3, 3)), ((4, 6), (8, 5))], dog="sit_wag")
    P["food_bowl"] = pose(lean=3, arms=[((2, 7), (5, 3)), ((4, 7), (7, 3))], prop="bowl")
    # the story: desk work, bed, the machine's back, the box, the bottles, the manual, the dog lifted in
    P["desk_write0"] = pose(hip=5, lean=1, legs=SIT_LEGS, arms=[((1, 8), (5, 9)), ((3, 8), (7, 9))])
    P["desk_write1"] = pose(hip=5, lean=1, legs=SIT_LEGS, arms=[((1, 8), (5, 10)), ((3, 8), (6, 9))])
    P["bed_lie_open"] = pose(lie=True)
    P["bed_lie_shut"] = pose(lie=True, eyes="shut")
    for i, (e, h) in enumerate([((1, 5), (4, 6)), ((2, 6), (3, 8)), ((3, 5), (5, 5)), ((1, 6), (2, 8)),
                                ((3, 6), (4, 4)), ((2, 5), (5, 7))]):
        P[f"back_squat_work{i}"] = pose(hip=2, legs=SQUAT_LEGS, back=True, arms=[((-4, 5), (-3, 3)), (e, h)])
    P["box_lift"] = pose(lean=2, arms=[((2, 7), (5, 4)), ((4, 7), (7, 4))], prop="box")
    P["pour"] = pose(lean=2, arms=[((1, 8), (4, 9)), ((3, 9), (6, 11))], prop="bottle")
    P["read"] = pose(arms=[((1, 8), (4, 8)), ((2, 8), (5, 8))], prop="book")
    P["read_turn"] = pose(arms=[((1, 8), (4, 8)), ((2, 8), (5, 9))], prop="book_turn")
    P["dog_lift"] = pose(arms=[((1, 8), (4, 8)), ((2, 8), (5, 8))], dog="curl", dogx=4, dogy=6)
    P["dog_in"] = pose(lean=3, arms=[((2, 8), (6, 6)), ((4, 8), (8, 6))], dog="curl", dogx=8, dogy=4)
    P["back_dognade0"] = pose(hip=2, legs=SQUAT_LEGS, back=True, arms=[((-4, 5), (-3, 3)), ((3, 5), (5, 4))])
    P["back_dognade1"] = pose(hip=2, legs=SQUAT_LEGS, back=True, arms=[((-4, 5), (-3, 3)), ((3, 5), (6, 3))])
    P.update(hour_9_man_poses())
    P.update(hour_6_man_poses())
    P.update(hour_10_man_poses())
    P.update(hour_20_man_poses())
    P.update(hour_12_man_poses())
    P.update(hour_8_man_poses())
    P.update(hour_19_man_poses())
    P.update(hour_15_man_poses())
    return P


def draw_prop(c, name, hand):
    if callable(name):  # a prop that draws itself
        return name(c, hand)
    if name.startswith("h6_"):
        return draw_hour_6_prop(c, name, hand)
    hx, hy = hand
    wood, steel, dark = "#8a5a30", "#c8ccd0", "#30302c"
    if name == "box":
        c.rect(hx - 3, hy - 1, hx + 1, hy + 3, "#c8a060")
        c.frame(hx - 3, hy - 1, hx + 1, hy + 3, "#7a5a30")
    elif name == "fork":
        c.line((hx, hy - 5), (hx, hy + 6), wood)
        c.rect(hx - 1, hy - 6, hx + 1, hy - 6, steel)
    elif name == "axe_up":
        c.line((hx, hy), (hx - 4, hy + 6), wood)
        c.rect(hx - 6, hy + 5, hx - 4, hy + 8, steel)
    elif name == "axe_down":
        c.line((hx, hy), (hx + 5, hy - 4), wood)
        c.rect(hx + 4, hy - 6, hx + 6, hy - 3, steel)
    elif name == "ball_high":
        c.rect(hx - 1, hy, hx, hy + 1, "#d04030")
    elif name == "sprout":
        c.set(hx + 1, hy, "#50a040")
        c.set(hx + 1, hy + 1, "#70c050")
    elif name == "ladle_low":
        c.line((hx, hy), (hx + 3, hy - 3), steel)
        c.rect(hx + 3, hy - 4, hx + 4, hy - 3, steel)
    elif name == "ladle_pour":
        c.line((hx, hy), (hx + 3, hy), steel)
        c.rect(hx + 3, hy - 1, hx + 4, hy, steel)
        c.set(hx + 4, hy - 2, "#60a0e0")
    elif name in ("knife", "knife_low"):
        c.line((hx, hy), (hx + (2 if name == "knife" else 3), hy + (2 if name == "knife" else 0)), steel)
    elif name in ("spoon", "spoon_r"):
        c.line((hx, hy), (hx, hy - 3), wood)
    elif name in ("book", "book_turn"):
        c.rect(hx - 3, hy - 1, hx, hy + 2, "#a03030")
        c.rect(hx - 2, hy, hx - 1 if name == "book" else hx, hy + 1, "#f0e8d0")
    elif name == "bottle":
        c.rect(hx, hy, hx + 1, hy + 3, "#c8e0e8")
        c.set(hx + 2, hy + 3, "#60c0e0")
    elif name == "bowl":
        c.rect(hx - 1, hy - 2, hx + 2, hy - 1, "#c04040")
        c.rect(hx, hy - 1, hx + 1, hy - 1, "#8a6a40")


def draw_figure(p, s, robot=False):
    """Pose points: x from the figure's centre line, y from the ground (row 0)."""
    c = Canvas(FIG_W, FIG_H)
    if p["dog"]:
        draw_dog(c, dog_poses()[p["dog"]], CX + p.get("dogx", 9), p.get("dogy", 0))
    hy, lean, bob = p["hip"], p["lean"], p["body"]
    for i, (knee, foot) in enumerate(p["legs"]):  # back leg first, darker
        col = shade(s["trousers"], 0.75) if i == 0 else s["trousers"]
        hip = (CX + (-3 if i == 0 else 0) + (1 if hy < 5 else 0), hy)
        k, f = (CX + knee[0], knee[1]), (CX + foot[0], foot[1])
        c.line(hip, k, col, 2)
        c.line(k, f, col, 2)
        fx, fy = int(round(f[0])), max(0, int(round(f[1])) - 1)
        c.rect(fx, fy, fx + 2, fy, s["boot"])
    top = hy + 5 + bob
    for y in range(hy, top + 1):
        off = int(round(lean * (y - hy) / 5))
        c.rect(CX - 3 + off, y, CX + 2 + off, y, s["shirt"])
    c.rect(CX - 3, hy, CX + 2, hy, s["belt"])
    hd = CX + lean
    hb = top + 1
    if robot:
        c.rect(hd - 2, hy + 2 + bob, hd, hy + 3 + bob, "#e0b040")  # chest panel
        c.rect(hd - 3, hb, hd + 2, hb + 4, s["skin"])
        c.rect(hd - 3, hb, hd + 2, hb, s["hair"])
        c.set(hd, hb + 5, s["hair"])
        c.set(hd, hb + 6, "#e04040")  # antenna light
        if not p["back"]:
            c.rect(hd, hb + 2, hd + 2, hb + 2, s["eye"] if p["eyes"] == "open" else s["hair"])
    else:
        c.rect(hd - 2, hb, hd + 2, hb + 4, s["skin"])
        c.rect(hd - 3, hb + 4, hd + 2, hb + 5, s["hair"])
        c.rect(hd - 3, hb + 1, hd - 2, hb + 4, s["hair"])
        if p["back"]:
            c.rect(hd - 3, hb + 1, hd + 2, hb + 4, s["hair"])
            c.set(hd + 2, hb + 2, s["skin"])  # an ear
        else:
            c.set(hd + 1, hb + 3, s["eye"])
            c.set(hd + 3, hb + 2, s["skin"])  # nose
            c.rect(hd - 1, hb, hd + 2, hb, s["beard"])
    hands = []
    for i, (elbow, hand) in enumerate(p["arms"]):
        col = s["sleeve"] if i == 0 else shade(s["shirt"], 0.85)
        sh = (CX + lean + (-3 if i == 0 else 2), top - 1)
        e = (CX + elbow[0] + lean, elbow[1] + bob)
        h = (CX + hand[0] + lean, hand[1] + bob)
        c.line(sh, e, col)
        c.line(e, h, col)
        h = (int(round(h[0])), int(round(h[1])))
        c.set(h[0], h[1], s["skin"])
        hands.append(h)
    if p["prop"]:
        draw_prop(c, p["prop"], hands[1])
    if p.get("lie"):
        c = lay_down(c)
    c.outline(s["rim"])
    return c, hands[1]


def lay_down(c):
    """The standing figure turned onto its back, head to the left, at the height of a mattress."""
    out = Canvas(c.w, c.h)
    for y in range(c.h):
        for x in range(c.w):
            if c.px[y][x] is not None:
                out.set(CX + 11 - y, (x - CX) + 9, c.px[y][x])
    return out


# ---------------------------------------------------------------- the dog

DOG = dict(fur="#b07840", dark="#6a4422", belly="#e0c090", nose="#1a1010", eye="#1a1010", rim="#2a1a0e",
           collar="#c03030")


def dog_poses():
    P = {}
    legs_stand = [(-5, 0), (-3, 0), (2, 0), (4, 0)]
    P["stand"] = dict(kind="stand", legs=legs_stand, tail="up", head=0, eyes="open")
    P["stand_wag"] = dict(kind="stand", legs=legs_stand, tail="side", head=0, eyes="open")
    walks = [[(-6, 0), (-3, 1), (3, 0), (4, 1)], [(-5, 0), (-4, 0), (2, 0), (4, 0)],
             [(-5, 1), (-2, 0), (2, 1), (5, 0)], [(-4, 0), (-3, 0), (3, 0), (3, 0)]]
    for i, l in enumerate(walks):
        P[f"walk{i}"] = dict(kind="stand", legs=l, tail="up", head=i % 2, eyes="open")
        P[f"weak{i}"] = dict(kind="stand", legs=l, tail="down", head=-2, eyes="open")
    P["run0"] = dict(kind="run", spread=True, tail="back", head=0, eyes="open")
    P["run1"] = dict(kind="run", spread=False, tail="back", head=1, eyes="open")
    P["brake"] = dict(kind="stand", legs=[(-6, 0), (-5, 0), (5, 0), (6, 0)], tail="up", head=-1, eyes="open")
    P["sit"] = dict(kind="sit", tail="down", eyes="open")
    P["sit_wag"] = dict(kind="sit", tail="side", eyes="open")
    P["squat"] = dict(kind="squat", tail="up", eyes="open")
    P["up"] = dict(kind="up", eyes="open", paws=0)
    P["up2"] = dict(kind="up", eyes="open", paws=1)
    P["huse"] = dict(kind="huse", headup=True, tail="down", eyes="open")
    P["huse_wag"] = dict(kind="huse", headup=True, tail="side", eyes="open")
    P["huse_under"] = dict(kind="huse", headup=False, tail="down", eyes="open")
    P["huse_sleep"] = dict(kind="huse", headup=False, tail="down", eyes="shut")
    P["over"] = dict(kind="over", eyes="open")
    P["smell0"] = dict(kind="stand", legs=legs_stand, tail="up", head=-3, eyes="open")
    P["smell1"] = dict(kind="stand", legs=[(-5, 0), (-3, 0), (3, 0), (4, 0)], tail="side", head=-4, eyes="open")
    P["eat0"] = dict(kind="stand", legs=legs_stand, tail="up", head=-4, eyes="shut", bowl=True)
    P["eat1"] = dict(kind="stand", legs=legs_stand, tail="side", head=-3, eyes="shut", bowl=True)
    P["curl"] = dict(kind="curl", eyes="shut", cushion=True)
    P["curl_wake"] = dict(kind="curl", eyes="open", cushion=True)
    P["curl_twitch"] = dict(kind="curl", eyes="shut", cushion=True, lift=1)
    P["flat"] = dict(kind="huse", headup=False, tail="down", eyes="shut", cushion=True)
    P["shake0"] = dict(kind="stand", legs=[(-6, 0), (-3, 0), (3, 0), (5, 0)], tail="side", head=1, eyes="shut")
    P["shake1"] = dict(kind="stand", legs=[(-6, 0), (-3, 0), (3, 0), (5, 0)], tail="up", head=-1, eyes="shut")
    return P


def dog_head(c, x, y, d, eyes, down=False):
    """Head with the snout to the right; (x, y) is its bottom-left."""
    c.rect(x, y, x + 3, y + 3, d["fur"])
    if down:  # snout pointing at the ground
        c.rect(x + 2, y - 2, x + 3, y - 1, d["fur"])
        c.set(x + 3, y - 2, d["nose"])
    else:
        c.rect(x + 4, y, x + 5, y + 1, d["fur"])
        c.set(x + 5, y + 1, d["nose"])
    c.set(x + 2, y + 2, d["eye"] if eyes == "open" else d["dark"])
    c.rect(x, y + 1, x, y + 3, d["dark"])  # floppy ear
    c.set(x + 1, y + 4, d["dark"])
    c.set(x, y + 4, d["dark"])


def draw_tail(c, x, y, kind, d):
    if kind == "up":
        c.set(x, y + 1, d["fur"]); c.set(x - 1, y + 2, d["fur"]); c.set(x - 1, y + 3, d["belly"])
    elif kind == "side":
        c.set(x, y + 1, d["fur"]); c.set(x + 1, y + 2, d["fur"]); c.set(x + 1, y + 3, d["belly"])
    elif kind == "back":
        c.set(x - 1, y + 1, d["fur"]); c.set(x - 2, y + 1, d["belly"])
    else:
        c.set(x - 1, y, d["fur"]); c.set(x - 1, y - 1, d["belly"])


def draw_dog(c, p, cx, base):
    d = DOG
    k = p["kind"]
    if k == "stand":
        for lx, ly in p["legs"]:
            c.rect(cx + lx, base + ly, cx + lx, base + 2, d["dark"] if lx in (-3, -4, 3) else d["fur"])
        c.rect(cx - 5, base + 3, cx + 3, base + 5, d["fur"])
        c.rect(cx - 4, base + 3, cx + 2, base + 3, d["belly"])
        c.set(cx + 3, base + 5, d["collar"])
        draw_tail(c, cx - 6, base + 4, p["tail"], d)
        h = p["head"]
        if h <= -3:
            dog_head(c, cx + 4, base + 3 + (h + 3), d, p["eyes"], down=True)
        else:
            dog_head(c, cx + 3, base + 5 + h, d, p["eyes"])
        if p.get("bowl"):
            c.rect(cx + 5, base, cx + 9, base + 1, "#c04040")
            c.rect(cx + 6, base + 1, cx + 8, base + 1, "#8a6a40")
    elif k == "run":
        if p["spread"]:
            c.line((cx - 5, base + 3), (cx - 8, base + 1), d["fur"]); c.line((cx - 4, base + 3), (cx - 6, base + 0), d["dark"])
            c.line((cx + 3, base + 3), (cx + 6, base + 1), d["fur"]); c.line((cx + 2, base + 3), (cx + 5, base + 0), d["dark"])
        else:
            c.line((cx - 4, base + 3), (cx - 1, base + 0), d["fur"]); c.line((cx - 3, base + 3), (cx, base + 1), d["dark"])
            c.line((cx + 2, base + 3), (cx - 0, base + 1), d["fur"]); c.line((cx + 3, base + 3), (cx + 1, base + 0), d["dark"])
        c.rect(cx - 5, base + 3, cx + 3, base + 5, d["fur"])
        c.rect(cx - 4, base + 3, cx + 2, base + 3, d["belly"])
        draw_tail(c, cx - 6, base + 4, p["tail"], d)
        dog_head(c, cx + 3, base + 4 + p["head"], d, p["eyes"])
    elif k == "sit":
        c.rect(cx - 4, base, cx - 1, base + 2, d["fur"])       # haunch
        c.rect(cx - 2, base, cx + 0, base + 0, d["dark"])       # hind paw
        c.rect(cx - 2, base + 3, cx + 1, base + 6, d["fur"])    # chest up
        c.rect(cx, base + 3, cx + 1, base + 5, d["belly"])
        c.rect(cx + 1, base, cx + 1, base + 3, d["fur"])         # front legs
        c.rect(cx + 2, base, cx + 2, base + 3, d["dark"])
        c.set(cx + 1, base + 6, d["collar"])
        draw_tail(c, cx - 5, base, p["tail"] if p["tail"] != "down" else "flat", d)
        dog_head(c, cx, base + 7, d, p["eyes"])
    elif k == "squat":
        c.rect(cx - 5, base, cx - 3, base + 2, d["fur"])
        c.rect(cx - 4, base + 2, cx + 2, base + 4, d["fur"])
        c.rect(cx + 2, base, cx + 2, base + 2, d["fur"]); c.rect(cx + 3, base, cx + 3, base + 2, d["dark"])
        draw_tail(c, cx - 6, base + 3, "up", d)
        dog_head(c, cx + 2, base + 4, d, p["eyes"])
    elif k == "up":
        c.rect(cx - 3, base, cx - 2, base + 3, d["fur"]); c.set(cx - 1, base, d["dark"])
        c.rect(cx - 2, base + 3, cx + 1, base + 9, d["fur"])
        c.rect(cx, base + 4, cx + 1, base + 8, d["belly"])
        pw = p["paws"]
        c.line((cx + 1, base + 8), (cx + 3, base + 8 + pw), d["dark"])
        c.line((cx + 1, base + 7), (cx + 3, base + 7 - pw), d["fur"])
        c.set(cx, base + 9, d["collar"])
        draw_tail(c, cx - 4, base + 2, "side" if pw else "up", d)
        dog_head(c, cx - 1, base + 10, d, p["eyes"])
    elif k == "huse":
        c.rect(cx - 6, base, cx + 2, base + 2, d["fur"])
        c.rect(cx + 2, base, cx + 6, base, d["dark"])  # front paws stretched out
        c.rect(cx - 7, base, cx - 6, base + 1, d["fur"])
        draw_tail(c, cx - 8, base + 1, p["tail"] if p["tail"] != "down" else "flat", d)
        if p["headup"]:
            dog_head(c, cx + 2, base + 3, d, p["eyes"])
            c.set(cx + 2, base + 2, d["collar"])
        else:
            dog_head(c, cx + 2, base + 1, d, p["eyes"])
    elif k == "over":  # on its back, paws in the air
        c.rect(cx - 5, base, cx + 2, base + 2, d["belly"])
        c.rect(cx - 5, base, cx + 2, base, d["fur"])
        for lx in (-4, -2, 0, 2):
            c.line((cx + lx, base + 3), (cx + lx + 1, base + 5), d["fur"] if lx % 4 else d["dark"])
        c.rect(cx + 3, base, cx + 6, base + 2, d["fur"])
        c.set(cx + 4, base + 1, d["eye"]); c.rect(cx + 3, base + 2, cx + 4, base + 3, d["dark"])
        c.set(cx - 6, base, d["fur"]); c.set(cx - 7, base + 1, d["fur"])
    elif k == "curl":
        base += p.get("lift", 0)
        if p.get("cushion"):
            c.rect(cx - 8, base, cx + 7, base + 1, "#7080b0")
            c.rect(cx - 7, base + 2, cx + 6, base + 2, "#8898c8")
        c.rect(cx - 5, base + 2, cx + 3, base + 5, d["fur"])
        c.rect(cx - 6, base + 2, cx + 4, base + 4, d["fur"])
        c.rect(cx - 4, base + 5, cx + 1, base + 6, d["fur"])
        c.rect(cx + 2, base + 2, cx + 5, base + 3, d["belly"])  # tail wrapped round
        if p["eyes"] == "open":
            dog_head(c, cx + 2, base + 4, d, "open")
        else:
            c.rect(cx + 1, base + 4, cx + 4, base + 6, d["fur"])
            c.rect(cx + 1, base + 5, cx + 1, base + 7, d["dark"])
            c.set(cx + 3, base + 5, d["dark"])


def draw_dog_sprite(p):
    c = Canvas(24, 16)
    draw_dog(c, p, 12, 0)
    c.outline(DOG["rim"])
    return c


# ---------------------------------------------------------------- scenery

def rng(seed):
    return random.Random(seed)


def plain(w, h, colour, outline=None, pivot=(0, 0)):
    d = {"size": [w, h], "pivot": list(pivot), "color": colour}
    if outline:
        d["outline"] = outline
    return d


def room_floor():  # 128 wide plank strip, hangs from the floor line
    c, r = Canvas(128, 10), rng(1)
    for y in range(10):
        for x in range(128):
            c.set(x, y, "#9a6a3a" if (y // 3) % 2 else "#a8763f")
    for row in range(4):
        y0 = 9 - row * 3
        c.rect(0, y0 - 2 if y0 >= 2 else 0, 127, y0 - 2 if y0 >= 2 else 0, "#6e4826")
        start = r.randrange(0, 20)
        for x in range(start, 128, 24 + r.randrange(0, 10)):
            c.rect(x, max(0, y0 - 2), x, y0, "#6e4826")
    for _ in range(30):
        c.set(r.randrange(128), r.randrange(10), "#8a5c30")
    c.rect(0, 9, 127, 9, "#c8955a")  # worn top edge catches the light
    return c.sprite((0, 10))


def room_wall():  # 128 x 104 wallpaper with a wainscot and skirting board
    c = Canvas(128, 104)
    for y in range(104):
        for x in range(128):
            col = "#e8dcc0" if (x // 4) % 2 else "#dfd1b2"
            if y < 28:
                col = "#b08858" if x % 8 else "#8a6638"
            c.set(x, y, col)
    for x in range(2, 128, 8):
        for y in range(40, 100, 10):
            c.set(x + (y // 10) % 2 * 4, y, "#c9b58e")  # small flower dots in the paper
    c.rect(0, 28, 127, 29, "#6e4826")  # dado rail
    c.rect(0, 0, 127, 2, "#5a3a1e")    # skirting
    c.rect(0, 100, 127, 103, "#7a5a3a")  # ceiling beam
    return c.sprite((0, 0))


def room_window():
    c = Canvas(22, 20)
    c.rect(0, 0, 21, 19, "#6e4826")
    c.rect(2, 3, 19, 17, "#9fd0f0")
    c.rect(2, 3, 19, 7, "#7cb860")   # fields outside
    c.rect(2, 8, 19, 8, "#3e7a3a")   # far trees
    c.rect(14, 13, 16, 14, "#ffffff")
    c.rect(10, 3, 11, 17, "#6e4826")
    c.rect(2, 10, 19, 10, "#6e4826")
    c.rect(0, 0, 21, 1, "#8a5a30")   # sill
    for y in range(3, 19):           # curtains
        c.rect(0, y, 2 - (y % 3 == 0), y, "#c04848")
        c.rect(19 + (y % 3 == 0), y, 21, y, "#c04848")
    return c.sprite((11, 0))


def room_table():
    c = Canvas(26, 11)
    c.rect(0, 8, 25, 10, "#8a5a30")
    c.rect(0, 10, 25, 10, "#b07840")
    c.rect(1, 7, 24, 7, "#5a3a1e")
    for x in (2, 22):
        c.rect(x, 0, x + 1, 7, "#6e4826")
    c.rect(8, 11 - 1, 11, 10, "#f0f0e8")  # a cup and a plate
    c.rect(16, 10, 21, 10, "#e8e8e8")
    return c.sprite((13, 0))


def room_chair():
    c = Canvas(8, 15)
    c.rect(0, 0, 0, 14, "#6e4826")     # back post
    c.rect(0, 10, 1, 13, "#8a5a30")
    c.rect(1, 11, 1, 11, "#5a3a1e")
    c.rect(0, 5, 7, 6, "#8a5a30")      # seat
    c.rect(6, 0, 7, 4, "#6e4826")
    c.rect(1, 0, 1, 4, "#5a3a1e")
    return c.sprite((3, 0))


def room_stove():
    c = Canvas(18, 40)
    c.rect(1, 0, 16, 18, "#3a3a3e")
    c.rect(0, 17, 17, 18, "#56565c")
    c.rect(4, 4, 13, 11, "#26262a")
    c.rect(5, 5, 12, 9, "#e07028")     # the fire through the door
    c.rect(6, 6, 11, 7, "#f8c040")
    c.rect(2, 0, 3, 1, "#202022")
    c.rect(14, 0, 15, 1, "#202022")
    c.rect(11, 19, 14, 39, "#4a4a50")  # flue pipe up through the ceiling
    c.rect(11, 28, 14, 28, "#6a6a70")
    c.rect(3, 19, 8, 21, "#6a6a70")    # kettle
    c.rect(5, 22, 6, 22, "#6a6a70")
    return c.sprite((9, 0))


def room_bed():
    c = Canvas(34, 14)
    c.rect(0, 0, 1, 13, "#6e4826")     # headboard
    c.rect(32, 0, 33, 8, "#6e4826")
    c.rect(2, 3, 31, 5, "#8a5a30")
    c.rect(2, 6, 31, 8, "#e8e8f0")     # sheet
    c.rect(2, 9, 8, 10, "#ffffff")     # pillow
    c.rect(9, 6, 31, 9, "#4a70a8")     # blanket
    for x in range(11, 31, 4):
        c.rect(x, 7, x + 1, 8, "#5a84c0")
    return c.sprite((17, 0))


def room_desk():
    c = Canvas(22, 18)
    c.rect(0, 9, 21, 10, "#7a4e28")
    c.rect(1, 0, 2, 8, "#5a3a1e")
    c.rect(12, 0, 20, 8, "#6e4826")    # drawers
    c.rect(13, 5, 19, 7, "#8a5a30")
    c.rect(13, 1, 19, 3, "#8a5a30")
    c.set(16, 6, "#d0b060"); c.set(16, 2, "#d0b060")
    c.rect(3, 11, 8, 12, "#406a9a")    # books
    c.rect(4, 13, 8, 13, "#a03030")
    c.rect(14, 11, 14, 16, "#303030")  # desk lamp
    c.rect(14, 16, 18, 17, "#305a30")
    return c.sprite((11, 0))


def room_lamp():  # hangs from the ceiling: pivot at the top of the cord
    c = Canvas(9, 16)
    c.rect(4, 6, 4, 15, "#303030")
    c.rect(1, 2, 7, 5, "#e8c060")
    c.rect(0, 2, 8, 2, "#c09030")
    c.rect(3, 0, 5, 1, "#fff0b0")
    return c.sprite((4, 16))


def room_shelf():
    c = Canvas(24, 14)
    for y in (0, 7):
        c.rect(0, y, 23, y + 1, "#7a4e28")
    r = rng(5)
    for y0 in (2, 9):
        x = 1
        while x < 22:
            w, h = r.choice([(1, 4), (2, 5), (1, 3)]) if r.random() > 0.2 else (3, 2)
            c.rect(x, y0, x + w - 1, min(y0 + h - 1, y0 + 4), r.choice(["#a03030", "#305a90", "#d0a040", "#4a8a4a", "#e0e0d0"]))
            x += w + (r.random() > 0.7)
    return c.sprite((12, 0))


def room_door():
    c = Canvas(16, 30)
    c.rect(0, 0, 15, 29, "#5a3a1e")
    c.rect(2, 0, 13, 27, "#8a5a30")
    for x in (4, 8, 11):
        c.rect(x, 0, x, 27, "#7a4e28")
    c.rect(4, 18, 11, 24, "#a8d4f0")
    c.rect(11, 12, 12, 13, "#d0b060")
    return c.sprite((8, 0))


def dog_bed():
    c = Canvas(18, 5)
    c.rect(0, 0, 17, 3, "#6070a8")
    c.rect(2, 2, 15, 2, "#8898c8")
    c.rect(0, 4, 1, 4, "#6070a8"); c.rect(16, 4, 17, 4, "#6070a8")
    c.frame(0, 0, 17, 3, "#404880")
    return c.sprite((9, 0))


def out_sky():
    c = Canvas(256, 160)
    top, low = (70, 130, 210), (190, 225, 245)
    for y in range(160):
        t = y / 159
        col = "#%02x%02x%02x" % tuple(int(low[i] + (top[i] - low[i]) * t) // 6 * 6 for i in range(3))
        c.rect(0, y, 255, y, col)
    return c.sprite((0, 0))


def out_clouds():
    c, r = Canvas(256, 40), rng(2)
    for cx0 in (20, 90, 170, 225):
        y0 = r.randrange(12, 26)
        for _ in range(6):
            bx, by, rad = cx0 + r.randrange(-14, 14), y0 + r.randrange(-3, 5), r.randrange(4, 8)
            for y in range(by - rad, by + rad + 1):
                for x in range(bx - rad * 2, bx + rad * 2 + 1):
                    if ((x - bx) / 2) ** 2 + (y - by) ** 2 <= rad * rad and y >= y0 - 4:
                        c.set(x % 256, y, "#ffffff" if y > y0 - 1 else "#dfe8f4")
    return c.sprite((0, 0))


def out_forest():
    c, r = Canvas(256, 48), rng(3)
    for layer, col, base in ((0, "#4a7a5a", 14), (1, "#2e5a3a", 0)):
        x = -4
        while x < 260:
            h = r.randrange(18, 40) - layer * 4
            w = r.randrange(4, 7)
            for y in range(base, base + h):
                half = max(0, int(w * (1 - (y - base) / h)))
                if y < base + 3 and layer:
                    half = 1
                for xx in range(x - half, x + half + 1):
                    c.set(xx % 256, y, col)
            x += r.randrange(5, 10)
    c.rect(0, 0, 255, 3, "#2e5a3a")
    return c.sprite((0, 0))


def out_meadow():  # hangs from the ground line, grass tufts and flowers
    c, r = Canvas(256, 34), rng(4)
    for y in range(34):
        c.rect(0, y, 255, y, "#5a9a3c" if y > 26 else "#4e8a34" if y > 14 else "#6a5a3a")
    for y in range(14, 34):
        for _ in range(10):
            c.set(r.randrange(256), y, "#3e7a2a" if y > 14 else "#5a4a2e")
    for _ in range(70):
        x = r.randrange(256)
        c.set(x, 33, "#7ab850")
        c.set(x + 1, 33, "#3e7a2a")
    for _ in range(25):
        x, y = r.randrange(256), r.randrange(27, 33)
        c.set(x, y, r.choice(["#f0f0f0", "#f0d040", "#e07090"]))
    for _ in range(40):
        c.set(r.randrange(256), r.randrange(0, 13), "#8a7a58")  # pebbles in the earth
    return c.sprite((0, 34))


def out_field():  # ploughed furrows with rows of sprouts, stands on the ground line
    c, r = Canvas(128, 8), rng(6)
    for y in range(8):
        c.rect(0, y, 127, y, "#7a5230" if y % 2 else "#5e3c20")
    for x in range(3, 128, 6):
        for y in (1, 3, 5):
            if r.random() > 0.25:
                c.set(x + (y % 4), y + 1, "#5aa040")
                c.set(x + (y % 4) - 1, y + 1, "#7ac050")
    c.rect(0, 0, 0, 7, "#4a2e18"); c.rect(127, 0, 127, 7, "#4a2e18")
    return c.sprite((0, 4))


def out_barn():
    c = Canvas(52, 44)
    red, dark, white = "#a83a2a", "#7a2418", "#f0e8d8"
    for y in range(0, 30):
        for x in range(2, 50):
            c.set(x, y, red if x % 4 else dark)
    for y in range(30, 44):  # gambrel roof
        inset = (y - 30) * 2 if y < 36 else 12 + (y - 36) * 3
        c.rect(0 + inset, y, 51 - inset, y, "#5a4a40" if y % 2 else "#4a3a32")
    c.rect(16, 0, 35, 20, white)
    c.rect(18, 0, 33, 18, red)
    c.line((18, 0), (33, 18), white)
    c.line((33, 0), (18, 18), white)
    c.rect(25, 0, 25, 18, white)
    c.rect(22, 24, 29, 28, white)  # hay loft door
    c.rect(23, 25, 28, 27, "#3a2018")
    c.frame(2, 0, 49, 29, dark)
    return c.sprite((26, 0))


def out_house():
    c = Canvas(64, 50)
    wall, trim = "#e6d6b0", "#8a5a30"
    c.rect(4, 0, 59, 28, wall)
    for y in range(0, 28, 3):
        c.rect(4, y, 59, y, "#d2c098")  # clapboard
    for y in range(29, 46):
        inset = (y - 29) * 2
        c.rect(inset, y, 63 - inset, y, "#6a3a2a" if y % 3 else "#5a3022")
    c.rect(44, 40, 49, 49, "#8a6a5a")  # chimney
    c.rect(43, 49, 50, 49, "#5a4a40")
    c.rect(26, 0, 35, 17, trim)        # door and step
    c.rect(27, 0, 34, 16, "#6e4826")
    c.set(33, 8, "#d0b060")
    c.rect(24, 0, 37, 0, "#9a9a90")
    for x0 in (9, 44):                 # windows with a warm light
        c.rect(x0, 9, x0 + 10, 21, trim)
        c.rect(x0 + 1, 10, x0 + 9, 20, "#f0d890")
        c.rect(x0 + 5, 10, x0 + 5, 20, trim)
        c.rect(x0 + 1, 15, x0 + 9, 15, trim)
        c.rect(x0, 8, x0 + 10, 8, "#6e4826")
    c.rect(10, 2, 20, 5, "#4a8a3a")   # a shrub
    c.set(13, 5, "#e07090"); c.set(17, 4, "#e07090")
    c.frame(4, 0, 59, 28, "#8a7a58")
    return c.sprite((32, 0))


def out_fence():  # 32 wide, tiles: posts and two rails
    c = Canvas(32, 12)
    for x0 in (0, 16):
        c.rect(x0 + 1, 0, x0 + 2, 11, "#8a6a44")
        c.rect(x0 + 1, 11, x0 + 2, 11, "#b08a5a")
        c.rect(x0 + 1, 0, x0 + 1, 10, "#6a4e30")
    for y in (4, 8):
        c.rect(0, y, 31, y + 1, "#a07a4e")
        c.rect(0, y, 31, y, "#6a4e30")
    return c.sprite((0, 0))


def out_path():  # 64 wide dirt path, flat on the ground line
    c, r = Canvas(64, 5), rng(7)
    for y in range(5):
        c.rect(0, y, 63, y, "#b8976a" if y > 1 else "#a08058")
    for _ in range(20):
        c.set(r.randrange(64), r.randrange(5), r.choice(["#8a7050", "#d0b488", "#9a9a90"]))
    c.rect(0, 4, 63, 4, "#c8a878")
    return c.sprite((0, 3))


def out_tree():
    c, r = Canvas(24, 36), rng(8)
    c.rect(10, 0, 13, 14, "#6a4a2a")
    c.rect(11, 0, 11, 14, "#4a3018")
    for y in range(12, 36):
        for x in range(24):
            if ((x - 12) / 11) ** 2 + ((y - 23) / 12) ** 2 <= 1 and r.random() > 0.04:
                c.set(x, y, "#3e7a3a" if (x + y) % 5 else "#2e6a2e")
    for _ in range(12):
        c.set(r.randrange(4, 20), r.randrange(20, 33), "#5a9a4a")
    return c.sprite((12, 0))


SCENERY = {
    "room_floor": room_floor, "room_wall": room_wall, "room_window": room_window, "room_table": room_table,
    "room_chair": room_chair, "room_stove": room_stove, "room_bed": room_bed, "room_desk": room_desk,
    "room_lamp": room_lamp, "room_shelf": room_shelf, "room_door": room_door, "room_dog_bed": dog_bed,
    "out_sky": out_sky, "out_clouds": out_clouds, "out_forest": out_forest, "out_meadow": out_meadow,
    "out_field": out_field, "out_barn": out_barn, "out_house": out_house, "out_fence": out_fence,
    "out_path": out_path, "out_tree": out_tree,
}


# ---------------------------------------------------------------- the kidney game

BLOOD = ["#d23c3c", "#e0a828", "#48a048", "#4070d0"]  # the four blood colours, index = colour number
CRACK = "#1e0e0ec0"
STAIN = "#3a1a30a0"
DOG_POSES_BY_DAY = ["stand", "sit", "huse", "run0", "up", "curl_wake", "stand_wag"]


def block_body(base, pressed=False):
    """A 9x9 cell: a rounded 7x7 body with a one-pixel gap all round, so joints can bridge it."""
    c = Canvas(9, 9)
    body = shade(base, 0.8) if pressed else base
    c.rect(1, 1, 7, 7, body)
    c.frame(1, 1, 7, 7, shade(body, 0.6))
    for x, y in ((1, 1), (7, 1), (1, 7), (7, 7)):
        c.set(x, y, None)
    if pressed:
        c.rect(2, 2, 6, 2, shade(body, 0.7))  # pushed in: the light falls on the lower lip
    else:
        c.rect(2, 6, 3, 6, shade(base, 1.35))
        c.set(2, 5, shade(base, 1.2))
        c.rect(5, 2, 6, 2, shade(base, 0.75))
    return c


def grown_marks(seed, length, area=(1, 1, 7, 7), branchy=0.3, diagonal=True):
    """Marks grown one pixel at a time from a random start, in the order they grow:
    a thin crack (few branches) or a blot (many)."""
    r = rng(seed)
    x0, y0, x1, y1 = area
    moves = [(1, 0), (-1, 0), (0, 1), (0, -1)] + ([(1, 1), (-1, -1), (1, -1), (-1, 1)] if diagonal else [])
    start = (r.randint(x0 + 1, x1 - 1), r.randint(y0 + 1, y1 - 1))
    out, seen, tips = [start], {start}, [start]
    for _ in range(length * 20):
        if len(out) >= length or not tips:
            break
        t = r.choice(tips)
        steps = [(t[0] + dx, t[1] + dy) for dx, dy in moves
                 if x0 <= t[0] + dx <= x1 and y0 <= t[1] + dy <= y1 and (t[0] + dx, t[1] + dy) not in seen]
        if not steps:
            tips.remove(t)
            continue
        n = r.choice(steps)
        out.append(n)
        seen.add(n)
        tips.append(n)
        if r.random() > branchy:
            tips.remove(t)
    return out


def overlay(points, colour):
    c = Canvas(9, 9)
    for x, y in points:
        c.set(x, y, colour)
    return c


def ring_points():
    """Twelve places round the body's rim, clockwise from the top centre."""
    return [(4, 7), (5, 7), (6, 6), (7, 5), (7, 4), (7, 3), (6, 2), (5, 1), (4, 1), (3, 1), (2, 2), (1, 4)]


def ad_block(frame, pressed=False):
    c = block_body("#f0dca0", pressed)
    ink = "#5a4630"
    c.rect(3, 5, 5, 5, ink)  # a tiny newspaper: headline and lines
    c.rect(3, 3, 5, 3, shade(ink, 1.6))
    if frame and not pressed:
        c.set(6, 6, "#ffffff")
        c.set(2, 2, "#fff4c8")
    return c


def explosion(variant, frame):
    c = Canvas(9, 9)
    hot, warm = "#ffffff", "#ffd860"
    if variant == 0:  # a ring that opens
        r = 1.5 + frame * 1.4
        for y in range(9):
            for x in range(9):
                d = ((x - 4) ** 2 + (y - 4) ** 2) ** 0.5
                if abs(d - r) < 0.7:
                    c.set(x, y, hot if frame < 2 else warm)
    elif variant == 1:  # a star whose arms grow
        n = 1 + frame
        for k in range(-n, n + 1):
            c.set(4 + k, 4, hot)
            c.set(4, 4 + k, hot)
            if abs(k) <= n - 1:
                c.set(4 + k, 4 + k, warm)
                c.set(4 + k, 4 - k, warm)
        if frame == 2:
            c.set(4, 4, None)
    else:  # sparks flying apart
        for dx, dy in ((1, 1), (-1, 1), (1, -1), (-1, -1), (0, 1), (1, 0), (0, -1), (-1, 0)):
            s = 1 + frame
            c.set(4 + dx * s, 4 + dy * s, hot if (dx + dy + frame) % 2 else warm)
    return c


def sleep_block(variant):
    c = block_body("#c8e4f4")
    r = rng(40 + variant)
    for _ in range(3):
        c.set(r.randint(2, 6), r.randint(2, 6), "#ffffff")
    c.rect(2, 7 if variant % 2 else 6, 3 + variant, 7 if variant % 2 else 6, "#eef8ff")  # frost on the top
    return c


def ball(colour):
    c = Canvas(3, 3)
    c.rect(0, 0, 2, 2, colour)
    for x, y in ((0, 0), (2, 0), (0, 2), (2, 2)):
        c.set(x, y, shade(colour, 0.65))
    c.set(0, 2, shade(colour, 1.3))
    return c


def kidney_back():
    """The frame round the 54 x 36 block area, with a notch on the right where the tube comes in."""
    w, h = 58, 40
    c = Canvas(w, h)
    flesh, rim, deep = "#7a2a32", "#4a1218", "#5e1e26"
    for y in range(h):
        for x in range(w):
            # a rounded box: corners cut by circles of radius 7
            cx = min(max(x, 7), w - 8)
            cy = min(max(y, 7), h - 8)
            if (x - cx) ** 2 + (y - cy) ** 2 <= 49:
                c.set(x, y, flesh)
    for y in range(14, 26):  # the hilum
        for x in range(w - 3, w):
            if (x - (w + 1)) ** 2 + (y - 19.5) ** 2 <= 12:
                c.set(x, y, None)
    c.outline(rim)
    inner = Canvas(w, h)
    inner.rect(2, 2, w - 3, h - 3, deep)  # behind the blocks
    for y in range(h):
        for x in range(w):
            if c.get(x, y) == flesh and inner.get(x, y) and 2 <= x <= w - 3 and 2 <= y <= h - 3:
                c.set(x, y, deep)
    for x in range(9, w - 9):
        c.set(x, h - 2, "#9a4048")  # light on the top edge
    return c


def tube_back():
    c = Canvas(5, 32)
    glass, rim = "#dceef860", "#90aebe"
    c.rect(1, 0, 3, 31, glass)
    c.rect(0, 1, 0, 31, rim)
    c.rect(4, 1, 4, 31, rim)
    c.rect(1, 0, 3, 0, rim)
    c.set(1, 30, "#ffffffa0")
    return c


def bar(colour, top=None):
    c = Canvas(50, 4)
    c.rect(0, 0, 49, 3, colour)
    if top:
        c.rect(0, 3, 49, 3, top)
    return c


def bar_back():
    c = Canvas(50, 4)
    c.rect(0, 0, 49, 3, "#f2dcdc")
    c.frame(0, 0, 49, 3, "#6a3838")
    return c


def bar_dots():
    c = Canvas(4, 4)
    for y in range(4):
        for x in range(4):
            if (x + y) % 2 == 0:
                c.set(x, y, "#d8d8d8")
    return c


def menu_back():
    c = Canvas(60, 38)
    c.rect(0, 0, 59, 37, "#f4ecd8")
    c.rect(0, 30, 59, 37, "#a83a3a")  # title band
    c.frame(0, 0, 59, 37, "#5a3a2a")
    c.rect(2, 2, 57, 2, "#e2d6ba")
    return c


def menu_icon():
    c = Canvas(10, 10)
    red = "#c82828"
    for y in range(10):
        for x in range(10):
            # a drop: round at the bottom, pointed at the top
            if y <= 5 and (x - 4.5) ** 2 + (y - 3.5) ** 2 <= 12.5:
                c.set(x, y, red)
            elif y > 5 and abs(x - 4.5) <= (9.5 - y) * 0.9:
                c.set(x, y, red)
    c.outline("#5a1010")
    c.set(3, 4, "#ff9090")
    c.set(3, 5, "#ff9090")
    return c


def menu_button():
    c = Canvas(10, 8)
    c.rect(0, 0, 9, 7, "#a83a3a")
    c.frame(0, 0, 9, 7, "#5a1a1a")
    for x, y in ((0, 0), (9, 0), (0, 7), (9, 7)):
        c.set(x, y, None)
    for y in (2, 4, 6):
        c.rect(2, y - 1 if y == 2 else y - 1, 7, y - 1, "#f4ecd8")
    return c


def buy_button():
    c = Canvas(20, 7)
    c.rect(0, 0, 19, 6, "#4a9a4a")
    c.frame(0, 0, 19, 6, "#1e4a1e")
    for x, y in ((0, 0), (19, 0), (0, 6), (19, 6)):
        c.set(x, y, None)
    c.rect(9, 1, 10, 5, "#f4ffe8")  # an up arrow: more power
    c.rect(8, 4, 11, 4, "#f4ffe8")
    c.rect(7, 3, 7, 3, "#f4ffe8")
    c.rect(12, 3, 12, 3, "#f4ffe8")
    return c


def menu_effect(frame):
    c = Canvas(10, 8)
    spots = [[(0, 7), (9, 0)], [(1, 6), (8, 1), (9, 7)], [(2, 5), (7, 2), (0, 0), (8, 6)], [(3, 7), (6, 0)]][frame]
    for x, y in spots:
        c.set(x, y, "#fff8c0")
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            c.set(x + dx, y + dy, "#fff8c080")
    return c


def paper(group, day):
    """The dog newspaper of one day: masthead, a picture of the dog, and columns of text."""
    w, h = 64, 46
    c, r = Canvas(w, h), rng(100 + day)
    page, ink, grey = "#f2eee0", "#2a2420", "#8a8478"
    c.rect(0, 0, w - 1, h - 1, page)
    c.frame(0, 0, w - 1, h - 1, "#8a8070")
    mast = "#2a2420" if group == 0 else "#7a2a2a"
    c.rect(3, 38, w - 4, 42, mast)
    for i in range(day + 1):  # the number as dots
        c.set(w - 14 - 2 * i, 40, "#f2eee0")
    c.rect(5, 40, 14 if group == 0 else 20, 40, "#f2eee0")
    # the picture
    c.rect(3, 14, 28, 35, "#c8d8c0")
    c.frame(3, 14, 28, 35, grey)
    c.rect(4, 15, 27, 18, "#9ab890")
    pic = Canvas(24, 16)
    draw_dog(pic, dog_poses()[DOG_POSES_BY_DAY[day]], 12, 0)
    pic.outline(DOG["rim"])
    c.blit(pic, 4, 16)
    # the articles
    if group == 0:  # written top to bottom, columns from the right
        for x in range(w - 5, 31, -3):
            top = 35 - r.randrange(0, 3)
            c.rect(x, 14 + r.randrange(0, 6), x, top, grey)
        for x in range(w - 5, 2, -3):
            c.rect(x, 3, x, 3 + r.randrange(4, 9), grey)
    else:  # left to right, in lines
        for y in range(35, 14, -3):
            c.rect(32, y, 32 + r.randrange(18, w - 37), y, grey)
        for y in range(9, 2, -3):
            c.rect(4, y, 4 + r.randrange(30, w - 9), y, grey)
    c.rect(3, 12, w - 4, 12, ink)
    return c


def paper_caption():
    c = Canvas(30, 6)
    c.rect(0, 0, 29, 5, "#fff8e8")
    c.frame(0, 0, 29, 5, "#7a2a2a")
    for x0, x1 in ((2, 8), (10, 13), (15, 22), (24, 27)):
        c.rect(x0, 2, x1, 3, "#2a2420")
    return c


def paper_close(step=None):
    """The close mark; with step, the ring that fills before it is shown."""
    c = Canvas(8, 8)
    for y in range(8):
        for x in range(8):
            if (x - 3.5) ** 2 + (y - 3.5) ** 2 <= 8.5:
                c.set(x, y, "#f4ecd8")
    c.outline("#5a3a2a")
    ring = sorted(((x, y) for y in range(8) for x in range(8) if c.get(x, y) == "#5a3a2a"),
                  key=lambda p: -math.atan2(p[0] - 3.5, p[1] - 3.5) % (2 * math.pi))
    if step is None:
        for i in range(2, 6):
            c.set(i, i, "#a83a3a")
            c.set(i, 7 - i, "#a83a3a")
    else:
        for p in ring[: len(ring) * (step + 1) // 4]:
            c.set(p[0], p[1], "#a83a3a")
    return c


def kidney_sprites():
    S = {}
    for n, base in enumerate(BLOOD):
        S[f"block_{n}"] = block_body(base).sprite((0, 0))
        S[f"block_push_{n}"] = block_body(base, pressed=True).sprite((0, 0))
        # A joint is placed at the middle of the shared edge and turned for left and right.
        S[f"joint_{n}"] = plain(3, 2, base, pivot=(1.5, 1))
        S[f"joint_push_{n}"] = plain(3, 2, shade(base, 0.8), pivot=(1.5, 1))
        S[f"toxin_{n}"] = plain(2, 2, shade(base, 1.2), pivot=(1, 1))
        for s in range(5):
            S[f"ball_{n}_{s}"] = ball(shade(base, 1 - 0.15 * s)).sprite((1, 1))
    S["toxin_gray"] = plain(2, 2, "#e0e0e0", pivot=(1, 1))
    S["ball_ad"] = ball("#f0dca0").sprite((1, 1))
    for v in range(4):
        cracks = grown_marks(10 + v, 18, (2, 1, 6, 7), branchy=0.25)
        stains = grown_marks(20 + v, 22, branchy=0.8, diagonal=False)
        for stage in range(9):  # stage 0 the heaviest
            S[f"hibi_{stage}_{v}"] = overlay(cracks[: max(3, round(len(cracks) * (9 - stage) / 9))], CRACK).sprite((0, 0))
        for stage in range(7):
            S[f"stain_{stage}_{v}"] = overlay(stains[: max(3, round(len(stains) * (7 - stage) / 7))], STAIN).sprite((0, 0))
        S[f"sleep_block_{v}"] = sleep_block(v).sprite((0, 0))
    for k in range(1, 13):  # k seconds gone: 13 - k dots left
        S[f"ad_count_{k}"] = overlay(ring_points()[: 13 - k], "#ffffff").sprite((0, 0))
    S["ad_block_0"] = ad_block(0).sprite((0, 0))
    S["ad_block_1"] = ad_block(1).sprite((0, 0))
    S["ad_block_push"] = ad_block(0, pressed=True).sprite((0, 0))
    for v in range(3):
        for f in range(3):
            S[f"explosion_{v}_{f}"] = explosion(v, f).sprite((0, 0))
    S["kidney_back"] = kidney_back().sprite((29, 20))
    S["tube_back"] = tube_back().sprite((2, 29))
    # Life bar pieces hang from their right end; the marks slide under the mask.
    S["bar_back"] = bar_back().sprite((50, 2))
    S["bar_mask"] = plain(50, 4, "#ffffff", pivot=(50, 2))
    S["bar_gray"] = bar("#9a9090", "#b8b0b0").sprite((50, 2))
    S["bar_black"] = bar("#302828", "#4a4040").sprite((50, 2))
    S["bar_dots"] = bar_dots().sprite((0, 2))
    S["bar_line"] = plain(1, 6, "#d02828", pivot=(0, 3))
    # Interface pictures are drawn at a tenth of their rectangles, so they map 1:1 at 16:9.
    S["menu_back"] = menu_back().sprite((0, 0))
    S["menu_icon"] = menu_icon().sprite((0, 0))
    S["gauge_mark"] = plain(2, 2, "#ffffff")
    S["menu_button"] = menu_button().sprite((0, 0))
    S["buy_button"] = buy_button().sprite((0, 0))
    S["menu_effect_empty"] = plain(10, 8, "#00000000")
    for f in range(4):
        S[f"menu_effect_{f}"] = menu_effect(f).sprite((0, 0))
    for g in range(2):
        for d in range(7):
            S[f"paper_{g}_{d}"] = paper(g, d).sprite((0, 0))
    S["paper_caption"] = paper_caption().sprite((0, 0))
    S["paper_close"] = paper_close().sprite((0, 0))
    for f in range(3):
        S[f"paper_close_count_{f}"] = paper_close(f).sprite((0, 0))
    return S


def kidney_controllers():
    def state(frames, loop=True):
        return {"frames": [list(f) for f in frames], "loop": loop}

    block = {"Default": state([("ad_block_0", 0.4), ("ad_block_1", 0.4)]),
             "push": state([("ad_block_push", 0.7)], loop=False)}
    for v in range(3):  # each burst lasts the explosion's 0.3 s
        block[f"explosion{v}"] = state([(f"explosion_{v}_{f}", 0.1) for f in range(3)], loop=False)
    paper_states = {"Default": state([("paper_0_0", 1)])}
    for g in range(2):
        for d in range(7):
            paper_states[f"{g}-{d}"] = state([(f"paper_{g}_{d}", 1)])
    close = state([(f"paper_close_count_{f}", 0.2) for f in range(3)] + [("paper_close", 0.2)], loop=False)
    effect = {"Default": state([("menu_effect_empty", 0.1)]),
              "run": state([(f"menu_effect_{f}", 0.1) for f in range(4)] + [("menu_effect_empty", 0.1)], loop=False)}
    return {"bloodBlock": {"speed": 1, "states": block},
            "zozereverod": {"speed": 1, "states": paper_states},
            "adCountdown": {"speed": 1, "states": {"Default": close}},
            "menuEffect": {"speed": 1, "states": effect}}


# ---------------------------------------------------------------- animation states

def sprite_object(id_, sprite, position, order, active=None, extra=None):
    """A prop of a scene part: one sprite at a place. Tagged with the world's layer,
    so the hour's colour reaches the props too."""
    o = {"id": id_, "name": id_, "tag": "Back_World", "transform": {"position": list(position)},
         "components": [{"type": "spriteRenderer", "fields": {"spriteName": sprite, "sortingOrder": order}}]
         + (extra or [])}
    if active is not None:
        o["active"] = active
    return o


def write_parts(parts, area, root=ROOT):
    """Writes each scene part of `parts` (name -> (sprites, controllers, part)) to
    data/scenes/farm/NAME.json and the area's pictures and players to
    data/sprites/AREA.json and data/animations/AREA.json."""
    sprites, controllers = {}, {}
    for name, (make_sprites, make_controllers, part) in parts.items():
        sprites.update(make_sprites())
        controllers.update(make_controllers())
        (root / f"data/scenes/farm/{name}.json").write_text(json.dumps(part(), indent=2) + "\n")
    if sprites:
        (root / f"data/sprites/{area}.json").write_text(json.dumps({"sprites": sprites}, indent=1) + "\n")
    if controllers:
        (root / f"data/animations/{area}.json").write_text(json.dumps({"controllers": controllers}, indent=1) + "\n")


def seq(*frames):
    return [list(f) for f in frames]


def hour_9_man_states():
    L, O = True, False
    return {
        "milk_in": (seq(("carry", 0.2), ("churn_lift", 0.4), ("churn_tip", 1.4), ("churn_lift", 0.3), ("carry", 0.2)), O),
        "bottle_in_0": (seq(("reach_mid", 0.3), ("bottle_up", 0.4), ("bottle_tip", 1.5), ("bottle_up", 0.3)), O),
        "bottle_in_1": (seq(("bottle_up", 0.4), ("bottle_tip", 0.4), ("bottle_shake", 0.3), ("bottle_tip", 0.4),
                             ("bottle_shake", 0.3), ("bottle_up", 0.3)), O),
        "hera_in": (seq(("paddle_hold", 0.5), ("paddle_dip", 0.6)), O),
        "hera_mix": (seq(("stir0", 0.3), ("stir1", 0.3), ("stir2", 0.3)), L),
        "squat_fire": (seq(("squat_match0", 0.5), ("squat_match1", 0.3), ("squat_match2", 0.8), ("squat", 0.3)), O),
    }


def man_states():
    """State -> (frames of (pose, seconds), loop). Poses name frames of man_poses()."""
    L, O = True, False
    walk = lambda pre: (seq(*((f"{pre}walk{i}", 0.15) for i in range(4))), L)
    S = {
        "Default": (seq(("stand", 1.2), ("breath", 0.6)), L),
        "idle": (seq(("stand", 1.2), ("breath", 0.6)), L),
        "walk": walk(""), "walk_carry": walk("carry_"), "walk_back": walk("back_"),
        "walk_fronthand": (seq(("fronthand_walk0", 0.15), ("fronthand", 0.15), ("fronthand_walk1", 0.15), ("fronthand", 0.15)), L),
        "walk_fork": walk(""), "walk_scop": walk(""),
        "run": (seq(*((f"walk{i}", 0.08) for i in range(4))), L),
        "idle_carry": (seq(("carry", 1.0)), L), "idle_back": (seq(("back", 1.0)), L),
        "idle_fronthand": (seq(("fronthand", 1.0)), L), "idle_fork": (seq(("tool", 1.0)), L),
        "idle_scop": (seq(("tool", 1.0)), L),
        "ono_one": (seq(("axe_up", 0.5), ("axe_down", 0.4), ("stand", 0.3)), O),
        "ono_two": (seq(("axe_up", 0.4), ("axe_down", 0.3), ("axe_up", 0.4), ("axe_down", 0.3), ("stand", 0.2)), O),
        "get_one": (seq(("reach_low1", 0.6), ("stand", 0.3)), O),
        "get_two": (seq(("reach_low2", 0.6), ("carry", 0.4)), O),
        "throw": (seq(("throw_back", 0.35), ("throw_fwd", 0.35), ("stand", 0.3)), O),
        "get_one_back": (seq(("reach_back", 0.6), ("stand", 0.3)), O),
        "get_one_middle": (seq(("reach_mid", 0.6), ("stand", 0.3)), O),
        "get_one_up": (seq(("reach_high", 0.6), ("stand", 0.3)), O),
        "uma_setting": (seq(("reach_mid", 0.4), ("carry", 0.4), ("reach_mid", 0.4), ("stand", 0.3)), O),
        "put_middle": (seq(("reach_mid", 0.6), ("stand", 0.3)), O),
        "squat_idle": (seq(("squat", 1.0)), L),
        "squat_work": (seq(("squat_work0", 0.3), ("squat_work1", 0.3)), L),
        "squat_get": (seq(("squat_reach", 0.6), ("squat", 0.3)), O),
        "squat_get_under": (seq(("squat_under", 0.6), ("squat", 0.3)), O),
        "squat_stand": (seq(("squat", 0.2), ("half_up", 0.3), ("stand", 0.2)), O),
        "milk_get": (seq(("squat_work0", 0.4), ("squat_work1", 0.4)), L),
        "squat_plant": (seq(("squat_under", 0.3), ("plant", 0.5), ("squat", 0.3)), O),
        "squat": (seq(("stand", 0.1), ("half_up", 0.2), ("squat", 0.3)), O),
        "hisyaku_get": (seq(("ladle_low", 0.6), ("stand", 0.3)), O),
        "hisyaku_in": (seq(("ladle_low", 0.4), ("ladle_pour", 0.6), ("stand", 0.2)), O),
        "back_work_middle": (seq(("back_work0", 0.3), ("back_work1", 0.3)), L),
        "back_houtyou": (seq(("back_knife0", 0.2), ("back_knife1", 0.2)), L),
        "back_nabe_mix": (seq(("back_stir0", 0.3), ("back_stir1", 0.3)), L),
        "back_manaita_in": (seq(("back_work0", 0.3), ("back_reach", 0.5), ("back", 0.3)), O),
        "back_get_middle": (seq(("back_reach", 0.6), ("back", 0.3)), O),
        "back_squat": (seq(("back", 0.2), ("back_squat", 0.6)), O),
        "back_squat_stand": (seq(("back_squat", 0.3), ("back", 0.3)), O),
        "isu_sit": (seq(("half_up", 0.3), ("sit", 0.4)), O),
        "isu_stand": (seq(("sit", 0.2), ("half_up", 0.3), ("stand", 0.2)), O),
        "isu_get": (seq(("sit_reach", 0.6), ("sit", 0.3)), O),
        "isu_book": (seq(("sit_book0", 2.0), ("sit_book1", 0.4)), L),
        "isu_window": (seq(("sit", 0.3), ("sit_turn", 0.5)), O),
        "isu_window_idle": (seq(("sit_window", 1.5), ("sit_turn", 0.5)), L),
        "isu_window_return": (seq(("sit_turn", 0.4), ("sit", 0.4)), O),
        "squat_dog_mix0": (seq(("dog_mix0", 0.3), ("dog_mix1", 0.3)), L),
        "squat_dog_mix1": (seq(("dog_mix1", 0.25), ("dog_mix0", 0.25)), L),
        "squat_dog_sit": (seq(("dog_sit", 1.0)), L),
        "squat_dog_flat": (seq(("dog_flat", 1.0)), L),
        "squat_dognade": (seq(("dog_pet0", 0.3), ("dog_pet1", 0.3)), L),
        "dogfood": (seq(("reach_low2", 0.3), ("food_bowl", 0.6), ("stand", 0.3)), O),
        "desk_work_0": (seq(("desk_write0", 0.4), ("desk_write1", 0.4)), L),
        "desk_sit": (seq(("half_up", 0.3), ("sit", 0.4)), O),
        "desk_stand": (seq(("desk_write0", 0.3), ("half_up", 0.4), ("stand", 0.3)), O),
        "bed_in": (seq(("stand", 0.3), ("sit", 0.6), ("bed_lie_open", 1.0), ("bed_lie_shut", 0.6)), O),
        "bed_idle": (seq(("bed_lie_open", 3.0), ("bed_lie_shut", 0.2)), L),
        "bed_out": (seq(("bed_lie_open", 0.6), ("sit", 0.6), ("stand", 0.3)), O),
        **{f"back_squat_work_{i}": (seq((f"back_squat_work{i}", 0.3), ("back_squat", 0.2),
                                        (f"back_squat_work{(i + 1) % 6}", 0.3), ("back_squat", 0.2)), O)
           for i in range(6)},
        "danboll_get": (seq(("reach_low2", 0.5), ("box_lift", 0.6), ("stand", 0.3)), O),
        "machineBottle_in": (seq(("pour", 1.6), ("stand", 0.4)), O),
        "setumeisho": (seq(("read", 1.6), ("read_turn", 0.4)), L),
        "dog_get": (seq(("squat_under", 0.6), ("half_up", 0.5), ("dog_lift", 1.4)), O),
        "dog_machine_in": (seq(("dog_lift", 0.8), ("dog_in", 1.0), ("reach_mid", 0.4), ("stand", 0.3)), O),
        "back_squat_dognade": (seq(("back_dognade0", 0.4), ("back_dognade1", 0.4)), L),
    }
    S.update(hour_9_man_states())
    S.update(hour_6_man_states())
    S.update(hour_10_man_states())
    S.update(hour_20_man_states())
    S.update(hour_12_man_states())
    S.update(hour_8_man_states())
    S.update(hour_19_man_states())
    S.update(hour_15_man_states())
    return S


def dog_states():
    L, O = True, False
    return {**hour_6_dog_states(),
        "Default": (seq(("stand", 1.0), ("stand_wag", 0.2)), L),
        "idle": (seq(("stand", 1.0), ("stand_wag", 0.2)), L),
        "idle_sippo": (seq(("stand", 0.15), ("stand_wag", 0.15)), L),
        "walk": (seq(*((f"walk{i}", 0.12) for i in range(4))), L),
        "walk_weaker": (seq(*((f"weak{i}", 0.2) for i in range(4))), L),
        "run": (seq(("run0", 0.1), ("run1", 0.1)), L),
        "break": (seq(("brake", 0.5), ("stand", 0.3)), O),
        "sit_idle": (seq(("stand", 0.2), ("sit", 0.8)), O),
        "sit_sippo": (seq(("sit", 0.2), ("sit_wag", 0.2)), L),
        "squat": (seq(("squat", 1.2)), O),
        "up": (seq(("up", 0.2), ("up2", 0.2), ("up", 0.2), ("up2", 0.2), ("stand", 0.2)), O),
        "huse": (seq(("sit", 0.3), ("huse", 0.5)), O),
        "huse_idle": (seq(("huse", 1.0)), L),
        "huse_sippo": (seq(("huse", 0.2), ("huse_wag", 0.2)), L),
        "huse_under": (seq(("huse", 0.3), ("huse_under", 0.5)), O),
        "huse_under_idle": (seq(("huse_under", 1.0)), L),
        "huse_under_sleep": (seq(("huse_sleep", 1.0)), L),
        "huse_over": (seq(("huse", 0.3), ("over", 0.7)), O),
        "huse_over_return": (seq(("over", 0.3), ("huse", 0.5)), O),
        "smell": (seq(("smell0", 0.3), ("smell1", 0.3)), L),
        "dogfood": (seq(("eat0", 0.25), ("eat1", 0.25)), L),
        "bed_sleep": (seq(("curl", 1.0)), L),
        "bed_wake": (seq(("curl", 0.3), ("curl_wake", 0.8)), O),
        "bed_vib": (seq(("curl_twitch", 0.12), ("curl", 0.12), ("curl_twitch", 0.12), ("curl", 0.5)), O),
        "dead": (seq(("curl", 0.6), ("flat", 1.0)), O),
        "bed_wakeup": (seq(("curl", 0.5), ("curl_wake", 1.0), ("huse", 0.8)), O),
        "bed_shake": (seq(("shake0", 0.12), ("shake1", 0.12), ("shake0", 0.12), ("shake1", 0.12), ("stand", 0.4)), O),
        "bed_stand": (seq(("huse", 0.4), ("sit", 0.6), ("stand", 0.6)), O),
    }


def controller(states, numbers, prefix, speed=1):
    out = {}
    for name, (frames, loop) in states.items():
        out[name] = {"frames": [[f"{prefix} {numbers[p]}", t] for p, t in frames], "loop": loop}
    return {"speed": speed, "states": out}


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, indent=1) + "\n")


def main():
    sprites = {}
    man = man_poses()
    numbers = {name: i for i, name in enumerate(man)}
    hands = {}
    for name, p in man.items():
        for prefix, style, robot in (("father", MAN, False), ("robot", ROBOT, True)):
            c, hand = draw_figure(p, style, robot)
            sprites[f"{prefix} {numbers[name]}"] = c.sprite((CX, 0))
        hands[numbers[name]] = [hand[0] - CX, hand[1]]
    dogs = dog_poses()
    dog_numbers = {name: i for i, name in enumerate(dogs)}
    for name, p in dogs.items():
        sprites[f"dog {dog_numbers[name]}"] = draw_dog_sprite(p).sprite((12, 0))
    write(ROOT / "data/sprites/actors.json", {"sprites": sprites})
    write(ROOT / "data/sprites/farm.json", {"sprites": {n: f() for n, f in SCENERY.items()}})
    ms, ds = man_states(), dog_states()
    write(ROOT / "data/animations/actors.json", {"controllers": {
        "father": controller(ms, numbers, "father"),
        "robot": controller(ms, numbers, "robot"),
        "dog": controller(ds, dog_numbers, "dog"),
    }})
    write(ROOT / "data/sprites/kidney.json", {"sprites": kidney_sprites()})
    write(ROOT / "data/animations/kidney.json", {"controllers": kidney_controllers()})
    # The man's hand point per sprite number, for the scenes' havePoints.
    print("father/robot hand points:", json.dumps([hands[i] for i in range(len(hands))]))


if __name__ == "__main__":
    main()
