/*
 * Turns requests for spoken lines into playing sounds: chatter by category and character type,
 * companion lines by dialogue ID, scripted lines by sound ID. Each route takes a free memory from
 * a fixed pool, fills it and passes it to the engine's dialogue controller, giving back a handle
 * or -1. The sounds must be loaded beforehand: the companions' by Initialise, the other speakers'
 * by LoadDialogue when a skin of theirs is named, with bits in s_xFlags preventing a second load.
 * The queries at the end read the memories' states and speaker flags to tell who is talking and
 * whether a tannoy line may start.
 */
#include "game/sound/KX_Sound_DialogueController.h"

#include "engine/core/Tavik_GetHashID.h"
#include "engine/sound/Tavik_Sound_DialogueController.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_NameIDs.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/sound/KX_Sound_DialogueMemories.h"

uint32_t KX_Sound_DialogueController::s_xFlags = 0;

namespace {

using DC = Tavik_Sound_DialogueController;
using KX_DC = KX_Sound_DialogueController;
constexpr int8_t _ = -1;  // the speaker has no line for the category
// Each table below needs an entry for every category. A shorter list would still compile, but the
// missing entries would become 0, which is a real line and not silence.
constexpr uint32_t kCategories = KX_DC::kCategoryCount;

// The speaker's line per chatter category.
constexpr int8_t kRivuInfantryLines[kCategories] = {6,  11, 10, 1,  19, 8, 4,  18, _,  16, 21, _,  15,
                                                    17, 7,  23, 2,  _,  _, 22, 13, 27, _,  _,  _,  _,
                                                    _,  _,  9,  26, 24, 12, 0, 20, 5,  3,  25, 14};
constexpr int8_t kRivuSergeantLines[kCategories] = {_, _, 8, 4, _, 6, _, _, _, _, 11, _, _, 10, 1, _, _, _, _,
                                                    _, _, _, 3, 2, 7, 12, 0, _, _, _, _,  9, 5, _,  _, _, _, _};
constexpr int8_t kDovureLines[kCategories] = {6, _, 10, 1, _, 8, 4, 17, 9, 13, 14, _, 18, 15, 7, 19, 2, _, _,
                                              _, 12, _, _, _, _, _, _, _, _, _, _, 11, 0, 16, 5, 3, _, _};
constexpr int8_t kVozizozInfantryLines[kCategories] = {_, _, _, 0, _, _, 5, _, _, _, 4, 7, 6, _, _, _, _, _, _,
                                                       _, _, _, _, _, _, _, _, _, 3, _, _, 0, 1, _, _, 2, _, _};
constexpr int8_t kGILines[kCategories] = {_, _, _, _, _, 0, 1, _, _, _, 2, _, 3, _, _, _, _, _, _,
                                          _, _, _, 4, _, _, _, _, _, _, _, _, _, 5, _, _, 6, _, _};
constexpr int8_t kVedazLines[kCategories] = {_, _, _, _, _, 0, _, _, _, _, _, _, 3, _, _, _, _, _, _,
                                             _, _, _, _, _, _, _, _, 1, _, _, _, _, 2, _, _, _, _, _};

constexpr uint32_t kDazidiCategoryFirst = 17;
constexpr uint32_t kDazidiCategorySecond = 18;
constexpr int32_t kDazidiFirstLine = 7;
constexpr int32_t kDazidiSecondLine = 8;

enum class Speaker : uint8_t { None, RivuInfantryman, VozizozInfantryman, RivuSergeant, Dovure, Dazidi, GI, Vedaz };

// Points at static speaker data and tables and owns nothing.
struct ChatterSpeaker {
    const KX_DialogueSpeaker* pxSpeaker;
    const int8_t* pcLines;
    uint32_t uFlags;
};

// Several character types share one voice, so they also share its pool of memories and its lines.
// A type not listed here has no chatter.
Speaker SpeakerOfType(uint32_t characterType) {
    switch (characterType) {
        case 4: case 11: case 12: case 16: case 17: case 22: case 25: case 33:
            return Speaker::RivuInfantryman;
        case 8:
            return Speaker::VozizozInfantryman;
        case 9: case 34:
            return Speaker::RivuSergeant;
        case 18:
            return Speaker::Dovure;
        case 31:
            return Speaker::Dazidi;
        case 32:
            return Speaker::GI;
        case 36:
            return Speaker::Vedaz;
        default:
            return Speaker::None;
    }
}

ChatterSpeaker Chatter(Speaker speaker) {
    switch (speaker) {
        case Speaker::RivuInfantryman:
            // The infantryman, the sergeant and Dovure carry the same speaker flag but draw on
            // separate pools, so one of them using up its memories does not silence the others.
            return {&RivuInfantrymanDialogueMemory::s_xSpeaker, kRivuInfantryLines, DialogueMemory::FLAG_RIVU};
        case Speaker::VozizozInfantryman:
            return {&VozizozInfantrymanDialogueMemory::s_xSpeaker, kVozizozInfantryLines,
                    DialogueMemory::FLAG_VOZIZOZ};
        case Speaker::RivuSergeant:
            return {&RivuSergeantDialogueMemory::s_xSpeaker, kRivuSergeantLines, DialogueMemory::FLAG_RIVU};
        case Speaker::Dovure:
            return {&DovureDialogueMemory::s_xSpeaker, kDovureLines, DialogueMemory::FLAG_RIVU};
        case Speaker::GI:
            return {&GIDialogueMemory::s_xSpeaker, kGILines, DialogueMemory::FLAG_GI};
        case Speaker::Vedaz:
            return {&ZozirDialogueMemory::s_xSpeaker, kVedazLines, DialogueMemory::FLAG_VEDAZ};
        default:
            // Stands for None and Dazidi, which PlayDialogue deals with before it gets here; the
            // null table must not be indexed.
            return {nullptr, nullptr, 0};
    }
}

// Only finds a memory and does not reserve it: it stays free until EvaluateAndPlay claims it, so
// no second search may come between. Null means the whole pool is in use.
StandardDialogueMemory* FirstFree(const KX_DialogueSpeaker& speaker) {
    for (uint32_t index = 0; index < StandardDialogueMemory::kNumMemories; ++index) {
        StandardDialogueMemory* const memory = speaker.pfnMemory(index);
        if (memory->m_eState == DialogueMemory::STATE_FREE) {
            return memory;
        }
    }
    return nullptr;
}

// Counts a memory from its claim until it is free again, which is longer than the time its sound
// plays.
bool AnyNotFree(const KX_DialogueSpeaker& speaker) {
    for (uint32_t index = 0; index < StandardDialogueMemory::kNumMemories; ++index) {
        if (speaker.pfnMemory(index)->m_eState != DialogueMemory::STATE_FREE) {
            return true;
        }
    }
    return false;
}

bool ScriptedPlayingWithFlag(uint32_t mask) {
    for (const ScriptedDialogueMemory& memory : ScriptedDialogueMemory::s_axDialogueMemory) {
        // A mask of several bits matches a line that has any one of them.
        if (memory.m_eState == DialogueMemory::STATE_PLAYING && (memory.m_uSpeakerFlags & mask) != 0) {
            return true;
        }
    }
    return false;
}

// Claims a filled memory and plays it, expelling a worse line at the voice limit; a memory that does
// not play is cleared.
int32_t EvaluateAndPlay(StandardDialogueMemory& memory) {
    // The caller must have filled in the line, position and radii by now. This also comes before
    // the voice check because ExpelWorseSound compares m_fWorthiness with the lines already
    // playing.
    const bool worthy = memory.EvaluateSoundWorthiness();
    memory.m_eState = DialogueMemory::STATE_CLAIMED;
    int32_t handle = -1;
    // The order of the tests matters: a playing line is expelled only when this one is worthy and
    // the limit is really reached.
    if (worthy && (!DC::PlatformSoundLimitReached() || DC::ExpelWorseSound(memory.m_fWorthiness))) {
        handle = DC::PlaySound(&memory, 1.0f);
    }
    // Reached when the line is unworthy, when no voice could be won and when PlaySound fails.
    // Without the Clear each such request would leave a memory claimed, and the pool would run
    // out.
    if (handle == -1) {
        memory.Clear();
    }
    return handle;
}

int32_t PlayCompanion(const KX_DialogueSpeaker& speaker, uint32_t flag, int32_t dialogue,
                      const Tavik_Vector_3* position, float outerRadius) {
    // Ids arrive in messages: a negative one is as unknown as one past the table.
    if (dialogue < 0 || dialogue >= speaker.iNoneID) {
        return -1;
    }
    // A companion does not talk over itself: its own tannoy or scripted line blocks this one.
    // Another companion's line does not, since just the one flag is tested.
    if (TannoyDialogueMemory::AnyPlayingWithFlag(flag) || ScriptedPlayingWithFlag(flag)) {
        return -1;
    }
    StandardDialogueMemory* const memory = FirstFree(speaker);
    if (memory == nullptr) {
        return -1;
    }
    memory->m_iDialogueID = dialogue;
    memory->m_uSpeakerFlags = flag;
    // Without a position the line is not placed in the world; the position and radii are then left
    // alone and outerRadius has no effect.
    memory->m_bPositional = position != nullptr;
    if (position != nullptr) {
        memory->m_xPosition = *position;
        memory->m_fInnerRadius = 1.0f;
        memory->m_fOuterRadius = outerRadius;
    }
    return EvaluateAndPlay(*memory);
}

void LoadPlaySounds(const KX_DialogueSpeaker& speaker) {
    for (int32_t dialogue = 0; dialogue < speaker.iNoneID; ++dialogue) {
        // Loads just the variant currently chosen for each line, not all of them. With a sound
        // base of 1000, an offset of 12 and variant 2, the sound is 1014. The lookup data must
        // therefore be set up before this runs.
        Tavik_Sound_System::LoadReplaceableSound(speaker.uSoundBase + speaker.GetOffset(dialogue) +
                                                 speaker.pxData[dialogue].m_ucPlayVariant);
    }
}

template <class Memory>
void ClearAll() {
    for (Memory& memory : Memory::s_axDialogueMemory) {
        memory.Clear();
    }
}

// A skin is named by the hash of its name, except the few whose key is a fixed id: an actor is given
// that id, so hashing their names would never match it.
struct SkinSpeaker {
    const char* pszSkin;  // the skin's name, hashed when it has no fixed id
    uint32_t uSkinKey;    // the fixed id, or 0
    const KX_DialogueSpeaker* pxSpeaker;
    uint32_t uLoadedBit;

