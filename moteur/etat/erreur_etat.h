// Misuse of the state container: a provider used after its disposal, a dependency cycle, a
// notifier's state read before its first build.
#pragma once

#include <stdexcept>

namespace moteur {

class ErreurEtat : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

} // namespace moteur
