#!/usr/bin/env python3
"""Draws the evening hours' own props and writes those hours' parts of the farm scene.

Writes data/sprites/evening.json, data/animations/evening.json and one part of
data/scenes/farm/ per entry of PARTS: each hour gives its sprites, its
animation controllers and its part. Standard library only, in the style of
tools/make_art.py:

    python3 tools/make_evening.py
"""
import json
from pathlib import Path

from make_art import Canvas, shade, sprite_object, write_parts  # noqa: F401 (the hours draw with them)
from make_story import ROOM_LIGHT  # noqa: E402 (the lamp light of the house, one colour for every scene)

ROOT = Path(__file__).resolve().parent.parent
RIM = "#2a1a0e"
ROOM_FLOOR, GROUND = 182, -34
# The room lamp's tint of the house at dinner and into the evening: hour 19's roomLightColor must be
# this same value, or the room changes colour at 20:00 before the man reaches the switch.
ROOM_LAMP_COLOR = ROOM_LIGHT


def desk_room_door_open():
    """The bedroom door swung open into the room: the dark doorway and the leaf seen edge-on."""
    c = Canvas(16, 30)
    c.rect(0, 0, 15, 29, "#5a3a1e")   # the frame, as on the shut door
    c.rect(2, 0, 13, 27, "#2a2018")   # the dark bedroom beyond
    c.rect(3, 0, 12, 1, "#4a3a2a")    # its floor
    c.rect(13, 0, 15, 27, "#8a5a30")  # the leaf against the wall
    c.rect(13, 18, 13, 24, "#a8d4f0")
    c.set(15, 12, "#d0b060")
    return c.sprite((8, 0))


def desk_sprites():
    return {"desk_room_door_open": desk_room_door_open()}


def desk_fields(door):
    """The desk work's scene values: the story's desk corner (one object each), the lamp colour, the lists."""
    lit = ["deskLight", "lightRoom", "readingChair"] + ([door] if door else [])
    return {"deskLight": "deskLight", "isu": "isu", "danboll": "danboll", "doorOpen_room": door,
            "roomLightColor": ROOM_LAMP_COLOR, "lightRoom": "lightRoom", "chair": "readingChair",
            "chairEmptySprite": "story_chair_empty",
            # The lamp, its glow, the robot's chair and the open door go; the chair and the box come back.
            "resetActiveFalseObjects": lit, "resetActiveTrueObjects": ["isu", "danboll"]}


def hour_20():
    door = sprite_object("doorOpenRoom", "desk_room_door_open", (405, ROOM_FLOOR), -26, active=False,
                         extra=[{"type": "colorStatus", "fields": {"startTimeZoneColorChange": True}}])
    scene = {"id": "_20", "name": "_20", "active": False,
             "components": [{"type": "_20", "fields": desk_fields("doorOpenRoom")}], "children": [door]}
    return {"objects": [scene]}


def hour_21():
    scene = {"id": "_21", "name": "_21", "active": False,
             "components": [{"type": "_21", "fields": {"restartLoop": False, **desk_fields(None)}}]}
    return {"objects": [scene]}


def hour_17():
    # The evening milking uses the morning's barn doors, machine, herd and flock, and the
    # barn's open door seen from outside; nothing of its own.
    scene = {"id": "_17", "name": "_17", "active": False, "components": [{"type": "_17", "fields": {
        "doorOpen": "barnDoorOpen", "doorClose": "barnDoorClose", "doorFarm": "barnDoorOpenOutside",
        "milkMachine": "milkMachine", "usiGroup": "usiGroup", "niwaGroup": "niwaGroup", "leftExit": "barnLeftExit",
        # The machine comes off the man, shows again and goes back to its place; the animals go away.
        "parent": "milkingProps", "parentReturnObjects": ["milkMachine"],
        "resetActiveTrueObjects": ["milkMachine"],
        "resetActiveFalseObjects": ["usiGroup", "niwaGroup", "barnDoorOpenOutside"]}}]}
    return {"objects": [scene]}

