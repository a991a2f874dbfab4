// The custom map file: the record written as compact JSON with its members in the file's order, read
// back whole, a missing member read as zero, and a text that is no map record refused with its reason.
#include "world/map_save_file.h"

#include <gtest/gtest.h>

namespace {

TEST(MapSaveFile, WritesTheMembersInTheFilesOrderAndReadsThemBack) {
  MapSaveFile file("Fort");
  file.sceneid = 5;
  MapBlockSave block;
  block.id = 3;
  block.materialId = 2;
  block.position = Vector3D(platform::Vector3(1.5f, 0, -2));
  block.rotation = Vector3D(platform::Vector3(0, 90, 0));
  block.scale = Vector3D(platform::Vector3(1, 1, 0.2f));
  file.blockSaves.push_back(block);
  file.spawnPoints.emplace_back(platform::Vector3(4, 1, 4));
  file.SupportsSiege = true;

  const std::string text = file.Serialize();
  EXPECT_EQ(text.rfind("{\"FileName\":\"Fort\",\"sceneid\":5,\"blockSaves\":[{\"id\":3,\"materialId\":2,\"position\":", 0), 0u)
      << text;
  EXPECT_NE(text.find("\"spawnPoints\":[{\"x\":4.0,\"y\":1.0,\"z\":4.0}],\"sunRotation\":{\"x\":0.0,\"y\":0.0,\"z\":0.0},"
                      "\"skybox\":0,\"sunIntensity\":0.0,\"SunR\":0,\"SunG\":0,\"SunB\":0,\"SupportsSiege\":true}"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"scale\":{\"x\":1.0,\"y\":1.0,\"z\":0.2}"), std::string::npos) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);

  std::string error;
  const std::optional<MapSaveFile> read = MapSaveFile::Parse(text, "Fort.lwk", error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->Serialize(), text);
}

TEST(MapSaveFile, AMissingMemberReadsAsZeroAndABadTextIsRefused) {
  std::string error;
  const std::optional<MapSaveFile> bare = MapSaveFile::Parse(R"({"sceneid": 2})", "bare.lwk", error);
  ASSERT_TRUE(bare) << error;
  EXPECT_EQ(bare->sceneid, 2);
  EXPECT_TRUE(bare->FileName.empty());
  EXPECT_TRUE(bare->blockSaves.empty());
  EXPECT_FALSE(bare->SupportsSiege);

  for (const char* bad : {"", "[1]", "12", "{\"sceneid\": \"two\"}", "{\"blockSaves\": {}}", "{\"blockSaves\": [7]}",
                          "{\"spawnPoints\": [{\"x\": true}]}", "{\"FileName\": "}) {
    error.clear();
    EXPECT_FALSE(MapSaveFile::Parse(bad, "bad.lwk", error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace
