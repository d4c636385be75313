#include "game/core/KX_Entity_System.h"

#include <initializer_list>
#include <new>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_Network.h"
#include "game/ai/KX_AI_NPCTemplate_System.h"

namespace {

constexpr uint32_t kGuidNone = 999;
constexpr uint16_t kMsgClientUpdate = 84;
constexpr uint16_t kMsgActorUpdate = 0x8043;
constexpr uint16_t kMsgActorCreate = 0x8044;
constexpr uint16_t kMsgProjectileUpdate = 0x8048;
constexpr uint16_t kMsgPlayerCommands = 0x8037;
// The actor create message's size: the factory reads up to its flag byte at 44.
constexpr uint32_t kActorCreateSize = 48;

bool InList(int32_t type, std::initializer_list<int32_t> values) {
    for (int32_t value : values) {
        if (value == type) {
            return true;
        }
    }
    return false;
}

struct ClassEntry {
    uint16_t usKey;
    const char* pszClass;
};

template <size_t N>
const char* FindClass(const ClassEntry (&table)[N], uint16_t key) {
    for (const ClassEntry& entry : table) {
        if (entry.usKey == key) {
            return entry.pszClass;
        }
    }
    return nullptr;
}

// Message 84 (the engine's client update) by classification.
const ClassEntry kClientUpdateClasses[] = {
    {7, "KX_ClientEntity_StaticObject"},           {9, "KX_ClientEntity_DestructibleLight"},
    {0x8006, "KX_ClientEntity_MarkerPoint"},       {0x8016, "KX_ClientEntity_Decapitator"},
    {0x801A, "KX_ClientEntity_Corpse"},            {0x801D, "KX_ClientEntity_Cutscene_Actor_SimpleVehicle"},
    {0x8028, "KX_ClientEntity_PillBox"},           {0x8033, "KX_ClientEntity_DecapitatorLeader"},
    {0x803D, "KX_ClientEntity_DecapLauncher"},     {0x8043, "KX_ClientEntity_Submarine"},
    {0x8047, "KX_ClientEntity_Zizadozor"},         {0x804F, "KX_ClientEntity_Shield"},
    {0x8053, "KX_ClientEntity_DestructibleJigsawObject"},
};
// Message 84 classifications whose twin needs its create message first.
const uint16_t kClientUpdateRequestCreate[] = {17,     19,     0x8008, 0x800B, 0x800E, 0x8013, 0x8019,
                                               0x801B, 0x8021, 0x8026, 0x8031, 0x8035, 0x8039, 0x8049};

// Message 0x805A (usable-object create) by classification; others make a usable static object.
const ClassEntry kUsableObjectClasses[] = {
    {0x8019, "KX_ClientEntity_HeavyMachineGunEmplacement"}, {0x800B, "KX_ClientEntity_FlakCannonEmplacement"},
    {0x801B, "KX_ClientEntity_MicroMinePlacementVolume"},   {0x8026, "KX_ClientEntity_TrainMachineGunEmplacement"},
    {0x8031, "KX_ClientEntity_VirudSideGunEmplacement"},    {0x8035, "KX_ClientEntity_ZovadazEmplacement"},
    {0x8039, "KX_ClientEntity_HellCannonEmplacement"},
};

// Messages that make one class whatever their classification.
const ClassEntry kMessageClasses[] = {
    {113, "KX_ClientEntity_AdvancedLight"},         {114, "KX_ClientEntity_Door"},
    {0x8054, "KX_ClientEntity_MP_Pickup"},          {0x8059, "KX_ClientEntity_BiochipPlacementVolume"},
    {0x805B, "KX_ClientEntity_ScavPile"},           {0x8066, "KX_ClientEntity_DecapitatorTeam"},
    {0x806E, "KX_ClientEntity_WaveNPC"},            {0x807D, "KX_ClientVehicle_Virud"},
    {0x808A, "KX_ClientEntity_StickyGrenade"},      {0x8099, "KX_ClientEntity_DrillProbe"},
};
// Messages taken with nothing made.
const uint16_t kTakenMessages[] = {3, 4, 111, 0x804B, 0x804D, 0x804E, 0x804F, 0x8055, 0x8056, 0x8080, 0x8082, 0x8089};

const ClassEntry kProjectileClasses[] = {
    {0x8002, "KX_ClientEntity_Grenade"},
    {0x801C, "KX_ClientEntity_Vizaz"},
    {0x801E, "KX_ClientEntity_ScramblerGrenade"},
    {0x801F, "KX_ClientEntity_FragmentMortar_Shell"},
    {0x8020, "KX_ClientEntity_FragmentMortar_Bomblet"},
    {0x8027, "KX_ClientEntity_ZovadazBolt"},
    {0x8030, "KX_ClientEntity_ZovadazBolt"},
    {0x8042, "KX_ClientEntity_ZovadazBolt"},
    {0x802D, "KX_ClientEntity_SunLegionBomb"},
    {0x803C, "KX_ClientEntity_SunLegionBomb"},
    {0x802E, "KX_ClientEntity_IncendiaryGrenade"},
    {0x802F, "KX_ClientEntity_StickyGrenade"},
    {0x8038, "KX_ClientEntity_VirudMissile"},
    {0x8045, "KX_ClientEntity_VirudMissile"},
    {0x803A, "KX_ClientEntity_HellCannonBolt"},
    {0x803E, "KX_ClientEntity_SupportArmourRocket"},
    {0x803F, "KX_ClientEntity_BoatMortarShell"},
    {0x8044, "KX_ClientEntity_AttackVirudWreck"},
    {0x8048, "KX_ClientEntity_NPCMortar"},
    {0x804B, "KX_ClientEntity_VirudWreck"},
    {0x804C, "KX_ClientEntity_VehicleWreck"},
    {0x8051, "KX_ClientEntity_VehicleWreck"},
    {0x804D, "KX_ClientEntity_VehicleWreck"},
    {0x8050, "KX_ClientEntity_VehicleWreck"},
    {0x8052, "KX_ClientEntity_VehicleWreck"},
};

const char* const kActorClasses[] = {
    "KX_ClientActor_Tolvo",            // 3
    "KX_ClientActor_RivuInfantryman",  // 4
    "KX_ClientActor_DodezaTurret",     // 5
    nullptr,                           // 6
    nullptr,                           // 7
    "KX_ClientActor_Vozizoz",          // 8
    "KX_ClientActor_RivuSergeant",     // 9
    nullptr,                           // 10
    "KX_ClientActor_RivuInfantryman",  // 11
    "KX_ClientActor_RivuInfantryman",  // 12
    "KX_ClientActor_RivuSniper",       // 13
    nullptr,                           // 14
    "KX_ClientVehicle_PatrolBoat",     // 15
    "KX_ClientActor_EMP",              // 16
    "KX_ClientActor_RivuZovadazman",   // 17
    "KX_ClientActor_Dovure",           // 18
    "KX_ClientActor_Spider",           // 19
    "KX_ClientActor_Rat",              // 20
    "KX_ClientActor_Zoru",             // 21
    "KX_ClientActor_RivuInfantryman",  // 22
    nullptr,                           // 23
    "KX_ClientActor_Duzarer",          // 24
    "KX_ClientActor_ArmouredTactical", // 25
    nullptr,                           // 26
    "KX_ClientActor_ArmouredSupport",  // 27
    "KX_ClientVehicle_AttackVirud",    // 28
    "KX_ClientActor_DummyTolvo",       // 29
    "KX_ClientActor_Dodeza",           // 30
    "KX_ClientActor_Dazidi",           // 31
    "KX_ClientActor_GIGrunt",          // 32
    "KX_ClientActor_RivuInfantryman",  // 33
    "KX_ClientActor_RivuSergeant",     // 34
    "KX_ClientActor_Divuro",           // 35
    "KX_ClientActor_Zozir",            // 36
    "KX_ClientVehicle_TraitorVirud",   // 37
};

// Update layouts of message 84 by classification.
const ClassEntry kClientUpdateLayouts[] = {
    {7, "KX_Msg_StaticObject_ClientUpdate"},
    {0x8006, "KX_Msg_MarkerPoint_Update"},
    {0x8008, "Tavik_Message_PhysicalObject_ClientUpdate"},
    {0x800B, "KX_Msg_GunEmplacement_ClientUpdate"},
    {0x8019, "KX_Msg_GunEmplacement_ClientUpdate"},
    {0x8026, "KX_Msg_GunEmplacement_ClientUpdate"},
    {0x8031, "KX_Msg_GunEmplacement_ClientUpdate"},
    {0x8035, "KX_Msg_GunEmplacement_ClientUpdate"},
    {0x8039, "KX_Msg_GunEmplacement_ClientUpdate"},
    {0x800E, "KX_Msg_UsableStaticObject_ClientUpdate"},
    {0x8013, "KX_Msg_UsableStaticObject_ClientUpdate"},
    {0x801B, "KX_Msg_UsableStaticObject_ClientUpdate"},
    {0x8021, "KX_Msg_UsableStaticObject_ClientUpdate"},
    {0x8016, "KX_Msg_Decapitator_ClientUpdate"},
    {0x8033, "KX_Msg_Decapitator_ClientUpdate"},
    {0x8028, "KX_Msg_PillBox_ClientUpdate"},
    {0x803D, "KX_Msg_DecapLauncher_ClientUpdate"},
    {0x8047, "KX_Msg_Zizadozor_ClientUpdate"},
    {0x8049, "KX_Msg_DrillProbe_ClientUpdate"},
};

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

const char* KX_Entity_System::GetSkinNameFromHash(uint32_t hash, bool /*flag*/) {
    struct SkinEntry {
        const char* pszKeyName;  // the name whose hash finds the skin
        const char* pszSkin;
    };
    static const SkinEntry kSkins[] = {
        {"tolvo_skirmer", "tolvo_skirmer"},
        {"tolvo_high", "tolvo_high"},
        {"zoru_high", "zoru_high"},
        {"dazidi_high", "dazidi_high"},
        {"vozizoz_infantry", "vozizoz_infantry"},
        {"rivu_sarge", "rivu_sarge"},
        {"rivu_heavy", "rivu_heavy"},
        {"rivu_sniper", "rivu_sniper"},
        // The tripod's skin is asked for by its short name.
        {"tripod", "dodeza_tripod"},
        {"patrol_boat", "patrol_boat"},
        {"rivu_emp", "rivu_emp"},
        {"Chem_Spider", "Chem_Spider"},
        {"Chem_Rat", "Chem_Rat"},
        {"GI_Dodeza", "GI_Dodeza"},
        {"GI_Dazidi", "GI_Dazidi"},
        {"Rivu_Tactical_Armour", "Rivu_Tactical_Armour"},
        {"Rivu_Heavy_Attack_Armour", "Rivu_Heavy_Attack_Armour"},
        {"Rivu_Heavy_Support_Armour", "Rivu_Heavy_Support_Armour"},
        {"Attack_Virud", "Attack_Virud"},
        {"GI_Grunt", "GI_Grunt"},
        {"Rivu_Sailor", "Rivu_Sailor"},
        {"rivu_marine", "rivu_marine"},
        {"Base_Commander_Ingame", "Base_Commander_Ingame"},
        {"Zozir_ingame", "Zozir_ingame"},
        {"Traitor_Virud", "Traitor_Virud"},
        {"Rivu_Shotgun_Skirmer", "Rivu_Shotgun_Skirmer"},
        {"Vozizoz_S3_Agent", "Vozizoz_S3_Agent"},
        {"GI_zoru", "GI_zoru"},
        {"zoru", "zoru"},
        {"dazidi", "dazidi"},
        {"dovure", "dovure"},
        {"Duzarer", "Duzarer"},
        {"rivu", "rivu"},
        {"virud", "virud"},
        {"turret", "turret"},
    };
    for (const SkinEntry& entry : kSkins) {
        if (Tavik_GetHashID(entry.pszKeyName) == hash) {
            return entry.pszSkin;
        }
    }
    return nullptr;
}

// ---- NPCs ---------------------------------------------------------------------------------------------------

// The NPC server actor is not built yet: an NPC can be asked for by template, but none is made.
uint32_t KX_Entity_System::SpawnNPC(const char* templateName, const Tavik_Vector_3& /*position*/, void* /*pool*/,
                                    const Tavik_Matrix_3x3& /*orientation*/) {
    if (KX_AI_NPCTemplate_System::GetTemplateByName(templateName) == nullptr) {
        return kGuidNone;
    }
    return kGuidNone;
}

// No live NPC exists until the NPC server actor is built.
bool KX_Entity_System::DestroyNPC(uint32_t /*guid*/) { return false; }

// The engine's entity render pass joins here when the renderable entities are built.
void KX_Entity_System::Render() {}

// ---- Client factory ---------------------------------------------------------------------------------------

KX_Entity_System::ClientFactoryCase KX_Entity_System::GetClientFactoryCase(uint16_t id, uint16_t classification) {
    switch (id) {
        case kMsgClientUpdate: {
            if (const char* name = FindClass(kClientUpdateClasses, classification)) {
                return {CLIENT_CREATE, name};
            }
            if (classification == 0x800D) {
                return {CLIENT_TAKEN, nullptr};
            }
            for (uint16_t value : kClientUpdateRequestCreate) {
                if (value == classification) {
                    return {CLIENT_REQUEST_CREATE_AS_CLIENT, nullptr};
                }
            }
            return {CLIENT_NOT_TAKEN, nullptr};
        }
        case kMsgActorUpdate:
        case 0x806F:
            return {CLIENT_REQUEST_CREATE, nullptr};
        case kMsgActorCreate:
            return {CLIENT_ACTOR_BY_TYPE, nullptr};
        case kMsgProjectileUpdate:
            return {CLIENT_PROJECTILE, nullptr};
        case 0x805A: {
            const char* name = FindClass(kUsableObjectClasses, classification);
            return {CLIENT_CREATE, name != nullptr ? name : "KX_ClientEntity_UsableStaticObject"};
        }
        default:
            break;
    }
    if (const char* name = FindClass(kMessageClasses, id)) {
        return {CLIENT_CREATE, name};
    }
    for (uint16_t value : kTakenMessages) {
        if (value == id) {
            return {CLIENT_TAKEN, nullptr};
        }
    }
    return {CLIENT_NOT_TAKEN, nullptr};
}

const char* KX_Entity_System::GetActorClientClass(int32_t type) {
    if (type < KX_CHAR_TYPE_FIRST || type > KX_CHAR_TYPE_LAST) {
        return nullptr;
    }
    return kActorClasses[type - KX_CHAR_TYPE_FIRST];
}

const char* KX_Entity_System::GetProjectileClientClass(uint16_t classification) {
    const char* name = FindClass(kProjectileClasses, classification);
    return name != nullptr ? name : "KX_ClientEntity_Projectile";
}

bool KX_Entity_System::ClientCreateEntity(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    const ClientFactoryCase factoryCase = GetClientFactoryCase(message->m_usID, message->m_usClassification);
    switch (factoryCase.eAction) {
        case CLIENT_NOT_TAKEN:
            return false;
        case CLIENT_TAKEN:
            return true;
        case CLIENT_REQUEST_CREATE_AS_CLIENT:
            RequestCreateMessage(message, true);
            return true;
        case CLIENT_REQUEST_CREATE:
            RequestCreateMessage(message, false);
            return true;
        case CLIENT_ACTOR_BY_TYPE:
            // Every field of the actor create message is read at a fixed offset, so a message shorter
            // than kActorCreateSize makes nothing. The client actor classes join here as they are
            // built; until then no actor is made and no live actor takes the fall direction and
            // paused flag.
            (void)kActorCreateSize;
            return true;
        case CLIENT_PROJECTILE:
        case CLIENT_CREATE:
            // The client classes join here as they are built; a class that cannot be made leaves the
            // entity uncreated and the message still counts as taken.
            return true;
    }
    return false;
}

// ---- Update-message registration ------------------------------------------------------------------------

const char* KX_Entity_System::GetUpdateMessageName(uint16_t id, uint16_t classification) {
    switch (id) {
        case kMsgClientUpdate:
            return FindClass(kClientUpdateLayouts, classification);
        case kMsgActorUpdate:
            switch (classification) {
                case 0x8000: return "KX_Message_Tolvo_ClientUpdate";
                case 0x8024:
                case 0x804E: return "KX_Msg_Virud_ClientUpdate";
                case 0x8025: return "KX_Msg_Vehicle_ClientUpdate";
                case 0x8037: return "KX_Msg_AttackVirud_ClientUpdate";
                default: return "KX_Message_Actor_ClientUpdate";
            }
        case kMsgProjectileUpdate:
            return "KX_Msg_Projectile_ClientUpdate";
        case kMsgPlayerCommands:
            return "KX_Msg_Player_Commands";
        default:
            return nullptr;
    }
}

bool KX_Entity_System::RegisterUpdateMessage(uint16_t id, uint16_t classification) {
    if (GetUpdateMessageName(id, classification) == nullptr) {
        return false;
    }
    // The descriptor is filed under the pair that is looked up: filing the player commands under a
    // fixed classification would leave every later lookup for another classification empty, and each
    // would register (and leak) one more descriptor. The fields of each layout belong to its message
    // class and are added as those classes are built.
    if (Tavik_NetMsg::Find(id, classification) == nullptr ||
        Tavik_NetMsg::Find(id, classification)->GetClassification() != classification) {
        Tavik_NetMsg* descriptor = new (std::nothrow) Tavik_NetMsg(id, classification, 0, 0);
        if (descriptor == nullptr) {
            return false;
        }
        descriptor->EndRegistration();
    }
    return true;
}
