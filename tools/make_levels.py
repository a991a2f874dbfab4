#!/usr/bin/env python3
"""Builds the ten built-in levels (content/scenes/<Level>.json) and their map icons
(content/textures/Icons/Maps/<Level>.png) from a few structure templates: walls of breakable plates,
houses, forts around a supply crate, and low cover. Run it again after changing a layout; the output is
committed, so the game never needs Python.

    tools/make_levels.py [content folder]
"""
import json
import os
import struct
import sys
import zlib

PLATE_W, PLATE_H, THICK = 2.0, 1.5, 0.4
SPAWN_Y = 1.05


def crate_id(x, z):
    """The crate's id as the siege rules derive it from its world position (halves round to even)."""
    X, Z = round(x), round(z)
    to32 = lambda v: v & 0xFFFFFFFF
    return to32(X) ^ to32(4 * Z) ^ to32(2 * X)


class Level:
    def __init__(self, name, size, grass, ground, sky):
        self.name, self.size, self.grass = name, size, grass
        self.ground, self.sky = ground, sky
        self.objects = []
        self.footprints = []  # (x0, z0, x1, z1, colour) for the icon
        self.crates = []
        self.lamps = []
        self.counts = {}

    def next_name(self, base):
        self.counts[base] = self.counts.get(base, 0) + 1
        return "%s%d" % (base, self.counts[base])

    # Structures -------------------------------------------------------------------------------
    def wall(self, x, z, length, along, rows=2, material="Brick", gaps=(), row_h=PLATE_H, ai=False):
        """A straight wall centred on (x, z), along "x" or "z", leaving out the plate columns in gaps.
        With ai, AI wall markers run along each stretch between the gaps, for the siege operators."""
        columns = max(1, int(round(length / PLATE_W)))
        width = length / columns
        plates = []
        for c in range(columns):
            if c in gaps:
                continue
            offset = -length / 2 + width / 2 + c * width
            for r in range(rows):
                pos = [offset, row_h / 2 + r * row_h, 0] if along == "x" else [0, row_h / 2 + r * row_h, offset]
                scale = [width, row_h, THICK] if along == "x" else [THICK, row_h, width]
                plates.append({"name": "Plate %d-%d" % (c, r), "tag": "QuadTreePlate",
                               "position": [round(v, 3) for v in pos], "scale": [round(v, 3) for v in scale]})
        self.objects.append({"name": self.next_name("Wall"), "tag": "QuadTreeParent", "position": [x, 0, z],
                             "components": [{"type": "MeshRenderer", "fields": {"sharedMaterials": [material]}}],
                             "children": plates})
        if ai:
            self.ai_walls(x, z, length, along, columns, gaps, rows * row_h)
        half_l, half_t = length / 2, THICK / 2 + 0.3
        if along == "x":
            self.footprints.append((x - half_l, z - half_t, x + half_l, z + half_t, (70, 60, 55)))
        else:
            self.footprints.append((x - half_t, z - half_l, x + half_t, z + half_l, (70, 60, 55)))

    def ai_walls(self, x, z, length, along, columns, gaps, height):
        width = length / columns
        runs, start = [], None
        for c in range(columns + 1):
            if c < columns and c not in gaps:
                start = c if start is None else start
            elif start is not None:
                runs.append((start, c))
                start = None
        for first, end in runs:
            centre = -length / 2 + (first + end) * width / 2
            wall = {"template": "Ai/AiWall", "name": self.next_name("AiWall"),
                    "position": [round(x + centre, 3), height / 2, z] if along == "x" else [x, height / 2, round(z + centre, 3)],
                    "scale": [round((end - first) * width, 3), height, THICK]}
            if along == "z":
                wall["rotation"] = [0, 90, 0]
            self.objects.append(wall)

    def box(self, x, z, w, d, material="Brick", doors="s", rows=2, ai=False):
        """Four walls around a w x d rectangle; a door gap on each side named in doors (n, s, e, w)."""
        door = lambda side, length: (int(round(length / PLATE_W)) // 2,) if side in doors else ()
        self.wall(x, z + d / 2, w, "x", rows, material, door("n", w), ai=ai)
        self.wall(x, z - d / 2, w, "x", rows, material, door("s", w), ai=ai)
        self.wall(x + w / 2, z, d - THICK, "z", rows, material, door("e", d), ai=ai)
        self.wall(x - w / 2, z, d - THICK, "z", rows, material, door("w", d), ai=ai)

    def cover(self, x, z, length, along, material="Concrete"):
        self.wall(x, z, length, along, rows=1, material=material, row_h=1.2)

    # Points ------------------------------------------------------------------------------------
    def spawn(self, x, z):
        self.objects.append({"name": self.next_name("Spawnpoint"), "tag": "Spawnpoint", "position": [x, SPAWN_Y, z]})

    def roam(self, x, z):
        self.objects.append({"name": self.next_name("AiRoamPoint"), "tag": "AiRoamPoint", "position": [x, 0, z]})

    def operator_spawn(self, x, z):
        self.objects.append({"name": self.next_name("OperatorSpawnpoint"), "tag": "OperatorSpawnpoint",
                             "layer": "Ignore Raycast", "position": [x, 0, z],
                             "components": [{"type": "SphereCollider", "fields": {"radius": 3, "isTrigger": True}},
                                            {"type": "GamemodeObject", "fields": {"gamemode": "Siege"}}]})

    def crate(self, x, z, fort=12):
        """A supply crate inside a fort of side `fort`, with two player spawn points beside it."""
        self.box(x, z, fort, fort, "Stone", doors="ns", ai=True)
        name = self.next_name("SupplyCrate")
        self.objects.append({"template": "World/SupplyCrate", "name": name, "position": [x, 0.4, z],
                             "children": [{"name": "SiegeSpawnpoint1", "tag": "SiegeSpawnpoint",
                                           "position": [-2.5, 0.65, -2.5]},
                                          {"name": "SiegeSpawnpoint2", "tag": "SiegeSpawnpoint",
                                           "position": [2.5, 0.65, -2.5]}]})
        self.crates.append((x, z))
        self.footprints.append((x - 0.8, z - 0.8, x + 0.8, z + 0.8, (230, 190, 60)))

    def lamp(self, x, z):
        """A lamp post whose light burns only at night (at most two a level: the renderer draws the four
        point lights nearest the camera, and the flashlights need the rest)."""
        name = self.next_name("LampPost")
        bulb = {"name": "Bulb", "scale": [0.3, 0.3, 0.3],
                "components": [{"type": "MeshFilter", "fields": {"sharedMesh": "Sphere"}},
                               {"type": "MeshRenderer", "fields": {"sharedMaterials": [
                                   {"color": [1, 0.85, 0.55], "emission": [1, 0.8, 0.45]}]}}]}
        self.objects.append({"name": name, "position": [x, 0, z], "children": [
            {"name": "Post", "position": [0, 1.6, 0], "scale": [0.14, 1.6, 0.14],
             "components": [{"type": "MeshFilter", "fields": {"sharedMesh": "Cylinder"}},
                            {"type": "MeshRenderer", "fields": {"sharedMaterials": ["Metal"]}},
                            {"type": "BoxCollider"}]},
            {"name": "Light", "position": [0, 3.3, 0],
             "components": [{"type": "Light", "fields": {"type": "Point", "range": 16, "intensity": 2.2,
                                                         "color": [1, 0.82, 0.55]}}],
             "children": [bulb]}]})
        self.lamps.append(name + "/Light")

    def night(self):
        """The level's look at night: a dark blue sky, a dim bluish moon for the sun, little ambient light,
        dark fog, and its lamps."""
        return {"NightSkybox": {"color": [0.03, 0.05, 0.12]}, "NightLightingIntensity": 0.22,
                "NightlightinColor": [0.5, 0.6, 0.9, 1], "NightGlobalLightingIntensity": 0.25,
                "NightFogColor": [0.02, 0.03, 0.07, 1], "AmbientLights": self.lamps}

    # Output ------------------------------------------------------------------------------------
    def scene(self, ai_enabled=True, vehicles=False):
        half = self.size / 2
        ground = {"name": "Ground", "position": [0, -0.5, 0], "scale": [self.size, 1, self.size],
                  "components": [{"type": "MeshFilter", "fields": {"sharedMesh": "Cube"}},
                                 {"type": "MeshRenderer", "fields": {"sharedMaterials": [{"color": self.ground}]}},
                                 {"type": "BoxCollider"}]}
        if self.grass:
            ground["tag"] = "Grass"
        bounds = []
        for i, (x, z, sx, sz) in enumerate([(0, half, self.size, 1), (0, -half, self.size, 1),
                                            (half, 0, 1, self.size), (-half, 0, 1, self.size)]):
            bounds.append({"name": "Boundary%d" % (i + 1), "layer": "Boundaries", "position": [x, 5, z],
                           "scale": [sx, 10, sz], "components": [{"type": "BoxCollider"}]})
        head = [
            {"name": "Sun", "rotation": [50, -35, 0],
             "components": [{"type": "Light", "fields": {"intensity": 1.0, "color": [1, 0.96, 0.88],
                                                         "shadows": "Soft"}}]},
            ground,
        ] + bounds
        tail = [
            {"name": "Navmesh", "components": [{"type": "NavSurface", "fields": {"LayerMask": 1, "BuildOnCreate": True}}]},
            {"name": "LevelSettings", "components": [{"type": "LevelSettings", "fields": dict(self.night(), AiEnabled=ai_enabled)}]},
            {"name": "EffectPool", "components": [{"type": "EffectPool", "fields": {"effects": ["Effects/Debris"]}}]},
            {"template": "World/DestructionManager"},
            {"template": "Modes/GameMode",
             "components": [{"type": "GamemodeManager", "fields": {"allowVehicleSpawn": vehicles}}]},
            {"template": "Player/LocalPlayer", "position": [0, SPAWN_Y, -half + 6]},
            {"template": "Ui/Hud"},
            vr_manager([0, SPAWN_Y, -half + 6]),
            {"template": "Ui/SpawnMenu"},
            {"template": "World/Building"},
            {"template": "Ui/BuildMenu"},
        ]
        render = {"ambient": [0.42, 0.45, 0.52], "fog": True, "fogColor": [0.62, 0.7, 0.8], "fogDensity": 0.008,
                  "sky": self.sky, "sun": "Sun"}
        return {"render": render, "objects": head + self.objects + tail}

    def icon(self, px=96):
        half = self.size / 2
        base = tuple(int(c * 255) for c in self.ground)
        rows = [[base] * px for _ in range(px)]
        for x0, z0, x1, z1, colour in self.footprints:
            u0, u1 = int((x0 + half) / self.size * px), int((x1 + half) / self.size * px)
            v0, v1 = int((half - z1) / self.size * px), int((half - z0) / self.size * px)
            for v in range(max(0, v0), min(px, max(v1, v0 + 1))):
                for u in range(max(0, u0), min(px, max(u1, u0 + 1))):
                    rows[v][u] = colour
        raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)
        chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", px, px, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# The rig's camera sees what the player's does: everything but the player's own body.
