/*
 * Copies the nearest enclosing canvas's order, raised by m_iAddSortingOrder, to the skeletons
 * below the node. Figures added later need another call.
 */
#include "ui/widgets/char_sorting_order.h"

#include "engine/animation/skeleton.h"
#include "engine/render/canvas.h"
#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(KeCharSortingOrder, Component) { KEST_FIELDS(m_iAddSortingOrder); }

void KeCharSortingOrder::SetSortingOrder() {
  const Handle<Canvas> canvas = GetNode()->GetInParents<Canvas>();
  if (!canvas) return;
  // A canvas without an order passes the empty value on, which also clears an order set earlier.
  std::optional<int> order = canvas->SortingOrder();
  if (order) *order += m_iAddSortingOrder;
  for (const Handle<Skeleton> figure : GetNode()->GetAllInChildren<Skeleton>()) figure->SetSortingOrder(order);
}

}  // namespace kest
