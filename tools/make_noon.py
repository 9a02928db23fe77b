#!/usr/bin/env python3
"""Draws the noon hours' own props and writes those hours' parts of the farm scene.

Writes data/sprites/noon.json, data/animations/noon.json and one part of
data/scenes/farm/ per entry of PARTS: each hour gives its sprites, its
animation controllers and its part. Standard library only, in the style of
tools/make_art.py:

    python3 tools/make_noon.py
"""
import json
import math
from pathlib import Path

from make_animals import HORSE, four_legged

from make_art import Canvas, shade, sprite_object, write_parts  # noqa: F401 (the hours draw with them)

ROOT = Path(__file__).resolve().parent.parent
RIM = "#2a1a0e"
ROOM_FLOOR, GROUND = 182, -34


# ---------------------------------------------------------------- the delivery

DRONE_START = (655, 0)  # a 10 s approach to the drop at x 355


def drone(tilt, carry, phase, claws_open=False):
    """Pivot at the bottom of the hanging box, so the drone at the ground line sets it down."""
    c = Canvas(26, 20)
    body, dark, light = "#3a3e44", "#22252a", "#9aa4b0"
    c.rect(8, 10, 17, 13, body)  # the body
    c.rect(10, 13, 15, 14, dark)
    c.set(16, 12, "#40e0ff")  # the camera's eye
    for x in (2, 23):  # the arms and rotors
        c.line((x, 15), (12, 12), dark)
        blade = 3 if phase else 2
        c.rect(x - blade, 16, x + blade, 16, light)
        c.rect(x, 15, x, 16, dark)
    if carry or claws_open:
        c.line((11, 9), (11, 8), dark)  # the claws round the box's top
        c.line((14, 9), (14, 8), dark)
        if claws_open:
            c.set(9, 8, dark)
            c.set(16, 8, dark)
            c.set(11, 8, None)
            c.set(14, 8, None)
        else:
            c.rect(10, 7, 11, 7, dark)
            c.rect(14, 7, 15, 7, dark)
    if tilt:  # nose down: the front lower than the back
        t = Canvas(26, 20)
        for y in range(c.h):
            for x in range(c.w):
                if c.px[y][x] is not None:
                    t.set(x, y + (13 - x) // 5, c.px[y][x])
        c = t
    c.outline(RIM)
    return c.sprite((13, 0))


def parcel():
    c = Canvas(9, 7)
    c.rect(0, 0, 8, 6, "#c8a060")
    c.rect(0, 5, 8, 5, "#b08848")  # the flaps
    c.rect(4, 0, 4, 6, "#e8d8a8")  # the tape
    c.outline(RIM)
    return c.sprite((4, 0))


def tree(front):
    w, h = (30, 46) if front else (26, 40)
    c = Canvas(w, h)
    leaf = "#2f6a2a" if front else "#4c7f44"
    c.rect(w // 2 - 1, 0, w // 2 + 1, h // 3, "#5a3a1e")  # the trunk
    for cx, cy, r in ((w // 2, h - 12, 11), (w // 2 - 6, h - 19, 8), (w // 2 + 6, h - 18, 8), (w // 2, h - 6, 6)):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    c.set(x, y, shade(leaf, 1.15 if (x + y) % 7 == 0 else 1))
    c.outline(RIM)
    return c.sprite((w // 2, 0))


def delivery_sprites():
    out = {"danboll": parcel(), "ki_front": tree(True), "ki_back": tree(False)}
    for tilt in (0, 1):
        for carry in (0, 1):
            for phase in (0, 1):
                out[f"drone {tilt}{carry}{phase}"] = drone(tilt, carry, phase)
    out["drone release"] = drone(0, 0, 0, claws_open=True)
    return out


def delivery_controllers():
    def spin(tilt, carry):
        return [[f"drone {tilt}{carry}0", 0.08], [f"drone {tilt}{carry}1", 0.08]]
    return {"drone": {"speed": 1, "states": {
        "Default": {"frames": spin(0, 0), "loop": True},
        "move": {"frames": spin(1, 0), "loop": True},
        "hover": {"frames": spin(0, 0), "loop": True},
        "move_carry": {"frames": spin(1, 1), "loop": True},
        "hover_carry": {"frames": spin(0, 1), "loop": True},
        "release": {"frames": [["drone 011", 0.4], ["drone release", 0.8]], "loop": False}}}}


def delivery():
    box = sprite_object("deliveryDanboll", "danboll", (0, 0), -40)
    drone_object = sprite_object("drone", "drone 000", DRONE_START, -39, active=False,
                                 extra=[{"type": "spriteAnimator", "fields": {"controller": "drone"}}])
    drone_object["children"] = [box]
    # The farm's two rows of trees, by the house and along the planting field: one pair of
    # groups that the delivery, the planting and the dreams show.
    front = {"id": "kiGroup", "name": "kiGroup", "active": False, "children": [
        sprite_object(f"kiFront{i}", "ki_front", (x, GROUND), -48)
        for i, x in enumerate((392, 545, 620, 1040, 1255, 1390, 1590))]}
    back = {"id": "kiBackGroup", "name": "kiBackGroup", "active": False, "children": [
        sprite_object(f"kiBack{i}", "ki_back", (x, GROUND), -70)
        for i, x in enumerate((300, 430, 505, 585, 660, 1090, 1200, 1330, 1460, 1540))]}
    scene = {"id": "delivery", "name": "delivery", "parent": "timeZone", "active": False, "components": [
        {"type": "delivery", "fields": {
            "kiGroup": "kiGroup", "kiBackGroup": "kiBackGroup", "drone": "drone", "droneAni": "drone",
            "danboll": "deliveryDanboll",
            # Only these lists put the delivery back: the box under the drone, after the drone's own place.
            "parent": "drone", "parentReturnObjects": ["deliveryDanboll"],
            "resetActiveFalseObjects": ["drone", "kiGroup", "kiBackGroup"],
            "resetActiveTrueObjects": ["deliveryDanboll"]}}]}
    return {"objects": [scene, drone_object, front, back]}


# ---------------------------------------------------------------- hour 12

def hour_12_sprites():
    def prop(w, h, draw, pivot=None):
        c = Canvas(w, h)
        draw(c)
        c.outline(RIM)
        return c.sprite(pivot or (w // 2, 0))

    def full_glass(c):
        c.rect(0, 0, 2, 4, "#b8d8e8")
        c.rect(0, 0, 2, 3, "#4a90d0")  # full to the brim

    def plate(c):
        c.rect(0, 0, 6, 0, "#f4f0e8")
        c.rect(1, 1, 5, 1, "#e0dcd0")

    def pasta(c):
        c.rect(0, 0, 4, 1, "#f0d070")
        c.set(1, 2, "#e8c060")
        c.set(3, 2, "#e8c060")

    def sauce(c):
        c.rect(0, 0, 2, 1, "#c03020")
        c.set(1, 2, "#a02818")

    def can(open_):
        def draw(c):
            c.rect(0, 0, 3, 4, "#b0b8c0")
            c.rect(0, 1, 3, 3, "#d04030")  # the label
            if open_:
                c.rect(0, 5, 3, 5, "#c03020")  # sauce at the rim
                c.line((3, 5), (5, 7), "#d0d8e0")  # the lid bent back
        return draw

    def jar(c):
        c.rect(0, 0, 3, 6, "#d8e8ec")
        c.rect(1, 1, 2, 5, "#f0d070")  # dry pasta
        c.rect(0, 7, 3, 7, "#8a5a30")

    def dipper(c):
        c.line((0, 2), (6, 2), "#8a5a30")
        c.rect(7, 0, 9, 2, "#c8ccd0")

    def ladle(c):
        c.line((1, 2), (1, 9), "#c8ccd0")
        c.rect(0, 0, 2, 1, "#c8ccd0")

    def bowl(c):
        c.rect(0, 0, 6, 2, "#c04040")
        c.rect(1, 2, 5, 2, "#a03030")

    def food(c):
        c.rect(0, 0, 4, 1, "#8a6a40")
        c.set(2, 2, "#6a4a28")

    def stove_open(c):
        c.rect(0, 0, 10, 7, "#1a1410")
        for x, h, colour in ((2, 3, "#e04010"), (4, 5, "#f08020"), (6, 4, "#f0c040"), (8, 2, "#e04010")):
            c.rect(x, 0, x, h, colour)  # the fire inside
        c.rect(11, 0, 11, 7, "#5a5a5a")  # the door swung open

    def boxes(c):
        c.rect(0, 0, 9, 6, "#c8a060")
        c.rect(1, 7, 8, 12, "#b89050")
        c.rect(4, 0, 4, 6, "#e8d8a8")
        c.rect(4, 7, 5, 12, "#e8d8a8")

    def front_door(c):
        c.rect(0, 0, 7, 15, "#1e1a14")  # the dark hall
        c.rect(8, 0, 9, 15, "#7a4a24")  # the door swung out

    def room_door(c):
        c.rect(0, 0, 9, 27, "#2a221a")
        c.rect(10, 0, 11, 27, "#8a5a30")

    out = {
        "cop_full": prop(3, 5, full_glass, (1, 0)), "noon_dish": prop(7, 2, plate),
        "noon_pasta": prop(5, 3, pasta), "noon_sauce": prop(3, 3, sauce),
        "sauce_kan": prop(4, 5, can(False), (2, 0)), "sauce_kan_open": prop(6, 8, can(True), (2, 0)),
        "pasta_bottle": prop(4, 8, jar, (2, 0)), "hisyaku": prop(10, 3, dipper, (5, 0)),
        "ladle": prop(3, 10, ladle, (1, 0)), "dogdish": prop(7, 3, bowl), "dogfood_food": prop(5, 3, food),
        "kitchen_stove_open": prop(12, 8, stove_open, (6, 0)), "danboll_put": prop(10, 13, boxes),
        "door_myhouse_open": prop(10, 16, front_door, (5, 0)), "door_room_open": prop(12, 28, room_door, (6, 0)),
    }
    for i in range(3):  # the steam rises and curls
        c = Canvas(9, 12)
        for k in range(4):
            y = (k * 3 + i) % 12
            x = 4 + (1 if (k + i) % 2 else -1) * (k % 3)
            c.rect(x, y, x + 1, y, "#f0f4f8" if k % 2 else "#d8e0e8")
        out[f"yuge {i}"] = c.sprite((4, 0))
    return out


def hour_12_controllers():
    return {"yuge": {"speed": 1, "states": {
        "Default": {"frames": [[f"yuge {i}", 0.3] for i in range(3)], "loop": True}}}}


def hour_12():
    room = ROOM_FLOOR
    dish = sprite_object("dish", "noon_dish", (290, room + 1), -1, active=False)
    pasta = sprite_object("dishPasta", "noon_pasta", (0, 1), -1, active=False)
    pasta["children"] = [sprite_object("dishPastaSauce", "noon_sauce", (0, 2), 0, active=False)]
    dish["children"] = [pasta]
    can = sprite_object("sauceKan", "sauce_kan", (281, room + 1), -1)
    # Where the man puts the can down; not its child, so the reset puts each back on its own.
    opened = sprite_object("sauceKan_open", "sauce_kan_open", (357, 193), 0, active=False)
    steam = sprite_object("yuge", "yuge 0", (247, 203), -20, active=False,
                          extra=[{"type": "spriteAnimator", "fields": {"controller": "yuge"}}])
    # The dog's dish and its food are the farm's one pair (hour 6's), referred to by id.
    props = [
        sprite_object("pastaBottle", "pasta_bottle", (300, room + 1), -1), dish, can, opened, steam,
        sprite_object("hisyaku", "hisyaku", (250, 195), -1),
        sprite_object("ladle", "ladle", (286, 203), -21),
        # The kitchen stove's own open door (the cheese stove's is another object).
        sprite_object("kitchenStoveOpen", "kitchen_stove_open", (209, room + 2), -21, active=False),
        sprite_object("danboll12", "danboll", (354, GROUND), -50, active=False),
        sprite_object("danboll_put", "danboll_put", (487, room + 5), -20),
        sprite_object("door_myhouse_open", "door_myhouse_open", (333, GROUND + 9), -55, active=False),
        sprite_object("door_room_open", "door_room_open", (405, room), -26, active=False),
    ]
    scene = {"id": "_12", "name": "_12", "active": False, "children": props, "components": [{"type": "_12", "fields": {
        "bottle": "pastaBottle", "dish": "dish", "dishPasta": "dishPasta", "dishPastaSauce": "dishPastaSauce",
        "sauceKan": "sauceKan", "sauceKan_open": "sauceKan_open", "cop": "cop",
        "copSprites": ["table_cop", "cop_full"], "ladle": "ladle", "yuge": "yuge", "dogdish": "dogdish",
        "dogfood_food": "dogfood_food", "hisyaku": "hisyaku", "kamado_open": "kitchenStoveOpen",
        "danboll": "danboll12", "danboll_put": "danboll_put", "door_myhouse_open": "door_myhouse_open",
        "door_room_open": "door_room_open",
        # What the man takes comes back here; what a step shows, hides or moves is put back by the lists.
        "parent": "_12", "parentReturnObjects": ["pastaBottle", "dish", "sauceKan", "hisyaku", "danboll12"],
        "resetActiveFalseObjects": ["kitchenStoveOpen", "yuge", "dish", "dishPasta", "dishPastaSauce",
                                    "sauceKan_open", "danboll12", "door_myhouse_open", "door_room_open"],
        "resetActiveTrueObjects": ["danboll_put", "pastaBottle", "cop", "hisyaku", "sauceKan", "ladle",
                                   "dogdish", "dogfood_food"]}}]}
    return {"objects": [scene]}


# ---------------------------------------------------------------- the tedder (hour 14 and the cart dream)

TEDDER_W, TEDDER_PIVOT = 80, 34
TEDDER_PARK = 309
TEDDER_RAKE = 15  # the forks, where the hay flies from: ahead of the origin in the facing
TEDDER_FRAME, TEDDER_DARK, TEDDER_FORK = "#7a7f86", "#4a4e54", "#b8bcc2"
HAY, HAY_DARK = "#d8c060", "#a88a38"
MAN = {"skin": "#e0b090", "shirt": "#4a6a9a", "legs": "#5a4a3a", "hat": "#8a6a3a"}
ROBOT = {"skin": "#aab0b8", "shirt": "#8a9098", "legs": "#6a7078", "hat": "#5a6068"}


def seated(c, x, y, who, lean=0):
    """The man (or the robot) on the seat at (x, y): legs forward to the horse, hands on the reins."""
    p = ROBOT if who == "robot" else MAN
    c.rect(x, y, x + 5, y + 2, p["legs"])          # thighs
    c.rect(x + 5, y - 4, x + 6, y + 1, p["legs"])  # shins down to the footboard
    c.rect(x - 1 + lean, y + 3, x + 2 + lean, y + 9, p["shirt"])
    c.line((x + 2 + lean, y + 7), (x + 7, y + 5), p["shirt"])  # arms to the reins
    c.rect(x - 1 + lean, y + 10, x + 2 + lean, y + 13, p["skin"])
    c.rect(x - 2 + lean, y + 13, x + 3 + lean, y + 14, p["hat"])
    if who == "robot":
        c.rect(x + lean, y + 11, x + 2 + lean, y + 11, "#30c0e0")  # the visor


def climbing(c, x, y, who):
    """One foot on the step, a hand on the seat: getting on or off."""
    p = ROBOT if who == "robot" else MAN
    c.rect(x, y - 10, x + 1, y - 4, p["legs"])
    c.rect(x + 2, y - 7, x + 3, y - 1, p["legs"])
    c.rect(x - 1, y - 3, x + 3, y + 4, p["shirt"])
    c.line((x + 3, y + 2), (x + 6, y + 1), p["shirt"])
    c.rect(x, y + 5, x + 3, y + 8, p["skin"])
    c.rect(x - 1, y + 8, x + 4, y + 9, p["hat"])


def tedder_forks(c, x, lowered, turn):
    """The rotor of forks at x: down in the hay and turning, or raised for the road."""
    if lowered:
        for k in range(4):
            a = math.pi / 2 * k + (math.pi / 4 if turn % 2 else 0)
            c.line((x, 4), (x + 4 * math.cos(a), 4 + 3 * math.sin(a)), TEDDER_FORK)
        c.line((x, 4), (x - 3, 9), TEDDER_DARK)
    else:
        c.line((x - 3, 9), (x + 2, 12), TEDDER_DARK)
        for k in range(3):
            c.line((x + 2, 12), (x + 5, 10 + k), TEDDER_FORK)


def tedder_picture(kind, frame, who=None, lowered=True):
    c = Canvas(TEDDER_W, 34)
    walking = kind == "walk"
    lift = 1 - frame % 2 if walking else 0  # odd sprite numbers up a pixel
    px = TEDDER_PIVOT
    if kind in ("turn_1", "turn_2"):
        # The turn in two halves: the frame swings short while the horse comes round, then out again.
        step = frame if kind == "turn_1" else 1 - frame
        c.rect(px - 18 + 8 * step, 7, px + 8, 9, TEDDER_FRAME)
        tedder_forks(c, px + TEDDER_RAKE - 4 * step, False, frame)
        for wx in (px - 12 + 8 * step, px + 4):
            c.rect(wx - 2, 0, wx + 2, 5, TEDDER_DARK)
        horse = four_legged(*HORSE, 0, frame, False, horse=True) if step == 0 else None
        if horse:
            c.blit(horse, px + 20, 0)
        else:
            c.rect(px + 22, 4, px + 27, 15, HORSE[0])  # coming round towards us
            c.rect(px + 23, 15, px + 26, 19, HORSE[0])
    else:
        c.rect(px - 20, 6 + lift, px + 12, 9 + lift, TEDDER_FRAME)   # the frame
        c.rect(px - 8, 10 + lift, px - 2, 11 + lift, TEDDER_DARK)    # the seat
        c.line((px + 12, 8 + lift), (px + 22, 9), TEDDER_DARK)       # the shafts
        for wx in (px - 14, px + 2):
            for k in range(24):
                a = 2 * math.pi * k / 24
                c.set(wx + 4 * math.cos(a), 4 + 4 * math.sin(a), "#3a3a3a")
            c.set(wx, 4 + (frame % 2), TEDDER_FORK)
        tedder_forks(c, px + TEDDER_RAKE, lowered, frame)
        head = 1 if kind == "idle_empty" else 0  # parked: the horse grazes
        leg = frame if walking else None
        c.blit(four_legged(*HORSE, head, leg, False, horse=True), px + 20, lift)
        if who and kind in ("idle", "walk", "open"):
            seated(c, px - 7, 12 + lift, who, lean=frame if kind == "open" else 0)
        elif who and kind in ("risein", "getoff"):
            up = (frame == 1) == (kind == "risein")
            if up:
                seated(c, px - 7, 12, who)
            else:
                climbing(c, px - 12, 11, who)
    c.outline(RIM)
    return c.sprite((px, 0))


def tedder_states():
    """state -> (frames as (kind, frame, who, lowered), seconds a frame, loops)."""
    out = {
        "idle_empty": ([("idle_empty", 0, None, False)], 1, True),
        "idle": ([("idle", 0, None, True)], 1, True),
        "idle_close": ([("idle", 0, None, False)], 1, True),
        "turn_1": ([("turn_1", f, None, False) for f in (0, 1)], 0.75, False),
        "turn_2": ([("turn_2", f, None, False) for f in (0, 1)], 0.75, False),
    }
    for who, suffix in (("man", ""), ("robot", "_robot")):
        seat = "father" if who == "man" else "robot"
        out[f"idle_{seat}" if who == "man" else "idle_robot"] = ([("idle", 0, who, True)], 1, True)
        out["idle_father_close" if who == "man" else "idle_close_robot"] = ([("idle", 0, who, False)], 1, True)
        out["risein" + suffix] = ([("risein", f, who, True) for f in (0, 1)], 0.4, False)
        out["getoff" + suffix] = ([("getoff", f, who, True) for f in (0, 1)], 0.4, False)
        out["open" + suffix] = ([("open", 0, who, False), ("open", 1, who, True)], 0.5, False)
        out["walk" + suffix] = ([("walk", f, who, True) for f in (0, 1)], 0.3, True)
        out["walk_close" + suffix] = ([("walk", f, who, False) for f in (0, 1)], 0.3, True)
    return out


def tedder_numbers():
    """Sprite names "tedder N": each walking state starts on an odd number, so it bobs up there."""
    n, names = 1, {}
    for state, (frames, _, _) in tedder_states().items():
        if state.startswith("walk") and n % 2 == 0:
            n += 1
        names[state] = [f"tedder {n + i}" for i in range(len(frames))]
        n += len(frames)
    return names


def hay_row(variant):
    c = Canvas(34, 4)
    for x in range(34):
        h = 1 + (x * 7 + variant * 3) % 3
        for y in range(h):
            c.set(x, y, HAY if (x + y + variant) % 4 else HAY_DARK)
    c.outline(RIM)
    return c.sprite((17, 0))


def hay_clump(variant, height, spin):
    """One clump of a tumble, height pixels up; the sprite stands on the ground line."""
    c = Canvas(9, 22)
    y = 1 + height
    shapes = [[(0, 0, 5, 2)], [(1, 0, 4, 3)], [(0, 1, 6, 2), (2, 0, 3, 3)], [(0, 0, 3, 3), (3, 1, 6, 2)]]
    for x0, y0, x1, y1 in shapes[(variant + spin) % 4]:
        c.rect(1 + x0, y + y0, 1 + x1, y + y1, HAY)
    c.set(1 + (spin + variant) % 6, y + 1, HAY_DARK)
    c.outline(RIM)
    return c.sprite((4, 0))


# Each tumble: the heights of its frames (a different arc each).
CLUMP_ARCS = [(2, 7, 10, 7, 3, 0), (3, 9, 13, 11, 6, 1), (1, 5, 7, 5, 2, 0), (4, 11, 14, 9, 4, 0)]


def tedder_sprites():
    out = {}
    names = tedder_numbers()
    for state, (frames, _, _) in tedder_states().items():
        for name, (kind, f, who, lowered) in zip(names[state], frames):
            out[name] = tedder_picture(kind, f, who, lowered)
    for v in range(3):
        out[f"tedder_hay {v}"] = hay_row(v)
    for v, arc in enumerate(CLUMP_ARCS):
        for f, height in enumerate(arc):
            out[f"kusa_fry {v}{f}"] = hay_clump(v, height, f)
    return out


def tedder_controllers():
    names, states = tedder_numbers(), {}
    for state, (frames, seconds, loops) in tedder_states().items():
        states[state] = {"frames": [[n, seconds] for n in names[state]], "loop": loops}
    states["Default"] = states["idle_empty"]
    clump = {str(v): {"frames": [[f"kusa_fry {v}{f}", 0.1] for f in range(len(arc))], "loop": False}
             for v, arc in enumerate(CLUMP_ARCS)}
    clump["Default"] = {"frames": [["kusa_fry 00", 1]], "loop": False}
    return {"tedder": {"speed": 1, "states": states}, "kusa_fry": {"speed": 1, "states": clump}}


def tedder():
    # Parked in the yard, where every reset leaves it; the rake carries the point the hay flies from.
    machine = sprite_object("tedder", tedder_numbers()["idle_empty"][0], (TEDDER_PARK, GROUND), -30, extra=[
        {"type": "spriteAnimator", "fields": {"controller": "tedder", "startState": "idle_empty"}}])
    machine["children"] = [{"id": "tedderRake", "name": "tedderRake", "transform": {"position": [TEDDER_RAKE, 4]}}]
    # The hay turned over the field from -1100 to -700, and one flying clump, parked out of sight.
    rows = [sprite_object(f"tedderHay{i}", f"tedder_hay {i % 3}", (x, 0), 12)
            for i, x in enumerate(range(-1160, -630, 30))]
    field = sprite_object("tedderHayField", "tedder_hay 0", (0, GROUND), 12)
    field["children"] = rows
    clump = sprite_object("kusa_fry", "kusa_fry 00", (0, 1000), 14, extra=[
        {"type": "spriteAnimator", "fields": {"controller": "kusa_fry", "startState": "Default"}}])
    return {"templates": [field, clump], "objects": [machine]}


# ---------------------------------------------------------------- hour 14

def hour_14():
    scene = {"id": "_14", "name": "_14", "active": False, "components": [{"type": "_14", "fields": {
        "car": "tedder", "carAni": "tedder", "bouSet": "bouSet", "hosikusaPrefab": "tedderHayField",
        "kusa_fryPrefab": "kusa_fry", "usiGroup": "usiGroup", "niwaGroup": "niwaGroup",
        "turnPosition": "tedderRake",
        # The herd and the chickens go in again; the horse's post shows again by the reset itself.
        "resetActiveFalseObjects": ["usiGroup", "niwaGroup"]}}]}
    return {"objects": [scene]}


# Part name -> (sprites, controllers, part); each hour adds its own line.
PARTS = {
    "delivery": (delivery_sprites, delivery_controllers, delivery),
    "_12": (hour_12_sprites, hour_12_controllers, hour_12),
    "tedder": (tedder_sprites, tedder_controllers, tedder),
    "_14": (dict, dict, hour_14),
}


def main():
    write_parts(PARTS, "noon")


if __name__ == "__main__":
    main()
