#!/usr/bin/env python3
"""Writes the enemy templates content/templates/Enemies/<Kind>.json from the enemy rigs.

Each template: the root (tag "Enemy", layer "Enemy") with a rigid body, a capsule, health and EnemyAI;
a "GFX" child built from the kind's rig (animation controller, bridge, the state-end reporter, one
RigPart per segment and a MeshRenderer under it, so the renderer draws it); a "BlobShadow" child. Run from the repository root.
"""
import json
import re
from pathlib import Path

from generated import header

ROOT = Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"
ENV_BIT = 1 << 11  # layer "Environment"


def load(path):
    text = re.sub(r"^\s*//.*$", "", (CONTENT / path).read_text(), flags=re.M)
    return json.loads(text)


def rig(path):
    r = load(path)
    if "base" in r:
        base = rig(r["base"])
        base["palette"].update(r.get("palette", {}))
        base["parts"] = base["parts"] + r.get("parts", [])
        base["points"] = base.get("points", []) + r.get("points", [])
        for name, f in r.get("resize", {}).items():
            for p in base["parts"]:
                if p["name"] == name:
                    p["size"] = [a * b for a, b in zip(p["size"], f)]
        for k in ("scale", "controller"):
            if k in r:
                base[k] = r[k]
        return base
    r.setdefault("points", [])
    r.setdefault("palette", {})
    return r


SHAPES = {"box": ("box", "box"), "roundedBox": ("roundedBox", "roundedBox"),
          "capsule": ("capsule", "capsule"), "sphere": ("sphere", "sphere")}


def gfx_children(r):
    nodes = {}
    roots = []
    for p in r["parts"]:
        colour = r["palette"].get(p["color"], p["color"])
        rig_shape, mesh = SHAPES[p["shape"]]
        node = {"name": p["name"], "position": p["position"], "rotation": p.get("rotation", [0, 0, 0]),
                "components": [{"type": "RigPart", "fields": {"shape": rig_shape, "size": p["size"],
                                                               "offset": p["offset"], "color": colour}}],
                "children": [{"name": p["name"] + "_Mesh", "position": p["offset"],
                              "components": [{"type": "MeshRenderer", "fields": {
                                  "mesh": mesh, "size": p["size"], "color": colour}}]}]}
        nodes[p["name"]] = node
        (nodes[p["parent"]]["children"] if p["parent"] else roots).append(node)
    for pt in r["points"]:
        node = {"name": pt["name"], "position": pt["position"]}
        nodes[pt["name"]] = node
        (nodes[pt["parent"]]["children"] if pt["parent"] else roots).append(node)
    return roots


def attack(trigger, damage, duration, sfx, size, dist, height, **kw):
    a = {"animTrigger": trigger, "damage": damage, "duration": duration, "hitSFX": sfx,
         "CollSize": size, "collDistance": dist, "collHeight": height}
    a.update(kw)
    return a


KINDS = {
    "Thug": dict(
        comment="Tier 1: grey hoodie, orange accent; average in everything.",
        rig="anim/rigs/Enemy_Lv1.json", hp=20, radius=0.3, height=1.9, mass=1.0,
        ai=dict(walkSpeed=1.95, walkBackwardSpeed=1.2, attackInterval=1.2, defendChance=10,
                KnockdownTimeout=1.0, hitZRange=2.0),
        attacks=[attack("Attack1", 1, 0.5, "Punch1", 0.9, 0.7, 1.2),
                 attack("Attack2", 2, 0.7, "Punch2", 0.9, 0.75, 1.2),
                 attack("Attack3", 2, 0.65, "Kick1", 1.0, 0.8, 0.9)]),
    "Brawler": dict(
        comment="Tier 2: slower, blocks more, picks its attacks at random.",
        rig="anim/rigs/Enemy_Lv2.json", hp=35, radius=0.32, height=1.95, mass=1.2,
        ai=dict(walkSpeed=1.6, walkBackwardSpeed=1.0, attackInterval=1.4, defendChance=25,
                KnockdownTimeout=1.2, PickRandomAttack=True, hitZRange=2.0),
        attacks=[attack("Attack1", 2, 0.55, "Punch2", 1.0, 0.75, 1.2),
                 attack("Attack2", 3, 0.75, "HeavyHit", 1.0, 0.8, 1.2),
                 attack("Attack3", 3, 0.7, "Kick2", 1.1, 0.85, 0.9, knockDown=True)]),
    "Runner": dict(
        comment="Tier 3: quick and light, attacks often and goes down easily.",
        rig="anim/rigs/Enemy_Lv3.json", hp=15, radius=0.28, height=1.85, mass=0.9,
        ai=dict(walkSpeed=2.6, walkBackwardSpeed=1.6, attackInterval=0.9, defendChance=5,
                KnockdownTimeout=0.8, knockdownHitCount=2, hitZRange=1.8),
        attacks=[attack("Attack1", 1, 0.45, "Punch1", 0.8, 0.65, 1.2),
                 attack("Attack3", 1, 0.55, "Kick1", 0.9, 0.75, 0.9),
                 attack("Attack2", 2, 0.65, "Punch3", 0.9, 0.7, 1.2)]),
    "Bruiser": dict(
        comment="The boss: 1.3x, black and gold, heavy and slow; hard to knock down.",
        rig="anim/rigs/Enemy_Boss.json", hp=80, radius=0.42, height=2.5, mass=2.5,
        ai=dict(walkSpeed=1.2, walkBackwardSpeed=0.8, attackInterval=1.6, defendChance=35,
                KnockdownTimeout=1.5, knockdownHitCount=5, KnockbackForce=2.5, KnockdownUpForce=4.0,
                hitZRange=2.4, attackRangeDistance=1.7, closeRangeDistance=2.4, midRangeDistance=3.4,
                canDefendDuringAttack=True),
        attacks=[attack("Attack2", 4, 0.75, "HeavyHit", 1.3, 1.0, 1.5),
                 attack("Attack1", 3, 0.6, "Punch3", 1.2, 0.95, 1.5),
                 attack("Attack3", 6, 0.8, "HeavyHit", 1.4, 1.05, 1.1, knockDown=True, DefenceOverride=True)]),
}


def template(kind, k):
    r = rig(k["rig"])
    ai = {"enableAI": True, "animator": "GFX", "GFX": "GFX", "rb": ".", "capsule": ".",
          "pickupPos": "GFX/PickupPosition", "AttackList": k["attacks"], "CollisionLayer": ENV_BIT,
          "pickARandomName": True, "enemyNamesList": "EnemyNames/" + kind, "lookaheadDistance": 0.2}
    ai.update(k["ai"])
    gfx = {"name": "GFX", "scale": r.get("scale", 1.0),
           "components": [
               {"type": "Animator", "fields": {"controller": r["controller"]}},
               {"type": "UnitAnimator", "fields": {
                   "HitEffect": {"template": "HitEffect"},
                   "DefendEffect": {"template": "DefendEffect"},
                   "DustEffectLand": {"template": "DustEffect"},
                   "DustEffectJump": {"template": "DustEffect"}}},
               # The defend state announces its end: this reports it to the bridge, which ends the block.
               {"type": "StateMachineFunctions", "fields": {"NotifyAnimatorOnFinish": True}}],
           "children": gfx_children(r)}
    return {
        "name": kind, "tag": "Enemy", "layer": "Enemy",
        "components": [
            {"type": "RigidBody", "fields": {"mass": k["mass"], "freezeRotation": True, "noSleep": True}},
            {"type": "CapsuleCollider", "fields": {"radius": k["radius"], "height": k["height"],
                                                   "centre": [0, k["height"] / 2, 0]}},
            {"type": "HealthSystem", "fields": {"MaxHp": k["hp"], "CurrentHp": k["hp"]}},
            {"type": "EnemyAI", "fields": ai}],
        "children": [gfx, {"name": "BlobShadow", "components": [
            {"type": "BlobShadow", "fields": {"radius": k["radius"] * 1.6}},
            # Follows the hips: about 1 on the ground, growing as the enemy is thrown up.
            {"type": "SimpleBlobShadow", "fields": {"FollowBone": "GFX/Hips", "BlobShadowSize": 0.5,
                                                     "GroundLayerMask": ENV_BIT, "followTerrainRotation": False}}]}]}


def main():
    out = CONTENT / "templates" / "Enemies"
    for kind, k in KINDS.items():
        text = header("make-enemy-templates.py")
        text += "// Enemy \"%s\". %s\n// Built from %s.\n" % (kind, k["comment"], k["rig"])
        (out / (kind + ".json")).write_text(text + json.dumps(template(kind, k), indent=1) + "\n")
        print("wrote", out / (kind + ".json"))


if __name__ == "__main__":
    main()
