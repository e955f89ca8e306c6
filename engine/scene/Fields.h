#pragma once
// Field lists: how the data files, the developer console and the tests read and write
// the editor fields of components and plain records. Each type describes its fields
// once, in a static Reflect function:
//
//   static void Reflect(salto::FieldBuilder<salto::Component>& f) {
//     f.Add("_speedJump", &JumpObstacle::_speedJump);
//     f.Add("_source", &JumpObstacle::_source);   // a reference: a path in the scene
//   }
//
// Values travel as JSON. References to scene objects and components are written as
// paths and resolved by the ReadContext after every object of a scene or prefab exists.

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Result.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/scene/Asset.h"
#include "engine/core/Text.h"

namespace salto {

using Json = nlohmann::ordered_json;

class Component;
class SceneObject;
class Transform;

/// Rough kind of a field, for the console and tools.
enum class FieldKind : std::uint8_t {
  Bool, Int, Float, Double, String, Vec2, Vec3, Vec4, Color, Quat, Enum, Reference, Asset, List, Record, Other
};

/// Resolves a reference once its target exists: given the object the path names and
/// the component type written after ':' (empty when none), stores the target.
using ReferenceAssign = std::function<Status(SceneObject* object, std::string_view componentName)>;

/// What the field readers need from the loader.
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  /// Remembers a reference to resolve after every object exists. `path` is the text
  /// from the file; an empty path is never passed (null means "no reference").
  virtual void DeferReference(const std::string& path, ReferenceAssign assign) = 0;
  /// Loads (or finds in the process-wide cache) the asset at `path`.
  virtual Result<std::shared_ptr<Asset>> LoadAsset(const AssetType& type, const std::string& path) = 0;

  /// The file being read, for error messages.
  std::string file;
  /// JSON pointer of the value being read (maintained by the readers).
  std::string place;

  /// An Error at the current place.
  Error Fail(std::string message) const { return Error{file, place, std::move(message)}; }
};

/// Maps references of an original object tree to their copies while cloning.
class CopyContext {
 public:
  virtual ~CopyContext() = default;
  /// The copy of an original object or component, or nullptr when it lies outside the
  /// tree being copied (such references keep pointing at the original target).
  virtual Object* Map(const Object* original) const = 0;
};

/// One field: its name, kind, and type-erased readers and writers. `self` points at
/// the root type of the list (Component for components, the record type for records).
struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Other;
  std::function<Status(void* self, const Json& value, ReadContext& ctx)> read;
  std::function<Json(const void* self)> write;
  std::function<void(void* dst, const void* src, const CopyContext& ctx)> copy;
};

/// The fields of one type, base classes' first, in declaration order.
class FieldList {
 public:
  const std::vector<FieldInfo>& All() const { return _fields; }
  /// The field of that name, or nullptr.
  const FieldInfo* Find(std::string_view name) const;
  void Append(FieldInfo field);


 private:
  std::vector<FieldInfo> _fields;
};

// ---------------------------------------------------------------------------------
// Value codecs. Specialise FieldCodec<T> to give a new value type a file form.

template <typename T, typename Enable = void>
struct FieldCodec;

/// Names of an enum's members for the files; specialise EnumNames<T>::Get().
template <typename T>
struct EnumNames;

template <typename T>
struct EnumEntry {
  T value;
  std::string_view name;
};

namespace detail {
std::string DescribeJson(const Json& value);
Status ReadFloatNumber(const Json& value, double& out, ReadContext& ctx);
std::string AppendPlace(const std::string& place, std::string_view key);
std::string AppendPlace(const std::string& place, std::size_t index);

/// Sets ctx.place to a child place for the lifetime of the object.
class PlaceScope {
 public:
  PlaceScope(ReadContext& ctx, std::string place) : _ctx(ctx), _saved(std::move(ctx.place)) { _ctx.place = std::move(place); }
  ~PlaceScope() { _ctx.place = std::move(_saved); }
  PlaceScope(const PlaceScope&) = delete;
  PlaceScope& operator=(const PlaceScope&) = delete;

