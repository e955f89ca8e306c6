#!/usr/bin/env python3
"""Writes the level scenes from short layout tables.

A level is a run and a chain of elements: every launch must carry her into the next
element's volume, so the markers of each element follow from where the next one stands.
This script does that arithmetic; the levels themselves are the tables below, and the
scene files it writes (assets/scenes/levelN.json) are what the game loads.

    scripts/level-layout.py            # writes every level
    scripts/level-layout.py 3          # writes level 3 only

Positions are world metres (+z along the track, +y up). Her hips ride 0.9 m above what
she stands on; her body capsule is centred 0.7 m above the hips.
"""
import json
import os
import sys

HIPS = 0.9
# Metres of run before the first ramp: at her 5 m/s she takes off 2.4 s after the start
# tap, so the first input that matters comes within 3 s of it.
RUN = 12
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


def entry(element):
    """The point (z, y) her hips aim at when an arc ends in this element."""
    kind, z, y = element["kind"], element["z"], element.get("y", 0.0)
    if kind == "ramp":
        return z + 0.5, y + HIPS + 0.4
    if kind == "bar":
        return z + 0.3, y - 0.9
    if kind == "slide":
        return z + 1.5, y - 0.2
    if kind == "pipe":
        return z + 0.4, y - 0.6
    if kind == "finish":
        return z + 1.0, y + HIPS
    if kind == "pool":
        return z + 2.5, y + HIPS
    raise ValueError(kind)


def launch(element):
    """Where her hips are when this element's arc starts (roughly; the game takes the
    real position)."""
    kind, z, y = element["kind"], element["z"], element.get("y", 0.0)
    if kind == "ramp":
        return z - 0.2, y + HIPS
    if kind == "bar":
        return z, y
    raise ValueError(kind)


def arc_y(start_y, dh, h, f):
    """Her hips' height at the fraction f of an arc that rises h over its start."""
    return start_y + f * dh + 4 * f * (1 - f) * (h - dh / 2)


def prefab(path, name, position, override=None, rotation=None, scale=None):
    o = {"prefab": path, "name": name, "position": [round(v, 3) for v in position]}
    if rotation:
        o["rotation"] = rotation
    if scale:
        o["scale"] = scale
    if override:
        o["override"] = override
    return o


ENTRY_DZ = {"ramp": 0.5, "bar": 0.3, "slide": 1.5, "pipe": 0.4, "finish": 1.0, "pool": 2.5}


def place(layout):
    """Fills in each element's z from the flight before it: an arc of `t` seconds at the
    launching element's speed covers speed × t metres; after a slide or a pipe the gap
    `gap` (metres) is given instead."""
    elements = layout["elements"]
    z = layout["run"]
    for i, e in enumerate(elements):
        if "z" not in e:
            e["z"] = z
        nxt = elements[i + 1] if i + 1 < len(elements) else None
        if nxt is None:
            break
        if e["kind"] in ("ramp", "bar"):
            lz, _ = launch(e)
            z = lz + e["speed"] * e["t"] - ENTRY_DZ[nxt["kind"]]
        else:
            z = e["z"] + e["gap"]
    return layout


