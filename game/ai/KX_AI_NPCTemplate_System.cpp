/*
 * Keeps a table of NPC templates, each held as a big-endian byte record that the getters decode
 * and the setters encode on every call. Initialise empties the table and loads the template file,
 * while AllocateSpace sizes the array. RecreateTemplateHashValues derives the stored hashes from
 * the names, and the lookups by name and by hash compare against those stored values. Lookups
 * return pointers into the table, or null when nothing matches. Those pointers die at the next
 * Shutdown, which Initialise and AllocateSpace also run.
 */
#include "game/ai/KX_AI_NPCTemplate_System.h"

#include <new>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_NameIDs.h"

// Owned array and its length; Shutdown and AllocateSpace change the two together, so a null
// pointer goes with a count of zero.
KX_AI_NPCTemplate* KX_AI_NPCTemplate_System::s_pxTemplates = nullptr;
uint32_t KX_AI_NPCTemplate_System::s_uNumTemplates = 0;

namespace {
constexpr uint32_t kDefaultSkin = KX_NameID::kRivu;
constexpr int32_t kDefaultCharType = 4;
constexpr float kDefaultHealth = 100.0f;
constexpr float kDefaultMinSpeed = 1.0f;
constexpr float kDefaultMaxSpeed = 4.0f;
constexpr float kDefaultHearingRange = 15.0f;
constexpr float kDefaultSightRange = 30.0f;
// In degrees, the unit SetVisionFOV takes.
constexpr float kDefaultVisionFOV = 110.0f;
constexpr uint32_t kDefaultWeapon = 1;
}  // namespace

// Runs for each element when AllocateSpace creates the array, so a record holds these defaults
// until something overwrites its bytes.
KX_AI_NPCTemplate::KX_AI_NPCTemplate() {
    Tavik_BigEndian::WriteU32(m_aucRecord + kSkinOffset, kDefaultSkin);
    SetCharType(kDefaultCharType);
    Tavik_BigEndian::WriteFloat(m_aucRecord + kHealthOffset, kDefaultHealth);
    Tavik_BigEndian::WriteFloat(m_aucRecord + kMinSpeedOffset, kDefaultMinSpeed);
    Tavik_BigEndian::WriteFloat(m_aucRecord + kMaxSpeedOffset, kDefaultMaxSpeed);
    SetHearingRange(kDefaultHearingRange);
    SetSightRange(kDefaultSightRange);
    SetVisionFOV(kDefaultVisionFOV);
    Tavik_BigEndian::WriteU32(m_aucRecord + kWeaponOffset, kDefaultWeapon);
}

uint32_t KX_AI_NPCTemplate::GetNameHash() const { return Tavik_BigEndian::ReadU32(m_aucRecord + kHashOffset); }
int32_t KX_AI_NPCTemplate::GetCharType() const {
    // The casts here and in SetCharType keep the bit pattern, so a negative type survives the
    // round trip.
    return static_cast<int32_t>(Tavik_BigEndian::ReadU32(m_aucRecord + kCharTypeOffset));
}
uint32_t KX_AI_NPCTemplate::GetSkinHash() const { return Tavik_BigEndian::ReadU32(m_aucRecord + kSkinOffset); }
uint32_t KX_AI_NPCTemplate::GetFirstActorWord() const {
    return Tavik_BigEndian::ReadU32(m_aucRecord + kFirstActorWordOffset);
}
uint32_t KX_AI_NPCTemplate::GetSecondActorWord() const {
    return Tavik_BigEndian::ReadU32(m_aucRecord + kSecondActorWordOffset);
}
float KX_AI_NPCTemplate::GetMinSpeed() const { return Tavik_BigEndian::ReadFloat(m_aucRecord + kMinSpeedOffset); }
float KX_AI_NPCTemplate::GetMaxSpeed() const { return Tavik_BigEndian::ReadFloat(m_aucRecord + kMaxSpeedOffset); }
uint32_t KX_AI_NPCTemplate::GetWeapon() const { return Tavik_BigEndian::ReadU32(m_aucRecord + kWeaponOffset); }
float KX_AI_NPCTemplate::GetHealth() const { return Tavik_BigEndian::ReadFloat(m_aucRecord + kHealthOffset); }
float KX_AI_NPCTemplate::GetHearingRange() const { return Tavik_BigEndian::ReadFloat(m_aucRecord + kHearingRangeOffset); }
float KX_AI_NPCTemplate::GetSightRange() const { return Tavik_BigEndian::ReadFloat(m_aucRecord + kSightRangeOffset); }
float KX_AI_NPCTemplate::GetVisionFOV() const { return Tavik_BigEndian::ReadFloat(m_aucRecord + kVisionFOVOffset); }
uint32_t KX_AI_NPCTemplate::GetReserved() const { return Tavik_BigEndian::ReadU32(m_aucRecord + kReservedOffset); }
uint32_t KX_AI_NPCTemplate::GetGoalCount() const { return Tavik_BigEndian::ReadU32(m_aucRecord + kGoalCountOffset); }
int32_t KX_AI_NPCTemplate::GetGoalType(uint32_t index) const {
    // An index past the last slot reads as 0, the same value SetGoals puts in unfilled slots, so 0
    // alone does not tell the two apart.
    if (index >= kMaxGoals) {
        return 0;
    }
    return static_cast<int32_t>(Tavik_BigEndian::ReadU32(m_aucRecord + kGoalTypesOffset + 4 * index));
}

