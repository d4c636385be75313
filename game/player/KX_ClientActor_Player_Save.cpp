// The local player's checkpoint chunk: the client-side state the server half does not hold (flags, stance,
// allowed controls, maximum health, inventory, weapons, HUD, bio-chips), one entity chunk per local player.
#include <memory>
#include <new>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/resource/Tavik_ProtoSaveBlock.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

namespace {

constexpr uint32_t kEntityChunkTag = TAVIK_CHUNK_ID("ENTI");

// The inventory's own record, which the inventory sizes, writes and reads itself (a player without an
// inventory stores an empty one).
uint32_t InventoryRecordSize(const KX_Player_Dazidi* inventory) {
    return inventory != nullptr ? inventory->GetChunkBufferSize() : 0;
}

bool WriteInventoryRecord(const KX_Player_Dazidi* inventory, Tavik_DataWriter& writer) {
    return inventory == nullptr || inventory->FillInChunkBuffer(writer);
}

bool ReadInventoryRecord(KX_Player_Dazidi* inventory, Tavik_DataReader& reader) {
    return inventory == nullptr || inventory->InitialiseFromChunkBuffer(reader);
}

bool IsRifle(uint32_t type) {
    return type == KX_ClientActor_Player::kRifleWeaponId || type == KX_ClientActor_Player::kRifleSniperWeaponId;
}

bool IsSavedGrenadeType(uint32_t type) {
    switch (type) {
        case 0x8002:
        case 0x801E:
        case 0x802E:
        case 0x802F:
        case 0x8014:
            return true;
        default:
            return false;
    }
}

// A weapon's record, written while a sniping rifle is in its normal mode (the stored type says sniper).
bool WriteWeaponRecord(KX_Weapon* weapon, Tavik_DataWriter& writer) {
    if (weapon == nullptr) {
        return true;
    }
    KX_Weapon_Dodeza* const rifle = IsRifle(weapon->GetType()) ? static_cast<KX_Weapon_Dodeza*>(weapon) : nullptr;
    const uint32_t mode = rifle != nullptr ? rifle->GetMode() : 0;
    if (rifle != nullptr) {
        rifle->SetMode(0);
    }
    const bool written = weapon->FillInChunkBuffer(writer);
    if (rifle != nullptr) {
        rifle->SetMode(mode);
    }
    return written;
}

// Copies one weapon's state into another of the same type through its record.
bool CopyWeaponRecord(const KX_Weapon& from, KX_Weapon& to) {
    const uint32_t size = from.GetChunkBufferSize();
    uint8_t* const bytes = new (std::nothrow) uint8_t[size > 0 ? size : 1];
    if (bytes == nullptr) {
        return false;
    }
    Tavik_DataWriter writer(bytes, size);
    bool copied = from.FillInChunkBuffer(writer) && !writer.IsInError();
    if (copied) {
        Tavik_DataReader reader(bytes, size);
        copied = KX_Weapon::SetupFromChunkBuffer(&to, reader);
    }
    delete[] bytes;
    return copied;
}

}  // namespace

uint32_t KX_ClientActor_Player::GetChunkBufferSize() const {
    const KX_Weapon* const underslung = GetUnderslungWeapon();
    uint32_t size = kSaveFixedBytes + InventoryRecordSize(m_pxInventory);
    size += m_pxWeapon != nullptr ? m_pxWeapon->GetChunkBufferSize() : 0;
    size += underslung != nullptr ? underslung->GetChunkBufferSize() : 0;
    size += m_pxHUD != nullptr ? m_pxHUD->GetChunkBufferSize() : 0;
    return size;
}

