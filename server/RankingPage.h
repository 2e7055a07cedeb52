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
inline constexpr size_t kRankingRows = 100;

// & < > " ' as character references, for text and for quoted attribute values.
std::string HtmlEscape(std::string_view text);

// An http:// or https:// address (either case) with something after the "//".
bool IsWebAddress(std::string_view url);

// The ranking table: rank, name, score, home page, comment, in the order given.
std::string RenderRankingPage(const std::vector<StoredEntry>& entries);

// The server's front page, with a link to the ranking.
std::string RenderFrontPage();

}  // namespace rankingserver