VR_CAMERA = {"fieldOfView": 70, "nearClipPlane": 0.05, "cullingMask": 4294836223}


def vr_manager(at):
    """The VR switch with its camera rig at the player's start; outside VR it removes both."""
    rig = {"name": "VrRig", "active": False, "position": at,
           "children": [{"name": "Camera", "tag": "MainCamera", "position": [0, 0.7, 0],
                         "components": [{"type": "Camera", "fields": VR_CAMERA}],
                         "children": [{"name": "VrCanvasPos", "position": [0, 0, 1.5]}]}]}
    return {"name": "VrManager", "components": [{"type": "VrManager", "fields": {
        "Rig": "VrManager/VrRig", "MainCamera": "LocalPlayer/Camera", "canvases": ["Hud"],
        "VrCanvasPos": "VrManager/VrRig/Camera/VrCanvasPos"}}], "children": [rig]}


GREEN, SAND, DIRT, GREY = [0.42, 0.52, 0.33], [0.76, 0.68, 0.5], [0.5, 0.44, 0.36], [0.52, 0.52, 0.5]
SKY, DUSK = [0.55, 0.7, 0.9], [0.7, 0.72, 0.8]


def siege(name, ground, grass, crates, houses, operators):
    level = Level(name, 100, grass, ground, SKY)
    for x, z in crates:
        level.crate(x, z)
    for x, z in crates[:2]:
        level.lamp(x - 3.5, z + 3.5)
    for x, z, w, d, material, doors in houses:
        level.box(x, z, w, d, material, doors)
    for x, z in operators:
        level.operator_spawn(x, z)
    for x, z in [(-30, -30), (30, -30), (30, 30), (-30, 30)]:
        level.spawn(x, z)
    for x, z in [(-38, 0), (-20, -20), (20, -20), (20, 20), (-20, 20), (0, -38), (0, 38)]:
        level.roam(x, z)
    return level


