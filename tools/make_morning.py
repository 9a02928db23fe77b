#!/usr/bin/env python3
"""Draws the morning hours' own props and writes those hours' parts of the farm scene.

Writes data/sprites/morning.json, data/animations/morning.json and one part of
data/scenes/farm/ per entry of PARTS: each hour (and the cheese kitchen's stove,
which hours 9 and 10 share) gives its sprites, its animation controllers and its
part. _7 is the milking: the barn door's two pictures, the milking machine with
its "Default" and "use" states, the herd and the flock by reference. The cart is
the one horse and cart that hours 8, 11 and 15 drive, parked on the gravel by
the house.
Standard library only, in the style of tools/make_art.py:

    python3 tools/make_morning.py
"""
import json
import math
from pathlib import Path

from make_animals import HORSE, four_legged
from make_art import Canvas, shade, sprite_object

ROOT = Path(__file__).resolve().parent.parent
RIM = "#2a1a0e"
BARN_FLOOR = 182


def barn_door(open_):
    c = Canvas(20, 30)
    if open_:
        c.rect(1, 0, 18, 28, "#1e1a14")  # the dark doorway
        c.rect(2, 0, 17, 3, "#6a8a4a")  # the yard's grass beyond
        c.rect(0, 0, 1, 29, "#7a4a24")
    else:
        for x in range(0, 20, 4):
            c.rect(x, 0, x + 3, 28, shade("#8a5a30", 1 if x % 8 else 0.9))
        c.line((1, 2), (18, 26), "#6a4020", width=2)  # the brace
    c.frame(0, 0, 19, 29, RIM)
    return c.sprite((10, 0))


def milk_machine(attached):
    c = Canvas(16, 16)
    c.rect(3, 4, 12, 12, "#c8ccd0")  # the tank
    c.rect(4, 12, 11, 13, "#a0a4a8")
    c.rect(6, 14, 9, 14, "#707478")  # the lid's knob
    c.line((12, 10), (15, 14), "#505050")  # the handle
    for x in (4, 11):
        c.rect(x - 1, 0, x + 1, 2, "#303030")  # wheels
    if attached:
        c.line((3, 7), (0, 3), "#e0d0a0")  # the hoses to the cow
        c.line((3, 6), (0, 1), "#e0d0a0")
    c.outline(RIM)
    return c.sprite((8, 0))


def hour_7_sprites():
    return {"barn_door_open": barn_door(True), "barn_door_closed": barn_door(False),
            "milk_machine 0": milk_machine(False), "milk_machine 1": milk_machine(True)}


def hour_7_controllers():
    return {"milk_machine": {"speed": 1, "states": {
        "Default": {"frames": [["milk_machine 0", 1]], "loop": True},
        "use": {"frames": [["milk_machine 1", 1]], "loop": True}}}}


def hour_7():
    machine = sprite_object("milkMachine", "milk_machine 0", (67, BARN_FLOOR), 3,
                            extra=[{"type": "spriteAnimator", "fields": {"controller": "milk_machine"}}])
    props = {"id": "milkingProps", "name": "milkingProps", "children": [
        sprite_object("barnDoorOpen", "barn_door_open", (155, BARN_FLOOR), -40, active=False),
        sprite_object("barnDoorClose", "barn_door_closed", (155, BARN_FLOOR), -40),
        {"id": "barnLeftExit", "name": "barnLeftExit", "active": False, "transform": {"position": [-262, BARN_FLOOR]}},
        machine,
    ]}
    scene = {"id": "_7", "name": "_7", "active": False, "components": [{"type": "_7", "fields": {
        "restartLoop": False,
        "doorOpen": "barnDoorOpen", "doorClose": "barnDoorClose", "milkMachine": "milkMachine",
        "usiGroup": "usiGroup", "niwaGroup": "niwaGroup", "leftExit": "barnLeftExit",
        # The machine comes off the man, shows again and goes back to its place; the animals go away.
        "parent": "milkingProps", "parentReturnObjects": ["milkMachine"],
        "resetActiveTrueObjects": ["milkMachine"], "resetActiveFalseObjects": ["usiGroup", "niwaGroup"]}}]}
    return {"objects": [scene, props]}