 private:
  ReadContext& _ctx;
  std::string _saved;
};
}  // namespace detail

template <>
struct FieldCodec<bool> {
  static constexpr FieldKind kKind = FieldKind::Bool;
  static Status Read(const Json& j, bool& out, ReadContext& ctx) {
    if (!j.is_boolean()) return ctx.Fail("expected true or false, got " + detail::DescribeJson(j));
    out = j.get<bool>();
    return {};
  }
  static Json Write(const bool& v) { return v; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr FieldKind kKind = FieldKind::Int;
  static Status Read(const Json& j, T& out, ReadContext& ctx) {
    if (j.is_number_integer()) {
      if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return ctx.Fail("integer out of range");
        out = static_cast<T>(v);
        return {};
      }
      const auto v = j.get<std::int64_t>();
      if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
        return ctx.Fail("integer out of range");
      }
      out = static_cast<T>(v);
      return {};
    }
    return ctx.Fail("expected an integer, got " + detail::DescribeJson(j));
  }
  static Json Write(const T& v) { return v; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static constexpr FieldKind kKind = std::is_same_v<T, float> ? FieldKind::Float : FieldKind::Double;
  static Status Read(const Json& j, T& out, ReadContext& ctx) {
    double v = 0;
    if (Status s = detail::ReadFloatNumber(j, v, ctx); !s) return s;
    if constexpr (std::is_same_v<T, float>) {
      if (std::abs(v) > static_cast<double>(std::numeric_limits<float>::max())) return ctx.Fail("number out of range");
    }
    out = static_cast<T>(v);
    return {};
  }
  static Json Write(const T& v) { return v; }
};

template <>
struct FieldCodec<std::string> {
  static constexpr FieldKind kKind = FieldKind::String;
  static Status Read(const Json& j, std::string& out, ReadContext& ctx) {
    if (!j.is_string()) return ctx.Fail("expected a text, got " + detail::DescribeJson(j));
    out = j.get<std::string>();
    return {};
  }
  static Json Write(const std::string& v) { return v; }
};

namespace detail {
template <int N>
Status ReadFloats(const Json& j, float* out, ReadContext& ctx, const char* what) {
  if (!j.is_array() || j.size() != N) return ctx.Fail(std::string("expected ") + what + ", got " + DescribeJson(j));
  for (int i = 0; i < N; ++i) {
    PlaceScope scope(ctx, AppendPlace(ctx.place, static_cast<std::size_t>(i)));
    double v = 0;
    if (Status s = ReadFloatNumber(j[static_cast<std::size_t>(i)], v, ctx); !s) return s;
    // A finite double beyond the float range would become an infinite position or scale.
    if (std::abs(v) > static_cast<double>(std::numeric_limits<float>::max())) return ctx.Fail("number out of range");
    out[i] = static_cast<float>(v);
  }
  return {};
}
}  // namespace detail