bool KX_ClientActor_Player::CreateChunk(Tavik_ProtoSaveBlock& block) {
    const uint32_t dataSize = GetChunkBufferSize();
    const uint32_t chunkSize = kSaveHeaderBytes + dataSize;
    uint8_t* const chunk = block.GetAccessPointer(static_cast<int32_t>(chunkSize));
    if (chunk == nullptr) {
        return false;
    }
    Tavik_BigEndian::WriteU32(chunk, kEntityChunkTag);
    Tavik_BigEndian::WriteU32(chunk + 4, chunkSize);
    Tavik_BigEndian::WriteU32(chunk + 8, 0);
    Tavik_BigEndian::WriteU32(chunk + 12, 1);
    Tavik_BigEndian::WriteU32(chunk + 16, GetGuid());
    // The classification's word; the two bytes after it are padding, zeroed so no stale memory is saved.
    Tavik_BigEndian::WriteU32(chunk + 20, static_cast<uint32_t>(kClassification) << 16);
    Tavik_DataWriter writer(chunk + kSaveHeaderBytes, dataSize);
    const bool written = FillInChunkBuffer(writer) && !writer.IsInError();
    if (!written) {
        // The space is taken: what could not be written is left as zeros rather than stale bytes.
        for (uint32_t i = kSaveHeaderBytes; i < chunkSize; ++i) {
            chunk[i] = 0;
        }
    }
    return true;
}

bool KX_ClientActor_Player::FillInChunkBuffer(Tavik_DataWriter& writer) {
    writer.WriteU32(kSaveVersion);
    writer.WriteU32(m_uPlayerFlags & ~kFlagsNotSaved);
    writer.WriteU32(m_uSelectedGrenadeType);
    writer.WriteU32(IsCrouched() ? 1u : 0u);
    writer.WriteU32(m_uAllowedControls);
    writer.WriteFloat(m_fMaxHealth);
    writer.WriteU32(m_uSavedWord);
    bool ok = WriteInventoryRecord(m_pxInventory, writer);
    KX_Weapon* const underslung = GetUnderslungWeapon();
    writer.WriteU32(underslung != nullptr ? underslung->GetType() : 0u);
    ok = WriteWeaponRecord(underslung, writer) && ok;
    writer.WriteU32(m_pxWeapon != nullptr ? m_pxWeapon->GetType() : 0u);
    ok = WriteWeaponRecord(m_pxWeapon, writer) && ok;
    ok = (m_pxHUD == nullptr || m_pxHUD->FillInChunkBuffer(writer)) && ok;
    writer.WriteU32(KX_BIOCHIP_COUNT);
    for (const BiochipRecord& chip : m_axBiochips) {
        writer.WriteU32(chip.m_uWord);
        writer.WriteFloat(chip.m_fDisabledTime);
    }
    return ok && !writer.IsInError();
}

bool KX_ClientActor_Player::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    const bool read = ReadSavedState(reader);
    if (IsCrouched()) {
        SetPrimaryAnim(6, true, false, 0.0f);
    }
    SetupAttachments();
    return read;
}

