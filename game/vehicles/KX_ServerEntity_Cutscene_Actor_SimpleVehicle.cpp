/*
 * Keeps a hittable body in step with a cutscene actor and turns the hits on it into message sets,
 * a wreck or a destruction cutscene. Each frame the actor's pose is copied to the dynamic object,
 * and the client update sends that pose together with the health. Damage arrives through
 * HandleMessage and runs through TakeDamage to Destroy, which falls back on LaunchWreck when the
 * level has no destruction cutscene. Health outlives the entity in static fields: Retire or a
 * loaded save record fills them and the next constructor reads them, so a save must be loaded
 * before the entity it is meant for is made.
 */
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"
#include "engine/cutscene/Tavik_ServerEntity_CutsceneController.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_DamageBlock.h"
#include "game/core/KX_Dynamics.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_PlayerActors.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/cutscene/KX_Cutscene_GameKinds.h"
#include "game/cutscene/KX_ServerCutscene_Actor_SimpleVehicle.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/machines/KX_ServerEntity_TakeFocusObject.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

// Means something only while s_eStoredHealthSource is not HEALTH_NONE; with HEALTH_NONE the
// constructor ignores it and starts at full health.
float KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_fStoredVehicleHealth = 0.0f;
int32_t KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_eStoredHealthSource = 0;
uint32_t KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_uCutsceneFlags = 0;
KX_ServerEntity_Cutscene_Actor_SimpleVehicle* KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_pxThis = nullptr;

namespace {

const KX_DamageBlock g_xResistance(-1000.0f, 0.0f, -1000.0f, -1000.0f, -22.5f);

// By vehicle kind (0 the dropship, 1 any other) and difficulty 0-2.
constexpr float kMaxVehicleHealths[2][3] = {{2500.0f, 2000.0f, 1500.0f}, {4000.0f, 3500.0f, 3000.0f}};

// Without a profile the difficulty counts as 0, the column with the highest health in each row of
// the table.
int32_t ProfileDifficulty() {
    const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    return profile != nullptr ? profile->GetDifficultyLevel() : 0;
}

// The type is compared before the downcast because an actor may belong to another kind of
// cutscene. Callers have to allow for null, which covers no actor, no cutscene and the wrong type
// alike.
KX_ServerCutscene_SimpleVehicleRoute* RouteOf(const KX_ServerCutscene_Actor_SimpleVehicle* actor) {
    Tavik_Cutscene* const cutscene = actor != nullptr ? actor->GetCutscene() : nullptr;
    if (cutscene == nullptr || cutscene->GetCutsceneType() != KX_ServerCutscene_SimpleVehicleRoute::kCutsceneType) {
        return nullptr;
    }
    return static_cast<KX_ServerCutscene_SimpleVehicleRoute*>(cutscene);
}

// Writes the most significant byte first, whatever the machine's own order: 0x12345678 becomes 12
// 34 56 78. The hand-built messages below rely on this layout.
void PutU32(uint8_t* bytes, uint32_t value) {
    for (int index = 0; index < 4; ++index) {
        bytes[index] = static_cast<uint8_t>(value >> (24 - 8 * index));
    }
}

}  // namespace

// A kind other than 0 uses the second row, and the clamp keeps an odd difficulty inside the table:
// kind 5 at difficulty 7 gives 3000, kind 0 at difficulty -1 gives 2500.
float KX_ServerEntity_Cutscene_Actor_SimpleVehicle::GetMaxVehicleHealth(uint32_t kind, int32_t difficulty) {
    return kMaxVehicleHealths[kind == 0 ? 0 : 1][std::clamp(difficulty, 0, 2)];
}

// Worked out afresh on each call, so a change of difficulty moves the damage thresholds of a
// vehicle already on its way. With the actor detached the vehicle counts as kind 1.
float KX_ServerEntity_Cutscene_Actor_SimpleVehicle::GetMaxHealth() const {
    return GetMaxVehicleHealth(m_pxActor != nullptr ? m_pxActor->GetVehicleKind() : 1, ProfileDifficulty());
}

