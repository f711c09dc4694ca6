// QOASELC2: the audiovisual category search. Started by the criteria
// program after it wrote the criteria file; runs the search, shows the
// count and hands the list to the audiovisual editor. A saved list ends in
// the main menu; a cancelled search, no match or a list not saved go back
// to the criteria program with AGAIN, the criteria as entered.
#pragma once

// The whole program; returns only through Chain.
int sel_av_engine_main(int argc, char** argv);
