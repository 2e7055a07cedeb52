/*
 * Builds the ranking as an HTML page and as a JSON feed, plus the small front page, by joining
 * strings in memory. Stored text passes through HtmlEscape or JsonString on its way out, while
 * numbers and fixed text are written as they are. Both renderers take the entries in the order
 * given and use the same helpers to decide whether an entry has a record and where it is. Nothing
 * here reads the store or keeps state, so the functions can run on several threads at once.
 */
#include "server/RankingPage.h"

#include <cctype>

namespace rankingserver {
namespace {

// Put inside each page because the server's Content-Security-Policy allows inline styles but would
// block a separate style sheet.
constexpr const char* kStyle =
    "body{font-family:sans-serif;background:#0b1020;color:#e8ecf8;margin:2em}"
    "h1{font-size:1.6em}a{color:#8cc8ff}"
    "table{border-collapse:collapse;max-width:100%}"
    "th,td{padding:.3em .8em;border-bottom:1px solid #2a3350;text-align:left;vertical-align:top}"
    // Names, addresses and comments without a blank break anywhere rather than widen the page.
    "td{overflow-wrap:anywhere}"
    "td.score{text-align:right;font-variant-numeric:tabular-nums;overflow-wrap:normal;white-space:nowrap}"
    "td.run{white-space:nowrap}.verified{color:#7ee08a;font-weight:bold}"
    "@media (max-width:600px){body{margin:.5em}h1{font-size:1.3em}"
    "table{font-size:.85em}th,td{padding:.25em .3em}}";

// `title` is inserted without escaping, so pass only fixed text. The caller closes body and html.
std::string PageStart(const char* title) {
    return std::string("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>") + title +
           "</title>\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<style>" + kStyle +
           "</style>\n</head>\n<body>\n";
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // Only `text` is lowered, so `prefix` must be lower case already. The cast matters because
        // tolower is undefined for negative values, which a byte above 0x7f can be as a plain
        // char.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

std::string HomePageCell(std::string_view url) {
    if (IsWebAddress(url)) {
        // The escaped address serves both as attribute value and as link text. Other schemes, such
        // as "javascript:", never get here and end up as plain text below.
        std::string escaped = HtmlEscape(url);
        return "<a href=\"" + escaped + "\" rel=\"nofollow noopener noreferrer\">" + escaped + "</a>";
    }
    // The dialog's untouched "http://" means no home page.
    if (url == "http://" || url == "https://") return std::string();
    return HtmlEscape(url);
}

std::string RecordPath(const StoredEntry& entry) { return kReplayPrefix + std::to_string(entry.id); }

// The `replay` status is empty until a record has been attached.
bool HasRecord(const StoredEntry& entry) { return !entry.replay.empty(); }

std::string RunCell(const StoredEntry& entry) {
    std::string cell;
    if (entry.replay == kReplayVerified) {
        cell =
            "<span class=\"verified\" title=\"the recorded run was replayed and reaches this score\">&#10004; "
            "verified</span> ";
    }
    // A record can be downloaded as soon as it is there, whether or not it has been verified.
    if (HasRecord(entry)) cell += "<a href=\"" + HtmlEscape(RecordPath(entry)) + "\" download>record</a>";
    return cell;
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Without the cast, bytes from 0x80 up could be negative and would pass for control bytes.
        // As it is, they are copied unchanged, which keeps UTF-8 text whole.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || c == '<' || c == '>' || c == '&' || byte == 0x7f) {
            constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string HtmlEscape(std::string_view text) {
    std::string out;
    // The input size is only a starting guess; escapes make the text longer and the string grows.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c; break;
        }
    }
    return out;
}

bool IsWebAddress(std::string_view url) {
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (StartsWithNoCase(url, scheme) && url.size() > scheme.size()) return true;
    }
    return false;
}

std::string RenderRankingPage(const std::vector<StoredEntry>& entries, bool verifiedOnly) {
    std::string page = PageStart("Helixmere ranking");
    page += "<h1>Helixmere ranking</h1>\n";
    page += verifiedOnly ? std::string("<p>Verified scores only. <a href=\"") + kRankingPath + "\">All scores</a></p>\n"
                         : std::string("<p><a href=\"") + kRankingPath + "?verified=1\">Verified scores only</a></p>\n";
    if (entries.empty()) {
        page += verifiedOnly ? "<p>No verified scores yet.</p>\n" : "<p>No scores yet.</p>\n";
    } else {
        page +=
            "<table>\n<tr><th>#</th><th>Name</th><th>Score</th><th>Home page</th><th>Comment</th><th>Run</th></tr>\n";
        // The rank is the position in this list: the verified page counts from 1 again, and equal
        // scores get different ranks.
        size_t rank = 0;
        for (const StoredEntry& entry : entries) {
            const Submission& s = entry.submission;
            page += "<tr><td>" + std::to_string(++rank) + "</td><td>" + HtmlEscape(s.name) +
                    "</td><td class=\"score\">" + std::to_string(s.score) + "</td><td>" + HomePageCell(s.url) +
                    "</td><td>" + HtmlEscape(s.comment) + "</td><td class=\"run\">" + RunCell(entry) + "</td></tr>\n";
        }
        page += "</table>\n";
    }
    page += "</body>\n</html>\n";
    return page;
}

std::string RenderRankingJson(const std::vector<StoredEntry>& entries, bool verifiedOnly) {
    std::string feed = std::string("{\"verifiedOnly\":") + (verifiedOnly ? "true" : "false") + ",\"entries\":[";
    size_t rank = 0;
    for (const StoredEntry& entry : entries) {
        const Submission& s = entry.submission;
        // The comma goes before every entry but the first, so the rank has to be tested here,
        // before it is raised below.
        feed += rank == 0 ? "" : ",";
        feed += std::string("{\"rank\":") + std::to_string(++rank) + ",\"id\":" + std::to_string(entry.id) +
                ",\"name\":" + JsonString(s.name) + ",\"score\":" + std::to_string(s.score) +
                ",\"url\":" + JsonString(s.url) + ",\"comment\":" + JsonString(s.comment) +
                ",\"received\":" + std::to_string(entry.received) + ",\"replay\":" + JsonString(entry.replay) +
                ",\"verified\":" + (entry.replay == kReplayVerified ? "true" : "false") +
                ",\"record\":" + (HasRecord(entry) ? JsonString(RecordPath(entry)) : "null") + "}";
    }
    return feed + "]}\n";
}

std::string RenderFrontPage() {
    return PageStart("Helixmere") + "<h1>Helixmere</h1>\n<p>A 3D shoot-'em-up for the Linux desktop.</p>\n" +
           "<p><a href=\"" + kRankingPath + "\">Ranking</a></p>\n</body>\n</html>\n";
}

}  // namespace rankingserver