// The null test has to come before the construction, since the constructor reads the actor's GUID
// in its initialiser list.
KX_ServerEntity_Cutscene_Actor_SimpleVehicle* KX_ServerEntity_Cutscene_Actor_SimpleVehicle::Create(
    KX_ServerCutscene_Actor_SimpleVehicle* actor) {
    return actor != nullptr ? new (std::nothrow) KX_ServerEntity_Cutscene_Actor_SimpleVehicle(actor) : nullptr;
}

// Takes the actor's GUID as its own and copies its mesh and pose, so the actor must be set up
// before this runs. The health is settled last, once the route's flags have been merged with the
// carried ones.
KX_ServerEntity_Cutscene_Actor_SimpleVehicle::KX_ServerEntity_Cutscene_Actor_SimpleVehicle(
    KX_ServerCutscene_Actor_SimpleVehicle* actor)
    : Tavik_Entity_Server(actor->m_uEntityGuid), m_pxActor(actor) {
    m_usClassification = kClassification;
    m_xDynamicObject.SetCollisionObject(actor->GetCollisionMesh());
    m_xDynamicObject.SetUsePerPolyCollision(true);
    m_xDynamicObject.SetPosition(actor->GetPosition());
    m_xDynamicObject.SetOrientation(actor->GetOrientation());
    SetUpdateClientEveryFrame(true);
    const float maxHealth = GetMaxHealth();
    // The full-health bit is the route's own and the remaining bits are replaced by the carried
    // ones. A full-health bit in s_uCutsceneFlags is therefore masked out and cannot refill the
    // vehicle.
    if (KX_ServerCutscene_SimpleVehicleRoute* const route = RouteOf(actor)) {
        route->SetRouteFlags((route->GetRouteFlags() & KX_ServerCutscene_SimpleVehicleRoute::FLAG_FULL_HEALTH) |
                             (s_uCutsceneFlags & ~KX_ServerCutscene_SimpleVehicleRoute::FLAG_FULL_HEALTH));
        // A route that asks for full health overrides what the previous entity left, but not what
        // a save brought: with 900 stored from an entity a vehicle of maximum 4000 starts at 4000,
        // with 2500 stored from a save it starts at 2500.
        if ((route->GetRouteFlags() & KX_ServerCutscene_SimpleVehicleRoute::FLAG_FULL_HEALTH) != 0 &&
            s_eStoredHealthSource != HEALTH_FROM_SAVE) {
            s_eStoredHealthSource = HEALTH_RESET;
            s_fStoredVehicleHealth = maxHealth;
        }
    }
    m_fHealth = s_eStoredHealthSource != HEALTH_NONE ? s_fStoredVehicleHealth : maxHealth;
    // The newest entity becomes the live one even if an older one still exists; Retire allows for
    // that by comparing s_pxThis before clearing it.
    s_uDrivenModelHash = actor->GetModelHash();
    s_pxThis = this;
}

// Retire comes first so that the health is stored even if the actor never let the entity go. The
// actor is told last, and only if DetachActor has not already cut the link.
KX_ServerEntity_Cutscene_Actor_SimpleVehicle::~KX_ServerEntity_Cutscene_Actor_SimpleVehicle() {
    Retire();
    // The route's independent dynamics carry the riders on this entity's own body: a vehicle deleted
    // before its route ends (a script's destroy) takes the system down with it.
    KX_Dynamics::ForgetDynamicObject(&m_xDynamicObject);
    if (m_pxActor != nullptr) {
        m_pxActor->NotifyEntityDestroyed(this);
    }
}

