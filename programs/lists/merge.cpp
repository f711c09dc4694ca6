// QOBMERGE and QOAMERGE: collect the entries of every list of the edition
// (book or CD-ROM, audiovisual) that carries the copy mark, list a title or
// item found on several lists once with its highest quantity, and open the
// result in the edition's title-list editor as a new list.
#include <cstdio>
#include <cstring>
#include <vector>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/dosfile.h"
#include "platform/platform.h"
#include "programs/select/avcat.h"
#include "programs/select/avedit.h"
#include "programs/lists/lists.h"
#include "services/codetab.h"
#include "services/startup.h"
#include "titles/browse.h"

namespace {

// The whole of a file, empty when it is missing.
std::vector<char> read_whole(const char* name) {
  std::vector<char> bytes;
  int h = plat_open(lm_plain(name), PLAT_O_READ);
  if (h < 0) return bytes;
  int64_t size = plat_size(h);
  if (size > 0) {
    bytes.resize(static_cast<size_t>(size));
    long got = plat_read(h, bytes.data(), bytes.size());
    bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
  }
  plat_close(h);
  return bytes;
}

void write_work_header(const ListHeader& h) {
  static ListHeader buf;
  int16_t f = Open(cat_paths.work[0], LST_ENTRY_SIZE, &buf);
  Fheader(f, LST_HEADER_SIZE);
  buf = h;
  Put(f, 0);
  Close(f);
}

// Appends the entries of the marked lists to work files 1 and 6; returns the
// number of catalog entries collected.
int32_t collect(LmEdition edition, char mix, int item, int sub_item) {
  ListHeader fresh;
  lst_init_header(&fresh);
  fresh.dir.title_type = mix;
  Kill(lm_plain(cat_paths.work[0]));
  write_work_header(fresh);
  Kill(lm_plain(cat_paths.work[5]));

  int32_t count = Fheader(lst_head_file, LST_HEADER_SIZE);
  long size1 = LST_HEADER_SIZE, size6 = 0;
  for (int32_t r = 1; r <= count; r++) {
    Get(lst_head_file, r);
    if (lst_header.dir.copy_mark != '*') continue;
    // A list of the other entry layout would be read as garbage.
    if (!lm_edition_takes(edition, lm_title_type(&lst_header))) continue;
    if (std::memcmp(lst_header.dir.catalog_id, cat_catalog_id, 6) != 0)
      lm_chain_convert(lst_header.dir.catalog_id, item, sub_item);
    char lst[CAT_PATH + 16], odo[CAT_PATH + 16];
    if (!lm_list_path(&lst_header, "LST", lst, sizeof lst)) continue;
    lm_list_path(&lst_header, "ODO", odo, sizeof odo);
    long n = (lst_file_size(lm_plain(lst)) - LST_HEADER_SIZE) / LST_ENTRY_SIZE;
    if (n > 0) {
      Copypart(lst, cat_paths.work[0], LST_HEADER_SIZE, static_cast<int32_t>(size1),
               static_cast<int32_t>(n * LST_ENTRY_SIZE));
      size1 += n * LST_ENTRY_SIZE;
    }
    long m = lst_file_size(lm_plain(odo)) / LST_HAND_SIZE;
    if (m > 0) {
      Copypart(odo, cat_paths.work[5], 0, static_cast<int32_t>(size6),
               static_cast<int32_t>(m * LST_HAND_SIZE));
      size6 += m * LST_HAND_SIZE;
    }
  }
  return static_cast<int32_t>((size1 - LST_HEADER_SIZE) / LST_ENTRY_SIZE);
}

// One entry per run of sorted entries with the same item number: the
// highest quantity, priority and mark of the run.
std::vector<ListEntry> merge_runs(const std::vector<ListEntry>& sorted) {
  std::vector<ListEntry> out;
  for (const ListEntry& e : sorted) {
    if (!out.empty() && std::memcmp(out.back().item_number, e.item_number, 6) == 0) {
      ListEntry& m = out.back();
      if (e.quantity > m.quantity) m.quantity = e.quantity;
      if (static_cast<unsigned char>(e.priority) > static_cast<unsigned char>(m.priority)) m.priority = e.priority;
      if (static_cast<unsigned char>(e.mark) > static_cast<unsigned char>(m.mark)) m.mark = e.mark;
      continue;
    }
    ListEntry m = e;
    m.author_key = m.dewey_key = m.publisher_key = -1;
    out.push_back(m);
  }
  return out;
}

// One audiovisual entry per run of sorted entries of the same item (item
// key and item number): the highest quantity and mark of the run; the slot,
// offset and price of its first entry.
std::vector<AvListEntry> merge_av_runs(const std::vector<AvListEntry>& sorted) {
  std::vector<AvListEntry> out;
  for (const AvListEntry& e : sorted) {
    if (!out.empty() && out.back().item_key == e.item_key &&
        std::memcmp(out.back().item_number, e.item_number, sizeof e.item_number) == 0) {
      AvListEntry& m = out.back();
      if (e.quantity > m.quantity) m.quantity = e.quantity;
      if (static_cast<unsigned char>(e.mark) > static_cast<unsigned char>(m.mark)) m.mark = e.mark;
      continue;
    }
    out.push_back(e);
  }
  return out;
}

template <class T>
std::vector<T> records_of(const std::vector<char>& bytes, size_t from) {
  std::vector<T> out(bytes.size() > from ? (bytes.size() - from) / sizeof(T) : 0);
  if (!out.empty()) std::memcpy(out.data(), bytes.data() + from, out.size() * sizeof(T));
  return out;
}

// The merged entries of the edition as 32-byte records, their totals (with
// the hand entries) and the list's first author and title.
struct Merged {
  std::vector<ListEntry> entries;
  ListTotals totals;
  char author[15];
  char title[50];
};

void merge_books(const std::vector<char>& list, const std::vector<HandEntry>& hands, Merged* m) {
  m->entries = merge_runs(records_of<ListEntry>(list, sizeof(ListHeader)));
  m->totals = ttl_totals_of(m->entries.data(), static_cast<int32_t>(m->entries.size()), hands.data(),
                            static_cast<int32_t>(hands.size()));
  if (!m->entries.empty() && m->entries[0].title_number > 0) {
    static TitleRecord title;
    int16_t tf = Open_read(cat_paths.booktitl, cat_title_reclen, &title);
    if (m->entries[0].title_number <= fio_slot(tf)->record_count && Get(tf, m->entries[0].title_number) > 0) {
      std::memcpy(m->author, title.author, 15);
      std::memcpy(m->title, title.title, 50);
    }
    Close(tf);
  }
}

void merge_av(const std::vector<char>& list, const std::vector<HandEntry>& hands, Merged* m) {
  std::vector<AvListEntry> merged = merge_av_runs(records_of<AvListEntry>(list, sizeof(ListHeader)));
  ListTotals t{};
  t.titles = static_cast<int64_t>(merged.size() + hands.size());
  for (const AvListEntry& e : merged)
    ttl_totals_add(&t, ttl_entry_share(e.quantity, e.price, cat_av_is_audio(e.item_number)), 1);
  for (const HandEntry& h : hands) ttl_totals_add(&t, ttl_entry_share(h.quantity, h.price, 0), 1);
  m->totals = t;
  m->entries.resize(merged.size());
  if (!merged.empty()) std::memcpy(m->entries.data(), merged.data(), merged.size() * sizeof(AvListEntry));
  if (!merged.empty() && merged[0].title_offset >= 0) {
    cat_av_annotation_open();
    if (cat_av_annotation_read(merged[0].title_offset) > 0) {
      txt_set_fixed(m->author, cat_av_title.author, 15, 0);
      txt_set_fixed(m->title, cat_av_title.title, 50, 0);
    }
    cat_av_annotation_close();
  }
}

// Rewrites work file 1 with the merged entries and its header; returns the
// number of entries (catalog and hand) of the new list.
int64_t merge(LmEdition edition, char mix, int32_t collected) {
  if (collected > 1) {
    char params[3 * CAT_PATH + 32];
    std::snprintf(params, sizeof params, "%s,,%s,%i,4096", cat_paths.work[0], cfg_device.temp_dir,
                  LST_ENTRY_SIZE);
    // Audiovisual lists are in the editor's one order: signed item keys.
    Filesort(params, edition == LM_AUDIOVISUAL ? "0,4,SI,4,12,CSS" : "0,4,UI,20,6,CSS");
  }
  std::vector<char> bytes = read_whole(cat_paths.work[0]);
  ListHeader h;
  if (bytes.size() < sizeof h) lst_init_header(&h);
  else std::memcpy(&h, bytes.data(), sizeof h);
  std::vector<HandEntry> hands = records_of<HandEntry>(read_whole(cat_paths.work[5]), 0);

  Merged m;
  std::memset(m.author, ' ', sizeof m.author);
  std::memset(m.title, ' ', sizeof m.title);
  if (edition == LM_AUDIOVISUAL) merge_av(bytes, hands, &m);
  else merge_books(bytes, hands, &m);
  // Without catalog entries the first hand entry names the list (the two
  // hand layouts keep author and title at the same places).
  if (m.entries.empty() && !hands.empty()) {
    std::memcpy(m.author, hands[0].author, 15);
    std::memcpy(m.title, hands[0].title, 50);
  }
  std::memcpy(h.dir.first_author, m.author, sizeof h.dir.first_author);
  std::memcpy(h.dir.first_title, m.title, sizeof h.dir.first_title);
  ttl_write_totals(&h, m.totals);
  h.dir.title_type = mix;

  // The work file is made again from the merged entries: the marked lists
  // themselves are never written.
  Kill(lm_plain(cat_paths.work[0]));
  static ListEntry entry_buf[LST_HEADER_SIZE / LST_ENTRY_SIZE];
  static_assert(sizeof entry_buf == sizeof(ListHeader));
  int16_t f = Open(cat_paths.work[0], LST_ENTRY_SIZE, static_cast<void*>(entry_buf), sizeof entry_buf);
  Fheader(f, LST_HEADER_SIZE);
  std::memcpy(entry_buf, &h, sizeof h);
  Put(f, 0);
  for (size_t i = 0; i < m.entries.size(); i++) {
    entry_buf[0] = m.entries[i];
    Put(f, static_cast<int32_t>(i + 1));
  }
  Close(f);
  return m.totals.titles;
}

void collect_merge_edit(LmEdition edition, char mix, int item, int sub_item) {
  int32_t collected = collect(edition, mix, item, sub_item);
  if (merge(edition, mix, collected) == 0) {
    Kill(lm_plain(cat_paths.work[0]));
    Kill(lm_plain(cat_paths.work[5]));
    err_notice("no titles to copy");
    return;
  }
  lst_close_head_file();
  ttl_list_record = 0;
  ttl_changes = 1;
  ttl_specific_mode = 0;
  ttl_title_type = mix;
  vid_open_window(2, 23, 1, 78, 7);
  int r = edition == LM_AUDIOVISUAL ? ttl_av_browse_list() : ttl_browse_list();
  vid_close_window();
  lst_open_head_file();
  if (r != TTL_SAVED) return;
  // Under the directory lock, so that no record another station adds or
  // moves meanwhile is written over.
  lst_lock_directory();
  int32_t count = fio_refresh_length(lst_head_file);
  for (int32_t rec = 1; rec <= count; rec++) {
    Get(lst_head_file, rec);
    if (lst_header.dir.copy_mark == ' ') continue;
    lst_header.dir.copy_mark = ' ';
    Put(lst_head_file, rec);
  }
  lst_flush(lst_head_file);
  lst_unlock_directory();
  lst_open_head_file();
}

}  // namespace

