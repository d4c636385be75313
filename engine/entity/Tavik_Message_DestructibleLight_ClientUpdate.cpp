#include "engine/entity/Tavik_Message_DestructibleLight_ClientUpdate.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_NetMsg.h"

namespace {

constexpr uint32_t kPaddingBytes = 2;

void ReadBox(Tavik_DataReader& reader, Tavik_Bounding_Box& box) {
    reader >> box.minX >> box.maxX >> box.minY >> box.maxY >> box.minZ >> box.maxZ;
}

void WriteBox(Tavik_DataWriter& writer, const Tavik_Bounding_Box& box) {
    writer << box.minX << box.maxX << box.minY << box.maxY << box.minZ << box.maxZ;
}

}  // namespace

bool Tavik_Message_DestructibleLight_ClientUpdate::Read(Tavik_DataReader& reader) {
    // A short record changes nothing but is refused whole, so no half-read light is ever applied.
    if (!reader.HasRoomFor(1, kDataSize)) {
        *this = Tavik_Message_DestructibleLight_ClientUpdate();
        return false;
    }
    Tavik_Message_DestructibleLight_ClientUpdate read;
    read.m_xPhysical.Read(reader);
    reader >> read.m_fRange >> read.m_afColour[0] >> read.m_afColour[1] >> read.m_afColour[2] >> read.m_fBrightness;
    ReadBox(reader, read.m_xPhotonBox);
    reader >> read.m_fCoronaSize >> read.m_uCoronaTextureHash >> read.m_ucLightFlags >> read.m_ucAdvancedFlags;
    reader.Skip(kPaddingBytes);
    if (reader.IsInError()) {
        *this = Tavik_Message_DestructibleLight_ClientUpdate();
        return false;
    }
    *this = read;
    return true;
}

bool Tavik_Message_DestructibleLight_ClientUpdate::Write(Tavik_DataWriter& writer) const {
    if (!m_xPhysical.Write(writer)) {
        return false;
    }
    writer << m_fRange << m_afColour[0] << m_afColour[1] << m_afColour[2] << m_fBrightness;
    WriteBox(writer, m_xPhotonBox);
    writer << m_fCoronaSize << m_uCoronaTextureHash << m_ucLightFlags << m_ucAdvancedFlags;
    writer.WriteZeros(kPaddingBytes);
    return !writer.IsInError();
}

bool Tavik_Message_DestructibleLight_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize,
        [](Tavik_NetMsg* descriptor) { return RegisterFields(descriptor); });
}

bool Tavik_Message_DestructibleLight_ClientUpdate::RegisterFields(Tavik_NetMsg* descriptor) {
    if (descriptor == nullptr || !Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields(descriptor)) {
        return false;
    }
    // Every light value goes whenever it differs from the last one sent.
    const auto anyChange = [descriptor](const char* name, uint8_t type, uint8_t offset, uint32_t bits) {
        return descriptor->RegisterField(name, type, offset, bits, 1, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
    };
    constexpr uint8_t kFloat = TAVIK_NETMSG_FIELD_FLOAT;
    return anyChange("range", kFloat, kOffsetRange, 32) && anyChange("red", kFloat, kOffsetColour, 32) &&
           anyChange("green", kFloat, kOffsetColour + 4, 32) && anyChange("blue", kFloat, kOffsetColour + 8, 32) &&
           anyChange("brightness", kFloat, kOffsetBrightness, 32) &&
           anyChange("photon box min x", kFloat, kOffsetPhotonBox, 32) &&
           anyChange("photon box max x", kFloat, kOffsetPhotonBox + 4, 32) &&
           anyChange("photon box min y", kFloat, kOffsetPhotonBox + 8, 32) &&
           anyChange("photon box max y", kFloat, kOffsetPhotonBox + 12, 32) &&
           anyChange("photon box min z", kFloat, kOffsetPhotonBox + 16, 32) &&
           anyChange("photon box max z", kFloat, kOffsetPhotonBox + 20, 32) &&
           anyChange("corona size", kFloat, kOffsetCoronaSize, 32) &&
           anyChange("corona texture", TAVIK_NETMSG_FIELD_INT32, kOffsetCoronaTexture, 32) &&
           anyChange("light flags", TAVIK_NETMSG_FIELD_INT8, kOffsetLightFlags, 8);
}
