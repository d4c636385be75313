/*
 * Holds each speaker's line tables and works out from them which recording a dialogue memory
 * plays, which text goes with it, how worthy it is of a voice and how its sound is created. The
 * shared methods reach the tables through GetSpeaker, so speakers differ in data and not in logic.
 * InitialiseLookupData has to run first, or each line stays on its first variant. The variant
 * choices belong to the class, not to one memory. Creating a sound may widen a memory's outer
 * radius, and later ratings and text checks then use the wider one. Scripted memories bypass the
 * tables.
 */
#include "game/sound/KX_Sound_DialogueMemories.h"

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "game/core/KX_NameIDs.h"

namespace {

// Each speaker's array holds objects of its own class, so it has to be indexed with that class's
// type; stepping a base pointer through it would assume the base's size. Instantiating this per
// class gives the speaker description one function type for them all.
template <class Memory>
StandardDialogueMemory* MemoryOf(uint32_t index) {
    return &Memory::s_axDialogueMemory[index];
}

}  // namespace

// ---- The speakers' tables ------------------------------------------------------------------------------
// Offsets are cumulative variant counts; the last entry of each table is the none id. Rivu infantryman
// lines 16 and 17 overlap as recorded: line 16 plays offsets 198 to 205 and line 17 204 to 211.

#define KX_DIALOGUE_SPEAKER(Name, Base, Page, PageKey, Creation, NearText, Chatter, Offsets)                    \
    Name Name::s_axDialogueMemory[kNumMemories];                                                            \
    KX_DialogueData Name::s_axDialogueData[kNoneID + 1];                                                    \
    const KX_DialogueSpeaker Name::s_xSpeaker = {Base,                                                      \
                                                 kNoneID,                                                   \
                                                 Page,                                                      \
                                                 PageKey,                                                   \
                                                 KX_DialogueSpeaker::Creation,                              \
                                                 NearText,                                                  \
                                                 Chatter,                                                   \
                                                 Name::s_aucVariants,                                       \
                                                 Offsets,                                                   \
                                                 Chatter ? Name::s_aeDIDToPriority : nullptr,               \
                                                 Name::s_axDialogueData,                                    \
                                                 &MemoryOf<Name>}

// Each of these two fills both offset fields of the speaker description, the byte table first and
// the 16-bit table second, so exactly one of the pointers is set and GetOffset can tell which to
// read.
#define KX_OFFSETS8(Name) Name::s_aucDIDToSoundOffset, nullptr
#define KX_OFFSETS16(Name) nullptr, Name::s_ausDIDToSoundOffset

const uint8_t DodezaDialogueMemory::s_aucVariants[] = {5, 16, 4, 24, 6, 8, 4, 7, 6, 4, 2, 1};
const uint8_t DodezaDialogueMemory::s_aucDIDToSoundOffset[] = {0, 5, 21, 25, 49, 55, 63, 67, 74, 80, 84, 0};
// Only fills the declared array. A companion is not chatter, so its speaker description gets a
// null priority table, and code that reads priorities has to test bChatter first.
const int32_t DodezaDialogueMemory::s_aeDIDToPriority[] = {0};
KX_DIALOGUE_SPEAKER(DodezaDialogueMemory, 1000000, "dodeza", 0, CREATION_COMPANION, false, false,
                    KX_OFFSETS8(DodezaDialogueMemory));

const uint8_t ZoruDialogueMemory::s_aucVariants[] = {7, 18, 4, 8, 6, 6, 8, 8, 4, 7, 6, 3, 3, 1};
const uint8_t ZoruDialogueMemory::s_aucDIDToSoundOffset[] = {0, 7, 25, 29, 37, 43, 49, 57, 65, 69, 76, 82, 85, 0};
const int32_t ZoruDialogueMemory::s_aeDIDToPriority[] = {0};
KX_DIALOGUE_SPEAKER(ZoruDialogueMemory, 1001000, "zoru", KX_NameID::kZoru, CREATION_COMPANION, false, false,
                    KX_OFFSETS8(ZoruDialogueMemory));

