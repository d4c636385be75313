#include "game/core/KX_Entity_System.h"

#include <initializer_list>
#include <new>
#include <type_traits>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorHierarchy.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "game/actors/KX_ClientActor_ArmouredSupport.h"
#include "game/actors/KX_ClientActor_ArmouredTactical.h"
#include "game/actors/KX_ClientActor_Dazidi.h"
#include "game/actors/KX_ClientActor_Divuro.h"
#include "game/actors/KX_ClientActor_Dodeza.h"
#include "game/actors/KX_ClientActor_DodezaTurret.h"
#include "game/actors/KX_ClientActor_Dovure.h"
#include "game/actors/KX_ClientActor_DummyTolvo.h"
#include "game/actors/KX_ClientActor_Duzarer.h"
#include "game/actors/KX_ClientActor_EMP.h"
#include "game/actors/KX_ClientActor_GIGrunt.h"
#include "game/actors/KX_ClientActor_Rat.h"
#include "game/actors/KX_ClientActor_RivuInfantryman.h"
#include "game/actors/KX_ClientActor_RivuSergeant.h"
#include "game/actors/KX_ClientActor_RivuSniper.h"
#include "game/actors/KX_ClientActor_RivuZovadazman.h"
#include "game/actors/KX_ClientActor_Spider.h"
#include "game/actors/KX_ClientActor_Vozizoz.h"
#include "game/actors/KX_ClientActor_Zoru.h"
#include "game/actors/KX_ClientActor_Zozir.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_Msg_Actor_Create.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_NPCTemplate_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/core/KX_NameIDs.h"
#include "game/core/KX_PropCensus.h"
#include "game/entities/KX_ClientEntity_AdvancedLight.h"
#include "game/entities/KX_ClientEntity_BiochipPlacementVolume.h"
#include "game/entities/KX_ClientEntity_Corpse.h"
#include "game/entities/KX_ClientEntity_DestructibleJigsawObject.h"
#include "game/entities/KX_ClientEntity_DestructibleLight.h"
#include "game/entities/KX_ClientEntity_Door.h"
#include "game/entities/KX_ClientEntity_MP_Pickup.h"
#include "game/entities/KX_ClientEntity_MarkerPoint.h"
#include "game/entities/KX_ClientEntity_MicroMinePlacementVolume.h"
#include "game/entities/KX_ClientEntity_ScavPile.h"
#include "game/entities/KX_ClientEntity_Shield.h"
#include "game/entities/KX_ClientEntity_StaticObject.h"
#include "game/entities/KX_ClientEntity_UsableStaticObject.h"
#include "game/entities/KX_Msg_MarkerPoint_Update.h"
#include "game/entities/KX_Msg_StaticObject_ClientUpdate.h"
#include "game/entities/KX_Msg_UsableStaticObject_ClientUpdate.h"
#include "game/machines/KX_ClientEntity_DecapLauncher.h"
#include "game/machines/KX_ClientEntity_Decapitator.h"
#include "game/machines/KX_ClientEntity_DecapitatorLeader.h"
#include "game/machines/KX_ClientEntity_DecapitatorTeam.h"
#include "game/machines/KX_Msg_Decapitator_ClientUpdate.h"
#include "game/machines/KX_ServerEntity_DecapLauncher.h"
#include "game/machines/KX_ClientEntity_DrillProbe.h"
#include "game/machines/KX_ClientEntity_FlakCannonEmplacement.h"
#include "game/machines/KX_ClientEntity_HeavyMachineGunEmplacement.h"
#include "game/machines/KX_Msg_GunEmplacement.h"
#include "game/machines/KX_ClientEntity_HellCannonEmplacement.h"
#include "game/machines/KX_ClientEntity_PillBox.h"
#include "game/machines/KX_ServerEntity_PillBox.h"
#include "game/machines/KX_ClientEntity_Submarine.h"
#include "game/machines/KX_ClientEntity_TrainMachineGunEmplacement.h"
#include "game/machines/KX_ClientEntity_VirudSideGunEmplacement.h"
#include "game/machines/KX_ClientEntity_Zizadozor.h"
#include "game/machines/KX_Msg_Zizadozor_ClientUpdate.h"
#include "game/machines/KX_ClientEntity_ZovadazEmplacement.h"
#include "game/player/KX_ClientActor_Tolvo.h"
#include "game/player/KX_Message_Tolvo_ClientUpdate.h"
#include "game/player/KX_Msg_Player_Commands.h"
#include "game/vehicles/KX_ClientEntity_AttackVirudWreck.h"
#include "game/vehicles/KX_ClientEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/vehicles/KX_ClientEntity_VehicleWreck.h"
#include "game/vehicles/KX_ClientEntity_VirudWreck.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"
#include "game/vehicles/KX_ClientVehicle_AttackVirud.h"
#include "game/vehicles/KX_Msg_AttackVirud.h"
#include "game/vehicles/KX_ClientVehicle_PatrolBoat.h"
#include "game/vehicles/KX_ClientVehicle_TraitorVirud.h"
#include "game/vehicles/KX_ClientVehicle_Virud.h"
#include "game/vehicles/KX_Msg_Vehicle_ClientUpdate.h"
#include "game/vehicles/KX_Msg_Virud.h"
#include "game/vehicles/KX_Msg_WaveNPC_ClientUpdateStandard.h"
#include "game/weapons/KX_ClientEntity_BoatMortarShell.h"
#include "game/weapons/KX_ClientEntity_FragmentMortar_Bomblet.h"
#include "game/weapons/KX_ClientEntity_FragmentMortar_Shell.h"
#include "game/weapons/KX_ClientEntity_Grenade.h"
#include "game/weapons/KX_ClientEntity_HellCannonBolt.h"
#include "game/weapons/KX_ClientEntity_IncendiaryGrenade.h"
#include "game/weapons/KX_ClientEntity_NPCMortar.h"
#include "game/weapons/KX_ClientEntity_Projectile.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"
#include "game/weapons/KX_ClientEntity_ScramblerGrenade.h"
#include "game/weapons/KX_ClientEntity_StickyGrenade.h"
#include "game/weapons/KX_ServerEntity_StickyGrenade.h"
#include "game/weapons/KX_ClientEntity_SunLegionBomb.h"
#include "game/weapons/KX_ClientEntity_SupportArmourRocket.h"
#include "game/weapons/KX_ClientEntity_VirudMissile.h"
#include "game/weapons/KX_ClientEntity_Vizaz.h"
#include "game/weapons/KX_ClientEntity_ZovadazBolt.h"

