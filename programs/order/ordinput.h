// Small input windows the order steps share: a typed value in a one-line
// window, the starting (and ending) bar code numbers, and the accession and
// bar code window of a book order that uses the options on file.
#pragma once

// What a typed value must be.
enum OrdNeed { ORD_MAY_BE_BLANK, ORD_NOT_BLANK, ORD_DIGIT_FIRST };

// Asks for a value in a one-line window without border at screen row
// `row`, preset with the field's text; `again` is the notice until the
// value is as `need` says. ENTER stores it trimmed, left-aligned and
// blank-padded (returns 1); ESC leaves the field unchanged (returns 0).
int ord_ask_value(int row, const char* prompt, char* field, int width, const char* options, OrdNeed need,
                  const char* again);

// The starting bar code number, and with `two` the ending one, in a window
// at screen row `row`; stores both (491, 498) and returns 1, or 0 for ESC.
int ord_ask_barcode_numbers(int two, int row);

// The accession and bar code window: returns 1 when left with F10 (an
// accession choice made), 0 for ESC.
int ord_accession_window();
