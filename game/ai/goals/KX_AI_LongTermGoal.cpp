/*
 * Gives a goal with no state of its own a four-byte save block, whose version word is written but
 * skipped untested when read.
 */
#include "game/ai/goals/KX_AI_LongTermGoal.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool KX_AI_LongTermGoal::InitialiseFromChunkBuffer(Tavik_DataReader& reader) { return reader.Skip(4); }

bool KX_AI_LongTermGoal::FillInChunkBuffer(Tavik_DataWriter& writer) { return writer.WriteU32(kChunkVersion); }
