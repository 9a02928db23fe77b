#!/usr/bin/env python3
"""Writes the story's placeholder art and its parts of the farm scene.

data/sprites/story.json (the machine, the box, chairs, lamps, bottles, manual,
machine parts, autumn scenery, grave, portraits), data/animations/story.json
(the machine's states), and the scene parts data/scenes/farm/machine.json (the
machine's corner of the room and its parts, shared by every scene that shows
them), endroll.json, night.json, last_work.json, sleep.json, wakeup.json and
dead.json. Run from anywhere:

    python3 tools/make_story.py
"""
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_art import (DOG, MAN, SIT_LEGS, Canvas, dog_poses, draw_dog, draw_figure, pose,  # noqa: E402
                      shade)

ROOT = Path(__file__).resolve().parent.parent
ROOM = [400, 215]          # the story props' group: local (x, -33) stands on the floor y 182
LAMP = "#fff0b0"

# ---------------------------------------------------------------- art


def machine(frame, lid=0, monitor=False, running=False):
    """The cold-sleep machine: a capsule on legs, lid open by `lid` pixels."""
    c = Canvas(26, 22)
    body, dark, glass = "#9aa8b4", "#5a6874", "#8fd0f0" if running else "#6a8a9a"
    c.rect(2, 0, 3, 3, dark); c.rect(22, 0, 23, 3, dark)
    c.rect(0, 4, 25, 13, body)
    c.frame(0, 4, 25, 13, dark)
    c.rect(3, 14 + lid, 22, 16 + lid, shade(body, 1.1))   # the lid
    c.frame(3, 14 + lid, 22, 16 + lid, dark)
    c.rect(5, 7, 17, 11, glass)
    if running:
        c.rect(7 + frame % 3 * 3, 8, 8 + frame % 3 * 3, 10, "#e0f8ff")
    c.rect(19, 17, 24, 21, "#30363c")                     # the monitor
    c.rect(20, 18, 23, 20, "#40e080" if monitor and frame % 2 == 0 else "#20402c" if not running else "#40c0ff")
    c.rect(21, 13, 22, 16, dark)
    return c.sprite((13, 0))


def box():
    c = Canvas(12, 9)
    c.rect(0, 0, 11, 7, "#c8a060"); c.frame(0, 0, 11, 7, "#7a5a30")
    c.rect(0, 8, 4, 8, "#b08850"); c.rect(7, 8, 11, 8, "#b08850")
    c.rect(5, 1, 6, 7, "#a08048")
    return c.sprite((6, 0))


def desk_chair():
    c = Canvas(8, 13)
    c.rect(0, 5, 7, 6, "#7a4e28"); c.rect(0, 0, 0, 4, "#5a3a1e"); c.rect(7, 0, 7, 4, "#5a3a1e")
    c.rect(0, 7, 1, 12, "#5a3a1e"); c.rect(0, 11, 1, 12, "#7a4e28")
    return c.sprite((4, 0))


def reading_chair(empty=True):
    c = Canvas(14, 16)
    c.rect(0, 3, 13, 7, "#8a3a3a"); c.rect(0, 8, 3, 15, "#8a3a3a"); c.rect(10, 8, 13, 10, "#8a3a3a")
    c.rect(1, 0, 1, 2, "#4a2a1a"); c.rect(12, 0, 12, 2, "#4a2a1a")
    c.frame(0, 3, 13, 7, "#5a2020")
    return c.sprite((7, 0))


