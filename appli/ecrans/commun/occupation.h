// The busy guard lives with the kit, so that the owner space uses the same one.
#pragma once

#include "ui/occupation.h"
