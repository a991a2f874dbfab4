/*
 * Runs the content loader against small JSON files written to a temporary folder, so each test
 * controls what is on disk. The fixture points the content root there, and a Sample behaviour with
 * fields of many kinds receives the values. The tests follow a template from text to awake object,
 * copy it, feed in broken files and check that nothing remains, and switch scenes while a kept
 * object survives. A file must be written before the load that uses it, because parsed files are
 * cached.
 */
#include "platform/object/content.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/log.h"
#include "platform/object/layers.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"

namespace platform {
namespace {

enum class Mode { Walk, Run };

struct Row {
  std::string label;
  int count = 0;
};

// Carries one field for each kind of value under test. awakeSawTarget is left out of the
// registration, so content cannot set it; only Awake records whether the reference was ready.
struct Sample : Behaviour {
  float speed = 0;
  int lives = 0;
  bool armed = false;
  std::string title;
  Vector3 offset{0};
  Quaternion turn{1, 0, 0, 0};
  Color tint;
  Mode mode = Mode::Walk;
  std::vector<Row> rows;
  Ref<GameObject> target;
  Ref<Sample> peer;
  TemplateRef spawn;
  bool awakeSawTarget = false;
  void Awake() override { awakeSawTarget = static_cast<bool>(target); }
};

class ContentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto& r = TypeRegistry::Instance();
    r.Enum<Mode>({"Walk", "Run"});
    RUBBLE_RECORD(r, Row, label, count);
    RUBBLE_COMPONENT(r, Sample, speed, lives, armed, title, offset, turn, tint, mode, rows, target, peer, spawn);
  }

  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder;
    // anything left from an earlier run is removed first.
    root_ = std::filesystem::temp_directory_path() / ("rubble-content-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "templates/Units");
    std::filesystem::create_directories(root_ / "scenes");
    std::filesystem::create_directories(root_ / "tables");
    // The tests use a layer name, so the layer table is taken from the real content folder,
    // located by the macro and not by the root being replaced.
    std::filesystem::copy_file(std::string(RUBBLE_CONTENT_DIR) + "/tables/layers.json", root_ / "tables/layers.json");
    // This also empties the cache, so a test cannot receive a file of the same name parsed for an
    // earlier one.
    Content::SetRoot(root_);
  }
  void TearDown() override {
    Content::SetRoot({});
    std::filesystem::remove_all(root_);
  }
  void Write(const std::string& path, const std::string& text) { std::ofstream(root_ / path) << text; }

  std::filesystem::path root_;
  World world{"content"};
  LogCapture log;
};

const char* kSoldier = R"({
  "name": "Soldier", "tag": "Player", "layer": "NetPlayer", "position": [1, 2, 3], "rotation": [0, 90, 0],
  "components": [{"type": "Sample", "fields": {
    "speed": 2.5, "lives": 3, "armed": true, "title": "Привет", "offset": [0, 1, 0], "turn": [0, 0, 0],
    "tint": "#FF000080", "mode": "Run", "rows": [{"label": "a", "count": 1}, {"label": "b", "count": 2}],
    "target": "Head", "peer": ".", "spawn": "Units/Bullet"}}],
  "children": [{"name": "Head", "position": [0, 1.7, 0]}]
})";

TEST_F(ContentTest, TemplateBuildsObjectsFieldsAndReferences) {
  Write("templates/Units/Soldier.json", kSoldier);
  Write("templates/Units/Bullet.json", R"({"name": "Bullet"})");
  GameObject* o = Content::Instantiate(world, "Units/Soldier");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->Tag(), "Player");
  EXPECT_EQ(o->Layer(), Layers::NameToLayer("NetPlayer"));
  // The rotation of 90 degrees about y turns the forward axis onto x, where its component is sin
  // 90 = 1.
  EXPECT_NEAR(o->transform().Forward().x, 1, 1e-4);
  Sample* s = o->GetComponent<Sample>();
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->speed, 2.5f);
  EXPECT_EQ(s->lives, 3);
  EXPECT_TRUE(s->armed);
  EXPECT_EQ(s->title, "Привет");
  EXPECT_EQ(s->mode, Mode::Run);
  ASSERT_EQ(s->rows.size(), 2u);
  EXPECT_EQ(s->rows[1].count, 2);
  // The last pair of hex digits is alpha: 80 is 128, or about 0.502 of 255.
  EXPECT_NEAR(s->tint.a, 128 / 255.0f, 1e-4);
  EXPECT_EQ(s->target.Get(), &o->transform().Find("Head")->gameObject());
  EXPECT_EQ(s->peer.Get(), s);
  EXPECT_EQ(s->spawn.path, "Units/Bullet");
  EXPECT_TRUE(s->awakeSawTarget);  // references are resolved before anything wakes
}

TEST_F(ContentTest, InstantiateCopiesAndPointsReferencesIntoTheCopy) {
  Write("templates/Units/Soldier.json", kSoldier);
  Write("templates/Units/Bullet.json", R"({"name": "Bullet"})");
  GameObject* o = Content::Instantiate(world, "Units/Soldier");
  ASSERT_NE(o, nullptr);
  GameObject& copy = world.Instantiate(*o, Vector3(5, 0, 0), Identity());
  Sample* s = copy.GetComponent<Sample>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->rows.size(), 2u);
  // A reference copied as it stands would still lead to the original's Head and fail this
  // comparison.
  EXPECT_EQ(s->target.Get(), &copy.transform().Find("Head")->gameObject());
  EXPECT_EQ(s->peer.Get(), s);
  EXPECT_NEAR(copy.transform().Position().x, 5, 1e-5);
}

