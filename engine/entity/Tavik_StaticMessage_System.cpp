/*
 * Forwards the static-message calls to one shared handler and connects the SMSG chunk to its
 * reader.
 */
#include "engine/entity/Tavik_StaticMessage_System.h"

#include "engine/entity/Tavik_Chunk_StaticMessages.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

Tavik_StaticMessage_Handler Tavik_StaticMessage_System::s_xHandler;

void Tavik_StaticMessage_System::Initialise() {
    // Emptying the handler first lets Initialise run again without keeping earlier sets or queued
    // messages.
    s_xHandler.Shutdown();
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("SMSG"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_StaticMessages>);
}

void Tavik_StaticMessage_System::Shutdown() { s_xHandler.Shutdown(); }

void Tavik_StaticMessage_System::Reset() { s_xHandler.Shutdown(); }

void Tavik_StaticMessage_System::Update() { s_xHandler.Update(); }

void Tavik_StaticMessage_System::ResetDelayedMessages() { s_xHandler.ResetDelayedMessages(); }
