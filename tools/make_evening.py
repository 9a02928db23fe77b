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


# Part name -> (sprites, controllers, part); each hour adds its own line.
PARTS = {
    "_17": (dict, dict, hour_17),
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
