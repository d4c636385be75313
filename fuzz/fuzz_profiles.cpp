// The players' profile file in flash memory: the list read at start-up (headers, record versions, each
// record read and repaired or dropped, the damaged-file page for a file of another size or version), each
// listed profile loaded into a player slot, and the first one saved back over the same file. Bit 0 of the
// first byte keeps the rest as it is (any size: mostly the damaged-file path) or cuts or pads it with zeros
// to the file's own size, so that the entries themselves are read; the rest is the file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "console/flash.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/platform/Tavik_Wii_NAND.h"
#include "fuzz/FuzzSupport.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/core/KX_Settings.h"
#include "tools/lib/ScratchDisc.h"

namespace {

constexpr uint8_t kFitToFileSize = 0x1;

KX_PlayerProfile Named(const char16_t* name, int32_t difficulty) {
    KX_PlayerProfile profile(0, false);
    profile.SetName(name);
    profile.m_iDifficulty = difficulty;
    return profile;
}

// A profile file holding the profiles from entry 0 on, as the game writes it.
std::vector<uint8_t> ProfileFile(std::initializer_list<KX_PlayerProfile> profiles) {
    std::vector<uint8_t> file(KX_ProfileSystem::kFileSize, 0);
    uint32_t entry = 0;
    for (const KX_PlayerProfile& profile : profiles) {
        KX_ProfileHeader header;
        std::memcpy(header.m_wszName, profile.GetName(), sizeof header.m_wszName);
        std::memcpy(header.m_wszDate, u"01/02/09", 9 * sizeof(char16_t));
        std::memcpy(header.m_wszTime, u"10:00", 6 * sizeof(char16_t));
        Tavik_DataWriter headerWriter(file.data() + entry * KX_ProfileHeader::kSize, KX_ProfileHeader::kSize);
        header.Write(headerWriter);
        profile.WriteRecord(file.data() + KX_ProfileSystem::kRecordTableOffset + entry * KX_PlayerProfile::kRecordSize,
                            KX_PlayerProfile::kRecordSize);
        ++entry;
    }
    return file;
}

std::vector<uint8_t> Seed(uint8_t mode, const std::vector<uint8_t>& file) {
    std::vector<uint8_t> seed = {mode};
    seed.insert(seed.end(), file.begin(), file.end());
    return seed;
}

}  // namespace

fuzz::Seeds fuzz::MakeSeeds() {
    KX_PlayerProfile busy = Named(u"Cleo", 2);
    busy.m_uTotalSalvage = 1234;
    busy.m_bSubtitles = true;
    const std::vector<uint8_t> three = ProfileFile({Named(u"Ada", 0), Named(u"Bram", 1), busy});
    std::vector<uint8_t> shortFile = three;
    shortFile.resize(KX_ProfileSystem::kFileSize / 2);
    return {Seed(kFitToFileSize, three), Seed(kFitToFileSize, ProfileFile({Named(u"Solo", 1)})), Seed(0, shortFile),
            Seed(kFitToFileSize, {})};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tools::ScratchDisc* s_pxHome = [] {
        auto* made = new tools::ScratchDisc();
        console::flash::ResetForTests();
        console::flash::SetFolder(made->Path());
        return made;
    }();
    if (size < 1 || size > 2u * KX_ProfileSystem::kFileSize) {
        return 0;
    }
    std::vector<uint8_t> file(data + 1, data + size);
    if ((data[0] & kFitToFileSize) != 0) {
        file.resize(KX_ProfileSystem::kFileSize, 0);
    }
    s_pxHome->WriteFile(KX_ProfileSystem::szSAVE_FILENAME, file);
    Tavik_Wii_NAND::s_eState = Tavik_Wii_NAND::eNAND_STATE_IDLE;
    KX_ProfileSystem::Reset();
    KX_Settings::DeleteAllPlayerProfiles();

    KX_ProfileSystem::Platform_GetProfileList(true);
    const uint32_t listed = KX_ProfileSystem::s_uNumProfiles;
    for (uint32_t index = 0; index < listed; ++index) {
        KX_ProfileSystem::Platform_LoadProfile(index % KX_Settings::kMaxLocalPlayers, index);
    }
    if (listed != 0) {
        KX_ProfileSystem::Platform_SaveProfile(0, false);
    }
    KX_Settings::DeleteAllPlayerProfiles();
    KX_ProfileSystem::Reset();
    return 0;
}
