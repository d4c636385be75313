// Every fixed-layout message payload, the engine's and the game's, through the bounded message view:
// what is written reads back the same, fills exactly its layout, and a payload cut anywhere is refused
// with its fields back at their defaults. (The join request, whose size follows its player count, has a
// table of its own.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorHierarchy.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorShape.h"
#include "engine/entity/Tavik_Msg_NewPlayer.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Msg_ClientGuids.h"
#include "engine/net/Tavik_Msg_PlayerRemoved.h"
#include "game/actors/KX_Msg_Actor_Create.h"
#include "game/core/KX_Msg_ClientExplosion.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_Msg_JoinResponse.h"
#include "game/core/KX_Msg_LevelFailed.h"
#include "game/core/KX_Msg_RespawnAnswer.h"
#include "game/core/KX_Msg_LobbyReady.h"
#include "game/core/KX_Msg_LobbyStatus.h"
#include "game/core/KX_Msg_RulesNotice.h"
#include "game/core/KX_Msg_Termination.h"
#include "game/player/KX_Msg_RespawnFlare.h"
#include "game/vehicles/KX_Msg_WaveNPC_ArmourPlateOff.h"
#include "game/vehicles/KX_Msg_WaveNPC_ClientUpdateStandard.h"
#include "game/vehicles/KX_Msg_WaveNPC_Dead.h"
#include "game/vehicles/KX_Msg_WaveNPC_Hit.h"
#include "game/vehicles/KX_Msg_WaveNPC_Ragdoll.h"

