// The component registry: each component type registers its name and serialisable fields once,
// so content files can create it and Instantiate can copy it.
//
//   registry.Component<FixedJoystick>("FixedJoystick").Base<Joystick>()
//       .Field("HandleRange", &FixedJoystick::HandleRange);
// or, with the field names taken from the members:
//   RUBBLE_COMPONENT(registry, Joystick, HandleRange, DeadZone, SnapX, SnapY);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/math.h"
#include "platform/object/field_codec.h"

namespace platform {

class Component;
class GameObject;
class Transform;
class World;

// Type-erased access to one member. The void pointers must address an object of the type the field
// was registered for, because the stored lambdas cast them straight back to it.
struct FieldInfo {
  std::string name;
  std::function<bool(void* object, const nlohmann::json& value, LoadContext& context)> read;
  // The map lets a codec swap a handle into the original tree for the matching one in the copy.
  std::function<void(void* destination, const void* source, CloneMap& map)> copy;
};

struct TypeInfo {
  std::string name;
  // std::type_index has no default constructor, so void fills the place until Add sets the real
  // type.
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;  // empty for plain records
  std::vector<FieldInfo> fields;
  // Compares names exactly and in order of registration, so the first of two fields with the same
  // name wins. Null when none matches.
  const FieldInfo* FindField(std::string_view fieldName) const;
};

// Appends to a registry entry it holds by reference; each call returns the builder so calls can be
// chained. Field order is the call order, with Base adding its fields at the point where it is
// called.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // Owner is deduced apart from T because a pointer to an inherited member has the base's type: if
  // Joystick declares DeadZone, &FixedJoystick::DeadZone is a Joystick member pointer.
  template <class F, class Owner>
  TypeBuilder& Field(std::string name, F Owner::*member) {
    static_assert(std::is_base_of_v<Owner, T>);
    info_.fields.push_back(FieldInfo{
        std::move(name),
        [member](void* object, const nlohmann::json& value, LoadContext& context) {
          return FieldCodec<F>::Read(static_cast<T*>(object)->*member, value, context);
        },
        [member](void* destination, const void* source, CloneMap& map) {
          // Both sides are cast to the same T, so source and destination must be of the same
          // registered type.
          FieldCodec<F>::Copy(static_cast<T*>(destination)->*member, static_cast<const T*>(source)->*member, map);
        }});
    return *this;
  }
  // Takes over the fields a registered base type declared.
  template <class B>
  TypeBuilder& Base();

 private:
  TypeInfo& info_;
};

// Owns the type entries and finds them by name or by C++ type. Lookups return plain pointers into
// the registry, or null for something unregistered.
class TypeRegistry {
 public:
  static TypeRegistry& Instance();

  template <class T>
  TypeBuilder<T> Component(std::string name) {
    TypeInfo& info = Add(std::move(name), typeid(T));
    // The member function Component hides the class of that name in this scope, hence the
    // platform:: prefix. Setting create is what sets a component apart from a Record, and CopyTree
    // skips types without it.
    info.create = [] { return std::unique_ptr<platform::Component>(new T()); };
    return TypeBuilder<T>(info);
  }
  // A plain record used as a field value (a row of a table, a wire record).
  template <class T>
  TypeBuilder<T> Record(std::string name) {
    return TypeBuilder<T>(Add(std::move(name), typeid(T)));
  }
  // Registering the same enum again replaces its names.
  template <class E>
  void Enum(std::vector<std::string> names) {
    enumNames_[std::type_index(typeid(E))] = std::move(names);
  }

  const TypeInfo* Find(std::string_view name) const;
  // Matches the exact type only; a derived type is not found through its registered base.
  const TypeInfo* Find(std::type_index type) const;
  const std::vector<std::string>* EnumNames(std::type_index type) const;

  // Copies an object, its children and their registered components; see World::Instantiate.
  GameObject& Clone(World& world, const GameObject& original, Transform* parent);
  GameObject& Clone(World& world, const GameObject& original, Transform* parent, Vector3 position,
                    Quaternion rotation);

 private:
  // Returns the entry for the type with an empty field list, whether it is new or registered
  // before.
  TypeInfo& Add(std::string name, std::type_index type);
  // The copy, built but not yet woken.
  GameObject& Build(World& world, const GameObject& original, Transform* parent);

  // Held by pointer so entries keep their address as the vector grows; both maps and any live
  // TypeBuilder refer to them.
  std::vector<std::unique_ptr<TypeInfo>> types_;
  // Names should be unique per type: a later type takes over the name, and CopyTree asks for
  // components by name.
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
  std::unordered_map<std::type_index, std::vector<std::string>> enumNames_;
};

// Copies the base's fields as they stand at this moment, so B must be registered first. An
// unregistered B adds nothing and reports nothing, and registering B again later does not change
// T's copies.
template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
  static_assert(std::is_base_of_v<B, T>);
  if (const TypeInfo* base = TypeRegistry::Instance().Find(std::type_index(typeid(B)))) {
    for (const FieldInfo& f : base->fields) {
      // The base's accessors take a B*; adjust the pointer for it.
      info_.fields.push_back(FieldInfo{
          f.name,
          [read = f.read](void* object, const nlohmann::json& value, LoadContext& context) {
            return read(static_cast<B*>(static_cast<T*>(object)), value, context);
          },
          [copy = f.copy](void* destination, const void* source, CloneMap& map) {
            copy(static_cast<B*>(static_cast<T*>(destination)), static_cast<const B*>(static_cast<const T*>(source)),
                 map);
          }});
    }
  }
  return *this;
}

}  // namespace platform