    // A name takes precedence over the fixed id, and it is hashed anew at each call.
    uint32_t Key() const { return pszSkin != nullptr ? Tavik_GetHashID(pszSkin) : uSkinKey; }
};

// Rows with the same speaker must carry the same loaded bit: the first of its skins to arrive
// loads the lines and the others find the bit set. Different bits would load the same sounds
// again.
const SkinSpeaker kSkins[] = {
    {nullptr, KX_NameID::kRivu, &RivuInfantrymanDialogueMemory::s_xSpeaker, KX_DC::kLoadedRivuInfantryman},
    {"Rivu_Shotgun_Skirmer", 0, &RivuInfantrymanDialogueMemory::s_xSpeaker, KX_DC::kLoadedRivuInfantryman},
    {"rivu_emp", 0, &RivuInfantrymanDialogueMemory::s_xSpeaker, KX_DC::kLoadedRivuInfantryman},
    {"rivu_sniper", 0, &RivuInfantrymanDialogueMemory::s_xSpeaker, KX_DC::kLoadedRivuInfantryman},
    {"Rivu_Sailor", 0, &RivuInfantrymanDialogueMemory::s_xSpeaker, KX_DC::kLoadedRivuInfantryman},
    {"Vozizoz_S3_Agent", 0, &VozizozInfantrymanDialogueMemory::s_xSpeaker, KX_DC::kLoadedVozizozInfantryman},
    {"vozizoz_infantry", 0, &VozizozInfantrymanDialogueMemory::s_xSpeaker, KX_DC::kLoadedVozizozInfantryman},
    {nullptr, KX_NameID::kRivuSarge, &RivuSergeantDialogueMemory::s_xSpeaker, KX_DC::kLoadedRivuSergeant},
    {"Base_Commander_Ingame", 0, &RivuSergeantDialogueMemory::s_xSpeaker, KX_DC::kLoadedRivuSergeant},
    {"rivu_marine", 0, &RivuSergeantDialogueMemory::s_xSpeaker, KX_DC::kLoadedRivuSergeant},
    {"vozizoz_sarge", 0, &VozizozSergeantDialogueMemory::s_xSpeaker, KX_DC::kLoadedVozizozSergeant},
    {nullptr, KX_NameID::kDovure, &DovureDialogueMemory::s_xSpeaker, KX_DC::kLoadedDovure},
    {"gi_grunt", 0, &GIDialogueMemory::s_xSpeaker, KX_DC::kLoadedGI},
    {"Zozir_ingame", 0, &ZozirDialogueMemory::s_xSpeaker, KX_DC::kLoadedVedaz},
};

}  // namespace

