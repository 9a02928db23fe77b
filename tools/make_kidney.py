#!/usr/bin/env python3
"""Writes the kidney game's part of the farm scene, data/scenes/farm/kidney.json.

The kidney hangs under the camera's portrait HUD (the view's bottom edge, x centred):
its panel of 24 blocks with the walls the particles fall against, the tube of ten
queue balls, the life bar, the particle template and the outflow paths; its interface
(EXP counter, menu button, shop menu, newspaper) is the canvas "kidneyCanvas". The
camera's old-TV filter and the core's references to the menu, the life bar and the
newspaper live in their own parts. Running the script again gives the same file.
Standard library only:

    python3 tools/make_kidney.py

World units are pixels; the interface canvas counts 10 units per pixel (1280 for the
128-pixel-high view), its offsets taken from the screen centre unless anchored.
"""
import json
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PART = ROOT / "data/scenes/farm/kidney.json"

ROWS, COLUMNS = 4, 6
BALLS = 10
GAUGE_MARKS = 46


def obj(id_, name=None, position=None, components=None, children=None, active=None, rotation=None, scale=None,
        tag=None):
    o = {"id": id_, "name": name or id_}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    t = {}
    if position is not None:
        t["position"] = list(position)
    if rotation is not None:
        t["rotation"] = rotation
    if scale is not None:
        t["scale"] = list(scale)
    if t:
        o["transform"] = t
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_, fields=None, enabled=None, id_=None):
    c = {"type": type_}
    if id_:
        c["id"] = id_
    if enabled is not None:
        c["enabled"] = enabled
    if fields:
        c["fields"] = fields
    return c


def sprite(name, order, **extra):
    return comp("spriteRenderer", dict({"spriteName": name, "sortingOrder": order}, **extra))


def rect(position=(0, 0), size=(100, 100), anchor=None, pivot=None):
    f = {}
    if anchor is not None:
        f["anchor"] = list(anchor)
    f["position"] = list(position)
    f["size"] = list(size)
    if pivot is not None:
        f["pivot"] = list(pivot)
    return comp("uiRect", f)


def image(name="", color=None, raycast=None):
    f = {"spriteName": name}
    if color:
        f["color"] = color
    if raycast is not None:
        f["raycastTarget"] = raycast
    return comp("uiImage", f)


def text(size, color, alignment):
    return comp("uiText", {"text": "", "fontSize": size, "color": color, "alignment": alignment})


def button(method):
    return comp("uiButton", {"target": "mavik", "method": method})


# ---------------------------------------------------------------- the kidney's world objects

# A joint sits at the middle of the edge it bridges: above, right, below, left.
JOINTS = [((4.5, 9), 0), ((9, 4.5), -90), ((4.5, 0), 180), ((0, 4.5), 90)]


def block(i):
    r, c = divmod(i, COLUMNS)
    bid = f"block{i}"
    joints = [obj(f"{bid}_joint{d}", f"joint{d}", position=p, rotation=rot, scale=(0, 0),
                  components=[sprite("", 9)]) for d, (p, rot) in enumerate(JOINTS)]
    return obj(bid, position=(9 * c - 27, -31 - 9 * r), components=[
        sprite("block_0", 5 + r),
        # The sprite's pivot is its lower-left corner, so the box is moved onto it.
        comp("boxCollider2D", {"isTrigger": True, "offset": [4.5, 4.5], "size": [9, 9]}),
        comp("spriteAnimator", {"controller": "bloodBlock", "startState": "Default"}, enabled=False),
        comp("bloodBlockScript", {"spr": bid, "surface": f"{bid}_surface",
                                  "joints": [f"{bid}_joint{d}" for d in range(4)], "anim": bid}),
    ], children=[obj(f"{bid}_surface", "surface", components=[sprite("", 10)])] + joints)


# Three ways out of the kidney's lower part, panel-local: off to the left, the right and
# below; each ends below y -67, where a particle goes back to the pool.
PATHS = [
    [(-16, -57), (-23, -60), (-29, -62), (-34, -63), (-39, -65), (-43, -70)],
    [(16, -57), (23, -60), (29, -62), (34, -63), (39, -65), (43, -70)],
    [(0, -58), (1, -60), (0, -62), (-1, -64), (0, -66), (0, -71)],
]


def path_markers():
    return [obj(f"outcodeLine{p}_{k}", position=pt) for p, points in enumerate(PATHS) for k, pt in enumerate(points)]