template <>
struct FieldCodec<Vec2> {
  static constexpr FieldKind kKind = FieldKind::Vec2;
  static Status Read(const Json& j, Vec2& out, ReadContext& ctx) {
    return detail::ReadFloats<2>(j, &out.x, ctx, "an array of 2 numbers");
  }
  static Json Write(const Vec2& v) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldCodec<Vec3> {
  static constexpr FieldKind kKind = FieldKind::Vec3;
  static Status Read(const Json& j, Vec3& out, ReadContext& ctx) {
    return detail::ReadFloats<3>(j, &out.x, ctx, "an array of 3 numbers");
  }
  static Json Write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldCodec<Vec4> {
  static constexpr FieldKind kKind = FieldKind::Vec4;
  static Status Read(const Json& j, Vec4& out, ReadContext& ctx) {
    return detail::ReadFloats<4>(j, &out.x, ctx, "an array of 4 numbers");
  }
  static Json Write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};

/// Colours: [r, g, b, a] in 0…1, [r, g, b] (alpha 1), or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
  static constexpr FieldKind kKind = FieldKind::Color;
  static Status Read(const Json& j, Color& out, ReadContext& ctx);
  static Json Write(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
};

/// Rotations are written as Euler angles in degrees [x, y, z].
template <>
struct FieldCodec<Quat> {
  static constexpr FieldKind kKind = FieldKind::Quat;
  static Status Read(const Json& j, Quat& out, ReadContext& ctx) {
    Vec3 euler;
    if (Status s = detail::ReadFloats<3>(j, &euler.x, ctx, "Euler angles in degrees [x, y, z]"); !s) return s;
    out = math::Euler(euler);
    return {};
  }
  static Json Write(const Quat& q) { return FieldCodec<Vec3>::Write(math::ToEuler(q)); }
};

template <typename T>
concept HasEnumNames = requires { EnumNames<T>::Get(); };

/// Enums: a member name or its integer value.
template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static constexpr FieldKind kKind = FieldKind::Enum;
  static Status Read(const Json& j, T& out, ReadContext& ctx) {
    using U = std::underlying_type_t<T>;
    if (j.is_number_integer()) {
      U raw{};
      if (Status s = FieldCodec<U>::Read(j, raw, ctx); !s) return s;
      out = static_cast<T>(raw);
      return {};
    }
    if constexpr (HasEnumNames<T>) {
      if (j.is_string()) {
        const std::string name = j.get<std::string>();
        std::string known;
        for (const auto& entry : EnumNames<T>::Get()) {
          if (entry.name == name) {
            out = entry.value;
            return {};
          }
          known += (known.empty() ? "" : ", ") + std::string(entry.name);
        }
        return ctx.Fail("unknown member \"" + Excerpt(name) + "\"; expected one of " + known);
      }
    }
    return ctx.Fail("expected an enum member name or integer, got " + detail::DescribeJson(j));
  }
  static Json Write(const T& v) {
    if constexpr (HasEnumNames<T>) {
      for (const auto& entry : EnumNames<T>::Get()) {
        if (entry.value == v) return std::string(entry.name);
      }
    }
    return static_cast<std::underlying_type_t<T>>(v);
  }
};

// References ------------------------------------------------------------------------

namespace detail {
// Out-of-line helpers for the reference codec, so that a file declaring a reference field
// needs no more than this header (the scene object's definition lives in the .cpp).
ObjectId ObjectIdOf(SceneObject* object);
ObjectId TransformIdOf(SceneObject* object);
std::vector<Component*> ComponentsOf(SceneObject* object);
const std::string& ComponentTypeName(const Component* component);
std::string ObjectPathOf(SceneObject* object);
/// The path written for a reference to the object or component with this id ("" if dead).
std::string ReferencePath(ObjectId id, bool isComponent, bool withType);

/// Finds the target of kind T on an object: the object itself, its transform, or the
/// first component of kind T (of the named type when one is given).
template <typename T>
Status AssignReference(SceneObject* object, std::string_view componentName, Handle<T>& out,
                       const std::string& place, const std::string& file) {
  auto fail = [&](std::string message) { return Error{file, place, std::move(message)}; };
  if constexpr (std::is_same_v<T, SceneObject>) {
    if (!componentName.empty()) return fail("expected a path to an object, not to a component");
    out = Handle<T>::FromId(ObjectIdOf(object));
    return {};
  } else if constexpr (std::is_same_v<T, Transform>) {
    out = Handle<T>::FromId(TransformIdOf(object));
    return {};
  } else {
    for (Component* c : ComponentsOf(object)) {
      if (!componentName.empty() && ComponentTypeName(c) != componentName) continue;
      if (T* match = dynamic_cast<T*>(c)) {
        out = Handle<T>(match);
        return {};
      }
      if (!componentName.empty()) {
        return fail("the component " + std::string(componentName) + " on " + ObjectPathOf(object) +
                    " is not of the kind this field holds");
      }
    }
    if (!componentName.empty()) {
      return fail("the object " + ObjectPathOf(object) + " has no component " + std::string(componentName));
    }
    return fail("the object " + ObjectPathOf(object) + " has no component of the kind this field holds");
  }
}
}  // namespace detail

/// References: a path to a scene object ("/Level/Ramp2", "./Trigger", "..") with an
/// optional component type (":BoxCollider"); null for none.
template <typename T>
struct FieldCodec<Handle<T>> {
  static constexpr FieldKind kKind = FieldKind::Reference;
  static Status Read(const Json& j, Handle<T>& out, ReadContext& ctx) {
    if (j.is_null()) {
      out.Reset();
      return {};
    }
    if (!j.is_string() || j.get<std::string>().empty()) {
      return ctx.Fail("expected a path to an object or null, got " + detail::DescribeJson(j));
    }
    Handle<T>* target = &out;
    const std::string place = ctx.place;
    const std::string file = ctx.file;
    ctx.DeferReference(j.get<std::string>(), [target, place, file](SceneObject* object, std::string_view component) {
      return detail::AssignReference<T>(object, component, *target, place, file);
    });
    return {};
  }
  static Json Write(const Handle<T>& h) {
    if (Object::Find(h.Id()) == nullptr) return nullptr;
    constexpr bool isObject = std::is_same_v<T, SceneObject>;
    constexpr bool isTransform = std::is_same_v<T, Transform>;
    return detail::ReferencePath(h.Id(), !isObject, !isObject && !isTransform);
  }
  static void Copy(Handle<T>& dst, const Handle<T>& src, const CopyContext& ctx) {
    Object* target = Object::Find(src.Id());
    if (target == nullptr) {
      dst.Reset();
      return;
    }
    // A copy is of the same type as its original, so the id stays a T's.
    Object* mapped = ctx.Map(target);
    dst = mapped != nullptr ? Handle<T>::FromId(mapped->Id()) : src;
  }
};

// Assets --------------------------------------------------------------------------

template <typename T>
concept IsAssetType = std::is_base_of_v<Asset, T> && requires { T::StaticAssetType(); };

/// Shared assets: the asset's path relative to the assets folder, or null.
template <typename T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<IsAssetType<std::remove_const_t<T>>>> {
  static constexpr FieldKind kKind = FieldKind::Asset;
  using Plain = std::remove_const_t<T>;
  static Status Read(const Json& j, std::shared_ptr<T>& out, ReadContext& ctx) {
    if (j.is_null()) {
      out.reset();
      return {};
    }
    if (!j.is_string()) return ctx.Fail("expected an asset path or null, got " + detail::DescribeJson(j));
    Result<std::shared_ptr<Asset>> loaded = ctx.LoadAsset(Plain::StaticAssetType(), j.get<std::string>());
    if (!loaded) return loaded.GetError();
    out = std::dynamic_pointer_cast<Plain>(loaded.Value());
    if (!out) return ctx.Fail("the asset \"" + Excerpt(j.get<std::string>()) + "\" is not a " + Plain::StaticAssetType().name);
    return {};
  }
  static Json Write(const std::shared_ptr<T>& a) { return a ? Json(a->AssetPath()) : Json(nullptr); }
};

// Records ---------------------------------------------------------------------------

template <typename Root>
class FieldBuilder;

template <typename T>
concept IsRecord = requires(FieldBuilder<T>& b) { T::Reflect(b); } && !std::is_base_of_v<Component, T>;

/// The field list of a plain record type, made once.
template <typename T>
const FieldList& RecordFields();

/// Plain records (nested editor data such as a row of a table): a JSON object of fields.
template <typename T>
struct FieldCodec<T, std::enable_if_t<IsRecord<T>>> {
  static constexpr FieldKind kKind = FieldKind::Record;
  static Status Read(const Json& j, T& out, ReadContext& ctx);
  static Json Write(const T& v);
  static void Copy(T& dst, const T& src, const CopyContext& ctx) {
    for (const FieldInfo& f : RecordFields<T>().All()) f.copy(&dst, &src, ctx);
  }
};

// Polymorphic lists -------------------------------------------------------------------

/// Registry of the concrete classes of an interface that scene files may name, for lists
/// of interface-typed entries. Specialise nothing: call PolymorphicTypes<I>::Register<C>().
template <typename I>
class PolymorphicTypes {
 public:
  struct Entry {
    std::string name;
    std::function<std::unique_ptr<I>()> create;
    FieldList fields;
    const std::type_info* typeInfo = nullptr;
  };

