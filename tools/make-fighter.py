#!/usr/bin/env python3
"""Writes the fighter templates (content/templates/Player/<Name>.json) from their rig files, and the look
pieces they wear (content/templates/Player/Looks/<Piece>.json).

The rig's parts become child objects of the animated "Model" (so the clips' paths bind), each with its
RigPart and a MeshRenderer drawing the part's shape at its offset; the rig's points become empty objects.
Usage: tools/make-fighter.py            (writes every fighter listed below)
"""
import json
import math
import os
import re

from generated import header

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
CONTENT = os.path.join(ROOT, "content")

SHAPES = {"box": "box", "roundedBox": "roundedBox", "capsule": "capsule", "sphere": "sphere"}


def load_json(path):
    text = open(path).read()
    text = re.sub(r"^\s*//.*$", "", text, flags=re.M)
    return json.loads(text)


def load_rig(rel):
    rig = load_json(os.path.join(CONTENT, rel))
    if "base" in rig:
        base = load_rig(rig["base"])
        palette = dict(base.get("palette", {}))
        palette.update(rig.get("palette", {}))
        merged = dict(base)
        merged["palette"] = palette
        merged["parts"] = base.get("parts", []) + rig.get("parts", [])
        merged["points"] = base.get("points", []) + rig.get("points", [])
        resize = dict(base.get("resize", {}))
        resize.update(rig.get("resize", {}))
        merged["resize"] = resize
        for k in ("scale", "controller"):
            if k in rig:
                merged[k] = rig[k]
        return merged
    return rig


def build_model(rig):
    """Returns the children of the Model object, nested by parent name."""
    nodes = {}
    roots = []
    palette = rig.get("palette", {})
    resize = rig.get("resize", {})

    def add(name, parent, entry):
        nodes[name] = entry
        if parent:
            nodes[parent].setdefault("children", []).append(entry)
        else:
            roots.append(entry)

    for p in rig.get("parts", []):
        size = p["size"]
        if p["name"] in resize:
            size = [a * b for a, b in zip(size, resize[p["name"]])]
        colour = palette.get(p.get("color", ""), p.get("color", "#ffffff"))
        entry = {"name": p["name"], "position": p.get("position", [0, 0, 0])}
        if p.get("rotation"):
            entry["rotation"] = p["rotation"]
        entry["components"] = [
            {"type": "RigPart", "fields": {"shape": p.get("shape", "roundedBox"), "size": [round(v, 4) for v in size],
                                          "offset": p.get("offset", [0, 0, 0]), "color": colour}},
            {"type": "MeshRenderer", "fields": {
                "mesh": SHAPES.get(p.get("shape", "roundedBox"), "roundedBox"), "size": [round(v, 4) for v in size],
                "offset": p.get("offset", [0, 0, 0]), "bevel": 0.04, "color": colour}}]
        add(p["name"], p.get("parent", ""), entry)
    for pt in rig.get("points", []):
        add(pt["name"], pt.get("parent", ""), {"name": pt["name"], "position": pt.get("position", [0, 0, 0])})
    return roots


def path_of(roots, name, prefix="Model"):
    for r in roots:
        here = prefix + "/" + r["name"]
        if r["name"] == name:
            return here
        found = path_of(r.get("children", []), name, here)
        if found:
            return found
    return None


def move(trigger, damage, duration, reset, sfx, size, dist, height, **extra):
    m = {"animTrigger": trigger, "damage": damage, "duration": duration, "comboResetTime": reset,
         "hitSFX": sfx, "CollSize": size, "collDistance": dist, "collHeight": height}
    m.update(extra)
    return m


# Environment is layer 11 (content/physics/layers.json).
ENVIRONMENT = 1 << 11

# [SECTION] Looks: head and back pieces --------------------------------------------------------------
# Each piece is a template under Player/Looks/, a few shapes placed around its attachment point (HeadPoint
# on the top of the head, BackPoint on the back of the torso; the body faces +z). Every fighter carries the
# whole list and picks its own by index (Player_DollEx_Equip), so a reskin is one number.


def shape(kind, size, offset, colour, rotation=None):
    s = {"shape": kind, "size": size, "offset": offset, "color": colour}
    if rotation:
        s["rotation"] = rotation
    return s


