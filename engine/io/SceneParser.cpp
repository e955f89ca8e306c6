/*
 * Turns scene and prefab JSON into plain definitions, without creating objects. Parsing descends
 * recursively from the root list through components and children, passing down the file and a JSON
 * pointer so that errors name the exact spot. A prefab instance starts as a copy of the loaded
 * prefab's definition, which the instance's own keys, overrides, extra components and children
 * then change in that order. Component fields stay raw JSON here: their names are checked, their
 * values are read when the object is built. The first error ends the parse.
 */
#include "engine/io/SceneParser.h"

#include <fmt/format.h>

#include <initializer_list>

#include "engine/core/Application.h"
#include "engine/io/AssetCache.h"
#include "engine/io/ComponentRegistry.h"
#include "engine/io/JsonText.h"
#include "engine/io/Prefab.h"
#include "engine/scene/Transform.h"
#include "engine/core/Text.h"

namespace salto {

DataOrigin ComponentDefinition::OriginOf(const std::string& field) const {
  DataOrigin origin;
  OriginOf(field, origin);
  return origin;
}

// An overridden field was written in the instance's file, so its recorded origin wins; otherwise
// the place is the component's place plus the field name, as in "/objects/0/components/1/Light"
// plus "intensity".
void ComponentDefinition::OriginOf(const std::string& field, DataOrigin& origin) const {
  if (auto it = overrides.find(field); it != overrides.end()) {
    origin = it->second;
    return;
  }
  origin.file = file;
  origin.place = detail::AppendPlace(place, field);
}

namespace {

/// A read context for values that cannot hold references (transforms, names).
class PlainContext final : public ReadContext {
 public:
  PlainContext(std::string fileName, std::string at) {
    file = std::move(fileName);
    place = std::move(at);
  }
  // Nothing to defer: the values read through this context are flags, vectors and rotations.
  void DeferReference(const std::string&, ReferenceAssign) override {}
  Result<std::shared_ptr<Asset>> LoadAsset(const AssetType& type, const std::string& path) override {
    return AssetCache::Load(type, path);
  }
};

Error At(const std::string& file, const std::string& place, std::string message) {
  return Error{file, place, std::move(message)};
}

// Refuses keys outside the allowed list, so that a misspelt optional key such as "postion" is an
// error instead of being ignored. The error points at the key and lists the allowed ones.
Status CheckKeys(const Json& object, std::initializer_list<std::string_view> allowed, const std::string& file,
                 const std::string& place, std::string_view what) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (std::string_view key : allowed) known = known || key == it.key();
    if (!known) {
      std::string list;
      for (std::string_view key : allowed) list += (list.empty() ? "" : ", ") + std::string(key);
      return At(file, detail::AppendPlace(place, it.key()),
                fmt::format("unknown key \"{}\" in {} (expected one of: {})", Excerpt(it.key()), what, list));
    }
  }
  return {};
}

template <typename T>
Status ReadValue(const Json& object, std::string_view key, T& out, const std::string& file, const std::string& place) {
  auto it = object.find(key);
  // A missing key is no error and leaves `out` as it was. Plain objects thus keep their defaults,
  // and prefab instances keep the prefab's values.
  if (it == object.end()) return {};
  PlainContext ctx(file, detail::AppendPlace(place, key));
  return FieldCodec<T>::Read(*it, out, ctx);
}

/// Reads the placement keys that plain objects, prefab instances and child overrides share.
Status ReadPlacement(const Json& entry, ObjectDefinition& def, const std::string& file, const std::string& place) {
  if (Status s = ReadValue(entry, "active", def.active, file, place); !s) return s;
  if (Status s = ReadValue(entry, "position", def.position, file, place); !s) return s;
  if (Status s = ReadValue(entry, "rotation", def.rotation, file, place); !s) return s;
  if (Status s = ReadValue(entry, "scale", def.scale, file, place); !s) return s;
  return {};
}

/// Whether a parsed entry becomes part of what is loaded: a debug-only one only in
/// debug builds. It is parsed in both (types and field names checked); its values are
/// read where it is built.
bool Kept(const ObjectDefinition& def) { return Application::IsDebugBuild() || !def.debugOnly; }

