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


# Part name -> (sprites, controllers, part); each hour adds its own line.
PARTS = {
    "_20": (desk_sprites, dict, hour_20),
    "_21": (dict, dict, hour_21),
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
