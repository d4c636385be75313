/*
 * Drives a server vehicle along a named track by distance. Each active frame finds the track from
 * the hash of its name, reacts to a change of point type or point index, eases the speed towards
 * its target, and then turns the distance travelled into a position and an orientation. Messages
 * switch the vehicle on and off or ask for a branch, which waits as a flag until a branch point is
 * passed. The chunk functions save and restore this state, with the vehicle's part ahead of the
 * actor's.
 */
#include "game/vehicles/KX_ServerActor_Vehicle.h"

#include <cmath>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_StoredString.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/vehicles/KX_Msg_Vehicle_ClientUpdate.h"
#include "game/vehicles/KX_Vehicle_Track.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_Weapon.h"

namespace {

// Turns one Euler angle by a frame's step, taking the shorter way round. The wanted speed is
// proportional to the angle left: with gain 5, 0.1 radians to go asks for 0.5 radians per second,
// so the turn slows as it nears the goal.
float TurnAngle(float current, float wanted, float& angularSpeed, float gain, float acceleration, float frameTime) {
    const float positiveWay = Tavik_Maths::WrapAngle(wanted - current, 0.0f);
    const float negativeWay = Tavik_Maths::WrapAngle(current - wanted, 0.0f);
    const float wantedSpeed = positiveWay > negativeWay ? -negativeWay * gain : positiveWay * gain;
    const float step = acceleration * frameTime;
    // Within one step of the wanted speed the speed is set exactly; adding a full step there would
    // overshoot and swing about it.
    if (std::fabs(wantedSpeed - angularSpeed) < step) {
        angularSpeed = wantedSpeed;
    } else {
        angularSpeed += wantedSpeed > angularSpeed ? step : -step;
    }
    return current + angularSpeed * frameTime;
}

}  // namespace

const KX_DamageBlock KX_ServerActor_Vehicle::xDEATH_DAMAGE(0.0f, 30.0f, 0.0f, 0.0f, 0.0f);
Tavik_Hashed_List<KX_ServerActor_Vehicle> KX_ServerActor_Vehicle::s_xList(8);

KX_ServerActor_Vehicle::KX_ServerActor_Vehicle(uint32_t guid, int32_t bbIndex)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(bbIndex) {
    // Placed on its track every frame: it never falls, and damage never pushes it off.
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->SetFlags(m_pxDynamicObject->GetFlags() & ~Tavik_Dynamic_Object::FLAG_GRAVITY);
    }
    m_uObjectFlags |= OBJECT_FLAG_NO_PUSH;
    s_xList.AddToList(this);
}

// Leaves the list joined in the constructor, so that FindVehicle cannot find the vehicle once it
// is gone.
KX_ServerActor_Vehicle::~KX_ServerActor_Vehicle() { s_xList.Remove(this); }

// ---- Record ---------------------------------------------------------------------------------------------

uint32_t KX_ServerActor_Vehicle::GetChunkBufferSize() {
    // The 64 bytes are ten words from the version to the distance (40) and six static-message sets
    // at a word each (24). A new field must raise this number.
    return KX_ServerEntity_Actor::GetChunkBufferSize() + 64 + Tavik_StoredString::Size(m_xTrackName);
}

bool KX_ServerActor_Vehicle::FillInChunkBuffer(Tavik_DataWriter& writer) {
    const uint32_t flags = (m_bActive ? kSavedFlagActive : 0u) | (m_bBranchRequested ? kSavedFlagBranch : 0u);
    // InitialiseFromChunkBuffer reads these words in the same order. The count of sets goes ahead
    // of them, so that a reader expecting another number can still find the actor's part.
    writer << kChunkVersion << flags << static_cast<uint32_t>(KX_NPCACTOR_STATICMESSAGE_COUNT) << m_uState
           << m_uPointType << m_uLastPoint << m_fSpeed << m_fTargetSpeed << m_fStartSpeed << m_fDistance;
    if (m_xTrackName.IsNull()) {
        writer << Tavik_StoredString::kNullMarker;
    } else {
        const uint32_t size = Tavik_StoredString::Size(m_xTrackName);
        const char* text = m_xTrackName.GetText();
        // Bytes past the text's length go out as zeros; the reader takes the name in steps of four
        // bytes until it meets one.
        for (uint32_t index = 0; index < size; ++index) {
            writer << static_cast<uint8_t>(index < m_xTrackName.GetLength() ? text[index] : 0);
        }
    }
    for (uint16_t set : m_ausStaticMessages) {
        writer << static_cast<uint32_t>(set);
    }
    return !writer.IsInError() && KX_ServerEntity_Actor::FillInChunkBuffer(writer);
}