// Checks a component's shape, type and field names, but not its field values. The type name is the
// entry's single key, so one entry holds one component.
Result<ComponentDefinition> ParseComponent(const Json& entry, const std::string& file, const std::string& place) {
  if (!entry.is_object() || entry.size() != 1) {
    return At(file, place, "expected a component as {\"TypeName\": {fields}}, got " + detail::DescribeJson(entry));
  }
  const std::string typeName = entry.begin().key();
  const ComponentType* type = ComponentRegistry::Find(typeName);
  if (type == nullptr) return At(file, detail::AppendPlace(place, typeName), "unknown component type \"" + Excerpt(typeName) + "\"");
  if (type->create == nullptr) {
    return At(file, detail::AppendPlace(place, typeName), "the component type \"" + Excerpt(typeName) + "\" is abstract");
  }
  if (type == &Transform::StaticType()) {
    return At(file, detail::AppendPlace(place, typeName),
              "every object has a Transform already; set \"position\", \"rotation\" and \"scale\" on the object");
  }
  const Json& fields = entry.begin().value();
  const std::string fieldsPlace = detail::AppendPlace(place, typeName);
  if (!fields.is_object()) return At(file, fieldsPlace, "expected an object of fields, got " + detail::DescribeJson(fields));
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    // Checked here so that a wrong name is reported even for a debug-only object that a release
    // build drops before building.
    if (type->fields.Find(it.key()) == nullptr) {
      std::string known;
      for (const FieldInfo& f : type->fields.All()) known += (known.empty() ? "" : ", ") + f.name;
      return At(file, detail::AppendPlace(fieldsPlace, it.key()),
                fmt::format("{} has no field \"{}\" (its fields: {})", typeName, Excerpt(it.key()), known));
    }
  }
  ComponentDefinition def;
  def.type = type;
  // Copied, because the parsed document is gone once parsing returns, while the definition is
  // kept.
  def.fields = fields;
  def.file = file;
  // Points at the field object, one level below the entry, so that OriginOf can append a field
  // name to it.
  def.place = fieldsPlace;
  return def;
}

// Appends to what the definition already holds, so an instance's components come after those of
// its prefab. A missing list is fine.
Status ParseComponents(const Json& entry, ObjectDefinition& def, const std::string& file, const std::string& place) {
  auto it = entry.find("components");
  if (it == entry.end()) return {};
  const std::string listPlace = detail::AppendPlace(place, "components");
  if (!it->is_array()) return At(file, listPlace, "expected an array of components, got " + detail::DescribeJson(*it));
  for (std::size_t i = 0; i < it->size(); ++i) {
    Result<ComponentDefinition> component = ParseComponent((*it)[i], file, detail::AppendPlace(listPlace, i));
    if (!component) return component.GetError();
    def.components.push_back(std::move(component).Value());
  }
  return {};
}

// Recurses through ParseObject, so a child may itself be a prefab instance. The depth within one
// file is bounded by the nesting limit of the JSON parser.
Status ParseChildren(const Json& entry, ObjectDefinition& def, const std::string& file, const std::string& place) {
  auto it = entry.find("children");
  if (it == entry.end()) return {};
  const std::string listPlace = detail::AppendPlace(place, "children");
  if (!it->is_array()) return At(file, listPlace, "expected an array of objects, got " + detail::DescribeJson(*it));
  for (std::size_t i = 0; i < it->size(); ++i) {
    Result<ObjectDefinition> child = SceneParser::ParseObject((*it)[i], file, detail::AppendPlace(listPlace, i));
    if (!child) return child.GetError();
    // A dropped child was still parsed, so mistakes the parser finds in it are errors in release
    // builds too; its index still counts in the places of later children.
    if (Kept(child.Value())) def.children.push_back(std::move(child).Value());
  }
  return {};
}

/// Splits "Type#2" into the type name and the index among components of that type.
std::pair<std::string, std::size_t> SplitIndexed(const std::string& key) {
  // "Light#2" gives "Light" and 2, the third Light because counting starts at 0; "Light" gives
  // index 0. With anything but digits after the '#', as in "Light#a", the whole key is taken as
  // the name.
  const std::size_t hash = key.rfind('#');
  if (hash == std::string::npos) return {key, 0};
  std::size_t index = 0;
  for (std::size_t i = hash + 1; i < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9') return {key, 0};
    index = index * 10 + static_cast<std::size_t>(key[i] - '0');
  }
  return {key.substr(0, hash), index};
}

