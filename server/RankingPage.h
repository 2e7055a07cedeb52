#pragma once

// The HTML the server answers with. Every stored value is escaped; only http and https
// addresses become links.

#include <string>
#include <string_view>
#include <vector>

#include "server/RankingStore.h"

namespace rankingserver {

inline constexpr const char* kSubmitPath = "/home/quorral/cgi-bin/cgi3/hxranking.cgi";
inline constexpr const char* kRankingPath = "/home/quorral/ranking.html";
inline constexpr const char* kFeedPath = "/ranking.json";
// A recorded run is uploaded to and downloaded from kReplayPrefix + the entry's id.
inline constexpr const char* kReplayPrefix = "/replays/";
inline constexpr size_t kRankingRows = 100;

// & < > " ' as character references, for text and for quoted attribute values.
std::string HtmlEscape(std::string_view text);

// An http:// or https:// address (either case) with something after the "//".
bool IsWebAddress(std::string_view url);

// Text as a JSON string, quotes included: quote, backslash and every byte below 0x20 escaped,
// and < > & as \u escapes too, so that the feed is safe inside HTML as well.
std::string JsonString(std::string_view text);

// The ranking table: rank, name, score, home page, comment, and the run (a "verified" mark and
// a link to the record, when there is one), in the order given; `verifiedOnly` says which
// list it is (and the page links to the other).
std::string RenderRankingPage(const std::vector<StoredEntry>& entries, bool verifiedOnly = false);

// The same entries as JSON: {"verifiedOnly":B,"entries":[{"rank":1,"id":7,"name":"...",
// "score":5,"url":"...","comment":"...","received":T,"replay":"verified","verified":true,
// "record":"/replays/7"},...]} ("record" is null without a record, "replay" is "" then).
std::string RenderRankingJson(const std::vector<StoredEntry>& entries, bool verifiedOnly);

// The server's front page, with a link to the ranking.
std::string RenderFrontPage();

}  // namespace rankingserver
