/*
 * Feeds two registries so that scene files can refer to these types. The runner and the two scene
 * components are registered by type alone, while the steps go under a string key into the registry
 * for ISequence, since they are plain objects that the runner handles through that base.
 */
#include "game/sequences/SequenceRegistration.h"

#include "engine/io/ComponentRegistry.h"
#include "game/sequences/BaseSequence.h"
#include "game/sequences/FadeSteps.h"
#include "game/sequences/ProgressSteps.h"
#include "game/sequences/SceneSteps.h"
#include "game/sequences/ScreenSteps.h"
#include "game/sequences/TimingSteps.h"

namespace salto::game {

void RegisterSequenceComponents() {
  ComponentRegistry::Register<BaseSequence>();
  ComponentRegistry::Register<LoadAsyncScene>();
  ComponentRegistry::Register<DontDestroy>();
  // Each key is the spelling a file uses for the step. Renaming a class can leave its key alone,
  // but changing a key breaks files that still hold the old one.
  PolymorphicTypes<ISequence>::Register<WaitForSecond>("WaitForSecond");
  PolymorphicTypes<ISequence>::Register<WaitOneFrame>("WaitOneFrame");
  PolymorphicTypes<ISequence>::Register<SetActiveObject>("SetActiveObject");
  PolymorphicTypes<ISequence>::Register<DestroySceneObject>("DestroySceneObject");
  PolymorphicTypes<ISequence>::Register<LoadScene>("LoadScene");
  PolymorphicTypes<ISequence>::Register<LoadSceneAsync>("LoadSceneAsync");
  PolymorphicTypes<ISequence>::Register<UnLoadSceneAsync>("UnLoadSceneAsync");
  PolymorphicTypes<ISequence>::Register<LoadBanner>("LoadBanner");
  PolymorphicTypes<ISequence>::Register<FadeAlphaCanvasGroup>("FadeAlphaCanvasGroup");
  PolymorphicTypes<ISequence>::Register<FadeAlphaUiImage>("FadeAlphaUiImage");
  PolymorphicTypes<ISequence>::Register<FadeTextMeshColor>("FadeTextMeshColor");
  PolymorphicTypes<ISequence>::Register<OpenPanel>("OpenPanel");
  PolymorphicTypes<ISequence>::Register<ShowPrivacyPolicy>("ShowPrivacyPolicy");
  PolymorphicTypes<ISequence>::Register<LoadProgressLevel>("LoadProgressLevel");
}

}  // namespace salto::game
