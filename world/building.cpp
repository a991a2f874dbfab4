/*
 * Moves a preview of a block along the player's aim each frame and decides whether it may be
 * placed. Outside Building mode Awake makes the ghost once; otherwise SetBuildGhost makes it from
 * a catalogue row and replaces the old one. Update casts a ray from the main camera and passes a
 * hit to AimAt, which snaps the ghost to the structure it met or else leaves it at the hit point.
 * Rotation, grid snapping and thickness are read from the current BuildMenu, and each has a
 * fallback when there is none.
 */
#include "world/building.h"

#include <cmath>

#include "combat/damagable.h"
#include "combat/player_inventory.h"
#include "core/ui_buttons.h"
#include "platform/input/input.h"
#include "platform/object/layers.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "modes/gamemode_manager.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "world/build_menu.h"
#include "world/paint_renderers.h"
#include "world/prop_breakable.h"

namespace {

bool InBuildingMode() {
  return GamemodeManager::CurrentGamemode.Get() == GamemodeManager::Gamemode::Building;
}

template <class T>
void DestroyAll(platform::GameObject& root) {
  for (T* component : root.GetComponentsInChildren<T>(true)) root.GetWorld().Destroy(*component);
}

// Rounds to tenths: 1.26 becomes 12.6, then 13, then 1.3.
float RoundToGrid(float value) { return std::nearbyint(value * 10) / 10; }

}  // namespace

void Building::Awake() {
  if (!InBuildingMode()) {
    if (platform::GameObject* ghost = platform::Content::Instantiate("PlayerBuildGhost")) {
      PaintRenderers(*ghost, BuildAllow);
      ghost->SetActive(false);
      BuildGhost = ghost;
    }
  }
  instance = this;
}

void Building::SetBuildGhost(const BuildItem* bi) {
  if (platform::GameObject* old = BuildGhost.Get()) old->GetWorld().Destroy(*old);
  // Cleared at once, so a null row or a template that fails to load leaves no ghost, and Update
  // then returns early.
  BuildGhost = nullptr;
  if (!bi) return;
  platform::GameObject* ghost = platform::Content::Instantiate(bi->prefab.path);
  if (!ghost) return;
  platform::Transform& root = ghost->transform();
  for (int i = 0; i < root.ChildCount(); ++i) {
    platform::GameObject& child = root.GetChild(i)->gameObject();
    // A plate is drawn only through its structure's combined mesh, which a ghost never gets.
    if (child.CompareTag("QuadTreePlate")) {
      child.AddComponent<platform::MeshFilter>().sharedMesh = platform::Primitives::Cube();
      child.AddComponent<platform::MeshRenderer>();
    }
    // The snap tags stay because Snap searches the ghost for them too. Other children lose their
    // tag so that they don't pass for parts of a real structure.
    if (!child.CompareTag(kSnapPointTag) && !child.CompareTag(kSnapPointFaceTag)) child.SetTag("Untagged");
  }
  // Comes after the plates got their renderers, so that those are painted as well.
  StripGhost(*ghost, BuildAllow);
  ghost->SetActive(false);
  // Has to be set before UpdateThickness, which scales whatever BuildGhost holds.
  BuildGhost = ghost;
  UpdateThickness();
}

void Building::StripGhost(platform::GameObject& ghost, const platform::MaterialPtr& look) {
  PaintRenderers(ghost, look);
  // Destroy does not remove a component at once, so the colliders are switched off first.
  // Otherwise the aim ray could still hit the ghost itself during this frame.
  for (platform::Collider* collider : ghost.GetComponentsInChildren<platform::Collider>(true)) {
    collider->SetEnabled(false);
  }
  DestroyAll<platform::Collider>(ghost);
  for (PropBreakable* prop : ghost.GetComponentsInChildren<PropBreakable>(true)) prop->DonDoEffect = true;
  DestroyAll<PropBreakable>(ghost);
  DestroyAll<Damagable>(ghost);
  DestroyAll<platform::NetworkObject>(ghost);
}

void Building::UpdateThickness() {
  platform::GameObject* ghost = BuildGhost.Get();
  BuildMenu* menu = BuildMenu::instance.Get().Get();
  if (!ghost || !menu) return;
  if (menu->Selected && menu->Selected->DontApplyThickness) return;
  platform::Vector3 scale = ghost->transform().LocalScale();
  scale.y = menu->BlockThickness;
  ghost->transform().SetLocalScale(scale);
}

platform::Transform* Building::GetClosestSnapPoint(const platform::GameObject* structure, platform::Vector3 point,
                                                   std::string_view tag) {
  if (!structure) return nullptr;
  platform::Transform* best = nullptr;
  float bestDistance = 0;
  const platform::Transform& root = structure->transform();
  for (int i = 0; i < root.ChildCount(); ++i) {
    platform::Transform* child = root.GetChild(i);
    if (!child->gameObject().CompareTag(tag)) continue;
    const platform::Vector3 d = child->Position() - point;
    // Squared distances order the points just as real ones would and save the square root.
    const float distance = platform::SqrMagnitude(d);
    if (!best || distance < bestDistance) {
      best = child;
      bestDistance = distance;
    }
  }
  return best;
}

