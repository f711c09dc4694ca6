/*
 * Stores the two criteria blocks as one raw binary file, block A first and block B straight after
 * it, and copies the code tables into string vectors for the screens. Reading deletes the file and
 * writing replaces it, so a saved pair can be loaded once.
 */
#include "programs/select/critfile.h"

#include "lib/files/files.h"
#include "services/codetab.h"
#include "services/startup.h"

constexpr uint16_t BLOCK = (uint16_t)sizeof(CriteriaBlock);

bool crit_read_file(const char* path, CriteriaBlock* a, CriteriaBlock* b) {
  int16_t f = Open(path, FIO_BINARY);
  int16_t na = Read(f, 0, BLOCK, a);
  int16_t nb = Read(f, BLOCK, BLOCK, b);
  Close(f);
  // Deleted even after a short read, so a damaged file is not met again on the next run.
  crit_kill(path);
  return na == BLOCK && nb == BLOCK;
}

void crit_write_file(const char* path, const CriteriaBlock& a, const CriteriaBlock& b) {
  crit_kill(path);
  int16_t f = Open(path, FIO_BINARY);
  Write(f, 0, BLOCK, &a);
  Write(f, BLOCK, BLOCK, &b);
  Close(f);
}

void crit_kill(const char* path) { Kill(path[0] == '*' ? path + 1 : path); }

void crit_kill_work_files() {
  for (int i = 5; i >= 0; i--) crit_kill(cat_paths.work[i]);
}

static std::vector<CritCode> view(CodeTableId id) {
  std::vector<CritCode> v;
  const CodeTable& t = cat_tables[id];
  for (int i = 0; i < t.count; i++) {
    const CodeEntry& e = t.entries[i];
    // A null pointer cannot initialise a std::string, so null table texts become empty ones.
    v.push_back({e.code ? e.code : "", e.abbrev ? e.abbrev : "", e.desc ? e.desc : ""});
  }
  return v;
}

void crit_tables_from_catalog(CritTables* t) {
  t->interest = view(CT_BOOK_INTEREST);
  t->av_interest = view(CT_AV_INTEREST);
  t->binding = view(CT_BOOK_BINDING);
  t->cdrom = view(CT_CDROM_BINDING);
  t->platform = view(CT_PLATFORM);
  t->av_format = view(CT_AV_FORMAT);
  t->book_review = view(CT_BOOK_REVIEW);
  t->rom_review = view(CT_ROM_REVIEW);
  t->av_review = view(CT_AV_REVIEW);
  t->language = view(CT_BOOK_LANGUAGE);
  t->av_language = view(CT_AV_LANGUAGE);
  t->paperback = cat_paperback_code ? cat_paperback_code : "";
}
