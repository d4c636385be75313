// The world the machine projectile tests fly in: an entity system with a network that records what is
// sent, a game time step of 1/60 s, stand-ins for the level's simple vehicle and wave NPCs, and small
// server and client targets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/core/KX_Msg_ClientExplosion.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/weapons/KX_ProjectileVehicleLinks.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace machine_world {

constexpr uint32_t kNobody = 999;
constexpr uint32_t kVehicleGuid = 6100;

// The copied message still points at the sender's buffer, so payloads are read from `data`, the
// copy taken while the message was being sent.
struct Sent {
    Tavik_Message message;
    std::vector<uint8_t> data;
};

// One list shared by all who call it. It outlives a single test, which is why SetUp clears it.
inline std::vector<Sent>& Record() {
    static std::vector<Sent> sent;
    return sent;
}

// Serves as a network callback and as both entity deliveries, so a message that passes through two
// of them is recorded twice. It reports success without handing the message to an entity.
inline bool Keep(Tavik_Message* message) {
    Sent entry{*message, {}};
    // A message without a payload keeps an empty `data`, whatever its size says.
    if (message->m_pData != nullptr) {
        entry.data.assign(message->m_pData, message->m_pData + message->m_uSize);
    }
    Record().push_back(entry);
    return true;
}

// The payloads of one message id that went to the destination (any destination for 0).
template <class Payload>
std::vector<Payload> SentPayloads(uint32_t destination = 0) {
    std::vector<Payload> found;
    for (const Sent& sent : Record()) {
        if (sent.message.m_usID != Payload::kMessageID ||
            (destination != 0 && sent.message.m_uDestination != destination)) {
            continue;
        }
        Payload payload;
        Tavik_DataReader reader(sent.data.data(), static_cast<uint32_t>(sent.data.size()));
        // A record that the payload type cannot read is dropped silently, so the result can be
        // shorter than the number of messages sent under that id.
        if (payload.Read(reader)) {
            found.push_back(payload);
        }
    }
    return found;
}

// What the stand-in vehicle and wave NPCs answer; tests set the fields.
struct VehicleStandIn {
    bool exists = false;
    bool hasActor = false;
    Tavik_Vector_3 actorPosition{0.0f, 0.0f, 0.0f};
    bool trainEngine = false;
    // The bomb aim point moves from `aimStart` by `aimVelocity` per second.
    Tavik_Vector_3 aimStart{0.0f, 0.0f, 0.0f};
    Tavik_Vector_3 aimVelocity{0.0f, 0.0f, 0.0f};
    uint32_t waveNPC = kNobody;
    bool waveShootsToMiss = false;
    bool waveHasFlightTime = false;
    float waveFlightTime = 3.0f;

    // The single instance behind both the tests and the installed links.
    static VehicleStandIn& Get() {
        static VehicleStandIn standIn;
        return standIn;
    }
    // Puts every field back to its default before setting the links, so nothing a previous test
    // set carries over. The lambdas capture nothing and look the fields up when called, so a test
    // may change them after this and the next query sees the change.
    static void Install() {
        Get() = VehicleStandIn{};
        KX_ProjectileVehicleLinks links;
        links.m_pfnSimpleVehicleGuid = [] { return Get().exists ? kVehicleGuid : kNobody; };
        links.m_pfnSimpleVehicleActorPosition = [](Tavik_Vector_3& position) {
            // On false the position is left untouched; a vehicle without an actor answers the same
            // as no vehicle.
            if (!Get().exists || !Get().hasActor) {
                return false;
            }
            position = Get().actorPosition;
            return true;
        };
        links.m_pfnSimpleVehicleIsTrainEngine = [] { return Get().exists && Get().trainEngine; };
        links.m_pfnBombTargetPosAtTimeOffset = [](Tavik_Vector_3& position, float offset) {
            if (!Get().exists) {
                return false;
            }
            // With aimStart (10, 0, 0) and aimVelocity (2, 0, 0), an offset of 1.5 s gives (13, 0,
            // 0).
            position = Get().aimStart + Get().aimVelocity * offset;
            return true;
        };
        links.m_pfnWaveNPCShootToMiss = [](uint32_t guid, bool& shootToMiss) {
            if (guid == kNobody || guid != Get().waveNPC) {
                return false;
            }
            shootToMiss = Get().waveShootsToMiss;
            return true;
        };
        links.m_pfnWaveNPCMissileFlightTime = [](uint32_t guid, float& flightTime) {
            // The right guid is not enough here: without waveHasFlightTime the query fails and
            // flightTime keeps the caller's value.
            if (guid == kNobody || guid != Get().waveNPC || !Get().waveHasFlightTime) {
                return false;
            }
            flightTime = Get().waveFlightTime;
            return true;
        };
        KX_ProjectileVehicleLinks::Set(links);
    }
};

