/*
 * Each routine passes a scene request to the engine, and they differ in what they wait for. The
 * additive load and the component's load poll a stored operation until it is done, while the
 * replacing load and the unload keep no operation and yield one frame.
 */
#include "game/sequences/SceneSteps.h"

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace salto::game {

void LoadScene::Reflect(FieldBuilder<ISequence>& f) { f.Add("_scene", &LoadScene::_scene); }

Routine LoadScene::Do() {
  Engine::Get().LoadSceneAsync(SceneKey::ByName(_scene), LoadMode::Single);
  co_await NextFrame{};
}

void LoadSceneAsync::Reflect(FieldBuilder<ISequence>& f) { f.Add("_scene", &LoadSceneAsync::_scene); }

Routine LoadSceneAsync::Do() {
  // The operation is a member because the lambda below reads it through `this` on each poll, so
  // the step has to outlive its routine.
  _asyncOperation = Engine::Get().LoadSceneAsync(SceneKey::ByName(_scene), LoadMode::Additive);
  co_await WaitUntil{[this] { return _asyncOperation.IsDone(); }};
}

void UnLoadSceneAsync::Reflect(FieldBuilder<ISequence>& f) { f.Add("_scene", &UnLoadSceneAsync::_scene); }

Routine UnLoadSceneAsync::Do() {
  Engine::Get().UnloadSceneAsync(_scene);
  co_await NextFrame{};
}

Routine LoadBanner::Do() { co_await NextFrame{}; }

void LoadAsyncScene::Reflect(FieldBuilder<Component>& f) { f.Add("_scene", &LoadAsyncScene::_scene); }

void LoadAsyncScene::OnStart() { StartRoutine(Do()); }

Routine LoadAsyncScene::Do() {
  _asyncOperation = Engine::Get().LoadSceneAsync(SceneKey::ByIndex(_scene), LoadMode::Single);
  co_await WaitUntil{[this] { return _asyncOperation.IsDone(); }};
}

void DontDestroy::OnCreate() { GetSceneObject().MarkPersistent(); }

}  // namespace salto::game
