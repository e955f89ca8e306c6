#pragma once

namespace salto::UIExample {

/// Makes the example panels nameable in scene files: PanelExample,
/// DestroyablePanelExample, OpenPanelButton.
void RegisterExampleComponents();

}  // namespace salto::UIExample
