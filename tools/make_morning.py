#!/usr/bin/env python3
"""Draws the morning hours' own props and writes those hours' parts of the farm scene.

Writes data/sprites/morning.json, data/animations/morning.json and one part of
data/scenes/farm/ per entry of PARTS: each hour (and the cheese kitchen's stove,
which hours 9 and 10 share) gives its sprites, its animation controllers and its
part. _7 is the milking: the barn door's two pictures, the milking machine with
its "Default" and "use" states, the herd and the flock by reference. _10 is the
cheese washing: the mould (empty, pressed and opened), two stones, the mallet,
four cheeses, the scoop, the brush, the open door to the washing room, and the
bench and table they stand on; the stove's door and fire by reference.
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
    props = {"id": "cheeseProps", "name": "cheeseProps", "children": [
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
        "parent": "cheeseProps", "parentReturnObjects": carried,
        "resetActiveFalseObjects": ["kamado_open", "kamado_fire", "cheeseKataOpen", "cheeseDoorOpen"]
        + [c["id"] for c in cheeses],
        "resetActiveTrueObjects": ["cheeseCup", "cheeseKata", "cheeseKataOld", "cheeseRock0", "cheeseRock1",
                                   "cheeseHammer", "cheeseBrush"]}}]}
    return {"objects": [scene, props]}


# Part name -> (sprites, controllers, part); each hour adds its own line.
PARTS = {
    "stove": (stove_sprites, dict, stove),
    "table": (table_sprites, dict, table),
    "_7": (hour_7_sprites, hour_7_controllers, hour_7),
    "_10": (hour_10_sprites, hour_10_controllers, hour_10),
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