void KX_Sound_DialogueController::Initialise() {
    DC::Initialise();
    // Each draws from the shared generator, so the order is part of what a run repeats.
    RivuInfantrymanDialogueMemory::InitialiseLookupData();
    RivuSergeantDialogueMemory::InitialiseLookupData();
    VozizozInfantrymanDialogueMemory::InitialiseLookupData();
    VozizozSergeantDialogueMemory::InitialiseLookupData();
    DovureDialogueMemory::InitialiseLookupData();
    GIDialogueMemory::InitialiseLookupData();
    ZozirDialogueMemory::InitialiseLookupData();
    DodezaDialogueMemory::InitialiseLookupData();
    DazidiDialogueMemory::InitialiseLookupData();
    ZoruDialogueMemory::InitialiseLookupData();
    // Has to follow the lookup set-up above, because the sounds to load are picked by each line's
    // current variant.
    LoadChipSounds();
    ClearAll<RivuInfantrymanDialogueMemory>();
    ClearAll<VozizozInfantrymanDialogueMemory>();
    ClearAll<RivuSergeantDialogueMemory>();
    ClearAll<VozizozSergeantDialogueMemory>();
    ClearAll<DovureDialogueMemory>();
    ClearAll<GIDialogueMemory>();
    ClearAll<ZozirDialogueMemory>();
    ClearAll<DodezaDialogueMemory>();
    ClearAll<DazidiDialogueMemory>();
    ClearAll<ZoruDialogueMemory>();
    ClearAll<ScriptedDialogueMemory>();
    // Drops only the loaded bits and keeps the other flags, so each speaker's lines are loaded
    // again when its skin is next named. The companions just loaded have no bit in the skin table.
    s_xFlags &= ~kLoadedBits;
}