  /// Makes class C nameable in files as `name`. C must derive from I and have a static
  /// Reflect(FieldBuilder<I>&) (or none, for a class without fields).
  template <typename C>
  static void Register(std::string name);
  static const Entry* Find(std::string_view name) {
    for (const Entry& e : Entries()) {
      if (e.name == name) return &e;
    }
    return nullptr;
  }
  static const Entry* FindByType(const std::type_info& type) {
    for (const Entry& e : Entries()) {
      if (*e.typeInfo == type) return &e;
    }
    return nullptr;
  }
  static std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
  }
};

template <typename I>
concept HasPolymorphicTypes = std::is_polymorphic_v<I> && std::has_virtual_destructor_v<I>;

/// Lists of interface-typed entries: [{"TypeName": {fields}}, ...] in order.
template <typename I>
struct FieldCodec<std::vector<std::unique_ptr<I>>, std::enable_if_t<HasPolymorphicTypes<I>>> {
  static constexpr FieldKind kKind = FieldKind::List;
  static Status Read(const Json& j, std::vector<std::unique_ptr<I>>& out, ReadContext& ctx);
  static Json Write(const std::vector<std::unique_ptr<I>>& v);
  static void Copy(std::vector<std::unique_ptr<I>>& dst, const std::vector<std::unique_ptr<I>>& src,
                   const CopyContext& ctx);
};

