/*
 * Files each client entity in the registry on construction and takes it out on destruction, when
 * the net message system is also told its GUID. Being updated is separate: an entity joins and
 * leaves that list by explicit calls.
 */
#include "engine/entity/Tavik_Entity_Client.h"

#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_NetMsg_System.h"

Tavik_Combined_List<Tavik_Entity_Client> Tavik_Entity_Client::s_xList(32);
Tavik_Classified_List<Tavik_Entity_Client> Tavik_Entity_Client::s_xUpdateableList;

Tavik_Entity_Client::Tavik_Entity_Client() {
    Tavik_Entity_System::RegisterClientEntity(this);
    // The GUID has to be settled by now, because the registry files the entity under it.
    s_xList.Add(this);
}

Tavik_Entity_Client::Tavik_Entity_Client(uint32_t guid) {
    m_uGuid = guid;
    s_xList.Add(this);
}

Tavik_Entity_Client::~Tavik_Entity_Client() {
    s_xList.Remove(this);
    Tavik_NetMsg_System::EntityDestroyed(m_uGuid);
}

void Tavik_Entity_Client::AddToUpdateableList() { s_xUpdateableList.Add(this); }

void Tavik_Entity_Client::RemoveFromUpdateableList(bool /*unused*/) { s_xUpdateableList.Remove(this); }

bool Tavik_Entity_Client::HasRecentlyBeenDestroyed(uint32_t /*guid*/) { return false; }
