/*
 * Turns a script text into frame ranges, then into sorted, disjoint spans for each key, so that a
 * frame can be looked up by binary search. Parsing fills a local script and replaces the caller's
 * only once the whole text has passed, so a failed parse leaves the caller's script as it was.
 * Lookups read the spans alone, so these must be rebuilt whenever the ranges change.
 */
#include "platform/window/KeyScript.h"

#include <algorithm>
#include <charconv>
#include <cctype>

#include "platform/config/SmallTextFile.h"
#include "platform/window/KeyState.h"

namespace wnd {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool ParseFrame(std::string_view text, int64_t* value) {
    text = Trim(text);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // The digit check above keeps out a minus sign, which from_chars would take. A number too
    // large for int64_t fails here through ec.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return ec == std::errc() && end == text.data() + text.size();
}

std::vector<std::string_view> Split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Runs one step past the end so that the last part is pushed too: "a,,b" gives "a", "" and
    // "b", and an empty text gives one empty part.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || separators.find(text[i]) != std::string_view::npos) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

}  // namespace

const std::vector<std::pair<std::string, int>>& KeyScript::KeyNames() {
    static const std::vector<std::pair<std::string, int>> names{{"left", VK_LEFT},   {"right", VK_RIGHT},
                                                                {"up", VK_UP},       {"down", VK_DOWN},
                                                                {"shift", VK_SHIFT}, {"space", VK_SPACE}};
    return names;
}

bool KeyScript::Parse(std::string_view text, KeyScript* script, std::string* error) {
    KeyScript parsed;
    for (std::string_view part : Split(text, ";\n\r")) {
        part = Trim(part);
        // Blank parts come from a trailing ';' or from a CR LF pair, and are no error.
        if (part.empty()) continue;
        const std::string where = "in \"" + config::Excerpt(part) + "\": ";
        const size_t colon = part.find(':');
        if (colon == std::string_view::npos) {
            *error = where + "expected FROM-TO:keys";
            return false;
        }
        const std::string_view span = part.substr(0, colon);
        // The first dash splits the range, so "5--7" leaves "-7" as the second number and is
        // rejected.
        const size_t dash = span.find('-');
        Range range;
        if (dash == std::string_view::npos || !ParseFrame(span.substr(0, dash), &range.from) ||
            !ParseFrame(span.substr(dash + 1), &range.to)) {
            *error = where + "the frame range must be FROM-TO with whole numbers from 0";
            return false;
        }
        if (range.from > range.to) {
            *error = where + "the range ends before it starts";
            return false;
        }
        // An empty list still yields one empty name, which matches no key, so "0-5:" and a
        // trailing comma are errors. The comparison is exact: "Left" is unknown.
        for (std::string_view name : Split(part.substr(colon + 1), ",")) {
            name = Trim(name);
            const auto& names = KeyNames();
            const auto found = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == name; });
            if (found == names.end()) {
                *error =
                    where + "unknown key \"" + config::Excerpt(name) + "\" (keys: left, right, up, down, shift, space)";
                return false;
            }
            range.keys.push_back(found->second);
        }
        parsed.ranges_.push_back(std::move(range));
    }
    parsed.IndexRanges();
    *script = std::move(parsed);
    return true;
}

void KeyScript::IndexRanges() {
    held_.clear();
    for (const auto& [name, vk] : KeyNames()) {
        HeldIntervals key{vk, {}};
        for (const Range& r : ranges_)
            if (std::find(r.keys.begin(), r.keys.end(), vk) != r.keys.end()) key.spans.emplace_back(r.from, r.to);
        // Sorted by start, a span can only join the last merged one. For 0-4, 5-9 and 12-15, the
        // second joins since 5 - 1 <= 4, the third does not since 11 > 9, and the result is 0-9
        // and 12-15.
        std::sort(key.spans.begin(), key.spans.end());
        std::vector<std::pair<int64_t, int64_t>> merged;
        for (const auto& span : key.spans) {
            // Overlapping or touching spans become one (frames are never negative: no overflow).
            if (!merged.empty() && span.first - 1 <= merged.back().second)
                merged.back().second = std::max(merged.back().second, span.second);
            else
                merged.push_back(span);
        }
        key.spans = std::move(merged);
        held_.push_back(std::move(key));
    }
}

void KeyScript::HoldKeys(int64_t frame, ScriptedKeySource* keys) const {
    // Keys not held are released as well, so a key scripted for frames 3 and 5 counts as pressed
    // again at 5 only if frame 4 was applied in between.
    for (const auto& [name, vk] : KeyNames()) keys->SetHeld(vk, IsHeld(vk, frame));
}

bool KeyScript::IsHeld(int virtualKey, int64_t frame) const {
    const auto key =
        std::find_if(held_.begin(), held_.end(), [&](const HeldIntervals& k) { return k.virtualKey == virtualKey; });
    if (key == held_.end()) return false;
    // The last span starting at or before the frame is the only one that can cover it.
    const auto after = std::upper_bound(key->spans.begin(), key->spans.end(), frame,
                                        [](int64_t f, const auto& span) { return f < span.first; });
    // With spans 0-9 and 12-15, frame 10 puts after at the second span, and 10 > 9 means not held.
    // For a frame before the first span, after is begin(), which has no predecessor to look at.
    return after != key->spans.begin() && frame <= std::prev(after)->second;
}

}  // namespace wnd
