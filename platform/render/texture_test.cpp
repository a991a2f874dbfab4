/*
 * Checks picture loading, materials read from JSON and procedural textures. The tests that need
 * files run on a temporary folder which the fixture makes the content root: they write small PNG
 * and JSON files, load them through Texture or MaterialLibrary, and compare pixels, colours and
 * logged errors. The content root and the caches are shared by the whole process, so the fixture
 * resets them before and after each test.
 */
#include "platform/render/texture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/render/image_file.h"
#include "platform/render/material_library.h"

namespace platform {
namespace {

// The old root is read while the fixture is constructed, before SetUp changes it, so TearDown can
// put it back. The process id in the folder name keeps test programs that run side by side apart.
struct ContentFolder : ::testing::Test {
  std::filesystem::path previous = Content::Root();
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("rubble_texture_test-" + std::to_string(::getpid()));
  void SetUp() override {
    // A run that was killed may have left a folder of the same name; its files must not leak into
    // this test.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "textures");
    std::filesystem::create_directories(root / "materials");
    Content::SetRoot(root);
    Content::ClearCache();
    MaterialLibrary::Clear();
  }
  void TearDown() override {
    Content::SetRoot(previous);
    Content::ClearCache();
    MaterialLibrary::Clear();
    std::filesystem::remove_all(root);
  }
};

using TextureFiles = ContentFolder;

TEST_F(TextureFiles, PngRoundTripKeepsRowsBottomUp) {
  // 2 x 2: top row red, green; bottom row blue, white.
  Picture image{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}};
  ASSERT_TRUE(WritePng(root / "textures/quad.png", image));
  TexturePtr t = Texture::LoadPng("textures/quad.png");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Width(), 2);
  EXPECT_EQ(t->name, "quad");
  // (0, 0) is the bottom left, the first pixel of the picture's second row, so blue; (1, 1) is the
  // top right, green.
  EXPECT_EQ(t->GetPixel(0, 0), (Color{0, 0, 1, 1}));
  EXPECT_EQ(t->GetPixel(1, 1), (Color{0, 1, 0, 1}));
}

TEST_F(TextureFiles, MissingOrBrokenPicturesYieldNothing) {
  LogCapture log;
  EXPECT_FALSE(Texture::LoadPng("textures/none.png"));
  // The unnamed stream closes at the end of the statement, so the text is in the file before
  // LoadPng opens it.
  std::ofstream(root / "textures/broken.png") << "not a picture";
  EXPECT_FALSE(Texture::LoadPng("textures/broken.png"));
  // A file that is not there and bytes that do not decode end in the same error line, one for
  // each.
  EXPECT_EQ(log.Count(LogLevel::Error, "cannot be read"), 2);
  EXPECT_FALSE(WritePng(root / "textures/empty.png", Picture{}));
}

TEST_F(TextureFiles, NamedMaterialsAreSharedAndReadTheirTexture) {
  Picture image{1, 1, {10, 20, 30, 255}};
  ASSERT_TRUE(WritePng(root / "textures/brick.png", image));
  std::ofstream(root / "materials/Brick.json")
      << R"({"color": [0.5, 0.25, 0], "texture": "textures/brick.png", "floats": {"_Glossiness": 0.2}})";
  std::ofstream(root / "materials/Bad.json") << R"({"color": "blue-ish"})";
  MaterialPtr a = MaterialLibrary::Find("Brick");
  ASSERT_TRUE(a);
  // Compares the pointers, so it holds only when the second Find returns the same object, not an
  // equal copy.
  EXPECT_EQ(a, MaterialLibrary::Find("Brick"));
  // The file gives three numbers; alpha is expected to be 1.
  EXPECT_EQ(a->color, (Color{0.5f, 0.25f, 0, 1}));
  ASSERT_TRUE(a->mainTexture);
  EXPECT_FLOAT_EQ(a->GetFloat("_Glossiness"), 0.2f);
  LogCapture log;
  EXPECT_FALSE(MaterialLibrary::Find("Bad"));
  EXPECT_FALSE(MaterialLibrary::Find("Missing"));
  EXPECT_TRUE(log.Has("materials/Bad.json"));
}

