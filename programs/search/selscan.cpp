/*
 * Builds key ranges for scans and combines lists of hits. sel_scan_key makes a start key and,
 * where one exists, an end key by raising the last significant character, so "CAT" with length 3
 * ends at "CAU". sel_intersect_results walks two lists once, side by side, so both must already be
 * in the title order that sel_sort_by_title_number gives.
 */
#include <algorithm>
#include <cstring>

#include "programs/search/engine.h"

// ---------------------------------------------------------------------------
// Pure pieces: scan keys and set operations
// ---------------------------------------------------------------------------

void sel_scan_key(const char* text, int length, bool word, SelScanKey* k) {
  int l = length < 0 ? 0 : (length > 15 ? 15 : length);
  int s = word ? 15 : l;
  memset(k->key, 0, sizeof k->key);
  memcpy(k->key, text, (size_t)l);
  for (int i = 0; i < s; i++)
    if (k->key[i] == 0) k->key[i] = ' ';
  // Starts at 1, so a leading star stays an ordinary character; "CAT*" keeps 3 significant
  // characters, even as a word.
  for (int i = 1; i < s; i++)
    if (k->key[i] == '*') {
      memset(k->key + i, 0, (size_t)(15 - i));
      s = i;
      break;
    }
  k->significant = s;
  memcpy(k->end, k->key, sizeof k->end);
  k->has_end = false;
  // A character that would reach 126 becomes a blank and the carry moves left. If every position
  // carries, or none is significant, has_end stays false.
  for (int i = s - 1; i >= 0; i--) {
    unsigned c = (unsigned char)k->end[i] + 1;
    if (c < 126) {
      k->end[i] = (char)c;
      k->has_end = true;
      break;
    }
    k->end[i] = ' ';
  }
}

void sel_sort_by_title_number(std::vector<SelHit>* r) {
  std::stable_sort(r->begin(), r->end(),
                   [](const SelHit& x, const SelHit& y) { return x.title < y.title; });
}

void sel_intersect_results(std::vector<SelHit>* a, const std::vector<SelHit>& b) {
  size_t i = 0, j = 0, kept = 0;
  // kept never passes i, so writing into a overwrites no unread hit; on a match a's entry is the
  // one that stays.
  while (i < a->size() && j < b.size()) {
    if ((*a)[i].title < b[j].title) {
      i++;
    } else if ((*a)[i].title == b[j].title) {
      (*a)[kept++] = (*a)[i];
      i++, j++;
    } else {
      j++;
    }
  }
  a->resize(kept);
}