const uint8_t DazidiDialogueMemory::s_aucVariants[] = {5, 9, 5, 12, 16, 6, 4, 3, 3, 6, 8, 6, 2, 1};
const uint8_t DazidiDialogueMemory::s_aucDIDToSoundOffset[] = {0, 5, 14, 19, 31, 47, 53, 57, 60, 63, 69, 77, 83, 0};
const int32_t DazidiDialogueMemory::s_aeDIDToPriority[] = {0};
KX_DIALOGUE_SPEAKER(DazidiDialogueMemory, 1002000, "dazidi", KX_NameID::kDazidi, CREATION_COMPANION, false, false,
                    KX_OFFSETS8(DazidiDialogueMemory));

const uint8_t RivuInfantrymanDialogueMemory::s_aucVariants[] = {16, 16, 16, 15, 16, 12, 12, 12, 15, 12,
                                                                10, 10, 10, 10, 8,  8,  8,  8,  6,  6,
                                                                5,  6,  6,  4,  4,  4,  4,  4,  1};
// The last real line starts at 259, which does not fit in a byte, so this speaker uses the 16-bit
// table.
const uint16_t RivuInfantrymanDialogueMemory::s_ausDIDToSoundOffset[] = {
    0, 16, 32, 48, 63, 79, 91, 103, 115, 130, 142, 152, 162, 172, 182, 190, 198, 204, 214, 220, 226, 231, 237, 243,
    247, 251, 255, 259, 0};
const int32_t RivuInfantrymanDialogueMemory::s_aeDIDToPriority[] = {1, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1,
                                                                    0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0};
KX_DIALOGUE_SPEAKER(RivuInfantrymanDialogueMemory, 1003000, "rivu", KX_NameID::kRivu, CREATION_WIDENED, true, true,
                    KX_OFFSETS16(RivuInfantrymanDialogueMemory));

const uint8_t VozizozInfantrymanDialogueMemory::s_aucVariants[] = {10, 10, 10, 10, 10, 10, 10, 10, 1};
const uint8_t VozizozInfantrymanDialogueMemory::s_aucDIDToSoundOffset[] = {0, 10, 20, 30, 40, 50, 60, 70, 0};
const int32_t VozizozInfantrymanDialogueMemory::s_aeDIDToPriority[] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
KX_DIALOGUE_SPEAKER(VozizozInfantrymanDialogueMemory, 1004000, "Vozizoz", 0, CREATION_PLAIN, false, true,
                    KX_OFFSETS8(VozizozInfantrymanDialogueMemory));

const uint8_t RivuSergeantDialogueMemory::s_aucVariants[] = {8, 12, 18, 12, 12, 10, 10, 10, 10, 8, 8, 8, 6, 1};
const uint8_t RivuSergeantDialogueMemory::s_aucDIDToSoundOffset[] = {0,  8,  20, 38,  50,  62,  72,
                                                                     82, 92, 102, 110, 118, 126, 0};
const int32_t RivuSergeantDialogueMemory::s_aeDIDToPriority[] = {1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 1, 0};
KX_DIALOGUE_SPEAKER(RivuSergeantDialogueMemory, 1005000, "rivu_sarge", KX_NameID::kRivuSarge, CREATION_WIDENED, false, true,
                    KX_OFFSETS8(RivuSergeantDialogueMemory));