def panel():
    # No floor: toxin sinks through the kidney and drains out below it, so the pool
    # never silts up the bottom rows.
    walls = [
        obj("kidneyWallLeft", position=(-29, -44), components=[comp("boxCollider2D", {"size": [2, 52]})]),
        obj("kidneyWallRight", position=(29, -44), components=[comp("boxCollider2D", {"size": [2, 52]})]),
    ]
    return obj("kidneyPanel", position=(0, 64), children=[
        obj("kidneyBack", position=(0, -40), components=[sprite("kidney_back", 1)]),
        *walls,
        *[block(i) for i in range(ROWS * COLUMNS)],
        obj("toxinGroup", position=(0, 0)),
        *path_markers(),
    ])


def tube():
    balls = [obj(f"ball{i}", position=(0, -3 * i),
                 components=[sprite("ball_0_0", 1 - i), comp("hsvEffect"), comp("bloodBallScript")])
             for i in range(BALLS)]
    return obj("incode", position=(31, 40), children=[
        obj("tubeBack", components=[sprite("tube_back", -10)]), *balls])


def life_bar():
    inside = {"maskInteraction": "inside"}
    # The bar hangs from the view's left edge (x -36 on a 9:16 screen; the screen
    # layout moves it there on wider screens), its right end 61 units in.
    return obj("lifeBar", position=(-36, 48), children=[obj("lifeBarFrame", position=(61, 0), children=[
        obj("lifeBarBack", components=[sprite("bar_back", 20)]),
        obj("lifeBarMask", components=[comp("spriteMask", {"spriteName": "bar_mask"})]),
        obj("lifeBarGray", position=(-50, 0), components=[sprite("bar_gray", 21, **inside)], children=[
            obj("lifeBarGrayEffectDots", active=False, components=[sprite("bar_dots", 21, **inside)])]),
        obj("lifeBarBlack", position=(-50, 0), components=[sprite("bar_black", 22, **inside)]),
        obj("weakerBase", position=(-50, 0), children=[
            obj("lifeBarWeakerLine", position=(30, 0), components=[sprite("bar_line", 23)])]),
    ])])


def controller_fields():
    blood = range(4)
    return {
        "main": "main",
        "vib": "main",
        "panel": "kidneyPanel",
        "isBoost": False,
        "blockSprites": [f"block_{n}" for n in blood],
        "pushBlockSprites": [f"block_push_{n}" for n in blood],
        "jointSprites": [f"joint_{n}" for n in blood],
        "pushJointSprites": [f"joint_push_{n}" for n in blood],
        "hibiSurfaceSprites": [f"hibi_{s}_{v}" for s in range(9) for v in range(4)],
        "toxinSurfaceSprites": [f"stain_{s}_{v}" for s in range(7) for v in range(4)],
        "blocks": [f"block{i}" for i in range(ROWS * COLUMNS)],
        "incodeBalls": [f"ball{i}" for i in range(BALLS)],
        "bloodBallSprites": [f"ball_{n}_{s}" for n in blood for s in range(5)] + ["ball_ad"] * 4,
        "incodeDuration": 0.1,
        "pixelObjects": [],
        "debugBlockLevel": -1,
        "expText": "expText",
        "menuGroup": "menuGroup",
        "menuInfomationTexts": ["menuTitle"],
        "menuPlaceTexts": ["menuPrice"],
        "menuIcons": ["menuIcon"],
        "menuLevelGageSprites": [f"gauge{k}" for k in range(GAUGE_MARKS)],
        "menuLevelLightColor": "#f05050",
        "menuLevelDarkColor": "#5a4040",
        "menuEffect": "menuEffect",
        "toxinTemplate": "toxin",
        "toxinGroup": "toxinGroup",
        "toxinSprites": [f"toxin_{n}" for n in blood] + ["toxin_gray"],
        "outcodeLineObjects": [f"outcodeLine0_{k}" for k in range(6)],
        "outcodeLineObjects1": [f"outcodeLine1_{k}" for k in range(6)],
        "outcodeLineObjects2": [f"outcodeLine2_{k}" for k in range(6)],
        "lifeBarBlack": "lifeBarBlack",
        "lifeBarGray": "lifeBarGray",
        "lifeBarWeakerLine": "lifeBarWeakerLine",
        "lifeBarGrayEffectDots": "lifeBarGrayEffectDots",
        "adCycleTime": 90,
        "zozereverod": "newspaperView",
        "adCountdown": "adCountdown",
        "adCountDownBatuSptire": "paper_close",
        "zozereverodMask": "zozereverodMask",
        "zozereverodOverrideCanvas": "zozereverodOverrideCanvas",
        "adSurfaceSprites": [f"ad_count_{k}" for k in range(1, 13)],
        "oldTvFilter": "oldTvFilter",
        "sleepBlockSprites": [f"sleep_block_{v}" for v in range(4)],
    }


