#!/usr/bin/env python3
"""Writes the engine's test scenes (content/scenes/RenderTest.json, PhysicsTest.json).

They are plain content like any level; this script only saves typing the repeated street props.
Run it after changing the layout and commit its output.
"""
import json
import math
import os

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


HEADER = "// Made by tools/make-test-scenes.py; edit the script, not this file.\n"
for name, scene in (("RenderTest", render_test()), ("PhysicsTest", physics_test())):
    with open(os.path.join(ROOT, name + ".json"), "w") as f:
        f.write(HEADER + json.dumps(scene, indent=1) + "\n")
    print("wrote", name)