void KX_ServerActor_Vehicle::ReadCreationRecord(KX_ServerActor_Vehicle& vehicle, Tavik_Chunk_Stream& data) {
    Tavik_EntityCreationData record;
    if (!record.Keep(data)) {
        data.SetError();
        return;
    }
    Tavik_DataReader reader(record.GetData(), record.GetSize());
    // The call is virtual, so a subclass that overrides it has its own reading run here.
    if (!vehicle.InitialiseFromChunkBuffer(reader)) {
        data.SetError();
    }
}

void KX_ServerActor_Vehicle::UpdateCannonWeapon(KX_Weapon& cannon) {
    // The armed dropships all show a firing cannon with this flag.
    constexpr uint32_t kCannonFiringFlag = 0x27;
    // MakeClientUpdateMessage clears the animation flags, so the firing flag has to be raised
    // again in each frame that the cannon fires.
    if (cannon.IsFiring()) {
        m_xAnimFlags.AddFlag(kCannonFiringFlag);
    }
    cannon.Update();
}

bool KX_ServerActor_Vehicle::DieIntoWreck(const KX_Msg_Damage* message, uint32_t deathEffect, uint16_t wreckType) {
    // Checked before anything else, so that a further hit on a dead vehicle makes no second effect
    // or wreck.
    if (GetHealth() <= 0.0f) {
        return false;
    }
    // The qualified call runs this class's death and not an override, so a subclass may call
    // DieIntoWreck from its own MakeDeadByMessage without recursing.
    KX_ServerActor_Vehicle::MakeDeadByMessage(message);
    const Tavik_Vector_3 position = GetPosition();
    KX_SpecialFX_System::MakeGlobalPFX(deathEffect, position, Tavik_Quat(), 999, 0x2F);
    KX_ServerEntity_Projectile::CreateAndLaunch(wreckType, position, Tavik_Vector_3(0.0f, 0.0f, 0.0f), GetGuid(), true,
                                                Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    return true;
}

bool KX_ServerActor_Vehicle::IsReadableRecord(const Tavik_DataReader& reader) {
    // The version is read from a copy, which leaves the caller's reader where it was.
    Tavik_DataReader look = reader;
    uint32_t version = 0;
    return look.ReadU32(version) && version >= kOldestChunkVersion && version <= kChunkVersion;
}

// The vehicle's values are read into locals and reach the members only after the last check, so a
// refused vehicle part changes nothing. The actor's part is read after that.
bool KX_ServerActor_Vehicle::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    if (version < kOldestChunkVersion || version > kChunkVersion) {
        return true;  // a record of another layout: ignored whole
    }
    uint32_t flags = 0;
    uint32_t messageCount = 0;
    uint32_t state = 0;
    uint32_t pointType = 0;
    uint32_t lastPoint = 0;
    float speed = 0.0f;
    float targetSpeed = 0.0f;
    float startSpeed = 0.0f;
    // Versions 3 and 4 hold no distance; for them the vehicle keeps the one it has.
    float distance = m_fDistance;
    reader >> flags >> messageCount >> state >> pointType >> lastPoint >> speed >> targetSpeed >> startSpeed;
    if (version >= kFirstVersionWithDistance) {
        reader >> distance;
    }
    // The name's words up to the one holding its NUL, which must come within the stored string's limit.
    char name[Tavik_StoredString::kMaxStoredBytes] = {};
    bool terminated = false;
    // A name of five letters has its NUL in the second word, so reading stops after 8 bytes with
    // the reader on the word behind the name.
    for (uint32_t offset = 0; offset < sizeof name && !terminated && !reader.IsInError(); offset += 4) {
        reader.ReadBytes(name + offset, 4);
        for (uint32_t index = offset; index < offset + 4; ++index) {
            terminated = terminated || name[index] == '\0';
        }
    }
    if (reader.IsInError() || !terminated) {
        return false;
    }
    // The count sizes a loop over outside data: it must fit the words that are there.
    if (messageCount > kMaxStaticMessageWords || messageCount > reader.BytesLeft() / 4) {
        return false;
    }
    // Sets that the record lacks stay at 0xFFFF, which sends nothing. Words beyond the sixth are
    // read and dropped, since the actor's part starts behind them.
    uint16_t sets[KX_NPCACTOR_STATICMESSAGE_COUNT] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    for (uint32_t index = 0; index < messageCount; ++index) {
        uint32_t word = 0;
        reader >> word;
        if (index < KX_NPCACTOR_STATICMESSAGE_COUNT) {
            sets[index] = static_cast<uint16_t>(word);
        }
    }
    if (reader.IsInError()) {
        return false;
    }
    m_bActive = (flags & kSavedFlagActive) != 0;
    m_bBranchRequested = (flags & kSavedFlagBranch) != 0;
    m_uState = IsKnownState(state) ? state : STATE_FOLLOWING_TRACK;
    m_uPointType = pointType;
    m_uLastPoint = lastPoint;
    m_fSpeed = speed;
    m_fTargetSpeed = targetSpeed;
    m_fStartSpeed = startSpeed;
    m_fDistance = distance;
    // The record holds only the name; the hash is worked out again from it.
    SetTrackName(name);
    for (uint32_t index = 0; index < KX_NPCACTOR_STATICMESSAGE_COUNT; ++index) {
        m_ausStaticMessages[index] = sets[index];
    }
    return KX_ServerEntity_Actor::InitialiseFromChunkBuffer(reader);
}

