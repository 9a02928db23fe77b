#!/usr/bin/env python3
"""Draws the morning hours' own props and writes those hours' parts of the farm scene.

Writes data/sprites/morning.json, data/animations/morning.json and one part of
data/scenes/farm/ per entry of PARTS: each hour (and the cheese kitchen's stove,
which hours 9 and 10 share) gives its sprites, its animation controllers and its
part. _7 is the milking: the barn door's two pictures, the milking machine with
its "Default" and "use" states, the herd and the flock by reference.
Standard library only, in the style of tools/make_art.py:

    python3 tools/make_morning.py
"""
import json
from pathlib import Path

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


# Part name -> (sprites, controllers, part); each hour adds its own line.
PARTS = {
    "stove": (stove_sprites, dict, stove),
    "table": (table_sprites, dict, table),
    "_7": (hour_7_sprites, hour_7_controllers, hour_7),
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
