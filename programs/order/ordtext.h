// The order text table QOBORDER.DAT: the wording of the order choices and
// the vendor's address lines, loaded into memory when a screen needs them.
#pragma once

constexpr int ORD_ADDRESS_MAX = 10;
constexpr int ORD_TEXT_ROWS = 15;     // rows 'A'..'O'
constexpr int ORD_TEXT_CHOICES = 12;  // choices 'A'..'L'
// The texts of one load must fit in this many bytes.
constexpr long ORD_TEXT_LIMIT = 8192;

// The address lines and their count.
extern const char* ord_address_lines[ORD_ADDRESS_MAX];
extern int ord_address_count;

// [row][choice]; an entry without a line is an empty text. Empty long
// entries take the short text of the same entry.
extern const char* ord_short_texts[ORD_TEXT_ROWS][ORD_TEXT_CHOICES];
extern const char* ord_long_texts[ORD_TEXT_ROWS][ORD_TEXT_CHOICES];

// Load from cat_paths.qoborder. A missing file ends in Open's dialog; a
// section over 8192 bytes ("File too large"), a missing or empty section
// ("File too small") or no memory end the program (system error dialog).
void ord_load_address_text();
void ord_load_option_texts(const char* key);
// The same from a named file.
void ord_load_address_text_from(const char* path);
void ord_load_option_texts_from(const char* path, const char* key);

// Cuts every short text of the last load at the first `at` (call-number
// summaries drop everything from the first " (" on).
void ord_cut_short_texts(const char* at);

// Releases the texts of the last load (the tables become empty texts).
void ord_release_texts();
