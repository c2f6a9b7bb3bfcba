#pragma once

#include <functional>

#include "core/system_result.h"
#include "engine/async/task.h"

// Tells the player that a system flow failed, then quits, restarts or carries on, as the result's code calls for.
namespace kest::KeGameObserver {

// Runs `completeAction` when the flow succeeds, and presents its failure otherwise. A cancelled flow stays silent.
Task<> Observe(Task<> flow, std::function<void()> completeAction);

// `okayHandler` runs in place of the usual follow-up when the box closes.
void ProcessSystemResultException(const KeSystemResultException& error, std::function<void()> okayHandler = {});

}  // namespace kest::KeGameObserver
