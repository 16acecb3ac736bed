// A screen (fixture of the layer check).
#pragma once
