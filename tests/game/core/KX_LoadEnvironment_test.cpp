// Loading the level file: a level loads, and a file that is not one is refused before any of its
// chunks is read, with a log line that names the file and the reason.
#include "game/core/KX_LoadEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/platform/Tavik_GX_HierarchyRenderer.h"
#include "engine/platform/Tavik_GX_ShapeRenderer.h"
#include "engine/platform/Tavik_GX_SmoothSkinRenderer.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/DemoLevelWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TextFileWriter.h"

namespace {
namespace KX_LoadEnvironment_test_scope {

using tools::ResourceFileWriter;

// The demo level's start point.
constexpr uint32_t kStartPointGuid = 5000;

std::string g_strLog;
void CaptureLog(const char* text) { g_strLog += text; }
bool AnyMessage(Tavik_Message*) { return true; }

struct LevelFileCase {
    const char* label;
    const char* path;    // as the level select names it
    const char* reason;  // the reason the log gives, or null when the level loads
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const LevelFileCase& row, std::ostream* out) { *out << row.label; }

class LevelFile : public testing::TestWithParam<LevelFileCase> {
protected:
    void SetUp() override {
        const std::vector<uint8_t> level = tools::DemoLevelChunks();
        const std::vector<uint8_t> whole = ResourceFileWriter::Store(level, ResourceFileWriter::Storage::Plain);
        m_xRoot.WriteFile("disc/envs/level_01.wii", whole);
        m_xRoot.WriteFile("disc/envs/level_02.wii",
                          ResourceFileWriter::Store(level, ResourceFileWriter::Storage::Zlib));
        // Cut inside the entity chunk: the terminator and the chunk's last bytes are missing.
        m_xRoot.WriteFile("disc/envs/cut.wii", std::vector<uint8_t>(whole.begin(), whole.end() - 24));
        m_xRoot.WriteFile("disc/envs/text.wii", std::string("a level, honestly\n"));
        m_xRoot.WriteFile("disc/envs/folder.wii/inside.wii", whole);
        m_xRoot.WriteFile("outside.wii", whole);
        tools::ChunkWriter language;
        tools::TextFileWriter::LocalText(language, 4, 6, {{1016, u"Loading"}});
        language.Terminator();
        m_xRoot.WriteFile("disc/misc/american.tvkBE",
                          ResourceFileWriter::Store(language.Data(), ResourceFileWriter::Storage::Plain));

        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
        Tavik_Network::Initialise(false, true, AnyMessage, AnyMessage, 1, 1, 1, nullptr);
        console::disc::SetFolder(m_xRoot.HostPath("disc"));
        Tavik_FileAccess::Initialise();
        g_strLog.clear();
        console::os::SetReportSink(CaptureLog);
    }
    void TearDown() override {
        console::os::SetReportSink(nullptr);
        KX_LoadEnvironment::DefaultFileToLoad = nullptr;
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        Tavik_Entity_System::DestroyAllEntities();
        // Whatever of the level an earlier test's registered readers took in (its modules, cutscenes,
        // lights, environment, navigation) goes as it does when the game unloads a level.
        Tavik_Core::Reset();
        Tavik_Network::Shutdown();
        Tavik_ClassifiedList_System::Shutdown();
        // The level's meshes went to the renderers as it loaded.
        Tavik_GX_ShapeRenderer::Shutdown();
        Tavik_GX_HierarchyRenderer::Shutdown();
        Tavik_GX_SmoothSkinRenderer::Shutdown();
    }

    tools::ScratchDisc m_xRoot;
};

TEST_P(LevelFile, LoadsOnlyALevelAndNamesTheReasonForAnythingElse) {
    const LevelFileCase& row = GetParam();
    KX_LoadEnvironment::DefaultFileToLoad = row.path;
    const bool loaded = KX_LoadEnvironment::Load();
    const bool madeTheStartPoint = Tavik_Entity_Server::s_xList.FindObject(kStartPointGuid) != nullptr;
    if (row.reason == nullptr) {
        EXPECT_TRUE(loaded) << g_strLog;
        EXPECT_TRUE(madeTheStartPoint);
        EXPECT_EQ(g_strLog.find("Level load failed"), std::string::npos) << g_strLog;
        return;
    }
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(madeTheStartPoint) << "nothing of a refused file is read";
    const std::string line = std::string("Level load failed: ") + row.path + ": " + row.reason + "\n";
    EXPECT_NE(g_strLog.find(line), std::string::npos) << "expected " << line << "in:\n" << g_strLog;
}

INSTANTIATE_TEST_SUITE_P(
    Files, LevelFile,
    testing::Values(LevelFileCase{"Plain", "envs\\level_01.wii", nullptr},
                    LevelFileCase{"Zlib", "envs\\level_02.wii", nullptr},
                    LevelFileCase{"Missing", "envs\\level_09.wii", "not found"},
                    LevelFileCase{"Folder", "envs\\folder.wii", "not found"},
                    LevelFileCase{"OutsideTheDisc", "..\\outside.wii", "not found"},
                    LevelFileCase{"NotAResourceFile", "envs\\text.wii", "not a resource file"},
                    LevelFileCase{"Truncated", "envs\\cut.wii",
                                  "truncated (its chunks break off before the terminator)"},
                    LevelFileCase{"LanguageFile", "misc\\american.tvkBE", "no level chunks"}),
    [](const testing::TestParamInfo<LevelFileCase>& info) { return std::string(info.param.label); });

}  // namespace KX_LoadEnvironment_test_scope
}  // namespace