const uint8_t VozizozSergeantDialogueMemory::s_aucVariants[] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 1};
const uint8_t VozizozSergeantDialogueMemory::s_aucDIDToSoundOffset[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 0};
const int32_t VozizozSergeantDialogueMemory::s_aeDIDToPriority[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
KX_DIALOGUE_SPEAKER(VozizozSergeantDialogueMemory, 1006000, "vozizoz_sarge", 0, CREATION_PLAIN, false, true,
                    KX_OFFSETS8(VozizozSergeantDialogueMemory));

const uint8_t DovureDialogueMemory::s_aucVariants[] = {16, 16, 16, 16, 16, 12, 12, 12, 12, 12, 8,
                                                       8,  8,  8,  8,  8,  4,  4,  4,  4,  1};
const uint8_t DovureDialogueMemory::s_aucDIDToSoundOffset[] = {0,   16,  32,  48,  64,  80,  92,  104, 116, 128, 140,
                                                               148, 156, 164, 172, 180, 188, 192, 196, 200, 0};
const int32_t DovureDialogueMemory::s_aeDIDToPriority[] = {1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0,
                                                           0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
KX_DIALOGUE_SPEAKER(DovureDialogueMemory, 1007000, "dovure", KX_NameID::kDovure, CREATION_WIDENED, false, true,
                    KX_OFFSETS8(DovureDialogueMemory));

const uint8_t GIDialogueMemory::s_aucVariants[] = {10, 10, 8, 10, 8, 8, 10, 1};
const uint8_t GIDialogueMemory::s_aucDIDToSoundOffset[] = {0, 10, 20, 28, 38, 46, 54, 0};
const int32_t GIDialogueMemory::s_aeDIDToPriority[] = {0, 1, 1, 1, 0, 0, 1, 0};
// The sound ids are packed here: the Dovure's 204 recordings end just below 1007204, and the 64 of
// this speaker end just below the next base, 1007268. An extra variant in either table would run
// into the following speaker's sounds.
KX_DIALOGUE_SPEAKER(GIDialogueMemory, 1007204, "gi_grunt", 0, CREATION_WIDENED, false, true,
                    KX_OFFSETS8(GIDialogueMemory));

// Vedaz's none id has no variants at all.
const uint8_t ZozirDialogueMemory::s_aucVariants[] = {3, 6, 4, 3, 0};
const uint8_t ZozirDialogueMemory::s_aucDIDToSoundOffset[] = {0, 3, 9, 13, 0};
const int32_t ZozirDialogueMemory::s_aeDIDToPriority[] = {0, 1, 1, 1, 0};
KX_DIALOGUE_SPEAKER(ZozirDialogueMemory, 1007268, "venus", 0, CREATION_WIDENED, false, true,
                    KX_OFFSETS8(ZozirDialogueMemory));

#undef KX_OFFSETS8
#undef KX_OFFSETS16
#undef KX_DIALOGUE_SPEAKER

ScriptedDialogueMemory ScriptedDialogueMemory::s_axDialogueMemory[kNumMemories];

// ---- Speakers ---------------------------------------------------------------------------------------------

uint32_t KX_DialogueSpeaker::GetOffset(int32_t dialogue) const {
    if (dialogue < 0 || dialogue > iNoneID) {
        return 0;
    }
    return pusOffsets != nullptr ? pusOffsets[dialogue] : pucOffsets[dialogue];
}

void KX_DialogueSpeaker::InitialiseLookupData() const {
    // The bound is inclusive because the tables carry one more entry, for the none id.
    for (int32_t dialogue = 0; dialogue <= iNoneID; ++dialogue) {
        KX_DialogueData& data = pxData[dialogue];
        data.m_ucVariantCount = pucVariants[dialogue];
        const uint32_t count = data.m_ucVariantCount;
        // One variant leaves nothing to choose between, and a count of 0, which one none id has,
        // must not reach RandomBelow because it divides by the count.
        if (count > 1) {
            data.m_ucPlayVariant = static_cast<uint8_t>(StandardDialogueMemory::RandomBelow(count));
            data.m_ucLoadVariant = static_cast<uint8_t>(StandardDialogueMemory::RandomBelow(count));
            // The two variants must differ, or the same recording would be heard twice running. On
            // a clash the next one up is taken, wrapping at the end: with 5 variants and both
            // draws 4, the load variant becomes 0. This avoids drawing again until the numbers
            // differ, at the price of making the successor twice as likely as the others.
            if (data.m_ucLoadVariant == data.m_ucPlayVariant) {
                const uint32_t next = data.m_ucPlayVariant + 1u;
                data.m_ucLoadVariant = static_cast<uint8_t>(next == count ? 0 : next);
            }
        } else {
            data.m_ucPlayVariant = 0;
            data.m_ucLoadVariant = 0;
        }
    }
}

// ---- Standard memories ----------------------------------------------------------------------------------

StandardDialogueMemory::StandardDialogueMemory() = default;

// The count must not be 0. The lowest bit of the generator's number is dropped before the
// remainder is taken, and each call moves the shared generator on by a step.
uint32_t StandardDialogueMemory::RandomBelow(uint32_t count) {
    return (Tavik_Random::s_xSharedGenerator.Step() >> 1) % count;
}

float StandardDialogueMemory::ProximityFactor(const Tavik_Vector_3& position, float outerRadius) {
    // The inner radius is fixed at 1 and the memory's own is not used, so changing m_fInnerRadius
    // affects how a line sounds but not how it is rated.
    return Tavik_Sound_System::IsPositionInRange(position, outerRadius, 1.0f);
}

const KX_DialogueData* StandardDialogueMemory::Data() const {
    const KX_DialogueSpeaker& speaker = GetSpeaker();
    // The none id is let through and has an entry of its own; null is returned only for ids
    // outside the table, and callers then use variant 0.
    if (m_iDialogueID < 0 || m_iDialogueID > speaker.iNoneID) {
        return nullptr;
    }
    return &speaker.pxData[m_iDialogueID];
}

// Neither the sound handle nor the speaker flags: the controller reads the handle while it finishes the
// line, and the ducking reads the flags.
void StandardDialogueMemory::Clear() {
    m_fWorthiness = 0.0f;
    m_eState = STATE_FREE;
    m_xPosition = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    m_fInnerRadius = 0.0f;
    m_fOuterRadius = 0.0f;
    // 0 would be a real line, so an empty memory carries the none id. It differs per speaker and
    // comes from a virtual call, which is why the derived constructors, not the base one, set it
    // at first.
    m_iDialogueID = GetSpeaker().iNoneID;
    m_bPositional = false;
}

Tavik_Sound_ID StandardDialogueMemory::GetSoundToPlay() const {
    const KX_DialogueData* const data = Data();
    const KX_DialogueSpeaker& speaker = GetSpeaker();
    return speaker.uSoundBase + speaker.GetOffset(m_iDialogueID) + (data != nullptr ? data->m_ucPlayVariant : 0u);
}

// Names the variant prepared for the next time. ShuffleSoundIndexData turns it into the play
// variant, so a sound loaded under this id is the one GetSoundToPlay names after the next shuffle.
Tavik_Sound_ID StandardDialogueMemory::GetSoundToLoad() const {
    const KX_DialogueData* const data = Data();
    const KX_DialogueSpeaker& speaker = GetSpeaker();
    return speaker.uSoundBase + speaker.GetOffset(m_iDialogueID) + (data != nullptr ? data->m_ucLoadVariant : 0u);
}

// Const for the memory, yet it changes the table that the class's memories share, so a shuffle by
// one moves the line on for the others too. The text id is built from the play variant as well:
// sound and text match only when both are read on the same side of a shuffle.
void StandardDialogueMemory::ShuffleSoundIndexData() const {
    const KX_DialogueData* const found = Data();
    if (found == nullptr || found->m_ucVariantCount <= 1) {
        return;
    }
    KX_DialogueData& data = GetSpeaker().pxData[m_iDialogueID];
    const uint32_t count = data.m_ucVariantCount;
    // The prepared variant has to be promoted before the draw is compared, since the new load
    // variant must differ from what plays next. With 4 variants and 3 prepared, 3 becomes the play
    // variant, and drawing 3 again gives 0.
    data.m_ucPlayVariant = data.m_ucLoadVariant;
    uint32_t next = RandomBelow(count);
    if (next == data.m_ucPlayVariant) {
        next = data.m_ucPlayVariant + 1u == count ? 0u : data.m_ucPlayVariant + 1u;
    }
    data.m_ucLoadVariant = static_cast<uint8_t>(next);
}

// Rates a chatter line again from its current position and radius. Unlike EvaluateSoundWorthiness
// it does not look for another speaker saying the same line, and a result of 0 is just stored.
// Companions keep the fixed worthiness they were given.
void StandardDialogueMemory::UpdateSoundWorthiness() {
    const KX_DialogueSpeaker& speaker = GetSpeaker();
    if (!speaker.bChatter || m_iDialogueID < 0 || m_iDialogueID > speaker.iNoneID) {
        return;
    }
    const int32_t priority = speaker.piPriorities[m_iDialogueID];
    // The tables here use only priorities 0 and 1. At a proximity of 0.5 a priority 1 line rates
    // 0.33, the same as a priority 0 line at full proximity.
    const float factor = priority == 1 ? kPriorityFactor[1] : priority == 2 ? kPriorityFactor[2] : kPriorityFactor[0];
    m_fWorthiness = ProximityFactor(m_xPosition, m_fOuterRadius) * factor;
}

void StandardDialogueMemory::UpdatePosition(const Tavik_Vector_3& position) {
    // A companion's remark stays where it began, even when it is positional.
    if (!GetSpeaker().bChatter) {
        return;
    }
    m_xPosition = position;
    Tavik_Sound_System::SetSoundPosition(m_iSoundHandle, position, Tavik_Sound_System::s_b3dSoundEQDefault);
}

uint32_t StandardDialogueMemory::GetTextIdToShow(bool& show) const {
    const KX_DialogueSpeaker& speaker = GetSpeaker();
    const KX_DialogueData* const data = Data();
    show = true;
    if (speaker.bTextOnlyWhenNear) {
        // With an outer radius of 50 the text needs a listener within 40. The clamp keeps a line
        // whose range is under 10 from getting a negative radius. If creation widened the line,
        // the text's range has grown with it.
        float nearRadius = m_fOuterRadius - kNearTextMargin;
        if (nearRadius < 0.0f) {
            nearRadius = 0.0f;
        }
        show = ProximityFactor(m_xPosition, nearRadius) > 0.0f;
    }
    // The text id leaves out the sound base, so it counts from the start of the speaker's own
    // page.
    return speaker.GetOffset(m_iDialogueID) + (data != nullptr ? data->m_ucPlayVariant : 0u);
}

uint32_t StandardDialogueMemory::GetTextPageHashId() const {
    const KX_DialogueSpeaker& speaker = GetSpeaker();
    return speaker.uPageKey != 0 ? speaker.uPageKey : Tavik_GetHashID(speaker.pszPage);
}

int32_t StandardDialogueMemory::CreateWidened(Tavik_Sound_ID sound) const {
    const float heard = Tavik_Sound_System::IsPositionInRange(m_xPosition, m_fOuterRadius, m_fInnerRadius);
    // A line heard at 0.2 gets a radius that brings it to 0.5, and one at 0.7 is left as it is. At
    // 0 nobody is in range, and widening would make a distant line audible, so that case is
    // excluded.
    if (heard > 0.0f && heard < 0.5f) {
        m_fOuterRadius = Tavik_Sound_System::GetRequiredOuterRadius(m_xPosition, 0.5f, m_fInnerRadius);
    }
    return Tavik_Sound_System::Create3dSound(sound, &m_xPosition, m_fOuterRadius, m_fInnerRadius);
}

int32_t StandardDialogueMemory::CreateSound(Tavik_Sound_ID sound) const {
    switch (GetSpeaker().eCreation) {
        case KX_DialogueSpeaker::CREATION_PLAIN:
            return Tavik_Sound_System::Create3dSound(sound, &m_xPosition, m_fOuterRadius, m_fInnerRadius);
        case KX_DialogueSpeaker::CREATION_WIDENED:
            return CreateWidened(sound);
        case KX_DialogueSpeaker::CREATION_COMPANION:
        default:
            break;
    }
    // Companions leave the switch to get here: with a position they are created like a widened
    // chatter line, otherwise as a plain sound with its own pan and volume.
    if (m_bPositional) {
        return CreateWidened(sound);
    }
    const int32_t handle = Tavik_Sound_System::CreateSound(sound);
    // -1 means no sound was created, so there is nothing to set up, and it goes back to the caller
    // as it is.
    if (handle != -1) {
        Tavik_Sound_System::SetSoundHardPan(handle, 0);
        Tavik_Sound_System::SetSoundVolume(handle, kCompanionVolume);
    }
    return handle;
}

bool StandardDialogueMemory::EvaluateSoundWorthiness() {
    const KX_DialogueSpeaker& speaker = GetSpeaker();
    // Companions skip the check for duplicates and for distance, so this never refuses them.
    if (!speaker.bChatter) {
        m_fWorthiness = kCompanionWorthiness;
        return true;
    }
    // Two speakers of a kind never say the same line at once.
    for (uint32_t index = 0; index < kNumMemories; ++index) {
        const StandardDialogueMemory* const other = speaker.pfnMemory(index);
        // Only a line already playing blocks this one; a memory that holds the same line in
        // another state does not.
        if (other != this && other->m_eState == STATE_PLAYING && other->m_iDialogueID == m_iDialogueID) {
            m_fWorthiness = 0.0f;
            return false;
        }
    }
    // Stays 0 for an id or priority outside the tables, which makes the worthiness 0 and refuses
    // the line below.
    float factor = 0.0f;
    if (m_iDialogueID >= 0 && m_iDialogueID <= speaker.iNoneID) {
        const int32_t priority = speaker.piPriorities[m_iDialogueID];
        if (priority >= 0 && priority <= 2) {
            factor = kPriorityFactor[priority];
        }
    }
    m_fWorthiness = ProximityFactor(m_xPosition, m_fOuterRadius) * factor;
    // A chatter line with no listener in range rates 0 and is refused before it can take a voice.
    return m_fWorthiness > 0.0f;
}

// ---- Scripted memories ----------------------------------------------------------------------------------

void ScriptedDialogueMemory::Clear() {
    m_fWorthiness = 0.0f;
    m_eState = STATE_FREE;
    m_uSoundID = 0;
    m_xPosition = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
}

void ScriptedDialogueMemory::UpdatePosition(const Tavik_Vector_3& position) {
    // Scripted lines follow every update, whereas companion lines ignore them.
    m_xPosition = position;
    Tavik_Sound_System::SetSoundPosition(m_iSoundHandle, position, Tavik_Sound_System::s_b3dSoundEQDefault);
}

uint32_t ScriptedDialogueMemory::GetTextIdToShow(bool& show) const {
    show = true;
    // The sound id must not be below the offset, because the result is unsigned and would wrap to
    // a huge text id.
    return m_uSoundID - TannoyDialogueMemory::kTextIdOffset;
}

uint32_t ScriptedDialogueMemory::GetTextPageHashId() const { return Tavik_GetHashID("tannoy"); }

// Widened like a chatter line, but the wider radius is not kept and the inner radius is the sound's own.
int32_t ScriptedDialogueMemory::CreateSound(Tavik_Sound_ID sound) const {
    constexpr float kInnerRadius = 1.0f;
    float outerRadius = kOuterRadius;
    const float heard = Tavik_Sound_System::IsPositionInRange(m_xPosition, outerRadius, kInnerRadius);
    if (heard > 0.0f && heard < 0.5f) {
        // Widens a local copy, so the next scripted line starts from kOuterRadius again.
        outerRadius = Tavik_Sound_System::GetRequiredOuterRadius(m_xPosition, 0.5f, kInnerRadius);
    }
    return Tavik_Sound_System::Create3dSound(sound, &m_xPosition, outerRadius, -1.0f);
}

bool ScriptedDialogueMemory::EvaluateSoundWorthiness() {
    // 0.99 is above the 0.66 of companions and of priority 1 chatter at full proximity.
    // UpdateSoundWorthiness does nothing here, so distance never lowers it.
    m_fWorthiness = kWorthiness;
    return true;
}
