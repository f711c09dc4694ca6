// QOASELS: a new list of specific audiovisual titles, looked up one by one.
#pragma once

int asels_main(int argc, char** argv);