// ---- Messages -------------------------------------------------------------------------------------------

bool KX_ServerActor_Vehicle::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessageRequestCreate:
            MakeCreateMessage();
            return true;
        case kMessageActivate:
            // Activating moves the vehicle to the start of its track and sends a message set, so a
            // repeat to an active vehicle is ignored.
            if (!m_bActive) {
                Activate();
            }
            return true;
        case kMessageDeactivate:
            if (m_bActive) {
                SendStaticMessages(KX_NPCACTOR_STATICMESSAGE_DEACTIVATE);
            }
            m_bActive = false;
            return true;
        case kMessageBranch:
            // Nothing moves yet: HandleNewPointType uses the request up when a branch point is
            // reached.
            m_bBranchRequested = true;
            return true;
        default:
            return KX_ServerEntity_Actor::HandleMessage(message);
    }
}

void KX_ServerActor_Vehicle::Activate() {
    Tavik_Vector_3 position = GetPosition();
    Tavik_Matrix_3x3 orientation = GetOrientation();
    // Without a track both values keep the vehicle's own place, and it is activated where it
    // stands.
    if (m_uTrackHash != 0) {
        if (const KX_Vehicle_Track* track = FindCurrentTrack()) {
            track->GetPositionFromDistance(0.0f, &position);
            track->GetOrientationFromDistance(0.0f, &orientation);
        }
    }
    if (GetHealth() <= 0.0f) {
        Tavik_Euler_3 angles;
        angles.FromMatrix(orientation);
        Respawn(&position, &angles);
    } else {
        TeleportTo(position, orientation);
    }
    SendStaticMessages(KX_NPCACTOR_STATICMESSAGE_ACTIVATE);
    // Respawn in this class leaves the active flag alone, so a vehicle switched off by its death
    // is switched on here.
    m_bActive = true;
}

void KX_ServerActor_Vehicle::SendStaticMessages(KX_NPCACTOR_STATICMESSAGESTATE state) {
    const uint16_t set = GetStaticMessageSet(state);
    if (set == kNoStaticMessages) {
        return;
    }
    Tavik_StaticMessage_System::s_xHandler.SendMessages(set, GetGuid(), 0.0f);
}

void KX_ServerActor_Vehicle::MakeClientUpdateMessage() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        KX_Msg_Vehicle_ClientUpdate::kMessageID, KX_Msg_Vehicle_ClientUpdate::kDataSize, GetClassification(), nullptr);
    if (message != nullptr) {
        KX_Msg_Vehicle_ClientUpdate update;
        update.FillVehicle(*this);
        if (Tavik_MessageData::Write(update, *message)) {
            Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
        } else {
            // A message that could not be filled is not sent, so it has to be destroyed here.
            Tavik_Network::DestroyMessage(message);
        }
    }
    // Done even when no message went out; the flags gather anew for the next update.
    m_xAnimFlags.ClearAll();
}

