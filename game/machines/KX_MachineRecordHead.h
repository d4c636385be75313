// The head of a machine's saved record: the machine's own version word, then its physical object's part.
// That part carries flags that would replace the class, so a machine read from it stays what it is.
#pragma once

#include <cstdint>

class KX_ServerEntity_PhysicalObject;
class Tavik_DataReader;

// Reads the physical object's part into the machine and puts back the class it had (classification is the
// machine's own class field, which the part's read overwrites). False, with the reader marked failed, when
// the part does not read.
bool KX_ReadPhysicalPartKeepingClass(KX_ServerEntity_PhysicalObject& machine, uint16_t& classification,
                                     Tavik_DataReader& reader);

// Reads the version word into version, then the physical object's part as above. False, with the reader
// marked failed, when either does not read; the caller reads its own fields only from versions it knows.
bool KX_ReadMachineRecordHead(KX_ServerEntity_PhysicalObject& machine, uint16_t& classification,
                              Tavik_DataReader& reader, uint32_t& version);