HEAD_PIECES = {
    "Headband_Yellow": [shape("box", [0.33, 0.05, 0.33], [0, -0.1, 0], "#ffd23f"),
                        shape("box", [0.05, 0.14, 0.03], [0.04, -0.15, -0.17], "#ffd23f", [0, 0, 20])],
    "Visor_Pink": [shape("roundedBox", [0.32, 0.05, 0.3], [0, -0.09, 0.02], "#ff5fa8"),
                   shape("roundedBox", [0.3, 0.03, 0.14], [0, -0.1, 0.2], "#ff5fa8")],
    "Beanie_Red": [shape("roundedBox", [0.34, 0.14, 0.34], [0, -0.02, 0], "#c8202a"),
                   shape("sphere", [0.09, 0.09, 0.09], [0, 0.07, 0], "#f4f4f4")],
    "Headband_Teal": [shape("box", [0.325, 0.045, 0.325], [0, -0.1, 0], "#19b5a5")],
    "Cap_Orange": [shape("roundedBox", [0.34, 0.09, 0.36], [0, -0.02, 0], "#ff8a1f"),
                   shape("box", [0.3, 0.025, 0.16], [0, -0.05, 0.22], "#ff8a1f")],
    "Shades_Gold": [shape("box", [0.3, 0.06, 0.03], [0, -0.13, 0.165], "#1a1a1a"),
                    shape("box", [0.31, 0.015, 0.02], [0, -0.1, 0.17], "#e8b923")],
}
BACK_PIECES = {
    "Scarf_Yellow": [shape("roundedBox", [0.36, 0.07, 0.3], [0, 0.2, 0.14], "#ffd23f"),
                     shape("roundedBox", [0.1, 0.3, 0.04], [0.08, 0.02, 0.0], "#ffd23f", [10, 0, -8])],
    "Backpack_Pink": [shape("roundedBox", [0.26, 0.26, 0.12], [0, -0.02, -0.05], "#ff5fa8"),
                      shape("box", [0.2, 0.06, 0.02], [0, -0.08, -0.12], "#c23f7f")],
    "Strap_Red": [shape("box", [0.07, 0.66, 0.04], [0, -0.08, 0.0], "#7a1d1d", [0, 0, 38])],
    "Staff_Teal": [shape("capsule", [0.05, 0.9, 0.05], [0, 0, -0.03], "#19b5a5", [0, 0, 35])],
    "Backpack_Orange": [shape("roundedBox", [0.3, 0.3, 0.14], [0, -0.04, -0.06], "#ff8a1f"),
                        shape("roundedBox", [0.22, 0.1, 0.04], [0, -0.12, -0.14], "#2f6fe0")],
    "Studs_Gold": [shape("sphere", [0.06, 0.06, 0.06], [x, y, 0], "#e8b923")
                   for x, y in ((-0.12, 0.1), (0, 0.12), (0.12, 0.1), (-0.06, -0.02), (0.06, -0.02))],
}


def piece(name, shapes):
    children = []
    for i, sh in enumerate(shapes):
        c = {"name": "%s%d" % (name.split("_")[0], i), "position": sh["offset"],
             "components": [{"type": "MeshRenderer", "fields": {
                 "mesh": SHAPES[sh["shape"]], "size": sh["size"], "bevel": 0.02, "color": sh["color"]}}]}
        if sh.get("rotation"):
            c["rotation"] = sh["rotation"]
        children.append(c)
    return {"name": name, "children": children}


# [SECTION] Fighters ---------------------------------------------------------------------------------
# One entry per fighter: its rig (tools/make-anim.py), voice set, look pieces, and its moves as
# (trigger, damage, duration, hit sound, extras). Walking, jumping and blow strength are the shared
# defaults here: each fighter's Power, Speed and Jump ratings in content/data/LevelData.json scale them
# when it is placed (FighterRatings).

MALE = {"jumpUpVoice": "PlayerJump", "jumpLandVoice": "PlayerLand", "hitVoiceSFX": "PlayerHit",
        "knockdownVoiceSFX": "PlayerKnockDownVoice", "DeathVoiceSFX": "PlayerDeath", "defenceHitSFX": "DefendHit"}
FEMALE = {k: (v + "_F" if k != "defenceHitSFX" else v) for k, v in MALE.items()}


def own_voice(name):
    """A fighter's own voice set (tools/make-sounds.sh: <Name>Hit, <Name>Jump, ...; men: Bruno and Dex,
    women: Mei and Vera)."""
    return {"jumpUpVoice": name + "Jump", "jumpLandVoice": name + "Land", "hitVoiceSFX": name + "Hit",
            "knockdownVoiceSFX": name + "KnockDown", "DeathVoiceSFX": name + "Death", "defenceHitSFX": "DefendHit"}