void Building::Update() {
  platform::GameObject* ghost = BuildGhost.Get();
  PlayerInventory* inventory = PlayerInventory::instance.Get().Get();
  // With nothing in hands the ghost and canbuild stay as they were.
  if (!ghost || !inventory || !inventory->WeaponInHands) return;
  platform::Camera* camera = platform::Camera::Main();
  if (inventory->GetWeaponInHands() != "BuildingHammer" || !camera) {
    ghost->SetActive(false);
    ToggleStructureContextButtons(false);
    canbuild = false;
    return;
  }
  ghost->SetActive(true);
  const platform::Transform& view = camera->transform();
  // The mask is inverted: the ray hits everything but these layers, so the player's own body does
  // not block the aim.
  const platform::LayerMask mask = ~platform::Layers::GetMask({"Boundaries", "LocalPlayer", "Player"});
  auto hit = GetWorld().GetSystem<platform::PhysicsWorld>().Raycast(view.Position(), view.Forward(), kReach, mask,
                                                                      platform::QueryTriggers::Ignore);
  if (!hit) {
    ghost->SetActive(false);
    LookingAt = nullptr;
    ToggleStructureContextButtons(false);
  } else {
    AimAt(*hit);
  }
  // Read after aiming, so a ray that met nothing within reach forbids building.
  canbuild = ghost->ActiveSelf();
}

void Building::AimAt(const platform::RaycastHit& hit) {
  const bool building = InBuildingMode();
  // The collider may sit on a child such as a plate, while the structure's tag is on the root.
  platform::GameObject* root = hit.collider ? &hit.collider->transform().Root().gameObject() : nullptr;
  const bool structure = root && (root->CompareTag("QuadTreeParent") || root->CompareTag("Structure"));
  LookingAt = building && structure ? root : nullptr;
  ToggleStructureContextButtons(LookingAt.Get() != nullptr);
  // With both keys held, the face points win.
  const bool face = platform::Input::GetKey(platform::KeyCode::LeftControl);
  const bool point = !face && platform::Input::GetKey(platform::KeyCode::LeftShift);
  // The LookingAt test must precede Snap, which dereferences it unchecked.
  const bool snapped = building && LookingAt.Get() && (face || point) &&
                       Snap(hit, face ? kSnapPointFaceTag : kSnapPointTag);
  if (!snapped) PlaceAtHit(hit.point);
}

bool Building::Snap(const platform::RaycastHit& hit, std::string_view tag) {
  platform::GameObject& root = *LookingAt.Get();
  platform::Transform* target = GetClosestSnapPoint(&root, hit.point, tag);
  platform::Transform& ghost = BuildGhost->transform();
  // Both sides need a point with this tag. The check comes before the ghost is moved, so a false
  // result leaves it untouched for PlaceAtHit.
  if (!target || !GetClosestSnapPoint(BuildGhost.Get(), target->Position(), tag)) return false;
  ghost.SetPosition(root.transform().Position());
  const platform::Vector3 own = ghost.EulerAngles();
  ghost.SetEulerAngles({own.x, root.transform().EulerAngles().y, own.z});
  ghost.SetParent(&root.transform(), true);
  // The ghost starts at the structure's centre, so its local position is zero. A snap point at
  // local x 0.5 moves it by 1.0, which puts two equal unit blocks side by side. Working in the
  // structure's space makes its rotation and scale count.
  ghost.SetLocalPosition(ghost.LocalPosition() + target->LocalPosition() * 2.0f);
  // Detached again with its world pose kept, so the ghost never stays a child of the block.
  ghost.SetParent(nullptr, true);
  return true;
}

void Building::PlaceAtHit(platform::Vector3 point) {
  BuildMenu* menu = BuildMenu::instance.Get().Get();
  platform::Vector3 position = point;
  if (InBuildingMode() && menu) {
    if (menu->Snapping) position = {RoundToGrid(point.x), RoundToGrid(point.y), RoundToGrid(point.z)};
    // Added after the rounding, so an offset finer than a tenth survives: y 0.47 rounds to 0.5,
    // and an offset of 0.05 gives 0.55.
    if (menu->Selected) position = position + menu->Selected->Offset;
  }
  platform::Transform& ghost = BuildGhost->transform();
  ghost.SetPosition(position);
  float yaw = menu ? menu->Rotation : 0;
  // The camera's yaw is added to the menu's: 45 chosen while facing 90 gives 135.
  if (menu && menu->RotateWithPlayer) {
    if (platform::Camera* camera = platform::Camera::Main()) yaw += camera->transform().EulerAngles().y;
  }
  const platform::Vector3 own = ghost.LocalEulerAngles();
  ghost.SetLocalEulerAngles({own.x, yaw, own.z});
}

void Building::ToggleStructureContextButtons(bool state) {
  if (UiButtons* hud = UiButtons::instance.Get().Get()) {
    hud->ToggleDestroyButton(state);
    hud->TogglePaintButton(state);
  }
}