// Runs its body once per entity. The destructor calls it again, and without the guard a late
// deletion would undo newer values: if this entity retired at 1200 and its successor at 900,
// deleting this one afterwards would put 1200 back.
void KX_ServerEntity_Cutscene_Actor_SimpleVehicle::Retire() {
    if (m_bRetired) {
        return;
    }
    m_bRetired = true;
    s_fStoredVehicleHealth = m_fHealth;
    s_eStoredHealthSource = HEALTH_FROM_ENTITY;
    // A successor may already have registered itself, in which case its pointer and model hash
    // must stay.
    if (s_pxThis == this) {
        s_pxThis = nullptr;
        s_uDrivenModelHash = 0;
    }
}

uint32_t KX_ServerEntity_Cutscene_Actor_SimpleVehicle::GetFirstSkin() const {
    return m_pxActor != nullptr ? m_pxActor->GetPartSkin(0) : 0;
}

const KX_DamageBlock* KX_ServerEntity_Cutscene_Actor_SimpleVehicle::GetResistance() const { return &g_xResistance; }

// ---- Save record ----------------------------------------------------------------------------------------

bool KX_ServerEntity_Cutscene_Actor_SimpleVehicle::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // Null when the actor is detached or its cutscene is of another type; the flags are then saved
    // as 0.
    const KX_ServerCutscene_SimpleVehicleRoute* const route = RouteOf(m_pxActor);
    // A badly hurt vehicle comes back from a save with half its health at least.
    writer.WriteU32(kSaveVersion);
    // With a maximum of 4000, a health of 700 is saved as 2000 while 3000 is saved unchanged.
    // Together with the version and the flags this makes three four-byte values, which must match
    // kSaveBytes.
    writer.WriteFloat(std::max(m_fHealth, 0.5f * GetMaxHealth()));
    writer.WriteU32(route != nullptr ? route->GetRouteFlags() : 0u);
    return !writer.IsInError();
}

// Reads all three values into locals before touching the static fields, so a short record or a
// wrong version leaves the carried health and flags as they were. As the result is null either
// way, only the stream's error state tells failure from success.
KX_ServerEntity_Cutscene_Actor_SimpleVehicle* KX_ServerEntity_Cutscene_Actor_SimpleVehicle::LoadFromChunkBuffer(
    Tavik_Chunk_Stream& xData) {
    constexpr Tavik_OutsideChunk kBounds = Tavik_OutsideChunk::STREAM;
    uint32_t version = 0;
    float health = 0.0f;
    uint32_t flags = 0;
    if (!Tavik_ReadChunkU32(xData, version, kBounds) || version != kSaveVersion ||
        !Tavik_ReadChunkFloat(xData, health, kBounds) || !Tavik_ReadChunkU32(xData, flags, kBounds)) {
        xData.SetError();
        return nullptr;
    }
    // Marks the health as coming from a save, which protects it from the full-health reset in the
    // next constructor. That lasts until an entity retires and sets HEALTH_FROM_ENTITY.
    s_eStoredHealthSource = HEALTH_FROM_SAVE;
    s_fStoredVehicleHealth = health;
    s_uCutsceneFlags = flags;
    return nullptr;
}

// ---- Frame and messages ---------------------------------------------------------------------------------

void KX_ServerEntity_Cutscene_Actor_SimpleVehicle::Update() {
    Tavik_Entity_Server::Update();
    // After DetachActor the body simply keeps its last pose.
    if (m_pxActor != nullptr) {
        m_xDynamicObject.SetOrientation(m_pxActor->GetOrientation());
        m_xDynamicObject.SetPosition(m_pxActor->GetPosition());
    }
}

