// The registry of methods that data can bind, and bindings surviving copies: a copied
// button calls the copy of its target, not the original.

#include <gtest/gtest.h>

#include "engine/io/ComponentRegistry.h"
#include "engine/io/Instantiate.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/ComponentMethods.h"
#include "tests/support/ui/UiFixture.h"

namespace salto::ui {
namespace {

// Each method leaves its own trace in a separate field, so a test can tell from the numbers which
// method ran and with what value.
class Counter : public Component {
  SALTO_COMPONENT(Counter)

 public:
  void Add() { ++count; }
  void Set(bool on) { last = on ? 1 : 0; }
  virtual void Hook() { hooks += 1; }
  int count = 0;
  // -1 means Set has not run yet; a call leaves 0 or 1, so a missing call cannot be mistaken for
  // Set(false).
  int last = -1;
  int hooks = 0;
};

class DerivedCounter final : public Counter {
  SALTO_COMPONENT(DerivedCounter)

 public:
  // Adds 10 where the base adds 1, so the total shows which body ran; Special adds 100 for the
  // same reason.
  void Hook() override { hooks += 10; }
  void Special() { hooks += 100; }
};

class Unrelated final : public Component {
  SALTO_COMPONENT(Unrelated)
};

class ComponentMethodsTest : public test::UiFixture {
 protected:
  // The component types must be registered before a test loads its scene, because the scene text
  // names them as strings. Special is registered for DerivedCounter alone, which is what the
  // lookup test relies on.
  ComponentMethodsTest() {
    ComponentRegistry::Register<Counter>();
    ComponentRegistry::Register<DerivedCounter>();
    ComponentRegistry::Register<Unrelated>();
    ComponentMethods::Register<Counter>("Add", &Counter::Add);
    ComponentMethods::Register<Counter>("Set", &Counter::Set);
    ComponentMethods::Register<Counter>("Hook", &Counter::Hook);
    ComponentMethods::Register<DerivedCounter>("Special", &DerivedCounter::Special);
  }
};

TEST_F(ComponentMethodsTest, MethodsAreFoundOnTheirClassAndItsDerivedClasses) {
  LoadScene(R"({"objects": [{"name": "O", "components": [{"Counter": {}}, {"DerivedCounter": {}}, {"Unrelated": {}}]}]})");
  // A DerivedCounter is a Counter too, so the plain one is picked by index: it comes first because
  // the scene lists it first. Reordering the components in the scene would make base the wrong
  // object.
  Counter& base = *Find("/O")->GetComponents<Counter>()[0];
  DerivedCounter& derived = *Find("/O")->GetComponent<DerivedCounter>();
  Unrelated& other = *Find("/O")->GetComponent<Unrelated>();

  EXPECT_TRUE(ComponentMethods::Invoke(derived, "Add"));
  EXPECT_EQ(derived.count, 1) << "a base class's method works on a derived component";
  EXPECT_TRUE(ComponentMethods::Invoke(derived, "Hook"));
  EXPECT_EQ(derived.hooks, 10) << "virtual methods dispatch to the override";
  // Invoke reports an unknown name by returning false, so a failed lookup can be checked without
  // stopping the test.
  EXPECT_FALSE(ComponentMethods::Invoke(base, "Special")) << "a derived class's method is not the base's";
  EXPECT_FALSE(ComponentMethods::Invoke(other, "Add"));
  EXPECT_FALSE(ComponentMethods::Has(other, "Add"));
  // The Hook call above went to the derived component only, and the refused Special left nothing
  // behind on this one.
  EXPECT_EQ(base.hooks, 0);

  // Methods with a bool get the value; those without ignore it.
  EXPECT_TRUE(ComponentMethods::TakesBool(base, "Set"));
  EXPECT_FALSE(ComponentMethods::TakesBool(base, "Add"));
  EXPECT_TRUE(ComponentMethods::Invoke(base, "Set", true));
  EXPECT_EQ(base.last, 1);
  // The count goes from 0 to 1 here, since the earlier Add ran on the derived component.
  EXPECT_TRUE(ComponentMethods::Invoke(base, "Add", true));
  EXPECT_EQ(base.count, 1);

  // The names include inherited methods: the derived component lists both Special and Add, while
  // the base component must not list Special.
  const std::vector<std::string> names = ComponentMethods::NamesFor(derived);
  EXPECT_NE(std::find(names.begin(), names.end(), "Special"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Add"), names.end());
  const std::vector<std::string> baseNames = ComponentMethods::NamesFor(base);
  EXPECT_EQ(std::find(baseNames.begin(), baseNames.end(), "Special"), baseNames.end());

  // Registering a name again for the same class replaces the method.
  ComponentMethods::Register<Counter>("Add", &Counter::Hook);
  EXPECT_TRUE(ComponentMethods::Invoke(base, "Add"));
  EXPECT_EQ(base.hooks, 1);
  EXPECT_EQ(base.count, 1) << "the old method is not called any more";
  // Puts the usual method back. The registry is used through static calls and not through this
  // fixture's objects, so the replacement would not end with them.
  ComponentMethods::Register<Counter>("Add", &Counter::Add);
}

TEST_F(ComponentMethodsTest, ACopiedButtonCallsTheCopyOfItsTarget) {
  // The button has two bindings: "Own:Counter" is looked up from the button's own object,
  // "/Shared:Counter" from the scene's root. Card starts inactive, so its copy has to be activated
  // before use.
  LoadScene(R"({"objects": [
    {"name": "Shared", "components": [{"Counter": {}}]},
    {"name": "Canvas", "components": [{"Canvas": {}}], "children": [
      {"name": "Card", "active": false, "components": [{"RectTransform": {}}, {"Image": {}}, {"Button": {"_onClick": [
        {"target": "Own:Counter", "method": "Add"}, {"target": "/Shared:Counter", "method": "Add"}]}}],
       "children": [{"name": "Own", "components": [{"Counter": {}}]}]}]}]})");
  // Both cards hang under the same canvas after the copy, so the test keeps a pointer to each
  // instead of looking them up by path again.
  SceneObject* original = Find("/Canvas/Card");
  SceneObject* copy = Instantiate(*original, Find("/Canvas"));
  ASSERT_NE(copy, nullptr);
  copy->SetActive(true);
  copy->GetComponent<Button>()->Click();
  EXPECT_EQ(copy->FindChild("Own")->GetComponent<Counter>()->count, 1) << "the reference inside the copied tree moved along";
  EXPECT_EQ(original->FindChild("Own")->GetComponent<Counter>()->count, 0);
  // Only the copy was clicked, so the shared counter stands at 1.
  EXPECT_EQ(Find("/Shared")->GetComponent<Counter>()->count, 1) << "a reference outside it stayed";

  // A binding whose target is gone is logged and skipped; the others still run.
  SceneObject::Destroy(copy->FindChild("Own"));
  // Carries out the destruction now, so that the target is really gone when the next click reaches
  // its binding.
  GetEngine().FlushDestroyed();
  copy->GetComponent<Button>()->Click();
  // Goes from 1 to 2: the dead binding comes first in the list, and the one after it still ran.
  EXPECT_EQ(Find("/Shared")->GetComponent<Counter>()->count, 2);
  EXPECT_TRUE(GetLog().Contains("\"Add\" was not called: its component is gone", LogLevel::Warning));
}

}  // namespace
}  // namespace salto::ui
