// A world with a navigation world fed by test boxes, and the scenes the navigation tests share.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_surface.h"
#include "platform/nav/nav_test_source.h"
#include "platform/nav/nav_world.h"
#include "platform/object/world.h"

namespace platform {

class NavTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override { nav.AddSource(source); }
  void TearDown() override { nav.RemoveSource(source); }

  // A surface over everything, built.
  NavSurface& Bake() {
    GameObject& o = world.CreateGameObject("Navmesh");
    NavSurface& surface = o.AddComponent<NavSurface>();
    surface.Build();
    return surface;
  }
  // A floor whose top is at height 0.
  void Floor(Vector3 center, float sizeX, float sizeZ) { source.AddBox(center - Vector3(0, 0.5f, 0), {sizeX, 1, sizeZ}); }
  // A wall across the whole floor at z = 0, 3 m high.
  std::size_t Wall(float length = 40) {
    source.AddBox({0, 1.5f, 0}, {length, 3, 0.5f});
    return source.pieces.size() - 1;
  }
  NavAgent& Agent(Vector3 at) {
    GameObject& o = world.CreateGameObject("agent");
    o.transform().SetPosition(at);
    return o.AddComponent<NavAgent>();
  }
  std::optional<Vector3> Ground(Vector3 p, float across = 0.05f) {
    nav.Flush();
    auto found = nav.Snap(p, Vector3(across, 2, across));
    if (!found) return std::nullopt;
    return found->position;
  }
  NavPathStatus PathStatus(Vector3 from, Vector3 to) {
    NavPath path;
    return nav.FindPath(from, to, path);
  }

  World world{"nav"};
  // The world a previous test made current may be gone; log lines name the current one.
  World::Scope scope{world};
  NavWorld& nav = world.GetSystem<NavWorld>();
  NavTestSource source;
};

}  // namespace platform