/// Applies {"field": value, ...} to a component of an expanded prefab.
Status OverrideFields(ComponentDefinition& component, const Json& fields, const std::string& file,
                      const std::string& place) {
  if (!fields.is_object()) return At(file, place, "expected an object of fields, got " + detail::DescribeJson(fields));
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const std::string fieldPlace = detail::AppendPlace(place, it.key());
    if (component.type->fields.Find(it.key()) == nullptr) {
      return At(file, fieldPlace, fmt::format("{} has no field \"{}\"", component.type->name, Excerpt(it.key())));
    }
    // Replaces the prefab's value as a whole, or adds the field if the prefab did not set it;
    // nested objects are not merged.
    component.fields[it.key()] = it.value();
    // Recorded so that a bad value found at build time is blamed on the file holding the override,
    // not on the prefab.
    component.overrides[it.key()] = {file, fieldPlace};
  }
  return {};
}

/// Applies the overrides of one object: placement keys and component keys.
Status OverrideObject(ObjectDefinition& def, const Json& overrides, const std::string& file, const std::string& place,
                      bool allowChildPaths);

// Tries the key as a component type first, so a child that shares its name with a registered type
// cannot be reached by that name as a one-part path.
Status OverrideComponentOrChild(ObjectDefinition& def, const std::string& key, const Json& value,
                                const std::string& file, const std::string& place, bool allowChildPaths) {
  const auto [typeName, index] = SplitIndexed(key);
  if (const ComponentType* type = ComponentRegistry::Find(typeName)) {
    std::size_t seen = 0;
    for (ComponentDefinition& component : def.components) {
      if (component.type != type) continue;
      // `seen` counts components of the wanted type alone: among Light, Door, Light, the key
      // "Light#1" skips the first Light and changes the last.
      if (seen++ == index) return OverrideFields(component, value, file, place);
    }
    return At(file, place, fmt::format("the object \"{}\" has no component {} to override", Excerpt(def.name), Excerpt(key)));
  }
  if (!allowChildPaths) {
    return At(file, place, fmt::format("\"{}\" is neither a placement key nor a component type", Excerpt(key)));
  }
  // A child path, "Child/Grandchild", relative to the prefab's root.
  ObjectDefinition* target = &def;
  std::string_view path = key;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    ObjectDefinition* next = nullptr;
    // Names may repeat among siblings; the first match in order is taken.
    for (ObjectDefinition& child : target->children) {
      if (child.name == part) {
        next = &child;
        break;
      }
    }
    if (next == nullptr) {
      return At(file, place,
                fmt::format("\"{}\" is neither a component of \"{}\" nor one of its children", Excerpt(key), Excerpt(def.name)));
    }
    target = next;
    // For "Arm/Hand" the first round finds Arm and leaves "Hand"; the second finds no slash,
    // leaves an empty path and ends the loop.
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  // Child paths are turned off here, so a deeper object is named by its full path in one key, not
  // by nested overrides.
  return OverrideObject(*target, value, file, place, false);
}

// Applies the keys in iteration order, so after one key renames a child, later child paths must
// use the new name.
Status OverrideObject(ObjectDefinition& def, const Json& overrides, const std::string& file, const std::string& place,
                      bool allowChildPaths) {
  if (!overrides.is_object()) return At(file, place, "expected an object of overrides, got " + detail::DescribeJson(overrides));
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    const std::string& key = it.key();
    const std::string keyPlace = detail::AppendPlace(place, key);
    if (key == "active" || key == "position" || key == "rotation" || key == "scale") {
      // Wraps the key in an object of its own so that ReadPlacement can read it; the three absent
      // keys leave the definition alone.
      Json one = Json::object();
      one[key] = it.value();
      if (Status s = ReadPlacement(one, def, file, place); !s) return s;
      continue;
    }
    if (key == "name") {
      if (!it.value().is_string()) return At(file, keyPlace, "expected a text");
      def.name = it.value().get<std::string>();
      continue;
    }
    if (Status s = OverrideComponentOrChild(def, key, it.value(), file, keyPlace, allowChildPaths); !s) return s;
  }
  return {};
}

