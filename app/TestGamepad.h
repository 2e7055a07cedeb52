#pragma once

// For runs nobody plays (tests): HELIXMERE_TEST_GAMEPAD=FILE plugs a virtual gamepad into the
// game and sets its controls frame by frame from FILE, a script in the key scripts' shape:
// "FROM-TO:control,control" per line (or ';'), game frames counted as in the simulator, the
// controls named as SDL names them ("a", "b", "start", "dpleft", ...), an axis with its value
// ("leftx=-32767"), and "unplugged" for frames in which the pad is pulled out. A title screen
// sets the controls of the frame the game would start with. Header-only, as the game program is.

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/config/SmallTextFile.h"
#include "platform/config/TextLines.h"
#include "platform/window/VirtualGamepad.h"

class CTestGamepad {
public:
    // False, with the reason in *error, when the file cannot be read or says something unknown.
    bool Load(const std::string& file, std::string* error) {
        std::string text, why;
        if (!config::ReadSmallTextFile(file, &text, &why)) {
            *error = "HELIXMERE_TEST_GAMEPAD: cannot read " + file + " (" + why + ")";
            return false;
        }
        return Parse(text, error);
    }

    bool Parse(std::string_view text, std::string* error) {
        spans_.clear();
        while (!text.empty()) {
            const size_t end = text.find_first_of(";\n");
            const std::string_view part = config::TrimBlanks(text.substr(0, end));
            text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
            if (part.empty()) continue;
            Span span;
            const size_t colon = part.find(':'), dash = part.find('-');
            if (colon == std::string_view::npos || dash == std::string_view::npos || dash > colon ||
                !Number(part.substr(0, dash), &span.from) ||
                !Number(part.substr(dash + 1, colon - dash - 1), &span.to) || span.from > span.to) {
                *error = "HELIXMERE_TEST_GAMEPAD: expected FROM-TO:controls in \"" + config::Excerpt(part) + "\"";
                return false;
            }
            std::string_view rest = part.substr(colon + 1);
            while (true) {
                const size_t comma = rest.find(',');
                const std::string_view control = config::TrimBlanks(rest.substr(0, comma));
                const size_t eq = control.find('=');
                Control c;
                c.name = std::string(config::TrimBlanks(control.substr(0, eq)));
                int64_t value = 0;
                if (eq != std::string_view::npos) {
                    const std::string_view v = config::TrimBlanks(control.substr(eq + 1));
                    const bool negative = !v.empty() && v.front() == '-';
                    if (!wnd::VirtualGamepad::IsAxis(c.name) || !Number(negative ? v.substr(1) : v, &value) ||
                        value > 32767 + (negative ? 1 : 0)) {
                        *error = "HELIXMERE_TEST_GAMEPAD: bad axis setting \"" + config::Excerpt(control) + "\"";
                        return false;
                    }
                    c.axis = true;
                    c.value = static_cast<int16_t>(negative ? -value : value);
                } else if (c.name != "unplugged" && !wnd::VirtualGamepad::IsButton(c.name)) {
                    *error = "HELIXMERE_TEST_GAMEPAD: unknown control \"" + config::Excerpt(c.name) + "\"";
                    return false;
                }
                span.controls.push_back(c);
                if (comma == std::string_view::npos) break;
                rest = rest.substr(comma + 1);
            }
            spans_.push_back(std::move(span));
        }
        return true;
    }

    // Sets the pad to the script's controls of `frame`, plugging it in or pulling it out.
    bool Apply(int64_t frame, std::string* error) {
        bool unplugged = false;
        for (const Span& s : spans_)
            if (s.Covers(frame))
                for (const Control& c : s.controls) unplugged = unplugged || c.name == "unplugged";
        if (unplugged) {
            pad_.reset();
            return true;
        }
        if (!pad_ && !(pad_ = wnd::VirtualGamepad::Attach(error))) return false;
        pad_->Release();
        for (const Span& s : spans_) {
            if (!s.Covers(frame)) continue;
            for (const Control& c : s.controls) {
                if (c.axis)
                    pad_->SetAxis(c.name, c.value);
                else if (c.name != "unplugged")
                    pad_->SetButton(c.name, true);
            }
        }
        return true;
    }

private:
    struct Control {
        std::string name;
        bool axis = false;
        int16_t value = 0;
    };
    struct Span {
        int64_t from = 0, to = 0;
        std::vector<Control> controls;
        bool Covers(int64_t frame) const { return frame >= from && frame <= to; }
    };

    static bool Number(std::string_view s, int64_t* value) {
        s = config::TrimBlanks(s);
        if (s.empty() || s.size() > 12) return false;
        int64_t v = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        *value = v;
        return true;
    }

    std::vector<Span> spans_;
    std::unique_ptr<wnd::VirtualGamepad> pad_;
};
