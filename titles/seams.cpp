// Browser operations that are built in their own modules later. Until then
// each one tells the user that it is not available, or does nothing.
#include "lib/screen/screen.h"
#include "titles/browse.h"

namespace {
void not_yet() { err_notice("this function is not available yet"); }
}  // namespace

void ttl_dne_notice() {}
void ttl_platform_legend() { not_yet(); }
void ttl_short_card() { not_yet(); }