TEST_F(ContentTest, ObjectsKnowTheTemplateTheyWereBuiltFrom) {
  Write("templates/Units/Bullet.json", R"({"name": "Bullet"})");
  // The outer entry renames the nested Bullet to Load, so finding it by that name also shows that
  // outer fields override the template's.
  Write("templates/Units/Cart.json", R"({"name": "Cart", "children": [
    {"template": "Units/Bullet", "name": "Load"}, {"name": "Wheel"}]})");
  GameObject* cart = Content::Instantiate(world, "Units/Cart");
  ASSERT_NE(cart, nullptr);
  EXPECT_EQ(cart->TemplatePath(), "Units/Cart");
  EXPECT_EQ(cart->transform().Find("Load")->gameObject().TemplatePath(), "Units/Bullet");
  EXPECT_EQ(cart->transform().Find("Wheel")->gameObject().TemplatePath(), "");
  EXPECT_EQ(world.Instantiate(*cart).TemplatePath(), "Units/Cart") << "a copy keeps it";
  EXPECT_EQ(world.CreateGameObject("Made").TemplatePath(), "");
}

TEST_F(ContentTest, BrokenTemplatesLogTheFileAndYieldNothing) {
  struct Case {
    const char* what;
    std::string text;
    const char* expected;
  };
  // The root has depth 0 and the loop adds 34 levels below it, so the object at depth 33 is the
  // first past the limit of 32. The second loop closes the same number of lists, keeping the JSON
  // valid.
  std::string deep = R"({"name": "a")";
  for (int i = 0; i < Content::kMaxDepth + 2; ++i) deep += R"(, "children": [{"name": "n")";
  for (int i = 0; i < Content::kMaxDepth + 2; ++i) deep += "}]";
  deep += "}";
  const Case cases[] = {
      {"bad JSON", R"({"name": )", "not valid JSON"},
      {"unknown component", R"({"components": [{"type": "Nope"}]})", "unknown component \"Nope\""},
      {"wrong field type", R"({"components": [{"type": "Sample", "fields": {"lives": "three"}}]})", "expected a number"},
      {"unknown field", R"({"components": [{"type": "Sample", "fields": {"colour": 1}}]})", "no such field"},
      {"dangling reference", R"({"components": [{"type": "Sample", "fields": {"target": "Nobody"}}]})",
       "resolves to nothing"},
      {"missing template reference", R"({"components": [{"type": "Sample", "fields": {"spawn": "Units/None"}}]})",
       "does not exist"},
      {"unknown layer", R"({"layer": "Clouds"})", "no layer named"},
      {"too deep", deep, "nested deeper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("templates/Units/Broken.json", c.text);
    // Every case rewrites the same path, so without this a case that parsed would be served again
    // in place of the next text.
    Content::ClearCache();
    log.Clear();
    const std::size_t before = world.ObjectCount();
    EXPECT_EQ(Content::Instantiate(world, "Units/Broken"), nullptr);
    // Objects built before the error was met must be gone again, not merely unreachable.
    EXPECT_EQ(world.ObjectCount(), before);
    // At least one, not exactly one, because a failure can log twice: bad JSON gives a line from
    // ReadJson and another from the template builder.
    EXPECT_GE(log.Count(LogLevel::Error, c.expected), 1);
    EXPECT_GE(log.Count(LogLevel::Error, "Broken"), 1);
  }
  EXPECT_EQ(Content::Instantiate(world, "Units/Missing"), nullptr);
  // The full path becomes templates/../../etc/passwd.json, whose ".." part is refused before the
  // disk is touched.
  EXPECT_EQ(Content::Instantiate(world, "../../etc/passwd"), nullptr);
  EXPECT_TRUE(log.Has("Refused content path"));
}

TEST_F(ContentTest, ScenesLoadByIndexAndNameAndKeepPersistentObjects) {
  Write("scenes/index.json", R"({"scenes": ["Menu", "Field"]})");
  Write("scenes/Menu.json", R"({"objects": [{"name": "Camera"}, {"name": "Light"}]})");
  Write("scenes/Field.json", R"({"objects": [{"name": "Ground", "children": [{"name": "Rock"}]},
    {"name": "Marker", "components": [{"type": "Sample", "fields": {"target": "Ground/Rock"}}]}]})");
  Content::InstallSceneLoader();
  int loaded = -1;
  world.SceneLoaded().Subscribe([&](int index) { loaded = index; });
  world.LoadScene(0);
  // The results of a load request are checked only after a step has run.
  world.Step(0.02f);
  EXPECT_EQ(loaded, 0);
  ASSERT_NE(world.Find("Camera"), nullptr);
  GameObject& keeper = world.CreateGameObject("Keeper");
  world.DontDestroyOnLoad(keeper);
  world.LoadScene("Field");
  world.Step(0.02f);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(world.ActiveScene().name, "Field");
  EXPECT_EQ(world.Find("Camera"), nullptr);
  EXPECT_NE(world.Find("Keeper"), nullptr);
  Sample* marker = world.Find("Marker")->GetComponent<Sample>();
  EXPECT_EQ(marker->target.Get(), world.Find("Rock"));
  // Each object remembers where the file put it, which removing an earlier sibling does not change.
  world.Destroy(*world.Find("Ground"));
  world.Step(0.02f);
  // Marker is the second entry in Field.json, so its place is 1 and stays 1 with Ground gone.
  EXPECT_EQ(world.Find("Marker")->ScenePlace(), 1);
  // Keeper was made in code, not read from a scene file, so it has no place.
  EXPECT_EQ(keeper.ScenePlace(), -1);
  // A scene that cannot be read leaves the current one in place.
  world.LoadScene("Nowhere");
  world.Step(0.02f);
  EXPECT_EQ(world.ActiveScene().name, "Field");
  EXPECT_TRUE(log.Has("Scene \"Nowhere\" cannot be loaded"));
}

}  // namespace
}  // namespace platform
