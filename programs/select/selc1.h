// The category criteria program QOBSELC1.
#pragma once

int sel1_main(int argc, char** argv);