// The member's spelling becomes the field name, so renaming a member also renames its key in
// content files.
#define RUBBLE_FIELD_(Type, member) .Field(#member, &Type::member)
#define RUBBLE_FE_1(T, m) RUBBLE_FIELD_(T, m)
// Handles one member and passes the rest to the next lower macro. Each count needs its own macro
// because a macro cannot expand itself: (T, a, b) becomes .Field("a", &T::a) .Field("b", &T::b).
#define RUBBLE_FE_2(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_1(T, __VA_ARGS__)
#define RUBBLE_FE_3(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_2(T, __VA_ARGS__)
#define RUBBLE_FE_4(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_3(T, __VA_ARGS__)
#define RUBBLE_FE_5(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_4(T, __VA_ARGS__)
#define RUBBLE_FE_6(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_5(T, __VA_ARGS__)
#define RUBBLE_FE_7(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_6(T, __VA_ARGS__)
#define RUBBLE_FE_8(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_7(T, __VA_ARGS__)
#define RUBBLE_FE_9(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_8(T, __VA_ARGS__)
#define RUBBLE_FE_10(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_9(T, __VA_ARGS__)
#define RUBBLE_FE_11(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_10(T, __VA_ARGS__)
#define RUBBLE_FE_12(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_11(T, __VA_ARGS__)
#define RUBBLE_FE_13(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_12(T, __VA_ARGS__)
#define RUBBLE_FE_14(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_13(T, __VA_ARGS__)
#define RUBBLE_FE_15(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_14(T, __VA_ARGS__)
#define RUBBLE_FE_16(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_15(T, __VA_ARGS__)
#define RUBBLE_FE_17(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_16(T, __VA_ARGS__)
#define RUBBLE_FE_18(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_17(T, __VA_ARGS__)
#define RUBBLE_FE_19(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_18(T, __VA_ARGS__)
#define RUBBLE_FE_20(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_19(T, __VA_ARGS__)
#define RUBBLE_FE_21(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_20(T, __VA_ARGS__)
#define RUBBLE_FE_22(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_21(T, __VA_ARGS__)
#define RUBBLE_FE_23(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_22(T, __VA_ARGS__)
#define RUBBLE_FE_24(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_23(T, __VA_ARGS__)
#define RUBBLE_FE_25(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_24(T, __VA_ARGS__)
#define RUBBLE_FE_26(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_25(T, __VA_ARGS__)
#define RUBBLE_FE_27(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_26(T, __VA_ARGS__)
#define RUBBLE_FE_28(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_27(T, __VA_ARGS__)
#define RUBBLE_FE_29(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_28(T, __VA_ARGS__)
// Raising the limit takes another macro here, one more numbered parameter in RUBBLE_FE_PICK_ and
// one more name at the front of the list in RUBBLE_FIELDS_.
#define RUBBLE_FE_30(T, m, ...) RUBBLE_FIELD_(T, m) RUBBLE_FE_29(T, __VA_ARGS__)
// Expands to its 31st argument, whatever the first 30 are.
#define RUBBLE_FE_PICK_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, \
                        _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, NAME, ...)                                 \
  NAME
// The members push the descending list to the right, so the 31st argument is the macro for their
// count. With two members they fill _1 and _2, and the 29th name, RUBBLE_FE_2, lands on NAME. At
// least one member is needed, since an empty list still selects RUBBLE_FE_1.
#define RUBBLE_FIELDS_(T, ...)                                                                                      \
  RUBBLE_FE_PICK_(__VA_ARGS__, RUBBLE_FE_30, RUBBLE_FE_29, RUBBLE_FE_28, RUBBLE_FE_27, RUBBLE_FE_26, RUBBLE_FE_25,  \
                  RUBBLE_FE_24, RUBBLE_FE_23, RUBBLE_FE_22, RUBBLE_FE_21, RUBBLE_FE_20, RUBBLE_FE_19, RUBBLE_FE_18, \
                  RUBBLE_FE_17, RUBBLE_FE_16, RUBBLE_FE_15, RUBBLE_FE_14, RUBBLE_FE_13, RUBBLE_FE_12, RUBBLE_FE_11, \
                  RUBBLE_FE_10, RUBBLE_FE_9, RUBBLE_FE_8, RUBBLE_FE_7, RUBBLE_FE_6, RUBBLE_FE_5, RUBBLE_FE_4,       \
                  RUBBLE_FE_3, RUBBLE_FE_2, RUBBLE_FE_1)(T, __VA_ARGS__)

// Registers a component with the named members as its fields (up to 30; chain .Field for more).
#define RUBBLE_COMPONENT(registry, Type, ...) (registry).Component<Type>(#Type) RUBBLE_FIELDS_(Type, __VA_ARGS__)
// Registers a plain record with the named members as its fields.
#define RUBBLE_RECORD(registry, Type, ...) (registry).Record<Type>(#Type) RUBBLE_FIELDS_(Type, __VA_ARGS__)
