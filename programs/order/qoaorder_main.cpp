/*
 * The audiovisual order program's entry point: ord_main_av's result becomes the exit code.
 */
#include "programs/order/orders.h"

int main(int argc, char** argv) { return ord_main_av(argc, argv); }
