/*
 * Writes a fixed notice into the label on each activation, with the font size applied first;
 * without a live label nothing happens.
 */
#include "devtools/PurchasesInfoController.h"

#include <string>

namespace salto::devtools {

void PurchasesInfoController::Reflect(FieldBuilder<Component>& f) {
  f.Add("FontSize", &PurchasesInfoController::FontSize);
  f.Add("Text", &PurchasesInfoController::Text);
}

void PurchasesInfoController::OnActivate() {
  if (ui::Text* label = Text.Get()) {
    label->SetFontSize(static_cast<float>(FontSize));
    label->SetText(std::string(kNotice));
  }
}

}  // namespace salto::devtools
