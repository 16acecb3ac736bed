// A core header that reaches up into the screens: the layer check must refuse it.
#pragma once

#include "ecrans/ecran.h"