namespace {

constexpr uint32_t kGuidNone = 999;
constexpr uint16_t kMsgDestroy = 2;
constexpr uint16_t kMsgClientUpdate = 84;
constexpr uint16_t kMsgPickupObjectUpdate = 111;
constexpr uint16_t kMsgAdvancedLightCreate = 113;
constexpr uint16_t kMsgDoorCreate = 114;
constexpr uint16_t kMsgPlayerCommands = 0x8037;
constexpr uint16_t kMsgActorUpdate = 0x8043;
constexpr uint16_t kMsgActorCreate = 0x8044;
constexpr uint16_t kMsgProjectileUpdate = 0x8048;
constexpr uint16_t kMsgPickupCreate = 0x8054;
constexpr uint16_t kMsgBiochipVolumeCreate = 0x8059;
constexpr uint16_t kMsgUsableObjectCreate = 0x805A;
constexpr uint16_t kMsgScavPileCreate = 0x805B;
constexpr uint16_t kMsgDecapitatorTeamCreate = 0x8066;
constexpr uint16_t kMsgWaveNPCUpdate = 0x806E;
constexpr uint16_t kMsgActorSpeech = 0x806F;
constexpr uint16_t kMsgVirudCreate = 0x807D;
constexpr uint16_t kMsgStickyGrenadeCreate = 0x808A;
constexpr uint16_t kMsgDrillProbeCreate = 0x8099;

constexpr uint16_t kClassificationNothingMade = 0x800D;
// The trail template of the wrecks thrown by the larger vehicles.
constexpr uint32_t kLargeWreckTrail = 0x7820A90B;

bool InList(int32_t type, std::initializer_list<int32_t> values) {
    for (int32_t value : values) {
        if (value == type) {
            return true;
        }
    }
    return false;
}

// ---- Client factory tables ------------------------------------------------------------------------------

// Makes the client twin a message describes. Its result is not needed: a twin that cannot be made
// leaves the GUID without one, and the next message for it is offered to the factory again.
using CreateFunction = void (*)(const Tavik_Message* message);

template <class T>
void CreateFromMessage(const Tavik_Message* message) {
    T::Create(message);
}

struct KindByKey {
    uint16_t usKey;
    CreateFunction pfnCreate;
};

template <size_t N>
CreateFunction FindCreate(const KindByKey (&table)[N], uint16_t key) {
    for (const KindByKey& entry : table) {
        if (entry.usKey == key) {
            return entry.pfnCreate;
        }
    }
    return nullptr;
}

template <size_t N>
bool Contains(const uint16_t (&table)[N], uint16_t key) {
    for (uint16_t value : table) {
        if (value == key) {
            return true;
        }
    }
    return false;
}

// Message 84 (the engine's client update) by classification.
const KindByKey kClientUpdateKinds[] = {
    {7, &CreateFromMessage<KX_ClientEntity_StaticObject>},
    {9, &CreateFromMessage<KX_ClientEntity_DestructibleLight>},
    {0x8006, &CreateFromMessage<KX_ClientEntity_MarkerPoint>},
    {0x8016, &CreateFromMessage<KX_ClientEntity_Decapitator>},
    {0x801A, &CreateFromMessage<KX_ClientEntity_Corpse>},
    {0x801D, &CreateFromMessage<KX_ClientEntity_Cutscene_Actor_SimpleVehicle>},
    {0x8028, &CreateFromMessage<KX_ClientEntity_PillBox>},
    {0x8033, &CreateFromMessage<KX_ClientEntity_DecapitatorLeader>},
    {0x803D, &CreateFromMessage<KX_ClientEntity_DecapLauncher>},
    {0x8043, &CreateFromMessage<KX_ClientEntity_Submarine>},
    {0x8047, &CreateFromMessage<KX_ClientEntity_Zizadozor>},
    {0x804F, &CreateFromMessage<KX_ClientEntity_Shield>},
    {0x8053, [](const Tavik_Message* message) { KX_ClientEntity_DestructibleJigsawObject::CreateFromMsg(message); }},
};
// Message 84 classifications whose twin is made from its create message: the server is asked for it.
const uint16_t kClientUpdateRequestCreate[] = {17,     19,     0x8008, 0x800B, 0x800E, 0x8013, 0x8019,
                                               0x801B, 0x8021, 0x8026, 0x8031, 0x8035, 0x8039, 0x8049};

// Message 0x805A (usable-object create) by classification; any other makes a usable static object.
const KindByKey kUsableObjectKinds[] = {
    {0x8019, &CreateFromMessage<KX_ClientEntity_HeavyMachineGunEmplacement>},
    {0x800B, &CreateFromMessage<KX_ClientEntity_FlakCannonEmplacement>},
    {0x801B, &CreateFromMessage<KX_ClientEntity_MicroMinePlacementVolume>},
    {0x8026, &CreateFromMessage<KX_ClientEntity_TrainMachineGunEmplacement>},
    {0x8031, &CreateFromMessage<KX_ClientEntity_VirudSideGunEmplacement>},
    {0x8035, &CreateFromMessage<KX_ClientEntity_ZovadazEmplacement>},
    {0x8039, &CreateFromMessage<KX_ClientEntity_HellCannonEmplacement>},
};

// Messages that make one kind whatever their classification.
const KindByKey kMessageKinds[] = {
    {kMsgAdvancedLightCreate, &CreateFromMessage<KX_ClientEntity_AdvancedLight>},
    {kMsgDoorCreate, &CreateFromMessage<KX_ClientEntity_Door>},
    {kMsgPickupCreate, &CreateFromMessage<KX_ClientEntity_MP_Pickup>},
    {kMsgBiochipVolumeCreate, &CreateFromMessage<KX_ClientEntity_BiochipPlacementVolume>},
    {kMsgScavPileCreate, &CreateFromMessage<KX_ClientEntity_ScavPile>},
    {kMsgDecapitatorTeamCreate, &CreateFromMessage<KX_ClientEntity_DecapitatorTeam>},
    {kMsgVirudCreate,
     [](const Tavik_Message* message) { KX_ClientVehicle_Virud::Create(message->m_pData, message->m_uSize); }},
    // A stick message makes the twin only when it is whole (24 bytes).
    {kMsgStickyGrenadeCreate,
     [](const Tavik_Message* message) {
         if (message->m_uSize >= KX_Msg_StickyGrenade_Attach::kDataSize) {
             KX_ClientEntity_StickyGrenade::Create(message);
         }
     }},
};
// Messages taken with nothing made.
const uint16_t kTakenMessages[] = {3,      4,      kMsgPickupObjectUpdate, 0x804B, 0x804D, 0x804E,
                                   0x804F, 0x8055, 0x8056,                 0x8080, 0x8082, 0x8089};

// Message 0x8048 (projectile update) by classification; any other makes a plain projectile.
const KindByKey kProjectileKinds[] = {
    {0x8002, &CreateFromMessage<KX_ClientEntity_Grenade>},
    {0x801C, &CreateFromMessage<KX_ClientEntity_Vizaz>},
    {0x801E, &CreateFromMessage<KX_ClientEntity_ScramblerGrenade>},
    {0x801F, &CreateFromMessage<KX_ClientEntity_FragmentMortar_Shell>},
    {0x8020, &CreateFromMessage<KX_ClientEntity_FragmentMortar_Bomblet>},
    {0x8027, &CreateFromMessage<KX_ClientEntity_ZovadazBolt>},
    {0x8030, &CreateFromMessage<KX_ClientEntity_ZovadazBolt>},
    {0x8042, &CreateFromMessage<KX_ClientEntity_ZovadazBolt>},
    {0x802D, &CreateFromMessage<KX_ClientEntity_SunLegionBomb>},
    {0x803C, &CreateFromMessage<KX_ClientEntity_SunLegionBomb>},
    {0x802E, &CreateFromMessage<KX_ClientEntity_IncendiaryGrenade>},
    {0x802F, &CreateFromMessage<KX_ClientEntity_StickyGrenade>},
    {0x8038, &CreateFromMessage<KX_ClientEntity_VirudMissile>},
    {0x8045, &CreateFromMessage<KX_ClientEntity_VirudMissile>},
    {0x803A, &CreateFromMessage<KX_ClientEntity_HellCannonBolt>},
    {0x803E, &CreateFromMessage<KX_ClientEntity_SupportArmourRocket>},
    {0x803F, &CreateFromMessage<KX_ClientEntity_BoatMortarShell>},
    {0x8044, &CreateFromMessage<KX_ClientEntity_AttackVirudWreck>},
    {0x8048, &CreateFromMessage<KX_ClientEntity_NPCMortar>},
    {0x804B, &CreateFromMessage<KX_ClientEntity_VirudWreck>},
    {0x804C, [](const Tavik_Message* message) { KX_ClientEntity_VehicleWreck::Create(kLargeWreckTrail, 0, message); }},
    {0x8051, [](const Tavik_Message* message) { KX_ClientEntity_VehicleWreck::Create(kLargeWreckTrail, 0, message); }},
    {0x804D, [](const Tavik_Message* message) { KX_ClientEntity_VehicleWreck::Create(0, 0, message); }},
    {0x8050, [](const Tavik_Message* message) { KX_ClientEntity_VehicleWreck::Create(0, 0, message); }},
    {0x8052, [](const Tavik_Message* message) { KX_ClientEntity_VehicleWreck::Create(0, 0, message); }},
};

// Makes the client actor of one character type from the actor create message.
using ActorMaker = void (*)(const KX_Msg_Actor_Create& fields, const Tavik_Message& message, int32_t textureIndex);

// Classes made by their Create from the message's fields.
template <class T>
void MakeFromFields(const KX_Msg_Actor_Create& fields, const Tavik_Message& /*message*/, int32_t textureIndex) {
    T::Create(fields.m_xPosition, fields.m_fYaw, fields.m_fHealth, fields.m_uSkin, textureIndex);
}

// Classes made by their Create from the message's fields as one record.
template <class T>
void MakeFromMessage(const KX_Msg_Actor_Create& fields, const Tavik_Message& /*message*/, int32_t /*textureIndex*/) {
    T::Create(&fields);
}

// Classes made by their Create from the message's fields by reference.
template <class T>
void MakeFromFieldsRecord(const KX_Msg_Actor_Create& fields, const Tavik_Message& /*message*/,
                          int32_t /*textureIndex*/) {
    T::Create(fields);
}

// Classes made by their Create from the whole message.
template <class T>
void MakeFromData(const KX_Msg_Actor_Create& /*fields*/, const Tavik_Message& message, int32_t /*textureIndex*/) {
    T::Create(message);
}

// Classes constructed here and initialised from the fields; the GI soldiers then fit their attachments.
template <class T>
void MakeAndInitialise(const KX_Msg_Actor_Create& fields, const Tavik_Message& /*message*/, int32_t textureIndex) {
    T* const actor = new (std::nothrow) T();
    if (actor == nullptr) {
        return;
    }
    actor->Initialise(fields.m_xPosition, fields.m_fYaw, fields.m_fHealth, fields.m_uSkin);
    if constexpr (std::is_base_of_v<KX_ClientActor_GI, T>) {
        actor->SetupAttachments();
    }
    actor->SetSkinTexture(textureIndex);
}

// By character type, from KX_CHAR_TYPE_FIRST on; null: the type makes no client actor.
const ActorMaker kActorMakers[] = {
    &MakeFromFields<KX_ClientActor_Tolvo>,                // 3
    &MakeFromFields<KX_ClientActor_RivuInfantryman>,      // 4
    &MakeFromMessage<KX_ClientActor_DodezaTurret>,        // 5
    nullptr,                                              // 6
    nullptr,                                              // 7
    &MakeAndInitialise<KX_ClientActor_Vozizoz>,           // 8
    &MakeFromFields<KX_ClientActor_RivuSergeant>,         // 9
    nullptr,                                              // 10
    &MakeFromFields<KX_ClientActor_RivuInfantryman>,      // 11
    &MakeFromFields<KX_ClientActor_RivuInfantryman>,      // 12
    &MakeFromFields<KX_ClientActor_RivuSniper>,           // 13
    nullptr,                                              // 14
    &MakeFromFields<KX_ClientVehicle_PatrolBoat>,         // 15
    &MakeAndInitialise<KX_ClientActor_EMP>,               // 16
    &MakeFromFields<KX_ClientActor_RivuZovadazman>,       // 17
    &MakeFromFields<KX_ClientActor_Dovure>,               // 18
    &MakeFromFieldsRecord<KX_ClientActor_Spider>,         // 19
    &MakeFromFieldsRecord<KX_ClientActor_Rat>,            // 20
    &MakeAndInitialise<KX_ClientActor_Zoru>,              // 21
    &MakeFromFields<KX_ClientActor_RivuInfantryman>,      // 22
    nullptr,                                              // 23
    &MakeFromFieldsRecord<KX_ClientActor_Duzarer>,        // 24
    &MakeAndInitialise<KX_ClientActor_ArmouredTactical>,  // 25
    nullptr,                                              // 26
    &MakeAndInitialise<KX_ClientActor_ArmouredSupport>,   // 27
    &MakeFromFields<KX_ClientVehicle_AttackVirud>,        // 28
    &MakeFromData<KX_ClientActor_DummyTolvo>,             // 29
    &MakeAndInitialise<KX_ClientActor_Dodeza>,            // 30
    &MakeAndInitialise<KX_ClientActor_Dazidi>,            // 31
    &MakeAndInitialise<KX_ClientActor_GIGrunt>,           // 32
    &MakeFromFields<KX_ClientActor_RivuInfantryman>,      // 33
    &MakeFromFields<KX_ClientActor_RivuSergeant>,         // 34
    &MakeAndInitialise<KX_ClientActor_Divuro>,            // 35
    &MakeAndInitialise<KX_ClientActor_Zozir>,             // 36
    &MakeFromFields<KX_ClientVehicle_TraitorVirud>,       // 37
};
static_assert(sizeof(kActorMakers) / sizeof(kActorMakers[0]) == KX_CHAR_TYPE_LAST - KX_CHAR_TYPE_FIRST + 1);

// Asks the server entity of the arriving message's source for its create message. A full pool drops
// the request: the next message for the GUID asks again.
void RequestCreateMessage(const Tavik_Message* message, bool fromThisClient) {
    Tavik_Message* request = Tavik_Network::CreateMessage(KX_Entity_System::kMsgRequestCreate, 0, 0, nullptr);
    if (request == nullptr) {
        return;
    }
    request->m_uDestination = message->m_uSource;
    if (fromThisClient) {
        request->m_uSource = Tavik_Network::GetClientID();
    }
    Tavik_Network::Send(request, true, true);
}

// The actor create message: the client actor of its character type, then the fall direction and the
// paused flag for the actor now known under the GUID (made now or before).
void CreateActor(const Tavik_Message* message) {
    // Every field is read from the message's whole layout: a message with less data makes nothing.
    KX_Msg_Actor_Create fields;
    if (!Tavik_MessageData::Read(*message, fields)) {
        return;
    }
    const int32_t textureIndex = Tavik_Texture_Management::GetIndexFromHashID(fields.m_uSkinTextureHash);
    const int32_t type = fields.m_iCharacterType;
    if (type >= KX_CHAR_TYPE_FIRST && type <= KX_CHAR_TYPE_LAST) {
        if (const ActorMaker maker = kActorMakers[type - KX_CHAR_TYPE_FIRST]) {
            maker(fields, *message, textureIndex);
        }
    }
    // The lookups find nothing for GUID 999.
    Tavik_Entity_Client* const known = Tavik_Entity_Client::s_xList.FindObject(message->m_uSource);
    if (auto* const human = dynamic_cast<KX_ClientActor_Human*>(known)) {
        human->SetRagdollFallDirection(fields.m_xRagdollFallDirection);
    }
    if (auto* const actor = dynamic_cast<KX_ClientEntity_Actor*>(known)) {
        actor->SetPaused((fields.m_ucFlags & KX_Msg_Actor_Create::kFlagPaused) != 0);
    }
}

// The wave NPC's standard update makes the NPC, which then takes the update's pose at once. An update
// shorter than its layout makes nothing.
void CreateWaveNPC(const Tavik_Message* message) {
    KX_Msg_WaveNPC_ClientUpdateStandard update;
    if (!Tavik_MessageData::Read(*message, update)) {
        return;
    }
    if (KX_ClientEntity_WaveNPC* const npc = KX_ClientEntity_WaveNPC::Create(&update)) {
        npc->ProcessNewPositionAndOrientationData(update.m_xPosition, update.m_xOrientation, message->m_fTime);
    }
}

// ---- Update layouts ------------------------------------------------------------------------------------

// Registers the fields of one update message under the pair it is given.
using RegisterFieldsFunction = bool (*)(uint16_t id, uint16_t classification);
constexpr uint32_t kAnyClassification = 0x10000;

struct UpdateLayout {
    uint16_t usID;
    uint32_t uClassification;  // kAnyClassification: every classification not named by an earlier row
    RegisterFieldsFunction pfnRegisterFields;
};

// Which message class registers the fields of each pair. A pair without a row gets no descriptor from the
// game, so its updates are refused instead of travelling as empty records (unless the engine has a layout
// of its own for it). A layout is added by naming its class's RegisterFields in its row.
//
// Each layout is registered under the pair asked for. The player commands are asked for under each
// player's classification; a descriptor filed under one fixed classification would never be found for
// the others, and every lookup would register another.
const UpdateLayout kUpdateLayouts[] = {
    {kMsgClientUpdate, 7, &KX_Msg_StaticObject_ClientUpdate::RegisterFields},
    {kMsgClientUpdate, 0x8006, &KX_Msg_MarkerPoint_Update::RegisterFields},
    // A usable static object sends the 68-byte usable-object update (the physical object's 64 bytes and
    // its usable flags); under the physical object's own 64-byte layout every one of its updates would be
    // refused as the wrong size.
    {kMsgClientUpdate, 0x8008, &KX_Msg_UsableStaticObject_ClientUpdate::RegisterFields},
    {kMsgClientUpdate, 0x800B, &KX_Msg_GunEmplacement_ClientUpdate::RegisterFields},
    {kMsgClientUpdate, 0x8019, &KX_Msg_GunEmplacement_ClientUpdate::RegisterFields},
    {kMsgClientUpdate, 0x8026, &KX_Msg_GunEmplacement_ClientUpdate::RegisterFields},
    {kMsgClientUpdate, 0x8031, &KX_Msg_GunEmplacement_ClientUpdate::RegisterFields},
    {kMsgClientUpdate, 0x8035, &KX_Msg_GunEmplacement_ClientUpdate::RegisterFields},
    {kMsgClientUpdate, 0x8039, &KX_Msg_GunEmplacement_ClientUpdate::RegisterFields},
    {kMsgClientUpdate, 0x800E, &KX_Msg_UsableStaticObject_ClientUpdate::RegisterFields},
    {kMsgClientUpdate, 0x8013, &KX_Msg_UsableStaticObject_ClientUpdate::RegisterFields},
    {kMsgClientUpdate, 0x801B, &KX_Msg_UsableStaticObject_ClientUpdate::RegisterFields},
    {kMsgClientUpdate, 0x8021, &KX_Msg_UsableStaticObject_ClientUpdate::RegisterFields},
    {kMsgClientUpdate, 0x8016, &KX_Msg_Decapitator_ClientUpdate::RegisterFields},
    {kMsgClientUpdate, 0x8033, &KX_Msg_Decapitator_ClientUpdate::RegisterFields},
    {kMsgClientUpdate, 0x8028, &KX_Msg_PillBox_ClientUpdate::RegisterFields},
    {kMsgClientUpdate, 0x803D, &KX_Msg_DecapLauncher_ClientUpdate::RegisterFields},
    {kMsgClientUpdate, 0x8047, &KX_Msg_Zizadozor_ClientUpdate::RegisterFields},
    {kMsgClientUpdate, 0x8049, &KX_Msg_DrillProbe_ClientUpdate::RegisterFields},
    {kMsgActorUpdate, 0x8000, &KX_Message_Tolvo_ClientUpdate::RegisterFields},
    {kMsgActorUpdate, 0x8024, &KX_Msg_Virud_ClientUpdate::RegisterFields},
    {kMsgActorUpdate, 0x804E, &KX_Msg_Virud_ClientUpdate::RegisterFields},
    {kMsgActorUpdate, 0x8025, &KX_Msg_Vehicle_ClientUpdate::RegisterFields},
    {kMsgActorUpdate, 0x8037, &KX_Msg_AttackVirud_ClientUpdate::RegisterFields},
    {kMsgActorUpdate, kAnyClassification, &KX_Message_Actor_ClientUpdate::RegisterFields},
    {kMsgProjectileUpdate, kAnyClassification, &KX_Msg_Projectile_ClientUpdate::RegisterFields},
    {kMsgPlayerCommands, kAnyClassification, &KX_Msg_Player_Commands::RegisterFields},
};

const UpdateLayout* FindUpdateLayout(uint16_t id, uint16_t classification) {
    for (const UpdateLayout& layout : kUpdateLayouts) {
        if (layout.usID == id &&
            (layout.uClassification == kAnyClassification || layout.uClassification == classification)) {
            return &layout;
        }
    }
    return nullptr;
}

}  // namespace

