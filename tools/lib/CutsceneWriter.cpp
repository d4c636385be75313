#include "tools/lib/CutsceneWriter.h"

#include <cstring>

namespace tools {

namespace {

uint32_t FloatBits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

}  // namespace

void CutsceneWriter::WriteTable(ChunkWriter& writer, const Table& table) {
    int32_t highest = -1;
    for (const auto& [index, text] : table.entries) {
        highest = index > highest ? index : highest;
    }
    writer.S32(table.count != kFromEntries ? table.count : static_cast<int32_t>(table.entries.size()));
    writer.S32(table.highest != kFromEntries ? table.highest : highest);
    for (const auto& [index, text] : table.entries) {
        writer.S32(index).String(text);
    }
}

void CutsceneWriter::WriteCutscene(ChunkWriter& writer, const Cutscene& cutscene) {
    writer.Begin("CUTS", cutscene.version, 0,
                 {static_cast<uint32_t>(cutscene.actorCount), static_cast<uint32_t>(cutscene.eventCount),
                  FloatBits(cutscene.vector[0]), FloatBits(cutscene.vector[1]), FloatBits(cutscene.vector[2])});
    writer.String(cutscene.name);
    if (cutscene.version >= 5) {
        writer.S32(cutscene.type);
    }
    if (cutscene.version >= 6) {
        writer.S32(cutscene.serverFlag);
    }
    writer.String(cutscene.folder);
    if (cutscene.nullSoundTrack) {
        writer.NullString();
    } else {
        writer.String(cutscene.soundTrack);
    }
    writer.Float(cutscene.duration);
    WriteTable(writer, cutscene.skins);
    WriteTable(writer, cutscene.skinFiles);
    WriteTable(writer, cutscene.animations);
    WriteTable(writer, cutscene.animationFiles);
    writer.U32(cutscene.flags).U32(cutscene.endBlock);
    if ((cutscene.version >= 10 && cutscene.version <= 15) || cutscene.writeReserved) {
        writer.U32(cutscene.reserved);
    }
    writer.S32(static_cast<int32_t>(cutscene.extraWords.size()));
    for (uint32_t word : cutscene.extraWords) {
        writer.U32(word);
    }
    writer.Float(cutscene.volume);
    if (cutscene.version >= 15) {
        writer.Float(cutscene.startTime);
    }
    writer.End();
}

void CutsceneWriter::WriteActor(ChunkWriter& writer, int32_t kind, int32_t trackCount, uint32_t version) {
    writer.Begin("CTAC", version, 0, {static_cast<uint32_t>(kind), static_cast<uint32_t>(trackCount)}).End();
}

void CutsceneWriter::WriteEventRecord(ChunkWriter& writer, const Event& event) {
    writer.String(event.target);
    if (event.version >= 4) {
        writer.S32(event.reserved);
    }
    if (event.version >= 8) {
        writer.String(event.flagSource).U32(event.frameMask);
    }
    if (event.version >= 10) {
        writer.U32(event.flags);
    }
    if (event.version >= 11) {
        writer.S32(event.condition);
    }
    if (event.version >= 9) {
        writer.S32(static_cast<int32_t>(event.extraBytes.size())).Bytes(event.extraBytes);
    }
}

void CutsceneWriter::WriteEvent(ChunkWriter& writer, const Event& event) {
    writer.Begin("CTEV", event.version, 0, {static_cast<uint32_t>(event.type), FloatBits(event.time)});
    WriteEventRecord(writer, event);
    writer.Bytes(event.kindFields);
    writer.End();
}

}  // namespace tools
