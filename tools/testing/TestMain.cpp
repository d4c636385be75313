// The test programs' entry point. Some tests leave the graphics executor running for the ones after
// them; its thread and GL context must end while the driver is whole, and the driver registers its exit
// clean-up as it first needs each part, after any handler of ours. So the console's halt steps run once
// the last test is over, before main returns, as they do at the game's own end.
//
// A death test's child runs the test again from the start in a process of its own and dies in it, so
// the scratch folders its fixture made are never removed by their owners. Every scratch folder of the
// program and its children is made in one folder of this run's own, and after each test the ones the
// children left are removed; the folder goes with the program. A child's folder still there after the
// last test is one that clean-up missed, and is named on the error stream before the folder goes (the
// program's own may still be held by a static owner that goes after main).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "console/os.h"
#include "tools/lib/ScratchDisc.h"

namespace {

namespace fs = std::filesystem;

// The folders in the run's folder that a death test's child made.
std::vector<fs::path> ChildrensFolders(const std::string& root) {
    std::vector<fs::path> folders;
    std::error_code error;
    for (fs::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error)) {
        if (!tools::ScratchDisc::MadeByThisProcess(entry->path().filename().string())) {
            folders.push_back(entry->path());
        }
    }
    return folders;
}

class RemoveChildrensScratch : public testing::EmptyTestEventListener {
public:
    explicit RemoveChildrensScratch(std::string root) : root_(std::move(root)) {}

    void OnTestEnd(const testing::TestInfo&) override {
        for (const fs::path& folder : ChildrensFolders(root_)) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    }

private:
    std::string root_;
};

// Names the children's folders still in the run's folder on one line on the error stream; nothing when
// there are none.
void NameWhatChildrenLeft(const std::string& root) {
    std::string names;
    for (const fs::path& folder : ChildrensFolders(root)) {
        names += " " + folder.filename().string();
    }
    if (!names.empty()) {
        std::fprintf(stderr, "left in the run's scratch folder by death tests' children after the last test:%s\n",
                     names.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // A death test's child finds the folder already named by its parent and leaves it to the parent.
    std::string root;
    if (std::getenv(tools::ScratchDisc::kRootVariable) == nullptr) {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "tolvo-tests-XXXXXX").string();
        if (!error && ::mkdtemp(pattern.data()) != nullptr) {
            root = pattern;
            ::setenv(tools::ScratchDisc::kRootVariable, root.c_str(), 1);
            testing::UnitTest::GetInstance()->listeners().Append(new RemoveChildrensScratch(root));
        }
    }
    const int status = RUN_ALL_TESTS();
    console::os::RunHaltSteps();
    if (!root.empty()) {
        NameWhatChildrenLeft(root);
        std::error_code ignored;
        fs::remove_all(root, ignored);
        ::unsetenv(tools::ScratchDisc::kRootVariable);
    }
    return status;
}
