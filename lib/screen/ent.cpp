#include "lib/screen/ent.h"
char ent_text[ENT_TEXT_MAX + 1];
int ent_numeric;
uint8_t ent_value8;
int16_t ent_value16;
int32_t ent_value32;
double ent_value_double;
int ent_exit_code;
int ent_empty_exit;
char* ent_preset(const char*, ...) {
  static char preset[ENT_TEXT_MAX + 1];
  return preset;
}
int ent_field(int, int, int, int, const char*) { return 0; }
