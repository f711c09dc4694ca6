// Terminal backend (not yet drawing: every run is headless for now).
#include "platform/plat_internal.h"

bool plat_term_start() { return false; }
void plat_term_stop() {}
void plat_term_resume() {}
void plat_term_refresh(bool) {}
void plat_term_beep() {}
int plat_term_poll() { return 0; }
int plat_term_wait() { return 0; }
bool plat_term_active() { return false; }
int plat_term_colours() { return 8; }
void plat_term_assume_shown() {}
void plat_term_emergency_restore() {}
