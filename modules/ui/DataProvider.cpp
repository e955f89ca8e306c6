/*
 * Searches the provider's stored values in order, stopping at the first one the request accepts.
 */
#include "modules/ui/DataProvider.h"

namespace salto::modules::ui {

const void* DataProvider::FindData(const DataRequest& request) const {
  for (const DataItem& item : _data) {
    if (const void* match = item.OfferTo(request)) return match;
  }
  return nullptr;
}

}  // namespace salto::modules::ui
