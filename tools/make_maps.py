#!/usr/bin/env python3
"""Writes the custom maps that ship as examples and test data (content/maps/*.lwk) in the game's map
file format (docs/map-files.md): a house on Flatlands and a Siege-ready walled yard on Meadow.

Rows of the block catalogue (content/tables/build_blocks.json) and paints (build_materials.json) are
named by index, as the file stores them; a block stands where the building code would put it (a wall's
centre 1 m up, a floor's at its height), with the scale it would record."""
import json
import os
import sys

BLOCK, FLOOR, WALL, SUPPLIES, OPERATOR_SPAWN, PLAYER_SPAWN = 0, 1, 2, 5, 6, 10
STONE, BRICK, WOOD, CONCRETE, METAL = 0, 1, 2, 3, 4
SPAWN_HEIGHT = 1.05  # the "Spawn" child of a player spawn marker


def vector(x, y, z):
    return {"x": x, "y": y, "z": z}


class MapFile:
    def __init__(self, name, sceneid):
        self.name, self.sceneid, self.blocks, self.spawns = name, sceneid, [], []

    def add(self, row, paint, at, yaw=0, scale=(1, 1, 1)):
        self.blocks.append({"id": row, "materialId": paint, "position": vector(*at),
                            "rotation": vector(0, yaw, 0), "scale": vector(*scale)})
        if row == PLAYER_SPAWN:
            self.spawns.append(vector(at[0], at[1] + SPAWN_HEIGHT, at[2]))

    def wall_line(self, paint, start, step, count, yaw, skip=()):
        for i in range(count):
            if i not in skip:
                self.add(WALL, paint, (start[0] + step[0] * i, 1, start[1] + step[1] * i), yaw)

    def record(self):
        rows = {OPERATOR_SPAWN, SUPPLIES}
        return {"FileName": self.name, "sceneid": self.sceneid, "blockSaves": self.blocks, "spawnPoints": self.spawns,
                "sunRotation": vector(0, 0, 0), "skybox": 0, "sunIntensity": 0, "SunR": 0, "SunG": 0, "SunB": 0,
                "SupportsSiege": rows <= {b["id"] for b in self.blocks}}


def house():
    """Flatlands: a 6 m by 6 m house of brick walls with a door gap and a flat roof, two spawn markers."""
    m = MapFile("House", 5)
    m.wall_line(BRICK, (-2, 15), (2, 0), 3, 0)             # back wall
    m.wall_line(BRICK, (-2, 9), (2, 0), 3, 0, skip=(1,))   # front wall with the door
    m.wall_line(BRICK, (-3, 10), (0, 2), 3, 90)            # left
    m.wall_line(BRICK, (3, 10), (0, 2), 3, 90)             # right
    for x in (-2, 0, 2):
        for z in (10, 12, 14):
            m.add(FLOOR, WOOD, (x, 2.1, z), scale=(1, 0.2, 1))
    m.add(PLAYER_SPAWN, STONE, (-2, 0, 5))
    m.add(PLAYER_SPAWN, STONE, (2, 0, 5))
    return m


def yard():
    """Meadow: the supplies inside a 12 m square of walls with a gap on each side, cover blocks, two
    player spawn markers inside and three operator spawn points far out."""
    m = MapFile("Yard", 6)
    for z in (-6, 6):
        m.wall_line(CONCRETE, (-5, z), (2, 0), 6, 0, skip=(2,))
    for x in (-6, 6):
        m.wall_line(CONCRETE, (x, -5), (0, 2), 6, 90, skip=(3,))
    m.add(SUPPLIES, STONE, (0, 0.4, 0))
    for x, z in ((-3, 3), (3, 3), (-3, -3), (3, -3)):
        m.add(BLOCK, METAL, (x, 0.5, z))
    m.add(PLAYER_SPAWN, STONE, (-2, 0, -4))
    m.add(PLAYER_SPAWN, STONE, (2, 0, -4))
    for x, z in ((0, 40), (-38, -30), (38, -30)):
        m.add(OPERATOR_SPAWN, STONE, (x, 0, z))
    return m


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    folder = os.path.join(content, "maps")
    os.makedirs(folder, exist_ok=True)
    for m in (house(), yard()):
        with open(os.path.join(folder, m.name + ".lwk"), "w", encoding="utf-8") as out:
            json.dump(m.record(), out, separators=(",", ":"), ensure_ascii=False)


if __name__ == "__main__":
    main()
