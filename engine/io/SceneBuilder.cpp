/*
 * Turns parsed definitions into object trees in three steps: build the objects and read their
 * fields, resolve the references those fields asked for, then run the component types' own checks.
 * A shared context collects the references and checks during the first step, because a reference
 * may name an object that is built later. The first error ends the work, and the partly built
 * objects are freed by their owners.
 */
#include "engine/io/SceneBuilder.h"

#include <fmt/format.h>

#include <string_view>
#include <unordered_map>

#include "engine/io/AssetCache.h"
#include "engine/core/Text.h"

namespace salto {
namespace {

// A reference met while reading a field, kept until the trees exist. File and place are copied
// because the context overwrites its own for the next field; the holder pointer stays valid
// because moving a tree's unique_ptr does not move the object.
struct PendingReference {
  std::string path;
  ReferenceAssign assign;
  SceneObject* holder;
  std::string file;
  std::string place;
};

/// A component whose type checks the built objects, and where it was written.
struct PendingCheck {
  const Component* component;
  std::string file;
  std::string place;
};

class BuildContext final : public ReadContext {
 public:
  void DeferReference(const std::string& path, ReferenceAssign assign) override {
    pending.push_back({path, std::move(assign), holder, file, place});
  }
  Result<std::shared_ptr<Asset>> LoadAsset(const AssetType& type, const std::string& path) override {
    Result<std::shared_ptr<Asset>> loaded = AssetCache::Load(type, path);
    if (!loaded) return Fail("cannot load the asset \"" + Excerpt(path) + "\": " + loaded.GetError().ToString());
    return loaded;
  }

  SceneObject* holder = nullptr;  ///< object whose component is being read
  DataOrigin origin;              ///< where the field being read was written (its storage reused)
  std::vector<PendingReference> pending;
  std::vector<PendingCheck> checks;
};

// Reads an object's components before descending into its children, so the recursion may overwrite
// the context's holder without harm.
Result<std::unique_ptr<SceneObject>> BuildTree(const ObjectDefinition& def, BuildContext& ctx) {
  auto object = std::make_unique<SceneObject>(def.name);
  object->SetActive(def.active);
  Transform& transform = object->GetTransform();
  transform.SetLocalPosition(def.position);
  transform.SetLocalRotation(def.rotation);
  transform.SetLocalScale(def.scale);
  for (const ComponentDefinition& componentDef : def.components) {
    Component* component = object->AddComponent(*componentDef.type);
    ctx.holder = object.get();
    // Noted just for types that have a check, so CheckBuilt can call it without testing for null.
    if (componentDef.type->loadProblem) ctx.checks.push_back({component, componentDef.file, componentDef.place});
    for (auto it = componentDef.fields.begin(); it != componentDef.fields.end(); ++it) {
      const FieldInfo* field = componentDef.type->fields.Find(it.key());
      componentDef.OriginOf(it.key(), ctx.origin);
      ctx.file = ctx.origin.file;
      ctx.place = ctx.origin.place;
      // The parser checks field names too, but a definition can also be built without it.
      if (field == nullptr) return ctx.Fail(fmt::format("{} has no field \"{}\"", componentDef.type->name, Excerpt(it.key())));
      if (Status s = field->read(component, it.value(), ctx); !s) return s.GetError();
    }
  }
  for (const ObjectDefinition& childDef : def.children) {
    Result<std::unique_ptr<SceneObject>> child = BuildTree(childDef, ctx);
    if (!child) return child.GetError();
    object->AdoptChild(std::move(child).Value());
  }
  return object;
}

/// Splits "path:Component" at the last ':' that follows the last '/'.
std::pair<std::string_view, std::string_view> SplitReference(std::string_view text) {
  // "/A/B:Door" gives "/A/B" and "Door"; in "A:1/B" the colon comes before the last slash, so it
  // belongs to a name and the component part is empty.
  const std::size_t slash = text.rfind('/');
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || (slash != std::string_view::npos && colon < slash)) return {text, {}};
  return {text.substr(0, colon), text.substr(colon + 1)};
}

/// Finds absolute paths as Scene::Find does (the first root of the name), with the roots
/// looked up by name: a scene of n roots that refer to each other resolves in n steps.
class RootIndex {
 public:
  explicit RootIndex(const Scene* scene) : _scene(scene) {}