def hour_18_sprites():
    S = {}

    def box(name, w, h, fill, pivot, inner=None, outline=True):
        c = Canvas(w, h)
        c.rect(0, 0, w - 1, h - 1, fill)
        if inner:
            inner(c)
        if outline:
            c.outline(RIM)
        S[name] = c.sprite(pivot)

    box("h18_book", 6, 2, "#7a3020", (3, 0), lambda c: c.rect(1, 1, 4, 1, "#e8e0c8"))
    box("h18_hisyaku", 7, 3, "#a08060", (3, 0), lambda c: c.rect(0, 0, 2, 2, "#c8ccd0"))
    box("h18_houtyou", 6, 1, "#c8ccd0", (3, 0), lambda c: c.rect(4, 0, 5, 0, "#5a3a20"), outline=False)
    box("h18_kamado_open", 10, 8, "#1a1410", (5, 0), lambda c: c.rect(2, 0, 7, 3, "#e06010"))
    box("h18_reizouko_open", 14, 30, "#e8ecec", (7, 0),
        lambda c: (c.rect(1, 1, 12, 28, "#f8fcfc"), c.rect(2, 10, 11, 10, "#b0b8b8"), c.rect(2, 20, 11, 20, "#b0b8b8")))
    box("h18_kyabetu", 5, 4, "#8ac060", (2, 0), lambda c: c.rect(1, 1, 3, 2, "#b0e080"))
    box("h18_manaita_put", 2, 8, "#c8a070", (1, 0))
    box("h18_manaita_use", 9, 1, "#c8a070", (4, 0), outline=False)
    box("h18_manaita_kyabetu", 5, 1, "#a0d070", (2, 0), outline=False)
    box("h18_manaita_potato_carrot", 5, 1, "#e0a040", (2, 0), lambda c: c.set(1, 0, "#d8c080"), outline=False)
    box("h18_kago", 8, 5, "#a07838", (4, 0), lambda c: [c.rect(x, 0, x, 4, "#806028") for x in (1, 3, 5)])
    box("h18_kago_veg", 6, 2, "#e08030", (3, 0), lambda c: c.rect(3, 0, 5, 1, "#d8c080"), outline=False)
    for i in range(3):  # the steam curls up over the pot
        c = Canvas(5, 8)
        for y in range(0, 8, 2):
            c.set((y // 2 + i) % 3 + 1, y, "#e8eef0")
            c.set((y // 2 + i + 1) % 3 + 1, y + 1, "#d0d8dc")
        S[f"h18_yuge {i}"] = c.sprite((2, 0))
    return S


def hour_18_controllers():
    return {"h18_yuge": {"speed": 1, "states": {
        "Default": {"frames": [[f"h18_yuge {i}", 0.3] for i in range(3)], "loop": True}}}}


def hour_18():
    # The kitchen's props of the evening, under the hour; the dog's dish is the one of the mornings
    # and the door the house's own open door seen from outside.
    def prop(id_, sprite, at, order, active=None, extra=None):
        return sprite_object(id_, sprite, at, order, active, extra)

    props = [
        prop("h18_hisyaku", "h18_hisyaku", (247, 196), -1),
        prop("h18_houtyou", "h18_houtyou", (287, 196), -1),
        prop("h18_book", "h18_book", (368, 193), -2),
        prop("h18_kamado_open", "h18_kamado_open", (212, ROOM_FLOOR + 3), -6, active=False),
        prop("h18_reizouko_open", "h18_reizouko_open", (322, ROOM_FLOOR), -21, active=False),
        prop("h18_kyabetu", "h18_kyabetu", (316, 196), -1, active=False),
        prop("h18_manaita_put", "h18_manaita_put", (281, 196), -1),
        prop("h18_manaita_use", "h18_manaita_use", (288, 196), -1, active=False),
        prop("h18_manaita_kyabetu", "h18_manaita_kyabetu", (288, 197), -1, active=False),
        prop("h18_manaita_potato_carrot", "h18_manaita_potato_carrot", (288, 197), -1, active=False),
        prop("h18_kago", "h18_kago", (287, ROOM_FLOOR), -1),
        prop("h18_kago_veg", "h18_kago_veg", (287, ROOM_FLOOR + 4), -1, active=False),
        prop("h18_yuge", "h18_yuge 0", (236, 206), -1, active=False,
             extra=[{"type": "spriteAnimator", "fields": {"controller": "h18_yuge"}}]),
    ]
    moved = ["h18_hisyaku", "h18_kago", "h18_kago_veg", "h18_manaita_use", "h18_manaita_kyabetu", "h18_kyabetu"]
    scene = {"id": "_18", "name": "_18", "active": False, "children": props, "components": [{"type": "_18", "fields": {
        "hisyaku": "h18_hisyaku", "houtyou": "h18_houtyou", "book": "h18_book", "kamado_open": "h18_kamado_open",
        "reizouko_open": "h18_reizouko_open", "kyabetu_body": "h18_kyabetu", "manaita_put": "h18_manaita_put",
        "manaita_use": "h18_manaita_use", "manaita_kyabetu": "h18_manaita_kyabetu",
        "manaita_potato_carrot": "h18_manaita_potato_carrot", "kago": "h18_kago",
        "kago_poteto_carrot": "h18_kago_veg", "yuge": "h18_yuge", "door_myhouse_open": "houseDoorOpen",
        "dogdish": "dogdish", "dogfood_food": "dogfood_food",
        # What the man takes comes back under the hour; what a step shows or hides goes back as it was.
        "parent": "_18", "parentReturnObjects": moved,
        "resetActiveFalseObjects": ["h18_kamado_open", "h18_reizouko_open", "h18_kyabetu", "h18_manaita_use",
                                    "h18_manaita_kyabetu", "h18_manaita_potato_carrot", "h18_kago_veg", "h18_yuge",
                                    "houseDoorOpen", "dogfood_food"],
        "resetActiveTrueObjects": ["h18_hisyaku", "h18_houtyou", "h18_book", "h18_manaita_put", "h18_kago",
                                   "dogdish"]}}]}
    return {"objects": [scene]}


# ---------------------------------------------------------------- hour 16: splitting wood
BARK, WOOD, HEART = "#6a4424", "#d8b070", "#a07840"
YARD_LOG = (515, GROUND)  # where a new log lies, at the man's feet beside the block


def axe():
    c = Canvas(7, 14)
    c.rect(3, 0, 3, 10, "#c89a64")  # the handle, standing on the ground against the block
    c.rect(2, 10, 6, 12, "#8a8e94")  # the head
    c.rect(6, 9, 6, 13, "#c8ccd0")  # the edge
    c.outline(RIM)
    return c.sprite((3, 8))


def log_picture(n):
    """The log on the block: whole (1), cracked (2), halved (3), quartered (4), then 3, 2, 1 quarters left."""
    c = Canvas(14, 13)
    quarters = {1: 4, 2: 4, 3: 4, 4: 4, 5: 3, 6: 2, 7: 1}[n]
    # Four quarter columns, parted by the passes; the fourth pass takes them off one by one.
    shifts = {1: (0, 0, 0, 0), 2: (0, 0, 0, 0), 3: (-1, -1, 1, 1)}.get(n, (-2, -1, 1, 2))
    for i, ((x0, x1), dx) in enumerate(zip([(2, 3), (4, 6), (7, 9), (10, 11)], shifts)):
        if i >= quarters:
            break
        c.rect(x0 + dx, 0, x1 + dx, 10, BARK if i in (0, 3) else shade(BARK, 1.15))
        c.rect(x0 + dx, 11, x1 + dx, 11, WOOD)  # the cut face on top
    if n == 2:
        c.rect(6, 3, 6, 11, "#2a1a0e")  # the first crack
    if n <= 2:
        c.set(7, 11, HEART)
    c.outline(RIM)
    return c.sprite((7, 0))


def piece_picture(turn):
    """One split piece: lying (0), and three tumbling turns of the throw."""
    c = Canvas(9, 9)
    if turn == 0:
        c.rect(0, 0, 7, 2, BARK); c.rect(0, 2, 7, 2, WOOD); c.set(0, 1, WOOD)
    elif turn == 1:
        c.line((1, 1), (6, 6), BARK, width=2); c.line((2, 1), (7, 6), WOOD)
    elif turn == 2:
        c.rect(3, 0, 5, 7, BARK); c.rect(5, 0, 5, 7, WOOD)
    else:
        c.line((1, 6), (6, 1), BARK, width=2); c.line((2, 7), (7, 2), WOOD)
    c.outline(RIM)
    return c.sprite((4, 0 if turn == 0 else 4))


def heap_picture(n):
    """The heap of split pieces beside the block: n pieces, end on, stacked from the bottom row up."""
    c = Canvas(22, 11)
    rows = [(0, 5), (3, 4), (6, 3)]  # (y, pieces the row holds)
    left = n
    for r, (y, count) in enumerate(rows):
        for i in range(min(left, count)):
            x = 1 + r * 2 + i * 4
            c.rect(x, y, x + 3, y + 2, BARK)
            c.rect(x + 1, y + 1, x + 2, y + 1, WOOD)
        left -= min(left, count)
    if n == 0:
        c.rect(4, 0, 5, 0, WOOD); c.set(12, 0, WOOD)  # chips where it stood
    else:
        c.outline(RIM)
    return c.sprite((11, 0))


def hour_16_sprites():
    out = {"ono": axe()}
    out.update({f"maruta {n}": log_picture(n) for n in range(1, 8)})
    out.update({f"maki {t}": piece_picture(t) for t in range(4)})
    out.update({f"makis {n}": heap_picture(n) for n in range(13)})
    return out


def hour_16_controllers():
    still = lambda sprite: {"frames": [[sprite, 1]], "loop": True}
    heap = {"Default": still("makis 0")}
    heap.update({f"cut_{n}": still(f"makis {n}") for n in range(1, 13)})
    heap.update({str(n): still(f"makis {n}") for n in range(13)})  # "12": the full heap of the firewood dream
    return {
        "maruta": {"speed": 1, "states": {"Default": still("maruta 1"),
                                          **{str(n): still(f"maruta {n}") for n in range(2, 8)}}},
        "maki": {"speed": 1, "states": {"Default": still("maki 0"),
                                        "throw": {"frames": [[f"maki {t}", 0.08] for t in (1, 2, 3, 0)], "loop": True}}},
        "makis": {"speed": 1, "states": heap},
    }


def hour_16():
    animated = lambda controller: [{"type": "spriteAnimator", "fields": {"controller": controller}}]
    # The throw's arc from the man's hand to where the piece lands, (162, -33) last.
    throw_line = [(505, 4), (430, 26), (340, 34), (250, 16), (162, -33)]
    points = [{"id": f"throwLine_{i}", "name": f"throwLine_{i}", "transform": {"position": list(p)}}
              for i, p in enumerate(throw_line)]
    scene = {"id": "_16", "name": "_16", "active": False, "components": [{"type": "_16", "fields": {
        "restartLoop": False,
        "marutaPrefab": "maruta", "ono": "ono", "makiAni": "maki", "makisAni": "makis",
        "throwLine": [p["id"] for p in points],
        # What the man and the dog take goes back to the woodpile; the piece and the heap show only in the hour.
        "parent": "woodProps", "parentReturnObjects": ["ono", "maki", "makis"],
        "resetActiveFalseObjects": ["maki", "makis"], "resetActiveTrueObjects": ["ono"]}}]}
    # The axe, the piece, the heap and the throw's path are the yard's, outside the hour: the
    # firewood dream shows them while the hour is inactive.
    props = {"id": "woodProps", "name": "woodProps", "children": [
        sprite_object("ono", "ono", (539, -26), 3),
        sprite_object("makis", "makis 0", (537, -35), 0, active=False, extra=animated("makis")),
        sprite_object("maki", "maki 0", (0, 1000), 6, active=False, extra=animated("maki")),
        *points]}
    log = sprite_object("maruta", "maruta 1", YARD_LOG, 2, extra=animated("maruta"))
    return {"templates": [log], "objects": [scene, props]}


# ---------------------------------------------------------------- hour 19: dinner
def hour_19_sprites():
    S = {}

    def box(name, w, h, fill, pivot, inner=None):
        c = Canvas(w, h)
        c.rect(0, 0, w - 1, h - 1, fill)
        if inner:
            inner(c)
        c.outline(RIM)
        S[name] = c.sprite(pivot)

    box("h19_bowl", 6, 3, "#d8d0c0", (3, 0), lambda c: c.rect(1, 2, 4, 2, "#c07030"))
    box("h19_bottle", 3, 9, "#305830", (1, 0), lambda c: (c.rect(1, 7, 1, 8, "#1a3018"), c.rect(0, 2, 2, 4, "#e8e0c0")))
    box("h19_cheese", 5, 3, "#f0c040", (2, 0), lambda c: (c.set(1, 1, "#c09020"), c.set(3, 2, "#c09020")))
    box("h19_otama", 2, 8, "#a0a4a8", (1, 0), lambda c: c.rect(0, 0, 1, 1, "#c8ccd0"))
    box("h19_kan", 4, 4, "#b8bcc0", (2, 0), lambda c: c.rect(0, 1, 3, 2, "#c04030"))
    box("h19_kan_open", 4, 1, "#d8dce0", (2, 0))
    full = Canvas(3, 4)  # the table's own glass is the empty one
    full.rect(0, 0, 2, 0, "#c8d8e0")  # the foot
    full.rect(1, 1, 1, 1, "#c8d8e0")  # the stem
    full.rect(0, 2, 2, 3, "#801828")  # wine to the brim
    S["h19_cop_full"] = full.sprite((1, 0))
    return S


def hour_19():
    lit = [{"type": "colorStatus", "fields": {"startTimeZoneColorChange": True}}]

    def prop(id_, sprite, at, order, active=None, extra=None):
        return sprite_object(id_, sprite, at, order, active, extra if extra is not None else lit)

    props = [
        prop("h19_bowl", "h19_bowl", (279, ROOM_FLOOR + 2), -1),
        prop("h19_wine", "h19_bottle", (305, ROOM_FLOOR + 1), -1),
        prop("h19_cheese", "h19_cheese", (318, 196), -22, active=False),
        prop("h19_otama", "h19_otama", (262, 205), -1),
        prop("h19_book", "h18_book", (368, 193), -2, active=False),
        prop("h19_yuge", "h18_yuge 0", (236, 206), -1, active=False,
             extra=[{"type": "spriteAnimator", "fields": {"controller": "h18_yuge"}}]),
        prop("h19_kan", "h19_kan", (277, ROOM_FLOOR + 1), -1),
        prop("h19_kan_open", "h19_kan_open", (359, 197), 1, active=False),
        prop("h19_reizouko_open", "h18_reizouko_open", (322, ROOM_FLOOR), -21, active=False),
    ]
    moved = ["h19_bowl", "h19_cheese", "h19_wine", "h19_kan"]
    scene = {"id": "_19", "name": "_19", "active": False, "children": props, "components": [{"type": "_19", "fields": {
        "bowl": "h19_bowl", "wineBottle": "h19_wine", "cheeseDinner": "h19_cheese", "cop": "cop",
        "copSprites": ["table_cop", "h19_cop_full"], "book": "h19_book", "otama": "h19_otama",
        "yuge": "h19_yuge", "dogdish": "dogdish", "dogfood_food": "dogfood_food", "dogfood_kan": "h19_kan",
        "dogfood_kan_open": "h19_kan_open", "reizouko_open": "h19_reizouko_open",
        # The same lamp as at the desk, or the room changes colour at 20:00.
        "roomLightColor": ROOM_LAMP_COLOR,
        # What the man carries comes back under the hour; the shared dish goes back to its place.
        "parent": "_19", "parentReturnObjects": moved,
        "resetActiveFalseObjects": ["h19_cheese", "h19_book", "h19_yuge", "h19_kan_open", "h19_reizouko_open",
                                    "dogfood_food"],
        "resetActiveTrueObjects": ["h19_bowl", "h19_wine", "h19_kan", "h19_otama", "cop", "dogdish"]}}]}
    return {"objects": [scene]}


# Part name -> (sprites, controllers, part); each hour adds its own line.
PARTS = {
    "_17": (dict, dict, hour_17),
    "_18": (hour_18_sprites, hour_18_controllers, hour_18),
    "_16": (hour_16_sprites, hour_16_controllers, hour_16),
    "_20": (desk_sprites, dict, hour_20),
    "_21": (dict, dict, hour_21),
    "_19": (hour_19_sprites, dict, hour_19),
}


def main():
    write_parts(PARTS, "evening")


if __name__ == "__main__":
    main()
