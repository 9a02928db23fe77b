#!/usr/bin/env python3
"""Draws the morning hours' own props and writes those hours' parts of the farm scene.

Writes data/sprites/morning.json, data/animations/morning.json and one part of
data/scenes/farm/ per entry of PARTS: each hour (and the cheese kitchen's stove,
which hours 9 and 10 share) gives its sprites, its animation controllers and its
part. _5 is the waking and the hay: the three open doors (the room's, the barn's from
outside, the house's from outside), the room light's colour, the lantern, the hay, the
animals and the table's glass and cup by reference. _7 is the milking: the barn door's two pictures, the milking machine with
its "Default" and "use" states, the herd and the flock by reference.
Standard library only, in the style of tools/make_art.py:

    python3 tools/make_morning.py
"""
import json
from pathlib import Path

from make_art import Canvas, shade

ROOT = Path(__file__).resolve().parent.parent
RIM = "#2a1a0e"
BARN_FLOOR = 182


def room_door_open():
    # The bedroom door swung into the room: the dark doorway and the leaf seen edge-on.
    c = Canvas(16, 30)
    c.rect(0, 0, 15, 29, "#5a3a1e")
    c.rect(2, 0, 13, 27, "#2a2018")
    c.rect(3, 0, 12, 2, "#6a5a44")  # the bedroom's floor beyond
    c.rect(13, 0, 15, 27, "#8a5a30")
    c.rect(14, 12, 15, 13, "#d0b060")  # the knob
    return c.sprite((8, 0))


def house_door_open():
    # The porch door from outside, open into the dark hall.
    c = Canvas(15, 22)
    c.rect(0, 0, 11, 21, "#8a5a30")
    c.rect(1, 0, 10, 20, "#1e1812")
    c.rect(2, 0, 9, 1, "#5a4a36")
    c.rect(11, 0, 14, 20, "#6e4826")  # the leaf swung out
    c.set(13, 10, "#d0b060")
    return c.sprite((6, 0))


def big_door_open():
    # The barn's big door from outside, both leaves swung back against the boards.
    c = Canvas(28, 36)
    c.rect(4, 0, 23, 34, "#f0e8d8")
    c.rect(5, 0, 22, 33, "#1e1a14")
    c.rect(6, 0, 21, 2, "#6a5a3a")  # straw on the floor inside
    for x0 in (0, 24):
        c.rect(x0, 0, x0 + 3, 33, "#a83a2a")
        c.line((x0, 0), (x0 + 3, 33), "#f0e8d8")
    c.outline(RIM)
    return c.sprite((4, 0))


def hour_5_sprites():
    return {"room_door_open": room_door_open(), "house_door_open": house_door_open(),
            "barn_big_door_open": big_door_open()}


def hour_5():
    def door(id_, sprite, position, order, extra=None):
        return sprite_object(id_, sprite, position, order, active=False, extra=extra)

    doors = {"id": "wakingProps", "name": "wakingProps", "children": [
        # The room's door takes the hour's colour when it opens, as the room around it.
        door("roomDoorOpen", "room_door_open", (405, BARN_FLOOR), -26,
             extra=[{"type": "colorStatus", "fields": {"startTimeZoneColorChange": True}}]),
        door("houseDoorOpen", "house_door_open", (333, -25), -55),
        door("barnDoorOpenOutside", "barn_big_door_open", (146, -34), -55),
    ]}
    bundles = [f"hosikusa{i}" for i in range(4)]
    scene = {"id": "_5", "name": "_5", "active": False, "components": [{"type": "_5", "fields": {
        "doorOpen_room": "roomDoorOpen", "doorOpen_farm": "barnDoorOpenOutside", "doorOpen_myhouse": "houseDoorOpen",
        "lantern": "lantern", "usiGroup": "usiGroup", "uma": "uma", "niwaGroup": "niwaGroup",
        "hosikusas": bundles, "roomLightColor": [1, 0.95, 0.84, 1], "cop": "cop", "cup": "cup",
        # The doors shut and the hay goes away again, the lantern back on its hook; the animals
        # leave the barn, the table gets its glass and cup back.
        "resetActiveFalseObjects": ["roomDoorOpen", "houseDoorOpen", "barnDoorOpenOutside"] + bundles
        + ["usiGroup", "uma", "niwaGroup"],
        "resetActiveTrueObjects": ["lantern", "cop", "cup"]}}]}
    return {"objects": [scene, doors]}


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


def sprite_object(id_, sprite, position, order, active=None, extra=None):
    # Tagged with the world's layer, so the hour's colour reaches the props too.
    o = {"id": id_, "name": id_, "tag": "Back_World", "transform": {"position": list(position)},
         "components": [{"type": "spriteRenderer", "fields": {"spriteName": sprite, "sortingOrder": order}}]
         + (extra or [])}
    if active is not None:
        o["active"] = active
    return o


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
    "_5": (hour_5_sprites, dict, hour_5),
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