// Lists ---------------------------------------------------------------------------------

template <typename T>
concept HasFieldCodec = requires { FieldCodec<T>::kKind; };

namespace detail {
template <typename T>
void CopyValue(T& dst, const T& src, const CopyContext& ctx) {
  if constexpr (requires { FieldCodec<T>::Copy(dst, src, ctx); }) {
    FieldCodec<T>::Copy(dst, src, ctx);
  } else {
    dst = src;
  }
}
}  // namespace detail

template <typename T>
struct FieldCodec<std::vector<T>, std::enable_if_t<HasFieldCodec<T>>> {
  static constexpr FieldKind kKind = FieldKind::List;
  static Status Read(const Json& j, std::vector<T>& out, ReadContext& ctx) {
    if (!j.is_array()) return ctx.Fail("expected an array, got " + detail::DescribeJson(j));
    // Elements are read in place: deferred references keep pointers to them, so the
    // vector must not reallocate after this.
    out.clear();
    out.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      detail::PlaceScope scope(ctx, detail::AppendPlace(ctx.place, i));
      if (Status s = FieldCodec<T>::Read(j[i], out[i], ctx); !s) return s;
    }
    return {};
  }
  static Json Write(const std::vector<T>& v) {
    Json array = Json::array();
    for (const T& item : v) array.push_back(FieldCodec<T>::Write(item));
    return array;
  }
  static void Copy(std::vector<T>& dst, const std::vector<T>& src, const CopyContext& ctx) {
    dst.resize(src.size());
    for (std::size_t i = 0; i < src.size(); ++i) detail::CopyValue(dst[i], src[i], ctx);
  }
};

// Bounds ---------------------------------------------------------------------------------

/// The values a number field accepts, both ends included. A number from a file that
/// becomes a size, a count or a loop bound (segments, a duration that is sampled, a
/// particle count) gets one, so that no file can make the game allocate or loop without
/// limit; a value outside is an error at the field's place.
struct Range {
  double min;
  double max;
};

/// The most entries a list field, or bytes a text field, accepts.
struct MaxCount {
  std::size_t count;
};

/// Longest text a displayed text field (a label, a world text) reads from a file.
inline constexpr std::size_t kMaxTextBytes = 4096;