def build(number, layout):
    place(layout)
    objects = [
        {"name": "Level", "components": [
            {"GameManager": {"_playerSettings": "settings/player_settings.json", "_playerHandler": "/Girl/Player",
                             "_winFX": "/WinEffects/Effects", "_fadeImage": "/WinEffects/Canvas/Fade",
                             "_followCamera": "/MainCamera"}},
            {"GameEvents": {}}, {"LevelScreens": {"_screens": "prefabs/screens/screens.json"}}]},
        {"prefab": "prefabs/track/environment.json"},
        {"prefab": "prefabs/track/follow_camera.json"},
        {"prefab": "prefabs/track/win_effects.json"},
        {"prefab": "prefabs/track/start_platform.json", "name": "Start"},
        {"prefab": "prefabs/player.json", "name": "Girl"},
        # The developer tools: the overlay and the level timer with its shortcuts. Release
        # builds leave these two entries out of the scene they load.
        {"prefab": "prefabs/devtools/debug_overlay.json", "debugOnly": True},
        {"prefab": "prefabs/devtools/level_tools.json", "debugOnly": True},
    ]
    elements = layout["elements"]
    # One floor from the start pad to the finish: the run is on it, the ramps stand on it,
    # and a fall (a bad grip, a thrown body, a short exit from a chute or a pipe) ends on
    # it in view instead of in the void. The finish line brings its own deck; the floor
    # stops at the pool's edge.
    last = elements[-1]
    objects.append(prefab("prefabs/track/floor_segment.json", "TrackFloor", [0, 0, 5], scale=[1, 1, last["z"] - 5]))
    ring_count = 0
    for i, e in enumerate(elements):
        kind, z, y = e["kind"], e["z"], e.get("y", 0.0)
        name = e.get("name", f"{kind.capitalize()}{i + 1}")
        nxt = elements[i + 1] if i + 1 < len(elements) else None
        if kind in ("ramp", "bar"):
            lz, ly = launch(e)
            dz, dy = entry(nxt)
            if "dest" in e:
                dz, dy = e["dest"]
            dh = dy - ly
            high = e["high"]  # world height of the arc's top
            override = {"JumpObstacle": {"_speedJump": e["speed"]},
                        "High": {"position": [0, round(high - y, 3), round((dz - lz) / 2 + lz - z, 3)]},
                        "Destination": {"position": [0, round(dy - y, 3), round(dz - z, 3)]}}
            path = "prefabs/track/jump_ramp.json" if kind == "ramp" else "prefabs/track/bar_ramp.json"
            objects.append(prefab(path, name, [0, y, z], override))
            for f, skin in e.get("rings", []):
                ring_count += 1
                ry = arc_y(ly, dh, high - ly, f)
                rz = lz + (dz - lz) * f
                objects.append(prefab("prefabs/track/ring.json", f"Ring{ring_count}", [0, ry, rz],
                                      {"TorusObstacle": {"_playerSkin": skin}}, rotation=[90, 0, 0]))
        elif kind == "slide":
            override = {"SlideObstacle": {"_speedSlide": e.get("speed", 12), "_speedSlideDown": e.get("down", 4)}}
            objects.append(prefab("prefabs/track/slide.json", name, [0, y, z], override))
        elif kind == "pipe":
            override = {}
            for k, p in enumerate(e.get("points", [])):
                override[f"Path/P{k}"] = {"position": p}
            override["Path"] = {"MoveAlongPath": {"speed": e.get("speed", 10)}}
            objects.append(prefab("prefabs/track/pipe.json", name, [0, y, z], override))
        elif kind == "finish":
            objects.append(prefab("prefabs/track/finish_line.json", "Finish", [0, y, z]))
        elif kind == "pool":
            objects.append(prefab("prefabs/track/pool.json", "Pool", [0, y, z]))
        for extra in e.get("extra", []):
            objects.append(extra)
    scene = {"scene": f"level{number}", "objects": objects}
    return scene


def write(number, scene):
    path = os.path.join(ROOT, "scenes", f"level{number}.json")
    with open(path, "w") as out:
        out.write('{\n  "scene": %s,\n  "objects": [\n' % json.dumps(scene["scene"]))
        out.write(",\n".join("    " + json.dumps(o) for o in scene["objects"]))
        out.write("\n  ]\n}\n")
    print("wrote", os.path.relpath(path))


