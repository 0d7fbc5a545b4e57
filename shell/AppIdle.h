// The application's idle handler: runs once each time the event queue has
// emptied (also inside modal loops), never inside itself.
#pragma once
#include <functional>

namespace AppIdle {
void Install(std::function<void()> handler);
void Remove();
bool Running();
}