KD = {"knockDown": True}
SLOW = {"knockDown": True, "slowMotionEffect": True}

FIGHTERS = {
    # Even-handed: three punches and two kicks, the last of each knocks down.
    "Hero": {"rig": "Fighter_Red", "voices": MALE, "head": "Headband_Yellow", "back": "Scarf_Yellow",
             "punches": [("Punch1", 3, 0.3, "Punch1"), ("Punch2", 3, 0.34, "Punch2"), ("Punch3", 6, 0.48, "Punch3", KD)],
             "kicks": [("Kick1", 5, 0.42, "Kick1"), ("Kick2", 7, 0.46, "Kick2", SLOW)],
             "jumpKick": 8, "reset": 0.45},
    # Quick and light: a long chain of short jabs that ends in a knockdown, one quick kick pair.
    "Rika": {"rig": "Fighter_Violet", "voices": FEMALE, "head": "Visor_Pink", "back": "Backpack_Pink",
             "punches": [("Punch1", 2, 0.24, "Punch1"), ("Punch2", 3, 0.27, "Punch2"), ("Punch1", 2, 0.24, "Punch1"),
                         ("Punch2", 3, 0.27, "Punch2"), ("Punch3", 6, 0.42, "Punch3", KD)],
             "kicks": [("Kick1", 5, 0.36, "Kick1"), ("Kick2", 6, 0.42, "Kick2", SLOW)],
             "jumpKick": 7, "reset": 0.5},
    # Heavy and slow: two big punches, one crushing kick; long recoveries.
    "Bruno": {"rig": "Fighter_Green", "voices": own_voice("Bruno"), "head": "Beanie_Red", "back": "Strap_Red",
              "punches": [("Punch2", 5, 0.42, "Punch2"), ("Punch3", 10, 0.56, "HeavyHit", SLOW)],
              "kicks": [("Kick2", 9, 0.56, "HeavyHit", SLOW)],
              "jumpKick": 10, "reset": 0.4, "hp": 120},
    # A kicker: a three-kick chain and a strong jump kick; short punches.
    "Mei": {"rig": "Fighter_Yellow", "voices": own_voice("Mei"), "head": "Headband_Teal", "back": "Staff_Teal",
            "punches": [("Punch1", 3, 0.28, "Punch1"), ("Punch2", 3, 0.32, "Punch2")],
            "kicks": [("Kick1", 5, 0.38, "Kick1"), ("Kick1", 5, 0.38, "Kick1"), ("Kick2", 8, 0.46, "Kick2", SLOW)],
            "jumpKick": 10, "reset": 0.5},
    # A boxer: four quick punches, the last a knockdown; one kick.
    "Dex": {"rig": "Fighter_Blue", "voices": own_voice("Dex"), "head": "Cap_Orange", "back": "Backpack_Orange",
            "punches": [("Punch1", 3, 0.28, "Punch1"), ("Punch2", 3, 0.3, "Punch2"), ("Punch1", 3, 0.28, "Punch1"),
                        ("Punch3", 6, 0.46, "Punch3", KD)],
            "kicks": [("Kick2", 6, 0.46, "Kick2", SLOW)],
            "jumpKick": 8, "reset": 0.45},
    # A brawler: hard punches and a knockdown kick pair; not quick.
    "Vera": {"rig": "Fighter_Black", "voices": own_voice("Vera"), "head": "Shades_Gold", "back": "Studs_Gold",
             "punches": [("Punch2", 4, 0.36, "Punch2"), ("Punch3", 8, 0.5, "HeavyHit", KD)],
             "kicks": [("Kick1", 5, 0.42, "Kick1"), ("Kick2", 8, 0.48, "Kick2", SLOW)],
             "jumpKick": 9, "reset": 0.45, "hp": 110},
}

# The attack box of each clip: (size, distance ahead, height).
BOXES = {"Punch1": (0.9, 0.7, 1.35), "Punch2": (0.9, 0.75, 1.35), "Punch3": (1.0, 0.8, 1.3),
         "Kick1": (1.0, 0.85, 1.0), "Kick2": (1.1, 0.9, 1.1)}


def combo(moves, reset):
    out = []
    for i, m in enumerate(moves):
        trigger, damage, duration, sfx = m[:4]
        extra = m[4] if len(m) > 4 else {}
        last = i == len(moves) - 1
        out.append(move(trigger, damage, duration, reset - 0.05 if last else reset, sfx, *BOXES[trigger], **extra))
    return out


def look_refs(pieces):
    return [{"template": "Player/Looks/" + n} for n in pieces]


def fighter(name, spec):
    rig_file = "anim/rigs/%s.json" % spec["rig"]
    rig = load_rig(rig_file)
    model = build_model(rig)
    bone = path_of(model, "WeaponBone")
    v = spec["voices"]
    combat = {
        "weaponBone": bone,
        "hitZRange": 1.2,
        "PunchCombo": combo(spec["punches"], spec["reset"]),
        "KickCombo": combo(spec["kicks"], spec["reset"]),
        "JumpKickData": move("JumpKick", spec["jumpKick"], 0.5, 0.3, "HeavyHit", 1.2, 0.8, 0.9, knockDown=True),
        "GroundPunchData": move("GroundPunch", 4, 0.5, 0.3, "GroundPunchHit", 1.0, 0.8, 0.3,
                                isGroundAttack=True),
        "GroundKickData": move("GroundKick", 5, 0.48, 0.3, "GroundPunchHit", 1.0, 0.85, 0.3,
                               isGroundAttack=True),
        "PK_Picking": move("PK_Picking", 0, 0.75, 0.3, "", 1.2, 0.6, 0.5),
        "PK_Throw": move("PK_Throw", 10, 0.62, 0.3, "HeavyHit", 1.2, 0.8, 1.0),
        # Our enemies weigh about 1 kg: at 50 per unit of push they would fly ten metres up, off the screen.
        "ThrowForceScale": 15,
        "hitVoiceSFX": v["hitVoiceSFX"],
        "knockdownVoiceSFX": v["knockdownVoiceSFX"],
        "DeathVoiceSFX": v["DeathVoiceSFX"],
        "defenceHitSFX": v["defenceHitSFX"],
        "currentDirection": "Right",
    }
    movement = {"CollisionLayer": ENVIRONMENT, "jumpUpVoice": v["jumpUpVoice"],
                "jumpLandVoice": v["jumpLandVoice"], "currentDirection": "Right"}
    heads, backs = list(HEAD_PIECES), list(BACK_PIECES)
    main_colour = rig["palette"]["main"]
    looks = {"trsCap_Pos": path_of(model, "HeadPoint"), "Cap_Chosen": heads.index(spec["head"]),
             "objCaps": look_refs(heads),
             "trsBack_Pos": path_of(model, "BackPoint"), "Back_Chosen": backs.index(spec["back"]),
             "objBacks": look_refs(backs),
             "bodyRender": path_of(model, "Torso"), "Color_Chosen": 0,
             "bodyMaterial": [main_colour, rig["palette"]["accent"], rig["palette"]["trousers"]]}
    hp = spec.get("hp", 100)
    return {
        "name": name,
        "tag": "Player",
        "layer": "Player",
        "components": [
            {"type": "RigidBody", "fields": {"mass": 70, "freezeRotation": True, "noSleep": True}},
            {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 1.8, "centre": [0, 0.9, 0]}},
            {"type": "UnitState"},
            {"type": "HealthSystem", "fields": {"MaxHp": hp, "CurrentHp": hp}},
            {"type": "PlayerMovement", "fields": movement},
            {"type": "PlayerCombat", "fields": combat},
            {"type": "FighterRatings"},
            {"type": "Player_DollEx_Equip", "fields": looks},
        ],
        "children": [
            {"name": "Model", "rotation": [0, -90, 0], "scale": rig.get("scale", 1.0),
             "components": [
                 {"type": "Animator", "fields": {"controller": rig.get("controller", "anim/controllers/Fighter.json")}},
                 {"type": "UnitAnimator", "fields": {
                     "HitEffect": {"template": "HitEffect"}, "DefendEffect": {"template": "DefendEffect"},
                     "DustEffectLand": {"template": "DustEffect"}, "DustEffectJump": {"template": "DustEffect"}}},
                 {"type": "StateMachineFunctions"},
             ],
             "children": model},
            {"name": "BlobShadow", "components": [
                {"type": "BlobShadow", "fields": {"radius": 0.45}},
                # Follows the hips: about 1 on the ground, growing as the fighter jumps.
                {"type": "SimpleBlobShadow", "fields": {"FollowBone": "Model/Hips", "BlobShadowSize": 0.5,
                                                         "GroundLayerMask": ENVIRONMENT,
                                                         "followTerrainRotation": False}}]},
        ],
    }


