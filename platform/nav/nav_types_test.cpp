/*
 * Guards the field lists in RegisterNavTypes: one object carries all four navigation components
 * with chosen settings, and its instantiated copy must show the same values. A setting added to a
 * component needs a line in both halves of the test to be covered.
 */
#include "platform/nav/nav_link.h"
#include "platform/nav/nav_obstacle.h"
#include "platform/nav/nav_test_fixture.h"
#include "platform/nav/nav_types.h"
#include "platform/object/type_registry.h"

namespace platform {
namespace {

using NavTypesTest = NavTest;

TEST_F(NavTypesTest, CopiesCarryEveryRegisteredSetting) {
  // Registration comes before Instantiate, so that the copy is made with the components known.
  RegisterNavTypes(TypeRegistry::Instance());
  GameObject& original = world.CreateGameObject("AI");
  NavAgent& agent = original.AddComponent<NavAgent>();
  agent.Speed = 7;
  agent.Acceleration = 20;
  agent.AngularSpeed = 400;
  agent.StoppingDistance = 1.5f;
  agent.Radius = 0.3f;
  agent.Height = 1.6f;
  NavSurface& surface = original.AddComponent<NavSurface>();
  // The surface's values all differ from its defaults, so a field that was not copied would show;
  // the same holds for the obstacle's centre and size.
  surface.CollectObjects = NavCollectObjects::Children;
  surface.LayerMask = Layers::Bit(3);
  surface.BuildOnCreate = true;
  NavLink& link = original.AddComponent<NavLink>();
  link.StartPoint = {1, 2, 3};
  link.EndPoint = {4, 5, 6};
  link.Width = 2.5f;
  link.CostModifier = 3;
  link.Bidirectional = false;
  NavObstacle& obstacle = original.AddComponent<NavObstacle>();
  obstacle.Center = {0, 1, 0};
  obstacle.Size = {2, 3, 4};

  GameObject& copy = world.Instantiate(original);
  const NavAgent& a = *copy.GetComponent<NavAgent>();
  // Comparing the six numbers as one list shows them together when one differs.
  EXPECT_EQ(std::vector<float>({a.Speed, a.Acceleration, a.AngularSpeed, a.StoppingDistance, a.Radius, a.Height}),
            std::vector<float>({7, 20, 400, 1.5f, 0.3f, 1.6f}));
  const NavSurface& s = *copy.GetComponent<NavSurface>();
  EXPECT_EQ(s.CollectObjects, NavCollectObjects::Children);
  EXPECT_EQ(s.LayerMask, Layers::Bit(3));
  EXPECT_TRUE(s.BuildOnCreate);
  const NavLink& l = *copy.GetComponent<NavLink>();
  EXPECT_EQ(l.StartPoint, Vector3(1, 2, 3));
  EXPECT_EQ(l.EndPoint, Vector3(4, 5, 6));
  EXPECT_EQ(l.Width, 2.5f);
  EXPECT_EQ(l.CostModifier, 3.0f);
  EXPECT_FALSE(l.Bidirectional);
  const NavObstacle& o = *copy.GetComponent<NavObstacle>();
  EXPECT_EQ(o.Center, Vector3(0, 1, 0));
  EXPECT_EQ(o.Size, Vector3(2, 3, 4));
}

}  // namespace
}  // namespace platform
