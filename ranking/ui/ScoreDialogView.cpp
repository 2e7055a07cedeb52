/*
 * Redraws the score dialog on each ImGui frame and keeps what must survive between frames: the
 * edit buffers, the run note and a pending focus request. The constructor fills the buffers, Draw
 * lets ImGui edit them in place and reports a key or button as an action, and Fields reads them
 * back, so the caller can fetch the texts after Draw returns. Draw opens and closes its own
 * window, so it must be called inside a running ImGui frame.
 */
#include "ranking/ui/ScoreDialogView.h"

#include <imgui.h>

#include <cstring>
#include <string>

#include "platform/window/DialogUnits.h"
#include "ranking/RankingTexts.h"
#include "ranking/Utf8Limit.h"

namespace rankingui {
namespace {

using wnd::DialogUnits;
using wnd::kDialogFontPixels;
using wnd::MeasureDialogUnits;

// N is deduced from the array, so the cut leaves one byte for the terminator: a 20-byte buffer
// takes at most 19 bytes of text.
template <size_t N>
void Fill(char (&buffer)[N], const std::string& text) {
    const std::string cut = CutToBytes(text, N - 1);
    // The extra byte copies the terminating null from c_str().
    std::memcpy(buffer, cut.c_str(), cut.size() + 1);
}

// The false argument turns key repeat off, so a held key counts once, on the frame it goes down.
bool Pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

}  // namespace

ScoreDialogView::ScoreDialogView(const ScoreDialogFields& initial) {
    Fill(name_, initial.name);
    Fill(bestScore_, initial.bestScore);
    Fill(comment_, initial.comment);
    Fill(homePage_, initial.homePage);
    // The note is display-only and stays a std::string, so it is not cut like the edit texts.
    runNote_ = initial.runNote;
}

// The values are matched by position, so their order must follow ScoreDialogFields. Each buffer
// becomes a string that ends at its first null.
ScoreDialogFields ScoreDialogView::Fields() const { return {name_, bestScore_, comment_, homePage_, runNote_}; }

DialogAction ScoreDialogView::Draw(float clientX, float clientY, bool interactive) {
    const DialogUnits u = MeasureDialogUnits();
    // The dialog's units cover the client area only, so the title bar's height is added to the
    // window. It is measured before the font scale below changes.
    const float titleHeight = ImGui::GetFrameHeight();
    ImGui::SetNextWindowPos(ImVec2(clientX + u.X(kScoreDialogPlace.x), clientY + u.Y(kScoreDialogPlace.y)));
    ImGui::SetNextWindowSize(ImVec2(u.X(kScoreDialogPlace.width), u.Y(kScoreDialogPlace.height) + titleHeight));
    if (interactive && focusPending_) ImGui::SetNextWindowFocus();

    ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                             ImGuiWindowFlags_NoScrollWithMouse;
    if (!interactive) flags |= ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing;
    // Without padding the first cursor position after Begin is exactly the client area's corner.
    // Begin has consumed the value, so it is popped straight afterwards.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    // No close box: the caption bar has only the caption.
    const std::string title = std::string(kScoreDialogCaption) + "###helixmere-score-dialog";
    // ImGui takes the window's identity only from the part after "###", so the caption can change
    // without making a new window.
    ImGui::Begin(title.c_str(), nullptr, flags);
    ImGui::PopStyleVar();
    // The request is dropped after the first draw, interactive or not; asking on each frame would
    // keep pulling the focus back.
    focusPending_ = false;

    // Enter presses the default button, Escape is the dialog's cancel id, which is SEND. Taken
    // before the edit fields see the keys: a field would undo its typing on Escape.
    DialogAction action = DialogAction::None;
    if (interactive) {
        if (Pressed(ImGuiKey_Enter) || Pressed(ImGuiKey_KeyPadEnter))
            action = DialogAction::Cancel;
        else if (Pressed(ImGuiKey_Escape))
            action = DialogAction::Send;
    }
    // Begin needs its End on this path too. Nothing else is pushed yet, so nothing else has to be
    // undone.
    if (action != DialogAction::None) {
        ImGui::End();
        return action;
    }

    // The scale applies to the current window, so it has to follow Begin. A font loaded at 24
    // pixels with a 12-pixel dialog face would give 0.5.
    ImGui::SetWindowFontScale(kDialogFontPixels / ImGui::GetFont()->FontSize);
    ImGui::BeginDisabled(!interactive);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    const ImVec2 origin = ImGui::GetCursorPos();  // top-left of the client area
    const float textHeight = ImGui::GetFontSize();
    for (const DialogControl& control : kScoreDialogControls) {
        const DialogRect& r = control.place;
        ImGui::SetCursorPos(ImVec2(origin.x + u.X(r.x), origin.y + u.Y(r.y)));
        // The edit fields share the label "##edit"; the table entry's address keeps their ImGui
        // identities apart.
        ImGui::PushID(static_cast<const void*>(&control));
        char* buffer = nullptr;
        size_t size = 0;
        // Entering a field selects its text, as tabbing into an edit control does.
        ImGuiInputTextFlags editFlags = ImGuiInputTextFlags_AutoSelectAll;
        switch (control.id) {
            case kIdName:
                buffer = name_;
                size = sizeof name_;
                break;
            case kIdBestScore:
                buffer = bestScore_;
                size = sizeof bestScore_;
                editFlags |= ImGuiInputTextFlags_ReadOnly;
                break;
            case kIdComment:
                buffer = comment_;
                size = sizeof comment_;
                break;
            case kIdHomePage:
                buffer = homePage_;
                size = sizeof homePage_;
                break;
            default: break;
        }
        // ImGui makes a field as high as its text plus twice the vertical padding. For a place 20
        // pixels high and 12-pixel text the padding is 4, and 12 + 2 * 4 gives 20 again.
        if (buffer != nullptr) {
            // A bordered single-line field that scrolls sideways, as high as its place.
            ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2.0f, (u.Y(r.height) - textHeight) * 0.5f));
            ImGui::SetNextItemWidth(u.X(r.width));
            // A read-only field shows the dialog's face instead of a field's white.
            const bool readOnly = (editFlags & ImGuiInputTextFlags_ReadOnly) != 0;
            if (readOnly) ImGui::PushStyleColor(ImGuiCol_FrameBg, ImGui::GetStyleColorVec4(ImGuiCol_WindowBg));
            ImGui::InputText("##edit", buffer, size, editFlags);
            if (readOnly) ImGui::PopStyleColor();
            ImGui::PopStyleVar();
        } else if (control.id == kIdSend || control.id == kIdCancel) {
            // Unlike the keys above, a click does not return at once: the remaining controls are
            // still drawn and the action is returned at the end.
            if (ImGui::Button(control.text, ImVec2(u.X(r.width), u.Y(r.height))))
                action = control.id == kIdSend ? DialogAction::Send : DialogAction::Cancel;
            // The item rectangle belongs to the last item submitted, so the outline must directly
            // follow its button.
            if (control.id == kIdCancel) {
                // The default button's darker outline.
                ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                                    ImGui::GetColorU32(ImGuiCol_Text), 0.0f, 0, 1.5f);
            }
        } else {
            ImGui::TextUnformatted(control.text);
        }
        ImGui::PopID();
    }
    if (!runNote_.empty()) {
        ImGui::SetCursorPos(
            ImVec2(origin.x + u.X(kScoreDialogRunNotePlace.x), origin.y + u.Y(kScoreDialogRunNotePlace.y)));
        ImGui::TextUnformatted(runNote_.c_str());
    }
    ImGui::PopStyleVar();
    ImGui::EndDisabled();
    ImGui::End();
    return action;
}

}  // namespace rankingui