void KX_AI_NPCTemplate::SetNameHash(uint32_t hash) { Tavik_BigEndian::WriteU32(m_aucRecord + kHashOffset, hash); }
void KX_AI_NPCTemplate::SetCharType(int32_t charType) {
    Tavik_BigEndian::WriteU32(m_aucRecord + kCharTypeOffset, static_cast<uint32_t>(charType));
}
void KX_AI_NPCTemplate::SetHearingRange(float range) { Tavik_BigEndian::WriteFloat(m_aucRecord + kHearingRangeOffset, range); }
void KX_AI_NPCTemplate::SetSightRange(float range) { Tavik_BigEndian::WriteFloat(m_aucRecord + kSightRangeOffset, range); }
void KX_AI_NPCTemplate::SetVisionFOV(float degrees) { Tavik_BigEndian::WriteFloat(m_aucRecord + kVisionFOVOffset, degrees); }
// The count is stored as given, independent of typeCount and kMaxGoals, so GetGoalCount can differ
// from the number of types copied. With storedCount 3 and a single type 5, slot 0 holds 5, the
// other slots hold 0 and the count reads back as 3.
void KX_AI_NPCTemplate::SetGoals(uint32_t storedCount, const int32_t* types, uint32_t typeCount) {
    Tavik_BigEndian::WriteU32(m_aucRecord + kGoalCountOffset, storedCount);
    // Writes every slot, so a shorter list leaves no types from an earlier call; types beyond
    // kMaxGoals are dropped.
    for (uint32_t index = 0; index < kMaxGoals; ++index) {
        const int32_t type = (types != nullptr && index < typeCount) ? types[index] : 0;
        Tavik_BigEndian::WriteU32(m_aucRecord + kGoalTypesOffset + 4 * index, static_cast<uint32_t>(type));
    }
}

void KX_AI_NPCTemplate_System::Initialise() {
    Shutdown();
    if (!LoadTavikFile(kFileName)) {
        // A load can fail after the array was allocated; this drops such a partial table, so
        // lookups then find nothing.
        Shutdown();
        KX_Connection::Log(2, u"NPC templates: %S not loaded, no templates", kFileName);
        return;
    }
    KX_Connection::Log(2, u"NPC templates: %u loaded", s_uNumTemplates);
    for (uint32_t index = 0; index < s_uNumTemplates; ++index) {
        KX_Connection::Log(2, u"NPC template %u: %S (character type %d)", index, s_pxTemplates[index].GetName(),
                           static_cast<int>(s_pxTemplates[index].GetCharType()));
    }
}

// Can run before any load or twice in a row, since deleting a null array does nothing.
void KX_AI_NPCTemplate_System::Shutdown() {
    delete[] s_pxTemplates;
    s_pxTemplates = nullptr;
    s_uNumTemplates = 0;
}

bool KX_AI_NPCTemplate_System::AllocateSpace(uint32_t count) {
    // The old table goes before the count is checked, so a refused count also leaves the system
    // empty.
    Shutdown();
    if (count == 0 || count > kMaxTemplates) {
        return false;
    }
    s_pxTemplates = new (std::nothrow) KX_AI_NPCTemplate[count];
    if (s_pxTemplates == nullptr) {
        return false;
    }
    // Set only once the array exists, so loops bounded by the count never index a null table.
    s_uNumTemplates = count;
    return true;
}

void KX_AI_NPCTemplate_System::RecreateTemplateHashValues() {
    for (uint32_t index = 0; index < s_uNumTemplates; ++index) {
        KX_AI_NPCTemplate& xTemplate = s_pxTemplates[index];
        // Ends the name inside its field before it is hashed, even if the record's bytes filled
        // the field without a terminator.
        xTemplate.m_aucRecord[KX_AI_NPCTemplate::kNameSize - 1] = 0;
        Tavik_BigEndian::WriteU32(xTemplate.m_aucRecord + KX_AI_NPCTemplate::kHashOffset,
                                  Tavik_GetHashID(xTemplate.GetName()));
    }
}

const KX_AI_NPCTemplate* KX_AI_NPCTemplate_System::GetTemplateByName(const char* name) {
    if (name == nullptr || s_pxTemplates == nullptr) {
        return nullptr;
    }
    // Only hashes are compared, never the strings: names that share a hash are indistinguishable,
    // and the first one in table order wins.
    const uint32_t hash = Tavik_GetHashID(name);
    // Zero counts as no hash in both lookups, so a template whose stored hash is 0 can be reached
    // only by index.
    if (hash == 0) {
        return nullptr;
    }
    for (uint32_t index = 0; index < s_uNumTemplates; ++index) {
        if (s_pxTemplates[index].GetNameHash() == hash) {
            return &s_pxTemplates[index];
        }
    }
    return nullptr;
}

const KX_AI_NPCTemplate* KX_AI_NPCTemplate_System::GetTemplateByHashID(uint32_t hash) {
    if (hash == 0 || s_pxTemplates == nullptr) {
        return nullptr;
    }
    for (uint32_t index = 0; index < s_uNumTemplates; ++index) {
        if (s_pxTemplates[index].GetNameHash() == hash) {
            return &s_pxTemplates[index];
        }
    }
    return nullptr;
}

const KX_AI_NPCTemplate* KX_AI_NPCTemplate_System::GetTemplateByIndex(int32_t index) {
    // The sign is tested before the cast to unsigned; the valid range is 0 to the count minus 1.
    if (s_pxTemplates == nullptr || index < 0 || static_cast<uint32_t>(index) >= s_uNumTemplates) {
        return nullptr;
    }
    return &s_pxTemplates[index];
}
