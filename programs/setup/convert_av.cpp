// Audiovisual entries of the list conversion.
#include "programs/setup/convert.h"

void cnv_open_av_catalog(CnvCatalog* c) { c->av_open = 1; }

void cnv_close_av_catalog(CnvCatalog* c) { c->av_open = 0; }

// Until the audiovisual catalog can be read, an audiovisual entry is kept as
// it is; only the totals are counted.
void cnv_convert_av_entry(CnvCatalog*, AvListEntry* e, ListTotals* t) {
  ListTotals share = ttl_entry_share(e->quantity, e->price, static_cast<unsigned char>(e->item_number[7]) > ' ');
  t->titles++;
  ttl_totals_add(t, share, 1);
}
