/*
 * Keeps a client twin of a server projectile: it is made from an update message, corrected by
 * later ones and listed for updating, the radars and lookup while it lives. Create starts the twin
 * through StartFromMessage, which sets up the movement and then passes the same message to
 * HandleMessage, the path later updates take. Velocity changes between updates decide the bounce
 * sounds, with the age counted in Update holding them back at first.
 */
#include "game/weapons/KX_ClientEntity_Projectile.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"

Tavik_Hashed_List<KX_ClientEntity_Projectile> KX_ClientEntity_Projectile::s_xList(32);

KX_ClientEntity_Projectile::KX_ClientEntity_Projectile(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, message.m_usClassification) {}

KX_ClientEntity_Projectile::KX_ClientEntity_Projectile(const Tavik_Message& message, uint16_t classification) {
    // The message's classification wins; the argument counts only when the message carries 0. The
    // one-argument constructor passes the message's own value, so there 0 stays 0.
    m_usClassification = message.m_usClassification != 0 ? message.m_usClassification : classification;
    m_xCreationData.Keep(&message);
    AddToUpdateableList();
    // A flashing blip on the radar, and a target the flak cannon's radar tracks.
    KX_HUD_Radar::s_xRadarList.AddToList(this);
    KX_HUD_Radar::s_xFlakCannonRadarList.AddToList(this);
    s_xList.AddToList(this);
}

KX_ClientEntity_Projectile::~KX_ClientEntity_Projectile() {
    // Leaves the lists in the reverse of the order the constructor joined them; each was given
    // this pointer, which must not outlive the object.
    s_xList.Remove(this);
    KX_HUD_Radar::RemoveFromFlakCannonRadarList(this);
    KX_HUD_Radar::RemoveFromRadarList(this);
    RemoveFromUpdateableList();
}

// Goes by the entity type in the update, not the twin's classification: a twin shown as 0x8002
// whose updates carry 0x801F gets 0, which means no sound.
uint32_t KX_ClientEntity_Projectile::GetBounceSound(uint16_t entityType) {
    switch (entityType) {
        case 0x8002:
        case 0x801E:
        case 0x802E:
        case 0x802F:
            return kSoundGrenadeBounce;
        case 0x8014:
            return kSoundMineBounce;
        default:
            return 0;
    }
}

bool KX_ClientEntity_Projectile::StartFromMessage(const Tavik_Message& message) {
    KX_Msg_Projectile_ClientUpdate update;
    if (!Tavik_MessageData::Read(message, update)) {
        return false;
    }
    // The movement must be set up before HandleMessage applies the update to it.
    InitialiseMovingObject(update.m_xPhysical.m_xPosition, update.m_xPhysical.m_xOrientation, update.m_xVelocity,
                           message.m_fTime);
    HandleMessage(&message);
    return true;
}

KX_ClientEntity_Projectile* KX_ClientEntity_Projectile::Create(const Tavik_Message* message) {
    KX_Msg_Projectile_ClientUpdate update;
    if (message == nullptr || message->m_usClassification == 0 || !Tavik_MessageData::Read(*message, update)) {
        return nullptr;
    }
    KX_ClientEntity_Projectile* const projectile = new (std::nothrow) KX_ClientEntity_Projectile(*message);
    if (projectile == nullptr) {
        return nullptr;
    }
    if (projectile->StartFromMessage(*message) && message->m_usClassification == 0x8014) {
        Tavik_Sound_System::PlayOneShotSound(kSoundMineCreated, &update.m_xPhysical.m_xPosition, -1.0f, -1.0f, 1.0f,
                                             1.0f);
    }
    return projectile;
}

bool KX_ClientEntity_Projectile::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr || message->m_usID != kMessageUpdate) {
        return KX_ClientEntity_PhysicalObject::HandleMessage(message);
    }
    KX_Msg_Projectile_ClientUpdate update;
    if (!Tavik_MessageData::Read(*message, update)) {
        // An unreadable update still counts as handled: nothing changes and the base class is not
        // asked.
        return true;
    }
    ProcessClientUpdate(&update.m_xPhysical, message->m_fTime, true);
    // The velocity the server measured is the one the twin now moves with.
    const Tavik_Vector_3 velocity = update.m_xVelocity;
    // Compares squared lengths, so no root is needed: a velocity going from (0, -5, 0) to (0, 3,
    // 0) changes by 8, and 64 is held against kBounceSquaredChange.
    if (m_fAge > kBounceQuietAge && (velocity - m_xLastVelocity).LengthSquared() >= kBounceSquaredChange) {
        const uint32_t sound = GetBounceSound(update.m_usEntityType);
        if (sound != 0) {
            const Tavik_Vector_3 position = GetCurrentPosition();
            Tavik_Sound_System::PlayOneShotSound(sound, &position, -1.0f, -1.0f, 1.0f, 1.0f);
        }
    }
    // An update with model hash 0 leaves the stored velocity alone, so the next change is measured
    // from the last update that carried a model.
    if (update.m_xPhysical.m_uModelHash != 0) {
        m_xLastVelocity = velocity;
    }
    return true;
}

void KX_ClientEntity_Projectile::Update() {
    m_fAge += Tavik_Timers::GetGameTimeSlice();
    Tavik_ClientEntity_ProjectileObject::Update();
}

uint32_t KX_ClientEntity_Projectile::GetBlipColour() const {
    // The colour swaps every tenth of scaled time: 1.23 rounds to 12 and is dark, 1.27 rounds to
    // 13 and is lit. Testing against 0 also keeps odd negative values lit.
    const long tenths = std::lround(10.0f * Tavik_Timers::s_fLocalScaledTime);
    return (tenths % 2) != 0 ? kBlipLit : kBlipDark;
}

bool KX_ClientEntity_Projectile::LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) {
    const Tavik_Collision_Object* const box = GetLOSTestBBOverride();
    if (box == nullptr) {
        return KX_ClientEntity_PhysicalObject::LOSTest(input, output);
    }
    if (input == nullptr || output == nullptr || input->m_uIgnoreGUID == GetGuid() || GetInvisibleFlags() != 0) {
        return false;
    }
    const Tavik_Vector_3 position = GetCurrentPosition();
    const Tavik_Bounding_Box& local = box->GetBoundingBox();
    // The box is shifted by the position only; the projectile's orientation does not turn it.
    const Tavik_Bounding_Box moved(local.minX + position.x, local.maxX + position.x, local.minY + position.y,
                                   local.maxY + position.y, local.minZ + position.z, local.maxZ + position.z);
    float distance = 0.0f;
    // The output's distance is read as well as written, so the caller must set it beforehand. With
    // 12 there, a hit at 15 is refused and leaves the output untouched, while one at 10 replaces
    // it if within the ray's maximum; an equal distance also replaces it.
    if (!Tavik_Maths::RayIntersectsBoundingBox(input->m_xOrigin, input->m_xDirection, moved, &distance, nullptr,
                                               nullptr, nullptr) ||
        distance > input->m_fMaxDistance || distance > output->m_fDistance) {
        return false;
    }
    output->m_fDistance = distance;
    output->m_uEntityGUID = GetGuid();
    return true;
}
