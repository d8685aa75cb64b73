#!/usr/bin/env python3
"""Writes the engine's test scenes (content/scenes/RenderTest.json, PhysicsTest.json, UiTest.json,
TouchControlsTest.json).

They are plain content like any level; this script only saves typing the repeated street props.
Run it after changing the layout and commit its output.
"""
import json
import math
import os

from generated import header

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "scenes")


def shape(name, mesh, pos, size, color, static=True, emissive=None, rotation=None, extra=None):
    fields = {"mesh": mesh, "size": list(size), "color": list(color), "static": static}
    if emissive:
        fields["emissive"] = list(emissive)
    o = {"name": name, "position": [round(v, 4) for v in pos],
         "components": [{"type": "MeshRenderer", "fields": fields}]}
    if rotation:
        o["rotation"] = rotation
    if extra:
        o["components"] += extra
    return o


def look(direction):
    x, y, z = direction
    yaw = math.degrees(math.atan2(x, z))
    pitch = math.degrees(math.atan2(-y, math.hypot(x, z)))
    return [round(pitch, 3), round(yaw, 3), 0]


def camera(pos, target):
    d = [t - p for p, t in zip(pos, target)]
    return {"name": "Main Camera", "tag": "MainCamera", "position": pos, "rotation": look(d),
            "components": [{"type": "Camera"}]}


def sun():
    return {"name": "Sun", "rotation": look((0.45, -0.8, 0.4)), "components": [{"type": "Light"}]}


def street():
    road, kerb, walk = (0.27, 0.28, 0.32), (0.66, 0.64, 0.6), (0.78, 0.72, 0.64)
    objs = [
        shape("Road", "box", (0, -0.05, 0), (60, 0.1, 7), road),
        shape("KerbFar", "box", (0, 0.06, 3.6), (60, 0.16, 0.25), kerb),
        shape("WalkFar", "box", (0, 0.05, 5.2), (60, 0.12, 3), walk),
        shape("KerbNear", "box", (0, 0.06, -3.6), (60, 0.16, 0.25), kerb),
    ]
    for i in range(-6, 7):
        objs.append(shape("LaneMark", "box", (i * 3.0, 0.005, 0), (1.4, 0.02, 0.16), (0.95, 0.9, 0.7)))
    fronts = [(0.86, 0.52, 0.38), (0.55, 0.7, 0.66), (0.9, 0.78, 0.5), (0.62, 0.58, 0.76)]
    for i in range(5):
        x, h = -12.0 + i * 6.0, 3.6 + ((i * 7) % 3) * 0.8
        objs.append(shape("Front", "box", (x, h * 0.5, 8.0), (5.8, h, 2.0), fronts[i % 4]))
        objs.append(shape("Roof", "box", (x, h + 0.15, 7.9), (6.0, 0.3, 2.3), (0.35, 0.3, 0.3)))
        for col in range(3):
            objs.append(shape("Window", "box", (x - 1.8 + col * 1.8, 2.5, 6.98), (1.0, 0.9, 0.05),
                              (0.25, 0.33, 0.45), emissive=(0.05, 0.08, 0.12)))
        objs.append(shape("Door", "box", (x + 1.5, 0.9, 6.98), (1.0, 1.8, 0.05), (0.3, 0.2, 0.16)))
    for x in (-9.0, 0.0, 9.0):
        objs.append(shape("LampPost", "cylinder", (x, 1.6, 3.9), (0.12, 3.2, 0.12), (0.25, 0.27, 0.3)))
        objs.append(shape("Lamp", "sphere", (x, 3.3, 3.9), (0.35, 0.35, 0.35), (1, 0.95, 0.8),
                          emissive=(0.9, 0.8, 0.55)))
    objs.append(shape("Sign", "roundedBox", (-3.0, 1.75, 6.9), (2.4, 0.45, 0.12), (0.2, 0.1, 0.3),
                      emissive=(1.0, 0.35, 0.75)))
    for i in range(8):
        h = 8.0 + ((i * 5) % 4) * 3.0
        objs.append(shape("Skyline", "box", (-32.0 + i * 9.0, h * 0.5, 45.0 + (i % 3) * 6.0), (7.5, h, 6),
                          (0.5, 0.52, 0.6)))
    return objs


