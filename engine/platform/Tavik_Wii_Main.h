// The program's entry: parses the console stand-in's command line, runs the program and halts.
#pragma once

int Tavik_Main(int argc, char** argv);