namespace detail {
std::string OutOfRange(const Range& range, double value);
std::string TooMany(std::size_t max, const Json& value);
}  // namespace detail

// The builder that Reflect functions receive --------------------------------------------

/// Adds fields to a list whose `self` pointers point at Root.
template <typename Root>
class FieldBuilder {
 public:
  explicit FieldBuilder(FieldList& list) : _list(list) {}

  /// A number field whose values must lie in `range`; the field keeps its value when a
  /// read is refused.
  template <typename Class, typename M>
    requires((std::is_base_of_v<Root, Class> || std::is_same_v<Root, Class>) && std::is_arithmetic_v<M> &&
             !std::is_same_v<M, bool>)
  FieldBuilder& Add(std::string name, M Class::*member, Range range) {
    FieldInfo info = MakeInfo(std::move(name), member);
    info.read = [member, range](void* self, const Json& value, ReadContext& ctx) -> Status {
      M read{};
      if (Status s = FieldCodec<M>::Read(value, read, ctx); !s) return s;
      const auto number = static_cast<double>(read);
      if (!(number >= range.min && number <= range.max)) return ctx.Fail(detail::OutOfRange(range, number));
      Cast<Class>(self)->*member = read;
      return {};
    };
    _list.Append(std::move(info));
    return *this;
  }

  /// A list (or text) field of at most `max` entries (bytes), refused before any is read.
  template <typename Class, typename M>
    requires((std::is_base_of_v<Root, Class> || std::is_same_v<Root, Class>) &&
             requires(const M& m) { m.size(); })
  FieldBuilder& Add(std::string name, M Class::*member, MaxCount max) {
    FieldInfo info = MakeInfo(std::move(name), member);
    info.read = [member, max](void* self, const Json& value, ReadContext& ctx) -> Status {
      const std::size_t size = value.is_string() ? value.get_ref<const std::string&>().size()
                               : value.is_array() ? value.size()
                                                  : 0;
      if (size > max.count) return ctx.Fail(detail::TooMany(max.count, value));
      return FieldCodec<M>::Read(value, Cast<Class>(self)->*member, ctx);
    };
    _list.Append(std::move(info));
    return *this;
  }

  /// Adds a field stored in a data member of Root or of a class derived from Root.
  template <typename Class, typename M>
    requires(std::is_base_of_v<Root, Class> || std::is_same_v<Root, Class>)
  FieldBuilder& Add(std::string name, M Class::*member) {
    _list.Append(MakeInfo(std::move(name), member));
    return *this;
  }

 private:
  template <typename Class, typename M>
  static FieldInfo MakeInfo(std::string name, M Class::*member) {
    static_assert(HasFieldCodec<M>, "no FieldCodec for this field's type");
    FieldInfo info;
    info.name = std::move(name);
    info.kind = FieldCodec<M>::kKind;
    info.read = [member](void* self, const Json& value, ReadContext& ctx) -> Status {
      return FieldCodec<M>::Read(value, Cast<Class>(self)->*member, ctx);
    };
    info.write = [member](const void* self) -> Json {
      return FieldCodec<M>::Write(Cast<Class>(const_cast<void*>(self))->*member);
    };
    info.copy = [member](void* dst, const void* src, const CopyContext& ctx) {
      detail::CopyValue(Cast<Class>(dst)->*member, Cast<Class>(const_cast<void*>(src))->*member, ctx);
    };
    return info;
  }

  template <typename Class>
  static Class* Cast(void* self) {
    return static_cast<Class*>(static_cast<Root*>(self));
  }

  FieldList& _list;
};

/// Reads every member of a JSON object into fields of `self`; unknown names are errors.
Status ReadFields(const FieldList& fields, void* self, const Json& object, ReadContext& ctx, std::string_view typeName);
/// Writes every field of `self` into a JSON object.
Json WriteFields(const FieldList& fields, const void* self);

// ---------------------------------------------------------------------------------------
// Template definitions.

