#!/usr/bin/env python3
"""Draws the morning hours' own props and writes those hours' parts of the farm scene.

Writes data/sprites/morning.json, data/animations/morning.json and one part of
data/scenes/farm/ per entry of PARTS: each hour, and each prop that several
scenes share (the cheese kitchen's stove, the table's glass and cup, the one
horse and cart), gives its sprites, its animation controllers and its part.
Standard library only, in the style of tools/make_art.py:

    python3 tools/make_morning.py
"""
import json
import math
from pathlib import Path

from make_animals import HORSE, four_legged
from make_art import Canvas, shade, sprite_object, write_parts
from make_world import CHEESE_STOVE_X  # the stove's door and fire sit on its fire hole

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




# ---- hour 8: the dung heap, the loads on the cart and the shovel
DUNG, DUNG_DARK = "#6a4a24", "#4a3014"
DUNG_DOOR_X = 22  # the dung door, 13..31


def dung_heap():
    # A long low heap along the barn's back wall, where the man digs from -190 to -80.
    c = Canvas(124, 12)
    for x in range(124):
        h = int(10 * math.sin(math.pi * x / 123) ** 0.6)
        c.rect(x, 0, x, h, DUNG if (x * 7) % 5 else DUNG_DARK)
    for x in range(4, 120, 9):
        c.set(x, 2 + x % 5, STRAW)
    c.outline(RIM)
    return c.sprite((62, 0))