  SceneObject* Find(std::string_view path) {
    if (_scene == nullptr) return nullptr;
    if (!_built) {
      // try_emplace keeps the first root of a repeated name. The keys are views of the names, so
      // no root may be renamed or removed while the index is in use.
      for (SceneObject* root : _scene->Roots()) _byName.try_emplace(root->Name(), root);
      _built = true;
    }
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const std::size_t slash = path.find('/');
    // For "/A/B/C" this looks up "A" and leaves "B/C" to FindPath; without a slash, substr takes
    // the whole rest.
    const auto found = _byName.find(path.substr(0, slash));
    if (found == _byName.end()) return nullptr;
    return slash == std::string_view::npos ? found->second : found->second->FindPath(path.substr(slash + 1));
  }

 private:
  const Scene* _scene;
  bool _built = false;
  std::unordered_map<std::string_view, SceneObject*> _byName;
};

// Hands each found target to the assign function stored with the reference, together with the
// component name, which is empty when none was written.
Status ResolveReferences(std::vector<PendingReference>& pending, const Scene* scene) {
  RootIndex roots(scene);
  for (PendingReference& ref : pending) {
    const auto [path, component] = SplitReference(ref.path);
    SceneObject* target = nullptr;
    if (!path.empty() && path.front() == '/') {
      target = roots.Find(path);
    } else {
      target = ref.holder->FindPath(path);
    }
    if (target == nullptr) {
      return Error{ref.file, ref.place,
                   fmt::format("the reference \"{}\" resolves to nothing (from {})", Excerpt(ref.path), Excerpt(ref.holder->Path()))};
    }
    if (Status s = ref.assign(target, component); !s) return s;
  }
  return {};
}

/// Runs the checks of the built objects, in file order; the first problem is the error.
Status CheckBuilt(const std::vector<PendingCheck>& checks) {
  for (const PendingCheck& check : checks) {
    const std::string problem = check.component->Type().loadProblem(*check.component);
    if (!problem.empty()) {
      return Error{check.file, check.place,
                   fmt::format("{} on {}: {}", check.component->Type().name,
                               Excerpt(check.component->GetSceneObject().Path()), problem)};
    }
  }
  return {};
}

}  // namespace

Result<std::unique_ptr<Scene>> SceneBuilder::BuildScene(const SceneDefinition& definition, int buildIndex) {
  auto scene = std::make_unique<Scene>(definition.name, buildIndex);
  BuildContext ctx;
  for (const ObjectDefinition& objectDef : definition.objects) {
    Result<std::unique_ptr<SceneObject>> object = BuildTree(objectDef, ctx);
    if (!object) return object.GetError();
    scene->AddRoot(std::move(object).Value());
  }
  // Needs the roots added above: absolute paths are looked up among the scene's roots, whatever
  // their order in the file.
  if (Status s = ResolveReferences(ctx.pending, scene.get()); !s) return s.GetError();
  // Checks come last so that they see resolved references.
  if (Status s = CheckBuilt(ctx.checks); !s) return s.GetError();
  return scene;
}

Result<std::unique_ptr<SceneObject>> SceneBuilder::BuildObject(const ObjectDefinition& definition, const Scene* scene) {
  BuildContext ctx;
  Result<std::unique_ptr<SceneObject>> object = BuildTree(definition, ctx);
  if (!object) return object;
  // The new tree is not yet part of the scene, so an absolute path is looked up among the objects
  // already there; with a null scene it fails.
  if (Status s = ResolveReferences(ctx.pending, scene); !s) return s.GetError();
  if (Status s = CheckBuilt(ctx.checks); !s) return s.GetError();
  return object;
}

}  // namespace salto
