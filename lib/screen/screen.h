// The screen, keyboard and field-entry layer: windows and text output,
// keys, the field editor, notices and fatal dialogs, Chain, text utilities.
#pragma once

#include "lib/screen/ent.h"
#include "lib/screen/err.h"
#include "lib/screen/kbd.h"
#include "lib/screen/txt.h"
#include "lib/screen/vid.h"
