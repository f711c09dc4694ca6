// The record-file and data-utility layer: record-file slots and transfers,
// Copy/Copypart, sorting and selecting records, the page index reader,
// numeric and money conversions and code checks.
#pragma once

#include "lib/files/chk.h"
#include "lib/files/fileselect.h"
#include "lib/files/filesort.h"
#include "lib/files/fio.h"
#include "lib/files/ix.h"
#include "lib/files/pu.h"