def dung_load(loose):
    # One shovelful: on the shovel's blade a small lump, on the cart a heap of the bed's width.
    w = 5 if loose else 4
    c = Canvas(w, 4)
    c.rect(0, 0, w - 1, 1, DUNG)
    c.rect(1, 2, w - 2, 3, DUNG_DARK if loose else DUNG)
    c.set(1, 1, STRAW)
    c.outline(RIM)
    return c.sprite((w // 2, 0))


def shovel(resting):
    # Upright by the door while it rests; held, the blade points down to where he digs.
    c = Canvas(4, 16) if resting else Canvas(16, 4)
    if resting:
        c.rect(1, 5, 2, 15, "#8a5a30")
        c.rect(0, 0, 3, 4, "#a0a8b0")
    else:
        c.rect(5, 1, 15, 2, "#8a5a30")
        c.rect(0, 0, 4, 3, "#a0a8b0")
    c.outline(RIM)
    return c.sprite((2, 0) if resting else (8, 1))


def stake_set():
    # The stakes marking the field's corner, taken up while the dung is spread.
    c = Canvas(12, 14)
    for x in (1, 6, 10):
        c.rect(x, 0, x, 12 - x % 3, "#b08050")
    c.line((1, 9), (10, 9), "#e8e0d0")
    c.outline(RIM)
    return c.sprite((6, 0))


def dung_door(open_, outside):
    c = Canvas(18, 24)
    if open_:
        c.rect(1, 0, 16, 22, "#1e1a14")
        c.rect(2, 0, 15, 2, "#6a8a4a" if not outside else "#6a5a3a")  # what lies beyond
    else:
        for x in range(0, 18, 3):
            c.rect(x, 0, x + 2, 22, shade("#5a3a1e", 1 if x % 6 else 0.85))
    c.frame(0, 0, 17, 23, RIM)
    return c.sprite((9, 0))


def hour_8_sprites():
    return {"dung_heap": dung_heap(), "dung_load": dung_load(False), "dung_hun": dung_load(True),
            "scop": shovel(False), "scop_sleep": shovel(True), "bou_set": stake_set(),
            "dung_door_open": dung_door(True, False), "dung_door_closed": dung_door(False, False),
            "dung_door_outside": dung_door(True, True)}


def hour_8():
    # The loads ride on the cart's bed, hidden until thrown in; the flies come from the
    # animals' part and the cart from its own.
    loads = [sprite_object(f"hun{i}", "dung_load", (-34 + 3 * i, 12), 1 + i % 2, active=False) for i in range(12)]
    on_cart = {"id": "dungLoads", "name": "dungLoads", "parent": "cart", "children": loads}
    props = {"id": "dungProps", "name": "dungProps", "children": [
        sprite_object("dungHeap", "dung_heap", (-135, BARN_FLOOR), -8),
        sprite_object("dungDoorOpen", "dung_door_open", (DUNG_DOOR_X, BARN_FLOOR), -40, active=False),
        sprite_object("dungDoorClose", "dung_door_closed", (DUNG_DOOR_X, BARN_FLOOR), -40),
        sprite_object("dungDoorPoint", "dung_door_outside", (DUNG_DOOR_X, -34), -55, active=False),
        sprite_object("scop", "scop", (-100, BARN_FLOOR + 4), 3),
        sprite_object("scopSleep", "scop_sleep", (-100, BARN_FLOOR), -6, active=False),
        sprite_object("hun", "dung_hun", (-100, BARN_FLOOR), 4, active=False),
        sprite_object("bouSet", "bou_set", (1090, -34), -5),
    ]}
    # The shovel waits out of sight in the man's hands; resting, its picture stands by the door.
    props["children"][4]["active"] = False
    props["children"][5]["active"] = True
    flies = [f"hae{i}" for i in range(6)]
    scene = {"id": "_8", "name": "_8", "active": False, "components": [{"type": "_8", "fields": {
        "car": "cart", "carAni": "cart", "bouSet": "bouSet", "doorOpen": "dungDoorOpen",
        "doorClose": "dungDoorClose", "doorFarm": "barnDoorOpenOutside", "scop": "scop", "scopSleep": "scopSleep",
        "hun": "hun", "huns": [l["id"] for l in loads], "doorPoint": "dungDoorPoint", "haes": flies,
        "niwaGroup": "niwaGroup",
        # The shovel and the loose load come home (the scene puts the loads and flies back); the doors and
        # the resting shovel as the hour found them.
        "parentReturnObjects": ["scop", "hun"],
        "parent": "dungProps",
        "resetActiveFalseObjects": ["scop", "hun", "dungDoorPoint", "barnDoorOpenOutside", "niwaGroup"],
        "resetActiveTrueObjects": ["scopSleep"]}}]}
    return {"objects": [scene, props, on_cart]}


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
def cheese_table(w, h, raised=None):
    # A plank top on two legs, standing on the floor; raised: a board's x span, 4 higher.
    c = Canvas(w, h + (4 if raised else 0))
    c.rect(0, h - 2, w - 1, h - 1, "#9a6a3a")
    c.rect(0, h - 2, w - 1, h - 2, "#7a4a24")
    for x in (1, w - 3):
        c.rect(x, 0, x + 1, h - 3, "#7a4a24")
    if raised:
        c.rect(raised[0], h, raised[1], h + 3, "#c8a070")
    c.outline(RIM)
    return c.sprite((0, 0))


def cheese_shelf():
    # The ripening rack along the washing room's wall: a low and a middle board, wheels on both.
    c = Canvas(124, 17)
    for y in (3, 11):
        c.rect(0, y, 123, y + 1, "#8a5a30")
    for x in (0, 61, 122):
        c.rect(x, 0, x + 1, 12, "#6a4020")
    for i, x in enumerate(range(5, 116, 9)):
        for y in ((5, 13) if i % 3 else (5,)):
            c.rect(x, y, x + 6, y + 2, "#e8c860")
            c.rect(x, y + 2, x + 6, y + 2, "#d8a840")
    c.outline(RIM)
    return c.sprite((0, 0))


def hour_10_sprites():
    wood, rind, steel = "#a07040", "#d8a840", "#b0b8c0"
    kata = Canvas(9, 6)  # the empty mould: a wooden hoop with two bands
    kata.rect(0, 0, 8, 5, wood)
    kata.rect(1, 1, 7, 4, "#3a2814")
    for y in (1, 4):
        kata.rect(0, y, 8, y, "#6a4420")
    kata.outline(RIM)
    old = Canvas(9, 6)  # the mould with the pressed cheese and its lid
    old.rect(0, 0, 8, 4, shade(wood, 0.85))
    old.rect(0, 5, 8, 5, "#c89860")
    old.rect(1, 2, 7, 2, "#6a4420")
    old.outline(RIM)
    opened = Canvas(13, 4)  # the hoop's two halves fallen apart
    opened.rect(0, 0, 3, 3, wood)
    opened.rect(9, 0, 12, 3, wood)
    opened.rect(1, 1, 2, 2, "#3a2814")
    opened.rect(10, 1, 11, 2, "#3a2814")
    opened.outline(RIM)
    rock = Canvas(7, 4)
    rock.rect(0, 0, 6, 2, "#8a8a86")
    rock.rect(1, 3, 5, 3, "#a0a09c")
    rock.set(2, 2, "#b8b8b4")
    rock.outline(RIM)
    hammer = Canvas(8, 3)  # a wooden mallet lying on its side
    hammer.rect(0, 0, 2, 2, wood)
    hammer.rect(3, 1, 7, 1, "#c8a070")
    hammer.outline(RIM)
    cheese = Canvas(8, 4)
    cheese.rect(0, 0, 7, 3, "#f0d878")
    cheese.rect(0, 0, 7, 0, rind)
    cheese.rect(0, 3, 7, 3, rind)
    cheese.outline(RIM)
    cup = Canvas(5, 4)  # the tin scoop
    cup.rect(0, 0, 3, 3, steel)
    cup.rect(1, 3, 2, 3, "#d8e0e8")
    cup.rect(4, 2, 4, 3, steel)
    cup.outline(RIM)
    brush = Canvas(6, 3)
    brush.rect(0, 1, 5, 2, "#8a5a30")
    for x in range(0, 6, 2):
        brush.set(x, 0, "#e0d0a0")  # the bristles
    brush.outline(RIM)
    door = Canvas(16, 30)  # the washing room's door swung into the kitchen
    door.rect(4, 0, 15, 28, "#1e1a14")
    door.rect(5, 0, 14, 2, "#6a6458")  # the washing room's floor beyond
    door.rect(0, 1, 3, 28, shade("#8a5a30", 0.8))
    door.set(2, 14, "#c0a040")  # the knob
    door.frame(0, 0, 15, 29, RIM)
    return {"cheese_shelf": cheese_shelf(), "cheese_bench": cheese_table(42, 8, raised=(2, 14)), "cheese_wash_table": cheese_table(62, 12),
            "cheese_kata": kata.sprite((4, 0)), "cheese_kata_old": old.sprite((4, 0)),
            "cheese_kata_open": opened.sprite((6, 0)), "cheese_rock": rock.sprite((3, 0)),
            "cheese_hammer": hammer.sprite((4, 0)), "cheese_wheel": cheese.sprite((4, 0)),
            "cheese_cup": cup.sprite((2, 0)), "cheese_brush": brush.sprite((3, 0)),
            "cheese_door_open": door.sprite((8, 0))}


def hour_10_controllers():
    return {}  # the cheese props have no states


def hour_10():
    def prop(id_, sprite, x, y, order, active=None):
        return sprite_object(id_, sprite, (x, y), order, active=active)

    cheeses = [prop("cheese0", "cheese_wheel", 670, 195, -4, False),  # inside the old mould
               prop("cheese1", "cheese_wheel", 760, 190, -3, False),  # in the brine by the basin
               prop("cheese2", "cheese_wheel", 800, 190, -3, False),  # on the ripening shelves
               prop("cheese3", "cheese_wheel", 812, 190, -3, False)]
    carried = ["cheeseCup", "cheeseKata", "cheeseKataOld", "cheeseRock0", "cheeseRock1"] + [c["id"] for c in cheeses]
    props = {"id": "cheeseMakingProps", "name": "cheeseMakingProps", "children": [
        prop("cheeseBench", "cheese_bench", 662, BARN_FLOOR, -8),
        prop("cheeseWashTable", "cheese_wash_table", 770, BARN_FLOOR, -8),
        prop("cheeseShelf", "cheese_shelf", 723, BARN_FLOOR, -9),
        prop("cheeseCup", "cheese_cup", 632, 190, -5),
        prop("cheeseKata", "cheese_kata", 676, 190, -4),
        prop("cheeseKataOld", "cheese_kata_old", 697, 184, -6),
        prop("cheeseKataOpen", "cheese_kata_open", 670, 194, -5, False),
        prop("cheeseRock0", "cheese_rock", 689, 182, -5),
        prop("cheeseRock1", "cheese_rock", 697, 190, -5),
        prop("cheeseHammer", "cheese_hammer", 675, 190, -6),
        prop("cheeseBrush", "cheese_brush", 786, 194, -2),
        prop("cheeseDoorOpen", "cheese_door_open", 698, BARN_FLOOR, -7, False),
    ] + cheeses}
    scene = {"id": "_10", "name": "_10", "active": False, "components": [{"type": "_10", "fields": {
        "kamado_open": "kamado_open", "fire": "kamado_fire", "kata": "cheeseKata", "kata_old": "cheeseKataOld",
        "kata_open": "cheeseKataOpen", "rocks": ["cheeseRock0", "cheeseRock1"], "hammer_obj": "cheeseHammer",
        "cheeses": [c["id"] for c in cheeses], "cup": "cheeseCup", "doorOpen": "cheeseDoorOpen",
        "burasi": "cheeseBrush",
        # What the man carries comes home (a hidden cheese may still hang on him); what a step shows
        # or hides goes back to where this activation found it.
        "parent": "cheeseMakingProps", "parentReturnObjects": carried,
        "resetActiveFalseObjects": ["kamado_open", "kamado_fire", "cheeseKataOpen", "cheeseDoorOpen"]
        + [c["id"] for c in cheeses],
        "resetActiveTrueObjects": ["cheeseCup", "cheeseKata", "cheeseKataOld", "cheeseRock0", "cheeseRock1",
                                   "cheeseHammer", "cheeseBrush"]}}]}
    return {"objects": [scene, props]}

def hour_11_sprites():
    soil, dark, leaf, stem = "#7a5430", "#5a3a1e", "#58a040", "#3a7028"
    mound = Canvas(7, 3)  # fresh soil turned out by the first dig
    mound.rect(1, 0, 5, 1, soil)
    mound.rect(2, 2, 4, 2, soil)
    mound.outline(RIM)
    mound2 = Canvas(9, 4)  # the second dig heaps it higher, a hole beside it
    mound2.rect(0, 0, 8, 1, soil)
    mound2.rect(1, 2, 7, 2, soil)
    mound2.rect(3, 3, 5, 3, shade(soil, 1.15))
    mound2.rect(0, 0, 1, 0, dark)
    mound2.outline(RIM)
    nae = Canvas(5, 6)  # a seedling with its root ball
    nae.rect(1, 0, 3, 1, dark)
    nae.rect(2, 2, 2, 4, stem)
    nae.set(1, 4, leaf)
    nae.set(0, 5, leaf)
    nae.set(3, 4, leaf)
    nae.set(4, 5, leaf)
    nae.outline(RIM)

    def tree(h, crown, trunk):
        t = Canvas(21, h)
        t.rect(9, 0, 11, h // 3, trunk)
        for y in range(h // 3, h):
            r = int(9 * (1 - abs(y - (2 * h // 3)) / (h / 2.2)))
            if r > 0:
                t.rect(10 - r, y, 10 + r, y, crown if (y // 3) % 2 else shade(crown, 0.85))
        t.outline(RIM)
        return t.sprite((10, 0))

    scop = Canvas(16, 4)  # the spade lying on its side: the blade at the left
    scop.rect(0, 0, 4, 3, "#a8b0b8")
    scop.rect(5, 1, 13, 2, "#9a6a3a")
    scop.rect(14, 0, 15, 3, "#6a4424")
    scop.outline(RIM)
    tray = Canvas(14, 5)  # the trays of seedlings waiting at the field's edge
    tray.rect(0, 0, 13, 1, "#8a6038")
    for x in range(1, 13, 3):
        tray.rect(x, 2, x, 3, stem)
        tray.set(x + 1, 4, leaf)
    tray.outline(RIM)
    return {"plant_tuti": mound.sprite((3, 0)), "plant_tuti 2": mound2.sprite((4, 0)),
            "plant_nae": nae.sprite((2, 0)), "plant_ki": tree(30, "#4a8a38", "#6a4424"),
            "plant_ki_back": tree(40, "#6a9a70", "#7a6a58"), "plant_scop": scop.sprite((8, 0)),
            "plant_tray": tray.sprite((7, 0))}


def hour_11():
    # The planting field lies 1140..1480; the man sets the horse round at 1060 and 1560.
    grown = [sprite_object(f"naeGrown{i}", "plant_nae", (1140 + 20 * i, -31), -34) for i in range(18)]
    # The trees are the farm's one pair of rows (the delivery's part), referred to by id.
    groups = [{"id": "naeGroup", "name": "naeGroup", "active": False, "children": grown},
              {"id": "plantingBouSet", "name": "plantingBouSet", "children": [
                  sprite_object("plantTray0", "plant_tray", (1125, -34), -31),
                  sprite_object("plantTray1", "plant_tray", (1127, -31), -30)]}]
    scene = {"id": "_11", "name": "_11", "active": False, "components": [{"type": "_11", "fields": {
        "car": "cart", "carAni": "cart", "bouSet": "plantingBouSet", "tutiPrefab": "plantTuti",
        "naePrefab": "plantNae", "naeGroup": "naeGroup", "kiGroup": "kiGroup", "kiBackGroup": "kiBackGroup",
        "scop": "cartScop", "tuti2Sprite": "plant_tuti 2",
        # The shovel goes home under the cart first, hidden; reset then puts it on its rest there.
        "parent": "cart", "parentReturnObjects": ["cartScop"],
        "resetActiveFalseObjects": ["cartScop", "naeGroup", "kiGroup", "kiBackGroup"],
        "resetActiveTrueObjects": ["plantingBouSet"]}}]}
    templates = [sprite_object("plantTuti", "plant_tuti", (0, 0), -32),
                 sprite_object("plantNae", "plant_nae", (0, 0), -31)]
    return {"templates": templates, "objects": [scene] + groups}


def hour_11_cart():
    # The shovel rides on the cart's bed, hidden until the first point takes it.
    return {"objects": [{"parent": "cart", **sprite_object("cartScop", "plant_scop", (-33, 12), 1, active=False)}]}


# Part name -> (sprites, controllers, part); each hour adds its own line.
PARTS = {
    "stove": (stove_sprites, dict, stove),
    "table": (table_sprites, dict, table),
    "_5": (hour_5_sprites, dict, hour_5),
    "_6": (hour_6_sprites, hour_6_controllers, hour_6),
    "_7": (hour_7_sprites, hour_7_controllers, hour_7),
    "cart": (cart_sprites, cart_controllers, cart),
    "_8": (hour_8_sprites, dict, hour_8),
    "_9": (hour_9_sprites, hour_9_controllers, hour_9),
    "_10": (hour_10_sprites, hour_10_controllers, hour_10),
    "_11": (hour_11_sprites, dict, hour_11),
    "_11_cart": (dict, dict, hour_11_cart),
}


def main():
    write_parts(PARTS, "morning")


if __name__ == "__main__":
    main()
