// The executable's entry point.
#include "engine/platform/Tavik_Wii_Main.h"

int main(int argc, char** argv) { return Tavik_Main(argc, argv); }