// ---- Character types ----------------------------------------------------------------------------------

bool KX_Entity_System::IsInfantryman(int32_t type) { return InList(type, {4, 8, 11, 33}); }
bool KX_Entity_System::IsSergeant(int32_t type) { return InList(type, {9, 23, 34}); }
bool KX_Entity_System::IsNorther(int32_t type) {
    return InList(type, {4, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 22, 24, 25, 26, 27, 28, 33, 34, 35});
}
bool KX_Entity_System::IsVozizoz(int32_t type) { return InList(type, {3, 5, 6, 7, 8, 21, 23, 29, 30, 31, 32, 36}); }
bool KX_Entity_System::IsArmoured(int32_t type) { return InList(type, {10, 25, 26, 27}); }
bool KX_Entity_System::IsGI(int32_t type) { return InList(type, {3, 21, 30, 31, 32, 36}); }
bool KX_Entity_System::IsCreature(int32_t type) { return InList(type, {19, 20, 24}); }

// ---- Skins ------------------------------------------------------------------------------------------------

namespace {
// A skin is found by the hash of its own name, except the few whose key is a fixed id that is not
// their name's hash: those are keyed by that id, as the level data and every other lookup use it.
struct SkinEntry {
    const char* pszKeyName;  // the name whose hash finds the skin, when no fixed id does
    uint32_t uKey;           // the fixed id, or 0
    const char* pszSkin;
};
constexpr SkinEntry kSkins[] = {
    {"tolvo_skirmer", 0, "tolvo_skirmer"},
    {"tolvo_high", 0, "tolvo_high"},
    {"zoru_high", 0, "zoru_high"},
    {"dazidi_high", 0, "dazidi_high"},
    {"vozizoz_infantry", 0, "vozizoz_infantry"},
    {nullptr, KX_NameID::kRivuSarge, "rivu_sarge"},
    {"rivu_heavy", 0, "rivu_heavy"},
    {"rivu_sniper", 0, "rivu_sniper"},
    // The tripod's skin is asked for by its short name.
    {"tripod", 0, "dodeza_tripod"},
    {"patrol_boat", 0, "patrol_boat"},
    {"rivu_emp", 0, "rivu_emp"},
    {"Chem_Spider", 0, "Chem_Spider"},
    {"Chem_Rat", 0, "Chem_Rat"},
    {"GI_Dodeza", 0, "GI_Dodeza"},
    {"GI_Dazidi", 0, "GI_Dazidi"},
    {"Rivu_Tactical_Armour", 0, "Rivu_Tactical_Armour"},
    {"Rivu_Heavy_Attack_Armour", 0, "Rivu_Heavy_Attack_Armour"},
    {nullptr, KX_NameID::kRivuHeavySupportArmour, "Rivu_Heavy_Support_Armour"},
    {nullptr, KX_NameID::kAttackVirud, "Attack_Virud"},
    {"GI_Grunt", 0, "GI_Grunt"},
    {"Rivu_Sailor", 0, "Rivu_Sailor"},
    {"rivu_marine", 0, "rivu_marine"},
    {"Base_Commander_Ingame", 0, "Base_Commander_Ingame"},
    {"Zozir_ingame", 0, "Zozir_ingame"},
    {nullptr, KX_NameID::kTraitorVirud, "Traitor_Virud"},
    {"Rivu_Shotgun_Skirmer", 0, "Rivu_Shotgun_Skirmer"},
    {"Vozizoz_S3_Agent", 0, "Vozizoz_S3_Agent"},
    {nullptr, KX_NameID::kGIZoru, "GI_zoru"},
    {nullptr, KX_NameID::kZoru, "zoru"},
    {nullptr, KX_NameID::kDazidi, "dazidi"},
    {nullptr, KX_NameID::kDovure, "dovure"},
    {"Duzarer", 0, "Duzarer"},
    {nullptr, KX_NameID::kRivu, "rivu"},
    {nullptr, KX_NameID::kVirud, "virud"},
    {"turret", 0, "turret"},
};

// The key a skin's name stands for: the fixed id where it has one, else the name's own hash.
uint32_t SkinKey(const SkinEntry& entry) {
    return entry.pszKeyName != nullptr ? Tavik_GetHashID(entry.pszKeyName) : entry.uKey;
}
// Names compare as their hashes do: case and the slash's direction aside.
bool SameSkinName(const char* left, const char* right) {
    const auto fold = [](char c) {
        if (c >= 'A' && c <= 'Z') {
            return static_cast<char>(c + ('a' - 'A'));
        }
        return c == '\\' ? '/' : c;
    };
    for (; *left != '\0' && *right != '\0'; ++left, ++right) {
        if (fold(*left) != fold(*right)) {
            return false;
        }
    }
    return *left == *right;
}
}  // namespace

