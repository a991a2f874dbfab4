// A trigger volume around a group of structures with a cheap model of the whole group: while the
// local player is outside, the structures are not drawn and the model is; they still collide.
#pragma once

#include <vector>

#include "platform/object/behaviour.h"
#include "platform/object/game_object.h"
#include "platform/object/ref.h"
#include "platform/render/mesh_renderer.h"

class LodRegion : public platform::Behaviour {
 public:
  platform::Ref<platform::GameObject> LodModel;
  bool Loaded = false;
  std::vector<platform::Ref<platform::MeshRenderer>> structures;

  // Bakes every region of the current world's scene; after the structures are registered.
  static void BakeLods();
  void Bake();
  void Load();
  void Unload();

  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;

 private:
  // Layer 8 counts as the local player, and so does the vehicle the local player drives.
  static bool CountsAsLocalPlayer(const platform::Collider& other);
  void ShowStructures(bool shown);
};