void KX_ServerEntity_Cutscene_Actor_SimpleVehicle::MakeClientUpdateMessage() {
    if (m_pxActor == nullptr) {
        return;
    }
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_SimpleVehicle_ClientUpdate::kMessageID,
                                                                KX_Msg_SimpleVehicle_ClientUpdate::kDataSize,
                                                                GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    // The pose is read from the actor rather than from the dynamic object, so the client gets the
    // cutscene's current pose even if Update has not yet copied it this frame.
    KX_Msg_SimpleVehicle_ClientUpdate update;
    update.m_uGuid = m_pxActor->m_uEntityGuid;
    update.m_xOrientation = Tavik_Quat::FromRotationMatrix(m_pxActor->GetOrientation());
    update.m_xPosition = m_pxActor->GetPosition();
    update.m_fHealth = m_fHealth;
    update.m_fMaxHealth = GetMaxHealth();
    // Only a message that was filled completely is sent; one that was not never reaches Send and
    // has to be destroyed here. The other senders in this class that use Write follow the same
    // pattern.
    if (Tavik_MessageData::Write(update, *message)) {
        Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
    } else {
        Tavik_Network::DestroyMessage(message);
    }
}

// The three messages of its own count as handled even if nothing came of them, for instance when
// the damage data cannot be read or the route is of another type. Other messages go on to the base
// class.
bool KX_ServerEntity_Cutscene_Actor_SimpleVehicle::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessageDamage: {
            KX_Msg_Damage damage;
            if (Tavik_MessageData::Read(*message, damage)) {
                TakeDamage(damage.m_fTotalDamage);
            }
            return true;
        }
        case kMessageBigHit: {
            TakeDamage(kBigHitDamage);
            Tavik_Vector_3 position;
            // The effect appears at the bomb aim point for the present moment, ahead of the
            // vehicle and not on it. Without a route or a track the damage still counts and only
            // the effect is dropped.
            if (GetBombTargetPosAtTimeOffset(&position, 0.0f)) {
                KX_SpecialFX_System::MakeGlobalPFX(kBigHitEffect, position, KX_SpecialFX_System::s_xEffectOriUp, 999, 15);
            }
            return true;
        }
        case kMessageGoOn:
            // Lets a held route move on; the vehicle itself has no hold of its own.
            if (KX_ServerCutscene_SimpleVehicleRoute* const route = RouteOf(m_pxActor)) {
                route->SetHeld(false);
            }
            return true;
        default: return Tavik_Entity_Server::HandleMessage(message);
    }
}

void KX_ServerEntity_Cutscene_Actor_SimpleVehicle::SendSet(uint16_t set) const {
    if (set != KX_ServerCutscene_Actor_SimpleVehicle::kNoMessages) {
        Tavik_StaticMessage_System::s_xHandler.SendMessages(set, GetGuid(), 0.0f);
    }
}

// Compares the health before and after the hit, so a set is sent only by the hit that crosses its
// threshold. With a maximum of 4000 the thresholds are 3200 and 1600: a hit of 250 at 3300 leaves
// 3050 and sends the damaged set, and the same hit at 3050 sends nothing. At most one branch runs
// per hit, with the higher threshold tested first.
void KX_ServerEntity_Cutscene_Actor_SimpleVehicle::TakeDamage(float amount) {
    // Once destroyed the vehicle is past harm: a further hit neither destroys it again nor hurts anyone.
    if (KX_CheatSystem::s_abCheatStatus[kCheatInvulnerableVehicle] || m_bDestroyed) {
        return;
    }
    const float health = m_fHealth;
    const float next = health - amount;
    const float maxHealth = GetMaxHealth();
    const float damaged = 0.8f * maxHealth;
    const float badlyDamaged = 0.4f * maxHealth;
    if (health > damaged && next <= damaged) {
        SendSet(m_pxActor != nullptr ? m_pxActor->m_usDamagedMessages : KX_ServerCutscene_Actor_SimpleVehicle::kNoMessages);
    } else if (health > badlyDamaged && next <= badlyDamaged) {
        SendSet(m_pxActor != nullptr ? m_pxActor->m_usBadlyDamagedMessages
                                     : KX_ServerCutscene_Actor_SimpleVehicle::kNoMessages);
    } else if (next <= 0.0f) {
        Destroy();
    }
    // Destroy has already set the health to 0, and this test keeps the remainder of the killing
    // hit from replacing it: 100 less 250 would otherwise be stored as -150.
    if (m_fHealth > 0.0f) {
        m_fHealth = next;
    }
}