TEST_F(TextureFiles, MaterialsNameTexturesAndAFloatThatSlidesTheTexture) {
  ASSERT_TRUE(WritePng(root / "textures/stone.png", Picture{1, 1, {10, 20, 30, 255}}));
  std::ofstream(root / "materials/Track.json") << R"({"colors": {"Color_DB965742": [1, 0, 0]},
      "textures": {"Texture2D_AAF0C0E6": "textures/stone.png", "Texture2D_Gone": "textures/gone.png"},
      "textureOffset": {"float": "_Travel", "direction": [0, 2]}})";
  LogCapture log;
  MaterialPtr track = MaterialLibrary::Find("Track");
  ASSERT_TRUE(track);
  ASSERT_TRUE(track->GetTexture("Texture2D_AAF0C0E6"));
  // The only pixel has a blue byte of 30, which GetPixel returns as 30 / 255, about 0.118.
  EXPECT_NEAR(track->GetTexture("Texture2D_AAF0C0E6")->GetPixel(0, 0).b, 30 / 255.0f, 1e-6);
  EXPECT_FALSE(track->GetTexture("Texture2D_Gone"));
  EXPECT_TRUE(log.Has("gone.png")) << "a missing picture leaves its slot empty, with an error line";
  EXPECT_FALSE(track->mainTexture);
  EXPECT_EQ(track->GetColor("Color_DB965742"), (Color{1, 0, 0, 1}));

  struct Case {
    float travel;
    Vector2 offset;
  };
  // Offsets repeat with the texture: only the fraction of direction times travel is kept.
  for (const Case& c : {Case{0, {0, 0}}, Case{0.25f, {0, 0.5f}}, Case{1.75f, {0, 0.5f}}, Case{-0.25f, {0, 0.5f}},
                        Case{std::numeric_limits<float>::infinity(), {0, 0}}}) {
    // With direction (0, 2), a travel of 0.25 gives 0.5, 1.75 gives 3.5 and keeps 0.5, and -0.25
    // gives -0.5, which wraps up to 0.5. Infinity has no fraction, and no offset is expected for
    // it.
    track->SetFloat("_Travel", c.travel);
    EXPECT_EQ(track->TextureOffset(), c.offset) << c.travel;
  }
  EXPECT_EQ(Material().TextureOffset(), Vector2(0)) << "a material without the float stays put";

  for (const char* bad : {R"({"textures": ["a.png"]})", R"({"textures": {"T": 3}})", R"({"textureOffset": "_Travel"})",
                          R"({"textureOffset": {"direction": [0, 1]}})", R"({"textureOffset": {"float": "_T", "direction": 1}})"}) {
    std::string error;
    // Each text is valid JSON of the wrong shape, so parsing succeeds and FromJson itself has to
    // refuse it and say why.
    EXPECT_FALSE(MaterialLibrary::FromJson("Bad", nlohmann::json::parse(bad), error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(Texture, ProceduralCheckerAndClampedSizes) {
  TexturePtr t = Texture::Checker(8, 2, {1, 1, 1, 1}, {0, 0, 0, 1});
  EXPECT_EQ(t->GetPixel(0, 0), (Color{1, 1, 1, 1}));
  // 8 pixels in 2 cells make squares of 4. (4, 0) lies in cells 1 and 0, an odd sum, so the second
  // colour; (4, 4) lies in 1 and 1, an even sum, so the first.
  EXPECT_EQ(t->GetPixel(4, 0), (Color{0, 0, 0, 1}));
  EXPECT_EQ(t->GetPixel(4, 4), (Color{1, 1, 1, 1}));
  Texture odd(0, 99999);
  EXPECT_EQ(odd.Width(), 1);
  EXPECT_EQ(odd.Height(), Texture::kMaxSize);
}

}  // namespace
}  // namespace platform
