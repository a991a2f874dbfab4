// The map file reader: nlohmann's event parser fills the record directly, so no JSON tree is built,
// nesting is stopped at the format's four levels before anything is kept, and a member of the wrong
// type reads as zero (an index as -1) in place of refusing the whole map.
#include "world/map_save_file.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// The deepest layout is the root object, the blockSaves list, a block, and its position, rotation
// or scale: four open containers.
constexpr int kMaxDepth = 4;
constexpr float kMaxPosition = 10000.0f;
constexpr float kMaxScale = 100.0f;

// What the innermost open container is in the map's layout.
enum class Role { Root, Blocks, Spawns, Block, Vector, Skip };

// An integer member: out of 32 bits or fractional numbers are not integers.
std::optional<std::int64_t> AsInteger(double value) {
  // 3.0 counts as the integer 3, while 1.5 is refused.
  if (!std::isfinite(value) || value != std::floor(value)) return std::nullopt;
  // Callers narrow the result to 32 bits, so the range is settled here: 2147483647 passes and
  // 2147483648 does not.
  if (value < -2147483648.0 || value > 2147483647.0) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

// A double that would round beyond the float range (from half a step past the largest float) becomes
// an infinity rather than an undefined conversion.
float ToFloat(double value) {
  // The largest float is 2^128 - 2^104 and the step there is 2^104, so half a step is 2^103. 1e39
  // lies past this limit and becomes an infinity.
  const double limit = static_cast<double>(std::numeric_limits<float>::max()) + std::ldexp(1.0, 103);
  if (std::fabs(value) >= limit) {
    const float infinity = std::numeric_limits<float>::infinity();
    return std::signbit(value) ? -infinity : infinity;
  }
  return static_cast<float>(value);
}

bool Finite(const Vector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Within(const Vector3D& v, float bound) {
  return std::fabs(v.x) <= bound && std::fabs(v.y) <= bound && std::fabs(v.z) <= bound;
}

// roles_ mirrors the containers now open, and an event is interpreted by its top entry together
// with key_. Root members go straight into file_, while a block or spawn point is gathered in
// block_ or spawn_ and judged only when its object closes. A handler that returns false stops the
// parse. The record and the list of notes are held by reference and must outlive this object.
class MapFileEvents : public nlohmann::json_sax<json> {
 public:
  MapFileEvents(MapSaveFile& file, std::vector<std::string>& dropped) : file_(file), dropped_(dropped) {}

  const std::string& Error() const { return error_; }

  bool null() override { return Scalar(std::nullopt); }
  bool boolean(bool value) override {
    if (Top() == Role::Root && key_ == "SupportsSiege") file_.SupportsSiege = value;
    return Scalar(std::nullopt);
  }
  // A double holds every 32-bit integer exactly; larger ones may round, but AsInteger refuses them
  // anyway.
  bool number_integer(number_integer_t value) override { return Scalar(static_cast<double>(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Scalar(static_cast<double>(value)); }
  bool number_float(number_float_t value, const string_t&) override { return Scalar(value); }
  bool string(string_t& value) override {
    if (Top() == Role::Root && key_ == "FileName") file_.FileName = value;
    return Scalar(std::nullopt);
  }
  bool binary(binary_t&) override { return Scalar(std::nullopt); }

  bool key(string_t& value) override {
    key_ = value;
    return true;
  }

  bool start_object(std::size_t) override {
    if (!Deeper()) return false;
    Role role = Role::Skip;
    switch (Top()) {
      case Role::Blocks:
        role = Role::Block;
        // Starting from defaults keeps a block that omits a member from inheriting the previous
        // block's value.
        block_ = MapBlockSave();
        break;
      case Role::Spawns:
        role = Role::Vector;
        spawn_ = Vector3D();
        vector_ = &spawn_;
        break;
      case Role::Block:
        // An unknown member gives null, and its object stays Skip so that nothing inside it is
        // stored.
        vector_ = BlockVector();
        if (vector_) role = Role::Vector;
        break;
      case Role::Root:
        if (key_ == "blockSaves" || key_ == "spawnPoints") return Refuse("\"" + key_ + "\" is not a list");
        if (key_ == "sunRotation") {
          file_.sunRotation = Vector3D();
          vector_ = &file_.sunRotation;
          role = Role::Vector;
        }
        break;
      default:
        break;
    }
    // With no container open, Top() reports Skip and the switch changes nothing, so the outermost
    // object gets its role here.
    if (roles_.empty()) role = Role::Root;
    roles_.push_back(role);
    return true;
  }

  bool end_object() override {
    const Role role = roles_.back();
    // Popped first so that Top() names the parent: a closing Vector is a spawn point only directly
    // under Spawns, not when it belongs to a block or the sun.
    roles_.pop_back();
    if (role == Role::Block) KeepBlock();
    if (role == Role::Vector && Top() == Role::Spawns) KeepSpawn();
    return true;
  }

  bool start_array(std::size_t) override {
    if (!Deeper()) return false;
    if (roles_.empty()) return Refuse("the text is not a map record (not a JSON object)");
    Role role = Role::Skip;
    if (Top() == Role::Root && key_ == "blockSaves") {
      // A repeated member starts the list over, so the last one counts.
      file_.blockSaves.clear();
      role = Role::Blocks;
    } else if (Top() == Role::Root && key_ == "spawnPoints") {
      file_.spawnPoints.clear();
      role = Role::Spawns;
    } else if (Top() == Role::Blocks || Top() == Role::Spawns) {
      // The inner list is still pushed as Skip, so its contents are ignored and [1] among the
      // blocks gives one note, not two.
      Drop(Top() == Role::Blocks ? "a block that is not an object" : "a spawn point that is not an object");
    }
    roles_.push_back(role);
    return true;
  }

  bool end_array() override {
    roles_.pop_back();
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
    if (error_.empty()) error_ = "byte " + std::to_string(position) + ": " + e.what();
    return false;
  }

 private:
  // An empty stack also reads as Skip, so code that must recognise the outermost value tests
  // roles_ itself.
  Role Top() const { return roles_.empty() ? Role::Skip : roles_.back(); }

  bool Deeper() {
    // Called before the push: with three containers open a fourth is let in, and with four open a
    // fifth is refused.
    if (static_cast<int>(roles_.size()) < kMaxDepth) return true;
    return Refuse("the text nests deeper than a map's " + std::to_string(kMaxDepth) + " levels");
  }

  bool Refuse(std::string reason) {
    error_ = std::move(reason);
    return false;
  }

  // A value that is not a container: where it lands depends on the open container and the key.
  bool Scalar(std::optional<double> number) {
    switch (Top()) {
      case Role::Skip:
        // A text such as 12 arrives with nothing open and is refused; inside an ignored container
        // the same value is passed over.
        if (roles_.empty()) return Refuse("the text is not a map record (not a JSON object)");
        return true;
      case Role::Root:
        return Root(number);
      case Role::Block:
        BlockMember(number);
        return true;
      case Role::Vector:
        VectorMember(number);
        return true;
      case Role::Blocks:
        Drop("a block that is not an object");
        return true;
      case Role::Spawns:
        Drop("a spawn point that is not an object");
        return true;
    }
    return true;
  }

  bool Root(std::optional<double> number) {
    // Strings, booleans and null reach this point as well as numbers, so "blockSaves": null
    // refuses the whole text.
    if (key_ == "blockSaves" || key_ == "spawnPoints") return Refuse("\"" + key_ + "\" is not a list");
    // -1 stands for "not an integer" where a member cannot be negative.
    const std::int64_t integer = number ? AsInteger(*number).value_or(-1) : -1;
    if (key_ == "FileName") {
      // A string was already stored by string() and arrives here without a number, so only a
      // number clears the name.
      if (number) file_.FileName.clear();
    } else if (key_ == "sceneid") {
      file_.sceneid = static_cast<std::int32_t>(number ? AsInteger(*number).value_or(0) : 0);
    } else if (key_ == "skybox") {
      file_.skybox = static_cast<std::int32_t>(number ? AsInteger(*number).value_or(0) : 0);
    } else if (key_ == "sunIntensity") {
      const float value = number ? ToFloat(*number) : 0.0f;
      // 1e39 leaves ToFloat as an infinity and is stored as 0.
      file_.sunIntensity = std::isfinite(value) ? value : 0.0f;
    } else if (key_ == "SunR" || key_ == "SunG" || key_ == "SunB") {
      // The range is checked before narrowing, so 300 becomes 0 instead of wrapping to 44.
      const std::uint8_t value = integer >= 0 && integer <= 255 ? static_cast<std::uint8_t>(integer) : 0;
      (key_ == "SunR" ? file_.SunR : key_ == "SunG" ? file_.SunG : file_.SunB) = value;
    } else if (key_ == "SupportsSiege" && number) {
      // boolean() has already stored a real flag and passes no number, so this clears the flag
      // only for a number such as 1.
      file_.SupportsSiege = false;
    }
    return true;
  }

  void BlockMember(std::optional<double> number) {
    // A string, boolean, null, fraction or out-of-range number gives -1. A member that is absent
    // or holds a container never gets here and keeps its default of 0.
    const std::int32_t index = static_cast<std::int32_t>(number ? AsInteger(*number).value_or(-1) : -1);
    if (key_ == "id") block_.id = index;
    if (key_ == "materialId") block_.materialId = index;
  }

  void VectorMember(std::optional<double> number) {
    if (!vector_) return;
    float* slot = key_ == "x" ? &vector_->x : key_ == "y" ? &vector_->y : key_ == "z" ? &vector_->z : nullptr;
    // An infinity is stored as it is; for a block or spawn point, KeepBlock or KeepSpawn drops the
    // record once its object closes.
    if (slot) *slot = number ? ToFloat(*number) : 0.0f;
  }

  Vector3D* BlockVector() {
    if (key_ == "position") return &block_.position;
    if (key_ == "rotation") return &block_.rotation;
    if (key_ == "scale") return &block_.scale;
    return nullptr;
  }

  void KeepBlock() {
    const MapBlockSave& b = block_;
    // Taken before this block is added or counted as dropped, so numbering starts at zero: after
    // one kept block and no dropped ones, the next is block 1.
    const int index = static_cast<int>(file_.blockSaves.size() + droppedBlocks_);
    // Finiteness is tested first so that the note names the real cause, as an infinity would fail
    // the bounds too. Rotation has no other limit: 1e30 is kept.
    if (!Finite(b.position) || !Finite(b.rotation) || !Finite(b.scale)) {
      DropBlock(index, "a number beyond a 32-bit float");
    } else if (!Within(b.position, kMaxPosition)) {
      DropBlock(index, "a position beyond 10000 m");
    } else if (!Within(b.scale, kMaxScale)) {
      DropBlock(index, "a scale beyond 100");
    } else {
      file_.blockSaves.push_back(b);
    }
  }

  void KeepSpawn() {
    if (!Finite(spawn_)) {
      Drop("a spawn point with a number beyond a 32-bit float");
    } else if (!Within(spawn_, kMaxPosition)) {
      Drop("a spawn point beyond 10000 m");
    } else {
      file_.spawnPoints.push_back(spawn_);
    }
  }

  void DropBlock(int index, const std::string& why) {
    ++droppedBlocks_;
    Drop("block " + std::to_string(index) + " (id " + std::to_string(block_.id) + ") has " + why);
  }

  void Drop(std::string what) { dropped_.push_back(std::move(what)); }

  MapSaveFile& file_;
  std::vector<std::string>& dropped_;
  std::vector<Role> roles_;
  std::string key_;
  std::string error_;
  MapBlockSave block_;
  Vector3D spawn_;
  // Where x, y and z are written while a Vector is open: inside block_, spawn_ or the record's
  // sunRotation. It owns nothing.
  Vector3D* vector_ = nullptr;
  int droppedBlocks_ = 0;
};

}  // namespace

// Fills a local record and returns it only when the whole text was accepted, so a refusal never
// hands out a partly read map. `error` is left alone on success, and `dropped` on refusal.
std::optional<MapSaveFile> MapSaveFile::Parse(std::string_view text, std::string_view sourceName, std::string& error,
                                              std::vector<std::string>* dropped) {
  MapSaveFile file;
  std::vector<std::string> skipped;
  MapFileEvents events(file, skipped);
  // The final true makes the parser demand the end of the text after the value, so "{} x" is
  // refused.
  const bool read = json::sax_parse(text.begin(), text.end(), &events, json::input_format_t::json, true);
  if (!read || !events.Error().empty()) {
    error = std::string(sourceName) + ": " + (events.Error().empty() ? "not a map record" : events.Error());
    return std::nullopt;
  }
  if (dropped) *dropped = std::move(skipped);
  return file;
}
