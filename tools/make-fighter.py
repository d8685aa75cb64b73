#!/usr/bin/env python3
"""Writes the fighter templates (content/templates/Player/<Name>.json) from their rig files.

The rig's parts become child objects of the animated "Model" (so the clips' paths bind), each with its
RigPart and a MeshRenderer drawing the part's shape at its offset; the rig's points become empty objects.
Usage: tools/make-fighter.py            (writes every fighter listed below)
"""
import json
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

FIGHTERS = {
    "Hero": {
        "rig": "anim/rigs/Fighter_Red.json",
        "hp": 100,
        "voices": {"jumpUpVoice": "PlayerJump", "jumpLandVoice": "PlayerLand",
                   "hitVoiceSFX": "PlayerHit", "knockdownVoiceSFX": "PlayerKnockDownVoice",
                   "DeathVoiceSFX": "PlayerDeath", "defenceHitSFX": "DefendHit"},
    },
}


def fighter(name, spec):
    rig = load_rig(spec["rig"])
    model = build_model(rig)
    bone = path_of(model, "WeaponBone")
    v = spec["voices"]
    combat = {
        "weaponBone": bone,
        "hitZRange": 1.2,
        "PunchCombo": [
            move("Punch1", 3, 0.3, 0.45, "Punch1", 0.9, 0.7, 1.35),
            move("Punch2", 3, 0.34, 0.45, "Punch2", 0.9, 0.75, 1.35),
            move("Punch3", 6, 0.48, 0.4, "Punch3", 1.0, 0.8, 1.3, knockDown=True),
        ],
        "KickCombo": [
            move("Kick1", 5, 0.42, 0.45, "Kick1", 1.0, 0.85, 1.0),
            move("Kick2", 7, 0.46, 0.4, "Kick2", 1.1, 0.9, 1.1, knockDown=True, slowMotionEffect=True),
        ],
        "JumpKickData": move("JumpKick", 8, 0.5, 0.3, "HeavyHit", 1.2, 0.8, 0.9, knockDown=True),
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
    return {
        "name": name,
        "tag": "Player",
        "layer": "Player",
        "components": [
            {"type": "RigidBody", "fields": {"mass": 70, "freezeRotation": True, "noSleep": True}},
            {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 1.8, "centre": [0, 0.9, 0]}},
            {"type": "UnitState"},
            {"type": "HealthSystem", "fields": {"MaxHp": spec["hp"], "CurrentHp": spec["hp"]}},
            {"type": "PlayerMovement", "fields": movement},
            {"type": "PlayerCombat", "fields": combat},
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


def main():
    for name, spec in FIGHTERS.items():
        out = os.path.join(CONTENT, "templates", "Player", name + ".json")
        with open(out, "w") as f:
            f.write(header("make-fighter.py"))
            f.write("// Fighter \"%s\", built from %s.\n" % (name, spec["rig"]))
            json.dump(fighter(name, spec), f, indent=1)
            f.write("\n")
        print("wrote", os.path.relpath(out, ROOT))


if __name__ == "__main__":
    main()
