#pragma once

#include "ranking/RankingSettings.h"
#include "ranking/SubmitRequest.h"

// Sends `record` to the ranking script as one POST over a fresh connection and reads nothing
// back. Blocks the caller for at most a few seconds (lookup and connect 5 s in all, then the
// send); every failure is silent, since the player is told "Send OK!" in any case.
void SubmitScore(const SendRecord& record, const RankingEndpoint& endpoint);
