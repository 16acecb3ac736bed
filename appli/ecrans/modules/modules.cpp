#include "ecrans/modules/modules.h"

#include <array>
#include <chrono>