def kidney():
    # One sorting group: the whole kidney draws over the farm, in its own order inside.
    return obj("mavik", tag="Mavik", components=[
        comp("sortingGroup", {"sortingOrder": 100}),
        comp("mavikScript", controller_fields()),
    ], children=[panel(), tube(), life_bar()])


def toxin_template():
    # An impulse of up to 30 lifts a particle about 2 units; it then sinks slowly, so the
    # coloured ones are still inside when their outflow starts.
    return obj("toxin", components=[
        sprite("toxin_gray", 12),
        comp("rigidbody2D", {"bodyType": "dynamic", "mass": 3, "gravityScale": 0.35, "fixedRotation": True}),
        comp("circleCollider2D", {"radius": 1, "pointerTarget": False}),
        comp("toxinScript"),
    ])


# ---------------------------------------------------------------- the kidney's interface

def menu():
    gauge = []
    for k in range(GAUGE_MARKS):
        row, col = divmod(k, 23)
        gauge.append(obj(f"gauge{k}", components=[rect((-264 + 24 * col, -50 - 30 * row), (20, 20)),
                                                  image("gauge_mark", raycast=False)]))
    return obj("menuGroup", components=[rect((-670, -400), (600, 380)), image("menu_back")], children=[
        obj("menuTitle", components=[rect((0, 150), (560, 60)), text(40, "#f4ecd8", "center")]),
        # The core swaps this one in for Korean.
        obj("menuTitleKorea", active=False, components=[rect((0, 150), (560, 60)), text(36, "#f4ecd8", "center")]),
        obj("menuIcon", components=[rect((-200, 40), (100, 100)), image("menu_icon", raycast=False)]),
        obj("menuPrice", components=[rect((70, 40), (380, 60)), text(40, "#3a2a1a", "center")]),
        *gauge,
        obj("buyButton", components=[rect((0, -145), (200, 70)), image("buy_button"), button("menuButtonDown")]),
    ])


def newspaper():
    # Hangs from its bottom edge: the layout puts that at the screen's bottom on 16:9.
    return obj("newspaperView", active=False, components=[
        rect((0, -530), (640, 460), pivot=(0.5, 0)),
        image("paper_0_0"),
        comp("spriteAnimator", {"controller": "zozereverod", "startState": "Default"}),
    ], children=[
        # Other languages: the masthead is covered and a caption laid over it.
        obj("zozereverodMask", active=False, components=[
            rect((0, -55), (580, 60), anchor=(0.5, 1)), image("", "#f2eee0e8", raycast=False)]),
        obj("zozereverodOverrideCanvas", active=False, components=[
            rect((-120, -55), (300, 60), anchor=(0.5, 1)), image("paper_caption", raycast=False)]),
        obj("adCountdown", active=False, components=[
            rect((-40, -40), (80, 80), anchor=(1, 1)),
            image("paper_close_count_0"),
            comp("spriteAnimator", {"controller": "adCountdown", "startState": "Default"}),
            button("adCountDownButton"),
        ]),
    ])


def kidney_canvas():
    return obj("kidneyCanvas", components=[comp("canvas", {"sortingOrder": -1, "referenceHeight": 1280})], children=[
        obj("expText", components=[rect((200, -115), (300, 50)), text(40, "#3a1a1a", "right")]),
        obj("menuButton", components=[rect((-300, -150), (100, 80)), image("menu_button"), button("callMenu")],
            children=[obj("menuEffect", active=False, components=[
                rect((0, 0), (100, 80)), image("menu_effect_empty", raycast=False),
                comp("spriteAnimator", {"controller": "menuEffect", "startState": "Default"})])]),
        menu(),
        newspaper(),
    ])


# ---------------------------------------------------------------- the part


def part():
    # Both roots hang under the portrait HUD, so the landscape layout puts them away with it.
    roots = [kidney(), kidney_canvas()]
    return {"templates": [toxin_template()],
            "objects": [{"parent": "portraitHud", **root} for root in roots]}


def main():
    PART.write_text(json.dumps(part(), indent=2, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