def shadow(radius, strength=None):
    f = {"radius": radius}
    if strength is not None:
        f["strength"] = strength
    return {"type": "BlobShadow", "fields": f}


def render_test():
    objs = [camera([0, 3.0, -8.5], [0, 1.2, 2.0]), sun()] + street()
    objs.append(shape("RedCrate", "roundedBox", (-2.2, 0.5, 1.0), (1, 1, 1), (0.86, 0.16, 0.12), static=False,
                      rotation=[0, 20, 0], extra=[shadow(1.0)]))
    objs.append(shape("Crate", "roundedBox", (2.6, 0.4, 2.0), (0.8, 0.8, 0.8), (0.72, 0.5, 0.28), static=False,
                      extra=[shadow(0.8)]))
    objs.append(shape("Barrel", "cylinder", (4.2, 0.55, 2.6), (0.8, 1.1, 0.8), (0.3, 0.45, 0.7), static=False,
                      extra=[shadow(0.6)]))
    for i, (name, main) in enumerate((("Hero", (0.2, 0.45, 0.9)), ("Rival", (0.95, 0.75, 0.2)))):
        objs.append({"name": name, "position": [round(0.2 + i * 1.6, 4), 0, round(0.2 - i * 0.6, 4)],
                     "components": [shadow(0.6, 0.7)],
                     "children": [shape("Body", "capsule", (0, 0.6, 0), (0.55, 1.2, 0.45), main, static=False),
                                  shape("Head", "sphere", (0, 1.45, 0), (0.5, 0.5, 0.5), (0.96, 0.8, 0.66),
                                        static=False)]})
    objs.append({"name": "Dust", "position": [1.0, 0.1, -0.2], "components": [{"type": "ParticleEmitter", "fields": {
        "burstCount": 14, "spread": 70, "speed": [0.5, 1.2], "gravity": -0.3, "size": [0.25, 0.45],
        "lifetime": [0.8, 1.2], "colors": [[0.85, 0.8, 0.72, 0.7], [0.75, 0.72, 0.7, 0.0]]}}]})
    return {"objects": objs}


def physics_test():
    env = "Environment"
    objs = [camera([0, 3.0, -9.0], [0, 1.0, 0]), sun()]
    objs.append({"name": "Ground", "layer": env, "position": [0, -0.25, 0],
                 "components": [{"type": "BoxCollider", "fields": {"size": [20, 0.5, 8]}},
                                {"type": "MeshRenderer", "fields": {"mesh": "box", "size": [20, 0.5, 8],
                                                                     "color": [0.27, 0.28, 0.32], "static": True}}]})
    for side, x in (("WallLeft", -5.0), ("WallRight", 5.0)):
        objs.append({"name": side, "layer": env, "position": [x, 1.0, 0],
                     "components": [{"type": "BoxCollider", "fields": {"size": [0.6, 2.0, 8]}},
                                    {"type": "MeshRenderer", "fields": {"mesh": "box", "size": [0.6, 2.0, 8],
                                                                         "color": [0.55, 0.7, 0.66], "static": True}}]})
    objs.append({"name": "Faller", "layer": "Player", "position": [0, 4.0, 0],
                 "components": [{"type": "RigidBody", "fields": {"mass": 70, "freezeRotation": True, "noSleep": True}},
                                {"type": "CapsuleCollider", "fields": {"radius": 0.35, "height": 1.8,
                                                                       "centre": [0, 0.9, 0]}},
                                shadow(0.5)],
                 "children": [shape("Body", "capsule", (0, 0.9, 0), (0.7, 1.8, 0.7), (0.2, 0.45, 0.9), static=False)]})
    return {"objects": objs}