const char* KX_Entity_System::GetSkinNameFromHash(uint32_t hash, bool /*flag*/) {
    for (const SkinEntry& entry : kSkins) {
        if (SkinKey(entry) == hash) {
            return entry.pszSkin;
        }
    }
    return nullptr;
}

uint32_t KX_Entity_System::GetSkinHashFromName(const char* name) {
    if (name == nullptr) {
        return 0;
    }
    for (const SkinEntry& entry : kSkins) {
        if (entry.pszKeyName == nullptr && SameSkinName(entry.pszSkin, name)) {
            return entry.uKey;
        }
    }
    return Tavik_GetHashID(name);
}

// ---- NPCs ---------------------------------------------------------------------------------------------------

// A new NPC from a named template, standing where it is asked to, with no AI team of its own.
uint32_t KX_Entity_System::SpawnNPC(const char* templateName, const Tavik_Vector_3& position, void* /*pool*/,
                                    const Tavik_Matrix_3x3& orientation) {
    const KX_AI_NPCTemplate* const npcTemplate = KX_AI_NPCTemplate_System::GetTemplateByName(templateName);
    if (npcTemplate == nullptr) {
        return kGuidNone;
    }
    KX_ServerActor_NPC* const npc = new (std::nothrow) KX_ServerActor_NPC(kGuidNone);
    if (npc == nullptr) {
        return kGuidNone;
    }
    npc->InitialiseFromTemplate(npcTemplate);
    npc->SetPosition(position);
    npc->SetSpawnPosition(position);
    npc->SetOrientation(orientation);
    if (npc->GetAISystem() != nullptr) {
        npc->GetAISystem()->SetTeamGuid(kGuidNone);
    }
    return npc->GetGuid();
}

