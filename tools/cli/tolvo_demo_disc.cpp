// Writes the demo disc into a folder: tolvo_demo_disc OUTPUT_FOLDER
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "tools/lib/DemoDisc.h"

// Hands the one required folder argument to the disc writer and turns its answer into the exit
// code. CLI11_PARSE itself returns from main on bad arguments or --help.
int main(int argc, char** argv) {
    CLI::App app{"Writes the demo disc's resource files into a folder."};
    std::string folder;
    app.add_option("folder", folder, "Output folder")->required();
    CLI11_PARSE(app, argc, argv);
    if (!tools::WriteDemoDisc(folder)) {
        std::fprintf(stderr, "tolvo_demo_disc: cannot write %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
