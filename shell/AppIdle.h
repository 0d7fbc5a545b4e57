// The application's idle handler: runs once each time the event queue has
// emptied (also inside modal loops), never inside itself.
#pragma once
#include <functional>

namespace AppIdle {
void Install(std::function<void()> handler);
void Remove();
bool Running();
// How many times the handler has run since it was installed.
unsigned long Passes();
}
