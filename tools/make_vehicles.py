#!/usr/bin/env python3
"""Writes the vehicle templates (car, tank, helicopter and their wrecks), the tank's gun and the
helicopter's rotor animations, the track material, the catalogue icons and the catalogue rows, and
the spawn menu's vehicle rows."""
import json
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")


def write(path, data):
    with open(os.path.join(ROOT, path), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def model(name, mesh, pos, scale, color, rot=None, material=None):
    o = {"name": name, "position": pos, "scale": scale, "components": [
        {"type": "MeshFilter", "fields": {"sharedMesh": mesh}},
        {"type": "MeshRenderer", "fields": {"sharedMaterials": material or [{"color": color}]}}]}
    if rot:
        o["rotation"] = rot
    return o


def smoke(name, color, rate, at):
    return {"name": name, "active": False, "position": at, "components": [{"type": "ParticleSystem", "fields": {
        "looping": True, "playOnAwake": True, "duration": 5, "startLifetime": [1.5, 2.5], "startSpeed": [0.5, 1.2],
        "startSize": [0.3, 0.6], "startColor": color, "maxParticles": 200, "rateOverTime": rate, "shapeAngle": 15,
        "shapeRadius": 0.2, "sizeOverLifetimeEnd": 3, "colorOverLifetimeEnd": color[:3] + [0]}}]}


def smokes(at):
    return [smoke("SmokeLow", [0.8, 0.8, 0.8, 0.5], 8, at), smoke("SmokeHigh", [0.3, 0.3, 0.3, 0.7], 20, at),
            smoke("SmokeCritical", [0.1, 0.1, 0.1, 0.9], 40, at)]


def wheel(name, pos, radius, color=(0.1, 0.1, 0.1)):
    return {"name": name, "position": pos,
            "components": [{"type": "WheelCollider", "fields": {"radius": radius, "suspensionDistance": 0.3}}],
            "children": [{"name": "Model", "children": [
                model("Tyre", "Cylinder", [0, 0, 0], [radius * 2, 0.3, radius * 2], list(color), [0, 0, 90])]}]}


def rig(centre_y):
    """The orbit centre, the camera's rest place 5 m behind and 2 m up, and the camera."""
    return {"name": "OrbitCenter", "position": [0, centre_y, 0], "children": [
        {"name": "CameraRest", "position": [0, 2, -5], "children": [
            {"name": "Camera", "components": [
                {"type": "Camera", "fields": {"fieldOfView": 70, "nearClipPlane": 0.1}}, {"type": "AudioListener"}]}]}]}


def vehicle_root(name, mass, box, centre, fields, extra=(), drag=0):
    core = {"Camera": "OrbitCenter/CameraRest/Camera", "CameraOrbitCenter": "OrbitCenter", "ExitPos": "ExitPos",
            "DriverVisual": "Driver", "DestroyedModel": "Vehicles/" + name + "Wreck", "LowDamageEffect": "SmokeLow",
            "HighDamageEffect": "SmokeHigh", "CriticalDamageEffect": "SmokeCritical", "SelfDamageSound": "Impact"}
    core.update(fields)
    return {"name": name, "tag": "Vehicle", "layer": "Vehicle", "components": [
        {"type": "NetworkObject", "fields": {"Template": "Vehicles/" + name, "DontDestroyWithOwner": True}},
        {"type": "Rigidbody", "fields": {"mass": mass, "drag": drag} if drag else {"mass": mass}},
        {"type": "BoxCollider", "fields": {"size": box, "center": centre}},
        {"type": "Damagable"},
        {"type": "NetworkTransform", "fields": {"OwnerAuthority": True}},
        {"type": "NetworkTransformAddition"},
        *extra,
        {"type": "Vehicle", "fields": core}]}


def engine(clip="Engine", volume=0.6):
    return {"name": "Engine", "components": [{"type": "AudioSource", "fields": {
        "clip": clip, "loop": True, "playOnAwake": True, "spatialBlend": 1, "volume": volume}}]}


def driver(at):
    return {"name": "Driver", "active": False, "children": [model("Head", "Sphere", at, [0.35, 0.35, 0.35],
                                                                   [0.85, 0.7, 0.55])]}


def wreck(name, parts, box, centre):
    return {"name": name, "components": [{"type": "BoxCollider", "fields": {"size": box, "center": centre}}],
            "children": parts + [{"name": "Smoke", "position": [0, 0.8, 0], "components": [{"type": "ParticleSystem",
                "fields": {"looping": True, "playOnAwake": True, "duration": 5, "startLifetime": [2, 3],
                           "startSpeed": [0.5, 1.2], "startSize": [0.4, 0.8], "startColor": [0.1, 0.1, 0.1, 0.8],
                           "maxParticles": 200, "rateOverTime": 20, "shapeAngle": 15, "shapeRadius": 0.4,
                           "sizeOverLifetimeEnd": 3, "colorOverLifetimeEnd": [0.1, 0.1, 0.1, 0]}}]}]}


def car():
    root = vehicle_root("Car", 1000, [1.8, 0.7, 4], [0, 0.1, 0], {
        "wheels": [{"collider": "WheelFL"}, {"collider": "WheelFR"}, {"collider": "WheelRL", "DriveWheel": True},
                   {"collider": "WheelRR", "DriveWheel": True}],
        "DamageSelfOnCollision": True, "Engine": "Engine"})
    root["children"] = [
        model("Body", "Cube", [0, 0.1, 0], [1.8, 0.7, 4], [0.7, 0.15, 0.12]),
        model("Cabin", "Cube", [0, 0.75, -0.3], [1.6, 0.6, 2], [0.25, 0.3, 0.35]),
        driver([-0.4, 0.9, -0.2]),
        wheel("WheelFL", [-0.9, -0.25, 1.4], 0.4), wheel("WheelFR", [0.9, -0.25, 1.4], 0.4),
        wheel("WheelRL", [-0.9, -0.25, -1.4], 0.4), wheel("WheelRR", [0.9, -0.25, -1.4], 0.4),
        rig(1.4), {"name": "ExitPos", "position": [-1.8, 0.8, 0]}, *smokes([0, 0.6, 1.4]), engine()]
    write("templates/Vehicles/Car.json", root)
    write("templates/Vehicles/CarWreck.json", wreck("CarWreck", [
        model("Body", "Cube", [0, -0.1, 0], [1.8, 0.6, 4], [0.12, 0.1, 0.1]),
        model("Cabin", "Cube", [0, 0.45, -0.3], [1.6, 0.5, 2], [0.08, 0.08, 0.08])], [1.8, 1.0, 4], [0, 0.1, 0]))


def tank():
    sides = {"Left": -1.45, "Right": 1.45}
    wheels, names = [], {"Left": [], "Right": []}
    for side, x in sides.items():
        for i in range(4):
            name = "Wheel%s%d" % (side, i)
            wheels.append(wheel(name, [x, -0.35, 2.1 - i * 1.4], 0.45, (0.2, 0.2, 0.18)))
            names[side].append(name + "/Model")
    root = vehicle_root("Tank", 8000, [2.6, 1.1, 6], [0, 0.2, 0], {
        "wheels": [{"collider": w["name"], "DriveWheel": True} for w in wheels],
        "IsTank": True, "TankSteerTorque": 40, "Torque": 2500, "Crosshair": True, "ShootButton": True,
        "ResupplyButton": True, "Engine": "Engine", "MaxHealth": 3000}, extra=[
        {"type": "AudioSource", "fields": {"spatialBlend": 1}},
        {"type": "Tank", "fields": {
            "LeftWheels": names["Left"], "RightWheels": names["Right"], "TankTracks": "Tracks",
            "TankTower": "Tower", "TankMuzzle": "Tower/Gun", "TankMuzzleEnd": "Tower/Gun/MuzzleEnd",
            "TowerRotationSpeed": 30, "ReloadDuration": 3, "Rocket": "Projectiles/Rocket",
            "TankShootSound": "RocketLaunch", "ShootEffect": "Tower/Gun/MuzzleEnd/Flash",
            "TankTowerSound": "Tower", "TankMuzzleAnim": "Tower/Gun"}}])
    root["components"].insert(-1, root["components"].pop())  # the Tank after the Vehicle it reads
    root["children"] = [
        model("Hull", "Cube", [0, 0.2, 0], [2.6, 1.1, 6], [0.33, 0.38, 0.24]),
        model("Tracks", "TrackPair", [0, -0.1, 0], [3.4, 0.9, 6.4], [0.15, 0.15, 0.14],
              material=["TankTrack", "TankTrack"]),
        {"name": "Tower", "position": [0, 1.1, 0], "components": [{"type": "AudioSource", "fields": {
            "clip": "Engine", "loop": True, "playOnAwake": True, "spatialBlend": 1, "volume": 0, "pitch": 2}}],
         "children": [
            model("Turret", "Cube", [0, 0.3, -0.2], [2, 0.7, 2.6], [0.3, 0.35, 0.22]),
            {"name": "Gun", "position": [0, 0.35, 1.1],
             "components": [{"type": "Animator", "fields": {"controller": "Vehicles/TankGun"}}],
             "children": [
                {"name": "Barrel", "children": [model("Tube", "Cylinder", [0, 0, 1.5], [0.22, 1.5, 0.22],
                                                      [0.2, 0.22, 0.16], [90, 0, 0])]},
                {"name": "MuzzleEnd", "position": [0, 0, 3.1], "children": [
                    {"name": "Flash", "components": [{"type": "ParticleSystem", "fields": {
                        "looping": False, "playOnAwake": False, "duration": 0.3, "startLifetime": [0.3, 0.6],
                        "startSpeed": [2, 5], "startSize": [0.4, 0.9], "startColor": [1, 0.8, 0.4, 0.9],
                        "maxParticles": 60, "bursts": [{"time": 0, "count": 40}], "shapeAngle": 20, "shapeRadius": 0.1,
                        "sizeOverLifetimeEnd": 2, "colorOverLifetimeEnd": [0.4, 0.4, 0.4, 0]}}]}]}]}]},
        driver([0, 1.9, -0.6]), *wheels, rig(2.2), {"name": "ExitPos", "position": [-2.4, 1, 0]},
        *smokes([0, 1.2, -2.5]), engine(volume=0.7)]
    write("templates/Vehicles/Tank.json", root)
    write("templates/Vehicles/TankWreck.json", wreck("TankWreck", [
        model("Hull", "Cube", [0, 0, 0], [2.6, 1.1, 6], [0.1, 0.1, 0.08]),
        model("Turret", "Cube", [0.3, 0.9, -0.4], [2, 0.7, 2.6], [0.08, 0.08, 0.07], [0, 25, 8])],
        [3.2, 1.6, 6.2], [0, 0.2, 0]))
    write("animators/Vehicles/TankGun.json", {
        "parameters": [{"name": "Shoot", "type": "Trigger"}], "defaultState": "Ready",
        "states": [{"name": "Ready", "length": 1, "loop": True},
                   {"name": "Recoil", "length": 0.5, "poses": [
                       {"transform": "Barrel", "position": [[0, 0, 0, 0], [0.08, 0, 0, -0.5], [0.5, 0, 0, 0]]}]}],
        "transitions": [{"from": "Any", "to": "Recoil", "conditions": [{"parameter": "Shoot", "mode": "If"}]},
                        {"from": "Recoil", "to": "Ready", "exitTime": 1}]})
    write("materials/TankTrack.json", {"color": [0.22, 0.22, 0.2], "textures": {
        "Texture2D_AAF0C0E6": "textures/Paint/Metal.png"}, "textureOffset": {"float": "_Travel", "direction": [0, 1]}})


def helicopter():
    root = vehicle_root("Helicopter", 1500, [1.8, 1.6, 4.2], [0, 0.6, 0.3], {
        "RotateButtons": True, "Crosshair": True, "ShootButton": True, "ResupplyButton": True}, extra=[
        {"type": "AudioSource", "fields": {"clip": "NullPlyDrone", "loop": True, "playOnAwake": True,
                                           "spatialBlend": 1, "volume": 0, "pitch": 0.3}},
        {"type": "Helicopter", "fields": {
            "VerticalForce": 6, "TiltForce": 15, "PanForce": 1.5, "LerpForce": 2, "ReloadDuration": 0.5,
            "Rocket": "Projectiles/Rocket", "RocketLauncherMuzzle": "Launcher/Muzzle", "ShootSound": "RocketLaunch",
            "HeliAnim": "Rotors"}}], drag=1)  # the air slows it, so a released pedal stops a climb
    root["components"].insert(-1, root["components"].pop())
    skid = lambda name, x: {"name": name, "position": [x, -0.45, 0.3], "components": [
        {"type": "BoxCollider", "fields": {"size": [0.15, 0.15, 3.6]}}],
        "children": [model("Model", "Cube", [0, 0, 0], [0.15, 0.15, 3.6], [0.15, 0.15, 0.15])]}
    root["children"] = [
        model("Fuselage", "Sphere", [0, 0.6, 0.6], [1.8, 1.6, 3.2], [0.22, 0.3, 0.2]),
        model("Tail", "Cube", [0, 0.8, -2.6], [0.35, 0.4, 3.2], [0.22, 0.3, 0.2]),
        skid("SkidLeft", -0.8), skid("SkidRight", 0.8),
        {"name": "Rotors", "components": [{"type": "Animator", "fields": {"controller": "Vehicles/Helicopter"}}],
         "children": [
            {"name": "MainRotor", "position": [0, 1.55, 0.4], "children": [
                model("Blade", "Cube", [0, 0, 0], [9, 0.05, 0.3], [0.1, 0.1, 0.1]),
                model("Blade2", "Cube", [0, 0, 0], [0.3, 0.05, 9], [0.1, 0.1, 0.1])]},
            {"name": "TailRotor", "position": [0.25, 0.9, -4.1], "children": [
                model("Blade", "Cube", [0, 0, 0], [0.05, 1.4, 0.15], [0.1, 0.1, 0.1])]}]},
        {"name": "Launcher", "position": [1.05, 0.2, 0.8], "children": [
            model("Pod", "Cylinder", [0, 0, 0], [0.3, 0.6, 0.3], [0.2, 0.2, 0.2], [90, 0, 0]),
            {"name": "Muzzle", "position": [0, 0, 0.7]}]},
        driver([0, 1.0, 1.3]), rig(1.5), {"name": "ExitPos", "position": [-2.0, 0.6, 0.5]},
        *smokes([0, 1.2, -1])]
    write("templates/Vehicles/Helicopter.json", root)
    write("templates/Vehicles/HelicopterWreck.json", wreck("HelicopterWreck", [
        model("Fuselage", "Sphere", [0, 0.3, 0.6], [1.8, 1.4, 3.2], [0.08, 0.09, 0.07]),
        model("Tail", "Cube", [0.4, 0.2, -2.4], [0.35, 0.4, 3.2], [0.08, 0.09, 0.07], [0, 20, 0])],
        [1.8, 1.4, 4.2], [0, 0.3, 0.3]))
    spin = lambda t, axis: [[t * i / 4] + [(90 * i if a else 0) for a in axis] for i in range(5)]
    write("animators/Vehicles/Helicopter.json", {
        "parameters": [{"name": "Starting", "type": "Bool"}], "defaultState": "Resting",
        "states": [{"name": "Resting", "length": 1, "loop": True},
                   {"name": "Turning", "length": 0.25, "loop": True, "poses": [
                       {"transform": "MainRotor", "rotation": spin(0.25, (0, 1, 0))},
                       {"transform": "TailRotor", "rotation": spin(0.25, (1, 0, 0))}]}],
        "transitions": [{"from": "Resting", "to": "Turning", "conditions": [{"parameter": "Starting", "mode": "If"}]},
                        {"from": "Turning", "to": "Resting",
                         "conditions": [{"parameter": "Starting", "mode": "IfNot"}]}]})


def icon(path, color):
    """A 64 x 64 plain icon with a darker frame."""
    rows = []
    for y in range(64):
        row = b"\x00"
        for x in range(64):
            edge = x < 4 or y < 4 or x > 59 or y > 59
            row += bytes(int(c * (0.5 if edge else 1) * 255) for c in color) + b"\xff"
        rows.append(row)
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 64, 64, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b"")
    with open(os.path.join(ROOT, path), "wb") as f:
        f.write(png)