def stove_sprites():
    door = Canvas(12, 10)
    door.rect(0, 0, 11, 9, "#1a1410")  # the open firebox
    door.rect(11, 0, 11, 9, "#5a5a5a")  # the door swung open
    door.outline(RIM)
    fire = Canvas(8, 7)
    for x, h, colour in ((1, 4, "#e04010"), (3, 6, "#f08020"), (5, 5, "#f0c040"), (6, 3, "#e04010")):
        fire.rect(x, 0, x, h, colour)
    return {"kamado_open": door.sprite((6, 0)), "kamado_fire": fire.sprite((4, 0))}


def stove():
    # The stove under the cheese pot: its open door and the fire, both hidden until an hour opens it.
    return {"objects": [
        sprite_object("kamado_open", "kamado_open", (650, BARN_FLOOR + 2), -6, active=False),
        sprite_object("kamado_fire", "kamado_fire", (650, BARN_FLOOR + 3), -5, active=False)]}


def table_sprites():
    glass = Canvas(3, 5)
    glass.rect(0, 0, 2, 4, "#b8d8e8")
    glass.rect(1, 0, 1, 2, "#e8f0f0")  # the water
    cup = Canvas(5, 4)
    cup.rect(0, 0, 3, 3, "#f0ece0")
    cup.set(4, 1, "#f0ece0")  # the handle
    cup.set(4, 2, "#f0ece0")
    cup.outline(RIM)
    return {"table_cop": glass.sprite((1, 0)), "table_cup": cup.sprite((2, 0))}


def table():
    # The glass and the cup on the living-room table: hours and dreams hide or move them, one object each.
    return {"objects": [sprite_object("cop", "table_cop", (352, 193), -2),
                        sprite_object("cup", "table_cup", (337, 193), -2)]}


# The horse and cart: the bed behind (left of the pivot), the horse in the shafts ahead.
CART_W, CART_PIVOT = 70, 38
CART_WOOD, CART_DARK, STRAW = "#9a6a3a", "#6a4424", "#d8c070"


def cart_wheel(c, cx, cy, turn):
    """A spoked wheel of radius 5; the spokes stand square or slanted by turn, so it rolls."""
    for k in range(32):
        a = 2 * math.pi * k / 32
        c.set(cx + 5 * math.cos(a), cy + 5 * math.sin(a), "#4a3018")
    for k in range(4):
        a = math.pi / 2 * k + (math.pi / 4 if turn % 2 else 0)
        c.line((cx, cy), (cx + 4 * math.cos(a), cy + 4 * math.sin(a)), CART_DARK)
    c.set(cx, cy, "#303030")


