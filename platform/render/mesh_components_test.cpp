/*
 * Tests the mesh components and how content fills them. The first cases check that asking a
 * component for its own mesh or material makes a private copy once and leaves the shared original
 * alone, and that bounds follow the transform. The last ones register the component types, then
 * read single fields from JSON and load a whole scene.
 */
#include <gtest/gtest.h>

#include "platform/base/log.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/fx/fx_types.h"
#include "platform/object/content.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "platform/render/render_types.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_types.h"

namespace platform {
namespace {

TEST(MeshFilter, OwnMeshIsACopyMadeOnce) {
  World world;
  MeshPtr cube = Primitives::Cube();
  auto& a = world.CreateGameObject("a").AddComponent<MeshFilter>();
  auto& b = world.CreateGameObject("b").AddComponent<MeshFilter>();
  // Both filters share the cube, so a change that leaked out of a's copy would show up in b.
  a.sharedMesh = b.sharedMesh = cube;
  Mesh& own = a.mesh();
  EXPECT_NE(&own, cube.get());
  EXPECT_NE(own.Id(), cube->Id());
  // A second call returns the same object, so references to the own mesh stay usable between
  // calls.
  EXPECT_EQ(&a.mesh(), &own);
  own.Clear();
  // The cube has 24 vertices, four for each of its six faces; clearing a's copy must not touch
  // them.
  EXPECT_EQ(b.sharedMesh->VertexCount(), 24);
  // Handing it a shared mesh again makes the next call copy again.
  a.sharedMesh = cube;
  EXPECT_FALSE(a.OwnsMesh());
  EXPECT_NE(&a.mesh(), cube.get());
}

TEST(MeshRenderer, InstancedMaterialsLeaveTheSharedOneAlone) {
  World world;
  auto shared = std::make_shared<Material>("Brick");
  GameObject& o = world.CreateGameObject("wall");
  auto& first = o.AddComponent<MeshRenderer>();
  auto& second = world.CreateGameObject("other").AddComponent<MeshRenderer>();
  first.sharedMaterials = {shared, shared};
  second.SetSharedMaterial(shared);
  first.material().color = {1, 0, 0, 1};
  EXPECT_EQ(shared->color, (Color{1, 1, 1, 1}));
  EXPECT_EQ(first.SharedMaterial()->color, (Color{1, 0, 0, 1}));
  // Asking for the first material replaces the second slot too, so no slot of this renderer still
  // points to the shared one.
  EXPECT_NE(first.sharedMaterials[1], shared);
  // The other renderer asked for no copy of its own and keeps the shared material.
  EXPECT_EQ(second.SharedMaterial(), shared);
  // Further calls keep the same copies.
  MaterialPtr copy = first.SharedMaterial();
  EXPECT_EQ(first.materials()[0], copy);
}

TEST(MeshRenderer, WorldBoundsFollowTheTransform) {
  World world;
  GameObject& o = world.CreateGameObject("box");
  o.AddComponent<MeshFilter>().sharedMesh = Primitives::Cube();
  auto& r = o.AddComponent<MeshRenderer>();
  o.transform().SetPosition({10, 0, 0});
  o.transform().SetLocalScale({2, 4, 2});
  o.transform().SetRotation(Euler(0, 45, 0));
  Bounds b = r.WorldBounds();
  EXPECT_NEAR(b.center.x, 10, 1e-5f);
  EXPECT_NEAR(b.Extents().y, 2, 1e-5f);
  // The box is 2 wide in x and z, so its half size of 1 turned by 45 degrees reaches cos 45 + sin
  // 45 = 1.414 along x. The turn is about y, where the half height stays 2.
  EXPECT_NEAR(b.Extents().x, std::sqrt(2.0f), 1e-5f);
}

TEST(RenderTypes, ContentNamesPrimitivesAndInlineMaterials) {
  // The types must be registered before the registry can find them by name.
  RegisterRenderTypes(TypeRegistry::Instance());
  const TypeInfo* filter = TypeRegistry::Instance().Find("MeshFilter");
  const TypeInfo* renderer = TypeRegistry::Instance().Find("MeshRenderer");
  ASSERT_TRUE(filter && renderer);
  World world;
  GameObject& o = world.CreateGameObject("box");
  auto& f = o.AddComponent<MeshFilter>();
  auto& r = o.AddComponent<MeshRenderer>();
  LoadContext context;
  // Goes through the registered field reader, as content does, so a plain string must resolve to a
  // built-in mesh.
  ASSERT_TRUE(filter->FindField("sharedMesh")->read(&f, "Cube", context));
  EXPECT_EQ(f.sharedMesh->VertexCount(), 24);
  // Covers both ways of writing a colour, a list and a hex string. The list has three numbers, and
  // the alpha is expected to become 1.
  auto materials = nlohmann::json::parse(R"([{"color": [1, 0, 0], "emission": "#202020"}])");
  ASSERT_TRUE(renderer->FindField("sharedMaterials")->read(&r, materials, context)) << context.error;
  EXPECT_EQ(r.SharedMaterial()->color, (Color{1, 0, 0, 1}));
  // An unknown mesh name must fail, and the error must repeat the name so that the content's
  // writer can find it.
  EXPECT_FALSE(filter->FindField("sharedMesh")->read(&f, "Teapot", context));
  EXPECT_NE(context.error.find("Teapot"), std::string::npos);
}

TEST(RenderTypes, TheRenderTestSceneLoads) {
  RegisterRenderTypes(TypeRegistry::Instance());
  RegisterUiTypes(TypeRegistry::Instance());  // its nameplate and icon
  RegisterFxTypes(TypeRegistry::Instance());  // its embers
  World world;
  // Created before the scene loads, so that errors logged on the way are counted even when loading
  // itself succeeds.
  LogCapture log;
  ASSERT_TRUE(Content::LoadScene(world, {-1, "RenderTest"}));
  EXPECT_EQ(log.Count(LogLevel::Error, ""), 0);
  EXPECT_EQ(world.FindObjectsOfType<MeshRenderer>().size(), 6u);
  Camera* main = nullptr;
  {
    // Camera::Main takes no world as an argument, so the scope makes this one current for the
    // call.
    World::Scope scope(world);
    main = Camera::Main();
  }
  ASSERT_TRUE(main);
  EXPECT_FLOAT_EQ(main->fieldOfView, 55);
  const RenderSettings& settings = world.GetSystem<Renderer>().Settings();
  EXPECT_TRUE(settings.fog);
  // The sun is checked before the next line dereferences it.
  ASSERT_TRUE(settings.sun);
  EXPECT_EQ(settings.sun->shadows, LightShadows::Soft);
}

}  // namespace
}  // namespace platform