void KX_Sound_DialogueController::Shutdown() { DC::Shutdown(); }

void KX_Sound_DialogueController::RenderDialogueStats() {}

// The companions have no row in kSkins, so LoadDialogue would not load them.
void KX_Sound_DialogueController::LoadChipSounds() {
    LoadPlaySounds(DodezaDialogueMemory::s_xSpeaker);
    LoadPlaySounds(DazidiDialogueMemory::s_xSpeaker);
    LoadPlaySounds(ZoruDialogueMemory::s_xSpeaker);
}

void KX_Sound_DialogueController::LoadDialogue(const uint32_t& skin) {
    for (const SkinSpeaker& entry : kSkins) {
        if (entry.Key() != skin) {
            continue;
        }
        // The bit belongs to the speaker, not the skin: after "rivu_emp" has loaded the
        // infantryman's lines, "rivu_sniper" loads nothing.
        if ((s_xFlags & entry.uLoadedBit) == 0) {
            LoadPlaySounds(*entry.pxSpeaker);
            s_xFlags |= entry.uLoadedBit;
        }
        // The first matching row ends the search, so a skin can bring in one speaker at most. A
        // skin not in the table loads nothing.
        return;
    }
}

int32_t KX_Sound_DialogueController::ToNIDID(uint32_t category) {
    // A missing line and a category past the table both become kNoneID, not the table's -1:
    // category 0 gives 6 and category 8 gives kNoneID. The range test must stay first, as it
    // guards the table reads.
    return category < kCategoryCount && kRivuInfantryLines[category] != _ ? kRivuInfantryLines[category]
                                                                           : RivuInfantrymanDialogueMemory::kNoneID;
}