void KX_ServerActor_Vehicle::MakeDeadByMessage(const KX_Msg_Damage* message) {
    SendStaticMessages(KX_NPCACTOR_STATICMESSAGE_DEATH);
    // From here on Update returns before the track step, until the vehicle is activated again.
    m_bActive = false;
    KX_ServerEntity_Actor::MakeDeadByMessage(message);
}

void KX_ServerActor_Vehicle::Respawn(const Tavik_Vector_3* position, const Tavik_Euler_3* orientation) {
    KX_ServerEntity_Actor::Respawn(position, orientation);
    m_uState = STATE_FOLLOWING_TRACK;
    // Point, speed and distance go back together. An index left from the old run would count as a
    // new point in the next Update and add its speed change to the start speed.
    m_uPointType = 0;
    m_uLastPoint = 0;
    m_fSpeed = m_fStartSpeed;
    m_fTargetSpeed = m_fStartSpeed;
    m_fDistance = 0.0f;
    m_bBranchRequested = false;
}

// ---- Tracks ---------------------------------------------------------------------------------------------

KX_Vehicle_Track* KX_ServerActor_Vehicle::FindCurrentTrack() const { return KX_Vehicle_Track::FindTrack(m_uTrackHash); }

void KX_ServerActor_Vehicle::SetTrackName(const char* name) {
    m_xTrackName.Set(name != nullptr ? name : "");
    // FindCurrentTrack goes by the hash alone, so name and hash have to change together.
    m_uTrackHash = Tavik_GetHashID(m_xTrackName.GetTextOrEmpty());
}

void KX_ServerActor_Vehicle::ChangeToNextTrack(const KX_Vehicle_Track& current) {
    // The name is copied first: the current track is only read.
    SetTrackName(current.m_xNextName.GetTextOrEmpty());
    const KX_Vehicle_Track* const next = FindCurrentTrack();
    // When no track has the new name, UpdateMoving gets null from then on and the vehicle stays
    // where it is.
    m_fDistance = next != nullptr ? next->GetDistanceOfNearestPoint(GetPosition()) : 0.0f;
}

void KX_ServerActor_Vehicle::HandleNewPointType(uint32_t type) {
    if (type != KX_TRACKPOINT_BRANCH || !m_bBranchRequested) {
        return;
    }
    // The request is used up at the first branch point reached, even when that track has no next
    // one.
    m_bBranchRequested = false;
    const KX_Vehicle_Track* const track = FindCurrentTrack();
    if (track != nullptr && track->HasNextTrack()) {
        ChangeToNextTrack(*track);
    }
}

// ---- Frame ----------------------------------------------------------------------------------------------

void KX_ServerActor_Vehicle::Update() {
    if (m_pxDynamicObject != nullptr) {
        const uint16_t flags = m_pxDynamicObject->GetFlags();
        // The physics object follows the active flag every frame, before the actor's own update,
        // which runs for an inactive vehicle too.
        m_pxDynamicObject->SetFlags(m_bActive ? flags & ~Tavik_Dynamic_Object::FLAG_INACTIVE
                                              : flags | Tavik_Dynamic_Object::FLAG_INACTIVE);
    }
    KX_ServerEntity_Actor::Update();
    if (!m_bActive) {
        return;
    }
    const float frameTime = Tavik_Timers::s_fGameTime;
    const uint32_t trackHash = m_uTrackHash;
    const KX_Vehicle_Track* const track = FindCurrentTrack();
    int32_t index = 0;
    uint32_t type = 0;
    if (track != nullptr) {
        index = track->GetPassedPointIndex(m_fDistance);
        type = track->GetPointType(index);
    }
    // Only a change of type is reported, so two neighbouring points of the same type make one
    // call. The old type is replaced after the call, so a handler can still read it with
    // GetPointType.
    if (type != m_uPointType) {
        HandleNewPointType(type);
        m_uPointType = type;
    }
    // Even after a branch was taken just above, the index and the track here are the old ones, so
    // the speed change is that of the point passed.
    if (static_cast<uint32_t>(index) != m_uLastPoint) {
        if (track != nullptr) {
            m_fTargetSpeed += track->GetSpeedChange(index);
            // A target of 10 with a change of -15 ends at 0 and not at -5. Written this way round,
            // the test also turns a NaN into 0.
            if (!(m_fTargetSpeed > 0.0f)) {
                m_fTargetSpeed = 0.0f;
            }
        }
        m_uLastPoint = static_cast<uint32_t>(index);
    }
    // At 5 units per second squared, going from 10 to 20 takes two seconds; the limits keep the
    // last step from passing the target.
    if (m_fSpeed < m_fTargetSpeed) {
        m_fSpeed = std::fmin(m_fSpeed + kSpeedChangeRate * frameTime, m_fTargetSpeed);
    } else if (m_fSpeed > m_fTargetSpeed) {
        m_fSpeed = std::fmax(m_fSpeed - kSpeedChangeRate * frameTime, m_fTargetSpeed);
    }
    const Tavik_Vector_3 before = GetPosition();
    if (m_uState == STATE_FOLLOWING_TRACK) {
        // The track found above is lent to the moving step, so that a frame walks the track list once;
        // a branch taken at the new point has changed the track since, and that one is looked up.
        UpdateMoving(m_uTrackHash == trackHash ? track : FindCurrentTrack());
    }
    // Measured from the distance really covered, including what AdjustPosition changed. A frame of
    // no length gives zero instead of a division by zero.
    m_xVelocity = frameTime > 0.0f ? (GetPosition() - before) * (1.0f / frameTime) : Tavik_Vector_3{};
}