def flat(name, ground, grass):
    level = Level(name, 100, grass, ground, SKY)
    for x, z in [(-9, 3), (9, -3)]:
        level.lamp(x, z)
    for x, z in [(-6, -6), (6, -6), (6, 6), (-6, 6)]:
        level.spawn(x, z)
    for x, z in [(-25, -25), (25, -25), (25, 25), (-25, 25), (0, 30), (0, -30)]:
        level.roam(x, z)
    return level


def arena(name, ground, grass, covers, houses, sky=SKY):
    level = Level(name, 80, grass, ground, sky)
    for x, z in [(-4, 14), (4, -14)]:
        level.lamp(x, z)
    for x, z, length, along in covers:
        level.cover(x, z, length, along)
    for x, z, w, d, material, doors in houses:
        level.box(x, z, w, d, material, doors)
    for x, z in [(-32, -32), (32, -32), (32, 32), (-32, 32), (0, -34), (0, 34), (-34, 0), (34, 0)]:
        level.spawn(x, z)
    for x, z in [(0, 28), (0, -28), (28, 0), (-28, 0), (12, 12), (-12, -12)]:
        level.roam(x, z)
    return level


LEVELS = [
    # Siege and Demolition: forts around the crates, operators come from far away.
    (siege("Outpost", GREEN, True, [(-14, 6), (14, 6)], [(0, -14, 8, 6, "Wood", "n")],
           [(0, -44), (-42, -40), (42, -40)]), ["Siege", "Demolition"]),
    (siege("Farmstead", GREEN, True, [(-12, 12), (16, -4), (-8, -16)], [(22, 22, 10, 8, "Wood", "sw")],
           [(44, 44), (-44, 44), (44, -44)]), ["Siege", "Demolition"]),
    (siege("Depot", DIRT, False, [(-16, -8), (16, -8)], [(0, 14, 16, 8, "Metal", "s"), (0, -24, 6, 6, "Concrete", "n")],
           [(0, 44), (-44, 40), (44, 40)]), ["Siege", "Demolition"]),
    (siege("Citadel", GREY, False, [(-10, 10), (10, 10), (0, -10)], [(-26, -22, 8, 8, "Brick", "e"),
                                                                     (26, -22, 8, 8, "Brick", "w")],
           [(-44, -44), (44, -44), (0, 46)]), ["Siege", "Demolition"]),
    # Building and Demolition: flat open ground to build on.
    (flat("Flatlands", GREEN, True), ["Building", "Demolition"]),
    (flat("Meadow", GREEN, True), ["Building", "Demolition"]),
    (flat("Dunes", SAND, False), ["Building", "Demolition"]),
    # Deathmatch and Demolition: cover everywhere, spawn points spread around the edge.
    (arena("Ruins", GREY, False, [(-10, 0, 6, "z"), (10, 0, 6, "z"), (0, 10, 6, "x"), (0, -10, 6, "x"),
                                  (-22, 22, 4, "x"), (22, -22, 4, "x")],
           [(-20, -18, 8, 8, "Brick", "ne"), (20, 18, 8, 8, "Brick", "sw")]), ["Deathmatch", "Demolition"]),
    (arena("Quarry", DIRT, False, [(-14, -6, 8, "x"), (14, 6, 8, "x"), (0, 0, 4, "z"), (-24, 14, 6, "z"),
                                   (24, -14, 6, "z")],
           [(0, 20, 10, 6, "Stone", "s"), (0, -20, 10, 6, "Stone", "n")], DUSK), ["Deathmatch", "Demolition"]),
    (arena("Crossroads", GREEN, True, [(-6, -6, 4, "x"), (6, 6, 4, "x"), (-6, 6, 4, "z"), (6, -6, 4, "z"),
                                       (-20, 0, 6, "z"), (20, 0, 6, "z"), (0, 20, 6, "x"), (0, -20, 6, "x")],
           [(-18, -18, 8, 6, "Wood", "n"), (18, 18, 8, 6, "Wood", "s"), (18, -18, 6, 8, "Brick", "w"),
            (-18, 18, 6, 8, "Brick", "e")]), ["Deathmatch", "Demolition"]),
]


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    icons = os.path.join(content, "textures", "Icons", "Maps")
    os.makedirs(icons, exist_ok=True)
    for level, modes in LEVELS:
        ids = [crate_id(x, z) for x, z in level.crates]
        assert all(ids) and len(set(ids)) == len(ids), "crate ids of %s: %s" % (level.name, ids)
        # The siege levels keep vehicles out of the spawn menu; every other level offers them.
        scene = level.scene(ai_enabled=True, vehicles="Siege" not in modes)
        with open(os.path.join(content, "scenes", level.name + ".json"), "w") as out:
            json.dump(scene, out, separators=(",", ":"))
            out.write("\n")
        with open(os.path.join(icons, level.name + ".png"), "wb") as out:
            out.write(level.icon())
    custom = Level("Custom", 8, False, [0.24, 0.28, 0.34], SKY)
    for x, z, colour in [(-2, -2, (200, 120, 60)), (0, -2, (90, 140, 200)), (2, -2, (200, 120, 60)),
                         (-1, 0, (150, 150, 150)), (1, 0, (90, 140, 200)), (0, 2, (200, 120, 60))]:
        custom.footprints.append((x - 0.9, z - 0.9, x + 0.9, z + 0.9, colour))
    with open(os.path.join(icons, "Custom.png"), "wb") as out:
        out.write(custom.icon())

if __name__ == "__main__":
    main()