int32_t KX_Sound_DialogueController::ToKDID(uint32_t category) {
    // Works like ToNIDID on Dovure's table: category 7 gives 17, category 4 gives kNoneID.
    return category < kCategoryCount && kDovureLines[category] != _ ? kDovureLines[category]
                                                                     : DovureDialogueMemory::kNoneID;
}

int32_t KX_Sound_DialogueController::PlayDialogue(uint32_t category, uint32_t characterType,
                                                  const Tavik_Vector_3& position) {
    // The category comes from a message: a row past the table would be read out of bounds.
    if (category >= kCategoryCount || characterType >= kCharacterTypeCount) {
        return -1;
    }
    const Speaker speaker = SpeakerOfType(characterType);
    if (speaker == Speaker::None) {
        return -1;
    }
    // Must be settled before Chatter is called, which has no table for Dazidi.
    if (speaker == Speaker::Dazidi) {
        if (category != kDazidiCategoryFirst && category != kDazidiCategorySecond) {
            return -1;
        }
        const int32_t line = category == kDazidiCategoryFirst ? kDazidiFirstLine : kDazidiSecondLine;
        // Takes the companion route, so this chatter is also dropped while a tannoy or scripted
        // line of Dazidi's is playing.
        return PlayDialogue(KX_Dazidi_Dialogue_ID{line}, &position, kChatterOuterRadius);
    }
    const ChatterSpeaker chatter = Chatter(speaker);
    const int32_t line = chatter.pcLines[category];
    if (line == _) {
        return -1;
    }
    StandardDialogueMemory* const memory = FirstFree(*chatter.pxSpeaker);
    // With the speaker's pool full the request is dropped before its worth is weighed; expelling a
    // worse line helps only against the voice limit.
    if (memory == nullptr) {
        return -1;
    }
    memory->m_iDialogueID = line;
    memory->m_xPosition = position;
    memory->m_fInnerRadius = kChatterInnerRadius;
    memory->m_fOuterRadius = kChatterOuterRadius;
    memory->m_uSpeakerFlags = chatter.uFlags;
    return EvaluateAndPlay(*memory);
}

// The three companion overloads differ only in pool and speaker flag. Their separate ID types keep
// one companion's line number from being played with another's voice.
int32_t KX_Sound_DialogueController::PlayDialogue(const KX_Dodeza_Dialogue_ID& dialogue,
                                                  const Tavik_Vector_3* position, float radius) {
    return PlayCompanion(DodezaDialogueMemory::s_xSpeaker, DialogueMemory::FLAG_DODEZA, dialogue.m_iDialogue,
                         position, radius);
}

int32_t KX_Sound_DialogueController::PlayDialogue(const KX_Dazidi_Dialogue_ID& dialogue,
                                                  const Tavik_Vector_3* position, float radius) {
    return PlayCompanion(DazidiDialogueMemory::s_xSpeaker, DialogueMemory::FLAG_DAZIDI, dialogue.m_iDialogue,
                         position, radius);
}

int32_t KX_Sound_DialogueController::PlayDialogue(const KX_Zoru_Dialogue_ID& dialogue,
                                                  const Tavik_Vector_3* position, float radius) {
    return PlayCompanion(ZoruDialogueMemory::s_xSpeaker, DialogueMemory::FLAG_ZORU, dialogue.m_iDialogue, position,
                         radius);
}

int32_t KX_Sound_DialogueController::PlayScriptDialogue(uint32_t sound, const Tavik_Vector_3& position,
                                                        uint32_t speakerFlags) {
    // Sound 0 means there is nothing to play, so no memory is taken.
    if (sound == 0) {
        return -1;
    }
    ScriptedDialogueMemory* memory = nullptr;
    for (ScriptedDialogueMemory& candidate : ScriptedDialogueMemory::s_axDialogueMemory) {
        if (candidate.m_eState == DialogueMemory::STATE_FREE) {
            memory = &candidate;
            break;
        }
    }
    if (memory == nullptr) {
        return -1;
    }
    memory->m_uSoundID = sound;
    memory->m_xPosition = position;
    // The result is ignored: unlike chatter, a scripted line is not turned down for low
    // worthiness.
    memory->EvaluateSoundWorthiness();
    memory->m_uSpeakerFlags = speakerFlags;
    int32_t handle = -1;
    // A scripted line never expels another.
    if (!DC::PlatformSoundLimitReached()) {
        // Claimed only once a voice is available. At the limit the memory is still free but
        // already filled in, and the Clear below wipes it.
        memory->m_eState = DialogueMemory::STATE_CLAIMED;
        handle = DC::PlaySound(memory, 1.0f);
    }
    if (handle == -1) {
        memory->Clear();
    }
    return handle;
}

