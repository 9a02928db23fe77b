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

from make_art import Canvas, shade, sprite_object  # noqa: F401 (the hours draw with them)

ROOT = Path(__file__).resolve().parent.parent
RIM = "#2a1a0e"
ROOM_FLOOR, GROUND = 182, -34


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


# Part name -> (sprites, controllers, part); each hour adds its own line.
PARTS = {
    "_17": (dict, dict, hour_17),
    "_18": (hour_18_sprites, hour_18_controllers, hour_18),
}


def main():
    sprites, controllers = {}, {}
    for name, (make_sprites, make_controllers, part) in PARTS.items():
        sprites.update(make_sprites())
        controllers.update(make_controllers())
        (ROOT / f"data/scenes/farm/{name}.json").write_text(json.dumps(part(), indent=2) + "\n")
    if sprites:
        (ROOT / "data/sprites/evening.json").write_text(json.dumps({"sprites": sprites}, indent=1) + "\n")
    if controllers:
        (ROOT / "data/animations/evening.json").write_text(json.dumps({"controllers": controllers}, indent=1) + "\n")


if __name__ == "__main__":
    main()