// The engine's destroy message to a live NPC; false when there is none or no message can be had.
bool KX_Entity_System::DestroyNPC(uint32_t guid) {
    if (KX_ServerActor_NPC::s_xList.FindObject(guid, false) == nullptr) {
        return false;
    }
    Tavik_Message* const message = Tavik_Network::CreateMessage(kMsgDestroy, 0, 0, nullptr);
    if (message == nullptr) {
        return false;
    }
    message->m_uDestination = guid;
    message->m_uSource = 0;
    Tavik_Network::Send(message, true, true);
    return true;
}

void KX_Entity_System::Render() { Tavik_Entity_System::Render(); }

// ---- Client factory ---------------------------------------------------------------------------------------

namespace {

// The client factory proper: true when the message was taken, whether or not a twin was made.
bool CreateClientTwin(const Tavik_Message* message) {
    const uint16_t classification = message->m_usClassification;
    switch (message->m_usID) {
        case kMsgClientUpdate:
            if (const CreateFunction create = FindCreate(kClientUpdateKinds, classification)) {
                create(message);
                return true;
            }
            if (Contains(kClientUpdateRequestCreate, classification)) {
                RequestCreateMessage(message, true);
                return true;
            }
            return classification == kClassificationNothingMade;
        case kMsgActorUpdate:
        case kMsgActorSpeech:
            RequestCreateMessage(message, false);
            return true;
        case kMsgActorCreate:
            CreateActor(message);
            return true;
        case kMsgProjectileUpdate: {
            // Every projectile twin reads the whole 80-byte update; a shorter one makes nothing.
            if (message->m_uSize < KX_Msg_Projectile_ClientUpdate::kDataSize) {
                return true;
            }
            const CreateFunction create = FindCreate(kProjectileKinds, classification);
            (create != nullptr ? create : &CreateFromMessage<KX_ClientEntity_Projectile>)(message);
            return true;
        }
        case kMsgUsableObjectCreate: {
            const CreateFunction create = FindCreate(kUsableObjectKinds, classification);
            (create != nullptr ? create : &CreateFromMessage<KX_ClientEntity_UsableStaticObject>)(message);
            return true;
        }
        case kMsgWaveNPCUpdate:
            CreateWaveNPC(message);
            return true;
        case kMsgDrillProbeCreate: {
            // A create message too short for its layout makes nothing.
            KX_Msg_DrillProbe_Create create;
            if (Tavik_MessageData::Read(*message, create)) {
                new (std::nothrow) KX_ClientEntity_DrillProbe(create, message->m_fTime);
            }
            return true;
        }
        default:
            break;
    }
    if (const CreateFunction create = FindCreate(kMessageKinds, message->m_usID)) {
        create(message);
        return true;
    }
    return Contains(kTakenMessages, message->m_usID);
}

}  // namespace

bool KX_Entity_System::ClientCreateEntity(const Tavik_Message* message) {
    if (message == nullptr || !CreateClientTwin(message)) {
        return false;
    }
    if (const Tavik_Entity_Client* const made = Tavik_Entity_Client::s_xList.FindObject(message->m_uSource)) {
        KX_PropCensus::NoteMade(made->GetClassification(), KX_PropCensus::HALF_CLIENT);
    }
    return true;
}

// ---- Update layouts ------------------------------------------------------------------------------------------

bool KX_Entity_System::HasUpdateLayout(uint16_t id, uint16_t classification) {
    return FindUpdateLayout(id, classification) != nullptr;
}

bool KX_Entity_System::RegisterUpdateMessage(uint16_t id, uint16_t classification) {
    const UpdateLayout* const layout = FindUpdateLayout(id, classification);
    if (layout == nullptr) {
        return false;
    }
    const Tavik_NetMsg* const existing = Tavik_NetMsg::Find(id, classification);
    if (existing != nullptr && existing->GetClassification() == classification) {
        return true;
    }
    return layout->pfnRegisterFields(id, classification) && Tavik_NetMsg::Find(id, classification) != nullptr;
}
