// Starts a coroutine that nobody awaits (from a tap handler, a timer): it runs to its end on its
// own, and an exception it lets out goes to the error hook instead of vanishing.
#pragma once

#include <QCoro/QCoroTask>

namespace moteur {

void lancer(QCoro::Task<> tache);

} // namespace moteur