// Reads as far as the chunk holds whole fields. A part that cannot be read (a record cut short, a weapon
// type that makes no weapon, whose record's length is then unknown) ends the read there: what was read
// before it stays.
bool KX_ClientActor_Player::ReadSavedState(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    if (version < kSaveVersion) {
        return true;
    }
    uint32_t flags = 0;
    uint32_t grenadeType = 0;
    uint32_t crouched = 0;
    uint32_t allowedControls = 0;
    float maxHealth = 0.0f;
    uint32_t savedWord = 0;
    if (!reader.ReadU32(flags) || !reader.ReadU32(grenadeType) || !reader.ReadU32(crouched) ||
        !reader.ReadU32(allowedControls) || !reader.ReadFloat(maxHealth) || !reader.ReadU32(savedWord)) {
        return false;
    }
    m_uPlayerFlags = flags;
    if (IsSavedGrenadeType(grenadeType)) {
        m_uSelectedGrenadeType = grenadeType;
    }
    SetHumanFlag(kHumanFlagCrouched, (crouched & 1u) != 0);
    m_uAllowedControls = allowedControls;
    m_fMaxHealth = maxHealth;
    m_uSavedWord = savedWord;

    if (!ReadInventoryRecord(m_pxInventory, reader)) {
        return false;
    }

    // The attachment comes before the rifle that carries it: it is read into a weapon of its own and
    // fitted once the rifle is made.
    uint32_t underslungType = 0;
    if (!reader.ReadU32(underslungType)) {
        return false;
    }
    // The record is an underslung weapon's (an underslung shotgun's carries its upgrade levels), so it is
    // read into one made below a scratch rifle; as a server-side copy it hangs no model on the player, so
    // it is deleted without touching his attachments.
    KX_Weapon* underslung = nullptr;
    std::unique_ptr<KX_Weapon_Dodeza> scratch;
    if (underslungType != 0) {
        scratch.reset(new (std::nothrow) KX_Weapon_Dodeza(GetGuid()));
        underslung = scratch != nullptr ? scratch->CreateUnderslungWeapon(underslungType, GetGuid(), false) : nullptr;
        if (underslung == nullptr || !KX_Weapon::SetupFromChunkBuffer(underslung, reader)) {
            delete underslung;
            return false;
        }
    }

    uint32_t weaponType = 0;
    if (!reader.ReadU32(weaponType)) {
        delete underslung;
        return false;
    }
    KX_Weapon::DestroyWeapon(m_pxWeapon);
    m_pxWeapon = weaponType != 0 ? KX_Weapon::CreateClientWeapon(weaponType, GetGuid()) : nullptr;
    if (m_pxWeapon != nullptr) {
        ChangeAnimState(m_pxWeapon->GetAnimState(false));
    }
    const bool weaponRead = weaponType == 0 || (m_pxWeapon != nullptr && KX_Weapon::SetupFromChunkBuffer(m_pxWeapon, reader));
    // A sniping rifle's record is its normal mode's (the rifle's record carries its mode): the stored type
    // puts it back in the sniper mode.
    if (weaponRead && m_pxWeapon != nullptr && weaponType == kRifleSniperWeaponId && IsRifle(m_pxWeapon->GetType())) {
        static_cast<KX_Weapon_Dodeza*>(m_pxWeapon)->SetMode(1);
    }
    if (underslung != nullptr && m_pxWeapon != nullptr && IsRifle(m_pxWeapon->GetType())) {
        KX_Weapon_Dodeza* const rifle = static_cast<KX_Weapon_Dodeza*>(m_pxWeapon);
        rifle->AttachUnderslungWeapon(underslungType);
        if (rifle->GetUnderslungWeapon() != nullptr) {
            CopyWeaponRecord(*underslung, *rifle->GetUnderslungWeapon());
        }
    }
    delete underslung;
    if (!weaponRead) {
        return false;
    }

    if (m_pxHUD != nullptr && !m_pxHUD->InitialiseFromChunkBuffer(reader)) {
        return false;
    }

    uint32_t chipCount = 0;
    if (!reader.ReadU32(chipCount)) {
        return false;
    }
    for (uint32_t chip = 0; chip < chipCount && chip < KX_BIOCHIP_COUNT; ++chip) {
        BiochipRecord record;
        if (!reader.ReadU32(record.m_uWord) || !reader.ReadFloat(record.m_fDisabledTime)) {
            return false;
        }
        m_axBiochips[chip] = record;
    }
    return true;
}

bool KX_ClientActor_Player::InitialiseFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    KX_ClientActor_Player* const player = s_xList.FindObject(guid);
    if (player == nullptr) {
        data.SkipData(data.GetChunkBytesLeft());
        return false;
    }
    Tavik_EntityCreationData record;
    if (!record.Keep(data)) {
        return false;
    }
    Tavik_DataReader reader(record.GetData(), record.GetSize());
    return player->InitialiseFromChunkBuffer(reader);
}

bool KX_ClientActor_Player::CreateChunksForAllPlayers(Tavik_ProtoSaveBlock& block) {
    for (uint32_t position = 0; position < s_uNumPlayers; ++position) {
        KX_ClientActor_Player* const player = s_apxPlayers[position];
        if (player != nullptr && !player->IsDestroyed() && !player->CreateChunk(block)) {
            return false;
        }
    }
    return true;
}