// Needs the "prefab" key to be present, which ParseObject has tested: reading a missing key of a
// const JSON object is undefined.
Result<ObjectDefinition> ParsePrefabInstance(const Json& entry, const std::string& file, const std::string& place) {
  if (Status s = CheckKeys(entry, {"prefab", "name", "active", "debugOnly", "position", "rotation", "scale", "override",
                                   "components", "children"},
                           file, place, "a prefab instance");
      !s) {
    return s.GetError();
  }
  const Json& pathValue = entry["prefab"];
  const std::string prefabPlace = detail::AppendPlace(place, "prefab");
  if (!pathValue.is_string()) return At(file, prefabPlace, "expected the prefab file's path, got " + detail::DescribeJson(pathValue));
  Result<std::shared_ptr<Prefab>> prefab = AssetCache::Load<Prefab>(pathValue.get<std::string>());
  if (!prefab) {
    return At(file, prefabPlace,
              "cannot use the prefab \"" + Excerpt(pathValue.get<std::string>()) + "\": " + prefab.GetError().ToString());
  }
  // A copy, so the changes below stay with this instance and the shared prefab is untouched.
  ObjectDefinition def = prefab.Value()->Definition();
  if (auto name = entry.find("name"); name != entry.end()) {
    if (!name->is_string()) return At(file, detail::AppendPlace(place, "name"), "expected a text");
    def.name = name->get<std::string>();
  }
  // Placement keys replace the prefab root's values; they are not combined with them.
  if (Status s = ReadPlacement(entry, def, file, place); !s) return s.GetError();
  if (Status s = ReadValue(entry, "debugOnly", def.debugOnly, file, place); !s) return s.GetError();
  if (auto overrides = entry.find("override"); overrides != entry.end()) {
    // Applied before the instance's own components and children are added, so indices like
    // "Light#1" and child paths refer to the prefab's content alone.
    if (Status s = OverrideObject(def, *overrides, file, detail::AppendPlace(place, "override"), true); !s) {
      return s.GetError();
    }
  }
  if (Status s = ParseComponents(entry, def, file, place); !s) return s.GetError();
  if (Status s = ParseChildren(entry, def, file, place); !s) return s.GetError();
  return def;
}

}  // namespace

Result<ObjectDefinition> SceneParser::ParseObject(const Json& entry, const std::string& file, const std::string& place) {
  if (!entry.is_object()) return At(file, place, "expected an object, got " + detail::DescribeJson(entry));
  // Tested before the key check, because an instance allows "prefab" and "override" and a plain
  // object does not.
  if (entry.contains("prefab")) return ParsePrefabInstance(entry, file, place);
  if (Status s = CheckKeys(entry, {"name", "active", "debugOnly", "position", "rotation", "scale", "components", "children"},
                           file, place, "an object");
      !s) {
    return s.GetError();
  }
  ObjectDefinition def;
  def.file = file;
  def.place = place;
  if (auto name = entry.find("name"); name != entry.end()) {
    if (!name->is_string()) return At(file, detail::AppendPlace(place, "name"), "expected a text, got " + detail::DescribeJson(*name));
    def.name = name->get<std::string>();
  }
  if (Status s = ReadPlacement(entry, def, file, place); !s) return s.GetError();
  if (Status s = ReadValue(entry, "debugOnly", def.debugOnly, file, place); !s) return s.GetError();
  if (Status s = ParseComponents(entry, def, file, place); !s) return s.GetError();
  if (Status s = ParseChildren(entry, def, file, place); !s) return s.GetError();
  return def;
}

Result<SceneDefinition> SceneParser::ParseScene(std::string_view text, const std::string& file,
                                                const std::string& defaultName) {
  Result<Json> json = ParseJson(text, file);
  if (!json) return json.GetError();
  const Json& root = json.Value();
  if (!root.is_object()) return At(file, "", "expected a scene: an object with \"objects\"");
  if (Status s = CheckKeys(root, {"scene", "objects"}, file, "", "a scene file"); !s) return s.GetError();
  SceneDefinition scene;
  scene.file = file;
  scene.name = defaultName;
  if (auto name = root.find("scene"); name != root.end()) {
    if (!name->is_string()) return At(file, "/scene", "expected the scene's name");
    scene.name = name->get<std::string>();
  }
  auto objects = root.find("objects");
  // The list is required but may be empty.
  if (objects == root.end()) return At(file, "", "a scene file needs \"objects\": [...]");
  if (!objects->is_array()) return At(file, "/objects", "expected an array of objects, got " + detail::DescribeJson(*objects));
  scene.objects.reserve(objects->size());
  for (std::size_t i = 0; i < objects->size(); ++i) {
    Result<ObjectDefinition> object = ParseObject((*objects)[i], file, detail::AppendPlace("/objects", i));
    if (!object) return object.GetError();
    if (Kept(object.Value())) scene.objects.push_back(std::move(object).Value());
  }
  return scene;
}

Result<ObjectDefinition> SceneParser::ParsePrefab(std::string_view text, const std::string& file) {
  Result<Json> json = ParseJson(text, file);
  if (!json) return json.GetError();
  // The root may be an instance of another prefab, and its place is the empty pointer. Kept is not
  // applied to it: a debug-only root is returned marked, and the scene or children list that holds
  // an instance decides.
  return ParseObject(json.Value(), file, "");
}

}  // namespace salto