void KX_ServerEntity_Cutscene_Actor_SimpleVehicle::Destroy() {
    // Set before anything is sent, so that a hit handled while the rest of this method runs is
    // turned away at the top of TakeDamage.
    m_bDestroyed = true;
    SendSet(m_pxActor != nullptr ? m_pxActor->m_usDestroyedMessages : KX_ServerCutscene_Actor_SimpleVehicle::kNoMessages);
    m_fHealth = 0.0f;
    const uint32_t hash = Tavik_GetHashID("Train_Destruction");
    Tavik_Cutscene* const destruction = Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(hash);
    // A level without this cutscene gets the physical wreck instead; the two endings exclude each
    // other.
    if (destruction == nullptr) {
        LaunchWreck();
        return;
    }
    // The data is just the name's hash, four bytes with the highest first.
    if (Tavik_Message* const message = Tavik_Network::CreateMessage(kMessagePlayCutscene, 4, 0, nullptr)) {
        uint8_t bytes[4];
        PutU32(bytes, hash);
        Tavik_MessageData::GetWriter(*message).WriteBytes(bytes, 4);
        Send(message, Tavik_Network::ROUTE_SERVER);
    }
    const Tavik_Cutscene* const route = m_pxActor != nullptr ? m_pxActor->GetCutscene() : nullptr;
    const float now = route != nullptr ? route->GetCurrentTime() : 0.0f;
    if (destruction->GetCutsceneType() == KX_Cutscene_TrainDestruction::kCutsceneType) {
        // The level fails half a second before the route would have ended, but at most 7.5 seconds
        // from now. At route time 100 with the end at 104 that is 3.5 seconds from now; with the
        // end at 120 it is 7.5. The result is put on the server's absolute clock, not on the
        // route's.
        const float end = route != nullptr ? route->GetStartTime() + route->GetDuration() : now;
        static_cast<KX_Cutscene_TrainDestruction*>(destruction)
            ->SetLevelFailTime(Tavik_Timers::s_fServerAbsoluteTime + std::min(end - now - 0.5f, 7.5f));
    }
    // Brings the destruction cutscene to the route's current time, so that it takes over at the
    // moment the route has reached instead of at its beginning.
    destruction->AdvanceToTime(now);
}

// Ends the route, destroys the objects the vehicle carried and launches a projectile in its place
// with the speed it had on the track. If there is a local player, that player is then sent a view
// of the wreck and a damage message.
void KX_ServerEntity_Cutscene_Actor_SimpleVehicle::LaunchWreck() {
    // Stopping the route finishes the actor, which lets this entity go: everything the wreck needs is
    // taken from the actor first.
    KX_ServerCutscene_Actor_SimpleVehicle* const actor = m_pxActor;
    Tavik_Cutscene* const route = actor != nullptr ? actor->GetCutscene() : nullptr;
    Tavik_Cutscene_Track* const track = actor != nullptr ? actor->GetTrack(actor->GetCurrentTrackIndex()) : nullptr;
    // These defaults hold when there is no actor, route or track: the wreck then starts at rest,
    // and the direction +z serves only the view and the damage.
    Tavik_Vector_3 position = actor != nullptr ? actor->GetPosition() : Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    Tavik_Vector_3 direction(0.0f, 0.0f, 1.0f);
    float speed = 0.0f;
    if (route != nullptr && track != nullptr) {
        const float now = route->GetCurrentTime();
        Tavik_Matrix_3x3 orientation;
        track->GetPoseFromTime(now, &position, &orientation, nullptr);
        // The third column of the orientation is the vehicle's forward axis, along which the track
        // speed is applied.
        direction = Tavik_Vector_3(orientation.m[0][2], orientation.m[1][2], orientation.m[2][2]);
        speed = track->GetSpeedFromTime(now);
    }
    if (route != nullptr) {
        StopRouteControllers(route->GetName().GetTextOrEmpty());
    }
    // The guns it carried go down with it.
    for (uint32_t index = 0; actor != nullptr && index < actor->GetSlaveCount(); ++index) {
        // A slave that is not a focus object, or is already gone, is not found and is passed over.
        if (KX_ServerEntity_TakeFocusObject* const object = KX_ServerEntity_TakeFocusObject::FindEntity(actor->GetSlave(index).m_uGuid)) {
            object->SetThisAndClientsAsDestroyed();
        }
    }
    const KX_ServerEntity_Projectile* const wreck = KX_ServerEntity_Projectile::CreateAndLaunch(
        kWreckType, position, direction * speed, GetGuid(), false, position);
    // 999 stands for no player. If the lookup leaves it in place the wreck still falls, but there
    // is nobody to show it to or to hurt.
    uint32_t player = 999;
    float playerHealth = 0.0f;
    KX_PlayerActors::GetLocalPlayer(0, player, playerHealth);
    if (player == 999) {
        return;
    }
    Tavik_Vector_3 unit = direction;
    const float length = unit.Length();
    // Avoids dividing by zero if the direction has no length.
    unit = length > 0.0f ? unit * (1.0f / length) : Tavik_Vector_3(0.0f, 0.0f, 1.0f);
    // Sixteen bytes: the eye position as three floats, then the wreck's GUID, or 999 if the launch
    // failed. A wreck at the origin heading along +z is seen from (0, -10, -5).
    if (Tavik_Message* const view = Tavik_Network::CreateMessage(kMessageWreckView, 16, 0, nullptr)) {
        Tavik_DataWriter writer = Tavik_MessageData::GetWriter(*view);
        // Above is -y: the camera looks down on the wreck from behind it.
        const Tavik_Vector_3 eye = position + Tavik_Vector_3(0.0f, -10.0f, 0.0f) - unit * 5.0f;
        writer << eye.x << eye.y << eye.z << (wreck != nullptr ? wreck->GetGuid() : 999u);
        Send(view, player);
    }
    // The player is hurt through an ordinary damage message that names this entity as the
    // attacker, so the loss goes through the player's own message handling and is not applied
    // here.
    if (Tavik_Message* const hurt = Tavik_Network::CreateMessage(KX_Msg_Damage::kMessageID, KX_Msg_Damage::kDataSize,
                                                                 GetClassification(), nullptr)) {
        KX_Msg_Damage damage;
        damage.m_xDirection = unit;
        damage.m_uFlags = 0x10;
        damage.m_fTotalDamage = kWreckDamage;
        damage.m_uAttackerGuid = GetGuid();
        damage.m_uWeapon = kWreckWeapon;
        damage.m_iBoneId = 0;
        damage.m_uPassedWord = 0;
        damage.m_xPosition = position;
        if (Tavik_MessageData::Write(damage, *hurt)) {
            Send(hurt, player);
        } else {
            Tavik_Network::DestroyMessage(hurt);
        }
    }
}

// Sends to the single controller the lookup returns; a route that has none is left running.
void KX_ServerEntity_Cutscene_Actor_SimpleVehicle::StopRouteControllers(const char* routeName) {
    const Tavik_ServerEntity_CutsceneController* const controller =
        Tavik_ServerEntity_CutsceneController::FindByCutsceneName(routeName);
    if (controller == nullptr) {
        return;
    }
    if (Tavik_Message* const stop = Tavik_Network::CreateMessage(kMessageStop, 0, 0, nullptr)) {
        Send(stop, controller->GetGuid());
    }
}

// The offset is turned into a distance along the track first and the lead is added to that, so the
// lead is a length and not a time: if the vehicle will be at distance 100 after the offset, the
// point is taken at 145. Then 15 is taken off y, which is upwards because y points down. On false
// the position is left untouched.
bool KX_ServerEntity_Cutscene_Actor_SimpleVehicle::GetBombTargetPosAtTimeOffset(Tavik_Vector_3* position, float offset) const {
    const Tavik_Cutscene* const route = m_pxActor != nullptr ? m_pxActor->GetCutscene() : nullptr;
    const Tavik_Cutscene_Track* const track =
        m_pxActor != nullptr ? m_pxActor->GetTrack(m_pxActor->GetCurrentTrackIndex()) : nullptr;
    if (position == nullptr || route == nullptr || track == nullptr) {
        return false;
    }
    const float distance = track->GetDistanceFromTime(route->GetCurrentTime() + offset);
    track->GetPositionFromDistance(distance + kAheadDistance, position);
    position->y -= kAimDrop;
    return true;
}

// Copies the bytes as they are, so the caller must already have put them in the receiver's byte
// order.
void KX_ServerEntity_Cutscene_Actor_SimpleVehicle::SendToTwin(uint16_t id, const uint8_t* data, uint32_t size) const {
    if (Tavik_Message* const message = Tavik_Network::CreateMessage(id, size, GetClassification(), nullptr)) {
        Tavik_MessageData::GetWriter(*message).WriteBytes(data, size);
        const_cast<KX_ServerEntity_Cutscene_Actor_SimpleVehicle*>(this)->Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
    }
}

// The animation travels as the hash of its name, looked up in the cutscene's own list. An index
// outside the list falls back to entry 0: with five names, both 7 and -1 give the first. Mind the
// parameters: a is sent as the time, b as the tween and flags as the mode.
void KX_ServerEntity_Cutscene_Actor_SimpleVehicle::ChangeAnimation(int32_t index, float a, int32_t flags, float b) const {
    const Tavik_Cutscene* const cutscene = m_pxActor != nullptr ? m_pxActor->GetCutscene() : nullptr;
    if (cutscene == nullptr) {
        return;
    }
    const bool inRange = index >= 0 && index < cutscene->m_xAnimationNames.m_iCount;
    const char* const name = cutscene->m_xAnimationNames.Get(inRange ? index : 0);
    Tavik_Msg_CutsceneTwinChangeAnimation change;
    change.m_uNameHash = Tavik_GetHashID(name != nullptr ? name : "");
    change.m_iMode = flags;
    change.m_fTween = b;
    change.m_fTime = a;
    Tavik_Message* const message = Tavik_Network::CreateMessage(Tavik_Msg_CutsceneTwinChangeAnimation::kMessageID,
                                                                Tavik_Msg_CutsceneTwinChangeAnimation::kDataSize,
                                                                GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    if (Tavik_MessageData::Write(change, *message)) {
        const_cast<KX_ServerEntity_Cutscene_Actor_SimpleVehicle*>(this)->Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
    } else {
        Tavik_Network::DestroyMessage(message);
    }
}

// Packs twenty bytes by hand: the index in 0 and 1, two zero bytes, then flags, d, b and c at 4,
// 8, 12 and 16. The order differs from that of the parameters, and the second one is not sent.
// Only the low 16 bits of the index survive: 258 is written as 1, 2.
void KX_ServerEntity_Cutscene_Actor_SimpleVehicle::PlayAnimationToPos(int32_t index, float /*a*/, float b, float c,
                                                                      int32_t flags, float d) const {
    uint8_t bytes[20] = {};
    bytes[0] = static_cast<uint8_t>(static_cast<uint32_t>(index) >> 8);
    bytes[1] = static_cast<uint8_t>(index);
    PutU32(bytes + 4, static_cast<uint32_t>(flags));
    uint32_t word = 0;
    // The float's bit pattern is copied into an integer so that PutU32 can order its bytes; a
    // plain conversion would round the value to a whole number.
    std::memcpy(&word, &d, 4);
    PutU32(bytes + 8, word);
    std::memcpy(&word, &b, 4);
    PutU32(bytes + 12, word);
    std::memcpy(&word, &c, 4);
    PutU32(bytes + 16, word);
    SendToTwin(kMessagePlayAnimationToPos, bytes, sizeof(bytes));
}