namespace {
namespace KX_Msg_Payloads_test_scope {

using Bytes = std::vector<uint8_t>;

// Samples in which every field is non-zero, so that a field that Read skips or Write drops shows up
// as a difference when the read copy is written again.
Tavik_Msg_PlayerRemoved PlayerRemoved() {
    Tavik_Msg_PlayerRemoved removed;
    removed.m_uGuid = 1002;
    removed.m_uReason = 7;
    return removed;
}

Tavik_Msg_ClientGuids ClientGuids() {
    Tavik_Msg_ClientGuids guids;
    guids.m_uFirstGuid = 1004;
    return guids;
}

Tavik_Msg_NewPlayer NewPlayer() {
    Tavik_Msg_NewPlayer player;
    player.m_uGuid = 1001;
    return player;
}

Tavik_Msg_ServerCutsceneActorHierarchy Hierarchy() {
    Tavik_Msg_ServerCutsceneActorHierarchy hierarchy;
    hierarchy.m_uCutsceneHash = 0x12345678u;
    hierarchy.m_sSkinIndex = -2;
    hierarchy.m_sAnimationIndex = 9;
    hierarchy.m_iAnimationMode = -3;
    hierarchy.m_fAnimationStart = 0.25f;
    hierarchy.m_uFlags = 0x2;
    hierarchy.m_xPosition = Tavik_Vector_3(4.0f, -1.0f, 7.0f);
    hierarchy.m_xOrientation = Tavik_Quat(0.5f, -0.5f, 0.5f, 0.5f);  // a rotation: read at unit length
    hierarchy.m_fTrackSpeed = 1.5f;
    hierarchy.m_fCutsceneTime = 12.0f;
    hierarchy.m_uTextureHash = 0xBEEFu;
    return hierarchy;
}

Tavik_Msg_ServerCutsceneActorShape Shape() {
    Tavik_Msg_ServerCutsceneActorShape shape;
    shape.m_uCutsceneHash = 0x12345678u;
    shape.m_uShapeHash = 0xCAFEu;
    shape.m_xPosition = Tavik_Vector_3(-3.0f, 0.5f, 2.0f);
    shape.m_xOrientation = Tavik_Quat(0.5f, -0.5f, 0.5f, 0.5f);
    shape.m_fCutsceneTime = 3.0f;
    return shape;
}

KX_Msg_ClientExplosion Explosion() {
    KX_Msg_ClientExplosion explosion;
    explosion.m_xCentre = Tavik_Vector_3(12.5f, -3.0f, 40.25f);
    explosion.m_fRadius = 6.0f;
    explosion.m_fTotalDamage = 85.0f;
    explosion.m_ucBurning = 1;
    return explosion;
}

KX_Msg_Actor_Create ActorCreate() {
    KX_Msg_Actor_Create create;
    create.m_xPosition = Tavik_Vector_3(1.0f, -2.0f, 3.5f);
    create.m_fYaw = 0.75f;
    create.m_fHealth = 80.0f;
    create.m_uSkin = 0xABCD1234u;
    create.m_iCharacterType = 21;
    create.m_uSkinTextureHash = 0x1111u;
    create.m_xRagdollFallDirection = Tavik_Vector_3(0.0f, 0.5f, -1.0f);
    create.m_ucFlags = KX_Msg_Actor_Create::kFlagActive | KX_Msg_Actor_Create::kFlagPaused;
    return create;
}

KX_Msg_WaveNPC_ClientUpdateStandard WaveNPC() {
    KX_Msg_WaveNPC_ClientUpdateStandard update;
    update.m_uCutsceneHash = 0xC0FFEEu;
    update.m_sSkinIndex = 3;
    update.m_sAnimationIndex = -7;
    update.m_iAnimationMode = 2;
    update.m_fAnimationStart = 1.5f;
    update.m_uFlags = 0x1;
    update.m_xPosition = Tavik_Vector_3(10.0f, -4.0f, 22.0f);
    update.m_xOrientation = Tavik_Quat(0.0f, 0.6f, 0.0f, 0.8f);  // rotations: read at unit length
    update.m_fTrackSpeed = 2.0f;
    update.m_fCutsceneTime = 8.0f;
    update.m_xWeaponOrientation = Tavik_Quat(0.25f, 0.0f, 0.5f, 0.8291562f);
    update.m_ucWeaponFiring = 1;
    update.m_iKind = 7;
    return update;
}

KX_Msg_WaveNPC_Dead WaveNPCDead() {
    KX_Msg_WaveNPC_Dead dead;
    dead.m_fDeadTime = 0.5f;
    return dead;
}

KX_Msg_WaveNPC_Ragdoll WaveNPCRagdoll() {
    KX_Msg_WaveNPC_Ragdoll ragdoll;
    ragdoll.m_xImpulse = Tavik_Vector_3(0.6f, -2.4f, 1.8f);
    ragdoll.m_uHitLocation = 17;
    return ragdoll;
}

KX_Msg_WaveNPC_ArmourPlateOff WaveNPCPlate() {
    KX_Msg_WaveNPC_ArmourPlateOff plate;
    plate.m_uAttachmentID = 0x9A0B1C2Du;
    plate.m_uThrow = 1;
    return plate;
}

KX_Msg_JoinResponse JoinResponse() {
    KX_Msg_JoinResponse response;
    response.m_ucMirroredWorld = 1;
    return response;
}

KX_Msg_Termination Termination() {
    KX_Msg_Termination termination;
    termination.m_ucReason = 106;
    termination.m_ucLevel = 5;
    return termination;
}

KX_Msg_RulesNotice RulesNotice() {
    KX_Msg_RulesNotice notice;
    notice.m_uKind = 1;
    notice.m_uValue = 5;
    return notice;
}

KX_Msg_Damage Damage() {
    KX_Msg_Damage damage;
    damage.m_xDirection = Tavik_Vector_3(0.5f, -1.0f, 2.0f);
    damage.m_uFlags = 0x10A;
    damage.m_fTotalDamage = 37.5f;
    damage.m_uAttackerGuid = 1001;
    damage.m_uWeapon = 23;
    damage.m_iBoneId = -4;
    damage.m_uPassedWord = 1;
    damage.m_xPosition = Tavik_Vector_3(-3.0f, 7.0f, 11.0f);
    return damage;
}

KX_Msg_RespawnAnswer RespawnAnswer() {
    KX_Msg_RespawnAnswer answer;
    answer.m_fSecondsUntilWave = 12.5f;
    answer.m_uCode = 2;
    return answer;
}

KX_Msg_LevelFailed LevelFailed() {
    KX_Msg_LevelFailed failed;
    failed.m_ucReason = 2;
    return failed;
}

KX_Msg_LobbyStatus LobbyStatus() {
    KX_Msg_LobbyStatus status;
    status.m_ucLevel = 3;
    status.m_ucMaxNetPlayers = 4;
    status.m_ucTotalLives = 16;
    status.m_ucFriendlyFire = 1;
    status.m_ucTimeLimit = 2;
    status.m_ucLobbyState = 5;
    status.m_ucMirrorWorld = 1;
    status.m_fTimeTaken = 61.5f;
    return status;
}

KX_Msg_LobbyReady LobbyReady() {
    KX_Msg_LobbyReady ready;
    ready.m_bReady = true;
    return ready;
}

KX_Msg_RespawnFlare RespawnFlare() {
    KX_Msg_RespawnFlare flare;
    flare.m_xPosition = Tavik_Vector_3(-8.0f, 1.25f, 30.0f);
    return flare;
}

// Writes a payload into a buffer of the given capacity (pre-filled, so that unwritten bytes show);
// the bytes are empty when the write fails.
template <class Payload>
Bytes Written(const Payload& payload, uint32_t capacity) {
    Bytes bytes(capacity, 0xEE);
    Tavik_DataWriter writer(bytes.data(), capacity);
    if (!payload.Write(writer)) {
        return {};
    }
    bytes.resize(writer.GetPosition());
    return bytes;
}

// What one row checks, done by the payload's own type.
struct Outcome {
    uint32_t dataSize = 0;
    Bytes written;            // the sample through its Write
    Bytes readAndWritten;     // those bytes read through the message view and written again
    bool writeIntoShortFails = false;
    uint32_t shortReadsRefused = 0;          // cuts of the data at every length below its size
    uint32_t shortReadsLeftAtDefaults = 0;   // ... after which the fields write as a fresh payload's
    bool nullDataRefused = false;
};

template <class Payload, Payload (*Sample)()>
Outcome Check() {
    Outcome outcome;
    outcome.dataSize = Payload::kDataSize;
    outcome.written = Written(Sample(), Payload::kDataSize + 8);
    Bytes data = outcome.written;

    Tavik_Message message;
    message.m_pData = data.data();
    message.m_uSize = static_cast<uint32_t>(data.size());
    Payload read;
    if (Tavik_MessageData::Read(message, read)) {
        outcome.readAndWritten = Written(read, Payload::kDataSize);
    }
    outcome.writeIntoShortFails = Written(Sample(), Payload::kDataSize - 1).empty();

    const Bytes fresh = Written(Payload{}, Payload::kDataSize);
    for (uint32_t size = 0; size < Payload::kDataSize; ++size) {
        message.m_uSize = size;
        Payload cut = Sample();
        if (!Tavik_MessageData::Read(message, cut)) {
            ++outcome.shortReadsRefused;
        }
        if (Written(cut, Payload::kDataSize) == fresh) {
            ++outcome.shortReadsLeftAtDefaults;
        }
    }
    message.m_pData = nullptr;
    message.m_uSize = Payload::kDataSize;
    Payload none = Sample();
    outcome.nullDataRefused = !Tavik_MessageData::Read(message, none);
    return outcome;
}

struct PayloadRow {
    const char* name;
    uint32_t expectedSize;  // the layout's size on the wire
    Outcome (*check)();
};

void PrintTo(const PayloadRow& row, std::ostream* out) { *out << row.name; }

class MessagePayload : public testing::TestWithParam<PayloadRow> {};

TEST_P(MessagePayload, RoundTripsInExactlyItsLayoutAndRefusesAnyShortData) {
    const PayloadRow& row = GetParam();
    const Outcome outcome = row.check();
    EXPECT_EQ(outcome.dataSize, row.expectedSize);
    ASSERT_EQ(outcome.written.size(), row.expectedSize) << "the sample does not fill its layout";
    EXPECT_EQ(outcome.readAndWritten, outcome.written) << "a field does not survive the round trip";
    EXPECT_TRUE(outcome.writeIntoShortFails);
    EXPECT_EQ(outcome.shortReadsRefused, row.expectedSize);
    EXPECT_EQ(outcome.shortReadsLeftAtDefaults, row.expectedSize);
    EXPECT_TRUE(outcome.nullDataRefused);
}

INSTANTIATE_TEST_SUITE_P(
    Types, MessagePayload,
    testing::Values(PayloadRow{"PlayerRemoved", 8, &Check<Tavik_Msg_PlayerRemoved, PlayerRemoved>},
                    PayloadRow{"ClientGuids", 4, &Check<Tavik_Msg_ClientGuids, ClientGuids>},
                    PayloadRow{"NewPlayer", 4, &Check<Tavik_Msg_NewPlayer, NewPlayer>},
                    PayloadRow{"CutsceneActorHierarchy", 60, &Check<Tavik_Msg_ServerCutsceneActorHierarchy, Hierarchy>},
                    PayloadRow{"CutsceneActorShape", 40, &Check<Tavik_Msg_ServerCutsceneActorShape, Shape>},
                    PayloadRow{"ClientExplosion", 24, &Check<KX_Msg_ClientExplosion, Explosion>},
                    PayloadRow{"Damage", 48, &Check<KX_Msg_Damage, Damage>},
                    PayloadRow{"RespawnAnswer", 8, &Check<KX_Msg_RespawnAnswer, RespawnAnswer>},
                    PayloadRow{"ActorCreate", 48, &Check<KX_Msg_Actor_Create, ActorCreate>},
                    PayloadRow{"WaveNPCUpdate", 84, &Check<KX_Msg_WaveNPC_ClientUpdateStandard, WaveNPC>},
                    PayloadRow{"WaveNPCDead", 4, &Check<KX_Msg_WaveNPC_Dead, WaveNPCDead>},
                    PayloadRow{"WaveNPCRagdoll", 16, &Check<KX_Msg_WaveNPC_Ragdoll, WaveNPCRagdoll>},
                    PayloadRow{"WaveNPCArmourPlateOff", 8, &Check<KX_Msg_WaveNPC_ArmourPlateOff, WaveNPCPlate>},
                    PayloadRow{"JoinResponse", 1, &Check<KX_Msg_JoinResponse, JoinResponse>},
                    PayloadRow{"Termination", 2, &Check<KX_Msg_Termination, Termination>},
                    PayloadRow{"RulesNotice", 8, &Check<KX_Msg_RulesNotice, RulesNotice>},
                    PayloadRow{"LevelFailed", 1, &Check<KX_Msg_LevelFailed, LevelFailed>},
                    PayloadRow{"RespawnFlare", 12, &Check<KX_Msg_RespawnFlare, RespawnFlare>},
                    PayloadRow{"LobbyStatus", 12, &Check<KX_Msg_LobbyStatus, LobbyStatus>},
                    PayloadRow{"LobbyReady", 1, &Check<KX_Msg_LobbyReady, LobbyReady>}),
    [](const testing::TestParamInfo<PayloadRow>& info) { return std::string(info.param.name); });

// The byte order on the wire for the small game-flow payloads whose handlers once read fixed offsets.
TEST(MessagePayloadLayout, FieldsSitWhereTheMessagesPutThem) {
    EXPECT_EQ(Written(PlayerRemoved(), 8), (Bytes{0, 0, 0x03, 0xEA, 0, 0, 0, 7}));
    EXPECT_EQ(Written(Termination(), 2), (Bytes{106, 5}));
    EXPECT_EQ(Written(RulesNotice(), 8), (Bytes{0, 0, 0, 1, 0, 0, 0, 5}));
    EXPECT_EQ(Written(RespawnFlare(), 12), (Bytes{0xC1, 0x00, 0, 0, 0x3F, 0xA0, 0, 0, 0x41, 0xF0, 0, 0}));
    // Level, players, lives, friendly fire, time limit, lobby state, mirrored world, padding, time taken.
    EXPECT_EQ(Written(LobbyStatus(), 12), (Bytes{3, 4, 16, 1, 2, 5, 1, 0, 0x42, 0x76, 0, 0}));
}

// The wave NPC messages: where the update's weapon fields and kind sit (the first 60 bytes are the
// engine's hierarchy update, the client hands them on as they are), the fields of the death and plate
// messages on the wire, and the hit reaction, which carries nothing and is taken from any data.
TEST(MessagePayloadLayout, WaveNPCMessagesPutTheirFieldsWhereTheClientsReadThem) {
    const Bytes update = Written(WaveNPC(), 84);
    ASSERT_EQ(update.size(), 84u);
    EXPECT_EQ(Bytes(update.begin() + 60, update.begin() + 64), (Bytes{0x3E, 0x80, 0, 0}));  // weapon quaternion x
    EXPECT_EQ(update[76], 1);                                                             // firing
    EXPECT_EQ(Bytes(update.begin() + 77, update.end()), (Bytes{0, 0, 0, 0, 0, 0, 7}));    // padding, kind
    EXPECT_EQ(KX_Msg_WaveNPC_ClientUpdateStandard::GetWeaponFiringOffset(), 76u);
    EXPECT_EQ(KX_Msg_WaveNPC_ClientUpdateStandard{}.m_iKind, KX_WAVENPC_BASE);

    EXPECT_EQ(Written(WaveNPCDead(), 4), (Bytes{0x3F, 0x00, 0, 0}));
    EXPECT_EQ(Written(WaveNPCPlate(), 8), (Bytes{0x9A, 0x0B, 0x1C, 0x2D, 0, 0, 0, 1}));
    const Bytes ragdoll = Written(WaveNPCRagdoll(), 16);
    EXPECT_EQ(Bytes(ragdoll.begin() + 12, ragdoll.end()), (Bytes{0, 0, 0, 17}));

    EXPECT_EQ(KX_Msg_WaveNPC_Hit::kDataSize, 0u);
    KX_Msg_WaveNPC_Hit hit;
    Tavik_Message empty;
    EXPECT_TRUE(Tavik_MessageData::Read(empty, hit));
}

}  // namespace KX_Msg_Payloads_test_scope
}  // namespace