void KX_ServerActor_Vehicle::UpdateMoving(const KX_Vehicle_Track* track) {
    if (track == nullptr) {
        return;
    }
    const float frameTime = Tavik_Timers::s_fGameTime;
    m_fDistance += m_fSpeed * frameTime;
    if (m_fDistance > track->GetTotalLength()) {
        const uint32_t trackFlags = track->m_uTrackFlags;
        if ((trackFlags & KX_Vehicle_Track::kTrackFlagLoop) != 0) {
            m_fDistance = 0.0f;
            // A closed route runs on through its joined ends; an open loop jumps back to its start.
            if ((trackFlags & KX_Vehicle_Track::kTrackFlagClosed) == 0) {
                Tavik_Vector_3 start;
                Tavik_Matrix_3x3 startOrientation;
                track->GetPositionFromDistance(0.0f, &start);
                track->GetOrientationFromDistance(0.0f, &startOrientation);
                TeleportTo(start, startOrientation);
            }
        } else if (!track->HasNextTrack() || (trackFlags & KX_Vehicle_Track::kTrackFlagStop) != 0) {
            // The end of the route: back to its start, switched off.
            m_fDistance = 0.0f;
            // There is no return here: the code below still places the vehicle at distance 0, and
            // the next Update leaves early.
            m_bActive = false;
        } else {
            ChangeToNextTrack(*track);
            // The distance now belongs to the next track, so the placing below must use that track
            // and not the one passed in.
            track = FindCurrentTrack();
            if (track == nullptr) {
                return;
            }
        }
    }
    Tavik_Vector_3 position;
    track->GetPositionFromDistance(m_fDistance, &position);
    AdjustPosition(position);
    SetPosition(position);
    Tavik_Matrix_3x3 wanted;
    track->GetOrientationFromDistance(m_fDistance, &wanted);
    // A gain of 0 means no smoothing. Passed on to TurnAngle it would ask for a speed of 0, and
    // the vehicle would not follow the track's turns.
    if (m_fTurnGain == 0.0f) {
        SetOrientation(wanted);
        return;
    }
    Tavik_Matrix_3x3 current = GetOrientation();
    TurnTowardsOrientation(&current, &m_xAngularSpeed, wanted, m_fTurnGain, m_fTurnAcceleration);
    SetOrientation(current);
}

void KX_ServerActor_Vehicle::TurnTowardsOrientation(Tavik_Matrix_3x3* current, Tavik_Euler_3* angularSpeed,
                                                    const Tavik_Matrix_3x3& wanted, float gain, float acceleration) {
    Tavik_Euler_3 now;
    now.FromMatrix(*current);
    Tavik_Euler_3 goal;
    goal.FromMatrix(wanted);
    const float frameTime = Tavik_Timers::s_fGameTime;
    Tavik_Euler_3 turned;
    // Each angle turns on its own, with its speed kept by the caller between frames; without that,
    // every frame would start the turn from rest.
    turned.x = TurnAngle(now.x, goal.x, angularSpeed->x, gain, acceleration, frameTime);
    turned.y = TurnAngle(now.y, goal.y, angularSpeed->y, gain, acceleration, frameTime);
    turned.z = TurnAngle(now.z, goal.z, angularSpeed->z, gain, acceleration, frameTime);
    current->FromEuler(turned);
}
