// The custom map file: the record written as compact JSON with its members in the file's order, read
// back whole, and a missing member read as zero. The reader's handling of bad files is in map_file_reader_test.cpp.
#include "world/map_save_file.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks MapSaveFile as a round trip. Each test but the last fills a record, turns it into text
// with Serialize and hands that text to Parse; the last starts from hand-written JSON. Parse
// returns an empty optional on failure and puts the reason in error, so the tests assert the
// result before they dereference it. Comparing the text of a second Serialize with the first
// covers the whole record without naming its members.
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
  // rfind with position 0 can match at the start alone, so a result of 0 means the text begins
  // with these members in this order.
  EXPECT_EQ(text.rfind("{\"FileName\":\"Fort\",\"sceneid\":5,\"blockSaves\":[{\"id\":3,\"materialId\":2,\"position\":", 0), 0u)
      << text;
  // The closing brace is part of the expected text, so SupportsSiege has to be the last member.
  // Floats keep a decimal point even when whole (4.0), while integers such as skybox have none.
  EXPECT_NE(text.find("\"spawnPoints\":[{\"x\":4.0,\"y\":1.0,\"z\":4.0}],\"sunRotation\":{\"x\":0.0,\"y\":0.0,\"z\":0.0},"
                      "\"skybox\":0,\"sunIntensity\":0.0,\"SunR\":0,\"SunG\":0,\"SunB\":0,\"SupportsSiege\":true}"),
            std::string::npos)
      << text;
  // 0.2f has to print as 0.2, not as the longer digits of its double value, 0.200000003.
  EXPECT_NE(text.find("\"scale\":{\"x\":1.0,\"y\":1.0,\"z\":0.2}"), std::string::npos) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);

  std::string error;
  const std::optional<MapSaveFile> read = MapSaveFile::Parse(text, "Fort.lwk", error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->Serialize(), text);
}

TEST(MapSaveFile, EveryFloatReadsBackAsTheSameFloat) {
  MapSaveFile file("Floats");
  // The list holds values with no exact decimal form, the largest finite float and the smallest
  // normal one. Halving that last one for z gives a subnormal, so those must survive too.
  for (const float value : {0.1f, 1.0f / 3.0f, -123.456f, 1e-7f, 9999.999f, 3.4028235e38f, 1.17549435e-38f}) {
    MapBlockSave block;
    block.rotation = Vector3D(platform::Vector3(value, -value, value * 0.5f));
    file.blockSaves.push_back(block);
  }
  std::string error;
  const std::optional<MapSaveFile> read = MapSaveFile::Parse(file.Serialize(), "Floats.lwk", error);
  ASSERT_TRUE(read) << error;
  ASSERT_EQ(read->blockSaves.size(), file.blockSaves.size());
  for (std::size_t i = 0; i < file.blockSaves.size(); ++i) {
    // Exact equality is intended: a tolerance would hide digits lost in the text.
    EXPECT_EQ(read->blockSaves[i].rotation.x, file.blockSaves[i].rotation.x);
    EXPECT_EQ(read->blockSaves[i].rotation.y, file.blockSaves[i].rotation.y);
    EXPECT_EQ(read->blockSaves[i].rotation.z, file.blockSaves[i].rotation.z);
  }
}

TEST(MapSaveFile, ANameThatIsNoUtf8AndANumberThatIsNoneStillGiveAReadableFile) {
  // 0xC3 opens a two-byte UTF-8 sequence, but the bracket after it cannot continue one. The quotes
  // in the name also need escaping in the JSON.
  MapSaveFile file("Fo\xC3(rt \"1\"");
  MapBlockSave block;
  // JSON has no way to write NaN as a number.
  block.position = Vector3D(platform::Vector3(std::numeric_limits<float>::quiet_NaN(), 1, 2));
  file.blockSaves.push_back(block);
  std::string error;
  const std::optional<MapSaveFile> read = MapSaveFile::Parse(file.Serialize(), "Fort.lwk", error);
  ASSERT_TRUE(read) << error << " in " << file.Serialize();
  // The stray byte alone becomes the replacement character; the bracket after it is kept.
  EXPECT_EQ(read->FileName, "Fo\uFFFD(rt \"1\"");
  ASSERT_EQ(read->blockSaves.size(), 1u);
  EXPECT_EQ(read->blockSaves[0].position.x, 0) << "written null, read as zero";
  EXPECT_EQ(read->blockSaves[0].position.z, 2);
}

TEST(MapSaveFile, AMissingMemberReadsAsZero) {
  std::string error;
  const std::optional<MapSaveFile> bare = MapSaveFile::Parse(R"({"sceneid": 2})", "bare.lwk", error);
  ASSERT_TRUE(bare) << error;
  EXPECT_EQ(bare->sceneid, 2);
  EXPECT_TRUE(bare->FileName.empty());
  EXPECT_TRUE(bare->blockSaves.empty());
  EXPECT_FALSE(bare->SupportsSiege);
}

}  // namespace