LEVELS = {
    # 1: the first flip. A long run under the "hold to flip" hint, then easy single flips
    # from ramp to ramp; three rings, each on an arc short enough for the hold to cover it.
    1: {"run": RUN, "elements": [
        {"kind": "ramp", "speed": 10, "t": 1.3, "high": 5.5, "rings": [(0.5, 1)]},
        {"kind": "ramp", "speed": 10, "t": 1.5, "high": 6.0},
        {"kind": "ramp", "speed": 10, "t": 1.3, "high": 5.5, "rings": [(0.5, 2)]},
        {"kind": "ramp", "speed": 10, "t": 1.6, "high": 6.5},
        {"kind": "ramp", "speed": 10, "t": 1.5, "high": 6.0},
        {"kind": "ramp", "speed": 10, "t": 1.3, "high": 5.0, "rings": [(0.5, 1)]},
        {"kind": "finish"},
    ]},
    # 2: chained jumps. Shorter and longer arcs in a row: a player who never holds comes
    # round facing backwards at the third ramp.
    2: {"run": RUN, "elements": [
        {"kind": "ramp", "speed": 10, "t": 1.3, "high": 5.0, "rings": [(0.5, 1)]},
        {"kind": "ramp", "speed": 10, "t": 1.6, "high": 6.5},
        {"kind": "ramp", "speed": 11, "t": 1.2, "high": 5.0, "rings": [(0.4, 2)]},
        {"kind": "ramp", "speed": 11, "t": 1.7, "high": 7.0},
        {"kind": "ramp", "speed": 10, "t": 1.3, "high": 5.5, "rings": [(0.6, 3)]},
        {"kind": "ramp", "speed": 11, "t": 1.5, "high": 6.0},
        {"kind": "ramp", "speed": 10, "t": 1.4, "high": 5.5},
        {"kind": "ramp", "speed": 11, "t": 1.6, "high": 6.5},
        {"kind": "ramp", "speed": 10, "t": 1.3, "high": 5.0, "rings": [(0.5, 1)]},
        {"kind": "finish"},
    ]},
    # 3: the bar. Grip it upright, swing, tap to let go at the right angle; the level ends
    # in the pool. Coming in from the first ramp without a hold she reaches the bar facing
    # up and loses her grip.
    3: {"run": RUN, "elements": [
        {"kind": "ramp", "speed": 10, "t": 1.2, "high": 6.0, "rings": [(0.5, 2)]},
        {"kind": "bar", "y": 5, "speed": 8, "t": 1.4, "high": 7.0},
        {"kind": "ramp", "speed": 10, "t": 1.3, "high": 5.5, "rings": [(0.5, 1)]},
        {"kind": "ramp", "speed": 10, "t": 1.5, "high": 6.0},
        {"kind": "ramp", "speed": 10, "t": 1.2, "high": 6.0},
        {"kind": "bar", "y": 5, "speed": 8, "t": 1.4, "high": 7.0},
        {"kind": "ramp", "speed": 10, "t": 1.3, "high": 5.5, "rings": [(0.5, 3)]},
        {"kind": "pool"},
    ]},
    # 4: the chute. A slide stops the spin and lays her flat; the high ramp after it needs
    # a long hold to bring her round.
    4: {"run": RUN, "elements": [
        {"kind": "ramp", "speed": 10, "t": 1.3, "high": 5.5, "rings": [(0.5, 1)]},
        {"kind": "ramp", "speed": 11, "t": 1.6, "high": 6.5},
        {"kind": "ramp", "speed": 10, "t": 1.3, "high": 6.0},
        {"kind": "slide", "y": 3.4, "gap": 12.5},
        {"kind": "ramp", "speed": 10, "t": 1.6, "high": 8.0, "rings": [(0.5, 2)]},
        {"kind": "ramp", "speed": 11, "t": 1.4, "high": 6.0},
        {"kind": "ramp", "speed": 10, "t": 1.3, "high": 6.0, "rings": [(0.5, 3)]},
        {"kind": "finish"},
    ]},
    # 5: the pipe. She rides a curved glass tube and comes out into a jump, then a bar and
    # the pool.
    5: {"run": RUN, "elements": [
        {"kind": "ramp", "speed": 10, "t": 1.3, "high": 5.5, "rings": [(0.4, 3)]},
        {"kind": "ramp", "speed": 11, "t": 1.6, "high": 6.5},
        {"kind": "ramp", "speed": 10, "t": 1.3, "high": 6.0, "rings": [(0.5, 2)]},
        {"kind": "pipe", "y": 3.5, "gap": 22, "speed": 10,
         "points": [[0, 0, 0], [1.2, 0.4, 4], [2, 1.2, 8], [1.2, 1.6, 12], [0, 1.2, 16]]},
        {"kind": "ramp", "speed": 10, "t": 1.4, "high": 6.0},
        {"kind": "bar", "y": 5, "speed": 8, "t": 1.4, "high": 7.0},
        {"kind": "ramp", "speed": 11, "t": 1.3, "high": 6.0, "rings": [(0.5, 1)]},
        {"kind": "ramp", "speed": 10, "t": 1.3, "high": 5.5},
        {"kind": "pool"},
    ]},
    # 6: everything, faster and tighter than before: every ramp throws her at 13 m/s and
    # the flights are shorter, so the holds are shorter and more exact.
    6: {"run": RUN, "elements": [
        {"kind": "ramp", "speed": 13, "t": 1.2, "high": 6.5, "rings": [(0.5, 1)]},
        {"kind": "ramp", "speed": 13, "t": 1.5, "high": 7.5},
        {"kind": "bar", "y": 5, "speed": 9, "t": 1.4, "high": 7.5},
        {"kind": "ramp", "speed": 13, "t": 1.5, "high": 8.0},
        {"kind": "ramp", "speed": 13, "t": 1.2, "high": 6.5, "rings": [(0.5, 3)]},
        {"kind": "slide", "y": 3.4, "gap": 12.5},
        {"kind": "ramp", "speed": 12, "t": 1.6, "high": 8.5, "rings": [(0.5, 1)]},
        {"kind": "pipe", "y": 3.5, "gap": 22, "speed": 12,
         "points": [[0, 0, 0], [-1.2, 0.4, 4], [-2, 1.2, 8], [-1.2, 1.6, 12], [0, 1.2, 16]]},
        {"kind": "ramp", "speed": 13, "t": 1.2, "high": 7.0, "rings": [(0.5, 2)]},
        {"kind": "ramp", "speed": 13, "t": 1.4, "high": 7.5},
        {"kind": "finish"},
    ]},
}


def main():
    wanted = [int(a) for a in sys.argv[1:]] or sorted(LEVELS)
    for n in wanted:
        write(n, build(n, LEVELS[n]))


if __name__ == "__main__":
    main()