template <typename T>
const FieldList& RecordFields() {
  static const FieldList list = [] {
    FieldList fields;
    FieldBuilder<T> builder(fields);
    T::Reflect(builder);
    return fields;
  }();
  return list;
}

template <typename T>
Status FieldCodec<T, std::enable_if_t<IsRecord<T>>>::Read(const Json& j, T& out, ReadContext& ctx) {
  return ReadFields(RecordFields<T>(), &out, j, ctx, "record");
}

template <typename T>
Json FieldCodec<T, std::enable_if_t<IsRecord<T>>>::Write(const T& v) {
  return WriteFields(RecordFields<T>(), &v);
}

template <typename I>
template <typename C>
void PolymorphicTypes<I>::Register(std::string name) {
  static_assert(std::is_base_of_v<I, C>, "the registered class must implement the interface");
  if (FindByType(typeid(C)) != nullptr) return;
  Entry entry;
  entry.name = std::move(name);
  entry.create = [] { return std::unique_ptr<I>(new C()); };
  entry.typeInfo = &typeid(C);
  FieldBuilder<I> builder(entry.fields);
  if constexpr (requires(FieldBuilder<I>& b) { C::Reflect(b); }) C::Reflect(builder);
  Entries().push_back(std::move(entry));
}

template <typename I>
Status FieldCodec<std::vector<std::unique_ptr<I>>, std::enable_if_t<HasPolymorphicTypes<I>>>::Read(
    const Json& j, std::vector<std::unique_ptr<I>>& out, ReadContext& ctx) {
  if (!j.is_array()) return ctx.Fail("expected an array of {\"TypeName\": {fields}}, got " + detail::DescribeJson(j));
  out.clear();
  out.reserve(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) {
    detail::PlaceScope scope(ctx, detail::AppendPlace(ctx.place, i));
    const Json& item = j[i];
    if (!item.is_object() || item.size() != 1) {
      return ctx.Fail("expected an object with one member, the entry's type name, got " + detail::DescribeJson(item));
    }
    const std::string typeName = item.begin().key();
    const auto* entry = PolymorphicTypes<I>::Find(typeName);
    if (entry == nullptr) return ctx.Fail("unknown entry type \"" + Excerpt(typeName) + "\"");
    std::unique_ptr<I> value = entry->create();
    detail::PlaceScope inner(ctx, detail::AppendPlace(ctx.place, typeName));
    if (Status s = ReadFields(entry->fields, value.get(), item.begin().value(), ctx, typeName); !s) return s;
    out.push_back(std::move(value));
  }
  return {};
}

template <typename I>
Json FieldCodec<std::vector<std::unique_ptr<I>>, std::enable_if_t<HasPolymorphicTypes<I>>>::Write(
    const std::vector<std::unique_ptr<I>>& v) {
  Json array = Json::array();
  for (const auto& item : v) {
    if (!item) {
      array.push_back(nullptr);
      continue;
    }
    const auto* entry = PolymorphicTypes<I>::FindByType(typeid(*item));
    if (entry == nullptr) {
      array.push_back(nullptr);
      continue;
    }
    Json one = Json::object();
    one[entry->name] = WriteFields(entry->fields, item.get());
    array.push_back(std::move(one));
  }
  return array;
}

template <typename I>
void FieldCodec<std::vector<std::unique_ptr<I>>, std::enable_if_t<HasPolymorphicTypes<I>>>::Copy(
    std::vector<std::unique_ptr<I>>& dst, const std::vector<std::unique_ptr<I>>& src, const CopyContext& ctx) {
  dst.clear();
  for (const auto& item : src) {
    const auto* entry = item ? PolymorphicTypes<I>::FindByType(typeid(*item)) : nullptr;
    if (entry == nullptr) {
      dst.push_back(nullptr);
      continue;
    }
    std::unique_ptr<I> copy = entry->create();
    for (const FieldInfo& f : entry->fields.All()) f.copy(copy.get(), item.get(), ctx);
    dst.push_back(std::move(copy));
  }
}

}  // namespace salto