int lm_merge_main(int argc, char** argv, LmEdition edition) {
  cat_program_start(argc, argv, cat_load_table_file, cat_load_stop_file);
  int item, sub_item;
  lm_item(&item, &sub_item);
  int row = cat_arg_int(3, 2);
  char mix = edition == LM_AUDIOVISUAL ? '4' : cat_argc >= 5 && cat_argv[4][0] == '2' ? '2' : '1';
  char today[9];
  lm_today(today);
  vid_current_window();
  vid_printf_at(0, 0, "%c%c%c %s", VID_ATTR, vid_role[VID_ROLE_INSTRUCTIONS], VID_CLEAR_EOL,
                edition == LM_AUDIOVISUAL ? "QOAMERGE -- COPY/MERGE AUDIOVISUAL LISTS"
                                          : "QOBMERGE -- COPY/MERGE BOOK OR CD-ROM LISTS");
  vid_printf_at(0, 71, "%s%c%c", today, VID_ATTR, 7);
  vid_printf_at(20, 14, "Copying .....");
  lst_open_head_file();
  collect_merge_edit(edition, mix, item, sub_item);
  long record = Fheader(lst_head_file, LST_HEADER_SIZE);
  vid_open_window(22, 22, 26, 53, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf(" Loading edit program .....");
  lm_back_to_manager(item, row, record);
}