def catalogue():
    path = os.path.join(ROOT, "tables", "build_blocks.json")
    with open(path) as f:
        table = json.load(f)
    rows = [r for r in table["Items"] if r.get("ItemType") != "Vehicle"]
    for name, color in (("Car", (0.7, 0.15, 0.12)), ("Tank", (0.33, 0.38, 0.24)), ("Helicopter", (0.22, 0.3, 0.2))):
        icon("textures/Icons/Vehicles/%s.png" % name, color)
        rows.append({"Name": name, "Icon": "textures/Icons/Vehicles/%s.png" % name, "prefab": "Vehicles/" + name,
                     "ItemType": "Vehicle", "Offset": [0, 1, 0], "DontApplyMaterial": True,
                     "DontApplyThickness": True})
    table["Items"] = rows
    with open(path, "w") as f:
        json.dump(table, f, indent=1)
        f.write("\n")


def find_component(node, kind):
    for component in node.get("components", []):
        if component["type"] == kind:
            return component
    for child in node.get("children", []):
        found = find_component(child, kind)
        if found:
            return found
    return None


def spawn_menu():
    """The vehicle rows of the spawn menu's table: a row's place is its id on the wire, so a row
    already there is rewritten where it stands and a new one goes to the end."""
    path = os.path.join(ROOT, "templates", "Ui", "SpawnMenu.json")
    with open(path) as f:
        menu = json.load(f)
    rows = find_component(menu, "SpawnMenu")["fields"]["itemsData"]["Items"]
    for name in ("Car", "Tank", "Helicopter"):
        row = {"Name": name, "Image": "textures/Icons/Spawn/%s.png" % name, "Prefab": "Vehicles/" + name,
               "ItemType": "Vehicle"}
        at = [i for i, r in enumerate(rows) if r["Name"] == name]
        if at:
            rows[at[0]] = row
        else:
            rows.append(row)
    with open(path, "w") as f:
        json.dump(menu, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    car()
    tank()
    helicopter()
    catalogue()
    spawn_menu()
