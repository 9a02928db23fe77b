#!/usr/bin/env python3
"""Draws the morning hours' own props and writes those hours' parts of the farm scene.

Writes data/sprites/morning.json, data/animations/morning.json and one part of
data/scenes/farm/ per entry of PARTS: each hour (and the cheese kitchen's stove,
which hours 9 and 10 share) gives its sprites, its animation controllers and its
part. _7 is the milking: the barn door's two pictures, the milking machine with
its "Default" and "use" states, the herd and the flock by reference. _9 is the
first stage of cheese making: the paddle, two bottles, three churns and the step
at the pot.
Standard library only, in the style of tools/make_art.py:

    python3 tools/make_morning.py
"""
import json
from pathlib import Path

from make_art import Canvas, shade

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


CHEESE_STOVE_X = 650  # the world's cheese stove; its door and fire sit on its fire hole


def hour_9_sprites():
    # Leaning on the stove at its rest; turned a quarter, its handle comes to the
    # man's hand and the blade goes down into the pot.
    paddle = Canvas(18, 15)
    paddle.line((4, 3), (16, 13), "#8a5a30")  # the shaft
    paddle.rect(0, 0, 4, 3, "#b88a50")  # the blade
    paddle.outline(RIM)
    sprites = {"hera": paddle.sprite((13, 3))}
    for name, glass, label in (("bottle_nyusan", "#f0f0e8", "#60a0d0"), ("bottle_rennet", "#a86a3a", "#e0d0a0")):
        b = Canvas(4, 8)
        b.rect(0, 0, 3, 4, glass)  # the body
        b.rect(1, 5, 2, 7, glass)  # the neck
        b.rect(0, 2, 3, 3, label)
        b.outline(RIM)
        sprites[name] = b.sprite((2, 0))
    tank = Canvas(9, 12)
    tank.rect(1, 0, 7, 8, "#c8ccd0")  # the churn
    tank.rect(2, 9, 6, 9, "#a8acb0")  # its shoulder
    tank.rect(3, 10, 5, 11, "#e0e4e8")  # the lid
    tank.rect(1, 6, 7, 6, "#a0a4a8")
    tank.set(0, 7, "#707478")  # the handles
    tank.set(8, 7, "#707478")
    tank.outline(RIM)
    sprites["milk_tank"] = tank.sprite((4, 0))
    step = Canvas(10, 7)
    step.rect(0, 0, 9, 5, "#8a5a30")
    step.rect(0, 5, 9, 5, "#b07a44")  # the tread he stands on
    step.rect(1, 1, 8, 3, "#6a4020")
    step.outline(RIM)
    sprites["kaidan_step"] = step.sprite((5, 0))
    return sprites


def hour_9_controllers():
    return {}  # the cheese props have no states: the man carries, turns and places them


def hour_9():
    # The cheese kitchen's props, where the man takes them from and puts them back
    # (the middle churn in front), so "loop" finds them as the opening leaves them.
    tanks = [sprite_object(f"milkTank{i}", "milk_tank", (645 + 2 * i, BARN_FLOOR), -4 if i == 1 else -5)
             for i in range(3)]
    props = {"id": "cheeseProps", "name": "cheeseProps", "children": [
        sprite_object("kaidanStep", "kaidan_step", (631, BARN_FLOOR), -3),
        sprite_object("hera", "hera", (637, 186), -5),
        sprite_object("bottleNyusan", "bottle_nyusan", (657, 194), -5),
        sprite_object("bottleRennet", "bottle_rennet", (662, 194), -5),
    ] + tanks}
    moved = [t["id"] for t in tanks] + ["bottleNyusan", "bottleRennet", "hera"]
    scene = {"id": "_9", "name": "_9", "active": False, "components": [{"type": "_9", "fields": {
        "kamado_open": "kamado_open", "fire": "kamado_fire", "hera": "hera",
        "bottle_nyusan": "bottleNyusan", "bottle_rennet": "bottleRennet", "milkTanks": [t["id"] for t in tanks],
        "parent": "cheeseProps", "parentReturnObjects": moved,
        "resetActiveTrueObjects": moved, "resetActiveFalseObjects": ["kamado_open", "kamado_fire"]}}]}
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
        sprite_object("kamado_open", "kamado_open", (CHEESE_STOVE_X, BARN_FLOOR + 2), -6, active=False),
        sprite_object("kamado_fire", "kamado_fire", (CHEESE_STOVE_X, BARN_FLOOR + 3), -5, active=False)]}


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
    "_9": (hour_9_sprites, hour_9_controllers, hour_9),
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
