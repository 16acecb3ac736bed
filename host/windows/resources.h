// Resource numbers of the program brasto.exe.
#pragma once

#define IDI_APP_ICON 101
