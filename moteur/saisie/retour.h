// The system back action (Escape that nobody handled): the navigator installs what it does (pop the
// top route when it allows it).
#pragma once

#include <functional>

namespace moteur {

// Answers whether something went back.
using RetourSysteme = std::function<bool()>;

// Installs the action and returns the previous one (an empty action does nothing).
RetourSysteme definirRetourSysteme(RetourSysteme action);
// Runs the installed action behind the error hook; false when none is installed or it threw.
bool retourSysteme();

} // namespace moteur