# [SECTION] UI scenes


def rgba(c):
    return [round(v, 4) for v in c]


WHITE = (1, 1, 1, 1)


class Ui:
    """Builds UI object entries the way the toolkit's rectangles are placed: pinned to one anchor."""

    @staticmethod
    def node(name, anchor, pivot, pos, size, children=None, components=None):
        rect = {"anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
                "anchoredPosition": list(pos), "size": list(size)}
        o = {"name": name, "components": [{"type": "UiRect", "fields": rect}] + (components or [])}
        if children:
            o["children"] = children
        return o

    @staticmethod
    def stretched(name, inset=0, anchor_max=(1, 1), pos=(0, 0), size=None, components=None, children=None):
        size = list(size) if size else [-2 * inset, -2 * inset]
        rect = {"anchorMin": [0, 0], "anchorMax": list(anchor_max), "pivot": [0.5, 0.5],
                "anchoredPosition": list(pos), "size": size}
        o = {"name": name, "components": [{"type": "UiRect", "fields": rect}] + (components or [])}
        if children:
            o["children"] = children
        return o

    @staticmethod
    def image(sprite, color=WHITE, sliced=False, slice_scale=None, raycast=True):
        f = {"sprite": sprite, "color": rgba(color)}
        if sliced:
            f["imageType"] = "Sliced"
        else:
            f["preserveAspect"] = True
        if slice_scale is not None:
            f["sliceScale"] = slice_scale
        if not raycast:
            f["raycastTarget"] = False
        return {"type": "UiImage", "fields": f}

    @staticmethod
    def text(s, font, size, align, color=WHITE, outline=None, shadow=None):
        f = {"text": s, "font": font, "fontSize": size, "alignment": align, "color": rgba(color)}
        if outline is not None:
            f["outlineWidth"] = outline
        if shadow is not None:
            f["shadowOffset"] = list(shadow)
        return {"type": "UiText", "fields": f}

    @staticmethod
    def button(**fields):
        return {"type": "UiButton", "fields": fields} if fields else {"type": "UiButton"}

    @staticmethod
    def icon_button(name, pos, size, icon, color):
        icon_node = Ui.node("Icon", (0.5, 0.5), (0.5, 0.5), (0, 0), (size * 0.58, size * 0.58),
                            components=[Ui.image(icon, raycast=False)])
        return Ui.node(name, (1, 0), (0.5, 0.5), pos, (size, size), children=[icon_node],
                       components=[Ui.image("Circle", color), Ui.button()])