def cart_bed(c, x0, x1, lift, loaded, turn):
    """The bed from x0 to x1 on one wheel; lift bobs it by a pixel."""
    c.rect(x0, 6 + lift, x1, 12 + lift, CART_WOOD)
    for x in range(x0 + 3, x1, 6):
        c.rect(x, 7 + lift, x, 11 + lift, CART_DARK)  # the planks' joints
    c.rect(x0, 12 + lift, x1, 12 + lift, shade(CART_WOOD, 1.2))  # the rim
    if loaded:
        for x in range(x0 + 1, x1):
            c.set(x, 13 + lift + (x % 3 == 0), STRAW)  # a layer of straw
    cart_wheel(c, (x0 + x1) // 2, 5, turn)  # in front of the bed


def horse_front(lift):
    """The horse coming round towards us: a narrow body, the head over the chest."""
    h = Canvas(10, 18)
    body, dark = HORSE[0], "#3a2410"
    h.rect(2, 4 + lift, 7, 11 + lift, body)
    for x in (3, 6):
        h.line((x, 3 + lift), (x, 0), dark)
    h.rect(3, 11 + lift, 6, 16 + lift, body)  # the head, seen from the front
    h.set(3, 14 + lift, "#2a1a0e")
    h.set(6, 14 + lift, "#2a1a0e")
    h.rect(4, 16 + lift, 5, 17 + lift, dark)  # the forelock
    return h


def cart_picture(kind, frame):
    c = Canvas(CART_W, 30)
    lift = 1 - frame % 2 if kind in ("walk", "walk_back") else 0  # odd sprite numbers up
    if kind in ("idle", "idle_empty", "walk", "walk_back"):
        cart_bed(c, 2, 36, lift, kind == "idle", frame)
        c.line((36, 9 + lift), (45, 10), CART_DARK)  # the shafts
        head = 1 if kind == "walk_back" else 0  # backing: the head down, pushing
        leg = None if kind.startswith("idle") else (frame if kind == "walk" else 1 - frame)
        c.blit(four_legged(*HORSE, head, leg, False, horse=True), 40, lift if kind == "walk" else 0)
    else:
        # The turn in two halves: the bed swings short while the horse comes round, then out again.
        half = 0 if kind == "turn_1" else 1
        step = frame if half == 0 else 1 - frame
        x0 = 12 + 8 * step
        cart_bed(c, x0, 36 - 4 * step, 0, False, frame)
        c.line((36 - 4 * step, 9), (44, 9 + 2 * step), CART_DARK)
        if step == 0:
            c.blit(four_legged(*HORSE, 0, 0, False, horse=True), 40, 0)
        else:
            c.blit(horse_front(0), 42, 0)
    c.outline(RIM)
    return c.sprite((CART_PIVOT, 0))


CART_STATES = [  # state, frames, seconds a frame, loops
    ("idle", 1, 1, True), ("idle_empty", 1, 1, True), ("walk", 2, 0.3, True), ("walk_back", 2, 0.3, True),
    ("turn_1", 2, 0.75, False), ("turn_2", 2, 0.75, False)]


def cart_sprites():
    # Sprites "cart N": walking frames alternate odd (the bed up a pixel) and even.
    out, n = {}, 1
    for state, frames, _, _ in CART_STATES:
        for f in range(frames):
            out[f"cart {n}"] = cart_picture(state, f)
            n += 1
    return out


def cart_controllers():
    states, n = {}, 1
    for state, frames, seconds, loops in CART_STATES:
        states[state] = {"frames": [[f"cart {n + f}", seconds] for f in range(frames)], "loop": loops}
        n += frames
    states["Default"] = states["idle_empty"]
    return {"cart": {"speed": 1, "states": states}}


def cart():
    # Parked on the gravel by the house, where every reset leaves it.
    return {"objects": [sprite_object("cart", "cart 2", (208, -34), -30, extra=[
        {"type": "spriteAnimator", "fields": {"controller": "cart", "startState": "idle_empty"}}])]}


# Part name -> (sprites, controllers, part); each hour adds its own line.
PARTS = {
    "stove": (stove_sprites, dict, stove),
    "table": (table_sprites, dict, table),
    "_7": (hour_7_sprites, hour_7_controllers, hour_7),
    "cart": (cart_sprites, cart_controllers, cart),
}


def main():
    sprites, controllers = {}, {}
    for name, (make_sprites, make_controllers, part) in PARTS.items():
        sprites.update(make_sprites())
        controllers.update(make_controllers())
        (ROOT / f"data/scenes/farm/{name}.json").write_text(json.dumps(part(), indent=2) + "\n")
    (ROOT / "data/sprites/morning.json").write_text(json.dumps({"sprites": sprites}, indent=1) + "\n")
    (ROOT / "data/animations/morning.json").write_text(json.dumps({"controllers": controllers}, indent=1) + "\n")


if __name__ == "__main__":
    main()