// A server object of the level with a body.
class ServerObject : public KX_ServerEntity_PhysicalObject {
public:
    // The entity and physical object bases are virtual, so this most derived class has to
    // initialise them itself; the guid would not arrive through the class in between.
    explicit ServerObject(uint32_t guid) : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1) {}
};

// A client half whose head is where the test puts it.
class ClientHead : public KX_ClientEntity_PhysicalObject {
public:
    void GetHeadPosition(Tavik_Vector_3& out) const override { out = m_xHead; }
    Tavik_Vector_3 m_xHead{0.0f, 0.0f, 0.0f};
};

class World : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Network::Shutdown();
        // The network is shut down just before this so that it starts again with Keep as a
        // callback.
        Tavik_Network::Initialise(false, true, actor_world::IgnoreMessage, &Keep, 1, 1, 1, nullptr);
        Tavik_Dynamics_System::Initialise();
        Tavik_Network_EntityDelivery delivery;
        delivery.m_pfnDeliverToServerEntity = &Keep;
        delivery.m_pfnDeliverToClientEntity = &Keep;
        Tavik_Network::SetEntityDelivery(delivery);
        // Cleared after the network and deliveries are up, so that a test counts only what is sent
        // from here on.
        Record().clear();
        VehicleStandIn::Install();
        // The step is global and Fly overwrites it too, so the value from before the test is kept
        // for TearDown.
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        KX_ProjectileVehicleLinks::Reset();
        Tavik_Network::SetEntityDelivery(Tavik_Network_EntityDelivery{});
        // The entity world stops while the dynamics system is still running, so entities that
        // release bodies on the way out still find it.
        actor_world::StopEntityWorld();
        Tavik_Dynamics_System::Shutdown();
    }

    static VehicleStandIn& Vehicle() { return VehicleStandIn::Get(); }

    template <class T>
    static T* Launch(uint16_t type, const Tavik_Vector_3& position, const Tavik_Vector_3& velocity, uint32_t firer,
                     const Tavik_Vector_3& target) {
        // Null when nothing was created or when the type number yields another class than T, so
        // callers check the result before using it.
        return dynamic_cast<T*>(KX_ServerEntity_Projectile::CreateAndLaunch(type, position, velocity, firer, false, target));
    }

    // Frames of the step, moving the body by its impulse (and velocity) as the dynamics would.
    template <class T>
    static void Fly(T& projectile, float seconds, float step) {
        // The step stays set after the flight; later updates in the same test run with it.
        Tavik_Timers::s_fGameTime = step;
        // The small slack absorbs rounding: six steps of 1/60 s may add up to just under 0.1,
        // which would otherwise cost a seventh frame. A time that is no multiple of the step
        // rounds up, so 0.05 s at 0.02 flies three frames. The step must be above zero for the
        // time to run out.
        for (float flown = 0.0f; flown + 1.0e-6f < seconds && !projectile.IsDestroyed(); flown += step) {
            const Tavik_Dynamic_Object* const body = projectile.GetDynamicObject();
            if (body != nullptr && !body->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE)) {
                // The move comes before Update, so it uses the impulse left by the launch or the
                // previous frame. The impulse counts as units per second: 60 at a step of 1/60
                // moves the body by one unit.
                projectile.SetPosition(projectile.GetPosition() + body->GetLinImpulse() * step);
            }
            projectile.Update();
        }
    }

    // The total of the explosions announced to the clients, in order.
    static std::vector<float> ExplosionTotals() {
        std::vector<float> totals;
        // No destination is given, so an explosion sent to several clients separately appears once
        // for each.
        for (const KX_Msg_ClientExplosion& explosion : SentPayloads<KX_Msg_ClientExplosion>()) {
            totals.push_back(explosion.m_fTotalDamage);
        }
        return totals;
    }

    ClientHead* MakeClientHead(uint32_t guid, const Tavik_Vector_3& head) {
        // The constructor takes no guid, so it has to be set here, directly before the object is
        // created.
        Tavik_Entity_System::NextClientGuid = guid;
        auto* const client = new ClientHead();
        client->m_xHead = head;
        return client;
    }

    float m_fSavedStep = 0.0f;
};

}  // namespace machine_world
