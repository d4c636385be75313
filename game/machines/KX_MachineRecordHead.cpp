/*
 * Reads the start of a saved machine record in stream order, the version word and then the
 * physical part, stopping at the first failure.
 */
#include "game/machines/KX_MachineRecordHead.h"

#include "engine/core/Tavik_DataReader.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"

bool KX_ReadPhysicalPartKeepingClass(KX_ServerEntity_PhysicalObject& machine, uint16_t& classification,
                                     Tavik_DataReader& reader) {
    const uint16_t ownClassification = classification;
    const bool partRead = machine.KX_ServerEntity_PhysicalObject::InitialiseFromChunkBuffer(reader);
    // Put back before the result is tested, so a failed read leaves the machine's class intact
    // too.
    classification = ownClassification;
    if (!partRead) {
        reader.SetError();
        return false;
    }
    return true;
}

bool KX_ReadMachineRecordHead(KX_ServerEntity_PhysicalObject& machine, uint16_t& classification,
                              Tavik_DataReader& reader, uint32_t& version) {
    version = 0;
    if (!reader.ReadU32(version)) {
        reader.SetError();
        return false;
    }
    // This call marks the reader itself on failure.
    return KX_ReadPhysicalPartKeepingClass(machine, classification, reader);
}
