#!/usr/bin/env python3
"""Draws the morning hours' own props and writes those hours' parts of the farm scene.

Writes data/sprites/morning.json, data/animations/morning.json and one part of
data/scenes/farm/ per entry of PARTS: each hour (and the cheese kitchen's stove,
which hours 9 and 10 share) gives its sprites, its animation controllers and its
part. _7 is the milking: the barn door's two pictures, the milking machine with
its "Default" and "use" states, the herd and the flock by reference.
_6 is the coffee and the breakfast: the counter's props under one parent at
(388, 215), the dripper's eight states, the fridge, the steam, the dog's dish
and food, the table's cup and glass by reference.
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


# ---- hour 6: the coffee at the counter and the breakfast at the table
KITCHEN = (388, 215)  # the counter props' parent: "run" sets their places relative to it
COUNTER_TOP, TABLE_TOP = 195, 193


def dripper(state):
    """The dripper on its glass pot: the filter cone on top until it is cut off, the pot filling."""
    fill = {"Default": 0, "connect_coffee_empty": 0, "drip_0": 1, "drip_1": 2, "drip_2": 3,
            "connect_coffee_coffee": 4, "cut_coffee": 4, "cut_empty": 0}[state]
    c = Canvas(7, 11)
    c.rect(0, 0, 6, 5, "#d8e8ec")  # the pot's glass
    c.rect(1, 1, 5, 4, "#eef6f8")
    if fill:
        c.rect(1, 1, 5, fill, "#4a2a14")  # the coffee rising
    if state not in ("cut_coffee", "cut_empty"):
        c.rect(0, 6, 6, 6, "#e8e0d0")  # the cone's rim
        c.rect(1, 7, 5, 9, "#e8e0d0")
        if state != "Default":
            c.rect(2, 8, 4, 9, "#6a4020")  # ground coffee in the filter
        if state.startswith("drip"):
            c.set(3, 10, "#c0e0f0")  # water poured in
            c.set(3, 5, "#4a2a14")  # a drop falling
    c.outline(RIM)
    return c.sprite((3, 0))


def hour_6_sprites():
    S = {}
    jar = Canvas(4, 6)
    jar.rect(0, 0, 3, 4, "#c8dce0")
    jar.rect(1, 1, 2, 3, "#5a3418")  # the beans
    jar.rect(0, 5, 3, 5, "#8a5a30")  # the lid
    jar.outline(RIM)
    S["h6_bottle"] = jar.sprite((2, 0))
    kettle = Canvas(8, 6)
    kettle.rect(1, 0, 5, 3, "#b8b8c0")
    kettle.rect(2, 4, 4, 4, "#909098")
    kettle.line((6, 1), (7, 4), "#b8b8c0")  # the thin spout
    kettle.line((0, 1), (0, 3), "#505058")  # the handle
    kettle.outline(RIM)
    S["h6_kettle"] = kettle.sprite((3, 0))
    mill = Canvas(5, 8)
    mill.rect(0, 0, 4, 3, "#8a5a30")
    mill.rect(1, 4, 3, 4, "#a0a0a8")
    mill.line((2, 5), (2, 6), "#505058")
    mill.line((2, 7), (4, 7), "#505058")  # the crank
    S["h6_mill"] = mill.sprite((2, 0))
    for state in ("Default", "connect_coffee_empty", "drip_0", "drip_1", "drip_2",
                  "connect_coffee_coffee", "cut_coffee", "cut_empty"):
        S["h6_dripper " + state] = dripper(state)
    dish = Canvas(6, 2)
    dish.rect(0, 0, 5, 0, "#e8e8e0")
    dish.rect(0, 1, 0, 1, "#e8e8e0")
    dish.rect(5, 1, 5, 1, "#e8e8e0")
    S["h6_dish"] = dish.sprite((3, 0))
    bread = Canvas(4, 2)
    bread.rect(0, 0, 3, 1, "#d8a050")
    bread.rect(1, 1, 2, 1, "#f0d090")
    S["h6_bread"] = bread.sprite((2, -1))
    cream = Canvas(3, 4)
    cream.rect(0, 0, 2, 2, "#f8f4e8")
    cream.rect(0, 3, 2, 3, "#4070c0")  # the lid
    cream.outline(RIM)
    S["h6_cream"] = cream.sprite((1, 0))
    basket = Canvas(7, 3)
    for x in range(7):
        basket.rect(x, 0, x, 2, shade("#b08040", 1 if x % 2 else 0.85))
    basket.set(2, 3 - 1, "#d8a050")
    S["h6_kago"] = basket.sprite((3, 0))
    cloth = Canvas(7, 2)
    cloth.rect(0, 0, 6, 1, "#d04040")
    for x in range(0, 7, 2):
        cloth.set(x, 1, "#f0f0f0")  # the check
    S["h6_kagonuno"] = cloth.sprite((3, -2))
    fridge = Canvas(24, 34)  # the door swung out to the right, the shelves lit inside
    fridge.rect(0, 0, 13, 33, "#c8d0d4")
    fridge.rect(1, 1, 12, 32, "#f4f8f0")
    for y in (8, 16, 25):
        fridge.rect(1, y, 12, y, "#b8c0c4")
    fridge.rect(3, 17, 5, 20, "#e0c040")
    fridge.rect(8, 9, 10, 12, "#c04040")
    fridge.rect(14, 0, 17, 33, "#e8ecee")
    fridge.frame(14, 0, 17, 33, "#a8b0b4")
    S["h6_reizouko_open"] = fridge.sprite((7, 0))
    steam = Canvas(5, 8)
    for x, y in ((1, 0), (2, 1), (1, 2), (2, 3), (3, 4), (2, 5), (3, 6), (3, 7)):
        steam.set(x, y, "#f0f4f8")
    steam.set(4, 2, "#e0e8f0")
    S["h6_yuge"] = steam.sprite((2, 0))
    ladle = Canvas(7, 3)
    ladle.line((0, 2), (4, 2), "#808088")
    ladle.rect(4, 0, 6, 2, "#a0a0a8")
    S["h6_hisyaku"] = ladle.sprite((3, 0))
    can = Canvas(3, 4)
    can.rect(0, 0, 2, 3, "#c05030")
    can.rect(0, 2, 2, 2, "#f0d040")  # the label
    can.outline(RIM)
    S["h6_dogfood_kan"] = can.sprite((1, 0))
    lid = Canvas(4, 2)
    lid.rect(0, 0, 2, 0, "#a0a0a8")
    lid.set(3, 1, "#a0a0a8")  # the lid bent up
    S["h6_dogfood_kan_open"] = lid.sprite((1, -4))
    bowl = Canvas(7, 3)
    bowl.rect(0, 0, 6, 1, "#3060b0")
    bowl.rect(1, 2, 5, 2, "#3060b0")
    bowl.outline(RIM)
    S["h6_dogdish"] = bowl.sprite((3, 0))
    food = Canvas(5, 1)
    food.rect(0, 0, 4, 0, "#8a5030")
    S["h6_dogfood_food"] = food.sprite((2, -3))
    return S


def hour_6_controllers():
    states = ("Default", "connect_coffee_empty", "drip_0", "drip_1", "drip_2",
              "connect_coffee_coffee", "cut_coffee", "cut_empty")
    return {"h6_dripper": {"speed": 1, "states": {
        s: {"frames": [["h6_dripper " + s, 1]], "loop": True} for s in states}}}


def hour_6():
    def prop(id_, sprite, at, order, active=None, extra=None, children=None):
        # Children of the counter's parent, placed by their world place.
        o = sprite_object(id_, sprite, (at[0] - KITCHEN[0], at[1] - KITCHEN[1]), order, active, extra)
        if children:
            o["children"] = children
        return o

    def child(id_, sprite, order, active=None):
        return sprite_object(id_, sprite, (0, 0), order, active)

    props = {"id": "kitchenProps", "name": "kitchenProps", "transform": {"position": list(KITCHEN)}, "children": [
        prop("h6_bottle", "h6_bottle", (270, COUNTER_TOP), -1),
        prop("h6_kettle", "h6_kettle", (244, COUNTER_TOP + 1), -1),
        prop("h6_mill", "h6_mill", (283, COUNTER_TOP), -1),
        prop("h6_dripper", "h6_dripper Default", (292, COUNTER_TOP), -1,
             extra=[{"type": "spriteAnimator", "fields": {"controller": "h6_dripper"}}]),
        prop("h6_hisyaku", "h6_hisyaku", (258, COUNTER_TOP), -1),
        prop("h6_yuge", "h6_yuge", (234, COUNTER_TOP + 8), -1, active=False),
        prop("h6_reizouko_open", "h6_reizouko_open", (322, BARN_FLOOR), -21, active=False),
        prop("h6_cream", "h6_cream", (321, 199), -20, active=False),
        prop("h6_dish", "h6_dish", (289, 190), -1, active=False,
             children=[child("h6_dishPan", "h6_bread", 0, active=False)]),
        prop("h6_kago", "h6_kago", (348, TABLE_TOP), -2, children=[child("h6_kagonuno", "h6_kagonuno", -1)]),
        prop("dogdish", "h6_dogdish", (327, BARN_FLOOR), 7,
             children=[child("dogfood_food", "h6_dogfood_food", 8, active=False)]),
        prop("h6_dogfood_kan", "h6_dogfood_kan", (272, BARN_FLOOR), -1,
             children=[child("h6_dogfood_kan_open", "h6_dogfood_kan_open", 0, active=False)]),
    ]}
    moved = ["h6_bottle", "h6_kettle", "h6_mill", "h6_dripper", "h6_hisyaku", "cup", "h6_dish", "h6_cream",
             "dogdish", "h6_dogfood_kan"]
    scene = {"id": "_6", "name": "_6", "active": False, "components": [{"type": "_6", "fields": {
        "bottle": "h6_bottle", "kettle": "h6_kettle", "mill": "h6_mill", "cup": "cup", "dish": "h6_dish",
        "dishPan": "h6_dishPan", "cream": "h6_cream", "kago": "h6_kago", "kagonuno": "h6_kagonuno",
        "dripper": "h6_dripper", "reizouko_open": "h6_reizouko_open", "yuge": "h6_yuge",
        "hisyaku": "h6_hisyaku", "dogfood_kan": "h6_dogfood_kan", "dogfood_kan_open": "h6_dogfood_kan_open",
        "dogfood_food": "dogfood_food", "dogdish": "dogdish", "cop": "cop",
        # What the man carries comes back under the counter's parent; what a step shows or hides,
        # and every moved prop, goes back to its place. The table's glass shows again.
        "parent": "kitchenProps", "parentReturnObjects": moved,
        "resetActiveFalseObjects": ["h6_yuge", "h6_dish", "h6_dishPan", "h6_cream", "h6_reizouko_open",
                                    "dogfood_food", "h6_dogfood_kan_open"],
        "resetActiveTrueObjects": ["h6_bottle", "h6_kettle", "h6_mill", "h6_dripper", "h6_hisyaku", "cup", "cop",
                                   "h6_kago", "h6_kagonuno", "dogdish", "h6_dogfood_kan"]}}]}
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
    "_6": (hour_6_sprites, hour_6_controllers, hour_6),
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
