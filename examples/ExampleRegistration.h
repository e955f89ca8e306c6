#pragma once

namespace salto::UIExample {

/// Makes the example panels nameable in scene files: PanelExample,
/// DestroyablePanelExample, OpenPanelButton (and its OpenPanel as a button handler).
void RegisterExampleComponents();

}  // namespace salto::UIExample
