// QOBSELF: selection by series or subject from the book catalog's set
// files; the audiovisual catalog goes on to QOASELF.
#pragma once

int self_main(int argc, char** argv);