void KX_Sound_DialogueController::DestroyDialogue(int32_t& handle) { DC::DestroyDialogue(handle); }

bool KX_Sound_DialogueController::ShouldPlayTannoySound(Tavik_Sound_ID /*sound*/, uint32_t speakerFlags) {
    // One tannoy line at a time (the asking memory is still free).
    if (TannoyDialogueMemory::AnyPlaying()) {
        return false;
    }
    // One companion bit is enough to make it a companion line.
    const bool companion = (speakerFlags & DialogueMemory::FLAGS_COMPANION) != 0;
    // Companion lines need a living player and a level not failed even without the flag that asks
    // for it; other lines need them only with the flag.
    if ((speakerFlags & DialogueMemory::FLAG_NEEDS_LIVING_PLAYER) != 0 || companion) {
        if (KX_Game_Core::s_eLevelStatus == -1 || KX_Game_Core::AreAllLocalPlayersDead()) {
            return false;
        }
    }
    if ((speakerFlags & DialogueMemory::FLAG_OPTIONAL_CHATTER) != 0) {
        // Without a profile nobody has asked for the chatter to be silenced.
        const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
        if (profile != nullptr && profile->m_iChipChatterLevel == 1) {
            return false;
        }
    }
    if (companion) {
        const KX_ClientActor_Player* const player = KX_Game_Core::GetLocalPlayerByIdx(0);
        // One working chip is enough, whichever companion the line belongs to. Without a first
        // local player there are no chips to ask about, and the line is allowed.
        if (player != nullptr && player->IsChipDisabled(KX_BIOCHIP_ZORU) && player->IsChipDisabled(KX_BIOCHIP_DODEZA) &&
            player->IsChipDisabled(KX_BIOCHIP_DAZIDI)) {
            return false;
        }
    }
    return true;
}

bool KX_Sound_DialogueController::ChipIsSpeaking(uint32_t chip) {
    // A chip value that matches none of the three below keeps the full mask and so asks whether
    // any companion is speaking.
    uint32_t flag = DialogueMemory::FLAGS_COMPANION;
    if (chip == KX_BIOCHIP_ZORU) {
        flag = DialogueMemory::FLAG_ZORU;
    } else if (chip == KX_BIOCHIP_DAZIDI) {
        flag = DialogueMemory::FLAG_DAZIDI;
    } else if (chip == KX_BIOCHIP_DODEZA) {
        flag = DialogueMemory::FLAG_DODEZA;
    }
    if (TannoyDialogueMemory::AnyPlayingWithFlag(flag) || ScriptedPlayingWithFlag(flag)) {
        return true;
    }
    // The companions' own pools count from claim to release, whereas tannoy and scripted lines
    // count only while they play. The flag tests limit the search to the chip asked about, or let
    // all three pools through for the full mask.
    return ((flag & DialogueMemory::FLAG_DAZIDI) != 0 && AnyNotFree(DazidiDialogueMemory::s_xSpeaker)) ||
           ((flag & DialogueMemory::FLAG_DODEZA) != 0 && AnyNotFree(DodezaDialogueMemory::s_xSpeaker)) ||
           ((flag & DialogueMemory::FLAG_ZORU) != 0 && AnyNotFree(ZoruDialogueMemory::s_xSpeaker));
}

bool KX_Sound_DialogueController::RozodadiIsSpeaking() {
    // Looks at tannoy lines alone; a scripted line with the same flag does not count.
    return TannoyDialogueMemory::AnyPlayingWithFlag(DialogueMemory::FLAG_ROZODADI);
}