def glow(w, h, colour):
    c = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            dx, dy = (x - (w - 1) / 2) / (w / 2), (y - (h - 1) / 2) / (h / 2)
            if dx * dx + dy * dy <= 1:
                c.set(x, y, colour + "60")
    return c.sprite((w // 2, h // 2))


def bottle(full):
    c = Canvas(3, 6)
    c.rect(0, 0, 2, 3, "#c8e0e8"); c.rect(1, 4, 1, 5, "#c8e0e8")
    if full:
        c.rect(0, 0, 2, 2, "#60c0e0")
    return c.sprite((1, 0))


def manual():
    c = Canvas(6, 2)
    c.rect(0, 0, 5, 1, "#e8e0c8"); c.rect(0, 1, 5, 1, "#3a6aa0")
    return c.sprite((3, 0))


def desk_parts(n):
    """Desk picture n (0..8): more and more pieces lying on the desk."""
    c = Canvas(16, 6)
    colours = ["#9aa8b4", "#c07030", "#5a6874", "#d0c040", "#40a0c0"]
    for i in range(n + 1):
        x = (i * 5) % 14
        y = (i // 3) * 2
        c.rect(x, y, x + 1 + i % 2, y + 1, colours[i % len(colours)])
    return c.sprite((8, 0))


def stack(h, colour):
    c = Canvas(8, h)
    for y in range(0, h, 3):
        c.rect(0 + y % 2, y, 7 - y % 2, y + 1, shade(colour, 1 - 0.1 * (y % 6 == 0)))
    c.frame(0, 0, 7, h - 1, shade(colour, 0.6))
    return c.sprite((4, 0))


def last_work_parts():
    c = Canvas(28, 16)
    c.rect(0, 0, 27, 9, "#9aa8b4"); c.frame(0, 0, 27, 9, "#5a6874")
    c.rect(4, 10, 10, 15, "#5a6874"); c.rect(16, 10, 24, 12, "#c07030")
    return c.sprite((14, 0))


def autumn():
    c = Canvas(160, 40)
    for x in range(0, 160, 23):
        c.rect(x + 6, 0, x + 7, 18, "#5a3a1e")
        for dy in range(8):
            for dx in range(-6 + dy // 2, 7 - dy // 2):
                c.set(x + 6 + dx, 18 + dy, ["#d06020", "#e0a030", "#b04020"][(dx + dy + x) % 3])
    for x in range(0, 160, 3):
        c.set(x, 0, ["#d06020", "#e0a030"][x % 2])
    return c.sprite((80, 0))


def grave():
    c = Canvas(9, 11)
    c.rect(3, 0, 5, 10, "#8a8070"); c.rect(0, 6, 8, 7, "#8a8070")
    c.frame(3, 0, 5, 10, "#5a5048")
    c.rect(0, 0, 8, 0, "#6a4a2a")
    c.set(1, 1, "#e0e060"); c.set(7, 1, "#e06080")
    return c.sprite((4, 0))


def portrait(k):
    c = Canvas(16, 16)
    c.frame(0, 0, 15, 15, "#e0d0a0")
    fur = ["#b07840", "#d0b080", "#6a4422", "#e0e0e0", "#303030"][k]
    c.rect(4, 2, 11, 9, fur); c.rect(3, 9, 5, 12, fur); c.rect(10, 9, 12, 12, fur)
    c.set(6, 7, "#1a1010"); c.set(9, 7, "#1a1010"); c.rect(7, 4, 8, 5, "#1a1010")
    return c.sprite((8, 8))


# ---------------------------------------------------------------- the rocking chair of the last dream
CHAIR_W, CHAIR_H, CHAIR_X = 52, 28, 16   # the chair's centre; the dog has the floor to its right
CHAIR_WOOD, CHAIR_DARK, CHAIR_CUSHION = "#8a5a30", "#5a3a1e", "#a04040"


def chair_dog(c, kind, x, facing=1):
    """The dog on the floor beside the chair, facing right (1) or left (-1)."""
    d = Canvas(24, 16)
    draw_dog(d, dog_poses()[kind], 12, 0)
    for y in range(d.h):
        for dx in range(d.w):
            if d.px[y][dx] is not None:
                c.set(x + (dx - 12) * facing, y, d.px[y][dx])


def rocking_chair(man, dog=None, dog_x=0, dog_facing=1, rock=0):
    """The chair on its runners with the man in it, rocked back by `rock` pixels at the top."""
    top = Canvas(CHAIR_W, CHAIR_H)
    x = CHAIR_X
    for i in range(-9, 9):  # the runner curves up at both ends
        top.set(x + i, 1 if abs(i) > 6 else 0, CHAIR_DARK)
    top.rect(x - 5, 1, x - 5, 4, CHAIR_DARK); top.rect(x + 4, 1, x + 4, 4, CHAIR_DARK)
    top.line((x - 6, 5), (x - 9, 20), CHAIR_WOOD, width=2)    # the back, leaning back
    for y in range(8, 19, 3):
        top.line((x - 7 - (y - 5) // 5, y), (x - 6 - (y - 5) // 5, y), CHAIR_DARK)
    top.rect(x - 6, 4, x + 4, 4, CHAIR_WOOD)                  # the seat under his hips
    fig, _ = draw_figure(man, MAN)
    top.blit(fig, x - 16, 0)
    top.rect(x - 5, 8, x + 2, 8, CHAIR_WOOD)                  # the armrest in front of him
    top.rect(x + 2, 5, x + 2, 7, CHAIR_DARK)
    c = Canvas(CHAIR_W, CHAIR_H)
    for y in range(top.h):  # rocking: the higher a row, the farther back it leans
        shift = -int(round(rock * y / 20))
        for px in range(top.w):
            if top.px[y][px] is not None:
                c.set(px + shift, y, top.px[y][px])
    if dog:
        chair_dog(c, dog, dog_x, dog_facing)
    c.outline("#1c1410")
    return c.sprite((CHAIR_X, 0))


SEATED = dict(hip=5, legs=SIT_LEGS, arms=[((-1, 8), (1, 5)), ((2, 8), (4, 5))])
STROKE = [((5, 10), (8, 11)), ((6, 10), (10, 11))]  # the front arm out to the dog's head and along it


def rocking_chair_sprites():
    s = {}
    for i in range(2):  # rocking back and forth, the dog asleep at his feet
        s[f"rocking_chair {i}"] = rocking_chair(pose(**SEATED), "huse_sleep", CHAIR_X + 19, -1, rock=i)
    for i in range(2):  # he leans down and strokes the sitting dog
        arms = [SEATED["arms"][0], STROKE[i]]
        s[f"rocking_chair_nade {i}"] = rocking_chair(pose(**{**SEATED, "arms": arms}, lean=1),
                                                     "sit_wag" if i else "sit", CHAIR_X + 14, -1)
    # the dog runs back and forth in front of the rocking man, a footstep each frame
    for i, (dx, facing) in enumerate([(12, 1), (18, 1), (24, 1), (20, -1), (14, -1), (10, -1)]):
        s[f"rocking_chair_run {i}"] = rocking_chair(pose(**SEATED), f"run{i % 2}", CHAIR_X + dx, facing,
                                                    rock=(i // 3) % 2)
    return s


def sprites():
    s = {}
    s["story_machine_sleep"] = machine(0)
    for i, lid in enumerate((1, 3, 5)):
        s[f"story_machine_open_{i}"] = machine(0, lid=lid)
    s["story_machine_monitor_0"] = machine(0, monitor=True)
    s["story_machine_monitor_1"] = machine(1, monitor=True)
    for i in range(3):
        s[f"story_machine_run_{i}"] = machine(i, running=True)
        s[f"story_machine_run_open_{i}"] = machine(i, lid=(1, 3, 5)[i], running=True)
    s["story_box"] = box()
    s["story_desk_chair"] = desk_chair()
    s["story_chair_empty"] = reading_chair()
    s["story_desk_light"] = glow(24, 16, LAMP)
    s["story_room_light"] = glow(60, 30, LAMP)
    s["story_bottle_full"] = bottle(True)
    s["story_bottle_empty"] = bottle(False)
    s["story_manual"] = manual()
    for n in range(9):
        s[f"story_desk_parts_{n}"] = desk_parts(n)
    s["story_left_parts"] = stack(12, "#9aa8b4")
    s["story_right_parts"] = stack(9, "#c07030")
    s["story_last_work_parts"] = last_work_parts()
    s["story_autumn"] = autumn()
    s["story_grave"] = grave()
    for k in range(5):
        s[f"story_portrait_{k}"] = portrait(k)
    s.update(rocking_chair_sprites())
    return s


def animations():
    one = lambda *frames, loop=True: {"frames": [[f, t] for f, t in frames], "loop": loop}
    opening = lambda pre: one(*((f"{pre}{i}", 0.2) for i in range(3)), loop=False)
    closing = lambda pre: one(*((f"{pre}{i}", 0.3) for i in (2, 1, 0)), ("story_machine_run_0", 1.5), loop=False)
    return {"controllers": {"machine": {"states": {
        "Default": one(("story_machine_sleep", 1)),
        "sleep": one(("story_machine_sleep", 1)),
        "sleep_open": opening("story_machine_open_"),
        "sleep_monitor": one(("story_machine_monitor_0", 0.3), ("story_machine_monitor_1", 0.3)),
        "run": one(*((f"story_machine_run_{i}", 0.2) for i in range(3))),
        "run_open": opening("story_machine_run_open_"),
        "run_close": closing("story_machine_run_open_"),
    }}, "rockingChair": {"states": {
        "Default": one(("rocking_chair 0", 0.8), ("rocking_chair 1", 0.8)),
        "nade": one(("rocking_chair_nade 0", 0.7), ("rocking_chair_nade 1", 0.7)),
        "run": one(*((f"rocking_chair_run {i}", 0.5) for i in range(6))),
    }}}}

# ---------------------------------------------------------------- scene parts


def sprite_obj(id_, pos, sprite, order=0, active=True, extra=(), children=(), tag=None, name=None):
    o = {"id": id_, "name": name or id_, "transform": {"position": list(pos)},
         "components": [{"type": "spriteRenderer", "fields": {"spriteName": sprite, "sortingOrder": order}},
                        *extra]}
    if not active:
        o["active"] = False
    if tag:
        o["tag"] = tag
    if children:
        o["children"] = list(children)
    return o


LIT = {"type": "colorStatus", "fields": {"startTimeZoneColorChange": True}}
REFLECT = {"type": "lightReflectionScript", "fields": {"lightColor": [1, 0.9, 0.7, 1], "distance": 40}}
ROOM_LIGHT = [1, 0.9, 0.72, 1]


def local(x, y):
    return [x, y]


def machine_part():
    bottles = [sprite_obj(f"bottleEmpty_{i}", local(60 - 2 * i, -33), "story_bottle_empty", order=i - 10,
                          active=False, extra=[LIT]) for i in range(7)]
    room = {"id": "storyRoom", "name": "storyRoom", "transform": {"position": ROOM}, "children": [
        sprite_obj("machine", local(66, -33), "story_machine_sleep", order=2, active=False,
                   extra=[{"type": "spriteAnimator", "id": "machineAnimator", "fields": {"controller": "machine"}},
                          LIT]),
        sprite_obj("danboll", local(109, -33), "story_box", order=2, extra=[LIT]),
        sprite_obj("isu", local(72, -33), "story_desk_chair", order=3, extra=[LIT]),
        sprite_obj("readingChair", local(69, -33), "story_chair_empty", order=6, active=False, extra=[LIT]),
        sprite_obj("deskLight", local(80, -15), "story_desk_light", order=20, active=False, tag="Light"),
        sprite_obj("lightRoom", local(100, 35), "story_room_light", order=21, active=False, tag="Light"),
        sprite_obj("bottleFill", local(90, -33), "story_bottle_full", order=9, active=False, extra=[LIT]),
        *bottles,
        sprite_obj("setumeisho", local(84, -20), "story_manual", order=4, active=False, extra=[LIT]),
    ]}
    parts = {"id": "sleepMachineParts", "name": "sleepMachineParts", "tag": "SleepMachineParts",
             "components": [{"type": "sleepMachinePartsScript", "fields": {
                 "deskParts": "deskPartsSprite", "leftParts": "leftParts", "rightParts": "rightParts",
                 "lastWorkParts": "lastWorkParts", "partsSprites": [f"story_desk_parts_{n}" for n in range(9)],
                 "danboll": "danboll"}}],
             "children": [
                 {"id": "deskParts", "name": "deskParts", "active": False, "transform": {"position": [480, 196]},
                  "components": [{"type": "spriteRenderer", "id": "deskPartsSprite",
                                  "fields": {"spriteName": "story_desk_parts_0", "sortingOrder": 4}}, REFLECT]},
                 sprite_obj("leftParts", [452, 182], "story_left_parts", order=1, active=False, extra=[REFLECT]),
                 sprite_obj("rightParts", [494, 182], "story_right_parts", order=1, active=False, extra=[REFLECT]),
                 sprite_obj("lastWorkParts", [470, 182], "story_last_work_parts", order=1, active=False),
             ]}
    return {"objects": [room, parts]}


def endroll_part():
    text = lambda id_, y, size: {"id": id_, "name": id_, "components": [
        {"type": "uiRect", "fields": {"anchor": [0.5, 0.5], "position": [0, y], "size": [280, 60]}},
        {"type": "uiText", "id": id_ + "Text", "fields": {"text": "", "fontSize": size, "color": "#ffffff",
                                                           "alignment": "center"}}]}
    canvas = {"id": "endrollCanvas", "name": "endrollCanvas", "active": False,
              "components": [{"type": "canvas", "fields": {"sortingOrder": 5, "referenceHeight": 512}}],
              "children": [{"id": "textGroup", "name": "textGroup",
                            "components": [{"type": "uiRect", "fields": {"anchor": [0.5, 0.5], "position": [0, 0],
                                                                          "size": [280, 120]}}],
                            "children": [text("endrollLine", 0, 14), text("endrollTitle", 0, 22)]}]}
    portrait = {"id": "endrollPortrait", "name": "endrollPortrait", "parent": "camera", "active": False,
                "transform": {"position": [0, 30, 10]},
                "components": [{"type": "spriteRenderer", "id": "endrollPortraitSprite",
                                "fields": {"spriteName": "story_portrait_0", "sortingOrder": 30,
                                           "color": [1, 1, 1, 0]}}]}
    return {"objects": [canvas, portrait]}


def scene(id_, type_, fields):
    return {"id": id_, "name": id_, "active": False, "components": [{"type": type_, "fields": fields}]}


LAMPS = {"deskLight": "deskLight", "lightRoom": "lightRoom", "roomLightColor": ROOM_LIGHT}
BOTTLES = [f"bottleEmpty_{i}" for i in range(7)]
DREAMS = [f"dream_{i}" for i in range(6)]


def night_part():
    night = scene("dreamParent", "dreamParent", {
        "restartLoop": False, "dreams": DREAMS, "isu": "isu", "danboll": "danboll", "doorOpen_room": None,
        "chair": "readingChair", "chairEmptySprite": "story_chair_empty", **LAMPS,
        "resetActiveTrueObjects": ["isu", "danboll"], "resetActiveFalseObjects": ["readingChair"]})
    night["components"][0]["fields"].update(deskLight="deskLight", lightRoom="lightRoom")
    real = {"dream_0": dream_0(), "dream_1": scene("dream_1", "dream_1", {"restartLoop": False}),
            "dream_2": dream_2()}
    real.update(dreams_4_5())
    real["dream_3"] = dream_3()
    dreams = [real.get(d) or scene(d, "dreamPlaceholder", {"restartLoop": False}) for d in DREAMS]
    # The tree rows are the farm's one pair (the delivery's part), referred to by id.
    return {"objects": [night, *dreams, rocking_chair_object()]}


def dream_0():
    return scene("dream_0", "dream_0", {
        "restartLoop": False, "kiGroup": "kiGroup", "kiBackGroup": "kiBackGroup",
        "hosikusaFieldPrefab": "hosikusaMeadow", "resetActiveFalseObjects": ["kiGroup", "kiBackGroup"]})


def dream_2():
    # The dish moves and the food shows; the table's glass and cup hide: the reset puts all back.
    return scene("dream_2", "dream_2", {
        "restartLoop": False, "dogdish": "dogdish", "dogfood_food": "dogfood_food", "cop": "cop", "cup": "cup",
        "resetActiveTrueObjects": ["dogdish", "cop", "cup"], "resetActiveFalseObjects": ["dogfood_food"],
        "parent": "kitchenProps", "parentReturnObjects": ["dogdish"]})


# Hour 16's path of the throw (tools/make_evening.py), the yard's one set of points.
THROW_LINE = [f"throwLine_{i}" for i in range(5)]
ROCKING_CHAIR_AT = [472, 182]  # where the desk chair stands, in the desk lamp's light; the box's floor for the dog


def rocking_chair_object():
    return sprite_obj("rockingChair", ROCKING_CHAIR_AT, "rocking_chair 0", order=6, active=False, extra=[
        {"type": "spriteAnimator", "fields": {"controller": "rockingChair"}}, LIT])


def dreams_4_5():
    # Firewood borrows the yard's axe, piece, heap and path; the piece comes back to the woodpile.
    # The rocking chair and the lamps show, the desk chair and the box hide: the resets put all back.
    return {
        "dream_4": scene("dream_4", "dream_4", {
            "restartLoop": False, "ono": "ono", "makiAni": "maki", "makisAni": "makis", "throwLine": THROW_LINE,
            "parent": "woodProps", "parentReturnObjects": ["maki"],
            "resetActiveFalseObjects": ["maki", "makis"]}),
        "dream_5": scene("dream_5", "dream_5", {
            "restartLoop": False, "chair": "rockingChair", "deskChair": "isu", "danboll": "danboll", **LAMPS,
            "resetActiveFalseObjects": ["rockingChair", "deskLight", "lightRoom"],
            "resetActiveTrueObjects": ["isu", "danboll"]}),
    }
def dream_3():
    # The farm's one tedder (its own part) with its rake, hay field and clump: the reset parks
    # the tedder itself; nothing else of the farm is shown or hidden.
    return scene("dream_3", "dream_3", {
        "restartLoop": False, "car": "tedder", "carAni": "tedder", "hosikusaPrefab": "tedderHayField",
        "kusa_fryPrefab": "kusa_fry", "turnPosition": "tedderRake"})


def last_work_part():
    common = {"restartLoop": False, **LAMPS}
    props_back = {"resetActiveTrueObjects": ["danboll", "isu"]}
    stages = [
        scene("lastWork_0", "lastWork_0", {**common, **props_back, "danboll": "danboll", "isu": "isu",
                                            "machine": "machine"}),
        scene("lastWork_1", "lastWork_1", {**common, "restartLoop": True, **props_back,
                                            "machine": "machineAnimator", "danboll": "danboll", "isu": "isu",
                                            "bottle_fill": "bottleFill", "bottles_empty": BOTTLES,
                                            "setumeisho": "setumeisho",
                                            "resetActiveFalseObjects": ["machine", "bottleFill", "setumeisho",
                                                                        *BOTTLES]}),
        scene("lastWork_2", "lastWork_2", {**common, **props_back, "machine": "machineAnimator",
                                            "danboll": "danboll", "isu": "isu", "setumeisho": "setumeisho",
                                            "resetActiveFalseObjects": ["machine", "setumeisho"]}),
        scene("lastWork_3", "lastWork_3", {**common, **props_back, "machine": "machineAnimator",
                                            "danboll": "danboll", "isu": "isu",
                                            "resetActiveFalseObjects": ["machine"]}),
        scene("lastWork_4", "lastWork_4", {**common, **props_back, "machine": "machineAnimator",
                                            "danboll": "danboll", "isu": "isu", "isSleepObject": "sleep",
                                            "endrollCanvas": "endrollCanvas", "endrollText": "endrollLineText",
                                            "titleText": "endrollTitleText", "textGroup": "textGroup",
                                            "resetActiveFalseObjects": ["machine", "endrollCanvas"]}),
    ]
    return {"objects": stages}


def sleep_part():
    return {"objects": [scene("sleep", "sleep", {
        "restartLoop": False, "dreams": DREAMS, "machine": "machineAnimator", "danboll": "danboll", **LAMPS,
        "resetActiveTrueObjects": ["danboll"], "resetActiveFalseObjects": ["machine"]})]}


def wakeup_part():
    return {"objects": [scene("wakeup", "wakeup", {
        "restartLoop": False, "machine": "machineAnimator", "danboll": "danboll", **LAMPS, "roomDoor": "roomDoor",
        "endrollSprite": "endrollPortraitSprite", "dogSprites": [f"story_portrait_{k}" for k in range(5)],
        "endrollCanvas": "endrollCanvas", "endrollText": "endrollLineText", "titleText": "endrollTitleText",
        "textGroup": "textGroup", "specialThanksKeys": SPECIAL_THANKS,
        "resetActiveTrueObjects": ["danboll"],
        "resetActiveFalseObjects": ["machine", "endrollCanvas"]})]}


def dead_part():
    aki = sprite_obj("aki", [1200, -34], "story_autumn", order=-2, active=False,
                     children=[sprite_obj("kan", [1190, -34], "story_grave", order=1)])
    return {"objects": [aki, scene("dead", "dead", {
        "restartLoop": False, "aki": "aki", "kan": "kan", "isu": "isu", "danboll": "danboll", **LAMPS})]}


# The true roll's special thanks: invented names, the same line in every language.
SPECIAL_THANKS = ["Special thanks: Pella Morrow", "Special thanks: Anso Quillby", "Special thanks: Teodric Vann",
                  "Special thanks: Mirelle Oakes", "Special thanks: Juno Harte"]


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, indent=1, ensure_ascii=False) + "\n")


def main():
    write(ROOT / "data/sprites/story.json", {"sprites": sprites()})
    write(ROOT / "data/animations/story.json", animations())
    farm = ROOT / "data/scenes/farm"
    write(farm / "machine.json", machine_part())
    write(farm / "endroll.json", endroll_part())
    write(farm / "night.json", night_part())
    write(farm / "last_work.json", last_work_part())
    write(farm / "sleep.json", sleep_part())
    write(farm / "wakeup.json", wakeup_part())
    write(farm / "dead.json", dead_part())


if __name__ == "__main__":
    main()
