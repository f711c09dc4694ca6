// The record-file and data-utility layer: record-file slots and transfers,
// Copy/Copypart, and numeric and money conversions.
#pragma once

#include "lib/files/fio.h"
#include "lib/files/pu.h"