def write(rel, comment, data):
    out = os.path.join(CONTENT, "templates", rel + ".json")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as f:
        f.write(header("make-fighter.py"))
        f.write("// %s\n" % comment)
        json.dump(data, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(out, ROOT))


# [SECTION] Portrait scenes ---------------------------------------------------------------------------
# The shop's pictures of a fighter are screenshots of these scenes (tools/make-portraits.sh): the fighter
# chosen with --fighter stands on a small plinth before a plain sky, seen from three-quarters in front.
# FighterPortrait frames the whole figure (the shop's 256 x 512 picture), FighterIcon the head and
# shoulders (the HUD's 256 x 256 portrait).


def look_at(pos, target):
    d = [t - p for p, t in zip(pos, target)]
    yaw = math.degrees(math.atan2(d[0], d[2]))
    pitch = math.degrees(math.atan2(-d[1], math.hypot(d[0], d[2])))
    return [round(pitch, 3), round(yaw, 3), 0]


def portrait_scene(part, offset, look, fov):
    # The camera starts framing the Hero's part and follows the chosen fighter's (PortraitCamera).
    start = {"Hips": [0, 0.98, 0], "Head": [0, 1.6, 0]}[part]
    camera_pos = [round(a + b, 4) for a, b in zip(start, offset)]
    target = [round(a + b, 4) for a, b in zip(start, look)]
    camera = {"name": "Main Camera", "tag": "MainCamera", "position": camera_pos, "rotation": look_at(camera_pos, target),
              "components": [{"type": "Camera", "fields": {
                  "fov": fov, "skyTop": "#2c3e66", "skyHorizon": "#7f95bd", "skyBottom": "#39405a", "fog": False}},
                  {"type": "PortraitCamera", "fields": {"part": part, "offset": offset, "lookOffset": look}}]}
    sun = {"name": "Sun", "rotation": [40, 120, 0], "components": [{"type": "Light", "fields": {
        "color": "#fff0d8", "intensity": 1.05, "ambient": "#9aaed0", "ambientGround": "#5c5650"}}]}
    plinth = {"name": "Plinth", "layer": "Environment", "position": [0, -0.1, 0], "components": [
        {"type": "BoxCollider", "fields": {"size": [3, 0.2, 3]}},
        {"type": "MeshRenderer", "fields": {"mesh": "cylinder", "size": [1.6, 0.2, 1.6], "color": "#3a3f4f",
                                            "static": True}}]}
    spawn = {"name": "PlayerSpawnPoint", "components": [
        {"type": "PlayerSpawnPoint", "fields": {"defaultPlayerPrefab": {"template": "Player/Hero"}}}]}
    rules = {"name": "Rules", "components": [{"type": "SandboxRules", "fields": {"deadGroundLayer": ""}}]}
    return {"objects": [rules, camera, sun, {"template": "AudioPlayer"}, plinth, spawn]}


PORTRAIT_SCENES = {
    "FighterPortrait": portrait_scene("Hips", [-3.5, 0.5, 3.2], [0, 0, 0], 36),
    "FighterIcon": portrait_scene("Head", [-1.35, 0.22, 1.1], [0, 0.05, 0], 30),
}


def main():
    for name, shapes in list(HEAD_PIECES.items()) + list(BACK_PIECES.items()):
        write("Player/Looks/" + name, "Look piece \"%s\" (Player_DollEx_Equip attaches it)." % name, piece(name, shapes))
    for name, spec in FIGHTERS.items():
        write("Player/" + name, "Fighter \"%s\", built from anim/rigs/%s.json." % (name, spec["rig"]),
              fighter(name, spec))
    for name, scene in PORTRAIT_SCENES.items():
        out = os.path.join(CONTENT, "scenes", name + ".json")
        with open(out, "w") as f:
            f.write(header("make-fighter.py"))
            f.write("// %s: a fighter (--fighter NAME) posed for its shop picture (tools/make-portraits.sh).\n" % name)
            json.dump(scene, f, indent=1)
            f.write("\n")
        print("wrote", os.path.relpath(out, ROOT))


if __name__ == "__main__":
    main()