def ui_test():
    """Every UI element with the built-in looks: HUD, a settings panel, a stick and the action buttons."""
    n, img, txt = Ui.node, Ui.image, Ui.text
    root = "UiTest"
    dark = (0.08, 0.08, 0.1, 0.85)
    hud = [
        n("Portrait", (0, 1), (0, 1), (40, -36), (130, 130), components=[img("Circle", (0.95, 0.78, 0.25, 1))]),
        n("HealthBar", (0, 1), (0, 1), (190, -60), (440, 44), components=[img("Rounded", dark, True, 0.45)],
          children=[Ui.stretched("Fill", 5, anchor_max=(0.72, 1),
                                 components=[img("Rounded", (0.95, 0.25, 0.42, 1), True, 0.4)])]),
        n("Name", (0, 1), (0, 1), (194, -108), (300, 50), components=[txt("HERO", "BebasNeue", 44, "Left", outline=2)]),
        n("EnemyBar", (0.5, 1), (0.5, 1), (0, -50), (520, 30), components=[img("Rounded", dark, True, 0.35)],
          children=[Ui.stretched("Fill", 4, anchor_max=(0.45, 1),
                                 components=[img("Rounded", (0.98, 0.62, 0.15, 1), True, 0.3)])]),
        n("EnemyName", (0.5, 1), (0.5, 1), (0, -84), (520, 44),
          components=[txt("STREET THUG", "BebasNeue", 36, "Center", outline=2)]),
        n("Pause", (1, 1), (1, 1), (-36, -36), (110, 110),
          components=[img("Button", (0.25, 0.5, 0.95, 1), True, 0.6), Ui.button()],
          children=[n("Icon", (0.5, 0.55), (0.5, 0.5), (0, 0), (60, 60), components=[img("IconPause", raycast=False)])]),
        n("Diamonds", (1, 1), (1, 1), (-36, -160), (220, 64), children=[
            n("Icon", (1, 0.5), (1, 0.5), (0, 0), (60, 60), components=[img("IconDiamond", (0.35, 0.95, 1, 1))]),
            Ui.stretched("Count", pos=(-35, 0), size=(-70, 0),
                         components=[txt("1250", "BebasNeue", 60, "Right", outline=2.5, shadow=(3, -3))])]),
    ]

    readout = n("Readout", (0, 0.5), (0, 0.5), (0, 0), (220, 50),
                components=[txt("MUSIC 70%", "BebasNeue", 44, "Left"), {"type": "UiTestReadout"}])
    slider_path = root + "/Panel/Music/Slider"
    slider = n("Slider", (1, 0.5), (1, 0.5), (-20, 0), (480, 22), components=[
        img("Rounded", (0.2, 0.22, 0.28, 1), True, 0.22),
        {"type": "UiSlider", "fields": {
            "value": 0.7, "fillRect": slider_path + "/Fill", "handleRect": slider_path + "/Handle",
            "onValueChanged": [{"target": root + "/Panel/Music/Readout", "operation": "ShowValue"}]}}],
        children=[Ui.stretched("Fill", components=[img("Rounded", (0.3, 0.85, 0.5, 1), True, 0.22, raycast=False)]),
                  n("Handle", (0, 0.5), (0.5, 0.5), (0, 0), (52, 52), components=[img("StickKnob")])])
    cards = []
    for i, level in enumerate(("1", "2", "3", "4")):
        unlocked = i < 2
        colour = (0.2, 0.3, 0.55, 1) if unlocked else (0.25, 0.25, 0.3, 1)
        inner = (Ui.stretched(level + " label", components=[txt(level, "BebasNeue", 80, "Center")]) if unlocked else
                 n("Lock", (0.5, 0.5), (0.5, 0.5), (0, 0), (64, 64),
                   components=[img("IconLock", (1, 1, 1, 0.8), raycast=False)]))
        cards.append(n("Card", (0, 1), (0.5, 0.5), (0, 0), (170, 110), children=[inner],
                       components=[img("Rounded", colour, True, 0.5)] +
                                  [Ui.button() if unlocked else Ui.button(interactable=False)]))
    buttons = []
    for name, icon, colour in (("PLAY", "IconPlay", (0.98, 0.55, 0.12, 1)), ("SHOP", "IconDiamond", (0.2, 0.65, 0.95, 1))):
        say = {"target": root + "/Status", "operation": "SetText", "text": name + " pressed"}
        buttons.append(n(name, (0, 1), (0.5, 0.5), (0, 0), (300, 104),
                         components=[img("Button", colour, True), Ui.button(onClick=[say])],
                         children=[n("Icon", (0, 0.5), (0, 0.5), (34, 4), (54, 54), components=[img(icon, raycast=False)]),
                                   Ui.stretched("Caption", pos=(30, 5),
                                                components=[txt(name, "BebasNeue", 64, "Center", shadow=(0, -3))])]))
    body = ("Drag the slider to set the music volume. Each button calls a named operation on its target \u2014 "
            "through reflection, with an argument.")
    panel = n("Panel", (0.5, 0.5), (0.5, 0.5), (0, 10), (840, 640), components=[img("Panel", sliced=True)], children=[
        n("Title", (0.5, 1), (0.5, 1), (0, -24), (760, 110),
          components=[txt("KERBSIDE", "BebasNeue", 110, "Center", (1, 0.84, 0.2, 1), outline=3, shadow=(5, -5))]),
        n("Body", (0.5, 1), (0.5, 1), (0, -140), (740, 110), components=[txt(body, "Inter", 28, "TopLeft", (0.9, 0.92, 0.96, 1))]),
        n("Music", (0.5, 1), (0.5, 1), (0, -290), (740, 50), children=[readout, slider]),
        n("Levels", (0.5, 1), (0.5, 1), (0, -360), (740, 120), children=cards, components=[
            {"type": "UiGridLayout", "fields": {"cellSize": [170, 110], "spacing": [20, 0], "childAlignment": "Center"}}]),
        n("Buttons", (0.5, 0), (0.5, 0), (0, 36), (740, 104), children=buttons, components=[
            {"type": "UiHorizontalLayout", "fields": {"spacing": 40, "childAlignment": "Center"}}]),
    ])
    status = n("Status", (0.5, 0), (0.5, 0), (0, 60), (800, 50),
               components=[txt("", "Inter-SemiBold", 30, "Center", shadow=(2, -2))])
    stick = n("Stick", (0, 0), (0.5, 0.5), (250, 250), (300, 300), components=[
        img("StickBase"), {"type": "UiTestStick", "fields": {"knob": root + "/Stick/Knob", "radius": 100}}],
        children=[n("Knob", (0.5, 0.5), (0.5, 0.5), (0, 0), (140, 140),
                    components=[img("StickKnob", (0.95, 0.95, 1, 0.95), raycast=False)])])
    actions = [
        Ui.icon_button("Punch", (-200, 200), 230, "IconFist", (0.93, 0.26, 0.24, 1)),
        Ui.icon_button("Kick", (-450, 150), 160, "IconFoot", (0.98, 0.6, 0.14, 1)),
        Ui.icon_button("Jump", (-410, 370), 150, "IconJump", (0.3, 0.8, 0.35, 1)),
        Ui.icon_button("Block", (-200, 450), 140, "IconShield", (0.25, 0.55, 0.98, 1)),
        Ui.icon_button("Grab", (-640, 110), 120, "IconHand", (0.65, 0.4, 0.95, 1)),
    ]
    canvas = {"name": root, "components": [{"type": "Canvas"}],
              "children": hud + [panel, status, stick] + actions}
    # The canvas draws over whatever the camera shows; the camera keeps the renderer from warning.
    return {"objects": [camera([0, 3.0, -8.5], [0, 1.2, 2.0]), canvas]}


def touch_controls_test():
    """A street with a fighter stand-in, the input manager and the touch controls screen over it."""
    objs = [camera([0, 3.0, -8.5], [0, 1.2, 2.0]), sun()] + street()
    objs.append({"name": "Hero", "position": [0.5, 0, 0.2], "components": [shadow(0.6, 0.7)],
                 "children": [shape("Body", "capsule", (0, 0.6, 0), (0.55, 1.2, 0.45), (0.2, 0.45, 0.9), static=False),
                              shape("Head", "sphere", (0, 1.45, 0), (0.5, 0.5, 0.5), (0.96, 0.8, 0.66), static=False)]})
    objs.append({"template": "InputManager"})
    objs.append({"template": "UI/TouchScreenControls"})
    return {"objects": objs}


HEADER = header("make-test-scenes.py")
for name, scene in (("RenderTest", render_test()), ("PhysicsTest", physics_test()), ("UiTest", ui_test()),
                    ("TouchControlsTest", touch_controls_test())):
    with open(os.path.join(ROOT, name + ".json"), "w") as f:
        f.write(HEADER + json.dumps(scene, indent=1) + "\n")
    print("wrote", name)
